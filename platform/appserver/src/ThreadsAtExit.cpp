// A test mode of every program that links the application server: with TARNLOW_TEST_THREADS_AT_EXIT naming a
// file, the program writes there, as it exits (from a static object's destructor, after main has returned
// and the objects made since have gone), one line for every thread of the process other than the exiting
// one: its id and its name. An empty file: no thread was left. The threads already there when the program's
// static objects are made are not the program's and are not listed; nor, in a thread-sanitized build, is the
// sanitizer's own background thread, which its runtime starts at the program's first thread start, just
// before that thread (so it has the lowest id of the threads started since), and keeps to the end.
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace threads_at_exit
{

class Report
{
public:
    Report()
    {
        if (const char* path = std::getenv("TARNLOW_TEST_THREADS_AT_EXIT"))
        {
            m_path = path;
            m_before = others({});
        }
    }
    ~Report()
    {
        if (m_path.empty())
            return;
        // A thread just joined may still be listed for a moment while the kernel takes it down (a join
        // returns before the kernel has removed the thread): the list is taken again for at most 200 ms
        // until it is empty. A thread that still runs stays on it.
        std::string lines = others(m_before);
        for (int round = 0; round < 200 && !lines.empty(); ++round)
        {
            timespec pause{0, 1000000};
            (void)nanosleep(&pause, nullptr);
            lines = others(m_before);
        }
        if (std::FILE* out = std::fopen(m_path.c_str(), "w"))
        {
            std::fputs(lines.c_str(), out);
            std::fclose(out);
        }
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

private:
    // One line for every thread but the calling one and those listed in before: its id and its name.
    static std::string others(const std::string& before)
    {
        std::string lines;
        const long self = static_cast<long>(syscall(SYS_gettid));
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks)
            return lines;
        while (const dirent* entry = readdir(tasks))
        {
            const std::string id = entry->d_name;
            if (id.empty() || id[0] == '.' || std::strtol(id.c_str(), nullptr, 10) == self)
                continue;
            std::string name;
            if (std::FILE* comm = std::fopen(("/proc/self/task/" + id + "/comm").c_str(), "r"))
            {
                char buffer[64] = {};
                if (std::fgets(buffer, sizeof buffer, comm))
                    name = buffer;
                std::fclose(comm);
            }
            if (!name.empty() && name.back() == '\n')
                name.pop_back();
            // Gone between the listing and the read of its name: not left.
            const std::string line = id + " " + name + "\n";
            if (!name.empty() && ("\n" + before).find("\n" + line) == std::string::npos)
                lines += line;
        }
        closedir(tasks);
#if defined(__SANITIZE_THREAD__)
        lines = withoutFirstStarted(lines);
#endif
        return lines;
    }

    // The lines without the one of the lowest thread id.
    static std::string withoutFirstStarted(const std::string& lines)
    {
        std::size_t first = std::string::npos;
        long lowest = 0;
        for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1)
        {
            const long id = std::strtol(lines.c_str() + at, nullptr, 10);
            if (first == std::string::npos || id < lowest)
            {
                first = at;
                lowest = id;
            }
        }
        if (first == std::string::npos)
            return lines;
        std::string rest = lines;
        rest.erase(first, lines.find('\n', first) + 1 - first);
        return rest;
    }

    std::string m_path;
    std::string m_before; // the threads there before the program's own code ran
};

const Report g_report;

} // namespace threads_at_exit
