// The product's named-address table over the running core: its size, named and numeric addresses, the names
// of parameters and values, and the updaters of the mapped nodes.
#include <gtest/gtest.h>

#include <set>

#include "ConsoleTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "modelservice/ModelServiceAssistant.h"
#include "r7q/NamedAddressTable.h"

namespace NamedAddressTableTest
{

// One memory API for the whole suite: the table is built once per memory API and these tests only read.
class Table : public ::testing::Test
{
protected:
    // The server instance is taken before the memory API is made, and TearDownTestSuite gives the
    // two back in reverse order, the memory API first.
    static void SetUpTestSuite()
    {
        s_server = CAppServer::Instance();
        s_api = ConsoleTest::makeMemoryApi();
    }
    static void TearDownTestSuite()
    {
        // gtest runs this even when the set-up produced no memory API, so both pointers are
        // checked before they are released.
        if (s_api)
            s_api->Release();
        s_api = nullptr;
        if (s_server)
            s_server->release();
    }
    // A fatal failure here makes gtest skip the test body, so no test dereferences a null s_api.
    // SetUpTestSuite only stores the pointer; this is the place where it is checked.
    void SetUp() override { ASSERT_NE(s_api, nullptr); }

    // Reaches the models through the same memory API that the tests query, so the node pointers
    // taken from here can be compared directly with the ones leafFromAddress and typeLeaf return.
    static CMA::CoreModelServer& models()
    {
        return s_api->MAPI_getR7QAssistant()->coreAssistant()->getCoreModel();
    }

    // The address a named address resolves to (first entry), or element -1.
    static IMemAPI::TSingleAddress parse(const char* text)
    {
        IMemAPI::TCompleteAddress address;
        const QString named = QString::fromLatin1(text);
        IMemAPI::TSingleAddress result;
        // Only element marks a failed parse. The expected elements are all positive, so -1 can
        // never pass for one of them.
        result.element = -1;
        if (s_api->MAPI_parse(address, &named) == 0 && address.count > 0)
            result = address.entries[0];
        // The first entry has been copied into result by now, so the array can go. This line is
        // reached after a failed parse too.
        delete[] address.entries;
        return result;
    }

