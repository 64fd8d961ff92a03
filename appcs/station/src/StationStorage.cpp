/*
 * Mounts and unmounts network shares, keeps a table of the mounts it made, and runs tools to read
 * disk space and to format devices. The tools run through m_runner, a fixed object that passes
 * each command on to the runner installed at the time. A mount checks its values, makes the
 * folder, records the entry and then starts the tool; if the tool fails, entry and folder are
 * taken back. Remounting and unmounting work only on recorded mount points. The mutex guards
 * single accesses to the table and is not held while a tool runs.
 */
#include "station/StationStorage.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "contsrv/ContentTypes.h"
#include "contsrv/Netpath.h"
#include "contsrv/Result.h"
#include "contsrv/Utility.h"
#include "station/ShellCommand.h"
#include "station/StorageFormat.h"

namespace ContSrv
{

namespace station_storage
{

// Opens the folder, reads one entry and closes it again.
bool opensAsDirectory(const std::string& path)
{
    // Used after a mount as proof that the folder can really be read, which the exit code of the
    // tool alone does not show.
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr)
        return false;
    // The entry "." counts too where the file system lists it, so a share without files can still
    // pass.
    const bool hasEntry = ::readdir(directory) != nullptr;
    // closedir stands first in the condition, so the folder is closed even when it had no entry.
    return ::closedir(directory) == 0 && hasEntry;
}

// Whether something is mounted on the folder: it lies on another device than its parent.
bool isMounted(const std::string& path, unsigned int& result)
{
    struct stat self
    {
    }, parent{};
    // At the root of a mounted file system ".." leads to the folder outside it. The two device
    // numbers therefore differ when something is mounted, and agree for a plain folder.
    const std::string above = path + "/..";
    if (::stat(path.c_str(), &self) != 0 || ::stat(above.c_str(), &parent) != 0)
    {
        // False has two meanings: not mounted, or not known because stat failed. The caller tells
        // them apart by `result`, which is success only in the first case.
        result = Utility::getError(ContRes_MountError);
        return false;
    }
    result = ContRes_Success;
    return self.st_dev != parent.st_dev;
}

// Finds the next run of digits from `at` on and leaves `at` just behind it, so repeated calls walk
// through the columns. In " 1000 200" the first call gives 1000 and sets `at` to 5, the second
// gives 200. Without a further digit `value` is unchanged and `at` is npos.
unsigned int readNumber(const std::string& text, std::size_t& at, unsigned int& value)
{
    at = text.find_first_of("0123456789", at);
    if (at == std::string::npos)
        return ContRes_DoNothing;
    const std::size_t end = text.find_first_not_of("0123456789", at);
    const std::string digits = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // A count beyond 32 bits is held at the largest one rather than wrapped round to a small one.
    const unsigned long long number = digits.size() > 10 ? ~0ull : std::strtoull(digits.c_str(), nullptr, 10);
    // More than ten digits are taken as too large without being parsed; ten digits reach at most
    // 9999999999, which fits 64 bits. So 4294967296 is held at 4294967295.
    value = number > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned int>(number);
    at = end == std::string::npos ? text.size() : end;
    return ContRes_Success;
}

} // namespace station_storage
using station_storage::isMounted;
using station_storage::opensAsDirectory;
using station_storage::readNumber;

CommandStatus StationStorage::InstalledRunner::run(const CommandLine& line)
{
    // The pointer is read once into a local, so the test and the call see the same runner even if
    // another one is installed in between. With no target the caller gets a default status.
    CommandRunner* runner = target.load();
    return runner != nullptr ? runner->run(line) : CommandStatus{};
}

bool StationStorage::InstalledRunner::startsCommands() const
{
    CommandRunner* runner = target.load();
    return runner != nullptr && runner->startsCommands();
}

// The browser is bound to m_runner and not to a particular runner, so a runner installed later
// reaches it without the browser being built again.
StationStorage::StationStorage() : m_browser(m_runner)
{
    // From the start the target is the inert runner, so commands have a receiver before any real
    // runner is installed.
    m_runner.target = &m_inert;
}

StationStorage::~StationStorage() = default;

