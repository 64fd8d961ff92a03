/*
 * Probes what the program depends on before it starts: a display for Qt and an instrument on the
 * ALSA sequencer. displayReachable takes the names from platformCandidates in order and stops at
 * the first that needs no display or whose socket answers the probe. The environment and the probe
 * are passed in as functions, with processEnvironment and socketAccepts as the real ones.
 * findInstrumentOnAlsa walks the sequencer's clients and ports separately from this and leaves the
 * judgement of each name to namesInstrument.
 */
#include "StartupChecks.h"

#include <alsa/asoundlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace StartupChecks
{

namespace startup_checks
{

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool needsX(const std::string& platform)
{
    return platform == "xcb";
}

bool needsWayland(const std::string& platform)
{
    // A prefix test, so variants such as "wayland-egl" count too.
    return startsWith(platform, "wayland");
}

// ":0", ":1.0" and "unix:0" are local displays with a socket in /tmp/.X11-unix; anything else (another host,
// a launcher's socket path) is taken as reachable.
bool xReachable(const Environment& environment, const SocketProbe& probe)
{
    const char* display = environment("DISPLAY");
    if (!display || !*display)
        return false;
    std::string text = display;
    // Four characters go, not five, so the colon stays: "unix:0" becomes ":0" and passes the test
    // below.
    if (startsWith(text, "unix:"))
        text = text.substr(4);
    if (text.empty() || text.front() != ':')
        return true;
    // The display number lies between the colon and an optional screen suffix: in ":1.0" the dot
    // is at 2, so one character is taken from position 1, giving "1".
    const std::string number =
        text.substr(1, text.find('.') == std::string::npos ? std::string::npos : text.find('.') - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::string socket = "/tmp/.X11-unix/X" + number;
    // An X server may listen on the abstract name, the file or both, so either one is enough.
    return probe("@" + socket) || probe(socket);
}

bool waylandReachable(const Environment& environment, const SocketProbe& probe)
{
    const char* name = environment("WAYLAND_DISPLAY");
    if (!name || !*name)
        return false;
    if (name[0] == '/')
        return probe(name);
    // A relative display name means something only under an absolute runtime folder; without one
    // there is no socket to try.
    const char* runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return false;
    return probe(std::string(runtime) + "/" + name);
}

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

} // namespace startup_checks
using startup_checks::needsWayland;
using startup_checks::needsX;
using startup_checks::quietAlsa;
using startup_checks::waylandReachable;
using startup_checks::xReachable;

const char* processEnvironment(const char* name)
{
    // The string belongs to the environment, so it has to be read or copied before that variable
    // is changed.
    return std::getenv(name);
}

bool socketAccepts(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be strictly shorter than the buffer, which leaves room for the terminating
    // zero of a file path.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    // An abstract name is delimited by its length alone, and a zero counted at its end would name
    // a different socket; a file path counts its zero. "/tmp/.X11-unix/X0" has 17 characters and
    // adds 18 bytes, while its "@" form has 18 and adds just those.
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (path.front() == '@')
        address.sun_path[0] = '\0';
    else
        length += 1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting, rather than looking for the file, tells a listening server from a socket file
    // left behind by one that has ended.
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return connected;
}

std::vector<std::string> platformCandidates(const std::vector<std::string>& arguments,
                                            const Environment& environment)
{
    std::string chosen;
    // Starts after the program's path and stops before the last argument, so an option without a
    // value is ignored. A later option replaces an earlier one.
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-platform" || arguments[i] == "--platform")
            chosen = arguments[i + 1];
    if (chosen.empty())
        if (const char* variable = environment("QT_QPA_PLATFORM"))
            chosen = variable;
    std::vector<std::string> candidates;
    std::size_t at = 0;
    // For "wayland;xcb" the first pass ends at 7 and the second starts at 8. After a trailing ';'
    // the position equals the size, where substr still gives an empty entry, which is skipped.
    while (at <= chosen.size() && !chosen.empty())
    {
        const std::size_t end = chosen.find(';', at);
        std::string entry = chosen.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // "name:options": the options do not change the platform.
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty())
            candidates.push_back(entry);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    // Also reached when the chosen text held nothing but separators or options.
    if (candidates.empty())
    {
        const char* session = environment("XDG_SESSION_TYPE");
        if (session && std::strcmp(session, "wayland") == 0)
            candidates.push_back("wayland");
        candidates.push_back("xcb");
    }
    return candidates;
}

bool displayReachable(const std::vector<std::string>& arguments, const Environment& environment,
                      const SocketProbe& probe)
{
    for (const std::string& platform : platformCandidates(arguments, environment))
    {
        if (needsX(platform))
        {
            if (xReachable(environment, probe))
                return true;
        }
        else if (needsWayland(platform))
        {
            if (waylandReachable(environment, probe))
                return true;
        }
        else
        {
            return true;
        }
    }
    return false;
}

bool namesInstrument(const std::string& name)
{
    // "[KORVEL ]Tarnlow <A|B>[ <number>][ MIDI <1-5>| Port<1-5>]", read from the front.
    std::size_t at = 0;
    // Moves the position on only after a full match, so a failed attempt leaves it for the next
    // alternative and it never passes the end of the name.
    const auto take = [&](const char* text)
    {
        const std::size_t length = std::strlen(text);
        if (name.compare(at, length, text) != 0)
            return false;
        at += length;
        return true;
    };
    const auto portDigit = [&]
    {
        if (at < name.size() && name[at] >= '1' && name[at] <= '5')
        {
            ++at;
            return true;
        }
        return false;
    };
    (void)take("KORVEL ");
    if (!take("Tarnlow ") || at >= name.size() || (name[at] != 'A' && name[at] != 'B'))
        return false;
    ++at;
    // The digit is checked before the space is consumed: in "Tarnlow A MIDI 1" the space belongs
    // to " MIDI " and must still be there for the match below.
    if (at + 1 < name.size() && name[at] == ' ' && std::isdigit(static_cast<unsigned char>(name[at + 1])))
    {
        ++at;
        while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])))
            ++at;
    }
    if (at == name.size())
        return true;
    if (!(take(" MIDI ") || take(" Port")) || !portDigit())
        return false;
    // Anything left over refuses the name: "Tarnlow A MIDI 12" stops after the 1 with the 2
    // unread.
    return at == name.size();
}

