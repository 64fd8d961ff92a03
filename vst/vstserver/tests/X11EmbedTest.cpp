// The staged plug-in on the test host as a Linux host shows it: the host makes an X11 window of its own (on
// its own X connection, as a host that is no Qt program does), offers a run loop through the view's frame,
// and attaches the view to the window as "X11EmbedWindowID". Only the run loop's timer runs the editor's
// events. Needs an X display: the entry vstserver_x11_embed runs it on an Xvfb of its own; elsewhere it says
// so and is skipped.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EmbeddedWindow.h"
#include "KeyForwarding.h"
#include "ServerTestSupport.h"
#include "library/InWindowDrag.h"
#include "memapi/MemProxy.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/paths/InstallPaths.h"
#include "r7q/R7QIMemAPI.h"
#include "testhost/HostObjects.h"
#include "testhost/PluginInstance.h"
#include "testhost/TestHost.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "widgets/NameEditor.h"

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
        // A key a failed test left down would repeat into the next one.
        for (const xcb_keycode_t code : std::set<xcb_keycode_t>(m_held))
            release(code);
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    bool valid() const { return m_window != 0; }
    xcb_window_t id() const { return m_window; }

    // As a toolkit does: the host listens for keys on its window and keeps the X input focus on a small
    // window of its own inside it, which is no ancestor of the editor's.
    void takeFocus()
    {
        const std::uint32_t keys[] = {XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
        xcb_change_window_attributes(m_connection, m_window, XCB_CW_EVENT_MASK, keys);
        m_focus = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_focus, m_window, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, keys);
        xcb_map_window(m_connection, m_focus);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, m_focus, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_window_t focus() const
    {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t window = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        return window;
    }
    // The key code the server's keyboard map gives the key symbol, 0 for none; whether Shift gives it (its
    // second level) goes to shifted where asked.
    xcb_keycode_t keycode(std::uint32_t symbol, bool* shifted = nullptr) const
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
        xcb_keycode_t found = 0;
        if (map)
        {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
            for (int i = 0; i < count * map->keysyms_per_keycode && !found; ++i)
                if (symbols[i] == symbol)
                {
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
                    if (shifted)
                        *shifted = i % map->keysyms_per_keycode == 1;
                }
        }
        std::free(map);
        return found;
    }
    // A key code the server's keyboard map gives no symbol, from the top; 0 for none.
    xcb_keycode_t spareKeycode() const
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
        xcb_keycode_t found = 0;
        if (map)
        {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
            const int width = map->keysyms_per_keycode;
            for (int key = count - 1; key >= 0 && !found; --key)
                if (std::all_of(symbols + key * width, symbols + (key + 1) * width,
                                [](xcb_keysym_t symbol) { return symbol == 0; }))
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + key);
        }
        std::free(map);
        return found;
    }
    // Gives the key one symbol (0: none again), as a keyboard layout does; the server tells every client.
    void mapKey(xcb_keycode_t code, xcb_keysym_t symbol)
    {
        xcb_change_keyboard_mapping(m_connection, 1, code, 1, &symbol);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // The keyboard and the mouse (the X server's XTEST extension): the X server routes a key to the window
    // that has the input focus, as it does a real one, and the event bears no mark of a client's.
    void press(xcb_keycode_t code)
    {
        fake(XCB_KEY_PRESS, code);
        m_held.insert(code);
    }
    void release(xcb_keycode_t code)
    {
        fake(XCB_KEY_RELEASE, code);
        m_held.erase(code);
    }
    void type(xcb_keycode_t code)
    {
        press(code);
        release(code);
    }
    // Text of printable ASCII typed key by key, with Shift where the keyboard needs it; false, typing
    // nothing, when the keyboard lacks a character.
    bool typeText(const QString& text)
    {
        const xcb_keycode_t shift = keycode(0xFFE1);
        std::vector<std::pair<xcb_keycode_t, bool>> keys;
        for (const QChar character : text)
        {
            bool shifted = false;
            const xcb_keycode_t code = character.unicode() >= 0x20 && character.unicode() < 0x7F
                                           ? keycode(character.unicode(), &shifted)
                                           : 0;
            if (code == 0 || (shifted && shift == 0))
                return false;
            keys.emplace_back(code, shifted);
        }
        for (const auto& [code, shifted] : keys)
        {
            if (shifted)
                chord({shift, code});
            else
                type(code);
        }
        return true;
    }
    // Keys held down in turn and let go in reverse, as for Ctrl+Z.
    void chord(std::initializer_list<xcb_keycode_t> codes)
    {
        for (const xcb_keycode_t code : codes)
            press(code);
        for (auto code = std::rbegin(codes); code != std::rend(codes); ++code)
            release(*code);
    }
    // A click of the left button at a place of the screen (the host's window lies at its corner).
    void click(int x, int y)
    {
        fake(XCB_MOTION_NOTIFY, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        fake(XCB_BUTTON_PRESS, 1);
        fake(XCB_BUTTON_RELEASE, 1);
    }
    // The pointer moved to a place of the screen, and the left button pressed or let go, one at a time.
    void pointerTo(int x, int y)
    {
        fake(XCB_MOTION_NOTIFY, 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    }
    void leftButton(bool down) { fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1); }
    // From now on the host sends every key event that reaches its window back into the view's window, as
    // Ardour's plug-in window does with the keys it does not use itself.
    void sendKeysBackInto(xcb_window_t view) { m_backInto = view; }
    // And runs this for each key that reaches its window.
    void whenAKeyArrives(std::function<void()> answer) { m_answer = std::move(answer); }
    // The key events the host has received so far: (press or release, key code).
    std::vector<std::pair<std::uint8_t, xcb_keycode_t>> keys()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        {
            const std::uint8_t kind = event->response_type & 0x7F;
            if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE)
            {
                auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
                m_keys.emplace_back(kind, key->detail);
                if (m_backInto != XCB_NONE)
                {
                    key->response_type = kind;
                    key->event = m_backInto;
                    key->child = XCB_NONE;
                    xcb_send_event(m_connection, 0, m_backInto,
                                   kind == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                                         : XCB_EVENT_MASK_KEY_RELEASE,
                                   reinterpret_cast<const char*>(key));
                    xcb_flush(m_connection);
                }
                if (m_answer)
                    m_answer();
            }
            std::free(event);
        }
        return m_keys;
    }
    // Where a window lies inside the host's window.
    std::pair<int, int> placeOf(xcb_window_t window) const
    {
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_window, 0, 0), nullptr);
        const std::pair<int, int> place =
            reply ? std::pair<int, int>(reply->dst_x, reply->dst_y) : std::pair<int, int>(-1, -1);
        std::free(reply);
        return place;
    }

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
    void fake(std::uint8_t kind, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0)
    {
        xcb_test_fake_input(m_connection, kind, detail, XCB_CURRENT_TIME,
                            kind == XCB_MOTION_NOTIFY ? m_root : XCB_NONE, x, y, 0);
        // A round trip, so that the server has routed the event before the test looks for it.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_window_t m_focus = 0;
    xcb_window_t m_backInto = XCB_NONE;
    std::set<xcb_keycode_t> m_held;
    std::function<void()> m_answer;
    std::vector<std::pair<std::uint8_t, xcb_keycode_t>> m_keys;
};