void StationStorage::setCommandRunner(std::unique_ptr<CommandRunner> runner)
{
    // The target is switched before m_installed takes the new runner, because that assignment
    // destroys the old one. In the other order the target would for a moment point to a deleted
    // runner. A null runner switches back to the inert one.
    m_runner.target = runner ? runner.get() : &m_inert;
    m_installed = std::move(runner);
}

bool StationStorage::startsCommands() const
{
    return m_runner.startsCommands();
}

// Derives the folder of a share from host and share name, without user or password. Mounting and
// unmounting both use it, and its result is the key of the mount table, so the two must get the
// same string for the same share. An empty string means that no name could be made.
std::string StationStorage::mountPointOf(const std::string& mountRoot, const std::string& host,
                                         const std::string& share)
{
    std::string name;
    if (Netpath::generate("", "", host.c_str(), share.c_str(), name) != 0)
        return {};
    std::string path = mountRoot;
    // The roots "/mnt" and "/mnt/" give the same path, and thus the same table key.
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}

std::optional<StationStorage::ShareMount> StationStorage::getMount(const std::string& mountPoint) const
{
    std::lock_guard<std::mutex> lock(m_mountMutex);
    const auto found = m_mounts.find(mountPoint);
    if (found == m_mounts.end())
        return std::nullopt;
    // A copy is returned, so the caller can use it after the lock is gone and while the entry is
    // being erased.
    return found->second;
}

void StationStorage::forget(const std::string& mountPoint)
{
    std::lock_guard<std::mutex> lock(m_mountMutex);
    // Erasing an entry that is not there does nothing, so no check is needed before the call.
    m_mounts.erase(mountPoint);
}

unsigned int StationStorage::mountSharedDirectory(const std::string& host, const std::string& share,
                                                  const std::string& mountRoot, const std::string& user,
                                                  const std::string& password)
{
    // Host and share become part of a command argument and of a path, so they are checked before
    // either is built.
    if (!CommandValue::isHost(host) || !CommandValue::isShare(share) ||
        !CommandValue::isAbsolutePath(mountRoot))
        return ContRes_InvalidParameter;
    std::string userName = user;
    std::string secret = password;
    // If either value is missing, both are replaced by the stored login, so a given user is not
    // paired with another user's password. Without a stored login the given values go on to the
    // check below.
    if (userName.empty() || secret.empty())
    {
        if (const std::optional<NetBrowser::LoginEntry> entry = m_browser.getLoginEntry(host))
        {
            userName = entry->userName;
            secret = entry->password;
        }
    }
    if (!CommandValue::isCredential(userName) || !CommandValue::isCredential(secret))
        return ContRes_InvalidParameter;
    const std::string mountPoint = mountPointOf(mountRoot, host, share);
    if (mountPoint.empty())
        return ContRes_InvalidParameter;

    // mkdir also fails when the folder exists, so a share that is already mounted is not mounted a
    // second time. This happens before the table is changed, so the existing entry stays as it is.
    // Only the owner gets access to the new folder.
    if (::mkdir(mountPoint.c_str(), 0700) != 0)
        return Utility::getError(ContRes_MakeDirError);
    {
        std::lock_guard<std::mutex> lock(m_mountMutex);
        // The password is not kept in the entry; a remount asks the browser for the login again.
        m_mounts[mountPoint] = ShareMount{userName, host, share};
    }
    const unsigned int result = execureMountSharedDirectoryCommand(host, share, mountPoint, userName, secret);
    if (result != ContRes_Success)
    {
        // Takes back both steps made above. rmdir removes only an empty folder, so it cannot
        // delete files.
        forget(mountPoint);
        (void)::rmdir(mountPoint.c_str());
    }
    return result;
}

