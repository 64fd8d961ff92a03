/*
 * Checks how the memory API turns names, numbers and channels into addresses, and addresses into
 * leaves. SetUp registers one small set of addresses that the tests share, and some tests add
 * further ones of their own. The Parse table feeds address texts to MAPI_parse and compares the
 * resulting entries. The plain tests cover lookups in both directions, including the last
 * translated pair, which the API remembers between calls. The Bind table and the tests after it
 * hand widgets to the API and check which entry, channel and parameter they end up with.
 */
#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

#include "ModelServiceTestSupport.h"

namespace address_maps_test
{

using namespace modelservice_testing;

namespace
{

// The top bit is set, so as an int this is negative and differs from the 0 that successful calls
// return.
constexpr int kFailure = static_cast<int>(0x80000008u);

// The addresses every test here knows: the editor state (element 220, one channel), the edit flags (219,
// channels 0-15), a quick-setup block of leaves (30, channels 0-3) and a part block (40, channels 0-15).
class AddressMapsTest : public ::testing::Test, public TreeFixture
{
protected:
    // Runs anew for each test and each table case, so addresses added by one test do not reach
    // another. start() comes first because it installs the assistant and the companion object.
    void SetUp() override
    {
        api.start();
        addInsideValMap(&api, "kEditorState", "kMode", 220, 1, 0, 0, 5, 0);
        addInsideValMap(&api, "kEditorState", "kOnline", 220, 4, 0, 0, 2, 0);
        for (int channel = 0; channel < 16; ++channel)
            addInsideValMap(&api, "kEditFlag", "kVoice", 219, 4, channel, 0, 1, 0);
        // The last argument is the position inside plain8, so channel 2 leads to leaf 2 and each
        // channel has its own value.
        for (int channel = 0; channel < 4; ++channel)
            addAssistantMap(&api, "kSystemQuickSetup", "kName", 30, 0, channel, &tree->plain8, channel);
        // Here all sixteen channels lead to the same leaf, position 0 of pitch.
        for (int channel = 0; channel < 16; ++channel)
            addAssistantMap(&api, "kPart", "kLevel", 40, 2, channel, &tree->pitch, 0);
        addNamedAddressMapForRelative();
    }
    void TearDown() override { api.stop(); }

    // Adds only a name, with no leaf behind it. The parameter -1001 is not used as a number:
    // binding replaces it with the channel, so channel 4 gives param 4 in the Bind table.
    void addNamedAddressMapForRelative() { api.addNamedAddressMap("kPart", "kRelative", 40, -1001); }

