#pragma once
// What the plug-in's and the assistant's tests share: the plug-in bundle loaded into the test host against
// the fake editor server staged at the server's place, and readers of the fake's records.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fakeserver/FakeServerControl.h"
#include "platform/paths/InstallPaths.h"
#include "testhost/FakeServerRoot.h"
#include "testhost/PluginInstance.h"

namespace plugin_test_support
{

using Calls = std::vector<FakeServer::Call>;
using Lines = std::vector<std::string>;

// The ids of a few parameters the tests use (part 1 unless named otherwise).
inline constexpr Steinberg::Vst::ParamID kVolume = 50012000;
inline constexpr Steinberg::Vst::ParamID kPan = 50013000;
inline constexpr Steinberg::Vst::ParamID kCutoff = 50053000;
inline constexpr Steinberg::Vst::ParamID kAsgnFunc = 15001000;
inline constexpr Steinberg::Vst::ParamID kEditFlag = 219005000;

// An id's 16 bytes as 32 upper-case hexadecimal digits.
inline std::string idText(const Steinberg::TUID id)
{
    Steinberg::char8 text[33];
    Steinberg::FUID(id).toString(text);
    return text;
}

// Waits up to five seconds for the condition, checking every millisecond.
inline bool waitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The calls of one operation (of every server, or of one), in order.
inline Calls callsOf(FakeServer::IControl* control, const std::string& operation, int server = -1)
{
    Calls result;
    for (const FakeServer::Call& call : control->calls())
        if (call.operation == operation && (server < 0 || call.server == server))
            result.push_back(call);
    return result;
}

// The arguments of each call of one operation, in order.
inline Lines argumentsOf(FakeServer::IControl* control, const std::string& operation, int server = -1)
{
    Lines result;
    for (const FakeServer::Call& call : callsOf(control, operation, server))
        result.push_back(call.arguments);
    return result;
}

// The operations a server was called with, in order, leaving out those named in `except`.
inline Lines operationsOf(FakeServer::IControl* control, int server, const Lines& except = {})
{
    Lines result;
    for (const FakeServer::Call& call : control->calls())
        if (call.server == server && call.face == FakeServer::Face::EditorConnect &&
            std::find(except.begin(), except.end(), call.operation) == except.end())
            result.push_back(call.operation);
    return result;
}

// The ranges the tests use: 0 to 127 for the part parameters named above, 0 to 5 for Asgn Func, 0 to 1 for
// the edit flag; every other parameter has none.
inline FakeServer::Script scriptWithRanges()
{
    FakeServer::Script script;
    for (Steinberg::Vst::ParamID id : {kVolume, kPan, kCutoff})
        script.ranges[id] = {0, 127};
    script.ranges[kAsgnFunc] = {0, 5};
    script.ranges[kEditFlag] = {0, 1};
    return script;
}

// The plug-in bundle in the test host, against the fake server. Made on the GUI thread; each step answers
// whether it worked, with the reason in error().
class PluginOnTestHost
{
public:
    explicit PluginOnTestHost(unsigned extensions = TestHost::kAllExtensions,
                              TestHost::Identity identity = TestHost::Identity())
        : host(TestHost::Host::create(extensions, std::move(identity))), plugin(*host)
    {
    }

    // Loads the bundle, scripts the fake and makes the component and the controller.
    bool create(const FakeServer::Script& script = scriptWithRanges())
    {
        if (!root.valid())
            return fail(root.error());
        control = root.control();
        if (!control)
            return fail("the fake server cannot be opened");
        control->setScript(script);
        if (!plugin.load(Platform::Paths::pluginBundle()))
            return fail(plugin.error());
        return plugin.create() || fail(plugin.error());
    }
    // create, connect both ways, the component handler, and processing on at the sample rate.
    bool start(const FakeServer::Script& script = scriptWithRanges(), double sampleRate = 44100.0)
    {
        return create(script) && (plugin.connect() || fail(plugin.error())) &&
               (plugin.setComponentHandler() || fail(plugin.error())) &&
               (plugin.activate(sampleRate, 512) || fail(plugin.error()));
    }

    const std::string& error() const { return m_error; }

    TestHost::FakeServerRoot root;
    FakeServer::IControl* control = nullptr;
    Steinberg::IPtr<TestHost::Host> host;
    TestHost::PluginInstance plugin;

private:
    bool fail(const std::string& why)
    {
        m_error = why;
        return false;
    }
    std::string m_error;
};

// A temporary install tree, <folder>/prefix/, as an install leaves it but for the bundles, which a test
// copies in: its server library is a link to the fake at the server's place (the same file the control
// opened, so the same library when loaded). Made while a TestHost::FakeServerRoot is in place; removed with
// all in <folder> at its end.
class FakeInstallTree
{
public:
    FakeInstallTree()
    {
        namespace fs = std::filesystem;
        std::string folder = (fs::temp_directory_path() / "tarnlow-tree.XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return;
        m_folder = folder;
        std::error_code error;
        fs::create_directories(supportFolder(), error);
        if (!error)
            fs::create_symlink(fs::canonical(Platform::Paths::serverLibrary(), error),
                               supportFolder() / "libvst_tarnlow_vstserver.so.1", error);
        m_valid = !error;
    }
    ~FakeInstallTree()
    {
        std::error_code error;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, error);
    }
    FakeInstallTree(const FakeInstallTree&) = delete;
    FakeInstallTree& operator=(const FakeInstallTree&) = delete;

    bool valid() const { return m_valid; }
    // The temporary folder, which holds the tree and whatever else a test puts beside it.
    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path prefix() const { return m_folder / "prefix"; }
    std::filesystem::path supportFolder() const { return prefix() / "lib" / "korvel-vst" / "Tarnlow AB"; }
    // A copy of a staged bundle (its real files) at <prefix>/<place>; the copy's path.
    std::filesystem::path copyBundle(const std::string& staged, const std::filesystem::path& place) const
    {
        namespace fs = std::filesystem;
        const fs::path bundle = prefix() / place;
        fs::create_directories(bundle.parent_path());
        fs::copy(fs::canonical(staged), bundle, fs::copy_options::recursive);
        return bundle;
    }

private:
    std::filesystem::path m_folder;
    bool m_valid = false;
};

} // namespace plugin_test_support