unsigned int StationStorage::execureMountSharedDirectoryCommand(const std::string& host,
                                                                const std::string& share,
                                                                const std::string& mountPoint,
                                                                const std::string& user,
                                                                const std::string& password)
{
    // The checks are repeated here because a remount comes straight to this method with a stored
    // login that was not checked on the way.
    if (!CommandValue::isHost(host) || !CommandValue::isShare(share) ||
        !CommandValue::isAbsolutePath(mountPoint) || !CommandValue::isCredential(user) ||
        !CommandValue::isCredential(password))
        return ContRes_InvalidParameter;
    // The option list ends with "-o", which needs a value behind it. The credentials argument is
    // added below as that value, so nothing may be put between the two.
    ShellCommand command(
        m_runner, CommandLine{MountTool, {"//" + host + "/" + share, mountPoint, "-n", "-o"}, {}, false});
    // The tool reads user and password from a file only this process can read; the file goes with
    // the command.
    std::string credentials;
    // Each value stands on its own line, and the call fills in the name of the file. The password
    // thus stays off the command line, where other processes could read it.
    if (!command.addPrivateFile("username=" + user + "\npassword=" + password + "\n", credentials))
        return ContRes_MountError;
    command.addArgument("credentials=" + credentials);
    (void)command.execute(true, true);
    // The mount counts only if the tool ran, ended with 0 and left a folder that can be read.
    if (!command.wasStarted() || command.getCommandResult() != 0 || !opensAsDirectory(mountPoint))
        return ContRes_MountError;
    return ContRes_Success;
}

unsigned int StationStorage::remountSharedDirectory(const std::string& mountPoint)
{
    // Only shares mounted through mountSharedDirectory are in the table; for another path there is
    // nothing to do.
    const std::optional<ShareMount> mount = getMount(mountPoint);
    if (!mount)
        return ContRes_DoNothing;
    const std::optional<NetBrowser::LoginEntry> entry = m_browser.getLoginEntry(mount->host);
    // Without a stored login the share cannot be mounted again, so its entry and its folder are
    // given up.
    if (!entry)
    {
        forget(mountPoint);
        (void)::rmdir(mountPoint.c_str());
        return ContRes_DoNothing;
    }
    unsigned int result = ContRes_Success;
    // A share that is still mounted needs no command. A false answer must be checked for an error
    // before it is taken as "not mounted".
    if (isMounted(mountPoint, result))
        return ContRes_Success;
    if (result != ContRes_Success)
        return result;
    // User and password both come from the stored login, not from the user name recorded at the
    // first mount.
    result = execureMountSharedDirectoryCommand(mount->host, mount->share, mountPoint, entry->userName,
                                                entry->password);
    if (result != ContRes_Success)
    {
        // After a failed attempt the share is dropped altogether. A further remount then finds no
        // entry and does nothing; the share has to be mounted anew.
        forget(mountPoint);
        (void)::rmdir(mountPoint.c_str());
    }
    return result;
}

unsigned int StationStorage::unmountSharedDirectory(const std::string& host, const std::string& share,
                                                    const std::string& mountRoot)
{
    if (host.empty() || share.empty())
        return ContRes_DoNothing;
    const std::string mountPoint = mountPointOf(mountRoot, host, share);
    // Something mounted by other means under the same path is not in the table and is left alone.
    if (mountPoint.empty() || !getMount(mountPoint))
        return ContRes_DoNothing;
    ShellCommand command(m_runner, CommandLine{UnmountTool, {mountPoint}, {}, false});
    (void)command.execute(true, true);
    // If the tool fails, entry and folder stay, so the unmount can be tried again.
    if (!command.wasStarted() || command.getCommandResult() != 0)
        return ContRes_MountError;
    // The share is no longer mounted at this point, so its entry goes even if the folder cannot be
    // removed afterwards.
    forget(mountPoint);
    if (::rmdir(mountPoint.c_str()) != 0)
        return Utility::getError(ContRes_MountError);
    return ContRes_Success;
}

unsigned int StationStorage::getHostList(std::vector<std::string>& hosts)
{
    return m_browser.getHostList(hosts);
}

unsigned int StationStorage::getSharedDirectoryList(const std::string& host, const std::string& user,
                                                    const std::string& password,
                                                    std::vector<std::string>& shares)
{
    // The two pointers go together: with an empty user both are null, and a password given without
    // a user is not passed on.
    return m_browser.getSharedDirectoryList(host, user.empty() ? nullptr : &user,
                                            user.empty() ? nullptr : &password, shares);
}

