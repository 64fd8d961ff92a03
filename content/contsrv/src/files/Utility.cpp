/*
 * Translates errno into ContRes codes and offers free functions for file status, deletion and
 * copying. The four file functions hold no logic of their own: each passes its arguments to the
 * object from FileLayer::standard() and returns that result unchanged. getError stands apart from
 * them and works on errno alone.
 */
#include "contsrv/Utility.h"

#include <cerrno>

#include "contsrv/FileLayer.h"
#include "contsrv/Result.h"

namespace Utility
{

using ContSrv::ContRes_BadDisk;
using ContSrv::ContRes_DiskFull;
using ContSrv::ContRes_DiskWriteProtected;
using ContSrv::ContRes_FileNameTooLong;
using ContSrv::ContRes_FileNotFound;
using ContSrv::ContRes_IllegalFileName;
using ContSrv::ContRes_InvalidParameter;
using ContSrv::ContRes_NotDirectory;
using ContSrv::ContRes_NotEmptyDirectory;
using ContSrv::ContRes_PermissionDenied;
using ContSrv::FileLayer;

// Must run straight after the failing call, because another library call in between may change
// errno. A value without a case, 0 included, yields fallback.
unsigned int getError(unsigned int fallback)
{
    unsigned int result;
    switch (errno)
    {
    case EPERM:
    case EACCES:
        result = ContRes_PermissionDenied;
        break;
    case ENOENT:
        result = ContRes_FileNotFound;
        break;
    case EIO:
        result = ContRes_BadDisk;
        break;
    case EBADF:
    case EINVAL:
        result = ContRes_InvalidParameter;
        break;
    // POSIX lets rmdir report a non-empty directory with either value, so both share one result.
    case EEXIST:
    case ENOTEMPTY:
        result = ContRes_NotEmptyDirectory;
        break;
    case ENOTDIR:
        result = ContRes_NotDirectory;
        break;
    case EISDIR:
        result = ContRes_IllegalFileName;
        break;
    case ENOSPC:
        result = ContRes_DiskFull;
        break;
    case EROFS:
        result = ContRes_DiskWriteProtected;
        break;
    case ENAMETOOLONG:
        result = ContRes_FileNameTooLong;
        break;
    default:
        result = fallback;
        break;
    }
    // Clearing keeps this failure from being translated twice: a second call in a row returns its
    // fallback.
    errno = 0;
    return result;
}

unsigned int stat(const char* path, struct stat* buffer)
{
    return FileLayer::standard().statFile(path, buffer, true);
}

// Differs from stat only in the last flag.
unsigned int lstat(const char* path, struct stat* buffer)
{
    return FileLayer::standard().statFile(path, buffer, false);
}

unsigned int remove(const char* path)
{
    return FileLayer::standard().removeFile(path);
}

unsigned int copy(const char* source, const char* destination)
{
    return FileLayer::standard().copyFile(source, destination);
}

} // namespace Utility