// The editor's main window inside the embedded place, found among the application's widgets.
QMainWindow* editorWindow()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->inherits("CForeignWindowWrapper") && widget->isVisible())
            return static_cast<QMainWindow*>(widget);
    return nullptr;
}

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
    QRect firstPlace;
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

        // Every view shows the editor alike: the main editor window fills the area right under the menu bar.
        QMainWindow* editor = editorWindow();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->centralWidget(), nullptr);
        QWidget* main = nullptr;
        for (QObject* child : editor->centralWidget()->children())
            if (child->isWidgetType() && static_cast<QWidget*>(child)->isVisible())
                main = static_cast<QWidget*>(child);
        ASSERT_NE(main, nullptr);
        const QRect place(main->mapTo(editor, QPoint(0, 0)), main->size());
        EXPECT_EQ(place.top(), editor->menuBar()->geometry().bottom() + 1);
        if (round == 1)
            firstPlace = place;
        else
            EXPECT_EQ(place, firstPlace);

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

// The editor's place alone in a host window of 400 by 200, its events run as the host's loop runs them. For
// the keyboard the host takes the focus before the place is made, and reads what keys reach its window on
// every turn of the loop.
class X11EmbedPlace : public testing::Test
{
protected:
    explicit X11EmbedPlace(bool keyboard) : m_keyboard(keyboard) {}
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display: the entry vstserver_x11_embed runs it on Xvfb";
        ASSERT_TRUE(host.valid());
        if (m_keyboard)
            host.takeFocus();
        place = CEmbeddedWindow::create(host.id(), 400, 200, nullptr, nullptr);
        ASSERT_NE(place, nullptr);
    }
    void TearDown() override
    {
        if (place)
            place->release();
        QCoreApplication::processEvents();
    }
    template <class Condition> bool runUntil(Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            place->processEvents();
            if (m_keyboard)
                (void)host.keys();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void runFor(std::chrono::milliseconds time)
    {
        const auto end = std::chrono::steady_clock::now() + time;
        (void)runUntil([&] { return std::chrono::steady_clock::now() > end; });
    }
    xcb_window_t containerWindow() const { return static_cast<xcb_window_t>(place->container()->winId()); }

    HostWindow host{400, 200};
    CEmbeddedWindow* place = nullptr;

private:
    bool m_keyboard;
};