    static R7QIMemAPI* s_api;
    static CAppServer* s_server;
};

R7QIMemAPI* Table::s_api = nullptr;
CAppServer* Table::s_server = nullptr;

// Every address the table registers: the leaves and the inside values, and the mapped nodes.
TEST_F(Table, RegistersEveryLeafAndInsideValueOfTheTable)
{
    int leaves = 0;
    int inside = 0;
    // Many addresses lead to one node, for example 62/3 and 62/19 to indices 4 and 22 of the same
    // param8. The set keeps each node once for the updater check further down.
    std::set<ModelSrv::ModelPart*> nodes;
    // The walk asks for 231 * 161 * 16 = 595056 addresses. An address that is neither a leaf nor
    // an inside value is counted nowhere, so gaps between blocks do no harm.
    for (short element = 0; element <= 230; ++element)
    {
        for (short param = 0; param <= 160; ++param)
        {
            for (short channel = 0; channel < 16; ++channel)
            {
                const TMemLeaf leaf = s_api->leafFromAddress(element, param, channel);
                if (leaf.node)
                {
                    ++leaves;
                    nodes.insert(leaf.node);
                    // A leaf must not go on to MAPI_getIndParam, which reads leaves as well and
                    // would have it counted a second time as an inside value.
                    continue;
                }
                // Starts as a failure, so a call that leaves the error unwritten is not counted as
                // a registered value.
                int error = -1;
                (void)s_api->MAPI_getIndParam(element, param, channel, false, &error);
                if (error == 0)
                    ++inside;
            }
        }
    }
    // An exact total: one parameter more or less in any block changes it, multiplied by the
    // channels that block has. A deliberate change to the table has to change this number too.
    EXPECT_EQ(leaves, 166049);
    // The table's 85, and the 4 values the mirrored preferences 5, 6, 7 and 13 read and write.
    EXPECT_EQ(inside, 85 + 4);

    // The assistant's updater sits on each mapped node exactly once.
    auto assistantUpdaters = [](ModelSrv::ModelPart* node)
    {
        // A node is tried as the update manager of each value type in turn, and a cast that gives
        // null adds nothing. Each matching updater adds 1, whether it is the leaf or the leaves
        // kind, so a node that was given both kinds yields 2 and fails the test for exactly one.
        int count = 0;
        if (auto* u8 = dynamic_cast<ModelSrv::ModelUpdateManager<ModelSrv::ModelPart, unsigned char>*>(node))
            for (auto* updater : *u8->getUpdaters())
                count += dynamic_cast<ModelServiceAssistantUpdaterLeavesUINT8*>(updater) != nullptr ||
                         dynamic_cast<ModelServiceAssistantUpdaterLeafUINT8*>(updater) != nullptr;
        if (auto* u16 =
                dynamic_cast<ModelSrv::ModelUpdateManager<ModelSrv::ModelPart, unsigned short>*>(node))
            for (auto* updater : *u16->getUpdaters())
                count += dynamic_cast<ModelServiceAssistantUpdaterLeavesUINT16*>(updater) != nullptr ||
                         dynamic_cast<ModelServiceAssistantUpdaterLeafUINT16*>(updater) != nullptr;
        if (auto* text = dynamic_cast<ModelSrv::ModelUpdateManager<ModelSrv::ModelPart, char*>*>(node))
            for (auto* updater : *text->getUpdaters())
                count += dynamic_cast<ModelServiceAssistantUpdaterLeafString*>(updater) != nullptr;
        return count;
    };
    // Counts the nodes with exactly one updater instead of asserting inside the loop, so a fault
    // in the mapping gives one failure with a number and not one failure per node.
    int once = 0;
    for (ModelSrv::ModelPart* node : nodes)
        once += assistantUpdaters(node) == 1;
    EXPECT_EQ(once, static_cast<int>(nodes.size()));
    // The voice-mode counterparts that no block maps carry it too.
    EXPECT_EQ(assistantUpdaters(&models().additional()->voice.param8), 1);
}

TEST_F(Table, InstanceBlocksCarryTheirNumberAndTheFirstAlsoThePlainName)
{
    struct Case
    {
        const char* block;
        short element;
    };
    // The two digits are added to the element of the first instance: 67 + 5 = 72 and 67 + 72 =
    // 139. The plain name and the name with 00 both give 67.
    const Case cases[] = {{"05kVoiceElementParam8", 72},         {"kVoiceElementParam8", 67},
                          {"00kVoiceElementParam8", 67},         {"72kVoiceElementParam8", 139},
                          {"01kMultiInsertionBlockParam16", 44}, {"07kSystemMicroTuning", 26}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.block);
        // The parameter name has to exist in the block being searched, so it is chosen by the
        // expected element: 67 and above are voice elements, 44 is the insertion block, and what
        // remains here is the micro tuning block. Each of these names is parameter 1 of its block.
        const char* name = c.element >= 67 ? "kElementAssign" : c.element == 44 ? "kTypeMsb" : "kName";
        // Set anew for every case, so that an answer left from the case before cannot pass.
        short element = -1;
        short param = -1;
        ASSERT_TRUE(s_api->searchNamedAddress(QString::fromLatin1(c.block), QString::fromLatin1(name), 0,
                                              element, param));
        EXPECT_EQ(element, c.element);
        EXPECT_EQ(param, 1);
    }
    short element = -1;
    short param = -1;
    // One past the last instance: 67 + 73 would be 140, and that element already belongs to
    // kVoiceElementParam16, as the next test shows.
    EXPECT_FALSE(s_api->searchNamedAddress(QStringLiteral("73kVoiceElementParam8"),
                                           QStringLiteral("kElementAssign"), 0, element, param));
}

