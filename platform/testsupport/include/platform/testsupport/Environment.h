#pragma once

#include <optional>
#include <string>

#include "platform/testsupport_export.h"

namespace TestSupport
{

// Sets (or, with no value, removes) an environment variable for the life of the object and puts the former
// value back afterwards. Tests only: the environment is the process's, so no other thread may read it
// meanwhile.
class TESTSUPPORT_EXPORT ScopedEnvironment
{
public:
    ScopedEnvironment(std::string name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_former;
};

// The staged install tree the tests load from: TARNLOW_ROOT as CTest sets it; empty when unset.
TESTSUPPORT_EXPORT std::string stagedRoot();

// The number of times text occurs in haystack.
TESTSUPPORT_EXPORT int occurrences(const std::string& haystack, const std::string& text);

} // namespace TestSupport
