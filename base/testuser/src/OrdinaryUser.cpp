/*
 * Hands a folder tree and then the calling process over to the user nobody, stopping at the first
 * step that fails and returning a text that names it. The order matters: changing owners needs
 * root, which the process gives up for good afterwards.
 */
#include "testuser/OrdinaryUser.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace TestSupport
{

std::string becomeAnOrdinaryUser(const std::string& folder)
{
    if (::geteuid() != 0)
        return {};
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    std::error_code error;
    // lchown changes a symbolic link itself and not its target, which may lie outside the folder.
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        if (::lchown(entry->path().c_str(), uid, gid) != 0)
            return "cannot give " + entry->path().string() + " to nobody: " + std::strerror(errno);
    if (error)
        return "cannot list " + folder + ": " + error.message();
    if (::chown(folder.c_str(), uid, gid) != 0)
        return "cannot give " + folder + " to nobody: " + std::strerror(errno);
    // The user id goes last, because without root the groups can no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        return std::string("cannot take the ids of nobody: ") + std::strerror(errno);
    // Regaining root must fail, so a successful setuid(0) is an error here.
    if (::geteuid() == 0 || ::setuid(0) == 0)
        return "still root";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "nobody cannot use " + folder +
               " (every folder above it must let others pass): " + std::strerror(errno);
    return {};
}

} // namespace TestSupport
