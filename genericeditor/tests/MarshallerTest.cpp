/*
 * Checks how calls to a page are carried to the GUI thread as records, and how their status comes
 * back. A record holds a reference to its page and is either posted as an event or handed straight
 * to its marshall function. RecordingPage notes what arrives, and its reference count shows when
 * records have been freed. Tests that wait in a worker keep the GUI thread spinning if the call is
 * meant to run, since that thread has to execute it.
 */
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "GenericEditorTestSupport.h"
#include "genericeditor/Marshaller.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/com/StandardInterfaces.h"

namespace MarshallerTest
{

// A view that records the calls that reach it and the thread they ran on.
class RecordingPage final : public IPropertyPage
{
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Counts without ever deleting, because the tests keep the page on the stack. The count starts
    // at 1 for the test itself, so a return to 1 means that the records have given back theirs.
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT SetPageSite(IPropertyPageSite*) override { return 0; }
    HRESULT Activate(void**, tagRECT const*, bool) override { return 0; }
    HRESULT Deactivate() override { return 0; }
    HRESULT GetPageInfo(tagPROPPAGEINFO*) override { return 0; }
    HRESULT SetObjects(unsigned int, IUnknown**) override { return 0; }
    HRESULT Show(unsigned int command) override
    {
        shows.push_back(command);
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return 0x1234;
    }
    HRESULT Move(tagRECT const* rect) override
    {
        // Copies the rectangle, so it can be checked after the record that carried it is deleted.
        moved = *rect;
        return 7;
    }
    HRESULT IsPageDirty() override { return 0; }
    HRESULT Apply() override { return 0; }
    HRESULT Help(unsigned short const*) override { return 0; }
    HRESULT TranslateAccelerator(void**) override { return 0; }

    // Atomic because a record can be made on a worker while the GUI thread gives back the
    // reference of another.
    std::atomic<int> references{1};
    std::vector<unsigned int> shows; // GUI thread only
    bool onGuiThread = false;
    tagRECT moved{};
};

class MarshallerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_server = CAppServer::Instance(); }
    void TearDown() override
    {
        // The limit is shared by all marshallers, so a test's short value would otherwise reach
        // the tests that follow.
        TSimpleMarshaller::setWaitLimitMs(60001);
        m_server->release();
    }
    CAppServer* m_server = nullptr;
};

TEST_F(MarshallerTest, CollectingOnTheGuiThreadFailsButTheCallStillRunsAndTheRecordIsFreed)
{
    RecordingPage page;
    auto* record = new IPropertyPage_Show_params(&page, 1);
    // Turns null when the record is deleted. The test never deletes this one itself, since it is
    // freed after its call has run.
    QPointer<QObject> watch(record);
    CAppServer::postMarshallEvent(new TMarshallEvent(record, &IPropertyPage_Show_params::marshall));
    EXPECT_EQ(static_cast<int>(0x80000008u), record->statusCode(true));
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return !watch; }));
    // Freed only after its call: the page saw the show, and the record's reference is given back.
    EXPECT_EQ(std::vector<unsigned int>{1}, page.shows);
    EXPECT_EQ(1, page.references.load());
}

TEST_F(MarshallerTest, WaitingForARecordThatNeverRunsAnswersZeroAfterTheLimit)
{
    TSimpleMarshaller::setWaitLimitMs(60);
    RecordingPage page;
    // Not posted, so nothing will ever complete it and the wait has to end by the limit of 60.
    auto* record = new IPropertyPage_Show_params(&page, 1);
    int status = -1;
    std::thread worker([&] { status = record->statusCode(false); });
    worker.join();
    EXPECT_EQ(0, status);
    EXPECT_TRUE(page.shows.empty());
    // Still owned by the test, as a wait that ran out does not free the record; deleting it
    // returns the page's reference.
    delete record;
    EXPECT_EQ(1, page.references.load());
}

TEST_F(MarshallerTest, WaitingFromAWorkerAnswersTheCarriedCallsStatus)
{
    RecordingPage page;
    auto* record = new IPropertyPage_Move_params(&page, tagRECT{10, 10, 1024, 689});
    CAppServer::postMarshallEvent(new TMarshallEvent(record, &IPropertyPage_Move_params::marshall));
    std::atomic<int> status{-1};
    std::thread worker([&] { status = record->statusCode(false); });
    // Spins before joining: this thread must run the posted call, and joining first would leave
    // the worker waiting until its limit. The status is atomic because it is polled here while the
    // worker writes it.
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return status != -1; }));
    worker.join();
    EXPECT_EQ(7, status.load());
    EXPECT_EQ(1024, page.moved.right);
    // Collecting the status from the worker leaves the record to the caller, unlike the collection
    // on the GUI thread above.
    delete record;
}

TEST_F(MarshallerTest, RecordsPostedFromAWorkerRunOnTheGuiThreadInPostingOrder)
{
    RecordingPage page;
    std::vector<int> answers;
    std::thread worker(
        [&]
        {
            for (unsigned int command : {5u, 0u, 1u})
                answers.push_back((new IPropertyPage_Show_params(&page, command))
                                      ->post(&IPropertyPage_Show_params::marshall));
        });
    worker.join();
    // The poster never waits: each post answered 0 before the GUI thread ran anything.
    EXPECT_EQ((std::vector<int>{0, 0, 0}), answers);
    // Three shows alone would not be enough: the count falls back to 1 when the last record is
    // freed, and the page must not leave scope before that.
    ASSERT_TRUE(
        GenericEditorTesting::spinUntil([&] { return page.shows.size() == 3 && page.references == 1; }));
    EXPECT_EQ((std::vector<unsigned int>{5, 0, 1}), page.shows);
    EXPECT_TRUE(page.onGuiThread);
}

TEST_F(MarshallerTest, AMarshallFunctionGivenAnotherRecordTypeDoesNothing)
{
    RecordingPage page;
    auto* move = new IPropertyPage_Move_params(&page, tagRECT{0, 0, 1, 1});
    // A Move record passed to the Show function must be left alone, neither run nor marked done
    // nor freed, so the test deletes it below.
    IPropertyPage_Show_params::marshall(move);
    IPropertyPage_Show_params::marshall(nullptr);
    EXPECT_TRUE(page.shows.empty());
    EXPECT_FALSE(move->done());
    delete move;
}

} // namespace MarshallerTest
