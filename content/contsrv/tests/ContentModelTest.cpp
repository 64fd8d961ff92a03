/*
 * Checks the tree of content models: child names and ids, the element counts taken from a size
 * table, and the binary and text forms of preset elements. Most tests use one model that is never
 * started and call its methods directly. One test runs a server model with two clients and counts
 * the Update events each client receives, to see when the server sends its image and when it stays
 * silent. The models of a test use the one event port manager of the fixture.
 */
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "contsrv/ContentModel.h"
#include "evtsrv/MemoryPool.h"

namespace content_model_test
{

using namespace ContSrv;
using namespace ContSrvTest;

namespace
{

class ContentModelTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareEventService(); }
    // Models are locals of the test bodies and get a pointer to this manager; as a member of the
    // fixture it outlives them.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
};

TEST_F(ContentModelTest, RootHasItsChildrenUnderFixedIds)
{
    _ContentsSizeTable sizes;
    // The sums differ from each other, so a count taken from the wrong field shows up: the user
    // voices are 2 + 1 + 4 + 5 = 12, with the 6 preset voices left out.
    sizes.userPerformanceSum = 3;
    sizes.normalVoiceSum = 2;
    sizes.drumVoiceSum = 1;
    sizes.mixingVoiceSum = 4;
    sizes.sampleVoiceSum = 5;
    sizes.presetVoiceSum = 6;
    ContentsServiceModel model(&manager, sizes);

    // A name's place here is the child's id. Inserting one in the middle would move the ids of all
    // that follow.
    const char* names[] = {
        "ClickVoices",          "PresetVoices",    "PresetWavefoms",       "PresetArpeggios",
        "PresetPatterns",       "PresetSongs",     "PresetMultiTemplates", "InitialMultiTemplates",
        "UserMultiTemplates",   "UserMasters",     "UserPerformances",     "UserVoices",
        "UserWaveforms",        "UserArpeggios",   "UserPatterns",         "UserSongs",
        "UserRemotes",          "VoiceOffset",     "WorkDirectoryName",    "PresetDirectoryName",
        "StorageDirectoryName", "FirmwareVersion", "KernelVersion",        "ContentsVersion",
        "IdentifyVersion",      "MessageID",       "FavoriteEditFlag",     "ClavierType"};
    std::vector<std::string> childNames;
    ASSERT_EQ(model.getChildNames(childNames), ModelSrv::ModelRes_Success);
    ASSERT_EQ(childNames.size(), 28u);
    for (unsigned short id = 0; id < 28; ++id)
    {
        EXPECT_EQ(childNames[id], names[id]) << "child " << id;
        ASSERT_NE(model.getChildPart(id), nullptr);
        EXPECT_EQ(model.getChildPart(id)->getId(), id);
    }
    EXPECT_EQ(model.getChildPart(27), &model.clavierType);
    EXPECT_EQ(model.userVoices.getElementCount(), 12);
    EXPECT_EQ(model.userPerformances.getElementCount(), 3);
    EXPECT_EQ(model.presetVoices.getElementSum(), 6);

    Content& content = model.userPerformances[1];
    EXPECT_EQ(content.getId(), 1);
    std::vector<std::string> contentChildren;
    ASSERT_EQ(content.getChildNames(contentChildren), ModelSrv::ModelRes_Success);
    EXPECT_EQ(contentChildren, (std::vector<std::string>{"ContentName", "FileName", "FavoriteFlag",
                                                         "ContentNumber", "RelatedFiles"}));
    EXPECT_EQ(content.getChildPart(4), &content.relatedFiles);
}

TEST_F(ContentModelTest, VoiceTableSizeIsSummedIn16Bits)
{
    _ContentsSizeTable sizes;
    // 65,535 + 3 is 65,538, which leaves 2 in 16 bits, and the table gets that many elements.
    sizes.normalVoiceSum = 0xFFFF;
    sizes.drumVoiceSum = 3;
    ContentsServiceModel model(&manager, sizes);
    EXPECT_EQ(model.userVoices.getElementCount(), 2);
}

