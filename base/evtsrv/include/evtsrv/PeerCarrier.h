#pragma once

#include <utility>
#include <vector>

#include "evtsrv/Carrier.h"
#include "evtsrv/EvtTypes.h"

namespace EvtSrv
{

// PeerCarrier: what the carriers between processes (FIFO) and between hosts (socket) share.
//
// A server carrier keeps one record per registered client (debug ports, named "DebugPort", in a list of
// their own); a client carrier keeps the record of the server it is connected to. A record is the kind's
// address of the peer with the peer's port `name`; every operation here only picks a record and hands the
// event to the manager's sendEvent (Manager::sendEvent(sender name, record, kind, type, payload, return
// holder, behave)), which frames and writes it. How a record is let go (its descriptor closed, its use of a
// connection given back) is the kind's own: releaseClient.
//
// Threads: the records belong to the thread that holds the port manager's mutex, like the manager's tables;
// no lock of their own. Sends copy the record first: a send that waits for its answer reads other events
// meanwhile, which may change the lists.
template <class Manager, class Record> class PeerCarrier : public Carrier
{
public:
    using Carrier::Carrier;

    _CarrierKind getCarrierKind() override { return m_carrierManager->getCarrierKind(); }

    unsigned int disconnectRegisteredCarrier(unsigned int index, MemoryHolder* payload) override
    {
        if (index >= m_registered.size())
            return EvtRes_OutOfIndex;
        Record client = m_registered[index];
        m_registered.erase(m_registered.begin() + index);
        const unsigned int result =
            peerManager()->sendEvent(getName(), client, EvtKind_ServerDisconnect, CarrierManager::EvtTyp_Void,
                                     payload, nullptr, EvtBehave_Void);
        releaseClient(client);
        return result;
    }
    unsigned int getRegisteredCarriersSum() override
    {
        return static_cast<unsigned int>(m_registered.size());
    }
    unsigned int getDebugCarriersSum() override
    {
        return static_cast<unsigned int>(m_debugRegistered.size());
    }
    const char* getRegisteredCarrierName(unsigned int index) override
    {
        return index < m_registered.size() ? m_registered[index].name.c_str() : "";
    }
    const char* getConnectedCarrierName() override { return m_connected.name.c_str(); }
    unsigned int sendRegisteredCarrier(unsigned int index, unsigned int type, MemoryHolder* payload,
                                       MemoryHolder* returnHolder, unsigned int behave) override
    {
        if (index >= m_registered.size())
            return EvtRes_OutOfIndex;
        Record client = m_registered[index];
        return peerManager()->sendEvent(getName(), client,
                                        returnHolder ? EvtKind_SyncEvent : EvtKind_AsyncEvent, type, payload,
                                        returnHolder, behave);
    }
    unsigned int sendRegisteredCarrierReturn(unsigned int index, unsigned int type,
                                             MemoryHolder* holder) override
    {
        if (index >= m_registered.size())
            return EvtRes_OutOfIndex;
        Record client = m_registered[index];
        return peerManager()->sendEvent(getName(), client, EvtKind_Return, type, holder, nullptr,
                                        EvtBehave_Void);
    }
    unsigned int sendConnectedCarrier(unsigned int type, MemoryHolder* payload, MemoryHolder* returnHolder,
                                      unsigned int behave) override
    {
        Record server = m_connected;
        return peerManager()->sendEvent(getName(), server,
                                        returnHolder ? EvtKind_SyncEvent : EvtKind_AsyncEvent, type, payload,
                                        returnHolder, behave);
    }
    unsigned int sendDebugCarrier(unsigned int type, MemoryHolder* holder) override
    {
        unsigned int result = EvtRes_Success;
        const std::vector<Record> debugPorts = m_debugRegistered;
        for (Record client : debugPorts)
        {
            const unsigned int code = peerManager()->sendEvent(getName(), client, EvtKind_AsyncEvent, type,
                                                               holder, nullptr, EvtBehave_Void);
            if (code != EvtRes_Success)
                result = code;
        }
        return result;
    }
    void flush(int arg) override { peerManager()->flush(arg); }

protected:
    Manager* peerManager() const { return static_cast<Manager*>(m_carrierManager); }

    // Lets go of what a client's record holds once the record is dropped.
    virtual void releaseClient(Record& client) = 0;

    // Tells every registered client, debug ports included, that this server goes, and lets go of each.
    void dropClients(MemoryHolder* payload)
    {
        for (auto* list : {&m_registered, &m_debugRegistered})
        {
            std::vector<Record> clients = std::move(*list);
            list->clear();
            for (Record& client : clients)
            {
                peerManager()->sendEvent(getName(), client, EvtKind_ServerDisconnect,
                                         CarrierManager::EvtTyp_Void, payload, nullptr, EvtBehave_Void);
                releaseClient(client);
            }
        }
    }

    Record m_connected;
    std::vector<Record> m_registered;
    std::vector<Record> m_debugRegistered;
};

} // namespace EvtSrv
