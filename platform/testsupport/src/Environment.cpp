#include "platform/testsupport/Environment.h"

#include <cstdlib>

namespace TestSupport
{

namespace testsupport_environment
{

// A test program started by hand, outside CTest, gets what CTest would give it: Qt without a display, the
// MIDI loopback and the staged install tree. Values already set are kept.
const bool g_defaults = []
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TARNLOW_MIDI_DRIVER", "loopback", 0);
    setenv("TARNLOW_ROOT", TARNLOW_TEST_STAGE_DIR, 0);
    return true;
}();

} // namespace testsupport_environment

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value)
    : m_name(std::move(name))
{
    if (const char* former = std::getenv(m_name.c_str()))
        m_former = former;
    if (value)
        setenv(m_name.c_str(), value->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_former)
        setenv(m_name.c_str(), m_former->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

std::string stagedRoot()
{
    const char* root = std::getenv("TARNLOW_ROOT");
    return root ? root : "";
}

int occurrences(const std::string& haystack, const std::string& text)
{
    if (text.empty())
        return 0;
    int count = 0;
    for (std::size_t at = haystack.find(text); at != std::string::npos;
         at = haystack.find(text, at + text.size()))
        ++count;
    return count;
}

} // namespace TestSupport