unsigned int StationStorage::getStorageDeviceCapacity(const std::string& directory, unsigned int& first,
                                                      unsigned int& second)
{
    // Both values are cleared first and written only on a full match, so any failure leaves them
    // at 0.
    first = 0;
    second = 0;
    if (!CommandValue::isAbsolutePath(directory))
        return ContRes_InvalidParameter;
    // A missing folder is found here, before a tool is started. The folder stays open until the
    // tool has answered.
    DIR* opened = ::opendir(directory.c_str());
    if (opened == nullptr)
        return Utility::getError(ContRes_OpenError);
    unsigned int result = ContRes_DoNothing;
    {
        ShellCommand command(m_runner, CommandLine{DiskFreeTool, {directory}, {}, false});
        CommandOutput* output = command.execute(true, false);
        std::string line;
        // Lines that do not name the folder, such as the heading, are passed over until one
        // matches. If none does, or there is no output, the result stays "do nothing".
        while (output != nullptr && output->getLine(line, MaxDfLine))
        {
            if (takeoutSizeFromDfCommandResult(line, directory, first, second) == ContRes_Success)
            {
                result = ContRes_Success;
                break;
            }
        }
    }
    // The answer is the tool's; a folder that does not close again changes nothing of it.
    (void)::closedir(opened);
    return result;
}

unsigned int StationStorage::executeStorageDeviceFormat(const std::string& devicePath,
                                                        const std::string& mountPath,
                                                        const std::string& label,
                                                        StorageDevice::_FileSystem fileSystem)
{
    // Where no tool runs (the editor) nothing is formatted; the internal device is taken as formatted,
    // since a factory load formats it before it loads the factory set.
    if (!startsCommands())
        return devicePath == DeviceName_Internal ? ContRes_Success : ContRes_DoNothing;
    StorageFormatter formatter(m_runner);
    return formatter.format(devicePath, mountPath, label, fileSystem);
}

unsigned int StationStorage::takeoutSizeFromDfCommandResult(const std::string& text, const std::string& path,
                                                            unsigned int& first, unsigned int& second)
{
    if (path.empty())
        return ContRes_DoNothing;
    // Reads one output line. For the path "/media/usb" the line "/dev/sda1 1000 200 800 20%
    // /media/usb" gives first 1000 and second 200.
    const std::size_t found = text.find(path);
    if (found == std::string::npos)
        return ContRes_DoNothing;
    const std::size_t lineEnd = text.find('\n', found);
    const std::string rest =
        text.substr(found, lineEnd == std::string::npos ? std::string::npos : lineEnd - found);
    // The rest of the line must be the path and nothing more, so "/media/usb" does not match a
    // line for "/media/usb2".
    if (rest != path)
        return ContRes_DoNothing;
    // The numbers stand between the first blank and the path; digits of the path itself are none of them.
    const std::string columns = text.substr(0, found);
    // The search starts behind the device name, so the 1 of "/dev/sda1" is not taken for the
    // total.
    std::size_t at = columns.find(' ');
    if (at == std::string::npos)
        return ContRes_DoNothing;
    unsigned int total = 0, used = 0;
    if (readNumber(columns, at, total) != ContRes_Success || readNumber(columns, at, used) != ContRes_Success)
        return ContRes_DoNothing;
    // The outputs are set only after both numbers were read, so a line with one number changes
    // neither.
    first = total;
    second = used;
    return ContRes_Success;
}

unsigned int StationStorage::checkMouontCommandResult(CommandOutput* file)
{
    // Accepts only an output of exactly two known lines in this order. A missing, different or
    // third line counts as a mount error.
    if (file == nullptr || !file->isOpen())
        return ContRes_MountError;
    std::string line;
    if (!file->getLine(line, MaxDfLine) || line != "creating lame upcase table\n")
        return ContRes_MountError;
    if (!file->getLine(line, MaxDfLine) || line != "creating lame lowcase table\n")
        return ContRes_MountError;
    if (file->getLine(line, MaxDfLine))
        return ContRes_MountError;
    return ContRes_Success;
}

} // namespace ContSrv
