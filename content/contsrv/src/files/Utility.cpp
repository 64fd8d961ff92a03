#include "contsrv/Utility.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "contsrv/FileLayer.h"
#include "contsrv/Result.h"

namespace Utility
{

using namespace ContSrv;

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
    errno = 0;
    return result;
}

unsigned int stat(const char* path, struct stat* buffer)
{
    return FileLayer::standard().statFile(path, buffer, true);
}

unsigned int lstat(const char* path, struct stat* buffer)
{
    return FileLayer::standard().statFile(path, buffer, false);
}

unsigned int remove(const char* path)
{
    return FileLayer::standard().removeFile(path);
}

namespace
{

// Whether two disk paths name one existing file.
bool sameDiskFile(const char* a, const char* b)
{
    struct stat sa
    {
    }, sb{};
    if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0)
    {
        errno = 0;
        return false;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

unsigned int copyOnDisk(const char* source, const char* destination)
{
    if (sameDiskFile(source, destination))
        return ContRes_Success;
    FILE* in = std::fopen(source, "rb");
    if (!in)
        return getError(ContRes_OpenError);
    FILE* out = std::fopen(destination, "wb");
    if (!out)
    {
        const unsigned int result = getError(ContRes_OpenError);
        std::fclose(in);
        return result;
    }
    unsigned int taken = ContRes_Success;
    unsigned char block[4096];
    for (;;)
    {
        const size_t n = std::fread(block, 1, sizeof block, in);
        if (n == 0)
        {
            if (!std::feof(in))
                taken = ContRes_ReadError;
            break;
        }
        if (std::fwrite(block, 1, n, out) != n)
        {
            taken = ContRes_WriteError;
            break;
        }
    }
    unsigned int result = taken == ContRes_Success ? ContRes_Success : getError(taken);
    // Buffered bytes reach the disk only here: a full disk may show first at the close.
    if (std::fclose(out) != 0 && result == ContRes_Success)
        result = getError(ContRes_CloseError);
    std::fclose(in);
    ::sync();
    errno = 0;
    return result;
}

} // namespace

unsigned int copy(const char* source, const char* destination)
{
    if (!source || !destination)
        return ContRes_InvalidParameter;
    if (FileLayer::inStore(source) || FileLayer::inStore(destination))
        return FileLayer::standard().copyFile(source, destination);
    return copyOnDisk(source, destination);
}

} // namespace Utility
