#pragma once
// ContSrv::Storage: the client side of the content server's file-manager requests.
//
// A content-service client port (Interface in its client form) that asks the server about network
// shares, storage devices and directories, opens projects and loads from them, saves, and hears the
// server's notices about long operations through hooks that do nothing here (a subclass presents
// them). It keeps a current directory and turns the paths it is given into normalised absolute
// paths; with restrictToStorage set, a path must lie in the storage directory (equal to it or below
// it, with no ".." left), or the call answers ContRes_IllegalFileName and nothing is sent.
//
// Threads: each operation runs on its caller's thread and waits for a synchronous reply; notices
// arrive on the thread that delivers them. No lock: the current directory must not be changed by
// one thread while another converts a path. Failures are content result codes.
#include <cstdint>
#include <string>
#include <vector>

#include "contsrv/Interface.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

struct _FileListElement
{
    std::string name;
    std::uint32_t kind = 0;
    std::uint16_t mode = 0;
    std::uint32_t userId = 0;
    std::uint32_t groupId = 0;
    std::int32_t size = 0;
};

struct _ContentListElement
{
    std::string name;
    std::uint32_t number = 0;
    std::uint16_t userId = 0;
    std::uint16_t groupId = 0;
    std::uint32_t size = 0;
};

class CONTSRV_EXPORT Storage : public Interface
{
public:
    // Connects to the content service (portName: the client's own port name, none by default).
    Storage(EvtSrv::EventPortManager* manager, bool restrictToStorage, const char* portName = nullptr);
    ~Storage() override;

    unsigned int receiveMain(const char* sender, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override;

    // --- notices (nothing here) ---
    virtual void changedStorageDevice();
    virtual void progressLoad(std::uint32_t id, std::uint32_t progress, std::uint32_t result,
                              std::uint32_t number);
    virtual void progressSave(std::uint32_t id, std::uint32_t progress, std::uint32_t result);
    virtual void receiveHostList(const std::vector<std::string>& hosts, std::uint32_t result);
    virtual void receiveSharedDirectoryList(const std::vector<std::string>& shares, std::uint32_t result);
    virtual void finishStorageDeviceFormat(std::uint32_t result);
    virtual void finishRemoveDirectory(std::uint32_t result);
    virtual void finishNetworkSetup(std::uint32_t result);
    virtual void finishMountSharedDirectory(std::uint32_t result);
    virtual void finishUnmountSharedDirectory(std::uint32_t result);
    virtual void finishCopyProject(std::uint32_t result);

    // --- network shares ---
    unsigned int requestHostList();
    unsigned int requestSharedDirectoryList(const char* host, const char* user, const char* password);
    unsigned int mountSharedDirectory(const char* host, const char* share, const char* user,
                                      const char* password);
    unsigned int remountSharedDirectory(const char* name);
    unsigned int remountAllSharedDirectory();
    unsigned int unmountSharedDirectory(const char* host, const char* share);
    unsigned int unmountAllSharedDirectory();

    // --- devices ---
    unsigned int requestStorageDeviceList(std::vector<std::string>& list);
    unsigned int getStorageDeviceCapacity(const char* device, std::uint32_t& capacity, std::uint32_t& used);
    unsigned int formatStorageDevice(const char* device, const char* label, const char* third);

    // --- directories ---
    unsigned int changeDirectory(const char* path);
    unsigned int convertPath(const char* path, std::string& out) const;
    unsigned int getFileList(std::vector<_FileListElement>& list, const char* path);
    unsigned int makeDirectory(const char* path, std::uint16_t mode);
    unsigned int removeDirectory(const char* path);
    unsigned int renameDirectory(const char* from, const char* to);
    unsigned int removeProject(const char* path);
    unsigned int renameProject(const char* from, const char* to);
    // Answers the send's result; the copy's outcome comes through finishCopyProject.
    unsigned int copyProject(const char* from, const char* to);

    // --- projects, loads and saves ---
    unsigned int openProject(const char* path);
    unsigned int openProject(const char* path, unsigned int& id);
    unsigned int requestContentsList(unsigned int id, unsigned int type,
                                     std::vector<_ContentListElement>& list);
    unsigned int loadContent(unsigned int id, unsigned int loadType, unsigned int source,
                             unsigned int destination);
    unsigned int cancelLoadContent(unsigned int id);
    unsigned int closeProject(unsigned int id);
    unsigned int loadGenericFormat(const char* path, unsigned int loadType, unsigned int& id, unsigned int a,
                                   unsigned int b, unsigned int c);
    unsigned int loadFactoryData(unsigned int loadType);
    unsigned int loadDemoData(unsigned int loadType);
    unsigned int saveContent(const char* path, unsigned int saveType, unsigned int& id);
    unsigned int cancelSaveContent(unsigned int id);
    unsigned int saveGenericFormat(const char* path, unsigned int saveType, unsigned int& id, unsigned int a,
                                   unsigned int b);
    unsigned int reflectNetworkSetup();

    const std::string& getCurrentDirectory() const { return currentDirectory; }
    const std::string& getStorageRoot() const { return storageRoot; }

private:
    // Converts both paths and sends them for the server's result.
    unsigned int sendTwoPaths(unsigned int type, const char* from, const char* to, bool sync);
    // Converts the path (ContRes_IllegalFileName when it cannot be) and writes it into the request.
    unsigned int encodePath(EvtSrv::MemoryHolder& holder, const char* path,
                            std::string* converted = nullptr) const;
    // Sends a request naming one project (ProjectId_Void is refused) for the server's result.
    unsigned int sendForProject(unsigned int type, unsigned int id);
    // Sends and reads the reply's result word and the id the server gave the request.
    unsigned int sendForRequest(unsigned int type, EvtSrv::MemoryHolder& holder, unsigned int& id);

    std::string currentDirectory;
    std::string storageRoot;
    bool restrictToStorage;
};

} // namespace ContSrv