// The editor's place alone in a host window, with a text field in it.
class X11EmbedKeyboard : public X11EmbedPlace
{
protected:
    X11EmbedKeyboard() : X11EmbedPlace(true) {}
    void SetUp() override
    {
        X11EmbedPlace::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        field = new QLineEdit(place->container());
        field->setGeometry(10, 10, 200, 24);
        field->show();
        ASSERT_TRUE(runUntil([&] { return field->isVisible() && host.viewable(containerWindow()); }));
    }
    // A real click on a widget of the container (which lies at the corner of the host's window, and that at
    // the screen's).
    void clickOn(QWidget* widget, QPoint at = QPoint(5, 5))
    {
        const QPoint place = widget->mapTo(this->place->container(), at);
        host.click(place.x(), place.y());
    }
    bool editorHasTheKeyboard() { return host.focus() == containerWindow(); }
    void click(QWidget* widget)
    {
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    QLineEdit* field = nullptr;
};

using Key = std::pair<std::uint8_t, xcb_keycode_t>;

TEST_F(X11EmbedKeyboard, AClickTakesTheKeyboardFromTheHostAndTextLandsInTheField)
{
    const xcb_keycode_t p = host.keycode('p');
    const xcb_keycode_t a = host.keycode('a');
    const xcb_keycode_t d = host.keycode('d');
    ASSERT_TRUE(p && a && d);
    // Before any click the host has the keyboard.
    host.type(p);
    EXPECT_TRUE(runUntil([&] { return host.keys().size() == 2; }));

    click(field);
    EXPECT_TRUE(runUntil([&] { return host.focus() == containerWindow() && field->hasFocus(); }))
        << "the X input focus is on " << host.focus() << ", the editor's window is " << containerWindow();
    for (const xcb_keycode_t code : {p, a, d})
        host.type(code);
    EXPECT_TRUE(runUntil([&] { return field->text() == QStringLiteral("pad"); }))
        << field->text().toStdString();
    // Nothing of the word reached the host.
    EXPECT_EQ(host.keys().size(), 2u);
}

// Where no widget takes the keyboard, the keys the editor leaves are the host's (its transport's Space among
// them), each pressed and released there. While a text field has the keyboard every key is the field's: the
// space it types, and Escape and F5, which it leaves, stay in the editor too.
TEST_F(X11EmbedKeyboard, KeysNoWidgetUsesGoToTheHostAndATextFieldKeepsEveryKey)
{
    const xcb_keycode_t escape = host.keycode(0xFF1B);
    const xcb_keycode_t f5 = host.keycode(0xFFC2);
    const xcb_keycode_t space = host.keycode(' ');
    ASSERT_TRUE(escape && f5 && space);
    field->setFocusPolicy(Qt::ClickFocus);
    host.click(300, 150);
    ASSERT_TRUE(runUntil([&] { return editorHasTheKeyboard(); }));
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    for (const xcb_keycode_t code : {escape, space, f5})
        host.type(code);
    const std::vector<Key> expected = {Key(XCB_KEY_PRESS, escape), Key(XCB_KEY_RELEASE, escape),
                                       Key(XCB_KEY_PRESS, space),  Key(XCB_KEY_RELEASE, space),
                                       Key(XCB_KEY_PRESS, f5),     Key(XCB_KEY_RELEASE, f5)};
    EXPECT_TRUE(runUntil([&] { return host.keys().size() >= expected.size(); }));
    EXPECT_EQ(host.keys(), expected);

    clickOn(field);
    ASSERT_TRUE(runUntil([&] { return field->hasFocus(); }));
    for (const xcb_keycode_t code : {escape, space, f5})
        host.type(code);
    EXPECT_TRUE(runUntil([&] { return field->text() == QStringLiteral(" "); }))
        << field->text().toStdString();
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(host.keys(), expected);
}

// A name field in a host like Ardour: the host sends every key it gets back into the editor's window, and
// gives the editor's main widget the keyboard focus again for each (its plug-in window calls the view's
// onFocus). A name with capitals typed into the field lands there whole and Return ends the entry; "x" typed
// after a click into the field again and Escape end it too. No key of it reaches the host.
TEST_F(X11EmbedKeyboard, ANameWithCapitalsLandsInANameFieldAndNoKeyReachesTheHost)
{
    const xcb_keycode_t shift = host.keycode(0xFFE1);
    const xcb_keycode_t enter = host.keycode(0xFF0D);
    const xcb_keycode_t escape = host.keycode(0xFF1B);
    ASSERT_TRUE(shift && enter && escape);
    auto* main = new QWidget(place->container());
    main->setGeometry(0, 40, 400, 160);
    auto* name = new CNameEditor(main, "voiceName");
    name->setGeometry(10, 10, 200, 20);
    main->show();
    host.sendKeysBackInto(containerWindow());
    host.whenAKeyArrives([main] { main->setFocus(Qt::OtherFocusReason); });
    clickOn(name);
    ASSERT_TRUE(runUntil([&] { return editorHasTheKeyboard() && name->hasFocus(); }));

    // A letter at a time, as a person types: the host answers each key that reaches it before the next.
    QString typed;
    for (const QChar letter : QStringLiteral("Warm Pad"))
    {
        const xcb_keycode_t code = host.keycode(letter.toLower().unicode());
        ASSERT_NE(code, 0) << letter.toLatin1();
        if (letter.isUpper())
            host.chord({shift, code});
        else
            host.type(code);
        typed += letter;
        if (!runUntil([&] { return name->text() == typed; }))
            break;
        runFor(std::chrono::milliseconds(20));
    }
    host.type(enter);
    EXPECT_TRUE(runUntil([&] { return !name->hasFocus(); })) << "Return did not end the entry";
    EXPECT_EQ(name->text().toStdString(), "Warm Pad");

    clickOn(name, QPoint(150, 5));
    ASSERT_TRUE(runUntil([&] { return name->hasFocus(); }));
    host.type(host.keycode('x'));
    host.type(escape);
    EXPECT_TRUE(runUntil([&] { return !name->hasFocus(); })) << "Escape did not end the entry";
    runFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(host.keys().empty()) << host.keys().size() << " key events reached the host";
}

// Qt leaves the focus on a name field that is hidden while it has it, alone or with its page (the editor's
// pages switch so). The field takes no key then: Space goes to the host once, pressed and released, as with
// nothing in focus, and the name stays as it was.
TEST_F(X11EmbedKeyboard, AHiddenNameFieldTakesNoKeyAndSpaceReachesTheHostOnce)
{
    const xcb_keycode_t space = host.keycode(' ');
    ASSERT_NE(space, 0);
    field->setFocusPolicy(Qt::ClickFocus);
    for (const bool pageHidden : {false, true})
    {
        SCOPED_TRACE(pageHidden ? "its page hidden" : "the field hidden");
        auto* page = new QWidget(place->container());
        page->setGeometry(0, 40, 400, 160);
        auto* name = new CNameEditor(page, "voiceName");
        name->setGeometry(10, 10, 200, 20);
        name->setText(QStringLiteral("Init"));
        page->show();
        clickOn(name);
        ASSERT_TRUE(runUntil([&] { return editorHasTheKeyboard() && name->hasFocus(); }));
        (pageHidden ? page : static_cast<QWidget*>(name))->hide();
        ASSERT_EQ(QApplication::focusWidget(), name) << "the hidden field no longer has the focus";
        const std::vector<Key> before = host.keys();
        host.type(space);
        std::vector<Key> expected = before;
        expected.insert(expected.end(), {Key(XCB_KEY_PRESS, space), Key(XCB_KEY_RELEASE, space)});
        EXPECT_TRUE(runUntil([&] { return host.keys().size() >= expected.size(); }));
        runFor(std::chrono::milliseconds(300));
        EXPECT_EQ(host.keys(), expected);
        EXPECT_EQ(name->text().toStdString(), "Init");
        delete page;
    }
}

TEST_F(X11EmbedKeyboard, AKeyThatCameThroughTheViewsKeyCallsIsNotSentToTheHostAgain)
{
    click(field);
    ASSERT_TRUE(runUntil([&] { return host.focus() == containerWindow() && field->hasFocus(); }));
    // Escape (virtual key 6), which the field leaves: the host hears "not used" and nothing else.
    EXPECT_FALSE(VstKeys::sendKeyEvent(6, 0, 6, 0));
    (void)VstKeys::sendKeyEvent(7, 0, 6, 0);
    // A round trip on the host's connection after the editor's flush: anything sent would be there now.
    place->processEvents();
    EXPECT_EQ(host.focus(), containerWindow());
    EXPECT_TRUE(host.keys().empty());
}

// A host whose window sends every key it gets back into the editor's, as Ardour's plug-in window does: each
// key the editor leaves reaches the host once, a lone modifier and a shortcut alike, and the editor goes on
// answering the mouse.
TEST_F(X11EmbedKeyboard, AHostThatSendsKeysBackGetsEachKeyTheEditorLeavesOnce)
{
    const xcb_keycode_t control = host.keycode(0xFFE3); // Control_L
    const xcb_keycode_t shift = host.keycode(0xFFE1);   // Shift_L
    const xcb_keycode_t z = host.keycode('z');
    const xcb_keycode_t q = host.keycode('q');
    ASSERT_TRUE(control && shift && z && q);
    // As the editor's name fields: the keyboard only on a click into the field.
    field->setFocusPolicy(Qt::ClickFocus);
    auto* button = new QPushButton(QStringLiteral("Store"), place->container());
    button->setGeometry(250, 10, 100, 24);
    button->setFocusPolicy(Qt::NoFocus);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    host.sendKeysBackInto(containerWindow());

    // A click where no widget takes the keyboard.
    host.click(300, 150);
    ASSERT_TRUE(runUntil([&] { return editorHasTheKeyboard(); }));
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    host.chord({control, z});
    host.type(shift);
    host.type(q);
    runFor(std::chrono::seconds(3));

    std::map<Key, int> reached;
    for (const Key& key : host.keys())
        ++reached[key];
    for (const xcb_keycode_t code : {control, z, shift, q})
        for (const std::uint8_t kind : {XCB_KEY_PRESS, XCB_KEY_RELEASE})
            EXPECT_EQ(reached[Key(kind, code)], 1)
                << (kind == XCB_KEY_PRESS ? "press" : "release") << " of key " << int(code);
    EXPECT_EQ(host.keys().size(), 8u);

    host.click(260, 15);
    EXPECT_TRUE(runUntil([&] { return clicks == 1; })) << "the editor's button did not answer a click";
}

// 'a' pressed where no widget takes it goes to the host; the host takes the keyboard before the key is let
// go, so its release is the host's own. The same key typed into the field afterwards is the field's: no
// release of it reaches the host.
TEST_F(X11EmbedKeyboard, AReleaseWhosePressStayedInTheEditorStaysThere)
{
    const xcb_keycode_t a = host.keycode('a');
    ASSERT_NE(a, 0);
    field->setFocusPolicy(Qt::ClickFocus);
    host.click(300, 150);
    ASSERT_TRUE(runUntil([&] { return editorHasTheKeyboard(); }));
    host.press(a);
    ASSERT_TRUE(runUntil([&] { return host.keys().size() == 1; }));
    host.takeFocus();
    host.release(a);
    const std::vector<Key> before = {Key(XCB_KEY_PRESS, a), Key(XCB_KEY_RELEASE, a)};
    ASSERT_TRUE(runUntil([&] { return host.keys().size() == 2; }));
    ASSERT_EQ(host.keys(), before);

    clickOn(field);
    ASSERT_TRUE(runUntil([&] { return editorHasTheKeyboard() && field->hasFocus(); }));
    host.type(a);
    EXPECT_TRUE(runUntil([&] { return field->text() == QStringLiteral("a"); }))
        << field->text().toStdString();
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(host.keys(), before);
}

// A press that went on is forgotten when the host takes the keyboard: a release that later reaches the editor
// after a press the host had itself does not go on.
TEST_F(X11EmbedKeyboard, PressesSentOnAreForgottenWhenTheHostTakesTheKeyboard)
{
    const xcb_keycode_t a = host.keycode('a');
    ASSERT_NE(a, 0);
    field->setFocusPolicy(Qt::ClickFocus);
    host.click(300, 150);
    ASSERT_TRUE(runUntil([&] { return editorHasTheKeyboard(); }));
    host.press(a);
    ASSERT_TRUE(runUntil([&] { return host.keys().size() == 1; }));
    host.takeFocus();
    host.release(a);
    host.press(a);
    ASSERT_TRUE(runUntil([&] { return host.keys().size() == 3; }));
    host.click(320, 170);
    ASSERT_TRUE(runUntil([&] { return editorHasTheKeyboard(); }));
    host.release(a);
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(host.keys(),
              (std::vector<Key>{Key(XCB_KEY_PRESS, a), Key(XCB_KEY_RELEASE, a), Key(XCB_KEY_PRESS, a)}));
}

// Two clicks on the editor in quick succession, the host taking the keyboard in between: the second comes to
// the widget as a double click, and takes the keyboard back as a click does.
TEST_F(X11EmbedKeyboard, TheSecondClickOfADoubleClickTakesTheKeyboardBackFromTheHost)
{
    host.click(300, 150);
    ASSERT_TRUE(runUntil([&] { return editorHasTheKeyboard(); }));
    host.takeFocus();
    host.click(300, 150);
    EXPECT_TRUE(runUntil([&] { return editorHasTheKeyboard(); }));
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

// The voice library of the plug-in's editor inside the host's window, used with the X server's pointer and
// keyboard while only the host's loop runs the editor: part 3 clicked, Ctrl+L, "Pr3 Voice 001" dragged from
// the category view onto part 3's VOICE cell, OK; then Ctrl+L, BANK, Normal Preset 3's folder closed and
// Normal User 2's opened, its row 2 dragged onto its row 6, CANCEL. The drop is a try on part 3 that OK
// keeps, the move leaves the bank as 001 003 004 005 002 006 and CANCEL gives part 3 its dropped voice back;
// the host hears of each once. The places are where the editor draws them, its window at the host window's
// corner.
TEST_F(X11Embed, TheVoiceLibrarysDragsDropOnAPartAndMoveInAUserBankAndTellTheHostOnceEach)
{
    HostWindow window(1200, 900);
    ASSERT_TRUE(window.valid());
    IPlugView* view = plugin->openX11View(window.id(), &host->runLoop());
    ASSERT_NE(view, nullptr) << plugin->error();
    ASSERT_TRUE(runLoopUntil([&] { return window.children().size() == 1 && editorWindow(); }));
    // The editor's memory API, found through a widget bound to it once the editor is drawn.
    R7QIMemAPI* api = nullptr;
    ASSERT_TRUE(runLoopUntil(
        [&]
        {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* proxy = dynamic_cast<TMemProxy*>(widget); proxy && proxy->memAPI() && !api)
                    api = dynamic_cast<R7QIMemAPI*>(proxy->memAPI());
            int painted = 0;
            return api && window.colours(1014, 679, painted).size() > 16;
        }));
    const auto param = [&](short element, short number, short channel)
    { return api->MAPI_getIndParam(element, number, channel, false, nullptr); };
    const auto userTwo = [&]
    {
        std::vector<std::string> names;
        for (quint32 number = 0; number < 6; ++number)
        {
            QString entry;
            (void)api->MAPI_getVoiceName(9, number, &entry);
            names.push_back(entry.section(QLatin1Char(':'), -1).toStdString());
        }
        return names;
    };
    const std::vector<std::string> before = userTwo();
    ASSERT_EQ(before[1], "Us2 Voice 002");
    const auto pause = [&](int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        (void)runLoopUntil([&] { return std::chrono::steady_clock::now() > end; });
    };
    const auto click = [&](int x, int y)
    {
        window.click(x, y);
        pause(250);
    };
    const xcb_keycode_t control = window.keycode(0xFFE3);
    const xcb_keycode_t l = window.keycode('l');
    ASSERT_TRUE(control && l);
    const auto openLibrary = [&]
    {
        click(14, 184);
        window.chord({control, l});
        pause(600);
    };
    const auto drag = [&](int fromX, int fromY, int toX, int toY)
    {
        window.pointerTo(fromX, fromY);
        pause(100);
        window.leftButton(true);
        pause(100);
        for (int step = 1; step <= 5; ++step)
        {
            window.pointerTo(fromX + (toX - fromX) * step / 5, fromY + (toY - fromY) * step / 5);
            pause(60);
        }
        pause(200);
        window.leftButton(false);
        pause(500);
    };
    const auto dirty = [&] { return host->componentHandler().calls("dirty").size(); };

    host->componentHandler().clear();
    openLibrary();
    drag(573, 157, 215, 184);
    EXPECT_TRUE(runLoopUntil([&] { return param(48, 2, 2) == 2 && param(48, 3, 2) == 0; }, 5000))
        << "part 3 plays bank " << param(48, 1, 2) << "/" << param(48, 2, 2) << " voice " << param(48, 3, 2);
    EXPECT_EQ(dirty(), 0u) << "a try tells the host nothing";
    click(866, 537);
    pause(500);
    EXPECT_EQ(dirty(), 1u) << "the voice kept with OK";
    EXPECT_EQ(param(48, 1, 2), 63);
    EXPECT_EQ(param(48, 2, 2), 2);
    EXPECT_EQ(param(48, 3, 2), 0);

    host->componentHandler().clear();
    openLibrary();
    click(757, 43);
    click(523, 118);
    click(523, 209);
    drag(573, 235, 580, 287);
    click(934, 537);
    pause(500);
    EXPECT_EQ(userTwo(),
              (std::vector<std::string>{before[0], before[2], before[3], before[4], before[1], before[5]}));
    EXPECT_EQ(dirty(), 1u) << "the move";
    EXPECT_EQ(param(48, 2, 2), 2) << "CANCEL gave part 3 its voice back";
    EXPECT_EQ(param(48, 3, 2), 0);
    EXPECT_TRUE(plugin->closeView());
}

// The editor's file dialog (its File > Open, the import's FILE) in a host that calls the view's focus calls
// while the dialog waits: Ardour's plug-in window calls onFocus(true) for every key it gets, and a host may
// call onFocus(false) when its window loses the keyboard to the dialog. The dialog keeps the keyboard (it
// stays the active window, its name field in focus), and a whole path typed into the field, its folders on
// the way, and Return choose that file.
TEST_F(X11Embed, TheEditorsFileDialogKeepsTheKeyboardThroughTheHostsFocusCallsAndOpensATypedPath)
{
    HostWindow window(1200, 900);
    ASSERT_TRUE(window.valid());
    IPlugView* view = plugin->openX11View(window.id(), &host->runLoop());
    ASSERT_NE(view, nullptr) << plugin->error();
    ASSERT_TRUE(runLoopUntil([&] { return window.children().size() == 1 && editorWindow(); }));
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/typedpathXXXXXX"));
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("voices")));
    const QString path = folder.filePath(QStringLiteral("voices/voices.T5E"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // The dialog runs a loop of its own; the person's part runs inside it, each step given 10 s.
    QString failure;
    bool typed = false;
    std::vector<std::string> lost;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    QTimer person;
    person.setInterval(10);
    QObject::connect(
        &person, &QTimer::timeout,
        [&]
        {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (std::chrono::steady_clock::now() > deadline)
            {
                failure = !field ? QStringLiteral("no file dialog with a name field showed")
                          : !typed
                              ? QStringLiteral("the file dialog never had the keyboard")
                              : QStringLiteral("the dialog stays open on %1 with \"%2\" in its name field")
                                    .arg(dialog->directory().path(), field->text());
                person.stop();
                if (dialog)
                    dialog->reject();
                return;
            }
            if (typed || !field || QApplication::activeWindow() != dialog || !field->hasFocus())
                return;
            for (const TBool state : {TBool(0), TBool(1)})
            {
                (void)view->onFocus(state);
                if (QApplication::activeWindow() != dialog || !field->hasFocus())
                    lost.push_back(std::string("onFocus(") + (state ? "true" : "false") + ")");
            }
            // In one go, as a quick typist or a pasting tool types: the completer's popup, whose taking and
            // giving back of the keyboard may make the dialog active again, shows only after the last key.
            if (!window.typeText(path))
            {
                failure = QStringLiteral("the keyboard cannot type ") + path;
                dialog->reject();
                return;
            }
            window.type(window.keycode(0xFF0D)); // Return
            typed = true;
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        });
    person.start();
    const QString chosen =
        NS_Utilities::dialogSeam().getOpenFileName(QStringLiteral("Choose a document to load"), folder.path(),
                                                   QStringLiteral("Editor Files (*.T5E)"), nullptr, {});
    person.stop();
    for (const std::string& call : lost)
        ADD_FAILURE() << "the host's " << call << " took the keyboard from the waiting dialog";
    EXPECT_EQ(chosen.toStdString(), path.toStdString()) << failure.toStdString();
}

// A letter outside ASCII that the keyboard has (here é, given to a key of its own as a French keyboard has
// it) lands in the field as that letter: the editor's window reads keys through the keyboard the X server
// holds.
TEST_F(X11EmbedKeyboard, ALetterOutsideAsciiLandsInTheField)
{
    const xcb_keycode_t p = host.keycode('p');
    ASSERT_NE(p, 0);
    const xcb_keycode_t spare = host.spareKeycode();
    ASSERT_NE(spare, 0) << "the server's keyboard map has no key without a symbol";
    host.mapKey(spare, 0x00E9); // eacute
    click(field);
    ASSERT_TRUE(runUntil([&] { return host.focus() == containerWindow() && field->hasFocus(); }));
    host.type(p);
    host.type(spare);
    EXPECT_TRUE(runUntil([&] { return field->text().size() >= 2; }));
    host.mapKey(spare, 0);
    EXPECT_EQ(field->text(), QString::fromUtf8("p\u00E9")) << field->text().toStdString();
    EXPECT_TRUE(host.keys().empty());
}

// Another part of the process (a Qt host, another Qt plug-in) installs a message handler over the editor's
// while an editor window exists, and passes each message on to the handler it found, the editor's. The
// editor's window closes and the plug-in lets the editor's library go; a message afterwards still reaches
// code that is there. (Qt calls a handler on any thread.)
std::atomic<QtMessageHandler> g_beneath{nullptr};
std::atomic<int> g_callsIntoNothing{0};
void passOnBeneath(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QtMessageHandler beneath = g_beneath;
    Dl_info info{};
    if (beneath && dladdr(reinterpret_cast<void*>(beneath), &info) == 0)
    {
        // Calling it would run whatever is mapped there now, if anything.
        ++g_callsIntoNothing;
        return;
    }
    if (beneath)
        beneath(type, context, text);
}

TEST_F(X11Embed, AHandlerInstalledOverTheEditorsPassesMessagesOnAfterTheEditorsLibraryIsGone)
{
    HostWindow window(1200, 900);
    ASSERT_TRUE(window.valid());
    ASSERT_NE(plugin->openX11View(window.id(), &host->runLoop()), nullptr) << plugin->error();
    g_callsIntoNothing = 0;
    g_beneath = qInstallMessageHandler(&passOnBeneath);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(g_beneath.load()), &info), 0);
    ASSERT_NE(std::string(info.dli_fname).find("vstserver"), std::string::npos)
        << "the handler beneath is not the editor library's but " << info.dli_fname;

    ASSERT_TRUE(plugin->closeView());
    ASSERT_TRUE(plugin->terminate());
    plugin.reset();
    qInfo("a message after the editor's library was let go");
    EXPECT_EQ(g_callsIntoNothing, 0) << "the editor's handler was called after its library was unloaded";
    qInstallMessageHandler(g_callsIntoNothing == 0 ? g_beneath.load() : nullptr);
}

