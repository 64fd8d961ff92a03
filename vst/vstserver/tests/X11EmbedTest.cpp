// The staged plug-in on the test host as a Linux host shows it: the host makes an X11 window of its own (on
// its own X connection, as a host that is no Qt program does), offers a run loop through the view's frame,
// and attaches the view to the window as "X11EmbedWindowID". Only the run loop's timer runs the editor's
// events. Needs an X display: the entry vstserver_x11_embed runs it on an Xvfb of its own; elsewhere it says
// so and is skipped.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/paths/InstallPaths.h"
#include "testhost/HostObjects.h"
#include "testhost/PluginInstance.h"
#include "testhost/TestHost.h"

namespace x11_embed_test
{

using namespace Steinberg;

// The host's side of X: its own connection and a top-level window of one plain colour.
class HostWindow
{
public:
    static constexpr std::uint32_t kBackground = 0xFF00FF;

    HostWindow(int width, int height)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {kBackground};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0,
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(m_connection, m_window);
        // A round trip: the server has made the window before the id goes to another connection.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~HostWindow()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    bool valid() const { return m_window != 0; }
    xcb_window_t id() const { return m_window; }

    std::vector<xcb_window_t> children() const
    {
        std::vector<xcb_window_t> list;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_window), nullptr);
        if (!tree)
            return list;
        const xcb_window_t* begin = xcb_query_tree_children(tree);
        list.assign(begin, begin + xcb_query_tree_children_length(tree));
        std::free(tree);
        return list;
    }
    bool viewable(xcb_window_t window) const
    {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return shown;
    }
    // The colours of the host window's pixels as they are on the screen (it lies at the screen's corner), and
    // how many are not its background.
    std::set<std::uint32_t> colours(int width, int height, int& painted) const
    {
        std::set<std::uint32_t> seen;
        painted = 0;
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, 0, 0,
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
            nullptr);
        if (!image)
            return seen;
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
        const int count = xcb_get_image_data_length(image) / 4;
        for (int i = 0; i < count; ++i)
        {
            const std::uint32_t colour = pixels[i] & 0xFFFFFF;
            seen.insert(colour);
            if (colour != kBackground)
                ++painted;
        }
        std::free(image);
        return seen;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

class X11Embed : public testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display: the entry vstserver_x11_embed runs it on Xvfb";
        ASSERT_TRUE(Platform::MidiLoopback::active());
        host = TestHost::Host::create(TestHost::kAllExtensions, TestHost::Identity{});
        plugin = std::make_unique<TestHost::PluginInstance>(*host);
        ASSERT_TRUE(plugin->load(::Platform::Paths::pluginBundle())) << plugin->error();
        testing::internal::CaptureStderr();
        const bool made = plugin->create() && plugin->connect() && plugin->setComponentHandler();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(made) << plugin->error();
    }
    void TearDown() override
    {
        if (plugin)
            plugin->terminate();
        plugin.reset();
        QCoreApplication::processEvents();
    }
    // Only the host's run loop runs: its timers fire as time passes, nothing else processes Qt's events.
    template <class Condition> bool runLoopUntil(Condition condition, int milliseconds = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            host->runLoop().advance(16);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    IPtr<TestHost::Host> host;
    std::unique_ptr<TestHost::PluginInstance> plugin;
};

TEST_F(X11Embed, TheEditorBecomesAChildOfTheHostsWindowPaintsAndGoesAtRemoval)
{
    HostWindow window(1200, 900);
    ASSERT_TRUE(window.valid());
    // The controller's timer runs on the host context's run loop already; the view adds the editor's.
    const int timers = host->runLoop().timerCount();
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        IPlugView* view = plugin->openX11View(window.id(), &host->runLoop());
        ASSERT_NE(view, nullptr) << plugin->error();
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        ASSERT_GT(size.getWidth(), 100);
        ASSERT_GT(size.getHeight(), 100);
        EXPECT_EQ(host->runLoop().timerCount(), timers + 1);

        // The editor's window is the host window's one child, shown, and draws more than a plain fill.
        int painted = 0;
        std::size_t colours = 0;
        EXPECT_TRUE(runLoopUntil(
            [&]
            {
                const std::vector<xcb_window_t> children = window.children();
                if (children.size() != 1 || !window.viewable(children[0]))
                    return false;
                colours = window.colours(size.getWidth(), size.getHeight(), painted).size();
                return colours > 16 && painted > size.getWidth() * size.getHeight() / 2;
            }))
            << window.children().size() << " children, " << colours << " colours, " << painted
            << " pixels painted";

        ASSERT_TRUE(plugin->closeView());
        EXPECT_EQ(host->runLoop().timerCount(), timers);
        EXPECT_TRUE(runLoopUntil([&] { return window.children().empty(); }))
            << window.children().size() << " windows left in the host's";
    }
}

TEST_F(X11Embed, AWindowThatDoesNotExistIsRefused)
{
    HostWindow window(10, 10);
    ASSERT_TRUE(window.valid());
    const int timers = host->runLoop().timerCount();
    EXPECT_EQ(plugin->openX11View(window.id() + 0x1000, &host->runLoop()), nullptr);
    EXPECT_EQ(host->runLoop().timerCount(), timers);
}

// A host that ends the controller while the editor is in its window, and removes the view only afterwards:
// the editor leaves the host's window at the controller's end, while the server and its library are still
// there, and the view's pump and its removal call nothing of the server after it.
TEST_F(X11Embed, AControllerEndedUnderItsAttachedViewTakesTheEditorOutFirstAndTheViewCallsNothingAfter)
{
    HostWindow window(1200, 900);
    ASSERT_TRUE(window.valid());
    IPlugView* view = plugin->openX11View(window.id(), &host->runLoop());
    ASSERT_NE(view, nullptr) << plugin->error();
    ASSERT_TRUE(runLoopUntil([&] { return window.children().size() == 1; }));

    ASSERT_EQ(plugin->controller()->terminate(), kResultOk);
    // The run loop goes on as the host's does; the view's pump is gone with the editor.
    for (int turn = 0; turn < 20; ++turn)
        host->runLoop().advance(16);
    EXPECT_TRUE(runLoopUntil([&] { return window.children().empty(); }))
        << window.children().size() << " windows left in the host's";
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_TRUE(plugin->closeView());
}

} // namespace x11_embed_test
