// The editor view: its size from the server, attaching and removing the editor window, focus, keys, wheel
// and the parameter finder.

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "vst3lite/PlugView.h"
#include "vstplugin/VstR7qEditorView.h"

namespace view_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugin_test_support;

// These names are the filter for windowCalls: an operation missing here, such as setActiveEditor,
// never shows up in the order checks, so a new window operation must be added before a test can
// see it.
const Lines kWindowCalls = {"readyCreateEditorWindow", "getEditorWindowRect", "createEditorWindow",
                            "showEditorWindow", "closeEditorWindow"};

// Keeps the recorded order and repeated calls, because the tests compare whole sequences in which
// getEditorWindowRect may occur twice. Index 0 selects the server whose record is read.
Lines windowCalls(FakeServer::IControl* control)
{
    Lines result;
    for (const std::string& operation : operationsOf(control, 0))
        if (std::find(kWindowCalls.begin(), kWindowCalls.end(), operation) != kWindowCalls.end())
            result.push_back(operation);
    return result;
}

class ViewTest : public ::testing::Test
{
protected:
    // Returns void because ASSERT_TRUE needs that. The reset drops the calls recorded while the
    // plugin started, so a test sees its own calls, and the script is then set again so that it is
    // in force when the test body runs.
    void start(const FakeServer::Script& script = scriptWithRanges())
    {
        ASSERT_TRUE(plugin.start(script)) << plugin.error();
        plugin.control->reset();
        plugin.control->setScript(script);
    }

    PluginOnTestHost plugin;
};

// createView hands its caller a reference, which adopt takes over without adding another. The
// match is exact: "Editor" with a capital and a null name both give no view.
TEST_F(ViewTest, OnlyTheNameEditorGivesAView)
{
    start();
    IEditController* controller = plugin.plugin.controller();
    IPtr<IPlugView> view = IPtr<IPlugView>::adopt(controller->createView("editor"));
    EXPECT_TRUE(view);
    EXPECT_TRUE(queryAs<IParameterFinder>(view));
    EXPECT_EQ(controller->createView("Editor"), nullptr);
    EXPECT_EQ(controller->createView(nullptr), nullptr);
}

TEST_F(ViewTest, TakesItsSizeFromTheServersWindowRectangle)
{
    FakeServer::Script script = scriptWithRanges();
    // The four numbers are edges, not a position and a size: 1024 - 10 gives the width 1014 and
    // 675 - 20 the height 655, while the view's own origin moves to 0, 0.
    script.windowRect = {10, 20, 1024, 675};
    start(script);
    IPtr<IPlugView> view = IPtr<IPlugView>::adopt(plugin.plugin.controller()->createView("editor"));
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.getWidth(), 1014);
    EXPECT_EQ(size.getHeight(), 655);
    EXPECT_EQ(view->canResize(), kResultFalse);
}

TEST_F(ViewTest, SupportsTheHostViewTypeOnly)
{
    start();
    IPtr<IPlugView> view = IPtr<IPlugView>::adopt(plugin.plugin.controller()->createView("editor"));
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHostView), kResultOk);
    EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kNotImplemented);
    EXPECT_EQ(view->isPlatformTypeSupported("HIView"), kNotImplemented);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kNotImplemented);
}

TEST_F(ViewTest, AttachedAsksReadyRectangleCreateAndShowInOrderAndRemovedCloses)
{
    start();
    IPlugView* view = plugin.plugin.openView();
    ASSERT_NE(view, nullptr);
    // The first rectangle is the size asked at construction.
    EXPECT_EQ(windowCalls(plugin.control),
              (Lines{"getEditorWindowRect", "readyCreateEditorWindow", "getEditorWindowRect",
                     "createEditorWindow", "showEditorWindow"}));
    const Calls created = callsOf(plugin.control, "createEditorWindow");
    ASSERT_EQ(created.size(), 1u);
    // The fake records arguments as text, so the host view's handle is printed with %p to compare
    // it with the start of the recorded string.
    char parent[32];
    std::snprintf(parent, sizeof parent, "%p",
                  reinterpret_cast<void*>(handleOfHostView(plugin.plugin.hostView())));
    EXPECT_EQ(created[0].arguments, std::string(parent) + ", 0, 0, 1014, 679");

    ASSERT_TRUE(plugin.plugin.closeView());
    EXPECT_EQ(windowCalls(plugin.control).back(), "closeEditorWindow");
}

