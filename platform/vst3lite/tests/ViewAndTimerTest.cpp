/*
 * Checks the timer a plug-in runs on the host's run loop, the life of an editor view, and the
 * numbers of the key codes. A hand-driven run loop stands in for the host: it records
 * registrations and fires ticks only when a test asks, so no test waits for real time. The view
 * test follows one view from creation through attaching and removal to release, and watches the
 * controller's reference count along the way.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vst3lite/PlugView.h"
#include "vst3lite/RunLoop.h"

namespace view_and_timer_test
{

namespace
{

using namespace Steinberg;

// A run loop that keeps its timers and fires them when told.
class ManualRunLoop : public FObject, public IRunLoop
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // Answers for IRunLoop here and passes other ids on to the base class.
        VST3LITE_QUERY_INTERFACE(iid, obj, IRunLoop)
        return FObject::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API registerEventHandler(IEventHandler*, FileDescriptor) override
    {
        return kNotImplemented;
    }
    tresult PLUGIN_API unregisterEventHandler(IEventHandler*) override { return kNotImplemented; }
    tresult PLUGIN_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) override
    {
        log.push_back("register " + std::to_string(milliseconds));
        timers.push_back(handler);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) override
    {
        log.push_back("unregister");
        // Removes each entry equal to the handler, so a handler that was registered twice by
        // mistake would be gone after one call; the log is what shows a double registration.
        std::erase(timers, handler);
        return kResultOk;
    }
    void fire()
    {
        // Walks a copy of the list, because a handler may register or unregister timers from
        // onTimer, which would invalidate iterators into the original.
        for (ITimerHandler* timer : std::vector<ITimerHandler*>(timers))
            timer->onTimer();
    }

    // Plain pointers without a reference: a handler must unregister before it is destroyed, or
    // fire would call a dead object.
    std::vector<ITimerHandler*> timers;
    std::vector<std::string> log;
};

TEST(HostTimerTest, TicksWhileStartedAndNeverAfterStop)
{
    auto* runLoop = new ManualRunLoop;
    int ticks = 0;
    auto* timer = new HostTimer(runLoop, 50, [&ticks] { ++ticks; });
    ASSERT_TRUE(timer->start());
    EXPECT_TRUE(timer->start()); // already running: not registered twice
    runLoop->fire();
    runLoop->fire();
    EXPECT_EQ(ticks, 2);
    timer->stop();
    runLoop->fire();
    // Called directly, past the run loop, this tick reaches a stopped timer. It must not be
    // counted, so ticks stays at 2.
    timer->onTimer(); // a tick already queued by the host when the timer stopped
    EXPECT_EQ(ticks, 2);
    // Two calls of start and one of stop must leave just one registration and one removal. The
    // check comes before the timer is started again, which adds to the log.
    EXPECT_EQ(runLoop->log, (std::vector<std::string>{"register 50", "unregister"}));

    ASSERT_TRUE(timer->start());
    timer->release(); // ends the timer, which unregisters itself
    EXPECT_TRUE(runLoop->timers.empty());
    runLoop->release();
}

TEST(HostTimerTest, WithoutARunLoopTheTimerDoesNotStart)
{
    auto* timer = new HostTimer(nullptr, 50, [] {});
    // With a null run loop there is nowhere to register, so start must answer false and leave the
    // timer not running.
    EXPECT_FALSE(timer->start());
    EXPECT_FALSE(timer->isRunning());
    timer->release();
}

class HostViewOnly : public Vst::EditorView
{
public:
    using EditorView::EditorView;
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
    {
        // The null test comes first because building a std::string from a null pointer is
        // undefined. The text is compared, not the pointer, so an equal type name from elsewhere
        // matches too.
        return type && std::string(type) == kPlatformTypeHostView ? kResultOk : kNotImplemented;
    }
};

class Controller : public Vst::EditController
{
};

TEST(EditorViewTest, AttachesOnlyToItsPlatformTypeAndKeepsItsController)
{
    auto* controller = new Controller;
    const ViewRect rect(0, 0, 1014, 655);
    auto* view = new HostViewOnly(controller, &rect);
    // One reference is the test's own from new, the other is held by the view.
    EXPECT_EQ(controller->getRefCount(), 2u);
    EXPECT_EQ(view->getController(), controller);

    int parent = 0;
    // A refused type must leave the view unattached, so that the attach with the supported type
    // can follow on the same view.
    EXPECT_EQ(view->attached(&parent, "NSView"), kResultFalse);
    EXPECT_FALSE(view->isAttached());
    EXPECT_EQ(view->attached(&parent, kPlatformTypeHostView), kResultOk);
    EXPECT_EQ(view->getParent(), &parent);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(view->isAttached());

    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    // The rectangle goes from 0,0 to 1014,655, so width and height equal its right and bottom
    // edges. The size still holds after removed.
    EXPECT_EQ(size.getWidth(), 1014);
    EXPECT_EQ(size.getHeight(), 655);
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);

    view->release();
    // Ending the view must give back its reference, leaving the count at the test's own 1.
    EXPECT_EQ(controller->getRefCount(), 1u);
    controller->release();
}

TEST(KeyCodeTest, CodesKeepTheirPublishedNumbers)
{
    struct Row
    {
        int code;
        int expected;
    };
    // Samples of the key codes, with some neighbouring ranges checked at both ends: KEY_NUMPAD0 at
    // 24 and KEY_NUMPAD9 at 33 leave room for exactly ten keys, so an entry added or lost between
    // them would show. The modifiers are separate bits, 1, 2, 4 and 8, and can be combined.
    for (const Row& row :
         {Row{KEY_BACK, 1},           Row{KEY_SPACE, 7},        Row{KEY_NEXT, 8},      Row{KEY_LEFT, 11},
          Row{KEY_DOWN, 14},          Row{KEY_HELP, 23},        Row{KEY_NUMPAD0, 24},  Row{KEY_NUMPAD9, 33},
          Row{KEY_DIVIDE, 39},        Row{KEY_F1, 40},          Row{KEY_F5, 44},       Row{KEY_F12, 51},
          Row{KEY_SHIFT, 54},         Row{KEY_CONTROL, 55},     Row{KEY_ALT, 56},      Row{KEY_EQUALS, 57},
          Row{KEY_CONTEXTMENU, 58},   Row{KEY_VOLUME_DOWN, 64}, Row{KEY_F13, 65},      Row{KEY_F19, 71},
          Row{VKEY_FIRST_ASCII, 128}, Row{kShiftKey, 1},        Row{kAlternateKey, 2}, Row{kCommandKey, 4},
          Row{kControlKey, 8}})
        EXPECT_EQ(row.code, row.expected);
}

} // namespace
} // namespace view_and_timer_test
