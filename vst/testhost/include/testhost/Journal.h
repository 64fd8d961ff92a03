#pragma once

#include <string>
#include <vector>

namespace TestHost
{

// The fixture journal of one test: a fresh temporary file that the fixture modules write to while this object
// lives (it sets TARNLOW_FIXTURE_JOURNAL and puts the former value back at the end, removing the file).
// Tests only: the environment is the process's.
class Journal
{
public:
    Journal();
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Every line written so far, in order.
    std::vector<std::string> lines() const;
    // The lines that begin with `prefix`, in order.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    // Empties the journal.
    void clear();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_former;
    bool m_hadFormer = false;
};

} // namespace TestHost