// The refusal stops attaching right after readyCreateEditorWindow: no second rectangle is asked
// and nothing is created or shown, yet the host still gets its view. A failed close status comes
// back from removed as kResultFalse.
TEST_F(ViewTest, AServerNotReadyGetsNoWindowAndARefusedCloseKeepsTheView)
{
    FakeServer::Script script = scriptWithRanges();
    script.windowStatus = VstServerStatus::kFailed;
    script.closeStatus = VstServerStatus::kFailed;
    start(script);
    IPlugView* view = plugin.plugin.openView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(windowCalls(plugin.control), (Lines{"getEditorWindowRect", "readyCreateEditorWindow"}));
    EXPECT_EQ(view->removed(), kResultFalse);
    // The local script has no effect until it is set again. With kOk in force, a later removal of
    // the view is no longer refused by the scripted failure.
    script.closeStatus = VstServerStatus::kOk;
    plugin.control->setScript(script);
}

TEST_F(ViewTest, PassesFocusKeysAsOneByteCharactersAndWheelStepsOfAtLeastOne)
{
    start();
    IPtr<IPlugView> view = IPtr<IPlugView>::adopt(plugin.plugin.controller()->createView("editor"));
    EXPECT_EQ(view->onFocus(true), kResultOk);
    EXPECT_EQ(view->onFocus(false), kResultOk);
    EXPECT_EQ(argumentsOf(plugin.control, "setActiveEditor"), (Lines{"true", "false"}));

    EXPECT_EQ(view->onKeyDown(u'a', 0, kShiftKey), kResultOk);
    // The character U+00E9 needs two UTF-8 bytes, so it is sent as 0 while the key code still goes
    // through: the server gets "0, 40, 0". The plain 'a' with shift arrives as "97, 0, 1".
    EXPECT_EQ(view->onKeyDown(u'\u00E9', KEY_F1, 0), kResultOk);
    EXPECT_EQ(view->onKeyUp(0, KEY_RETURN, kCommandKey), kResultOk);
    EXPECT_EQ(argumentsOf(plugin.control, "sendKeyDownEventToEditor"), (Lines{"97, 0, 1", "0, 40, 0"}));
    EXPECT_EQ(argumentsOf(plugin.control, "sendKeyUpEventToEditor"), Lines{"0, 4, 4"});

    // A nonzero distance smaller than one is raised to a full step with its sign kept, so 0.3
    // becomes 1 and -0.4 becomes -1. Zero stays zero, and larger distances are not rounded, as
    // -2.5 shows.
    for (float distance : {0.3f, -0.4f, 3.0f, 0.0f, -2.5f})
        EXPECT_EQ(view->onWheel(distance), kResultOk);
    EXPECT_EQ(argumentsOf(plugin.control, "sendWheelEventToEditor"), (Lines{"1", "-1", "3", "0", "-2.5"}));

    // Starting from the current script changes just the two answers. The server's false must then
    // reach the host as kResultFalse.
    FakeServer::Script script = plugin.control->script();
    script.keyAnswer = false;
    script.wheelAnswer = false;
    plugin.control->setScript(script);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onWheel(1), kResultFalse);
}

TEST_F(ViewTest, FindsTheParameterUnderAPointThroughTheServer)
{
    FakeServer::Script script = scriptWithRanges();
    script.findParameterStatus = VstServerStatus::kOk;
    script.foundParameter = kCutoff;
    start(script);
    IPtr<IPlugView> view = IPtr<IPlugView>::adopt(plugin.plugin.controller()->createView("editor"));
    // The finder is another interface of the view itself, reached by query, and it hands the point
    // to the server with its coordinates unchanged.
    IPtr<IParameterFinder> finder = queryAs<IParameterFinder>(view);
    ParamID found = 0;
    EXPECT_EQ(finder->findParameter(120, 340, found), kResultOk);
    EXPECT_EQ(found, kCutoff);
    EXPECT_EQ(argumentsOf(plugin.control, "findParameter"), Lines{"120, 340"});

    script.findParameterStatus = VstServerStatus::kFailed;
    plugin.control->setScript(script);
    EXPECT_EQ(finder->findParameter(1, 1, found), kResultFalse);
}

