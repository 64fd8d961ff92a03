#pragma once
// Tests of file permissions run their case as an ordinary user: the tests run as root in CI, where the modes
// of files and folders refuse nothing.

#include <string>

namespace TestSupport
{

// Makes the calling process an ordinary user's for good. Run as root, it gives `folder` and everything in it
// to the user "nobody" (the case's files are that user's own), then takes that user's ids: no groups, its
// group, its user, for every thread. There is no way back, so only a child process calls it (a death test's,
// which the test program starts afresh, or a fork of a program without threads). Run by an ordinary user it
// changes nothing. Answers "" once the process is an ordinary user's, else why it is not.
std::string becomeAnOrdinaryUser(const std::string& folder);

} // namespace TestSupport
