#pragma once
// ContSrv::StorageDevice and ContSrv::StorageDeviceManager: the storage devices a user can store to.
//
// The manager keeps one record per mounted device (the internal one first, then removable media in
// the order they came), names each from its volume label and mount point, and mirrors every
// removable device with a known file system as a symbolic link in the content service's storage
// directory, named after the device. Devices come from the hot-plug log, when the owner names one
// (no log by default: none is read), and from the server's device-change requests.
//
// Outside input: volume labels and mount points come from removable media and from other
// processes. A device's name is therefore made safe to be a single entry of the storage directory
// ("/" and NUL dropped, "." and ".." mapped to "_", at most 255 bytes), and a link is removed only
// when the entry is a symbolic link.
//
// Threads: the manager takes no lock; its owner serialises the calls (the content server uses it
// under the port manager's mutex). Records returned by getDevice and getDeviceFromName live until
// the next change of the list. Failures are content result codes; failed link work is not reported.
#include <string>
#include <vector>

#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class CONTSRV_EXPORT StorageDevice
{
public:
    enum _FileSystem : unsigned int
    {
        FileSystem_None = 0, // none or unknown: an unformatted device
        FileSystem_Vfat = 1,
        FileSystem_Iso9660 = 2, // "iso9660" or "mac_partition_map"
        FileSystem_Yaffs2 = 3,
    };

    StorageDevice(const char* devicePath, const char* mountPoint, const char* fileSystem,
                  const char* volumeLabel, bool hotplug);
    virtual ~StorageDevice();

    // File system none or a null label: ContRes_DoNothing, nothing changes. Otherwise the label
    // without trailing spaces, the name label "_" mount-point part (the part alone for an empty
    // label or "NO NAME"); ContRes_Success.
    unsigned int setVolumeLabel(const char* label);
    // Appends what follows the first "/media/" of the mount point; a mount point naming the internal
    // folder replaces the name by "internal". Always ContRes_Success.
    unsigned int appendYoungestChildOfMountPoint(const std::string& mountPoint, std::string& name) const;

    // The file-system kind of a file-system name; unknown names and null give FileSystem_None.
    static _FileSystem fileSystemOf(const char* name);
    // The name made safe as one entry of a folder (see the class comment).
    static std::string safeEntryName(const std::string& name);

    std::string name;
    std::string devicePath;
    std::string mountPoint;
    std::string volumeLabel;
    _FileSystem fileSystem = FileSystem_None;
    bool hotplug = false;
};

class CONTSRV_EXPORT StorageDeviceManager
{
public:
    // One line of the hot-plug log.
    struct DeviceConnectionRecord
    {
        bool connect = false;
        std::string devicePath;
        std::string mountPoint;
        std::string fileSystem;
        std::string volumeLabel;
    };

    // storageDirectory ends with "/"; the device links are made directly under it. hotplugLog: the
    // path of the hot-plug log, or empty (the default) for none.
    explicit StorageDeviceManager(const char* storageDirectory, const char* hotplugLog = "");
    virtual ~StorageDeviceManager();
    StorageDeviceManager(const StorageDeviceManager&) = delete;
    StorageDeviceManager& operator=(const StorageDeviceManager&) = delete;

    unsigned int addDevice(const char* devicePath, const char* mountPoint, const char* fileSystem,
                           const char* volumeLabel);
    unsigned int removeDevice(const char* devicePath);
    void removeAllDevice();
    StorageDevice* getDevice(const char* devicePath) const;
    StorageDevice* getDeviceFromName(const char* name) const;
    unsigned int changeVolumeLabel(const char* devicePath, const char* label);
    static StorageDevice* createDevice(const char* devicePath, const char* mountPoint, const char* fileSystem,
                                       const char* volumeLabel, bool hotplug);

    // Names the hot-plug log (empty: none) and applies its records in order.
    void setHotplugLog(const std::string& path);
    const std::string& getHotplugLog() const { return hotplugLog; }
    // Applies every record of the hot-plug log, line by line (at most 255 characters of a line are
    // read); nothing without a log or when it cannot be read.
    void addDeviceInHotplugLog();
    // The comma-ended fields of a line (text after the last comma ignored).
    static void getHotplugLogLineItems(std::vector<std::string>& fields, const char* line);
    static void setConnectionRecordFromHotplugLogLineItems(DeviceConnectionRecord& record,
                                                           const std::vector<std::string>& fields);
    // Applies one line of the log.
    void applyHotplugLogLine(const char* line);

    void makeSymbolicLinkToStorageDirectory(const StorageDevice& device) const;
    void removeSymbolicLinkOfStorageDirectory(const StorageDevice& device) const;

    const std::vector<StorageDevice*>& getDeviceList() const { return deviceList; }
    const std::string& getStorageDirectory() const { return storageDirectory; }

private:
    std::vector<StorageDevice*> deviceList; // owned, in the order of addition
    std::string storageDirectory;
    std::string hotplugLog;
};

} // namespace ContSrv