std::optional<std::string> findInstrumentOnAlsa()
{
    // The handler is global to the library, so it is put back to the default at the end, whether
    // or not the sequencer opened.
    snd_lib_error_set_handler(&quietAlsa);
    snd_seq_t* sequencer = nullptr;
    std::optional<std::string> found;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) == 0)
    {
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        snd_seq_client_info_malloc(&client);
        snd_seq_port_info_malloc(&port);
        // The query looks for the next client above the given number, so -1 starts before the
        // first; the ports below are walked in the same way.
        snd_seq_client_info_set_client(client, -1);
        while (!found && snd_seq_query_next_client(sequencer, client) >= 0)
        {
            const char* clientName = snd_seq_client_info_get_name(client);
            const std::string name = clientName ? clientName : "";
            if (namesInstrument(name))
            {
                found = name;
                break;
            }
            snd_seq_port_info_set_client(port, snd_seq_client_info_get_client(client));
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(sequencer, port) >= 0)
            {
                const char* portName = snd_seq_port_info_get_name(port);
                if (portName && namesInstrument(portName))
                {
                    // A match on a port still answers with the client's name. The break leaves
                    // only the port loop; the outer loop ends because found now holds a value,
                    // even if that name is empty.
                    found = name;
                    break;
                }
            }
        }
        snd_seq_port_info_free(port);
        snd_seq_client_info_free(client);
        snd_seq_close(sequencer);
    }
    snd_lib_error_set_handler(nullptr);
    return found;
}

} // namespace StartupChecks
