/*
 * Formats a storage device by running external tools through the given runner. A Yaffs2 partition
 * is unmounted, erased and mounted again; any other file system value leads to a FAT32 format,
 * which first asks the device for its sector size and afterwards registers the device with the
 * automounter. The command lines are built apart from running them. Only the path check, the
 * sector size and the format command decide the result; unmounting, remounting and registering are
 * attempted and their outcome is not passed on.
 */
#include "station/StorageFormat.h"

#include "contsrv/Result.h"
#include "station/ShellCommand.h"

namespace ContSrv
{

namespace storage_format
{

// registDeviceToAutofs compares and removes this prefix by its length of 7, so the number there
// must change together with the text.
constexpr const char* MediaPrefix = "/media/";
// Sector sizes are small numbers; a longer answer is no sector size.
constexpr std::size_t MaxSectorSizeDigits = 9;

} // namespace storage_format
using storage_format::MaxSectorSizeDigits;
using storage_format::MediaPrefix;

StorageFormatter::~StorageFormatter() = default;

unsigned int StorageFormatter::format(const std::string& devicePath, const std::string& mountPath,
                                      const std::string& volumeLabel, StorageDevice::_FileSystem fileSystem)
{
    // Both paths become command arguments, so they are checked before the first tool runs.
    if (!CommandValue::isAbsolutePath(devicePath) || !CommandValue::isAbsolutePath(mountPath))
        return ContRes_InvalidParameter;
    if (fileSystem == StorageDevice::FileSystem_Yaffs2)
    {
        (void)unmountDevice(mountPath);
        // The result is kept and not returned at once, because the remount below has to run after
        // a failure as well.
        const unsigned int result = executeLogicalFormat(devicePath, volumeLabel, fileSystem);
        // The partition is mounted again whether or not the erase worked.
        (void)remountDevice(mountPath);
        return result;
    }
    // A device whose format failed is not registered.
    const unsigned int result = executeLogicalFormat(devicePath, volumeLabel, fileSystem);
    if (result != ContRes_Success)
        return result;
    (void)registDeviceToAutofs(devicePath, mountPath);
    return ContRes_Success;
}

unsigned int StorageFormatter::unmountDevice(const std::string& path)
{
    // The outcome of the tool is not looked at, so the caller goes on to the erase even if nothing
    // was mounted.
    ShellCommand command(m_runner, CommandLine{Unmounter, {path}, {}, false});
    (void)command.execute(false, false);
    return ContRes_Success;
}

unsigned int StorageFormatter::remountDevice(const std::string& path)
{
    ShellCommand command(m_runner, CommandLine{Mounter, {path}, {}, false});
    (void)command.execute(false, false);
    return ContRes_Success;
}

unsigned int StorageFormatter::registDeviceToAutofs(const std::string& devicePath,
                                                    const std::string& mountPath)
{
    std::string name = mountPath;
    // "/media/usb1" becomes "usb1". A path outside that folder is passed on whole.
    if (name.compare(0, 7, MediaPrefix) == 0)
        name.erase(0, 7);
    ShellCommand command(m_runner, CommandLine{AutofsRegister, {devicePath, name}, {}, false});
    (void)command.execute(false, false);
    return ContRes_Success;
}

unsigned int StorageFormatter::readSectorSize(const std::string& devicePath, std::string& sectorSize)
{
    // Cleared first, so the string is empty after any failure and no old size can reach the format
    // command.
    sectorSize.clear();
    ShellCommand command(m_runner, CommandLine{SectorSizeTool, {devicePath}, {}, false});
    CommandOutput* output = command.execute(true, false);
    if (!command.wasStarted() || command.getCommandResult() != 0 || output == nullptr)
        return ContRes_WriteError;
    std::string text = output->readAll();
    // Strips the line end from the tool's answer: "512\n" becomes "512".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // The text is used as an argument just as it is, so it must be a short run of digits and
    // nothing else. An error message printed by the tool is refused here.
    if (text.empty() || text.size() > MaxSectorSizeDigits ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return ContRes_WriteError;
    sectorSize = text;
    return ContRes_Success;
}

unsigned int StorageFormatter::executeLogicalFormat(const std::string& devicePath,
                                                    const std::string& volumeLabel,
                                                    StorageDevice::_FileSystem fileSystem)
{
    CommandLine line;
    if (fileSystem == StorageDevice::FileSystem_Yaffs2)
    {
        (void)makeYaffs2FormatCommandStr(line, devicePath);
    }
    else
    {
        // If the size cannot be read, the method ends here and the device has not been changed.
        std::string sectorSize;
        const unsigned int result = readSectorSize(devicePath, sectorSize);
        if (result != ContRes_Success)
            return result;
        (void)makeVfatFormatCommandStr(line, devicePath, volumeLabel, sectorSize);
    }
    ShellCommand command(m_runner, line);
    (void)command.execute(false, false);
    // Both tests are needed: a command that was not started has not formatted anything, whatever
    // its result says.
    if (!command.wasStarted() || command.getCommandResult() != 0)
        return ContRes_WriteError;
    return ContRes_Success;
}

unsigned int StorageFormatter::makeVfatFormatCommandStr(CommandLine& command, const std::string& devicePath,
                                                        const std::string& volumeLabel,
                                                        const std::string& sectorSize)
{
    // With sector size 512 and label MUSIC the arguments are -F32 -I -S 512 -n MUSIC and then the
    // device. Without a label the pair "-n MUSIC" is left out, since "-n" would otherwise take the
    // device path as its value.
    command = CommandLine{FatFormatter, {"-F32", "-I", "-S", sectorSize}, {}, false};
    if (!volumeLabel.empty())
    {
        command.arguments.push_back("-n");
        command.arguments.push_back(volumeLabel);
    }
    command.arguments.push_back(devicePath);
    return ContRes_Success;
}

unsigned int StorageFormatter::makeYaffs2FormatCommandStr(CommandLine& command, const std::string& devicePath)
{
    // The eraser works on the raw flash device and not on the block device over it, so
    // "/dev/mtdblock3" becomes "/dev/mtd3". The 8 is the length of "mtdblock". A path without that
    // word stays as it is.
    std::string device = devicePath;
    const std::size_t at = device.find("mtdblock");
    if (at != std::string::npos)
        device.replace(at, 8, "mtd");
    command = CommandLine{FlashEraser, {device}, {}, false};
    return ContRes_Success;
}

} // namespace ContSrv
