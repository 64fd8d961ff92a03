// The staged program in a person's hands: started as scripts/run.sh starts it (TARNLOW_ROOT at the stage, the
// staged program, --simulated-instrument), on an X display of its own (Xvfb picks a free one and says which
// through -displayfd, so runs side by side never meet), driven by real X input through xdotool. After every
// step the program must still run; a failed step leaves a screenshot of the display under <build>/journey/.
// The test follows the display's windows through the X server's own events (a window mapped or gone), so a
// wait for a window wakes when it shows, with a bound. The tests are skipped, saying why, only where Xvfb
// cannot start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "platform/paths/InstallPaths.h"
#include "platform/testsupport/ChildProcess.h"

extern char** environ;

namespace journey_test
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A sanitizer build starts in a few seconds; the limit only stops a hang.
constexpr int kStartLimitMs = 120000;
constexpr int kToolLimitMs = 20000;
constexpr int kEndLimitMs = 20000;
// The signal's promise is an end within two seconds (a Release build ends in a fraction of one). A sanitizer
// build takes longer, and on a loaded machine much longer: once the program is done, the leak check at its
// exit scans half a gigabyte of heap, which took 10 s with half a core. The test therefore waits for the
// end past the program's own last resort (an exit with code 1, which the exit code then shows) and past that
// check, as long as for a start: the limit only stops a hang. It records how long the end took.
constexpr int kSignalLimitMs = kStartLimitMs;
// The README's promise, from the signal to the process's exit: five seconds, the program's own last resort
// (which would end it with exit code 1). On an idle machine the end takes a fraction of a second; on a loaded
// one above two seconds has been seen. A build without sanitizers (the product's build, where the Release
// suite runs these tests) is held to it; a sanitizer build only to the limit above (its exit code still shows
// that the program's own last resort did not end it).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kSignalPromiseMs = kSignalLimitMs;
#else
constexpr long kSignalPromiseMs = 5000;
#endif
const std::string kTitle = "Tarnlow A / Tarnlow B Editor";
// The main window's title names the document before the editor's name; an untitled one as the document
// names itself.
const std::string kUntitledTitle = "Untitled 1 - " + kTitle;
const std::string kReadyLine = "Editor ready.";
const char kContainerMagic[] = "KORVEL-JSFC";

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A program found on PATH, or an empty text.
std::string onPath(const std::string& name)
{
    std::istringstream folders(environmentValue("PATH"));
    for (std::string folder; std::getline(folders, folder, ':');)
        if (const std::string path = folder + "/" + name; access(path.c_str(), X_OK) == 0)
            return path;
    return "";
}

// The text without its lines that hold the part.
std::string withoutLinesHolding(const std::string& text, const std::string& part)
{
    std::string kept;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) == std::string::npos)
            kept += line + "\n";
    return kept;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every program the journey starts (Xvfb, the editor, xdotool) is a child started with posix_spawn.
using Child = TestSupport::ChildProcess;

// An Xvfb server on the first free display, for the life of the object.
class Display
{
public:
    // Empty on success, else why the server could not start.
    std::string start()
    {
        const std::string xvfb = onPath("Xvfb");
        if (xvfb.empty())
            return "Xvfb is not installed (scripts/install-deps.sh installs it)";
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return "no pipe for Xvfb's display number";
        const bool started =
            m_server.start({xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                           {"PATH=" + environmentValue("PATH")}, ready[1]);
        close(ready[1]);
        std::string number;
        const auto end = Clock::now() + milliseconds(kToolLimitMs);
        while (started && number.find('\n') == std::string::npos && Clock::now() < end && m_server.alive())
        {
            pollfd one{ready[0], POLLIN, 0};
            if (poll(&one, 1, 100) > 0)
            {
                char buffer[32];
                const ssize_t got = read(ready[0], buffer, sizeof buffer);
                if (got <= 0)
                    break;
                number.append(buffer, static_cast<std::size_t>(got));
            }
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos)
            return "Xvfb did not start (" + m_server.how() + "): " + m_server.err();
        m_name = ":" + number.substr(0, number.find('\n'));
        return "";
    }
    ~Display()
    {
        m_server.signal(SIGTERM);
        (void)m_server.waitForEnd(kEndLimitMs);
    }
    const std::string& name() const { return m_name; }
    // The server's state and what it wrote (a server that ended under the program is a cause of its own).
    std::string state()
    {
        (void)m_server.alive();
        return m_server.how() + (m_server.err().empty() ? "" : ", wrote:\n" + m_server.err());
    }

private:
    Child m_server;
    std::string m_name;
};

// The top-level windows on a display as the X server's events tell them: a window counts from its MapNotify
// to its UnmapNotify or DestroyNotify (there is no window manager, so top-level windows are the root's
// children). Whose a window is, its type and its name are asked of the server when a test looks.
class WindowWatch
{
public:
    WindowWatch() = default;
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;
    ~WindowWatch()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Empty on success, else why the display could not be watched.
    std::string connect(const std::string& display)
    {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return "no connection to " + display;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_pidAtom = atom("_NET_WM_PID");
        m_typeAtom = atom("_NET_WM_WINDOW_TYPE");
        m_dialogAtom = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        m_nameAtom = atom("_NET_WM_NAME");
        // The windows on screen before the watch began.
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (tree)
        {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
                if (xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                        m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr))
                {
                    if (attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                        m_shown.push_back(children[i]);
                    free(attributes);
                }
            free(tree);
        }
        xcb_flush(m_connection);
        return "";
    }
    // The descriptor that becomes readable when the server has sent something.
    int fd() const { return m_connection ? xcb_get_file_descriptor(m_connection) : -1; }

    // Takes in the events that have come; true when there was one.
    bool take()
    {
        bool took = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        {
            took = true;
            switch (event->response_type & ~0x80)
            {
            case XCB_MAP_NOTIFY:
                forget(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
                m_shown.push_back(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
                break;
            case XCB_UNMAP_NOTIFY:
                forget(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window);
                break;
            case XCB_DESTROY_NOTIFY:
                forget(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
                break;
            default:
                break;
            }
            free(event);
        }
        return took;
    }

    // The windows of the process on screen, in the order they showed: its dialogs (windows of the dialog
    // type: message boxes and file dialogs, not tool tips or completers) or those with the name.
    std::vector<std::string> dialogsOf(pid_t pid)
    {
        return windowsOf(pid, [this](xcb_window_t window) { return isDialog(window); });
    }
    std::vector<std::string> namedOf(pid_t pid, const std::string& name)
    {
        return windowsOf(pid, [&](xcb_window_t window) { return nameOf(window) == name; });
    }
    // Those whose name ends with the text.
    std::vector<std::string> nameEndingOf(pid_t pid, const std::string& end)
    {
        return windowsOf(pid,
                         [&](xcb_window_t window)
                         {
                             const std::string name = nameOf(window);
                             return name.size() >= end.size() &&
                                    name.compare(name.size() - end.size(), end.size(), end) == 0;
                         });
    }
    bool shown(const std::string& window) const
    {
        return std::find(m_shown.begin(), m_shown.end(), static_cast<xcb_window_t>(std::stoul(window))) !=
               m_shown.end();
    }

    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    bool askToClose(const std::string& window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = static_cast<xcb_window_t>(std::stoul(window));
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        const xcb_void_cookie_t sent = xcb_send_event_checked(
            m_connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_generic_error_t* error = xcb_request_check(m_connection, sent);
        free(error);
        return error == nullptr;
    }
    // The colour the screen shows at a point of the window, as "r,g,b"; empty when it cannot be read.
    std::string pixel(const std::string& window, int x, int y)
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          static_cast<xcb_window_t>(std::stoul(window)), static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), 1, 1, ~0u),
            nullptr);
        std::string colour;
        // A 24-bit screen keeps a pixel in four bytes: blue, green, red and one unused.
        if (reply && xcb_get_image_data_length(reply) >= 3)
        {
            const std::uint8_t* bytes = xcb_get_image_data(reply);
            colour =
                std::to_string(bytes[2]) + "," + std::to_string(bytes[1]) + "," + std::to_string(bytes[0]);
        }
        free(reply);
        return colour;
    }

private:
    template <class Which> std::vector<std::string> windowsOf(pid_t pid, Which which)
    {
        std::vector<std::string> found;
        for (const xcb_window_t window : m_shown)
            if (pidOf(window) == pid && which(window))
                found.push_back(std::to_string(window));
        return found;
    }
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return found;
    }
    // The property's bytes (up to 4 KiB), empty when the window has none.
    std::string property(xcb_window_t window, xcb_atom_t name)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        std::string bytes;
        if (reply)
            bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        free(reply);
        return bytes;
    }
    pid_t pidOf(xcb_window_t window)
    {
        const std::string bytes = property(window, m_pidAtom);
        std::uint32_t pid = 0;
        if (bytes.size() >= sizeof pid)
            std::memcpy(&pid, bytes.data(), sizeof pid);
        return static_cast<pid_t>(pid);
    }
    bool isDialog(xcb_window_t window)
    {
        const std::string bytes = property(window, m_typeAtom);
        for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= bytes.size(); at += sizeof(xcb_atom_t))
        {
            xcb_atom_t type = XCB_ATOM_NONE;
            std::memcpy(&type, bytes.data() + at, sizeof type);
            if (type == m_dialogAtom)
                return true;
        }
        return false;
    }
    std::string nameOf(xcb_window_t window) { return property(window, m_nameAtom); }
    void forget(xcb_window_t window)
    {
        m_shown.erase(std::remove(m_shown.begin(), m_shown.end(), window), m_shown.end());
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_atom_t m_typeAtom = XCB_ATOM_NONE;
    xcb_atom_t m_dialogAtom = XCB_ATOM_NONE;
    xcb_atom_t m_nameAtom = XCB_ATOM_NONE;
    std::vector<xcb_window_t> m_shown;
};

