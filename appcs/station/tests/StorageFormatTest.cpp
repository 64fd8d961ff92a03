// Formatting storage devices: the tools run, in order, with the arguments the instrument's tools
// expect, and a failed step stops what must not follow it.
#include <string>

#include <gtest/gtest.h>

#include "CommandTestSupport.h"
#include "contsrv/Result.h"
#include "station/StorageFormat.h"

namespace storage_format_test
{

using namespace ContSrv;
using namespace StationTest;

// One format request, the answers its tools give and what must come of it. The expected vectors
// are the complete list of calls, with the tool as first element, so a call too many fails a row
// just as a missing one does.
struct FormatRow
{
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char* name;
    const char* device;
    const char* mountPath;
    const char* label;
    StorageDevice::_FileSystem fileSystem;
    Answer sectorSize;
    // Given to the FAT formatter and to the flash eraser alike; the file system decides which of
    // the two runs.
    Answer format;
    unsigned int result;
    Vectors expected;
};

// GoogleTest finds this function through the namespace of FormatRow, so it has to stay in the same
// one. Without it a failing row would be printed as raw bytes.
void PrintTo(const FormatRow& row, std::ostream* out)
{
    *out << row.name;
}

namespace
{

// These two constants must stay above the table, which copies them while it is being initialised.
const Answer Sector512{0, "512\n"};
const Answer Ok{0, ""};

// For FAT, the sector size is asked first and goes into the formatter's arguments: "512\n" becomes
// "512", and "4096" without a line feed works too. After that line feed only digits are accepted,
// so "5 12" and "512;reboot" stop the format. A mount path loses "/media/" for the registration,
// as in "usb1", but "/mnt/usb1" is passed whole. FileSystem_None is formatted as FAT. For flash,
// /dev/mtdblock3 is erased as /dev/mtd3, the label is ignored, and the final mount runs even if
// the erase failed.
const FormatRow formatRows[] = {
    {"FatWithoutLabel",
     "/dev/sda1",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Sector512,
     Ok,
     ContRes_Success,
     {{"/usr/bin/korvel/sectorsize", "/dev/sda1"},
      {"/sbin/mkfs.vfat", "-F32", "-I", "-S", "512", "/dev/sda1"},
      {"/usr/bin/korvel/autofs-register", "/dev/sda1", "usb1"}}},
    {"FatWithLabel",
     "/dev/sda1",
     "/media/usb1",
     "MY DISK",
     StorageDevice::FileSystem_Vfat,
     Sector512,
     Ok,
     ContRes_Success,
     {{"/usr/bin/korvel/sectorsize", "/dev/sda1"},
      {"/sbin/mkfs.vfat", "-F32", "-I", "-S", "512", "-n", "MY DISK", "/dev/sda1"},
      {"/usr/bin/korvel/autofs-register", "/dev/sda1", "usb1"}}},
    {"HostileLabelIsOneArgument",
     "/dev/sdb1",
     "/media/sdb1",
     "\"$(reboot)`x`;y\n-z",
     StorageDevice::FileSystem_None,
     Answer{0, "4096"},
     Ok,
     ContRes_Success,
     {{"/usr/bin/korvel/sectorsize", "/dev/sdb1"},
      {"/sbin/mkfs.vfat", "-F32", "-I", "-S", "4096", "-n", "\"$(reboot)`x`;y\n-z", "/dev/sdb1"},
      {"/usr/bin/korvel/autofs-register", "/dev/sdb1", "sdb1"}}},
    {"MountPathOutsideMediaIsPassedWhole",
     "/dev/sda1",
     "/mnt/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Sector512,
     Ok,
     ContRes_Success,
     {{"/usr/bin/korvel/sectorsize", "/dev/sda1"},
      {"/sbin/mkfs.vfat", "-F32", "-I", "-S", "512", "/dev/sda1"},
      {"/usr/bin/korvel/autofs-register", "/dev/sda1", "/mnt/usb1"}}},
    {"FailedFormatIsNotRegistered",
     "/dev/sda1",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Sector512,
     Answer{1, ""},
     ContRes_WriteError,
     {{"/usr/bin/korvel/sectorsize", "/dev/sda1"},
      {"/sbin/mkfs.vfat", "-F32", "-I", "-S", "512", "/dev/sda1"}}},
    {"FormatterThatCannotStartFails",
     "/dev/sda1",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Sector512,
     Answer{0, "", false},
     ContRes_WriteError,
     {{"/usr/bin/korvel/sectorsize", "/dev/sda1"},
      {"/sbin/mkfs.vfat", "-F32", "-I", "-S", "512", "/dev/sda1"}}},
    {"SectorSizeWithABlankIsRefused",
     "/dev/sda1",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Answer{0, "5 12\n"},
     Ok,
     ContRes_WriteError,
     {{"/usr/bin/korvel/sectorsize", "/dev/sda1"}}},
    {"SectorSizeWithShellTextIsRefused",
     "/dev/sda1",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Answer{0, "512;reboot\n"},
     Ok,
     ContRes_WriteError,
     {{"/usr/bin/korvel/sectorsize", "/dev/sda1"}}},
    {"EmptySectorSizeIsRefused",
     "/dev/sda1",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Answer{0, ""},
     Ok,
     ContRes_WriteError,
     {{"/usr/bin/korvel/sectorsize", "/dev/sda1"}}},
    {"FailingSectorSizeToolStopsTheFormat",
     "/dev/sda1",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Answer{2, "512\n"},
     Ok,
     ContRes_WriteError,
     {{"/usr/bin/korvel/sectorsize", "/dev/sda1"}}},
    {"FlashPartitionIsErasedThroughItsMtdDevice",
     "/dev/mtdblock3",
     "/mnt/internal",
     "ignored",
     StorageDevice::FileSystem_Yaffs2,
     Sector512,
     Ok,
     ContRes_Success,
     {{"/bin/umount", "/mnt/internal"},
      {"/usr/sbin/flash_eraseall", "/dev/mtd3"},
      {"/bin/mount", "/mnt/internal"}}},
    {"FailedEraseStillRemounts",
     "/dev/mtdblock3",
     "/mnt/internal",
     "",
     StorageDevice::FileSystem_Yaffs2,
     Sector512,
     Answer{1, ""},
     ContRes_WriteError,
     {{"/bin/umount", "/mnt/internal"},
      {"/usr/sbin/flash_eraseall", "/dev/mtd3"},
      {"/bin/mount", "/mnt/internal"}}},
    {"RelativeDeviceIsRefused",
     "dev/sda1",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Sector512,
     Ok,
     ContRes_InvalidParameter,
     {}},
    {"OptionLikeDeviceIsRefused",
     "-rf",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Sector512,
     Ok,
     ContRes_InvalidParameter,
     {}},
    {"DeviceWithALineFeedIsRefused",
     "/dev/sda1\n/dev/sda2",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Sector512,
     Ok,
     ContRes_InvalidParameter,
     {}},
    {"EmptyDeviceIsRefused",
     "",
     "/media/usb1",
     "",
     StorageDevice::FileSystem_Yaffs2,
     Sector512,
     Ok,
     ContRes_InvalidParameter,
     {}},
    {"RelativeMountPathIsRefused",
     "/dev/sda1",
     "usb1",
     "",
     StorageDevice::FileSystem_Vfat,
     Sector512,
     Ok,
     ContRes_InvalidParameter,
     {}},
};

} // namespace

class FormatTable : public testing::TestWithParam<FormatRow>
{
};

// Bad devices and mount paths have empty expected lists, which proves that they are refused before
// the first tool starts.
TEST_P(FormatTable, RunsTheToolsInOrderWithOneArgumentPerValue)
{
    const FormatRow& row = GetParam();
    FakeRunner runner;
    // All three answers are scripted for every row, whether or not its path reaches the tool.
    // Mounting, unmounting and registering are not scripted and get the runner's normal success.
    runner.script(StorageFormatter::SectorSizeTool, row.sectorSize);
    runner.script(StorageFormatter::FatFormatter, row.format);
    runner.script(StorageFormatter::FlashEraser, row.format);
    StorageFormatter formatter(runner);
    EXPECT_EQ(formatter.format(row.device, row.mountPath, row.label, row.fileSystem), row.result);
    // Comparing whole vectors checks the order of the calls and that each value stays a single
    // argument, such as the label "MY DISK" with its blank.
    EXPECT_EQ(runner.vectors(), row.expected);
}

// The last argument names each test after its row instead of its index, so a failure can be
// matched to the table directly.
INSTANTIATE_TEST_SUITE_P(StorageFormatter, FormatTable, testing::ValuesIn(formatRows),
                         [](const testing::TestParamInfo<FormatRow>& info) { return info.param.name; });

} // namespace storage_format_test