TEST_F(Table, NamedAddressesResolveWithTheirChannels)
{
    struct Case
    {
        const char* text;
        short element;
        short param;
        short channel;
    };
    // With four digits the first pair is the channel and the second the block number; with two
    // digits the pair is the channel. The pair is hexadecimal and read as a signed byte, so FE
    // gives -2 and FC gives -4, while 03 gives channel 3.
    const Case cases[] = {{"FE00kVoiceElementParam8/kElementAssign", 67, 1, -2},
                          {"FCkVoiceElementParam8/kElementAssign", 67, 1, -4},
                          {"0300kVoiceElementParam16/kWaveNumber", 140, 1, 3},
                          {"00kEditorState/kOnline", 220, 4, 0},
                          {"00kMultiMasterEqParam8/kEqGain4", 45, 12, 0},
                          {"00kVoiceCommonParam8/kNumberOfElement", 62, 19, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const IMemAPI::TSingleAddress address = parse(c.text);
        EXPECT_EQ(address.element, c.element);
        EXPECT_EQ(address.param, c.param);
        EXPECT_EQ(address.channel, c.channel);
    }
}

TEST_F(Table, BlocksSkipTheParamsTheirNodesLeaveOut)
{
    // Element 62 has one voice per channel, so channel 3 has to land in voice(3) and not in the
    // first voice.
    CMA::VoiceParameterModel* voice = models().voice(3);
    EXPECT_EQ(s_api->leafFromAddress(62, 17, 3).node, nullptr);
    EXPECT_EQ(s_api->leafFromAddress(62, 18, 3).node, nullptr);
    // Parameter numbers and node indices do not run in step. Parameters 17 and 18 have no leaf,
    // yet 19 is mapped and sits at index 22, so an index cannot be worked out from the parameter
    // number by a fixed offset.
    const TMemLeaf elements = s_api->leafFromAddress(62, 19, 3);
    EXPECT_EQ(elements.node, &voice->common.param8);
    EXPECT_EQ(elements.index, 22);
    QString name;
    EXPECT_EQ(s_api->MAPI_getParamName(62, 19, 3, name, nullptr), 0);

    struct Case
    {
        short element;
        short param;
        ModelSrv::ModelPart* node;
        int index;
    };
    CMA::SystemParameterModel* system = models().system();
    CMA::MultiParameterModel* multi = models().multi();
    const Case cases[] = {
        {1, 19, &system->system.param8, 49},                 // kDeviceNumber
        {1, 10, &system->system.param8, 28},                 // kRbControlNumber
        {38, 3, &multi->common.param8, 2},                   // kKnobFunctionSelect
        {38, 29, &multi->common.param8, 40},                 // kAnalogInsertionConnectType
        {50, 55, &multi->part(0)->param8, 54},               // kInsertionSwitch
        {50, 57, &multi->part(0)->param8, 57},               // kAssignableKnob2Value
        {62, 3, &voice->common.param8, 4},                   // kKnobFunctionSelect (channel 3 below)
        {62, 89, &voice->common.param8, 92},                 // kLfoRandomSpeedDepth
        {17, 1, &models().additional()->part(0)->param8, 3}, // kMuteSwitch
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.element << "/" << c.param);
        // The nodes expected for element 62 were taken from voice(3); the other cases are asked at
        // channel 0.
        const short channel = c.element == 62 ? 3 : 0;
        const TMemLeaf leaf = s_api->leafFromAddress(c.element, c.param, channel);
        EXPECT_EQ(leaf.node, c.node);
        EXPECT_EQ(leaf.index, c.index);
    }
    // These two lie right beside mapped parameters, 50/58 directly after 50/57, and must still
    // give no node.
    EXPECT_EQ(s_api->leafFromAddress(38, 1, 0).node, nullptr);
    EXPECT_EQ(s_api->leafFromAddress(50, 58, 0).node, nullptr);
}

TEST_F(Table, ValueNamesOfTheEditorState)
{
    struct Case
    {
        int value;
        const char* key;
        const char* tuning;
    };
    // The key is the note in its octave of twelve: 13 = 12 * 1 + 1 gives C# 1, and 72 = 12 * 6
    // gives C 6, the last named value. Natural notes are padded with a space to the width of the
    // sharps. The tuning name is the value plus one where there is one: 7 gives 8, while 8, 13 and
    // 72 give an empty name.
    const Case cases[] = {{0, "C  0", "1"}, {13, "C# 1", ""}, {7, "G  0", "8"}, {8, "G# 0", ""},
                          {72, "C  6", ""}, {73, "", ""},     {-1, "", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(getDrumKeyName(c.value), c.key);
        EXPECT_EQ(getMicroTuningNumberName(c.value), c.tuning);
    }

    QString name;
    bool flag = false;
    EXPECT_EQ(s_api->MAPI_getParamName(220, 11, 0, name, &flag), 0);
    EXPECT_EQ(name, QStringLiteral("Drum Key"));
    EXPECT_TRUE(flag);
    EXPECT_EQ(s_api->MAPI_getParamName(220, 14, 0, name, &flag), 0);
    EXPECT_EQ(name, QStringLiteral("Micro Tuning Number"));
}

TEST_F(Table, InsideValuesStartAtTheirDefaults)
{
    struct Case
    {
        short element;
        short param;
        short channel;
        int value;
        int maximum;
    };
    const Case cases[] = {{220, 1, 0, 5, 6}, {220, 2, 0, 5, 6},     {220, 4, 0, 0, 2},     {220, 7, 0, 1, 1},
                          {220, 8, 0, 1, 1}, {220, 11, 0, 0, 72},   {220, 15, 15, 0, 1},   {219, 4, 9, 0, 1},
                          {219, 5, 0, 0, 1}, {215, 1, 0, 0, 65535}, {218, 1, 15, 0, 65535}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.element << "/" << c.param << "/" << c.channel);
        int error = -1;
        EXPECT_EQ(s_api->MAPI_getIndParam(c.element, c.param, c.channel, false, &error), c.value);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(s_api->MAPI_getIndParamMax(c.element, c.param, c.channel, nullptr), c.maximum);
    }
    // Starts as success, the reverse of the loop above, so the refusal of channel 16, one past the
    // last of 16 channels, has to be written by the call.
    int error = 0;
    (void)s_api->MAPI_getIndParam(220, 15, 16, false, &error);
    EXPECT_NE(error, 0);
}