// File > Import's view in the main window (its places under the 24-pixel menu bar): the orange of its IMPORT
// label along the label's row, its FILE button, the first folder of the file's voices ("Acoustic Piano", by
// category) and its first two voices, and the document's user banks on the right, "Normal User 2" the second
// folder, whose places 1 to 31 follow it one row each once it is open alone.
namespace import_view
{
constexpr int kLabelRow = 96;
constexpr int kLabelLeft = 100;
constexpr int kLabelRight = 150;
const std::string kOrange = "255,153,0";
const std::string kFolderBox = "58,58,58";
constexpr int kFileButtonX = 276;
constexpr int kFileButtonY = 107;
constexpr int kSourceFolderX = 91;
constexpr int kSourceFolderY = 156;
constexpr int kSourceVoiceX = 140;
constexpr int kFirstSourceVoiceY = 169;  // "Us1 Voice 001", Normal User 1 place 1 of the file
constexpr int kSecondSourceVoiceY = 182; // "Us1 Voice 103", Normal User 1 place 103 of the file
constexpr int kUserFolderX = 593;
constexpr int kUserFolderY = 169; // "Normal User 2"
constexpr int kUserPlaceX = 650;
constexpr int kRowHeight = 13;
constexpr int kUserNameLeft = 605;
constexpr int kUserNameWidth = 110;
// The middle of a place's row of Normal User 2 when that folder is open.
constexpr int userPlaceY(int place)
{
    return kUserFolderY + place * kRowHeight;
}
} // namespace import_view

// How a close is asked for, and the answer to the question a close during a transfer brings.
enum class CloseBy
{
    CtrlW,
    CloseButton
};
enum class Answer
{
    StopAndClose,
    GoOn
};

