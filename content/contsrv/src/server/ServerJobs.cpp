// The jobs of the content server's worker: what each queued record does when it runs, and the
// network and storage jobs, which only hand a hook's answer to the requester.
#include <string>
#include <vector>

#include "contsrv/PayloadText.h"
#include "contsrv/Server.h"
#include "contsrv/ServerParameter.h"
#include "evtsrv/MemoryHolder.h"
#include "server/ServerWorker.h"

namespace ContSrv
{

namespace server_jobs
{

constexpr unsigned int PayloadRoom = 64;

// Sends a job's answer to its requester under the port manager's mutex; nothing when the server
// stops while the mutex is held elsewhere.
void answer(Server& server, unsigned int client, unsigned int type, EvtSrv::MemoryHolder& payload)
{
    ServerWorker::ManagerLock lock(server.getWorker());
    if (lock)
        (void)server.sendClientPort(client, type, &payload, nullptr, EvtSrv::EvtBehave_Void);
}

} // namespace server_jobs
using server_jobs::answer;

void ServerParameter::run(Server&) {}

void SaveProjectParameter::run(Server& server)
{
    // The container reports its progress to the requester.
    if (data != nullptr)
        data->setClientPortIndex(clientPortIndex);
    server.saveProject(*this);
}

void LoadProjectParameter::run(Server& server)
{
    server.load(*this);
}

void LoadWaveParameter::run(Server& server)
{
    server.loadWave(*this);
}

void SaveWaveParameter::run(Server& server)
{
    server.saveWave(*this);
}

void HostListParameter::run(Server& server)
{
    server.sendHostList(*this);
}

void SharedDirectoryListParameter::run(Server& server)
{
    server.sendSharedDirectoryList(*this);
}

void FormatParameter::run(Server& server)
{
    server.formatStorageDevice(*this);
}

void Server::sendHostList(const HostListParameter& item)
{
    std::vector<std::string> hosts;
    const unsigned int result = getHostList(hosts);
    EvtSrv::MemoryHolder payload(server_jobs::PayloadRoom);
    encodeStringList(payload, hosts);
    payload.writeU32(result);
    answer(*this, item.clientPortIndex, EvtTyp_ReceiveHostList, payload);
}

void Server::sendSharedDirectoryList(const SharedDirectoryListParameter& item)
{
    std::vector<std::string> shares;
    const unsigned int result = getSharedDirectoryList(item.text1, item.text2, item.text3, shares);
    EvtSrv::MemoryHolder payload(server_jobs::PayloadRoom);
    encodeStringList(payload, shares);
    payload.writeU32(result);
    answer(*this, item.clientPortIndex, EvtTyp_ReceiveSharedDirectoryList, payload);
}

void Server::formatStorageDevice(const FormatParameter& item)
{
    const unsigned int result =
        executeStorageDeviceFormat(item.devicePath, item.mountPoint, item.label, item.fileSystem);
    EvtSrv::MemoryHolder payload(server_jobs::PayloadRoom);
    payload.writeU32(result);
    // The device list is the handlers' too: it is renamed under the port manager's mutex.
    ServerWorker::ManagerLock lock(*worker);
    if (!lock)
        return;
    if (result == ContRes_Success)
        (void)storageDeviceManager->changeVolumeLabel(item.devicePath.c_str(), item.label.c_str());
    (void)sendClientPort(item.clientPortIndex, EvtTyp_FinishStorageDeviceFormat, &payload, nullptr,
                         EvtSrv::EvtBehave_Void);
}

} // namespace ContSrv
