#pragma once
// ContSrv::StorageFormatter: formats a storage device of the instrument.
//
// Removable media get FAT32 (the sector size asked of the instrument's sector-size tool first, then
// the FAT formatter, then the registration with the automounter); the internal flash partition
// (StorageDevice::FileSystem_Yaffs2) is unmounted, erased and mounted again. Every tool runs
// through the runner given at construction with one argument per value, so a device path, mount
// path or label reaches the tool exactly as given.
//
// Threads: no state of its own; one call at a time per runner as the runner allows. Failures:
// content result codes: ContRes_InvalidParameter for a device or mount path that is not an absolute
// path, ContRes_WriteError for a format that failed (tool not started, non-zero exit, a sector size
// that is not a number).
#include <string>

#include "appcs/krvappcs_export.h"
#include "contsrv/StorageDevice.h"
#include "station/CommandRunner.h"

namespace ContSrv
{

class KRVAPPCS_EXPORT StorageFormatter
{
public:
    // The instrument's tools.
    static constexpr const char* FatFormatter = "/sbin/mkfs.vfat";
    static constexpr const char* SectorSizeTool = "/usr/bin/korvel/sectorsize";
    static constexpr const char* FlashEraser = "/usr/sbin/flash_eraseall";
    static constexpr const char* Unmounter = "/bin/umount";
    static constexpr const char* Mounter = "/bin/mount";
    static constexpr const char* AutofsRegister = "/usr/bin/korvel/autofs-register";

    explicit StorageFormatter(CommandRunner& runner) : m_runner(runner) {}
    virtual ~StorageFormatter();

    [[nodiscard]] unsigned int format(const std::string& devicePath, const std::string& mountPath,
                                      const std::string& volumeLabel, StorageDevice::_FileSystem fileSystem);

    // The steps; unmount, remount and registration ignore the tool's status.
    unsigned int unmountDevice(const std::string& path);
    unsigned int remountDevice(const std::string& path);
    unsigned int registDeviceToAutofs(const std::string& devicePath, const std::string& mountPath);
    [[nodiscard]] unsigned int executeLogicalFormat(const std::string& devicePath,
                                                    const std::string& volumeLabel,
                                                    StorageDevice::_FileSystem fileSystem);
    // Runs the sector-size tool for the device: its output, without the line end, must be decimal
    // digits only (ContRes_WriteError otherwise).
    [[nodiscard]] unsigned int readSectorSize(const std::string& devicePath, std::string& sectorSize);

    static unsigned int makeVfatFormatCommandStr(CommandLine& command, const std::string& devicePath,
                                                 const std::string& volumeLabel,
                                                 const std::string& sectorSize);
    static unsigned int makeYaffs2FormatCommandStr(CommandLine& command, const std::string& devicePath);

private:
    CommandRunner& m_runner;
};

} // namespace ContSrv