class StandaloneJourney : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string why = display.start(); !why.empty())
            GTEST_SKIP() << "no X display for the journey: " << why;
        ASSERT_EQ(watch.connect(display.name()), "");
        xdotool = onPath("xdotool");
        ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed (scripts/install-deps.sh installs it)";
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarnlow-journey.XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr) << pattern;
        home = buffer.data();
        for (const char* sub : {"/.config", "/runtime", "/files"})
            ASSERT_EQ(mkdir((home + sub).c_str(), 0700), 0) << home << sub;
        // The leaks the system's libraries keep until the process ends (the D-Bus connection of the
        // desktop integration, the font matcher's first pattern) are not the program's.
        std::ofstream(home + "/lsan.supp") << "leak:libdbus-1.so\nleak:libfontconfig.so\n";
    }
    void TearDown() override
    {
        program.reset();
        if (!home.empty())
            (void)std::system(("rm -rf '" + home + "'").c_str());
    }

    // Preferences of the editor's as the user's settings keep them (number and value), before the start.
    void keepPreferences(const std::vector<std::pair<int, int>>& preferences)
    {
        ASSERT_EQ(mkdir((home + "/.config/Korvel").c_str(), 0700), 0);
        std::ofstream settings(home + "/.config/Korvel/TarnlowEditor.conf");
        settings << "[preferences]\n";
        for (const auto& [number, value] : preferences)
            settings << "enum" << number << "=" << value << "\n";
    }

    // The program as scripts/run.sh starts it, with a home of its own, until its window is up and has the
    // focus and, unless `untilReady` is false, until the editor in it takes keys.
    void startProgram(std::vector<std::string> arguments = {}, bool untilReady = true)
    {
        ASSERT_NO_FATAL_FAILURE(launch(std::move(arguments)));
        ASSERT_TRUE(program->waitForOutput("Editor window open.", kStartLimitMs)) << report("start");
        ASSERT_TRUE(
            waitFor([&] { return !watch.nameEndingOf(program->pid(), kTitle).empty(); }, kToolLimitMs))
            << report("the main window");
        window = watch.nameEndingOf(program->pid(), kTitle).front();
        ASSERT_TRUE(tool({"windowfocus", "--sync", window})) << report("focus");
        ASSERT_TRUE(tool({"mousemove", "--window", window, "500", "300"})) << report("pointer");
        // The window is up before the editor in it has bound its panels and enabled its menus.
        if (untilReady)
            ASSERT_TRUE(program->waitForOutput(kReadyLine, kStartLimitMs)) << report("ready");
    }
    // The program as scripts/run.sh starts it, with a home of its own; no wait.
    void launch(std::vector<std::string> arguments)
    {
        std::vector<std::string> environment = {
            "PATH=" + environmentValue("PATH"),
            "HOME=" + home,
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_RUNTIME_DIR=" + home + "/runtime",
            "DISPLAY=" + display.name(),
            "QT_QPA_PLATFORM=xcb",
            "TARNLOW_ROOT=" + Platform::Paths::root(),
            "LSAN_OPTIONS=suppressions=" + home + "/lsan.supp:print_suppressions=0",
        };
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const std::string value = environmentValue(name); !value.empty())
                environment.push_back(std::string(name) + "=" + value);
        arguments.insert(arguments.begin(), {Platform::Paths::standaloneProgram(), "--simulated-instrument"});
        program = std::make_unique<Child>();
        ASSERT_TRUE(program->start(arguments, environment)) << arguments.front();
    }

    // Until the condition holds, the program ends or the time is up, waking on what the X server or the
    // program sends; answers the condition.
    template <class Condition> bool waitFor(Condition condition, int ms)
    {
        const auto end = Clock::now() + milliseconds(ms);
        for (;;)
        {
            watch.take();
            if (condition())
                return true;
            const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
            if (left <= 0 || !program || program->ended())
                return condition();
            // The questions the condition asked may have brought events that the descriptor no longer shows:
            // those are looked at before any wait.
            if (!watch.take())
                program->pump(static_cast<int>(left), watch.fd());
        }
    }

    // Runs xdotool on the display: its output, or nothing when it failed or hung.
    std::optional<std::string> tool(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command{xdotool};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run(command);
    }
    std::optional<std::string> run(const std::vector<std::string>& command)
    {
        Child child;
        if (!child.start(command, {"PATH=" + environmentValue("PATH"), "DISPLAY=" + display.name()}))
            return std::nullopt;
        if (!child.waitForEnd(kToolLimitMs) || child.exitCode() != 0)
            return std::nullopt;
        return child.out();
    }

    // The program's dialogs on screen (message boxes and file dialogs: windows of the dialog type; the
    // pointer's tool tips and the file name's completer are none).
    std::vector<std::string> shownDialogs()
    {
        watch.take();
        return watch.dialogsOf(program->pid());
    }
    bool isShown(const std::string& id)
    {
        watch.take();
        return watch.shown(id);
    }
    // Waits until the program shows that many dialogs.
    bool showsDialogs(std::size_t count, int ms = 20000)
    {
        return waitFor([&] { return watch.dialogsOf(program->pid()).size() == count; }, ms);
    }
    // The title of a window, as the X server has it.
    std::string titleOf(const std::string& id)
    {
        std::string name = tool({"getwindowname", id}).value_or("");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        return name;
    }
    std::string shownDialog()
    {
        const std::vector<std::string> dialogs = shownDialogs();
        return dialogs.empty() ? std::string() : dialogs.front();
    }

    // What a failed step leaves: a screenshot, the program's state and what it wrote.
    std::string report(const std::string& step)
    {
        std::string shot = std::string(TARNLOW_JOURNEY_SHOTS) + "/" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + step +
                           ".png";
        std::replace(shot.begin(), shot.end(), ' ', '_');
        (void)run({"mkdir", "-p", TARNLOW_JOURNEY_SHOTS});
        const bool taken = run({"import", "-window", "root", shot}).has_value();
        return "\nstep: " + step + "\ndisplay " + display.name() + ": Xvfb " + display.state() +
               "\nprogram: " + (program ? program->how() : "not started") +
               "\nscreenshot: " + (taken ? shot : "none") + "\nstdout:\n" + (program ? program->out() : "") +
               "\nstderr:\n" + (program ? program->err() : "");
    }
    // One step: the key or keys pressed, then the program must still run.
    testing::AssertionResult press(const std::string& keys)
    {
        if (!tool({"key", keys}))
            return testing::AssertionFailure() << "xdotool key " << keys << report("key " + keys);
        // Let the program take the key before looking.
        (void)program->waitUntil([] { return false; }, 150);
        if (!program->alive())
            return testing::AssertionFailure() << "the program ended on " << keys << report("key " + keys);
        return testing::AssertionSuccess();
    }

    // SIGTERM, then the end: within the promise, with exit code 0; how long it took is recorded with the
    // test.
    void endOnSigterm()
    {
        const auto signalled = Clock::now();
        program->signal(SIGTERM);
        ASSERT_TRUE(program->waitForEnd(kSignalLimitMs)) << report("SIGTERM");
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - signalled).count();
        RecordProperty("ended_ms_after_signal", static_cast<int>(took));
        EXPECT_TRUE(program->exitedNormally()) << program->how();
        EXPECT_EQ(program->exitCode(), 0) << report("end") << "\nended " << took << " ms after SIGTERM";
        EXPECT_LE(took, kSignalPromiseMs) << "ended " << took << " ms after SIGTERM";
    }
    // The file standard error names as holding the unsaved edits, empty when it names none.
    std::string fileNamedForTheEdits() const
    {
        const std::string said = "tarnlow_standalone: unsaved edits saved to ";
        const std::size_t at = program->err().find(said);
        if (at == std::string::npos)
            return "";
        const std::string rest = program->err().substr(at + said.size());
        return rest.substr(0, rest.find('\n'));
    }

    // The colour of a pixel of the window as "r,g,b", empty when it cannot be read.
    std::string pixelOf(const std::string& id, int x, int y)
    {
        const std::optional<std::string> text =
            run({"import", "-window", id, "-crop", "1x1+" + std::to_string(x) + "+" + std::to_string(y),
                 "-depth", "8", "txt:-"});
        const std::string line = text.value_or("");
        const std::size_t open = line.find("0,0: (");
        if (open == std::string::npos)
            return "";
        const std::size_t from = open + 6;
        return line.substr(from, line.find(')', from) - from);
    }

    // The info area (the lower right panel), as a picture, with the pointer resting on the given spot.
    std::string infoAreaWith(int x, int y)
    {
        (void)tool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
        (void)program->waitUntil([] { return false; }, 300);
        const std::string path = home + "/info-" + std::to_string(++shots) + ".png";
        const std::optional<std::string> where = tool({"getwindowgeometry", "--shell", window});
        int originX = 0;
        int originY = 0;
        std::istringstream lines(where.value_or(""));
        for (std::string line; std::getline(lines, line);)
        {
            if (line.rfind("X=", 0) == 0)
                originX = std::stoi(line.substr(2));
            if (line.rfind("Y=", 0) == 0)
                originY = std::stoi(line.substr(2));
        }
        const std::string crop =
            "190x90+" + std::to_string(originX + 818) + "+" + std::to_string(originY + 478);
        if (!run({"import", "-window", "root", "-crop", crop, path}))
            return "";
        return fileText(path);
    }
    // The info area once it shows the same twice in a row (the pointer resting on the spot).
    std::string settledInfoArea(int x, int y)
    {
        std::string last = infoAreaWith(x, y);
        for (int attempt = 0; attempt < 10; ++attempt)
            if (std::string now = infoAreaWith(x, y); now == last)
                break;
            else
                last = std::move(now);
        return last;
    }
    // Waits, bounded, until the info area shows other than `old`; answers what it shows then.
    std::string infoAreaOtherThan(const std::string& old, int x, int y)
    {
        std::string now = infoAreaWith(x, y);
        for (int attempt = 0; attempt < 15 && now == old; ++attempt)
            now = infoAreaWith(x, y);
        return now;
    }
    // The window's picture once it shows the same twice in a row, a third of a second apart (bounded).
    std::string settledPicture(const std::string& id)
    {
        const std::string path = home + "/window.png";
        std::string last;
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            (void)program->waitUntil([] { return false; }, 300);
            std::string now = run({"import", "-window", id, path}) ? fileText(path) : std::string();
            if (!now.empty() && now == last)
                break;
            last = std::move(now);
        }
        return last;
    }
    // Drags the knob at the spot 50 pixels to the right with the left button: its dial follows the pointer's
    // angle, so the value goes toward the upper half of its range.
    bool dragKnob(int x, int y)
    {
        if (!tool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}) ||
            !tool({"mousedown", "1"}))
            return false;
        // At a person's pace: the knob opens its dial on the press.
        (void)program->waitUntil([] { return false; }, 200);
        for (int step = 1; step <= 10; ++step)
        {
            if (!tool({"mousemove", "--window", window, std::to_string(x + 5 * step), std::to_string(y)}))
                return false;
            (void)program->waitUntil([] { return false; }, 30);
        }
        return tool({"mouseup", "1"}).has_value();
    }
    // Saves into a new file through the save dialog that Ctrl+S opens for an untitled document: the name
    // typed into the folder the dialog opens in (the home folder, where the program starts its working
    // folder).
    testing::AssertionResult saveAs(const std::string& name)
    {
        if (!press("ctrl+s"))
            return testing::AssertionFailure() << "Ctrl+S";
        if (!showsDialogs(1))
            return testing::AssertionFailure() << "no save dialog" << report("save dialog");
        const std::string dialog = shownDialog();
        // The dialog sets its suggested name again once it has read the folder (which takes seconds in a
        // sanitizer build), dropping a selection made before: a person waits until it stands still.
        (void)settledPicture(dialog);
        if (!tool({"windowfocus", "--sync", dialog}) || !tool({"key", "ctrl+a"}) ||
            !tool({"type", "--delay", "5", name}))
            return testing::AssertionFailure() << "typing the file's name" << report("file name");
        (void)program->waitUntil([] { return false; }, 300);
        // The file name's completer may take the first Return; a person presses it again.
        for (int attempt = 0; attempt < 3 && isShown(dialog); ++attempt)
        {
            (void)tool({"key", "Return"});
            (void)waitFor([&] { return !watch.shown(dialog); }, 1500);
        }
        if (isShown(dialog))
            return testing::AssertionFailure() << "the save dialog stays" << report("save");
        return testing::AssertionSuccess();
    }

    // Until the condition holds, the program ends or the time is up, looking every 20 ms (for what neither
    // the X server nor the program tells, such as a picture); answers the condition.
    template <class Condition> bool pollFor(Condition condition, int ms)
    {
        const auto end = Clock::now() + milliseconds(ms);
        while (!condition())
        {
            if (Clock::now() >= end || !program->alive())
                return condition();
            program->pump(20, watch.fd());
            watch.take();
        }
        return true;
    }

    // The main window asked to close as a person does: Ctrl+W, or the window's close button.
    bool askToClose(CloseBy by)
    {
        return by == CloseBy::CtrlW ? tool({"key", "ctrl+w"}).has_value() : watch.askToClose(window);
    }

    // A close asked for while a transfer holds the link: the question shows at once, while the transfer still
    // runs (`running`), titled with the editor's name, and the answer is followed. Go on: the question goes,
    // the window stays and the transfer goes on. Stop and close: the program ends, after the unsaved-changes
    // question that any close with edits asks (answered No) when the transfer left edits.
    void closeWhileTransferring(CloseBy by, Answer answer, const std::function<bool()>& running,
                                const std::string& step)
    {
        ASSERT_TRUE(askToClose(by)) << report(step + ": the close");
        ASSERT_TRUE(showsDialogs(1, kToolLimitMs))
            << "the close got no answer" << report(step + ": question");
        const std::string question = shownDialog();
        EXPECT_TRUE(running()) << "the transfer was over when the question showed"
                               << report(step + ": running");
        EXPECT_EQ(titleOf(question), kTitle) << report(step + ": the question's title");
        ASSERT_TRUE(tool({"windowfocus", "--sync", question})) << report(step + ": focus the question");
        if (answer == Answer::GoOn)
        {
            ASSERT_TRUE(tool({"key", "Escape"})) << report(step + ": Escape");
            ASSERT_TRUE(waitFor([&] { return !watch.shown(question); }, kToolLimitMs))
                << report(step + ": the question stays");
            ASSERT_TRUE(program->alive()) << report(step + ": go on");
            EXPECT_TRUE(isShown(window)) << report(step + ": go on, the window");
            return;
        }
        ASSERT_TRUE(tool({"key", "y"})) << report(step + ": Yes");
        const auto anotherQuestion = [&]
        {
            const std::vector<std::string> dialogs = watch.dialogsOf(program->pid());
            return !dialogs.empty() && dialogs.front() != question;
        };
        ASSERT_TRUE(waitFor([&] { return !program->alive() || anotherQuestion(); }, kSignalLimitMs))
            << report(step + ": stop and close");
        if (program->alive())
        {
            ASSERT_TRUE(tool({"windowfocus", "--sync", shownDialog()}))
                << report(step + ": focus the save question");
            ASSERT_TRUE(tool({"key", "n"})) << report(step + ": No");
        }
        ASSERT_TRUE(program->waitForEnd(kSignalLimitMs)) << report(step + ": the end");
        EXPECT_EQ(program->exitCode(), 0) << report(step + ": the end");
    }

    // --- File > Import's view

    // The picture of a rectangle of the window as raw RGB bytes, empty when it cannot be taken.
    std::string picture(int x, int y, int width, int height)
    {
        const std::string path = home + "/crop-" + std::to_string(++shots) + ".rgb";
        const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                                 std::to_string(x) + "+" + std::to_string(y);
        if (!run({"import", "-window", window, "-crop", crop, "-depth", "8", "rgb:" + path}))
            return "";
        return fileText(path);
    }
    // A user place's name as its row shows it, without the lines between the rows (a drop's cursor frames its
    // row), the pointer resting away from the lists.
    std::string userPlaceRow(int place)
    {
        (void)tool({"mousemove", "--window", window, "500", "650"});
        (void)program->waitUntil([] { return false; }, 200);
        return picture(import_view::kUserNameLeft, import_view::userPlaceY(place) - 4,
                       import_view::kUserNameWidth, 9);
    }
    bool importViewShows()
    {
        for (int x = import_view::kLabelLeft; x <= import_view::kLabelRight; ++x)
            if (watch.pixel(window, x, import_view::kLabelRow) == import_view::kOrange)
                return true;
        return false;
    }
    testing::AssertionResult click(int x, int y)
    {
        if (!tool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"}))
            return testing::AssertionFailure() << "click at " << x << ", " << y;
        (void)program->waitUntil([] { return false; }, 300);
        return testing::AssertionSuccess();
    }
    // Ctrl+I, with Normal User 2 of the document opened on the right; the view's state as it shows.
    void openImportView(const std::string& step)
    {
        ASSERT_TRUE(tool({"windowfocus", "--sync", window})) << report(step + ": focus");
        ASSERT_TRUE(press("ctrl+i"));
        ASSERT_TRUE(pollFor([&] { return importViewShows(); }, kToolLimitMs)) << report(step + ": Ctrl+I");
        ASSERT_TRUE(click(import_view::kUserFolderX, import_view::kUserFolderY)) << report(step);
        ASSERT_TRUE(pollFor(
            [&] {
                return watch.pixel(window, import_view::kUserFolderX, import_view::kUserFolderY) ==
                       import_view::kOrange;
            },
            kToolLimitMs))
            << report(step + ": Normal User 2 opened");
    }
    // In the import view: FILE, the editor file named in its dialog, its first folder opened.
    void readImportFile(const std::string& path, const std::string& step)
    {
        ASSERT_TRUE(click(import_view::kFileButtonX, import_view::kFileButtonY)) << report(step);
        ASSERT_TRUE(showsDialogs(1)) << "FILE showed no dialog" << report(step + ": FILE");
        const std::string dialog = shownDialog();
        (void)settledPicture(dialog);
        ASSERT_TRUE(tool({"windowfocus", "--sync", dialog}) && tool({"key", "ctrl+a"}) &&
                    tool({"type", "--delay", "5", path}))
            << report(step + ": the file's name");
        (void)program->waitUntil([] { return false; }, 300);
        // The file name's completer may take the first Return; a person presses it again.
        for (int attempt = 0; attempt < 3 && isShown(dialog); ++attempt)
        {
            (void)tool({"key", "Return"});
            (void)waitFor([&] { return !watch.shown(dialog); }, 1500);
        }
        ASSERT_FALSE(isShown(dialog)) << report(step + ": the open dialog stays");
        ASSERT_TRUE(pollFor(
            [&]
            {
                return watch.pixel(window, import_view::kSourceFolderX, import_view::kSourceFolderY) ==
                       import_view::kFolderBox;
            },
            kStartLimitMs))
            << "the file's voices do not show" << report(step + ": the file read");
        ASSERT_TRUE(click(import_view::kSourceFolderX, import_view::kSourceFolderY)) << report(step);
        ASSERT_TRUE(pollFor(
            [&]
            {
                return watch.pixel(window, import_view::kSourceFolderX, import_view::kSourceFolderY) ==
                       import_view::kOrange;
            },
            kToolLimitMs))
            << report(step + ": the first folder opened");
    }
    // A voice of the file dragged onto a place of Normal User 2 as a person drags it: the place shows another
    // voice. Answers the place's row as it shows then (empty on a failure).
    std::string dragVoiceOntoUserPlace(int sourceY, int place, const std::string& step)
    {
        const std::string before = userPlaceRow(place);
        const int x = import_view::kSourceVoiceX;
        const int targetY = import_view::userPlaceY(place);
        if (!tool({"mousemove", "--window", window, std::to_string(x), std::to_string(sourceY)}) ||
            !tool({"mousedown", "1"}))
            return "";
        (void)program->waitUntil([] { return false; }, 300);
        for (int step = 1; step <= 10; ++step)
        {
            (void)tool({"mousemove", "--window", window,
                        std::to_string(x + (import_view::kUserPlaceX - x) * step / 10),
                        std::to_string(sourceY + (targetY - sourceY) * step / 10)});
            (void)program->waitUntil([] { return false; }, 50);
        }
        (void)program->waitUntil([] { return false; }, 300);
        if (!tool({"mouseup", "1"}))
            return "";
        std::string after;
        const bool changed = pollFor(
            [&]
            {
                after = userPlaceRow(place);
                return !after.empty() && after != before;
            },
            kToolLimitMs);
        EXPECT_TRUE(changed) << "the place shows its old voice" << report(step + ": the drop");
        return changed ? after : "";
    }
    // Escape closes the import view (pressed again should the window have lost the keyboard meanwhile).
    testing::AssertionResult closeImportView(const std::string& step)
    {
        for (int attempt = 0; attempt < 3 && importViewShows(); ++attempt)
        {
            if (!tool({"windowfocus", "--sync", window}) || !press("Escape"))
                return testing::AssertionFailure() << "Escape" << report(step + ": Escape");
            (void)pollFor([&] { return !importViewShows(); }, 2000);
        }
        if (importViewShows())
            return testing::AssertionFailure() << "the import view stays" << report(step + ": Escape");
        return testing::AssertionSuccess();
    }

    // Five starts closed while the start's sync runs (below).
    void closeWhileTheStartsSyncRuns(int group);

    Display display;
    // After the display: it goes before the server does.
    WindowWatch watch;
    std::string xdotool;
    std::string home;
    std::unique_ptr<Child> program;
    std::string window;
    int shots = 0;
};