// A host that ends the controller while its view is attached, and removes the view only afterwards: the
// editor window is closed before the server is released, once, and neither that view nor another view made
// but never attached calls the released server again (the fake frees a released server, so a later call
// through the view is a use of freed memory).
TEST_F(ViewTest, AControllerEndedUnderAnAttachedViewClosesTheWindowFirstAndTheViewsCallNothingAfter)
{
    start();
    IPlugView* view = plugin.plugin.openView();
    ASSERT_NE(view, nullptr);
    IPtr<IPlugView> unattached = IPtr<IPlugView>::adopt(plugin.plugin.controller()->createView("editor"));
    ASSERT_TRUE(unattached);
    // Clears the calls made by opening the view, so that the list below begins with what terminate
    // causes.
    plugin.control->reset();

    ASSERT_EQ(plugin.plugin.controller()->terminate(), kResultOk);
    // removeObserver is left out of the list, so its place relative to the close is not checked;
    // the close must come first and the release last among the rest.
    const Lines ended = operationsOf(plugin.control, 0, {"removeObserver"});
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(ended.front(), "closeEditorWindow");
    EXPECT_EQ(ended.back(), "release");
    EXPECT_EQ(std::count(ended.begin(), ended.end(), "closeEditorWindow"), 1);
    ASSERT_EQ(plugin.control->server(0), nullptr);

    // Taken after the release, this count must still hold at the end of the test, which covers the
    // view calls, the destruction of the unattached view and the final closeView.
    const std::size_t callsAtEnd = plugin.control->calls().size();
    for (IPlugView* each : {view, unattached.get()})
    {
        EXPECT_EQ(each->onKeyDown(u'a', 0, 0), kResultFalse);
        EXPECT_EQ(each->onWheel(1), kResultFalse);
        // Focus has no answer to report, so it succeeds without a server, unlike keys, wheel and
        // the finder, which return kResultFalse.
        EXPECT_EQ(each->onFocus(true), kResultOk);
        ParamID found = 7;
        EXPECT_EQ(queryAs<IParameterFinder>(each)->findParameter(0, 0, found), kResultFalse);
        EXPECT_EQ(each->removed(), kResultOk);
    }
    unattached.reset();
    // removed was already called on this view in the loop, so closing it here also checks that a
    // repeated removal is accepted.
    ASSERT_TRUE(plugin.plugin.closeView());
    EXPECT_EQ(plugin.control->calls().size(), callsAtEnd);
}

TEST(ViewWithoutServer, AnswersFalseForKeysWheelAndParametersAndAttachesNothing)
{
    // No server is installed in the staged tree, so the controller has none.
    IPtr<TestHost::Host> host = TestHost::Host::create();
    // Declared after the host it refers to, so it is destroyed first.
    TestHost::PluginInstance plugin(*host);
    ASSERT_TRUE(plugin.load(Platform::Paths::pluginBundle())) << plugin.error();
    // Whatever create prints to stderr is captured and dropped, which keeps it out of the test
    // output. Each capture must be ended by GetCapturedStderr before another can start.
    testing::internal::CaptureStderr();
    plugin.create();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(plugin.controller());
    IPtr<IPlugView> view = IPtr<IPlugView>::adopt(plugin.controller()->createView("editor"));
    ASSERT_TRUE(view);
    // The value 7 is a marker: finding it unchanged shows that a failed search leaves the caller's
    // variable alone.
    ParamID found = 7;
    EXPECT_EQ(queryAs<IParameterFinder>(view)->findParameter(0, 0, found), kResultFalse);
    EXPECT_EQ(found, 7u);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onWheel(1), kResultFalse);
    EXPECT_EQ(view->onFocus(true), kResultOk);
    // Attaching succeeds even with a null parent, since there is no server to create a window, and
    // removed then succeeds with nothing to close.
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeHostView), kResultOk);
    EXPECT_EQ(view->removed(), kResultOk);
}

// The limit is the UTF-8 length, not the size of a char: 0x7F is the last one-byte value and 0x80
// the first to give 0. U+00E9 would fit in eight bits but takes two bytes in UTF-8, so it gives 0
// as well.
TEST(ViewKeys, ConvertOnlyCharactersOfOneUtf8Byte)
{
    EXPECT_EQ(VstR7qEditorView::convertChar16ToChar(0), 0);
    EXPECT_EQ(VstR7qEditorView::convertChar16ToChar(u'a'), 'a');
    EXPECT_EQ(VstR7qEditorView::convertChar16ToChar(0x7F), 0x7F);
    EXPECT_EQ(VstR7qEditorView::convertChar16ToChar(0x80), 0);
    EXPECT_EQ(VstR7qEditorView::convertChar16ToChar(u'\u00E9'), 0);
    EXPECT_EQ(VstR7qEditorView::convertChar16ToChar(u'\u266A'), 0);
}

} // namespace
} // namespace view_test
