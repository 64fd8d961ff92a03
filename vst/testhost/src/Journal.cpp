/*
 * Provides a temporary file whose path is published in an environment variable for as long as the
 * Journal lives, so that code reading the variable can append lines there. The lines are read back
 * from disk on each request, and the destructor restores the variable and deletes the file.
 */
#include "testhost/Journal.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "testhost/Fixture.h"

namespace TestHost
{

Journal::Journal()
{
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/tarnlow-journal.XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0)
    {
        // Only the created name is needed; readers and writers open the file themselves.
        close(fd);
        m_path = pattern;
    }
    if (const char* former = std::getenv(Fixture::kJournalVariable))
    {
        m_former = former;
        m_hadFormer = true;
    }
    // If no file could be made, the variable keeps its former value and lines() stays empty.
    if (!m_path.empty())
        setenv(Fixture::kJournalVariable, m_path.c_str(), 1);
}

Journal::~Journal()
{
    if (m_hadFormer)
        setenv(Fixture::kJournalVariable, m_former.c_str(), 1);
    else
        unsetenv(Fixture::kJournalVariable);
    if (!m_path.empty())
        unlink(m_path.c_str());
}

std::vector<std::string> Journal::lines() const
{
    std::vector<std::string> result;
    std::ifstream in(m_path);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::vector<std::string> Journal::linesStartingWith(const std::string& prefix) const
{
    std::vector<std::string> result;
    // An empty prefix matches each line.
    for (std::string& line : lines())
        if (line.compare(0, prefix.size(), prefix) == 0)
            result.push_back(std::move(line));
    return result;
}

void Journal::clear()
{
    // Truncates instead of deleting, so the published path stays valid.
    if (!m_path.empty())
        std::ofstream(m_path, std::ios::trunc);
}

} // namespace TestHost
