#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "evtsrv/Carrier.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

class ThreadCarrier;

// ThreadCarrierManager: carries events between ports whose port managers run in different threads
// of one process (a port of the same manager is reached too).
//
// Nothing is serialised: a send copies the payload buffer, stamps its header (kind, behave flags,
// destination and source carrier ids, length, type) and appends it to the destination manager's
// mailbox, whose wake-up pipe the destination's select loop watches. A synchronous send then waits
// in the sender's own loop (EventPortManager::waitReturnEvent) for the return event.
//
// Threads: the manager, its carriers, its receiving set and its delayed wake-ups belong to the
// thread that holds its port manager's mutex. Other threads touch only its mailbox (queue and pipe,
// under the mailbox's own lock). The process-wide registry (every manager in construction order,
// their public carriers, and the names and mailboxes of all thread carriers by id) has one lock,
// under which no other lock but a mailbox's is ever taken. Carriers are known to other threads by
// id, never by pointer: a carrier that has gone is simply not found.
class KRVSYSSRV_EXPORT ThreadCarrierManager : public CarrierManager
{
public:
    class Mailbox;
    // Queue length from which a sender is told the destination does not keep up.
    static constexpr std::size_t QueueWarnLength = 10001;

    // Where a carrier sends to: the peer carrier's id, a copy of its name, and its manager's
    // mailbox (kept alive by the record, so a send to a manager that has gone is refused, not lost
    // in freed memory).
    struct _ThreadCarrierInfo
    {
        std::uint64_t peer = 0;
        std::string name;
        std::shared_ptr<Mailbox> mailbox;
    };

    explicit ThreadCarrierManager(EventPortManager* manager);
    ~ThreadCarrierManager() override;

    _CarrierKind getCarrierKind() override;
    Carrier* createCarrier(EventPort* port, const char* name) override;
    bool canConnectCarrier(const char* name, unsigned int behave) override;
    int preSelect(fd_set& readSet) override;
    int postSelect(fd_set& readSet) override;
    unsigned int readEvent(int fd, MemoryHolder& holder) override;
    unsigned int execEvent(MemoryHolder& event) override;
    unsigned int execEventInSync(unsigned short kind, MemoryHolder& event) override;
    // Wakes every destination that was sent delayed events without a wake-up.
    void flush(int arg) override;

    // The first public carrier of that name, managers walked in construction order.
    bool getConnectEnableCarrier(const char* name, _ThreadCarrierInfo& peer);
    ThreadCarrier* getPublicCarrier(const char* name);
    unsigned int makePublic(ThreadCarrier* carrier);
    unsigned int makeLocal(ThreadCarrier* carrier);
    void addReceiveCarrier(ThreadCarrier* carrier);
    void removeReceiveCarrier(ThreadCarrier* carrier);
    ThreadCarrier* isReceiveCarrier(std::uint64_t id) const;
    // The name and mailbox of any live thread carrier of the process; false when it has gone.
    static bool lookupCarrier(std::uint64_t id, _ThreadCarrierInfo& info);

    // Wakes this manager's thread (one byte into its pipe).
    void exitSelect();
    std::size_t getQueueLength() const;
    const std::shared_ptr<Mailbox>& getMailbox() const { return m_mailbox; }
    // The longest a sender of this manager waits for room in a full destination queue (100 ms unless
    // set). Called on the manager's own thread.
    void setFullQueueWait(std::chrono::milliseconds wait) { m_fullQueueWait = wait; }

    // Sends one event from source to the peer of the record; waits for the return when a return
    // holder is given.
    unsigned int sendEvent(ThreadCarrier* source, const _ThreadCarrierInfo& destination, unsigned short kind,
                           unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                           unsigned int behave);

private:
    friend class ThreadCarrier;
    static void registerCarrier(ThreadCarrier* carrier, const std::shared_ptr<Mailbox>& mailbox);
    static void unregisterCarrier(ThreadCarrier* carrier);
    unsigned int send(std::uint64_t sourceId, const char* sourceName, const _ThreadCarrierInfo& destination,
                      unsigned short kind, unsigned int type, MemoryHolder* payload,
                      MemoryHolder* returnHolder, unsigned int behave);
    unsigned int sendEmptyReturn(ThreadCarrier* source, std::uint64_t peer, unsigned int result);

    std::vector<ThreadCarrier*> m_publicCarriers; // guarded by the registry lock
    std::map<std::uint64_t, ThreadCarrier*> m_receivingCarriers;
    std::shared_ptr<Mailbox> m_mailbox;
    std::chrono::milliseconds m_fullQueueWait{100};
    std::map<std::shared_ptr<Mailbox>, int> m_delayedWakeUps;
};

// ThreadCarrier: one end of an inter-thread connection. A server carrier keeps one record per
// accepted client (the same client twice if it connected twice); a client carrier keeps the record
// of its server. Owned by its port; used on its manager's thread.
class KRVSYSSRV_EXPORT ThreadCarrier : public Carrier
{
public:
    using _ThreadCarrierInfo = ThreadCarrierManager::_ThreadCarrierInfo;

    ThreadCarrier(ThreadCarrierManager* carrierManager, EventPort* port, const char* name);
    ~ThreadCarrier() override;

    _CarrierKind getCarrierKind() override;
    unsigned int makePublic(MemoryHolder* payload) override;
    unsigned int makeLocal(MemoryHolder* payload) override;
    unsigned int disconnectRegisteredCarrier(unsigned int index, MemoryHolder* payload) override;
    unsigned int connect(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder,
                         unsigned int behave) override;
    unsigned int disconnect(MemoryHolder* payload) override;
    unsigned int getRegisteredCarriersSum() override;
    const char* getRegisteredCarrierName(unsigned int index) override;
    const char* getConnectedCarrierName() override;
    unsigned int sendRegisteredCarrier(unsigned int index, unsigned int type, MemoryHolder* payload,
                                       MemoryHolder* returnHolder, unsigned int behave) override;
    unsigned int sendRegisteredCarrierReturn(unsigned int index, unsigned int type,
                                             MemoryHolder* holder) override;
    unsigned int sendConnectedCarrier(unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                                      unsigned int behave) override;
    void flush(int arg) override;

    // The record of a peer: the connected server when it is that peer, else its first registration.
    const _ThreadCarrierInfo* getCarrierInfo(std::uint64_t peer) const;
    const char* getCarrierNameFromCarrierInfo(std::uint64_t peer) const;
    const char* setRegisteredCarrierInfo(const _ThreadCarrierInfo& peer);

    // Server side of a connect; with a header the accept is deferred (the client is answered at
    // once and the port hears of it once the wait for a return has ended).
    unsigned int registerCarrier(std::uint64_t source, MemoryHolder& holder, MemoryHolder* header);
    unsigned int unregisterCarrier(std::uint64_t source, MemoryHolder& holder);
    // Executes one event addressed to this carrier. A server disconnect destroys this carrier.
    unsigned int receive(std::uint64_t source, MemoryHolder& holder);

    std::uint64_t getId() const { return m_id; }

private:
    ThreadCarrierManager* threadManager() const
    {
        return static_cast<ThreadCarrierManager*>(m_carrierManager);
    }
    bool isConnected() const { return m_connected.peer != 0; }

    std::uint64_t m_id;
    _ThreadCarrierInfo m_connected;
    std::vector<_ThreadCarrierInfo> m_registered;
};

} // namespace EvtSrv