// A content model that counts the Update events reaching it.
class CountingModel : public ContentsServiceModel
{
public:
    using ContentsServiceModel::ContentsServiceModel;
    unsigned int receiveMain(const char* sender, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override
    {
        // Counts the event and still passes it on, so the model answers as it would without the
        // counter.
        if (type == ModelSrv::ModelRoot::EvtTyp_Model_Update)
            ++updates;
        return ContentsServiceModel::receiveMain(sender, type, payload, reply);
    }
    int updates = 0;
};

// Related files that a client adds live in blocks of their own, outside the root's block: the
// root's whole image is compared and copied piece by piece, never as one span.
TEST_F(ContentModelTest, RelatedFilesAddedByAClientAreComparedAndCopiedPieceByPiece)
{
    _ContentsSizeTable sizes;
    sizes.normalVoiceSum = 40;
    ContentsServiceModel server(&manager, sizes);
    ASSERT_EQ(server.startAsServer(ContentsServiceModelName, true, EvtSrv::MemoryPool::HeapMemory()),
              ModelSrv::ModelRes_Success);
    CountingModel client(&manager, sizes);
    ASSERT_EQ(client.startAsClient(ContentsServiceModelName, ModelSrv::ModelRoot::CachePeriod_Stop,
                                   EvtSrv::ConBehave_Void),
              ModelSrv::ModelRes_Success);
    // A second client keeps a copy of its own and so stores every Update it gets.
    CountingModel mirror(&manager, sizes);
    ASSERT_EQ(mirror.startAsLocalClient(true), ModelSrv::ModelRes_Success);
    ASSERT_EQ(mirror.startAsClient(ContentsServiceModelName, ModelSrv::ModelRoot::CachePeriod_Stop,
                                   EvtSrv::ConBehave_Void),
              ModelSrv::ModelRes_Success);

    // The root's own image fills its first 4,096-byte block but for 228 bytes: eight related files
    // of 32 bytes are 4,120 bytes of whole image, past the block's end.
    const unsigned int rootBlock = server.getMemorySize(ModelSrv::ModelPartIndex_All);
    // If a field or the number of voices changes, this fails first, and the number of related
    // files must be worked out anew: 3,864 + 8 * 32 = 4,120 only just passes 4,096.
    ASSERT_EQ(rootBlock, 3864u);
    // Each child added on the client has reached the server and the mirror when the call returns;
    // both are checked right after, with no wait between.
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(client.userVoices[0].relatedFiles.increaseChild(), ModelSrv::ModelPartId_Void);
    ASSERT_EQ(server.userVoices[0].relatedFiles.getChildren().size(), 8u);
    ASSERT_EQ(mirror.userVoices[0].relatedFiles.getChildren().size(), 8u);
    const unsigned int whole = server.getMemorySize(ModelSrv::ModelPartIndex_All);
    EXPECT_EQ(whole, rootBlock + 8 * 32);

    // The client's copy of the whole tree, as the server gathers it.
    unsigned int size = 0;
    // The caller owns this copy. It serves two requests and is released with destroyMemoryImage
    // after the second one.
    void* copy = client.createMemoryImage(size, nullptr, ModelSrv::ModelPartIndex_All);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(size, whole);
    // The copy tells the server what the client already has; an Update comes back only if the
    // server's own image differs.
    EXPECT_EQ(client.requestUpdateToServer(&client, ModelSrv::ModelPartIndex_All, false, copy),
              ModelSrv::ModelRes_Success);
    EXPECT_EQ(client.updates, 0) << "an equal copy is answered with nothing";

    auto* related = server.userVoices[0].relatedFiles[5];
    ASSERT_NE(related, nullptr);
    // The change is made on the server after the copy was taken, so the copy is now out of date in
    // one text. The counts expected below, 1 for the client and 1 for the mirror, leave room for
    // the requested Update alone, so this setText must send none itself.
    ASSERT_EQ(related->setText("0007-Strings.wfm", false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(client.requestUpdateToServer(&client, ModelSrv::ModelPartIndex_All, false, copy),
              ModelSrv::ModelRes_Success);
    EXPECT_EQ(client.updates, 1) << "a changed related file is sent";
    ModelSrv::ModelPart::destroyMemoryImage(copy);

    // The mirror asks for the whole tree and stores it into its own pieces.
    EXPECT_EQ(mirror.requestUpdateToServer(&mirror, ModelSrv::ModelPartIndex_All, false, nullptr),
              ModelSrv::ModelRes_Success);
    EXPECT_EQ(mirror.updates, 1);
    char text[32] = {};
    ASSERT_NE(mirror.userVoices[0].relatedFiles[5], nullptr);
    ASSERT_EQ(mirror.userVoices[0].relatedFiles[5]->getText(text, false), ModelSrv::ModelRes_Success);
    EXPECT_STREQ(text, "0007-Strings.wfm");

    mirror.stop(true);
    client.stop(true);
}

_PresetContentInfo makeElement(std::uint32_t number, std::uint32_t flag, const char* name, const char* file)
{
    _PresetContentInfo element;
    // The elements are compared with memcmp, so the bytes behind a text must be known zeros. This
    // also ends a long text: strncpy copies at most 31 characters into the 32 bytes, and the last
    // byte stays NUL.
    std::memset(&element, 0, sizeof element);
    element.contentNumber = number;
    element.favoriteFlag = flag;
    std::strncpy(element.contentName, name, sizeof element.contentName - 1);
    std::strncpy(element.fileName, file, sizeof element.fileName - 1);
    return element;
}

TEST_F(ContentModelTest, PresetElementPayloadRoundTripsAll72Bytes)
{
    _ContentsSizeTable sizes;
    sizes.presetVoiceSum = 2;
    ContentsServiceModel model(&manager, sizes);
    _PresetContentInfo element = makeElement(0x3F0801, 1, "272:Grand Piano", "3F0801-Voice.vce");

    EvtSrv::MemoryHolder holder(256);
    ASSERT_EQ(model.presetVoices.encodeChild(holder, &element), ModelSrv::ModelRes_Success);
    // Six items: two numbers, then each text field as its length (32) and 32 bytes.
    EXPECT_EQ(holder.getPayloadSize(), 4u + 4u + 4u + 32u + 4u + 32u);

    // Encoding leaves the position behind the last item; decoding must start at the first one,
    // right after the header.
    holder.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    _PresetContentInfo read;
    // Filled with a pattern so that a byte decodeChild leaves out shows in the comparison. The
    // fields make up 4 + 4 + 32 + 32 = 72 bytes.
    std::memset(&read, 0xAA, sizeof read);
    ASSERT_EQ(model.presetVoices.decodeChild(holder, &read), ModelSrv::ModelRes_Success);
    EXPECT_EQ(std::memcmp(&read, &element, sizeof element), 0);
}

TEST_F(ContentModelTest, PresetElementWithOverlongFieldIsRefusedWhole)
{
    _ContentsSizeTable sizes;
    sizes.presetVoiceSum = 1;
    ContentsServiceModel model(&manager, sizes);
    EvtSrv::MemoryHolder holder(256);
    holder.writeU32(5);
    holder.writeU32(0);
    holder.writeU32(40); // longer than the field
    const std::string text(40, 'n');
    holder.writeBytes(text.data(), 40);
    holder.writeU32(32);
    holder.writeBytes(std::string(32, 'f').data(), 32);
    holder.seek(EvtSrv::MemoryHolder::HeaderSize, 0);

    _PresetContentInfo before = makeElement(9, 9, "keep", "keep.vce");
    // The number and the flag in the payload are sound and come before the bad length, so an
    // element filled item by item would already be half changed. The whole payload must be judged
    // before anything is stored.
    _PresetContentInfo target = before;
    EXPECT_NE(model.presetVoices.decodeChild(holder, &target), ModelSrv::ModelRes_Success);
    EXPECT_EQ(std::memcmp(&target, &before, sizeof before), 0);

    // A payload cut short is refused too.
    EvtSrv::MemoryHolder shortHolder(16);
    shortHolder.writeU32(5);
    shortHolder.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    EXPECT_NE(model.presetVoices.decodeChild(shortHolder, &target), ModelSrv::ModelRes_Success);
    EXPECT_EQ(std::memcmp(&target, &before, sizeof before), 0);
}

TEST_F(ContentModelTest, PresetElementTextForm)
{
    _ContentsSizeTable sizes;
    sizes.presetVoiceSum = 1;
    ContentsServiceModel model(&manager, sizes);
    _PresetContentInfo element = makeElement(12, 1, "272:Piano", "3F0801-Voice.vce");
    std::ostringstream out;
    ASSERT_EQ(model.presetVoices.toStringChild(out, &element, 0), ModelSrv::ModelRes_Success);
    EXPECT_EQ(out.str(), "12\n1\n272:Piano\n3F0801-Voice.vce\n");

    std::istringstream in(out.str());
    _PresetContentInfo read;
    // The pattern shows whether the rest of each text field is cleared too, as memcmp also looks
    // at the bytes behind the NUL.
    std::memset(&read, 0x55, sizeof read);
    ASSERT_EQ(model.presetVoices.fromStringChild(in, &read, 0), ModelSrv::ModelRes_Success);
    EXPECT_EQ(std::memcmp(&read, &element, sizeof element), 0);

    // A blank ends the name: the rest is taken as the file name.
    std::istringstream blank("3\n0\nGrand Piano\nfile.vce\n");
    // Reading takes one word per item, so "file.vce" stays unread here. A name with a blank
    // therefore does not survive the way to text and back.
    ASSERT_EQ(model.presetVoices.fromStringChild(blank, &read, 0), ModelSrv::ModelRes_Success);
    EXPECT_STREQ(read.contentName, "Grand");
    EXPECT_STREQ(read.fileName, "Piano");

    // A word longer than the field is cut to 31 characters.
    std::istringstream longWord("3\n0\n" + std::string(40, 'w') + "\nf\n");
    ASSERT_EQ(model.presetVoices.fromStringChild(longWord, &read, 0), ModelSrv::ModelRes_Success);
    EXPECT_EQ(std::string(read.contentName), std::string(31, 'w'));
}

} // namespace

} // namespace content_model_test
