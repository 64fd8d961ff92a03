// The staged program given a file far larger than any editor file: it refuses the file with a message,
// without reading it into memory, and goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths/InstallPaths.h"
#include "platform/testsupport/ChildProcess.h"

namespace huge_file_test
{

constexpr int kStartLimitMs = 180000;
constexpr int kEndLimitMs = 60000;

// The peak resident memory of a running process in bytes (its VmHWM), or -1.
long long peakMemory(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

// A folder of its own, removed afterwards.
class Folder
{
public:
    Folder()
    {
        char pattern[] = "/tmp/tarnlow-huge-XXXXXX";
        if (::mkdtemp(pattern))
            m_path = pattern;
    }
    ~Folder()
    {
        if (!m_path.empty())
            (void)std::system(("rm -rf '" + m_path + "'").c_str());
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The bound is on the whole program's peak, highest in the sanitizer build (just over 600 MB there), and far
// below the file's 3 GB: the file is never read into memory.
TEST(StandaloneHugeFile, A3GBFileIsRefusedWithAMessageAndThePeakMemoryStaysUnder650MB)
{
    Folder home;
    ASSERT_FALSE(home.path().empty());
    const std::string file = home.path() + "/Huge.T5E";
    {
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Sparse: 3 GB that take no room on the disk, and read as zeros.
        ASSERT_EQ(::ftruncate(fd, 3000000000LL), 0);
        ::close(fd);
    }
    for (const char* folder : {"/.config", "/runtime"})
        ASSERT_EQ(::mkdir((home.path() + folder).c_str(), 0700), 0);

    std::vector<std::string> environment{"HOME=" + home.path(),
                                         "XDG_CONFIG_HOME=" + home.path() + "/.config",
                                         "XDG_RUNTIME_DIR=" + home.path() + "/runtime",
                                         "TARNLOW_ROOT=" + ::Platform::Paths::root(),
                                         "QT_QPA_PLATFORM=offscreen",
                                         "TARNLOW_SIMULATED_INSTRUMENT=A"};
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    TestSupport::ChildProcess program;
    ASSERT_TRUE(program.start({::Platform::Paths::standaloneProgram(), file}, environment));
    const std::string refusal = "!!! \"" + file +
                                "\" was not opened: the file is 2.8 GB long, more than any editor file (at "
                                "most 32 MB).";
    ASSERT_TRUE(
        program.waitUntil([&] { return program.err().find(refusal) != std::string::npos; }, kStartLimitMs))
        << program.how() << "\nstdout:\n"
        << program.out() << "\nstderr:\n"
        << program.err();
    const long long peak = peakMemory(program.pid());
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 650LL * 1000 * 1000) << "peak resident memory " << peak / (1000 * 1000) << " MB";

    // The program goes on with its document, and ends as ever on SIGTERM.
    EXPECT_TRUE(program.alive());
    program.signal(SIGTERM);
    ASSERT_TRUE(program.waitForEnd(kEndLimitMs)) << program.err();
    EXPECT_TRUE(program.exitedNormally());
    EXPECT_EQ(program.exitCode(), 0) << program.err();
}

} // namespace huge_file_test