    // As a member it is destroyed before the TreeFixture base, so the tree outlives the API that
    // refers to its nodes.
    TestMemAPI api;
};

// What a case compares of one parsed entry. `first` is the position at which the entry starts and
// `span` how many positions it covers; both are signed, and an index count of FF gives a span of
// -1.
struct Entry
{
    short element;
    short channel;
    short param;
    short first;
    short span;
};

// An empty `entries` list also demands a null array, so a failing case checks that no partial
// result is left behind.
struct ParseCase
{
    const char* name;
    QString text;
    int status;
    std::vector<Entry> entries;
};

// One leading part plus sixteen later ones. The leading part starts with two hex digits for the
// channel; later parts have two more in front for the index count, here 01.
QString seventeenParts()
{
    QString text = QStringLiteral("00kEditorState/kMode");
    for (int i = 0; i < 16; ++i)
        text += QStringLiteral(";0100kEditorState/kOnline");
    return text;
}

class Parse : public AddressMapsTest, public ::testing::WithParamInterface<ParseCase>
{
};

TEST_P(Parse, GivesTheEntriesOrFailsAsAWhole)
{
    const ParseCase& c = GetParam();
    IMemAPI::TCompleteAddress address;
    // A count no case expects, so a parse that fails without resetting it to 0 is noticed.
    address.count = 99;
    EXPECT_EQ(api.MAPI_parse(address, &c.text), c.status);
    ASSERT_EQ(address.count, static_cast<int>(c.entries.size()));
    // When the whole text fails, the entries of parts that were fine are not handed out either.
    if (c.entries.empty())
    {
        EXPECT_EQ(address.entries, nullptr);
    }
    for (std::size_t i = 0; i < c.entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        const IMemAPI::TSingleAddress& got = address.entries[i];
        EXPECT_EQ(got.element, c.entries[i].element);
        EXPECT_EQ(got.channel, c.entries[i].channel);
        EXPECT_EQ(got.param, c.entries[i].param);
        EXPECT_EQ(got.first, c.entries[i].first);
        EXPECT_EQ(got.span, c.entries[i].span);
    }
    // The array belongs to the caller after the parse. On failure it is null, which delete[]
    // accepts.
    delete[] address.entries;
}

// Expected entries read element, channel, param, first, span. The channel is a signed byte, so 80
// becomes -128 and fe becomes -2. Without an index count the span is the number of channels of the
// element: 16 for 219, 1 for 220. Each later part starts at the previous first plus span: kVoice
// covers 0 to 15, kOnline starts at 16 with span -1 from FF, and kLevel therefore starts at 15. In
// ";00kEditorState/kMode" the 00 is taken as the index count and "kE" as the channel, which is not
// hex.
INSTANTIATE_TEST_SUITE_P(
    Table, Parse,
    ::testing::Values(
        ParseCase{"TrailingSemicolon", "00kEditorState/kMode;", 0, {{220, 0, 1, 0, 1}}},
        ParseCase{"Empty", "", kFailure, {}}, ParseCase{"OneSemicolon", ";", kFailure, {}},
        ParseCase{"TwoSemicolons", ";;", kFailure, {}},
        ParseCase{"SeventeenPartsGiveSixteen",
                  seventeenParts(),
                  0,
                  {{220, 0, 1, 0, 1},
                   {220, 0, 4, 1, 1},
                   {220, 0, 4, 2, 1},
                   {220, 0, 4, 3, 1},
                   {220, 0, 4, 4, 1},
                   {220, 0, 4, 5, 1},
                   {220, 0, 4, 6, 1},
                   {220, 0, 4, 7, 1},
                   {220, 0, 4, 8, 1},
                   {220, 0, 4, 9, 1},
                   {220, 0, 4, 10, 1},
                   {220, 0, 4, 11, 1},
                   {220, 0, 4, 12, 1},
                   {220, 0, 4, 13, 1},
                   {220, 0, 4, 14, 1},
                   {220, 0, 4, 15, 1}}},
        ParseCase{
            "NonHexIndexCountFailsTheWhole", "00kEditorState/kMode;G100kEditorState/kOnline", kFailure, {}},
        ParseCase{"NonHexChannel", "0xkEditorState/kMode", kFailure, {}},
        ParseCase{"Channel80", "80kEditorState/kMode", 0, {{220, -128, 1, 0, 1}}},
        ParseCase{"ChannelFF", "FFkEditorState/kMode", 0, {{220, -1, 1, 0, 1}}},
        ParseCase{"Channel7F", "7FkEditorState/kMode", 0, {{220, 127, 1, 0, 1}}},
        ParseCase{"LowerCaseHex", "fekEditFlag/kVoice", 0, {{219, -2, 4, 0, 16}}},
        ParseCase{"BlockNameInAnotherCase", "00keditorstate/kMode", kFailure, {}},
        ParseCase{"UnknownParamName", "00kEditorState/kVoice", kFailure, {}},
        ParseCase{"SecondSlashIgnored", "00kEditorState/kMode/kOnline", 0, {{220, 0, 1, 0, 1}}},
        ParseCase{"NoSlash", "00kEditorState", kFailure, {}},
        ParseCase{"TooShortForItsFields", "0", kFailure, {}},
        ParseCase{"LaterPartWithoutIndexCountFails", ";00kEditorState/kMode", kFailure, {}},
        ParseCase{"SpansJoinAndIndexCountFFLowersFirst",
                  "00kEditFlag/kVoice;FF00kEditorState/kOnline;0203kPart/kLevel",
                  0,
                  {{219, 0, 4, 0, 16}, {220, 0, 4, 16, -1}, {40, 3, 2, 15, 2}}},
        ParseCase{"EmptyFirstPartStillCountsAsPositionZero", ";0201kPart/kLevel", 0, {{40, 1, 2, 0, 2}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST_F(AddressMapsTest, ABlockNameKeepsItsFirstElement)
{
    api.addNamedAddressMap("A", "kFirst", 3, 7);
    api.addNamedAddressMap("A", "kSecond", 5, 8);
    short element = -1;
    short param = -1;
    EXPECT_TRUE(api.searchNamedAddress("A", "kFirst", 0, element, param));
    EXPECT_EQ(element, 3);
    EXPECT_EQ(param, 7);

    // kSecond went to element 5, which A does not reach; the element is written before the miss.
    element = -1;
    // Reset so that the check below can tell an untouched param from the 7 of the earlier hit.
    param = -1;
    EXPECT_FALSE(api.searchNamedAddress("A", "kSecond", 0, element, param));
    EXPECT_EQ(element, 3);
    EXPECT_EQ(param, -1);
}

TEST_F(AddressMapsTest, ALeafUnderTwoAddressesAnswersTheFirstUnlessTheSecondWasJustTranslated)
{
    // Both addresses lead to position 1 of plain16, so the way back from the leaf is ambiguous.
    addAssistantMap(&api, "kDual", "kOne", 50, 0, 0, &tree->plain16, 1);
    addAssistantMap(&api, "kDual", "kTwo", 50, 1, 0, &tree->plain16, 1);
    const TMemLeaf leaf{&tree->plain16, 1};
    EXPECT_EQ(api.leafFromAddress(50, 0, 0), leaf);

    IMemAPI::TSingleBaseAddress address = api.addressFromLeaf(leaf);
    EXPECT_EQ(address.param, 0);

    // This translation makes (50, 1, 0) and the leaf the remembered pair. The reverse lookup asks
    // that pair before the map, hence param 1 instead of 0.
    EXPECT_EQ(api.leafFromAddress(50, 1, 0), leaf);
    address = api.addressFromLeaf(leaf);
    EXPECT_EQ(address.param, 1);

    // Another translation replaces the cached pair; the map answers the first address again.
    EXPECT_EQ(api.leafFromAddress(99, 0, 0).node, nullptr);
    address = api.addressFromLeaf(leaf);
    EXPECT_EQ(address.element, 50);
    EXPECT_EQ(address.param, 0);
    EXPECT_EQ(address.channel, 0);
}

TEST_F(AddressMapsTest, AnUnregisteredLeafAnswersZerosAndKeepsTheCache)
{
    // Leaves (30, 0, 2) and its leaf as the remembered pair.
    EXPECT_EQ(api.leafFromAddress(30, 0, 2).node, &tree->plain8);
    // A miss has no error code: it comes back as element, channel and param 0.
    const IMemAPI::TSingleBaseAddress none = api.addressFromLeaf(TMemLeaf{&tree->leaf16, 0});
    EXPECT_EQ(none.element, 0);
    EXPECT_EQ(none.channel, 0);
    EXPECT_EQ(none.param, 0);
    const IMemAPI::TSingleBaseAddress cached = api.addressFromLeaf(TMemLeaf{&tree->plain8, 2});
    EXPECT_EQ(cached.element, 30);
    EXPECT_EQ(cached.channel, 2);
}

TEST_F(AddressMapsTest, ThreadsReadingDifferentAddressesEachGetTheirOwnLeaf)
{
    // Every read goes through the one remembered address and leaf, which each thread rewrites in turn.
    for (short channel = 0; channel < 4; ++channel)
        ASSERT_EQ(api.MAPI_setIndParam(30, 0, channel, 10 * (channel + 1), 0, IMemAPI::ePostUpdate), 0);
    // Atomic because both readers may count a mismatch at the same time.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (short first = 0; first < 2; ++first)
        readers.emplace_back(
            [&, first]
            {
                for (int n = 0; n < 400; ++n)
                {
                    // Thread 0 alternates between channels 0 and 2, thread 1 between 1 and 3. They
                    // never share a channel, and channel n holds 10 * (n + 1), so a leaf taken
                    // from the other thread's address shows up as a wrong number.
                    const short channel = static_cast<short>(first + 2 * (n % 2));
                    int error = -1;
                    if (api.MAPI_getIndParam(30, 0, channel, false, &error) != 10 * (channel + 1) ||
                        error != 0)
                        ++wrong;
                }
            });
    // The threads use `wrong` and the API by reference, so they must end before the result is read
    // and TearDown stops the API.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(AddressMapsTest, SizesCountMappedElementsParamsAndChannels)
{
    addAssistantMap(&api, "kSparse", "kA", 60, 0, 0, &tree->plain8, 0);
    addAssistantMap(&api, "kSparse", "kA", 60, 0, 1, &tree->plain8, 1);
    addAssistantMap(&api, "kSparse", "kB", 60, 1, 15, &tree->plain8, 2);
    int error = -1;
    // Only channels 0, 1 and 15 are mapped: the answer is the highest channel plus one, not the
    // number of mapped ones.
    EXPECT_EQ(api.MAPI_getNumChannels(60, &error), 16);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(api.MAPI_getNumChannels(220, &error), 1);
    EXPECT_EQ(error, 0);
    // An unknown element gives 0 together with the failure code.
    EXPECT_EQ(api.MAPI_getNumChannels(77, &error), 0);
    EXPECT_EQ(error, kFailure);

    EXPECT_EQ(api.MAPI_getNumParams(60, &error), 2);
    EXPECT_EQ(error, 0);
    // Inside values count for the channels of element 220 above, but not for its parameters.
    EXPECT_EQ(api.MAPI_getNumParams(220, &error), 0); // inside values only
    EXPECT_EQ(error, kFailure);
    // Elements are counted as such, not as highest plus one; 219 and 220 hold inside values and
    // are left out.
    EXPECT_EQ(api.MAPI_getNumElements(&error), 3); // 30, 40, 60
    EXPECT_EQ(error, 0);
}

TEST_F(AddressMapsTest, EachMappedNodeGetsTheUpdaterOnce)
{
    // Four channels of kSystemQuickSetup and one more address all lie in plain8.
    addAssistantMap(&api, "kMore", "kX", 61, 0, 0, &tree->plain8, 3);
    EXPECT_EQ(tree->plain8.getUpdaterSum(), 1u);
    // Sixteen addresses, one for each channel of kPart, share this node, yet it carries a single
    // updater.
    EXPECT_EQ(tree->pitch.getUpdaterSum(), 1u);
    EXPECT_EQ(tree->leaf16.getUpdaterSum(), 0u);
}

// --- binding ---------------------------------------------------------------------------------------------

struct BindCase
{
    // Also becomes the name of the generated test, so it has to be unique and alphanumeric.
    const char* name;
    const char* address;
    int channel;
    short element;
    short boundChannel;
    short param;
    short first;
};

class Bind : public AddressMapsTest, public ::testing::WithParamInterface<BindCase>
{
};

// Binding both writes the resolved numbers into the widget and connects it, so the two are checked
// together.
TEST_P(Bind, ResolvesTheEntryForTheChannel)
{
    const BindCase& c = GetParam();
    ProbeWidget widget;
    widget.setNamedAddress(QString::fromLatin1(c.address));
    EXPECT_EQ(api.MAPI_assignServerChannel(&widget, c.channel), 0);
    EXPECT_TRUE(widget.isConnected());
    EXPECT_EQ(widget.memAPI(), &api);
    EXPECT_EQ(widget.element, c.element);
    EXPECT_EQ(widget.channel, c.boundChannel);
    EXPECT_EQ(widget.param, c.param);
    EXPECT_EQ(widget.first, c.first);
}

// FE takes the channel asked for and FD the one after it, so FD with 1 binds 2. In
// "FEkPart/kLevel;0201kPart/kLevel" the first entry covers positions 0 to 15 and the second 16 and
// 17. Channel 3 falls in the first and binds channel 3; channel 17 falls in the second, whose
// channel is fixed at 1. A first entry with a fixed channel is chosen even for channel 200, far
// outside its span.
INSTANTIATE_TEST_SUITE_P(
    Table, Bind,
    ::testing::Values(BindCase{"CurrentChannelCode", "FEkEditFlag/kVoice", 5, 219, 5, 4, 0},
                      BindCase{"NextChannelCode", "FDkSystemQuickSetup/kName", 1, 30, 2, 0, 0},
                      BindCase{"SecondEntryForChannel17", "FEkPart/kLevel;0201kPart/kLevel", 17, 40, 1, 2,
                               16},
                      BindCase{"FirstEntryForChannel3", "FEkPart/kLevel;0201kPart/kLevel", 3, 40, 3, 2, 0},
                      BindCase{"FixedFirstEntryWhateverTheChannel", "02kPart/kLevel", 200, 40, 2, 2, 0},
                      BindCase{"ParamFromTheChannel", "FEkPart/kRelative", 4, 40, 4, 4, 0}),
    [](const ::testing::TestParamInfo<BindCase>& info) { return std::string(info.param.name); });

TEST_F(AddressMapsTest, ANegativeChannelLeavesTheProxyAlone)
{
    ProbeWidget widget;
    widget.setNamedAddress(QStringLiteral("FEkEditFlag/kVoice"));
    // Refused before anything is stored: the widget gets no API pointer and its address is not
    // even parsed.
    EXPECT_EQ(api.MAPI_assignServerChannel(&widget, -1), kFailure);
    EXPECT_EQ(widget.memAPI(), nullptr);
    EXPECT_EQ(widget.parsedAddress().count, 0);
    EXPECT_FALSE(widget.isConnected());
    EXPECT_EQ(widget.element, -1);
}

TEST_F(AddressMapsTest, RebindingStartsAgainFromTheCodesOfTheNamedAddress)
{
    ProbeWidget widget;
    widget.setNamedAddress(QStringLiteral("FEkEditFlag/kVoice"));
    ASSERT_EQ(api.MAPI_assignServerChannel(&widget, 5), 0);
    // The first binding wrote 5 into the widget's channel. The second must go back to the FE code
    // to arrive at 9, and must replace the parsed entry instead of adding to it.
    ASSERT_EQ(api.MAPI_assignServerChannel(&widget, 9), 0);
    EXPECT_EQ(widget.channel, 9);
    EXPECT_EQ(widget.parsedAddress().count, 1);
}

TEST_F(AddressMapsTest, AnAddressThatDoesNotParseSelectsNothing)
{
    ProbeWidget widget;
    widget.setNamedAddress(QStringLiteral("00kNowhere/kNothing"));
    // Unlike a negative channel, a text that does not parse still answers 0; the failure shows
    // only in the unconnected widget and the empty parsed address.
    EXPECT_EQ(api.MAPI_assignServerChannel(&widget, 2), 0);
    EXPECT_FALSE(widget.isConnected());
    EXPECT_EQ(widget.parsedAddress().count, 0);
    EXPECT_EQ(widget.channel, -1);
}

TEST_F(AddressMapsTest, AssignServerBindsEveryProxyOfTheTreeAndRefreshesThem)
{
    QWidget page;
    auto* voice = new ProbeWidget(&page);
    voice->setNamedAddress(QStringLiteral("FEkEditFlag/kVoice"));
    // A child of voice, not of page, so the walk has to go deeper than one level and through a
    // proxy.
    auto* level = new ProbeWidget(voice);
    level->setNamedAddress(QStringLiteral("FEkPart/kLevel"));
    std::vector<ProbeWidget*> refreshed;
    voice->onProcess = [&]
    {
        refreshed.push_back(voice);
        // The refresh must run with the widget's own signals enabled.
        EXPECT_FALSE(voice->signalsBlocked());
    };
    level->onProcess = [&] { refreshed.push_back(level); };

    EXPECT_EQ(api.MAPI_assignServer(&page, 7), 0);
    EXPECT_EQ(voice->channel, 7);
    EXPECT_EQ(level->channel, 7);
    EXPECT_TRUE(voice->isConnected());
    EXPECT_TRUE(level->isConnected());
    // Children before their parent, once each.
    EXPECT_EQ(refreshed, (std::vector<ProbeWidget*>{level, voice}));
    // Neither the companion's signals nor the widget's silence counter may stay blocked once the
    // call is over.
    EXPECT_FALSE(api.MAPI_qself()->signalsBlocked());
    EXPECT_EQ(voice->silence(), 0);
}

TEST_F(AddressMapsTest, ANumericAddressOnTheRootBecomesItsOnlyEntry)
{
    ProbeWidget widget;
    // No named address is set; element, channel and param alone describe the target.
    widget.element = 219;
    widget.channel = 3;
    widget.param = 4;
    EXPECT_EQ(api.MAPI_assignServer(&widget, 3), 0);
    ASSERT_EQ(widget.parsedAddress().count, 1);
    // The span comes from the 16 channels registered for element 219.
    EXPECT_EQ(widget.parsedAddress().entries[0].span, 16);
    EXPECT_EQ(widget.channel, 3);
    EXPECT_TRUE(widget.isConnected());
}

} // namespace
} // namespace address_maps_test