TEST_F(StandaloneJourney, KeysADragASaveAndCtrlWOnTheSimulatedInstrument)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    // A normal start says nothing on standard error. (The test build stages a test-only add-on without a
    // factory among the product's add-ons; the line that it is skipped is the test build's, not a user's.)
    const std::string said = withoutLinesHolding(
        program->err(), std::string("/") + TARNLOW_JOURNEY_TEST_ONLY_ADDON + "\" skipped");
    EXPECT_EQ(said, "") << "a normal start printed on standard error";
    EXPECT_EQ(titleOf(window), kUntitledTitle) << "the title names the untitled document";

    for (const char* keys : {"a", "z", "shift", "shift+b", "Escape", "Tab", "Left", "Right", "Up", "Down",
                             "space", "ctrl+z", "ctrl+y"})
        ASSERT_TRUE(press(keys));

    // F1 opens the manual, or a box saying where it would be, titled with the editor's name; Return closes
    // the box.
    ASSERT_TRUE(press("F1"));
    ASSERT_TRUE(showsDialogs(1)) << report("F1");
    EXPECT_EQ(titleOf(shownDialog()), kTitle) << report("the help box's title");
    ASSERT_TRUE(tool({"windowfocus", "--sync", shownDialog()})) << report("focus the box");
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(showsDialogs(0)) << report("Return");
    ASSERT_TRUE(tool({"windowfocus", "--sync", window})) << report("focus");

    // A knob of part 1 dragged: the value in the info area changes.
    const std::string before = settledInfoArea(351, 130);
    ASSERT_FALSE(before.empty()) << report("info area");
    ASSERT_TRUE(dragKnob(351, 130)) << report("drag");
    ASSERT_TRUE(program->alive()) << report("drag");
    const std::string after = infoAreaOtherThan(before, 351, 130);
    EXPECT_TRUE(before != after) << "the knob's value did not change" << report("knob value");
    // The Edit menu's shortcuts work from the window: Ctrl+Z takes the value back and Ctrl+Y brings it again,
    // each shown in the info area (which also names the command).
    ASSERT_TRUE(press("ctrl+z"));
    const std::string undone = infoAreaOtherThan(after, 351, 130);
    EXPECT_TRUE(undone != after) << "Ctrl+Z did not undo the drag" << report("undo");
    ASSERT_TRUE(press("ctrl+y"));
    EXPECT_TRUE(infoAreaOtherThan(undone, 351, 130) != undone)
        << "Ctrl+Y did not redo the drag" << report("redo");
    // Ctrl+O starts opening a file (for the edited document the question whether to save it comes first);
    // Escape cancels.
    ASSERT_TRUE(press("ctrl+o"));
    ASSERT_TRUE(showsDialogs(1)) << "Ctrl+O showed no dialog" << report("Ctrl+O");
    ASSERT_TRUE(tool({"windowfocus", "--sync", shownDialog()})) << report("focus the dialog");
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(showsDialogs(0)) << report("Escape");
    ASSERT_TRUE(tool({"windowfocus", "--sync", window})) << report("focus");

    ASSERT_TRUE(saveAs("Journey.T5E"));
    // The file is written once the dialog has gone, under a temporary name renamed at the end.
    const std::string saved = home + "/Journey.T5E";
    (void)program->waitUntil([&] { return access(saved.c_str(), F_OK) == 0; }, kToolLimitMs);
    const std::string bytes = fileText(saved);
    EXPECT_EQ(bytes.compare(0, std::strlen(kContainerMagic), kContainerMagic), 0)
        << saved << " is no editor file (" << bytes.size() << " bytes); the home folder holds:\n"
        << run({"find", home, "-path", home + "/runtime", "-prune", "-o", "-print"})
               .value_or("(unreadable)\n")
        << report("saved file");

    ASSERT_TRUE(tool({"windowfocus", "--sync", window})) << report("focus");
    ASSERT_TRUE(tool({"key", "ctrl+w"})) << report("Ctrl+W");
    // The window goes at once; the process ends after the program's own end and, in a sanitizer build, the
    // leak check at its exit, as long as after a signal.
    ASSERT_TRUE(waitFor([&] { return !watch.shown(window) || !program->alive(); }, kEndLimitMs))
        << report("Ctrl+W: the window");
    ASSERT_TRUE(program->waitForEnd(kSignalLimitMs)) << report("Ctrl+W");
    EXPECT_EQ(program->exitCode(), 0) << report("end");
}

