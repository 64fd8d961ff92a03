/*
 * Tests how a controller and a processor exchange messages once connected, and how an attribute
 * list guards its reads. TestHost supplies the messages, the controller sends them, and
 * ReceivingProcessor copies what arrives in notify into a list that the test inspects. The fixture
 * initializes both sides with the host before it connects them, and undoes this in reverse. Two
 * further tests need no connection: one for a controller without a host, one for the attribute
 * list alone.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vst3lite/ComponentBase.h"
#include "vst3lite/EditController.h"

namespace connection_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// A host context that makes messages and attribute lists.
class TestHost : public FObject, public IHostApplication
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        VST3LITE_QUERY_INTERFACE(iid, obj, IHostApplication)
        return FObject::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API getName(String128 name) override
    {
        strncpy16(name, u"Test Host", 128);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) override
    {
        return createMessageOrAttributeList(cid, iid, obj);
    }
};

// What the processor side read from the messages it was sent.
struct Received
{
    std::string id;
    std::vector<unsigned char> binary;
    // Stays -1 when the message has no such integer, so an absent value can't be mistaken for the
    // 1 that the test sends.
    int64 integer = -1;
    bool hasBinary = false;
    bool hasInteger = false;
};

class ReceivingProcessor : public AudioEffect
{
public:
    tresult PLUGIN_API notify(IMessage* message) override
    {
        Received r;
        // A std::string can't be built from a null pointer, so a message without an ID is recorded
        // as an empty one.
        r.id = message->getMessageID() ? message->getMessageID() : "";
        IAttributeList* attributes = message->getAttributes();
        const void* data = nullptr;
        uint32 size = 0;
        r.hasBinary = attributes->getBinary("VST_CONNECT_BINARY_ID", data, size) == kResultOk;
        // getBinary hands out a pointer and a size, not a copy. The bytes are copied here because
        // the record is read long after notify returns.
        if (r.hasBinary)
            r.binary.assign(static_cast<const unsigned char*>(data),
                            static_cast<const unsigned char*>(data) + size);
        r.hasInteger = attributes->getInt("VST_ISUNICODE_HOST_BINARY_ID", r.integer) == kResultOk;
        received.push_back(r);
        return kResultOk;
    }
    std::vector<Received> received;
};

// Adds nothing of its own, so the tests exercise the inherited connect, allocateMessage and
// sendMessage.
class SendingController : public EditController
{
};

class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = new TestHost;
        processor = new ReceivingProcessor;
        controller = new SendingController;
        // The host context has to come first: allocateMessage depends on it, as
        // AllocateMessageTest shows with a null one.
        ASSERT_EQ(processor->initialize(host->unknownCast()), kResultOk);
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        // Both directions are set up separately; the controller needs its own connect to be able
        // to send to the processor.
        ASSERT_EQ(controller->connect(processor), kResultOk);
        ASSERT_EQ(processor->connect(controller), kResultOk);
    }
    void TearDown() override
    {
        // The results go unchecked, because a test may already have disconnected the controller
        // itself.
        controller->disconnect(processor);
        processor->disconnect(controller);
        controller->terminate();
        processor->terminate();
        controller->release();
        processor->release();
        host->release();
    }

    TestHost* host = nullptr;
    ReceivingProcessor* processor = nullptr;
    SendingController* controller = nullptr;
};

TEST_F(ConnectionTest, ConnectMessagesReachNotifyUnchanged)
{
    // Eight different bytes, so a changed order or a lost byte would show in the comparison.
    const unsigned char address[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    // allocateMessage hands its reference to the caller; adopt takes it over without adding
    // another, and the pointer releases it at the end of the test.
    auto message = IPtr<IMessage>::adopt(controller->allocateMessage());
    ASSERT_TRUE(message);
    message->setMessageID("VST_CONNECT_MESSAGE_ID");
    ASSERT_EQ(message->getAttributes()->setBinary("VST_CONNECT_BINARY_ID", address, sizeof address),
              kResultOk);
    ASSERT_EQ(controller->sendMessage(message), kResultOk);
    // One message object is changed and sent twice. The first record stays right only because
    // notify has run and copied its data before sendMessage returns.
    message->setMessageID("VST_ISUNICODE_HOST_MESSAGE_ID");
    ASSERT_EQ(message->getAttributes()->setInt("VST_ISUNICODE_HOST_BINARY_ID", 1), kResultOk);
    ASSERT_EQ(controller->sendMessage(message), kResultOk);

    ASSERT_EQ(processor->received.size(), 2u);
    EXPECT_EQ(processor->received[0].id, "VST_CONNECT_MESSAGE_ID");
    ASSERT_TRUE(processor->received[0].hasBinary);
    EXPECT_EQ(processor->received[0].binary, std::vector<unsigned char>(address, address + 8));
    // The integer was set after the first send, so the first record must lack it and keep its
    // starting value.
    EXPECT_FALSE(processor->received[0].hasInteger);
    EXPECT_EQ(processor->received[0].integer, -1);
    EXPECT_EQ(processor->received[1].id, "VST_ISUNICODE_HOST_MESSAGE_ID");
    EXPECT_TRUE(processor->received[1].hasInteger);
    EXPECT_EQ(processor->received[1].integer, 1);
}

TEST_F(ConnectionTest, SecondConnectAndForeignDisconnectAreRefused)
{
    auto* other = new ReceivingProcessor;
    // A controller takes one peer at a time: the second is refused, and so is disconnecting an
    // object that isn't the current peer.
    EXPECT_EQ(controller->connect(other), kResultFalse);
    EXPECT_EQ(controller->disconnect(other), kResultFalse);
    EXPECT_EQ(controller->connect(nullptr), kInvalidArgument);
    other->release();
    EXPECT_EQ(controller->disconnect(processor), kResultOk);
    auto message = IPtr<IMessage>::adopt(controller->allocateMessage());
    // The message itself is valid, since the host is still there; the send fails because no peer
    // is left.
    EXPECT_EQ(controller->sendMessage(message), kResultFalse);
}

TEST(AllocateMessageTest, HostWithoutApplicationGivesNoMessage)
{
    auto* controller = new SendingController;
    ASSERT_EQ(controller->initialize(nullptr), kResultOk);
    EXPECT_EQ(controller->allocateMessage(), nullptr);
    controller->terminate();
    controller->release();
}

TEST(AttributeListTest, ReadsAreBoundedByWhatIsStored)
{
    auto* list = new AttributeList;
    ASSERT_EQ(list->setString("name", u"Tarnlow"), kResultOk);
    // Filled with x and without a terminator, so the comparison below works only if getString
    // wrote one. The size is in bytes: 4 units of 2 bytes make 8, which hold "Tar" and the
    // terminator.
    TChar small[4] = {u'x', u'x', u'x', u'x'};
    ASSERT_EQ(list->getString("name", small, sizeof small), kResultOk);
    EXPECT_EQ(std::u16string(small), u"Tar");
    TChar large[32];
    std::fill(std::begin(large), std::end(large), u'x');
    ASSERT_EQ(list->getString("name", large, sizeof large), kResultOk);
    EXPECT_EQ(std::u16string(large), u"Tarnlow");
    EXPECT_EQ(list->getString("name", large, 1), kInvalidArgument); // not even room for the terminator

    // Recognizable starting values: the failed reads below must leave them as they are.
    int64 integer = 7;
    double real = 7;
    const void* data = nullptr;
    uint32 size = 99;
    EXPECT_EQ(list->getInt("missing", integer), kResultFalse);
    EXPECT_EQ(list->getInt("name", integer), kResultFalse); // a text is no integer
    EXPECT_EQ(list->getFloat("name", real), kResultFalse);
    EXPECT_EQ(list->getBinary("name", data, size), kResultFalse);
    EXPECT_EQ(integer, 7);
    EXPECT_EQ(size, 99u);

    // An empty block is a stored value, unlike a missing one: the read succeeds and sets size from
    // 99 to 0.
    ASSERT_EQ(list->setBinary("empty", nullptr, 0), kResultOk);
    ASSERT_EQ(list->getBinary("empty", data, size), kResultOk);
    EXPECT_EQ(size, 0u);
    ASSERT_EQ(list->setFloat("gain", 1.5), kResultOk);
    ASSERT_EQ(list->getFloat("gain", real), kResultOk);
    EXPECT_EQ(real, 1.5);
    list->release();
}

} // namespace
} // namespace connection_test