// The host's terminal: Qt's messages go to the handler the host has; a menu of the editor opened and closed
// there leaves none about the editor's window, while any other message still reaches the host's handler,
// which is the one in place again once the editor's window is gone.
std::vector<QString> g_messages;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages.push_back(text);
}

class HostsMessageHandler
{
public:
    HostsMessageHandler() : m_before(qInstallMessageHandler(&recordMessage)) { g_messages.clear(); }
    ~HostsMessageHandler() { qInstallMessageHandler(m_before); }
    HostsMessageHandler(const HostsMessageHandler&) = delete;
    HostsMessageHandler& operator=(const HostsMessageHandler&) = delete;

private:
    QtMessageHandler m_before;
};

TEST(X11EmbedMessages, AMenuOfTheEditorLeavesNoWarningAndOtherMessagesReachTheHostsHandler)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display: the entry vstserver_x11_embed runs it on Xvfb";
    HostsMessageHandler hosts;
    HostWindow host(400, 200);
    ASSERT_TRUE(host.valid());
    CEmbeddedWindow* place = CEmbeddedWindow::create(host.id(), 400, 200, nullptr, nullptr);
    ASSERT_NE(place, nullptr);
    const auto runUntil = [&](auto condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition() && std::chrono::steady_clock::now() < end)
        {
            place->processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    };
    auto* field = new QLineEdit(place->container());
    field->setGeometry(10, 10, 200, 24);
    field->show();
    EXPECT_TRUE(runUntil(
        [&] {
            return field->isVisible() &&
                   host.viewable(static_cast<xcb_window_t>(place->container()->winId()));
        }));
    // Twice, as a user opens Help and then another menu: each popup's window is made and shown.
    for (int round = 1; round <= 2; ++round)
    {
        QMenu menu(field);
        menu.addAction(QStringLiteral("About"));
        menu.popup(field->mapToGlobal(QPoint(0, 24)));
        EXPECT_TRUE(runUntil([&] { return menu.isVisible(); })) << round;
        menu.close();
        place->processEvents();
    }
    qWarning("a message of the host's own");
    place->release();
    QCoreApplication::processEvents();
    qInfo("after the editor's window");

    std::vector<QString> unexpected;
    int own = 0;
    int after = 0;
    for (const QString& message : g_messages)
    {
        if (message.contains(QLatin1String("must be a top level window")))
            unexpected.push_back(message);
        own += message == QLatin1String("a message of the host's own") ? 1 : 0;
        after += message == QLatin1String("after the editor's window") ? 1 : 0;
    }
    for (const QString& message : unexpected)
        ADD_FAILURE() << message.toStdString();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(after, 1);
}

