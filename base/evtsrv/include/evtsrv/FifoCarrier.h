#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "evtsrv/Carrier.h"
#include "evtsrv/PeerCarrier.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

class FifoCarrier;

// FifoCarrierManager: carries events between ports of different processes of one machine.
//
// Each manager owns one named pipe that all other processes write their frames into (header, then
// payload), and one System V semaphore that writers hold while they write a frame. Ports find each
// other by name through symbolic links: "<name>.fifo" points at the pipe of the process that has a
// carrier of that name, "<name>.key" at the key file holding the semaphore key of that pipe (only
// while a server carrier of the name is public). Everything lives in the service directory
// (MappedMemoryAdapter::getServiceDirectory, 0700 and owned by this user): the pipe "<pid>-<n>.fifo",
// the key file "<pid>-<n>.key", pipes, key files and semaphores 0600, all created exclusively.
// Carriers address each other by numbers: a frame's destination word is the destination carrier's
// id in the destination process, its source word the descriptor under which the receiver writes back
// to the sender.
//
// Threads: the manager, its carrier map, its delayed buffers and its carriers belong to the thread
// that holds the port manager's mutex. Failed writes answer EvtRes_IpcPortError; a reader that has
// gone never raises SIGPIPE.
class KRVSYSSRV_EXPORT FifoCarrierManager : public CarrierManager
{
public:
    static constexpr int SemId_Void = -1;
    static constexpr int SemKey_Void = -1;

    // The address of a peer: our write descriptor of its pipe, its semaphore, its carrier's id in its
    // process, the number it uses to find its record of us, and its port name.
    struct _carrier_info_t
    {
        int fd = Fd_Void;
        int semId = SemId_Void;
        std::uint64_t destination = 0;
        std::uint64_t source = 0;
        std::string name;
    };

    class EventBuffer : public DataBuffer
    {
    public:
        int fd = Fd_Void;
    };

    // Numbers the managers of the process.
    static std::atomic<unsigned int> unique_id_counter;

    explicit FifoCarrierManager(EventPortManager* manager);
    ~FifoCarrierManager() override;

    _CarrierKind getCarrierKind() override;
    Carrier* createCarrier(EventPort* port, const char* name) override;
    bool canConnectCarrier(const char* name, unsigned int behave) override;
    int preSelect(fd_set& readSet) override;
    int postSelect(fd_set& readSet) override;
    unsigned int readData(int fd, void* buffer, long size) override;
    unsigned int readEvent(int fd, MemoryHolder& holder) override;
    bool canReadMultipleEvent() override;
    unsigned int execEvent(MemoryHolder& event) override;
    unsigned int execEventInSync(unsigned short kind, MemoryHolder& event) override;
    void flush(int arg) override;

    unsigned int sendEvent(const char* senderName, _carrier_info_t& peer, unsigned short kind,
                           unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                           unsigned int behave);
    // Answers a connect request without registering the client.
    unsigned int sendReturnEvent(const char* serverName, const MemoryHolder& request, const char* clientName,
                                 unsigned int result);
    unsigned int writeData(int fd, const void* bytes, std::size_t count);
    unsigned int flush(int key, EventBuffer& buffer);
    bool semaphore_p(int id);
    bool semaphore_v(int id);
    // Opens the semaphore of a key; only an existing one that belongs to this user is taken.
    int semaphore_init(const char* callerName, int key);
    int getSemaphoreID(const char* callerName, const char* portName);
    int openFIFO(const char* callerName, const char* portName);
    // Closes a descriptor of a peer pipe, after writing out what was delayed for it.
    void closeFIFO(const char* callerName, int fd);
    std::uint64_t makeLink(FifoCarrier* carrier, const char* name, bool withKey);
    void destroyLink(const char* name, std::uint64_t id, bool withKey);
    bool isExisting(const char* name) const;
    FifoCarrier* findCarrier(std::uint64_t id) const;

    const std::string& getDirectory() const { return m_directory; }
    const std::string& getPipePath() const { return m_pipePath; }
    const std::string& getKeyPath() const { return m_keyPath; }
    int getSemaphoreKey() const { return m_semKey; }
    int getSemaphoreId() const { return m_semId; }
    // The path of a port's link ("<directory>/<name><suffix>"); empty for a name that may not stand
    // in a file name.
    std::string linkPath(const char* name, const char* suffix) const;

private:
    static int bufferKey(const _carrier_info_t& peer);
    FifoCarrier* findServer(const std::string& name) const;
    unsigned int drain(int fd, unsigned int length);
    unsigned int sendEmptyReturn(const char* senderName, _carrier_info_t peer, unsigned int result);

    std::map<std::uint64_t, FifoCarrier*> m_carriers;
    std::map<int, EventBuffer> m_delayed;
    std::uint64_t m_nextId = 0;
    std::string m_directory;
    std::string m_pipePath;
    std::string m_keyPath;
    int m_readFd = Fd_Void;
    int m_writeFd = Fd_Void;
    int m_semKey = SemKey_Void;
    int m_semId = SemId_Void;
};

// FifoCarrier: one end of a connection between processes: the records of PeerCarrier, each with our write
// descriptor of the peer's pipe. Owned by its port; used on its manager's thread.
class KRVSYSSRV_EXPORT FifoCarrier
    : public PeerCarrier<FifoCarrierManager, FifoCarrierManager::_carrier_info_t>
{
public:
    using _carrier_info_t = FifoCarrierManager::_carrier_info_t;

    FifoCarrier(FifoCarrierManager* carrierManager, EventPort* port, const char* name);
    ~FifoCarrier() override;

    unsigned int makePublic(MemoryHolder* payload) override;
    unsigned int makeLocal(MemoryHolder* payload) override;
    unsigned int connect(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder,
                         unsigned int behave) override;
    unsigned int disconnect(MemoryHolder* payload) override;

    // The registered record whose descriptor is the source key, else the connected record.
    _carrier_info_t& getCarrierInfo(std::uint64_t sourceKey);
    // Server side of a connect; the holder stands behind the two names. With a deferral holder the
    // client is answered at once and the event is rewritten for later (EvtKind_DelayedConnect).
    unsigned int registerCarrier(const char* clientName, MemoryHolder& holder, MemoryHolder* deferral);
    unsigned int unregisterCarrier(const char* clientName, MemoryHolder& holder, std::uint64_t sourceKey);
    // Executes one event addressed to this carrier. A server disconnect destroys this carrier.
    unsigned int receive(MemoryHolder& holder);
    void receiveDisconnectedCarrier();

    std::uint64_t getId() const { return m_id; }

private:
    void releaseClient(_carrier_info_t& client) override;
    void resetConnected();

    std::uint64_t m_id = 0;
    bool m_linked = false;
    bool m_linkedWithKey = false;
};

} // namespace EvtSrv
