// Storage devices: records, display names, the device list, its links and the hot-plug log.
#include "contsrv/StorageDevice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "contsrv/ContentTypes.h"
#include "contsrv/FileLayer.h"
#include "contsrv/Result.h"
#include "contsrv/Utility.h"

namespace ContSrv
{

namespace storage_device
{

// A device name becomes one directory entry under the storage directory, and common Linux file
// systems cap an entry at 255 bytes.
constexpr std::size_t MaxEntryName = 255;
constexpr std::size_t MaxLogLine = 255;

// A null pointer turns into an empty string. Building std::string from null is undefined, and both
// constructors below pass their raw arguments through here without a test of their own.
std::string textOf(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace storage_device
using storage_device::MaxEntryName;
using storage_device::MaxLogLine;
using storage_device::textOf;

// ---------------------------------------------------------------------------------------------
// StorageDevice

StorageDevice::StorageDevice(const char* devicePathArgument, const char* mountPointArgument,
                             const char* fileSystemName, const char* label, bool hotplugArgument)
    : devicePath(textOf(devicePathArgument)), mountPoint(textOf(mountPointArgument)),
      fileSystem(fileSystemOf(fileSystemName)), hotplug(hotplugArgument)
{
    // setVolumeLabel builds the name itself and refuses only a device without a known file system
    // or a null label. Then the name comes from the mount point alone: "/media/sda1" gives
    // "unformatted device (sda1)". The call relies on mountPoint and fileSystem, which the
    // initializer list has already set.
    if (setVolumeLabel(label) != ContRes_Success)
    {
        std::string part;
        (void)appendYoungestChildOfMountPoint(mountPoint, part);
        name = safeEntryName("unformatted device (" + part + ")");
    }
}

StorageDevice::~StorageDevice() = default;

// The match is exact and case-sensitive. Text that is null or not listed gives FileSystem_None,
// which makes setVolumeLabel refuse and keeps addDevice from making a link.
StorageDevice::_FileSystem StorageDevice::fileSystemOf(const char* text)
{
    if (text == nullptr)
        return FileSystem_None;
    const std::string kind(text);
    if (kind == "vfat")
        return FileSystem_Vfat;
    if (kind == "iso9660" || kind == "mac_partition_map")
        return FileSystem_Iso9660;
    if (kind == "yaffs2")
        return FileSystem_Yaffs2;
    return FileSystem_None;
}

// Reduces text to one path component, so that storageDirectory plus the name stays directly inside
// that directory: "A/B" becomes "AB". The result can be empty, and both link functions return
// early on an empty name.
std::string StorageDevice::safeEntryName(const std::string& text)
{
    std::string safe;
    safe.reserve(text.size());
    for (char c : text)
    {
        if (c != '/' && c != '\0')
            safe += c;
    }
    // These two names already mean the directory itself and its parent, so they become "_" and
    // "__".
    if (safe == "." || safe == "..")
        safe.assign(safe.size(), '_');
    if (safe.size() > MaxEntryName)
        safe.resize(MaxEntryName);
    return safe;
}

// Builds name from the trimmed label, an underscore and the tail of the mount point: "MUSIC  " on
// "/media/sda1" gives "MUSIC_sda1", and a blank label gives "sda1". It does not touch the link, so
// a caller with a linked device has to move the link itself, as changeVolumeLabel does.
unsigned int StorageDevice::setVolumeLabel(const char* label)
{
    if (fileSystem == FileSystem_None || label == nullptr)
        return ContRes_DoNothing;
    volumeLabel = label;
    // For "AB  " the last non-blank is at 1 and erasing starts at 2. A label that is empty or only
    // blanks gives npos, and erasing from 0 clears it.
    const std::size_t end = volumeLabel.find_last_not_of(' ');
    volumeLabel.erase(end == std::string::npos ? 0 : end + 1);
    std::string made;
    // FAT volumes without a label conventionally report "NO NAME", so it counts as no label.
    if (!volumeLabel.empty() && volumeLabel != "NO NAME")
        made = volumeLabel + "_";
    (void)appendYoungestChildOfMountPoint(mountPoint, made);
    name = safeEntryName(made);
    return ContRes_Success;
}

unsigned int StorageDevice::appendYoungestChildOfMountPoint(const std::string& point, std::string& text) const
{
    // What follows the first "/media/" is appended, slashes included; safeEntryName drops those
    // later. The internal mount point replaces the text instead, including a label prefix already
    // in it, and other mount points leave the text as it was.
    const std::size_t media = point.find("/media/");
    if (media != std::string::npos)
        text += point.substr(media + std::strlen("/media/"));
    else if (std::strlen(DeviceName_Internal) != 0 && point.find(SubdirName_Internal) != std::string::npos)
        text = SubdirName_Internal;
    return ContRes_Success;
}

// ---------------------------------------------------------------------------------------------
// StorageDeviceManager

StorageDeviceManager::StorageDeviceManager(const char* directory, const char* log)
    : storageDirectory(textOf(directory)), hotplugLog(textOf(log))
{
    if (std::strlen(DeviceName_Internal) != 0)
    {
        // Names are joined to storageDirectory without a separator, here and in the link
        // functions, so the directory text must end in a slash.
        const std::string internal = storageDirectory + SubdirName_Internal;
        // With hotplug false this device gets no link, and changeVolumeLabel refuses it. The label
        // is empty rather than null, so setVolumeLabel accepts it and derives the name from the
        // mount point.
        deviceList.push_back(new StorageDevice(DeviceName_Internal, internal.c_str(), "yaffs2", "", false));
    }
    addDeviceInHotplugLog();
}

StorageDeviceManager::~StorageDeviceManager()
{
    removeAllDevice();
}

StorageDevice* StorageDeviceManager::createDevice(const char* devicePath, const char* mountPoint,
                                                  const char* fileSystem, const char* volumeLabel,
                                                  bool hotplug)
{
    if (devicePath == nullptr || mountPoint == nullptr)
        return nullptr;
    // File system and label may be null; the constructor copes with both. The caller owns the new
    // object.
    return new StorageDevice(devicePath, mountPoint, fileSystem, volumeLabel, hotplug);
}

unsigned int StorageDeviceManager::addDevice(const char* devicePath, const char* mountPoint,
                                             const char* fileSystem, const char* volumeLabel)
{
    if (devicePath == nullptr)
        return ContRes_DoNothing;
    // A path appears at most once in the list: a second connect for it first drops the old record
    // together with its link. The mount point is tested only afterwards, so a null one still ends
    // the old record.
    if (getDevice(devicePath) != nullptr && removeDevice(devicePath) != ContRes_Success)
        return ContRes_DoNothing;
    if (mountPoint == nullptr)
        return ContRes_DoNothing;
    StorageDevice* device = createDevice(devicePath, mountPoint, fileSystem, volumeLabel, true);
    deviceList.push_back(device);
    if (device->fileSystem != StorageDevice::FileSystem_None)
        makeSymbolicLinkToStorageDirectory(*device);
    return ContRes_Success;
}

unsigned int StorageDeviceManager::removeDevice(const char* devicePath)
{
    if (devicePath == nullptr)
        return ContRes_DoNothing;
    const auto found =
        std::find_if(deviceList.begin(), deviceList.end(),
                     [devicePath](const StorageDevice* d) { return d->devicePath == devicePath; });
    if (found == deviceList.end())
        return ContRes_DoNothing;
    StorageDevice* device = *found;
    // The link path is built from the record's name, so the link has to go before the record is
    // deleted.
    if (device->fileSystem != StorageDevice::FileSystem_None && device->hotplug)
        removeSymbolicLinkOfStorageDirectory(*device);
    // The pointer was copied out first because erasing invalidates the iterator.
    deviceList.erase(found);
    delete device;
    return ContRes_Success;
}

void StorageDeviceManager::removeAllDevice()
{
    // The loop only deletes; the list is cleared afterwards, so erasing cannot disturb the
    // iteration.
    for (StorageDevice* device : deviceList)
    {
        if (device->hotplug)
            removeSymbolicLinkOfStorageDirectory(*device);
        delete device;
    }
    deviceList.clear();
}

StorageDevice* StorageDeviceManager::getDevice(const char* devicePath) const
{
    if (devicePath == nullptr)
        return nullptr;
    // The list keeps ownership. The returned pointer dies with the record, which also happens when
    // addDevice is called again for the same path.
    for (StorageDevice* device : deviceList)
    {
        if (device->devicePath == devicePath)
            return device;
    }
    return nullptr;
}

StorageDevice* StorageDeviceManager::getDeviceFromName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Names are not checked for uniqueness when devices are added, so the earliest match in the
    // list wins.
    for (StorageDevice* device : deviceList)
    {
        if (device->name == name)
            return device;
    }
    return nullptr;
}

unsigned int StorageDeviceManager::changeVolumeLabel(const char* devicePath, const char* label)
{
    StorageDevice* device = getDevice(devicePath);
    if (device == nullptr || !device->hotplug)
        return ContRes_DoNothing;
    // The old link is found through the old name, so it must go before setVolumeLabel replaces
    // that name.
    removeSymbolicLinkOfStorageDirectory(*device);
    const unsigned int result = device->setVolumeLabel(label);
    if (result != ContRes_Success)
        return result;
    makeSymbolicLinkToStorageDirectory(*device);
    return ContRes_Success;
}

void StorageDeviceManager::makeSymbolicLinkToStorageDirectory(const StorageDevice& device) const
{
    if (device.mountPoint.empty() || device.name.empty())
        return;
    const std::string link = storageDirectory + device.name;
    // A failed link leaves the device in the list; only the error helper is called.
    if (::symlink(device.mountPoint.c_str(), link.c_str()) != 0)
        (void)Utility::getError(ContRes_SymlinkError);
}

void StorageDeviceManager::removeSymbolicLinkOfStorageDirectory(const StorageDevice& device) const
{
    if (device.name.empty())
        return;
    // Only the device's own link goes: a folder or file that happens to carry the name stays.
    const std::string link = storageDirectory + device.name;
    struct stat status
    {
    };
    // lstat describes the link itself. Following it would report the mounted directory, and the
    // link test would fail.
    if (Utility::lstat(link.c_str(), &status) != ContRes_Success || !S_ISLNK(status.st_mode))
        return;
    (void)Utility::remove(link.c_str());
}

// ---------------------------------------------------------------------------------------------
// Hot-plug log

void StorageDeviceManager::setHotplugLog(const std::string& path)
{
    hotplugLog = path;
    // The new log is applied on top of the present list; devices already there stay unless a line
    // replaces or removes them.
    addDeviceInHotplugLog();
}

void StorageDeviceManager::addDeviceInHotplugLog()
{
    if (hotplugLog.empty())
        return;
    std::vector<unsigned char> bytes;
    // A log that cannot be read changes nothing. Otherwise its lines run from first to last, so a
    // later line for a path overrides an earlier one.
    if (FileLayer::standard().readFile(hotplugLog.c_str(), bytes) != ContRes_Success)
        return;
    const std::string text(bytes.begin(), bytes.end());
    std::size_t at = 0;
    while (at < text.size())
    {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // Of a 300-byte line the first 255 are applied and the rest is skipped, because the next
        // search starts after the newline. A last line without a newline still counts.
        applyHotplugLogLine(text.substr(at, std::min(end - at, MaxLogLine)).c_str());
        at = end + 1;
    }
}

void StorageDeviceManager::getHotplugLogLineItems(std::vector<std::string>& fields, const char* line)
{
    fields.clear();
    if (line == nullptr)
        return;
    const std::string text(line);
    std::size_t at = 0;
    // A field counts only when a comma follows it. "connect,/dev/sda1,/media/sda1,vfat,MUSIC,"
    // gives five fields; without the final comma MUSIC is dropped and four remain.
    for (std::size_t comma = text.find(',', at); comma != std::string::npos; comma = text.find(',', at))
    {
        fields.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
}

void StorageDeviceManager::setConnectionRecordFromHotplugLogLineItems(DeviceConnectionRecord& record,
                                                                      const std::vector<std::string>& fields)
{
    record = DeviceConnectionRecord{};
    if (fields.size() < 2)
        return;
    // Any first field other than exactly "connect" is handled as a disconnect.
    record.connect = fields[0] == "connect";
    record.devicePath = fields[1];
    if (fields.size() > 2)
        record.mountPoint = fields[2];
    if (fields.size() > 3)
        record.fileSystem = fields[3];
    if (fields.size() > 4)
        record.volumeLabel = fields[4];
}

void StorageDeviceManager::applyHotplugLogLine(const char* line)
{
    std::vector<std::string> fields;
    getHotplugLogLineItems(fields, line);
    DeviceConnectionRecord record;
    setConnectionRecordFromHotplugLogLineItems(record, fields);
    if (!record.connect)
    {
        (void)removeDevice(record.devicePath.c_str());
        return;
    }
    // Without a file system both it and the label go on as null, so the device is listed under its
    // "unformatted device" name and gets no link.
    if (record.fileSystem.empty())
        (void)addDevice(record.devicePath.c_str(), record.mountPoint.c_str(), nullptr, nullptr);
    else
        (void)addDevice(record.devicePath.c_str(), record.mountPoint.c_str(), record.fileSystem.c_str(),
                        record.volumeLabel.c_str());
}

} // namespace ContSrv