// A drag from a widget of the embedded editor, carried by the editor's own widgets as the voice library's is
// in a host: the pointer's press, moves and release come from the X server (XTEST), only the host's loop runs
// the editor's events, and every turn of it returns.
class DragSource : public QWidget
{
public:
    explicit DragSource(QWidget* parent) : QWidget(parent) {}
    QPointer<InWindowDrag> drag;
    std::vector<Qt::DropAction> results;
    int releases = 0;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || drag)
            return;
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("application/x-tarnlow-test"), QByteArrayLiteral("voice"));
        QPixmap picture(40, 10);
        picture.fill(Qt::blue);
        drag = InWindowDrag::start(this, mime, picture, Qt::CopyAction,
                                   [this](Qt::DropAction result) { results.push_back(result); });
    }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

class DropSite : public QWidget
{
public:
    explicit DropSite(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }
    std::vector<std::string> seen;
    QByteArray dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        seen.emplace_back("enter");
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent*) override
    {
        if (seen.empty() || seen.back() != "move")
            seen.emplace_back("move");
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { seen.emplace_back("leave"); }
    void dropEvent(QDropEvent* event) override
    {
        seen.emplace_back("drop");
        dropped = event->mimeData()->data(QStringLiteral("application/x-tarnlow-test"));
        event->acceptProposedAction();
    }
};