TEST_F(StandaloneJourney, SigtermWhileTheLoadErrorBoxIsOpenEndsItInTime)
{
    const std::string broken = home + "/files/Broken.T5E";
    std::ofstream(broken, std::ios::binary) << std::string(64, '\x5A');
    // The box may show before the editor behind it takes keys: no wait for that.
    ASSERT_NO_FATAL_FAILURE(startProgram({broken}, false));
    ASSERT_TRUE(showsDialogs(1)) << "no box about the broken file" << report("load error box");
    ASSERT_TRUE(program->alive());
    endOnSigterm();
}

// SIGTERM the moment the program prints its first line (the MIDI it uses), before Qt or the editor has
// started: the program holds the signal from its first step and ends once the editor is built, with exit code
// 0. Ten starts, so that the signal meets the start at slightly different steps; two at a time (each
// signalled the moment its own first line shows, while the one before ends), which halves the test's time on
// two cores.
TEST_F(StandaloneJourney, SigtermTheMomentTheFirstLineShowsEndsItCleanlyEveryTime)
{
    std::unique_ptr<Child> ending;
    std::string endingName;
    const auto ended = [&]
    {
        Child& child = *ending;
        ASSERT_TRUE(child.waitForEnd(kSignalLimitMs)) << endingName << ": " << child.how() << "\nstderr:\n"
                                                      << child.err();
        EXPECT_TRUE(child.exitedNormally()) << endingName << ": " << child.how();
        EXPECT_EQ(child.exitCode(), 0) << endingName << ": " << child.how() << "\nstderr:\n" << child.err();
        EXPECT_NE(child.err().find("tarnlow_standalone: SIGTERM: closing\n"), std::string::npos)
            << endingName << ": " << child.how() << "\nstderr:\n"
            << child.err();
    };
    for (int start = 1; start <= 10; ++start)
    {
        ASSERT_NO_FATAL_FAILURE(launch({}));
        const std::string name = "start " + std::to_string(start);
        ASSERT_TRUE(program->waitForOutput("MIDI: ", kStartLimitMs)) << name << report("first line");
        program->signal(SIGTERM);
        if (ending)
            ASSERT_NO_FATAL_FAILURE(ended());
        ending = std::move(program);
        endingName = name;
    }
    ASSERT_NO_FATAL_FAILURE(ended());
}

// F1 at once, before the editor in the window is ready: the key is held and handed on when it is, so the
// help box shows; SIGTERM while it is open ends the program. (The start's synchronisation runs without its
// dialog, which would take the key: Global and Current are not synchronised.)
TEST_F(StandaloneJourney, F1BeforeTheEditorIsReadyShowsTheHelpAndSigtermThenEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(keepPreferences({{560, 0}, {562, 0}, {564, 0}}));
    ASSERT_NO_FATAL_FAILURE(startProgram({}, false));
    const bool beforeReady = program->out().find(kReadyLine) == std::string::npos;
    ASSERT_TRUE(tool({"key", "F1"})) << report("F1");
    RecordProperty("f1_before_ready", beforeReady ? 1 : 0);
    ASSERT_TRUE(program->waitForOutput(kReadyLine, kStartLimitMs)) << report("ready");
    ASSERT_TRUE(showsDialogs(1)) << "the F1 typed early was lost" << report("F1 before ready");
    EXPECT_EQ(titleOf(shownDialog()), kTitle) << report("the help box's title");
    ASSERT_TRUE(program->alive());
    endOnSigterm();
}

// The start's Auto Sync dialog stopped by Escape waits for START; Ctrl+W then ends the program at once, as it
// does while any dialog of the editor shows, and does not wait for the dialog to go. (The voices are
// synchronised too, so that the sync runs for seconds: the instrument's voices come over the wire.) Where
// the instrument is heard only after the editor is ready, the dialog comes after "Editor ready."; the case
// of a dialog before it is the one that held keys, and the test starts the program again (at most twice
// more) to meet it. Either way Ctrl+W must end the program at once.
TEST_F(StandaloneJourney, CtrlWWhileTheStartsStoppedSyncDialogShowsEndsTheProgramAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(keepPreferences({{564, 1}}));
    // The dialog's bar (at 220, 426 on the dialog, under the 24-pixel menu bar) fills while the sync runs and
    // is empty again once Escape has stopped it.
    const auto barAt = [&](const std::string& colour)
    {
        for (auto end = Clock::now() + milliseconds(kStartLimitMs); Clock::now() < end && program->alive();)
        {
            if (pixelOf(window, 225, 467) == colour)
                return true;
            (void)program->waitUntil([] { return false; }, 200);
        }
        return false;
    };
    bool beforeReady = false;
    for (int start = 0; start < 3 && !beforeReady; ++start)
    {
        program.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram({}, false));
        ASSERT_TRUE(barAt("128,77,0")) << "no running sync" << report("the running sync");
        beforeReady = program->out().find(kReadyLine) == std::string::npos;
    }
    RecordProperty("dialog_before_ready", beforeReady ? 1 : 0);
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(barAt("0,0,0")) << "the sync did not stop" << report("Escape");

    // The start's hold on the menu bar may end behind the stopped dialog (it does on a loaded machine); the
    // case of the fault is a Ctrl+W typed before that.
    RecordProperty("ctrl_w_before_ready", program->out().find(kReadyLine) == std::string::npos ? 1 : 0);
    ASSERT_TRUE(tool({"key", "ctrl+w"})) << report("Ctrl+W");
    ASSERT_TRUE(waitFor([&] { return !watch.shown(window) || !program->alive(); }, kEndLimitMs))
        << report("Ctrl+W at the stopped dialog");
    ASSERT_TRUE(program->waitForEnd(kSignalLimitMs)) << report("Ctrl+W");
    EXPECT_EQ(program->exitCode(), 0) << report("end");
    // The stopped dialog still showed then: the editor stayed offline.
    EXPECT_EQ(program->out().find("Online with"), std::string::npos) << program->out();
}

