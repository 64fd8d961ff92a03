/*
 * Builds a temporary mirror of the installed tree in which the server library's place is taken by
 * a link to the fake library, and points TARNLOW_ROOT at it. The constructor resolves the paths,
 * mirrors the tree and only then changes the environment. control() loads the library on demand
 * and keeps the pointer it hands out. The destructor closes the library, restores the environment
 * and deletes the mirror.
 */
#include "testhost/FakeServerRoot.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/paths/DynamicLibrary.h"
#include "platform/paths/InstallPaths.h"

namespace TestHost
{

namespace fs = std::filesystem;

namespace fake_server_root
{

// Looked up in the support folder, which has to hold it before a FakeServerRoot is constructed.
constexpr const char* kFakeLibrary = "libvst_tarnlow_vstserver_fake.so";

// Mirrors `from` into `to` by links, except along `part` .. `end`: there it makes real folders and puts a
// link to `file` at the last part.
void mirror(const fs::path& from, const fs::path& to, fs::path::iterator part, fs::path::iterator end,
            const fs::path& file, std::error_code& error)
{
    fs::create_directories(to, error);
    if (error)
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error))
    {
        // The entry on the route is left out here because a real folder or the fake link takes its
        // name below. A link made now would make that later step fail on an existing name.
        if (entry.path().filename() == *part)
            continue;
        fs::create_symlink(entry.path(), to / entry.path().filename(), error);
        if (error)
            return;
    }
    error.clear();
    const fs::path name = *part;
    // With a relative path of a/b.so the first call links all but `a` and recurses, and the second
    // links all but b.so and then puts the fake there. The path needs at least one part, since
    // *part is read before this test.
    if (std::next(part) == end)
        fs::create_symlink(file, to / name, error);
    else
        mirror(from / name, to / name, std::next(part), end, file, error);
}

} // namespace fake_server_root
using fake_server_root::kFakeLibrary;
using fake_server_root::mirror;

FakeServerRoot::FakeServerRoot()
{
    const fs::path stage = fs::path(Platform::Paths::root()).lexically_normal();
    const fs::path fake = fs::path(Platform::Paths::supportFolder()) / kFakeLibrary;
    const fs::path relative = fs::path(Platform::Paths::serverLibrary()).lexically_relative(stage);
    if (!fs::exists(fake))
    {
        m_error = "the fake server is not staged at " + fake.string();
        return;
    }
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/tarnlow-fakeroot.XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data()))
    {
        m_error = "cannot make a temporary folder";
        return;
    }
    // Set before mirroring, so the destructor also removes a tree that was only half built.
    m_root = pattern;
    std::error_code error;
    mirror(stage, m_root, relative.begin(), relative.end(), fake, error);
    if (error)
    {
        m_error = "cannot mirror " + stage.string() + ": " + error.message();
        return;
    }
    // The former value is saved only once the mirror stands. After an earlier failure the variable
    // was never changed, and the destructor leaves it alone.
    if (const char* former = std::getenv("TARNLOW_ROOT"))
    {
        m_formerRoot = former;
        m_hadFormerRoot = true;
    }
    setenv("TARNLOW_ROOT", m_root.c_str(), 1);
}

FakeServerRoot::~FakeServerRoot()
{
    if (m_library)
        Platform::closeLibrary(m_library);
    if (!m_root.empty())
    {
        if (m_hadFormerRoot)
            setenv("TARNLOW_ROOT", m_formerRoot.c_str(), 1);
        else if (valid())
            unsetenv("TARNLOW_ROOT");
        std::error_code error;
        // Removes the links, never what they point at.
        fs::remove_all(m_root, error);
    }
}

FakeServer::IControl* FakeServerRoot::control()
{
    // Later calls return the same pointer without a reload or another reset, so state set through
    // it survives between calls.
    if (m_control || !valid())
        return m_control;
    void* symbol = Platform::loadLibrarySymbol(Platform::Paths::serverLibrary(), FakeServer::kGetControlName,
                                               &m_library);
    if (!symbol)
        return nullptr;
    m_control = reinterpret_cast<FakeServer::GetControlFunction>(symbol)();
    m_control->reset();
    return m_control;
}

} // namespace TestHost