TEST_F(Table, MarksTheIndexUsedForceUpdateAndPluginParameters)
{
    // A receive channel is shown as a position in its list of values.
    EXPECT_EQ(s_api->MAPI_getIndParamMin(50, 2, 0, nullptr), 0);
    // The positions run from 0 to the maximum, so their number is the maximum plus one. It must
    // equal the count of values the assistant lists for the same leaf.
    const int positions = s_api->MAPI_getIndParamMax(50, 2, 0, nullptr) + 1;
    const TMemLeaf channel = s_api->leafFromAddress(50, 2, 0);
    EXPECT_EQ(positions, static_cast<int>(s_api->assistant()->getIndexCount(channel)));

    struct Case
    {
        short element;
        short param;
        short channel;
        bool registered;
    };
    const Case cases[] = {{15, 1, 0, true},  {15, 2, 15, true},  {50, 12, 0, true}, {50, 57, 7, true},
                          {219, 5, 0, true}, {50, 14, 0, false}, {15, 3, 0, false}, {219, 4, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.element << "/" << c.param << "/" << c.channel);
        int status = -1;
        const quint32 id = s_api->MAPI_getVSTParamID(c.element, c.param, c.channel, &status);
        // The id packs the address in decimal: 50/57/7 becomes 50 * 1000000 + 57 * 1000 + 7 =
        // 50057007. Parameter and channel must stay below 1000 for the parts not to run into each
        // other. The id is formed for unregistered parameters as well; only status tells the two
        // apart.
        EXPECT_EQ(id, static_cast<quint32>(c.element) * 1000000u + static_cast<quint32>(c.param) * 1000u +
                          static_cast<quint32>(c.channel));
        EXPECT_EQ(status == 0, c.registered);
        // Unpacking needs no registration either, so the cases marked false have to come back
        // whole too.
        const IMemAPI::TSingleBaseAddress address = s_api->MAPI_getVSTAddress(id, nullptr);
        EXPECT_EQ(address.element, c.element);
        EXPECT_EQ(address.param, c.param);
        EXPECT_EQ(address.channel, c.channel);
    }
}

TEST_F(Table, EffectTypesAndVoiceModeCounterparts)
{
    CMA::MultiParameterModel* multi = models().multi();
    CMA::SystemParameterModel* system = models().system();
    // Parameter 3 of an effect block leads to the node that holds the effect type; its neighbour,
    // parameter 4, leads to none. Element 66 also takes the channel, so channel 9 picks the voice
    // of part 10.
    EXPECT_EQ(s_api->typeLeaf(40, 3, 0), &multi->reverb.param16);
    EXPECT_EQ(s_api->typeLeaf(44, 3, 0), &multi->adInsertion.block(1)->param16);
    EXPECT_EQ(s_api->typeLeaf(66, 3, 9), &models().voice(9)->insertion.block(1)->param16);
    EXPECT_EQ(s_api->typeLeaf(40, 4, 0), nullptr);
    EXPECT_EQ(s_api->typeLeafIndex(&multi->masterEffect.param16), 2);
    // The voice-mode insertion block takes the multi block's type index.
    EXPECT_EQ(s_api->typeLeafIndex(&system->adInsertion.block(0)->param16), 2);

    // Index 11 of the first part and index 23 of the first voice's common node are the same
    // setting in the two modes. The way back is checked with another pair, 18 to 57, so one
    // direction cannot cover for the other.
    const TMemLeaf voicePan = s_api->voiceModeLeaf(TMemLeaf{&multi->part(0)->param8, 11});
    EXPECT_EQ(voicePan.node, &models().voice(0)->common.param8);
    EXPECT_EQ(voicePan.index, 23);
    const TMemLeaf back = s_api->multiLeafOfVoiceMode(TMemLeaf{&models().voice(0)->common.param8, 18});
    EXPECT_EQ(back.node, &multi->part(0)->param8);
    EXPECT_EQ(back.index, 57);
    // The second part has no counterpart in voice mode, so the same index that worked for the
    // first part gives no node.
    EXPECT_EQ(s_api->voiceModeLeaf(TMemLeaf{&multi->part(1)->param8, 11}).node, nullptr);
}

} // namespace NamedAddressTableTest
