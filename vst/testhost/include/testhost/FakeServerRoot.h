#pragma once

#include <string>

#include "fakeserver/FakeServerControl.h"

namespace TestHost
{

// An install tree for the runs that use the fake editor server: a temporary folder that mirrors the staged
// tree (every entry a link to the staged one) except that the server library's place holds the fake
// (libvst_tarnlow_vstserver_fake.so of the support folder). While the object lives, TARNLOW_ROOT points at
// it, so a plug-in that opens the server library opens the fake; the former value comes back at the end and
// the folder is removed.
//
// control() opens the fake from the server library's place (the same library the plug-in opens) and resets
// it; the library stays open until the object ends. Tests only: the environment is the process's.
class FakeServerRoot
{
public:
    FakeServerRoot();
    ~FakeServerRoot();
    FakeServerRoot(const FakeServerRoot&) = delete;
    FakeServerRoot& operator=(const FakeServerRoot&) = delete;

    // False when the staged tree or the fake was missing or the folder could not be made; error() says why.
    bool valid() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::string& root() const { return m_root; }

    // Null when the fake cannot be opened.
    FakeServer::IControl* control();

private:
    std::string m_root;
    std::string m_error;
    std::string m_formerRoot;
    bool m_hadFormerRoot = false;
    void* m_library = nullptr;
    FakeServer::IControl* m_control = nullptr;
};

} // namespace TestHost