// The start's sync dialog's bar (at 220, 426 on the dialog, under the 24-pixel menu bar; 571 columns) on the
// row the tests look at: filled from the left as the sync runs.
constexpr int kSyncBarLeft = 220;
constexpr int kSyncBarColumns = 571;
constexpr int kSyncBarRow = 467;
const std::string kSyncBarFill = "128,77,0";
const std::string kOnlineLine = "Online with";

// Ctrl+W or the window's close button while the start's sync runs (the voices synchronised too, so that it
// runs for seconds), the moment its bar has filled to a column: the question shows at once while the sync
// still runs, and its answer is followed. A close refused (Go on) is not done later: the sync ends, the
// editor is ready and the window stays. Twenty starts in four groups of five (starts 5 g to 5 g + 4), which
// the journey's shards run side by side: the moments spread over the first quarter of the bar, each way of
// closing with each answer.
void StandaloneJourney::closeWhileTheStartsSyncRuns(int group)
{
    ASSERT_NO_FATAL_FAILURE(keepPreferences({{564, 1}}));
    constexpr int kStartsPerGroup = 5;
    for (int one = 0; one < kStartsPerGroup; ++one)
    {
        const int start = group * kStartsPerGroup + one;
        const CloseBy by = start % 4 < 2 ? CloseBy::CtrlW : CloseBy::CloseButton;
        const Answer answer = start % 2 == 0 ? Answer::StopAndClose : Answer::GoOn;
        // Columns 5 to 157, the first 27 % of the bar: a Release build's sync passes the rest in about a
        // second.
        const int column = 5 + start * 8;
        const std::string step = "start " + std::to_string(start) + " (" +
                                 (by == CloseBy::CtrlW ? "Ctrl+W" : "close button") + " at column " +
                                 std::to_string(column) + ", " +
                                 (answer == Answer::GoOn ? "go on" : "stop and close") + ")";
        program.reset();
        ASSERT_NO_FATAL_FAILURE(startProgram({}, false));
        const auto filledTo = [&](int at)
        { return watch.pixel(window, kSyncBarLeft + at, kSyncBarRow) == kSyncBarFill; };
        ASSERT_TRUE(pollFor([&] { return filledTo(column); }, kStartLimitMs)) << report(step + ": the sync");
        const auto running = [&]
        { return filledTo(5) && program->out().find(kOnlineLine) == std::string::npos; };
        ASSERT_NO_FATAL_FAILURE(closeWhileTransferring(by, answer, running, step));
        if (answer == Answer::StopAndClose)
        {
            // Closed from the stopped sync's dialog: the editor was never ready.
            EXPECT_EQ(program->out().find(kReadyLine), std::string::npos) << report(step + ": the end");
            continue;
        }
        ASSERT_TRUE(program->waitForOutput(kOnlineLine, kStartLimitMs)) << report(step + ": the sync's end");
        ASSERT_TRUE(program->waitForOutput(kReadyLine, kStartLimitMs)) << report(step + ": ready");
        (void)program->waitUntil([] { return false; }, 1000);
        ASSERT_TRUE(program->alive()) << "the close was done after the sync" << report(step + ": after");
        EXPECT_TRUE(isShown(window)) << report(step + ": the window after the sync");
        ASSERT_NO_FATAL_FAILURE(endOnSigterm());
    }
}

TEST_F(StandaloneJourney, ACloseWhileTheStartsSyncRunsAsksAtOnceAndFollowsTheAnswerStarts0To4)
{
    closeWhileTheStartsSyncRuns(0);
}

TEST_F(StandaloneJourney, ACloseWhileTheStartsSyncRunsAsksAtOnceAndFollowsTheAnswerStarts5To9)
{
    closeWhileTheStartsSyncRuns(1);
}

TEST_F(StandaloneJourney, ACloseWhileTheStartsSyncRunsAsksAtOnceAndFollowsTheAnswerStarts10To14)
{
    closeWhileTheStartsSyncRuns(2);
}

TEST_F(StandaloneJourney, ACloseWhileTheStartsSyncRunsAsksAtOnceAndFollowsTheAnswerStarts15To19)
{
    closeWhileTheStartsSyncRuns(3);
}

// The data sync dialog (under the 24-pixel menu bar): a row through its title's letters (whose strokes move
// with the font's drawing: any pixel of the title's colour along it will do), its ALL button, and its bar (at
// 220, 366 on the dialog) on the row the test looks at, filled from the left as it sends.
constexpr int kDataSyncTitleLeft = 98;
constexpr int kDataSyncTitleRight = 160;
constexpr int kDataSyncTitleY = 95;
const std::string kDataSyncTitleColour = "255,153,0";
constexpr int kDataSyncAllX = 504;
constexpr int kDataSyncAllY = 24 + 187;
constexpr int kDataSyncBarRow = 24 + 366 + 5;
const std::string kDataSyncBarFill = "102,77,102";

// Whether the data sync dialog shows in the window: its title's colour along its title's row. The new
// document's sync dialog has its title there too.
bool dataSyncDialogShows(WindowWatch& watch, const std::string& window)
{
    for (int x = kDataSyncTitleLeft; x <= kDataSyncTitleRight; ++x)
        if (watch.pixel(window, x, kDataSyncTitleY) == kDataSyncTitleColour)
            return true;
    return false;
}

// Bulk > Data Sync sending every block to the instrument: Ctrl+W while it sends asks at once, and Go on lets
// it send on (the close is not done later); the window's close button then asks again, and Stop and close
// stops it and closes.
TEST_F(StandaloneJourney, ACloseDuringADataSyncAsksAtOnceAndFollowsTheAnswer)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(program->waitForOutput(kOnlineLine, kStartLimitMs)) << report("online");
    ASSERT_TRUE(press("ctrl+d"));
    const auto filledTo = [&](int at)
    { return watch.pixel(window, kSyncBarLeft + at, kDataSyncBarRow) == kDataSyncBarFill; };
    // ALL, then START (Return), once the dialog shows.
    ASSERT_TRUE(pollFor([&] { return dataSyncDialogShows(watch, window); }, kToolLimitMs))
        << report("the data sync dialog");
    ASSERT_TRUE(
        tool({"mousemove", "--window", window, std::to_string(kDataSyncAllX), std::to_string(kDataSyncAllY)}))
        << report("ALL");
    ASSERT_TRUE(tool({"click", "1"})) << report("ALL");
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(pollFor([&] { return filledTo(5); }, kStartLimitMs)) << report("the data sync");
    const auto running = [&] { return filledTo(5); };

    ASSERT_NO_FATAL_FAILURE(closeWhileTransferring(CloseBy::CtrlW, Answer::GoOn, running, "Ctrl+W"));
    // It sends on: its bar fills further, and the close is not done meanwhile.
    int column = 5;
    while (column < kSyncBarColumns && filledTo(column + 1))
        ++column;
    ASSERT_TRUE(pollFor([&] { return filledTo(column + 20); }, kStartLimitMs)) << report("sending on");
    ASSERT_TRUE(program->alive()) << report("sending on");
    ASSERT_NO_FATAL_FAILURE(
        closeWhileTransferring(CloseBy::CloseButton, Answer::StopAndClose, running, "the close button"));
}

TEST_F(StandaloneJourney, SigtermAtTheSaveChangesQuestionSavesTheEditsToARecoveryFile)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::string before = settledInfoArea(351, 130);
    ASSERT_TRUE(dragKnob(351, 130)) << report("drag");
    ASSERT_TRUE(before != infoAreaOtherThan(before, 351, 130))
        << "the knob's value did not change" << report("knob value");
    ASSERT_TRUE(tool({"windowfocus", "--sync", window})) << report("focus");
    ASSERT_TRUE(press("ctrl+w"));
    ASSERT_TRUE(showsDialogs(1)) << "no question about the unsaved edits" << report("Ctrl+W");
    ASSERT_NO_FATAL_FAILURE(endOnSigterm());

    const std::string path = fileNamedForTheEdits();
    ASSERT_FALSE(path.empty()) << report("recovery");
    EXPECT_EQ(path.rfind(home + "/.local/share/TarnlowEditor/recovery/Untitled 1 ", 0), 0u) << path;
    EXPECT_EQ(fileText(path).compare(0, std::strlen(kContainerMagic), kContainerMagic), 0) << path;
}

