// A test mode of every program that links the application server: with TARNLOW_TEST_THREADS_AT_EXIT naming a
// file, the program writes there, as it exits (from a static object's destructor, after main has returned
// and the objects made since have gone), one line for every thread of the process other than the exiting
// one: its id and its name. An empty file: no thread was left.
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
            m_path = path;
    }
    ~Report()
    {
        if (m_path.empty())
            return;
        // A thread just joined may still be listed for a moment while the kernel takes it down (a join
        // returns before the kernel has removed the thread): the list is taken again for at most 200 ms
        // until it is empty. A thread that still runs stays on it.
        std::string lines = others();
        for (int round = 0; round < 200 && !lines.empty(); ++round)
        {
            timespec pause{0, 1000000};
            (void)nanosleep(&pause, nullptr);
            lines = others();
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
    // One line for every thread but the calling one: its id and its name.
    static std::string others()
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
            if (!name.empty())
                lines += id + " " + name + "\n";
        }
        closedir(tasks);
        return lines;
    }

    std::string m_path;
};

const Report g_report;

} // namespace threads_at_exit
