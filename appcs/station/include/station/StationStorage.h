#pragma once
// ContSrv::StationStorage: the station server's services for the instrument's own storage: mounting
// network shares, listing hosts and shares, measuring and formatting storage devices.
//
// Every tool runs through one command runner (see CommandRunner.h): the inert runner until the
// owner installs another, so a station server built by the editor starts no tool at all; there a
// format answers ContRes_DoNothing, except for the internal device, which answers Success without
// being touched (a factory load formats it first).
//
// Mount points: a share is mounted on a folder under the caller's mount root named by
// ContSrv::Netpath from host and share only, so neither the user name nor the password is ever
// part of a path. The folder is made with mode 0700 (the process's mask is never touched). The
// service keeps mount point -> user, host and share in memory; remount and unmount act only on
// mount points this object made, and credentials reach the mount tool only through a 0600 file in
// a private directory, removed when the tool has run.
//
// Ownership: owns the share browser with its login store, and the runner installed by the owner.
// Threads: the share listings run on the content server's save and load thread, mounts and
// capacity queries on request threads; the mount table has its own mutex (never held while a tool
// runs), the login store the browser's. Failures are content result codes.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "appcs/krvappcs_export.h"
#include "contsrv/StorageDevice.h"
#include "station/CommandRunner.h"
#include "station/ShareBrowser.h"

namespace ContSrv
{

class CommandOutput;

class KRVAPPCS_EXPORT StationStorage
{
public:
    // The tools, looked up in the system folders by the runner.
    static constexpr const char* MountTool = "mount";
    static constexpr const char* UnmountTool = "umount";
    static constexpr const char* DiskFreeTool = "df";
    // Lines of the disk-free output are read at most this long.
    static constexpr std::size_t MaxDfLine = 256;

    struct ShareMount
    {
        std::string user;
        std::string host;
        std::string share;
    };

    StationStorage();
    ~StationStorage();
    StationStorage(const StationStorage&) = delete;
    StationStorage& operator=(const StationStorage&) = delete;

    // Installs the runner every tool goes through from now on (owned); before the first request.
    void setCommandRunner(std::unique_ptr<CommandRunner> runner);
    // Whether the installed runner starts tools at all.
    bool startsCommands() const;
    NetBrowser& getShareBrowser() { return m_browser; }

    unsigned int mountSharedDirectory(const std::string& host, const std::string& share,
                                      const std::string& mountRoot, const std::string& user,
                                      const std::string& password);
    unsigned int execureMountSharedDirectoryCommand(const std::string& host, const std::string& share,
                                                    const std::string& mountPoint, const std::string& user,
                                                    const std::string& password);
    unsigned int remountSharedDirectory(const std::string& mountPoint);
    unsigned int unmountSharedDirectory(const std::string& host, const std::string& share,
                                        const std::string& mountRoot);
    unsigned int getHostList(std::vector<std::string>& hosts);
    unsigned int getSharedDirectoryList(const std::string& host, const std::string& user,
                                        const std::string& password, std::vector<std::string>& shares);
    unsigned int getStorageDeviceCapacity(const std::string& directory, unsigned int& first,
                                          unsigned int& second);
    unsigned int executeStorageDeviceFormat(const std::string& devicePath, const std::string& mountPath,
                                            const std::string& label, StorageDevice::_FileSystem fileSystem);

    // The first two numbers after the first blank of a disk-free line that ends with `path`.
    static unsigned int takeoutSizeFromDfCommandResult(const std::string& text, const std::string& path,
                                                       unsigned int& first, unsigned int& second);
    // Exactly the two lines "creating lame upcase table" and "creating lame lowcase table".
    static unsigned int checkMouontCommandResult(CommandOutput* file);

    // The mount point of host and share under the root (empty when the names cannot make one).
    static std::string mountPointOf(const std::string& mountRoot, const std::string& host,
                                    const std::string& share);
    std::optional<ShareMount> getMount(const std::string& mountPoint) const;

private:
    // The runner the services use: forwards to the installed one.
    class InstalledRunner : public CommandRunner
    {
    public:
        CommandStatus run(const CommandLine& line) override;
        bool startsCommands() const override;
        std::atomic<CommandRunner*> target{nullptr};
    };
    void forget(const std::string& mountPoint);

    InstalledRunner m_runner;
    InertRunner m_inert;
    std::unique_ptr<CommandRunner> m_installed;
    SambaBrowser m_browser;
    // Guards m_mounts.
    mutable std::mutex m_mountMutex;
    std::map<std::string, ShareMount> m_mounts;
};

} // namespace ContSrv