// A document saved under a name of 240 bytes, edited, its folder removed (a stick pulled): SIGTERM saves the
// edits to a recovery file, whose name is cut to fit the file system's 255 bytes, and standard error names
// it.
TEST_F(StandaloneJourney, SigtermWithTheDocumentsFolderGoneSavesTheEditsToARecoveryFileThatFits)
{
    const std::string name(240, 'n');
    const std::string folder = home + "/files/own";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(saveAs(folder + "/" + name + ".T5E"));
    const std::string own = folder + "/" + name + ".T5E";
    ASSERT_TRUE(program->waitUntil([&] { return access(own.c_str(), F_OK) == 0; }, kToolLimitMs))
        << report("own file");
    ASSERT_TRUE(tool({"windowfocus", "--sync", window})) << report("focus");
    const std::string before = settledInfoArea(351, 130);
    ASSERT_TRUE(dragKnob(351, 130)) << report("drag");
    ASSERT_TRUE(before != infoAreaOtherThan(before, 351, 130))
        << "the knob's value did not change" << report("knob value");
    ASSERT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(endOnSigterm());

    const std::string path = fileNamedForTheEdits();
    ASSERT_FALSE(path.empty()) << report("recovery");
    // 231 bytes of the name, a space, the date and time (19 bytes) and ".T5E": 255 bytes.
    const std::string recovery = home + "/.local/share/TarnlowEditor/recovery/";
    ASSERT_EQ(path.rfind(recovery + std::string(231, 'n') + " ", 0), 0u) << path;
    EXPECT_EQ(path.size() - recovery.size(), 255u) << path;
    EXPECT_EQ(fileText(path).compare(0, std::strlen(kContainerMagic), kContainerMagic), 0) << path;
}

// A song given on the command line with its extension in lower case, beside another song whose name differs
// only in the extension's case (another file here): the title names it as given, an edit marks the title
// with "*", and Ctrl+S writes that file, clears the mark and leaves the other song byte for byte. (The song
// is one the program saved itself in a first start.)
TEST_F(StandaloneJourney, CtrlSOnASongGivenInLowerCaseWritesItAndLeavesTheOneInUpperCase)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(saveAs("seed.T5E"));
    const std::string seed = home + "/seed.T5E";
    ASSERT_TRUE(program->waitUntil([&] { return access(seed.c_str(), F_OK) == 0; }, kToolLimitMs))
        << report("seed");
    ASSERT_NO_FATAL_FAILURE(endOnSigterm());
    const std::string song = home + "/files/song.t5e";
    const std::string other = home + "/files/song.T5E";
    const std::string otherBytes = "another song, kept as it is";
    std::ofstream(song, std::ios::binary) << fileText(seed);
    std::ofstream(other, std::ios::binary) << otherBytes;
    const std::string songBefore = fileText(song);
    ASSERT_GT(songBefore.size(), std::strlen(kContainerMagic));

    ASSERT_NO_FATAL_FAILURE(startProgram({song}));
    const std::string titled = "song.t5e - " + kTitle;
    ASSERT_TRUE(waitFor([&] { return titleOf(window) == titled; }, kStartLimitMs))
        << "title \"" << titleOf(window) << "\"" << report("the song's title");
    ASSERT_TRUE(tool({"windowfocus", "--sync", window})) << report("focus");
    const std::string before = settledInfoArea(351, 130);
    ASSERT_TRUE(dragKnob(351, 130)) << report("drag");
    ASSERT_TRUE(before != infoAreaOtherThan(before, 351, 130))
        << "the knob's value did not change" << report("knob value");
    EXPECT_TRUE(waitFor([&] { return titleOf(window) == "song.t5e* - " + kTitle; }, kToolLimitMs))
        << "title \"" << titleOf(window) << "\"" << report("the edit's mark");

    ASSERT_TRUE(press("ctrl+s"));
    ASSERT_TRUE(program->waitUntil([&] { return fileText(song) != songBefore; }, kToolLimitMs))
        << report("Ctrl+S");
    EXPECT_TRUE(waitFor([&] { return titleOf(window) == titled; }, kToolLimitMs))
        << "title \"" << titleOf(window) << "\"" << report("the title after Ctrl+S");
    EXPECT_EQ(fileText(song).compare(0, std::strlen(kContainerMagic), kContainerMagic), 0);
    EXPECT_EQ(fileText(other), otherBytes);
    EXPECT_EQ(run({"ls", "-A", home + "/files"}).value_or(""), "song.T5E\nsong.t5e\n");
    EXPECT_TRUE(shownDialogs().empty()) << report("a dialog after Ctrl+S");
    ASSERT_NO_FATAL_FAILURE(endOnSigterm());
    EXPECT_EQ(fileNamedForTheEdits(), "") << program->err();
}

// Unsaved edits, SIGTERM, and once the end has saved them SIGTERM again and again until the process is gone
// (a person pressing Ctrl+C twice, a service manager repeating its signal): the exit goes on to its end with
// exit code 0, and the file named holds the edits.
TEST_F(StandaloneJourney, ASecondSigtermWhileTheProgramExitsLeavesExitCodeZeroAndTheEditsSaved)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::string before = settledInfoArea(351, 130);
    ASSERT_TRUE(dragKnob(351, 130)) << report("drag");
    ASSERT_TRUE(before != infoAreaOtherThan(before, 351, 130))
        << "the knob's value did not change" << report("knob value");
    program->signal(SIGTERM);
    ASSERT_TRUE(program->waitUntil(
        [&]
        { return program->err().find("tarnlow_standalone: unsaved edits saved to ") != std::string::npos; },
        kSignalLimitMs))
        << report("SIGTERM");
    int sent = 1;
    for (const auto end = Clock::now() + milliseconds(kSignalLimitMs);
         program->alive() && Clock::now() < end;)
    {
        program->signal(SIGTERM);
        ++sent;
        (void)program->waitUntil([] { return false; }, 2);
    }
    ASSERT_TRUE(program->waitForEnd(kSignalLimitMs)) << report("the second SIGTERM");
    RecordProperty("sigterms_sent", sent);
    EXPECT_TRUE(program->exitedNormally()) << program->how() << " after " << sent << " SIGTERMs";
    EXPECT_EQ(program->exitCode(), 0) << report("end");
    const std::string path = fileNamedForTheEdits();
    ASSERT_FALSE(path.empty()) << report("recovery");
    EXPECT_EQ(fileText(path).compare(0, std::strlen(kContainerMagic), kContainerMagic), 0) << path;
}

// Ctrl+S on an untitled document and its name typed at once, as a person who knows that the dialog comes
// types it: every key reaches the save dialog's name field and none the editor (the command opens its dialog
// 50 ms after Ctrl+S, and the dialog takes the keyboard a moment after it shows), and the file has the name
// typed. Ten documents, each new (Ctrl+N), each file moved aside once written. (The start synchronises
// nothing, so that no sync dialog takes the keys; the sync dialog a new document brings, which has nothing to
// do, is closed with Escape first.)
TEST_F(StandaloneJourney, ANameTypedAtOnceAfterCtrlSNamesTheSavedFileWholeTenTimes)
{
    ASSERT_NO_FATAL_FAILURE(keepPreferences({{560, 0}, {562, 0}, {564, 0}}));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const std::string saved = home + "/fast song.T5E";
    // The editor files in the folder the dialog opens in.
    const auto documents = [&]
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(home))
            if (const std::string name = entry.path().filename().string();
                name.size() > 4 && (name.ends_with(".T5E") || name.ends_with(".t5e")))
                names.push_back(name);
        return names;
    };
    const auto untitled = [&] { return titleOf(window).rfind("Untitled ", 0) == 0; };
    // The new document's sync dialog has its title where the data sync dialog has.
    const auto syncDialogShows = [&] { return dataSyncDialogShows(watch, window); };
    for (int save = 1; save <= 10; ++save)
    {
        const std::string step = "save " + std::to_string(save);
        if (save > 1)
        {
            ASSERT_TRUE(tool({"key", "ctrl+n"}) && pollFor(syncDialogShows, kToolLimitMs))
                << report(step + ": a new document");
            ASSERT_TRUE(tool({"key", "Escape"}) && pollFor([&] { return !syncDialogShows(); }, kToolLimitMs))
                << report(step + ": Escape");
        }
        ASSERT_TRUE(untitled()) << report(step + ": untitled");
        ASSERT_TRUE(tool({"key", "ctrl+s", "type", "fast song"})) << report(step + ": Ctrl+S and the name");
        ASSERT_TRUE(showsDialogs(1, kToolLimitMs)) << report(step + ": the save dialog");
        const std::string dialog = shownDialog();
        // The file name's completer may take the first Return; a person presses it again.
        for (int attempt = 0; attempt < 3 && isShown(dialog); ++attempt)
        {
            (void)tool({"key", "Return"});
            (void)waitFor([&] { return !watch.shown(dialog); }, 1500);
        }
        ASSERT_FALSE(isShown(dialog)) << report(step + ": the save dialog stays");
        ASSERT_TRUE(program->waitUntil([&] { return !documents().empty(); }, kToolLimitMs))
            << report(step + ": no file written");
        EXPECT_EQ(documents(), std::vector<std::string>{"fast song.T5E"})
            << report(step + ": the file's name");
        ASSERT_EQ(std::rename(saved.c_str(), (home + "/files/" + std::to_string(save) + ".T5E").c_str()), 0)
            << report(step + ": the file moved aside");
        ASSERT_TRUE(program->alive()) << report(step);
    }
    endOnSigterm();
}