class X11EmbedDrag : public X11EmbedPlace
{
protected:
    X11EmbedDrag() : X11EmbedPlace(false) {}
    void SetUp() override
    {
        X11EmbedPlace::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        source = new DragSource(place->container());
        source->setGeometry(10, 10, 100, 40);
        site = new DropSite(place->container());
        site->setGeometry(250, 100, 100, 60);
        source->show();
        site->show();
        ASSERT_TRUE(runUntil([&] { return site->isVisible() && host.viewable(containerWindow()); }));
    }
    // The place of a widget's point on the screen: the container lies at the corner of the host's window, and
    // that at the screen's.
    QPoint screenPlace(QWidget* widget, QPoint at) const { return widget->mapTo(place->container(), at); }

    DragSource* source = nullptr;
    DropSite* site = nullptr;
};

TEST_F(X11EmbedDrag, ADragFromTheEditorInsideTheHostsWindowDropsOnItsOwnWidgetAndTheHostsLoopRunsOn)
{
    EXPECT_TRUE(InWindowDrag::insideForeignWindow(source)) << "the editor tells it lies in a host's window";
    EXPECT_TRUE(InWindowDrag::anyWindowInsideForeignWindow());
    const QPoint from = screenPlace(source, QPoint(20, 20));
    host.pointerTo(from.x(), from.y());
    runFor(std::chrono::milliseconds(50));
    host.leftButton(true);
    for (int step = 1; step <= 4; ++step)
    {
        host.pointerTo(from.x() + 10 * step, from.y() + 5 * step);
        runFor(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(runUntil([&] { return source->drag != nullptr; })) << "the drag started";
    const QPoint onto = screenPlace(site, QPoint(30, 30));
    host.pointerTo(onto.x(), onto.y());
    ASSERT_TRUE(runUntil([&] { return source->drag && source->drag->target() == site; }))
        << "the editor's own widget under the pointer has the drag";
    host.pointerTo(onto.x() + 4, onto.y());
    runFor(std::chrono::milliseconds(50));
    host.leftButton(false);
    ASSERT_TRUE(runUntil([&] { return !source->results.empty() && source->releases == 1; }));
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(site->seen, (std::vector<std::string>{"enter", "move", "drop"}));
    EXPECT_EQ(site->dropped, QByteArrayLiteral("voice"));
    EXPECT_EQ(source->results, (std::vector<Qt::DropAction>{Qt::CopyAction}));
    EXPECT_EQ(source->drag, nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(X11EmbedDrag, AReleaseOverTheHostsOwnPartOfItsWindowDropsNothing)
{
    const QPoint from = screenPlace(source, QPoint(20, 20));
    host.pointerTo(from.x(), from.y());
    runFor(std::chrono::milliseconds(50));
    host.leftButton(true);
    host.pointerTo(from.x() + 30, from.y() + 20);
    ASSERT_TRUE(runUntil([&] { return source->drag != nullptr; }));
    // Past the editor's place, over the host's own window.
    place->setSize(200, 200);
    runFor(std::chrono::milliseconds(50));
    host.pointerTo(300, 150);
    runFor(std::chrono::milliseconds(50));
    host.leftButton(false);
    ASSERT_TRUE(runUntil([&] { return !source->results.empty(); }));
    EXPECT_EQ(source->results, (std::vector<Qt::DropAction>{Qt::IgnoreAction}));
    EXPECT_TRUE(site->dropped.isEmpty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace x11_embed_test

namespace x11_embed_test
{

// The InitPart dialog when it shows.
QWidget* shownInitPart()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->inherits("InitPart") && widget->isVisible())
            return widget;
    return nullptr;
}

// As in a host's plug-in window: a click on part 1's row of the mixer gives the editor the keyboard and
// BackSpace asks INITIALIZE CURRENT PART VOICE; then the Return that `typeReturn` types, the first, answers
// it (the dialog starts the reset and goes).
class X11EmbedPartReset : public X11Embed
{
protected:
    void answerTheQuestion(const std::function<void(IPlugView&, HostWindow&)>& typeReturn)
    {
        HostWindow window(1200, 900);
        ASSERT_TRUE(window.valid());
        IPlugView* view = plugin->openX11View(window.id(), &host->runLoop());
        ASSERT_NE(view, nullptr) << plugin->error();
        ASSERT_TRUE(runLoopUntil([&] { return window.children().size() == 1 && editorWindow(); }));
        // The mixer's rows lie under the menu bar and the part bar: part 1's at (12, 129).
        QWidget* part = nullptr;
        ASSERT_TRUE(runLoopUntil(
            [&]
            {
                part = editorWindow()->childAt(12, 129);
                return part != nullptr && part->isVisible();
            }));
        window.click(12, 129);
        ASSERT_TRUE(runLoopUntil([&] { return window.focus() == window.children().front(); }))
            << "the click did not give the editor the keyboard";
        window.type(window.keycode(0xFF08)); // BackSpace
        ASSERT_TRUE(runLoopUntil([] { return shownInitPart() != nullptr; }, 10000))
            << "BackSpace asked nothing";
        typeReturn(*view, window);
        EXPECT_TRUE(runLoopUntil([] { return shownInitPart() == nullptr; }, 10000))
            << "the first Return left the question open";
        ASSERT_TRUE(plugin->closeView());
    }
};

TEST_F(X11EmbedPartReset, TheFirstReturnFromTheKeyboardAnswersTheQuestion)
{
    answerTheQuestion([](IPlugView&, HostWindow& window) { window.type(window.keycode(0xFF0D)); });
}

// A host that takes the editor's window out of the active ones when its own window has the keyboard
// (onFocus(false)) and hands each key to the view, giving the focus back after it (onFocus(true), as Ardour's
// plug-in window does for every key it gets).
TEST_F(X11EmbedPartReset, TheFirstReturnThroughTheViewsKeyCallAfterTheHostTookTheFocusAnswersTheQuestion)
{
    answerTheQuestion(
        [](IPlugView& view, HostWindow&)
        {
            (void)view.onFocus(false);
            EXPECT_EQ(view.onKeyDown(0, 4, 0), kResultOk) << "the editor did not take Return"; // KEY_RETURN
            (void)view.onKeyUp(0, 4, 0);
            (void)view.onFocus(true);
        });
}

} // namespace x11_embed_test
