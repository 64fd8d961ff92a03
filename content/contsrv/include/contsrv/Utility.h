#pragma once
// File-system helpers of the content service.
//
// Every part of the content service that touches the file system turns a failing system call into
// a content result code through getError. The path helpers go through the one file layer
// (ContSrv::FileLayer): a path that the in-memory file store holds is served from the store, any
// other path from the disk. None of them reports through the error output. Safe to call from any
// thread on distinct paths; errno is per thread and is cleared after every failure.
#include <sys/stat.h>

#include "contsrv/contsrv_export.h"

namespace Utility
{

// Maps the calling thread's errno to a content result and clears errno; any errno that has no
// mapping (0 included) gives the fallback.
CONTSRV_EXPORT unsigned int getError(unsigned int fallback);

// Status of a path (one trailing "/" dropped). A path the store holds reports a regular file of the
// stored length. Failure: getError(ContRes_StatError).
[[nodiscard]] CONTSRV_EXPORT unsigned int stat(const char* path, struct stat* buffer);

// The same without following a final symbolic link.
[[nodiscard]] CONTSRV_EXPORT unsigned int lstat(const char* path, struct stat* buffer);

// Removes a stored file, or a file or empty directory of the disk (one trailing "/" dropped).
// Failure: getError(ContRes_RemoveError).
[[nodiscard]] CONTSRV_EXPORT unsigned int remove(const char* path);

// Copies a file byte for byte through the standard file layer (FileLayer::copyFile): a stored source
// into the store; a disk source to the disk as a whole-file write, so that a failed copy leaves the
// old destination (or none) and a finished one is flushed with its directory. A copy of a file onto
// itself succeeds without touching it.
[[nodiscard]] CONTSRV_EXPORT unsigned int copy(const char* source, const char* destination);

} // namespace Utility