// Bulk > Data Sync sending the current mixing, the global settings and three user banks (some seconds of the
// wire), Ctrl+W while it sends, and the question left open: the data sync runs to its end, the question goes
// with it, and the close goes on as one without a transfer (the unsaved-changes question, if any, answered
// No): the program ends.
TEST_F(StandaloneJourney, ACloseQuestionLeftOpenGoesWhenTheDataSyncEndsAndTheWindowCloses)
{
    // The dialog's CLEAR button and the switches of the data sent (under the 24-pixel menu bar).
    const std::vector<std::pair<int, int>> clearAndSend = {{553, 24 + 187}, {492, 24 + 251}, {594, 24 + 251},
                                                           {594, 24 + 312}, {617, 24 + 312}, {640, 24 + 312}};
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(program->waitForOutput(kOnlineLine, kStartLimitMs)) << report("online");
    ASSERT_TRUE(press("ctrl+d"));
    ASSERT_TRUE(pollFor([&] { return dataSyncDialogShows(watch, window); }, kToolLimitMs))
        << report("the data sync dialog");
    for (const auto& [x, y] : clearAndSend)
        ASSERT_TRUE(
            tool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"}))
            << report("the data to send");
    ASSERT_TRUE(press("Return"));
    ASSERT_TRUE(
        pollFor([&] { return watch.pixel(window, kSyncBarLeft + 5, kDataSyncBarRow) == kDataSyncBarFill; },
                kStartLimitMs))
        << report("the data sync");

    ASSERT_TRUE(askToClose(CloseBy::CtrlW)) << report("Ctrl+W");
    ASSERT_TRUE(showsDialogs(1, kToolLimitMs)) << "the close got no answer" << report("question");
    const std::string question = shownDialog();
    // Left open: it goes by itself once the data sync has ended.
    ASSERT_TRUE(waitFor([&] { return !watch.shown(question); }, kStartLimitMs))
        << "the question outlived the data sync" << report("the question left open");
    const auto anotherQuestion = [&]
    {
        const std::vector<std::string> dialogs = watch.dialogsOf(program->pid());
        return !dialogs.empty() && dialogs.front() != question;
    };
    ASSERT_TRUE(waitFor([&] { return !program->alive() || anotherQuestion(); }, kSignalLimitMs))
        << report("the close after the data sync");
    if (program->alive())
    {
        ASSERT_TRUE(tool({"windowfocus", "--sync", shownDialog()})) << report("focus the save question");
        ASSERT_TRUE(tool({"key", "n"})) << report("No");
    }
    ASSERT_TRUE(program->waitForEnd(kSignalLimitMs)) << report("the end");
    EXPECT_EQ(program->exitCode(), 0) << report("the end");
}

// A saved document, File > Import from an editor file, a voice dragged onto Normal User 2 place 3, Escape:
// the title marks the document changed and Ctrl+W asks whether to save it (Cancel keeps the window); Ctrl+S
// saves it; another voice imported onto place 4 marks it again, and SIGTERM saves it to the document's own
// file. The next start with that file shows both voices in their places, and a look at them changes nothing.
TEST_F(StandaloneJourney, AnImportOntoAUserPlaceIsAnUnsavedChangeThatCtrlWAsksAboutAndSigtermSaves)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_TRUE(saveAs("Song.T5E"));
    const std::string song = home + "/Song.T5E";
    ASSERT_TRUE(program->waitUntil([&] { return access(song.c_str(), F_OK) == 0; }, kToolLimitMs))
        << report("the song saved");
    const std::string titled = "Song.T5E - " + kTitle;
    const std::string marked = "Song.T5E* - " + kTitle;
    ASSERT_TRUE(waitFor([&] { return titleOf(window) == titled; }, kToolLimitMs))
        << "title \"" << titleOf(window) << "\"" << report("the song's title");

    ASSERT_NO_FATAL_FAILURE(openImportView("import 1"));
    ASSERT_NO_FATAL_FAILURE(readImportFile(song, "import 1"));
    const std::string oldThird = userPlaceRow(3);
    ASSERT_FALSE(dragVoiceOntoUserPlace(import_view::kFirstSourceVoiceY, 3, "import 1").empty());
    ASSERT_TRUE(closeImportView("import 1"));
    EXPECT_TRUE(waitFor([&] { return titleOf(window) == marked; }, kToolLimitMs))
        << "title \"" << titleOf(window) << "\"" << report("the import's mark");

    // Ctrl+W asks before anything is lost; Cancel keeps the window and the mark.
    ASSERT_TRUE(tool({"windowfocus", "--sync", window})) << report("focus");
    ASSERT_TRUE(press("ctrl+w"));
    ASSERT_TRUE(showsDialogs(1, kToolLimitMs)) << "Ctrl+W asked nothing" << report("Ctrl+W");
    const std::string question = shownDialog();
    EXPECT_EQ(titleOf(question), kTitle) << report("the question's title");
    ASSERT_TRUE(tool({"windowfocus", "--sync", question})) << report("focus the question");
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(showsDialogs(0)) << report("Cancel");
    ASSERT_TRUE(isShown(window)) << report("Cancel: the window");
    EXPECT_EQ(titleOf(window), marked);

    const std::string unsaved = fileText(song);
    ASSERT_TRUE(tool({"windowfocus", "--sync", window})) << report("focus");
    ASSERT_TRUE(press("ctrl+s"));
    ASSERT_TRUE(program->waitUntil([&] { return fileText(song) != unsaved; }, kToolLimitMs))
        << report("Ctrl+S");
    ASSERT_TRUE(waitFor([&] { return titleOf(window) == titled; }, kToolLimitMs))
        << "title \"" << titleOf(window) << "\"" << report("the title after Ctrl+S");

    ASSERT_NO_FATAL_FAILURE(openImportView("import 2"));
    ASSERT_NO_FATAL_FAILURE(readImportFile(song, "import 2"));
    ASSERT_FALSE(dragVoiceOntoUserPlace(import_view::kSecondSourceVoiceY, 4, "import 2").empty());
    ASSERT_TRUE(closeImportView("import 2"));
    EXPECT_TRUE(waitFor([&] { return titleOf(window) == marked; }, kToolLimitMs))
        << "title \"" << titleOf(window) << "\"" << report("the second import's mark");
    // The places as the view shows them when it opens, no cursor on them.
    ASSERT_NO_FATAL_FAILURE(openImportView("after the imports"));
    const std::string third = userPlaceRow(3);
    const std::string fourth = userPlaceRow(4);
    ASSERT_TRUE(closeImportView("after the imports"));
    const std::string saved = fileText(song);
    ASSERT_NO_FATAL_FAILURE(endOnSigterm());
    EXPECT_EQ(fileNamedForTheEdits(), song) << program->err();
    EXPECT_NE(fileText(song), saved) << "SIGTERM did not write the document's file";

    // The next start: the places hold the voices imported, and looking at them marks nothing.
    ASSERT_NO_FATAL_FAILURE(startProgram({song}));
    ASSERT_TRUE(waitFor([&] { return titleOf(window) == titled; }, kStartLimitMs))
        << "title \"" << titleOf(window) << "\"" << report("the next start's title");
    ASSERT_NO_FATAL_FAILURE(openImportView("the next start"));
    EXPECT_TRUE(userPlaceRow(3) == third) << "place 3 does not hold the voice imported" << report("place 3");
    EXPECT_TRUE(userPlaceRow(3) != oldThird) << report("place 3");
    EXPECT_TRUE(userPlaceRow(4) == fourth) << "place 4 does not hold the voice imported" << report("place 4");
    ASSERT_TRUE(closeImportView("the next start"));
    (void)program->waitUntil([] { return false; }, 500);
    EXPECT_EQ(titleOf(window), titled) << report("a look at the import view");
    ASSERT_NO_FATAL_FAILURE(endOnSigterm());
    EXPECT_EQ(fileNamedForTheEdits(), "") << program->err();
}

} // namespace journey_test
