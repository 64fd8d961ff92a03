#pragma once

#include <sys/select.h>

#include <string>
#include <vector>

#include "evtsrv/EvtResult.h"
#include "evtsrv/EvtTypes.h"
#include "krvsyssrv_export.h"

namespace EvtSrv
{

class Carrier;
class EventPort;
class EventPortManager;
class MemoryHolder;

// CarrierManager: makes and keeps the carriers of one kind and moves events between them.
//
// Owned by the EventPortManager that made it (which it points back to). Kinds that read
// descriptors override the select hooks and readData; the base answers "nothing to do". Used on the
// thread that holds the port manager's mutex.
class KRVSYSSRV_EXPORT CarrierManager
{
public:
    static constexpr unsigned int EvtTyp_Void = 0;
    static constexpr int Fd_Void = 0;
    static constexpr int Fd_NotVoid = 1;
    static constexpr unsigned long RegId_Void = 0;
    // Largest payload a carrier accepts from a pipe or a socket. A frame that announces more is
    // refused before anything is allocated for it.
    static constexpr unsigned int MaxPayloadLength = 16u * 1024u * 1024u;

    // Whole frames collected for one destination (delayed sends); the area is kept for reuse when
    // it has been written out.
    class DataBuffer
    {
    public:
        void append(const void* bytes, std::size_t n)
        {
            const auto* p = static_cast<const unsigned char*>(bytes);
            m_data.insert(m_data.end(), p, p + n);
        }
        void clear() { m_data.clear(); }
        const unsigned char* data() const { return m_data.data(); }
        std::size_t size() const { return m_data.size(); }
        bool empty() const { return m_data.empty(); }

    private:
        std::vector<unsigned char> m_data;
    };

    explicit CarrierManager(EventPortManager* manager) : m_eventPortManager(manager) {}
    virtual ~CarrierManager();

    virtual _CarrierKind getCarrierKind();
    virtual Carrier* createCarrier(EventPort* port, const char* name) = 0;
    // True when this kind can reach a server of that name and the behaviour word allows the kind.
    virtual bool canConnectCarrier(const char* serverName, unsigned int behave) = 0;
    virtual bool addAddress(const char* name, char* address, unsigned short port);
    virtual int preSelect(fd_set& readSet);
    virtual int postSelect(fd_set& readSet);
    virtual unsigned int readData(int fd, void* buffer, long size);
    // Reads one framed event (header, then the payload length it names) into the holder.
    virtual unsigned int readEvent(int fd, MemoryHolder& holder);
    virtual bool canReadMultipleEvent();
    virtual unsigned int execEvent(MemoryHolder& event);
    virtual unsigned int execEventInSync(unsigned short command, MemoryHolder& event);
    virtual void flush(int arg);

    EventPortManager* getEventPortManager() const { return m_eventPortManager; }

private:
    EventPortManager* m_eventPortManager;
};

// Carrier: one end of a connection between event ports.
//
// A server carrier (empty connected-carrier name) is reachable under its name and has clients; a
// client carrier is connected to one server. Owned by its port, made and destroyed through the port
// manager. The carrier keeps its own copy of its name.
class KRVSYSSRV_EXPORT Carrier
{
public:
    Carrier(CarrierManager* carrierManager, EventPort* port, const char* name)
        : m_port(port), m_name(name ? name : ""), m_carrierManager(carrierManager)
    {
    }
    virtual ~Carrier();

    virtual _CarrierKind getCarrierKind() = 0;
    virtual unsigned int makePublic(MemoryHolder* payload) = 0;
    virtual unsigned int makeLocal(MemoryHolder* payload) = 0;
    virtual unsigned int disconnectRegisteredCarrier(unsigned int index, MemoryHolder* payload) = 0;
    virtual unsigned int connect(const char* serverName, MemoryHolder* payload, MemoryHolder* returnHolder,
                                 unsigned int behave) = 0;
    virtual unsigned int disconnect(MemoryHolder* payload) = 0;
    virtual unsigned int getRegisteredCarriersSum() = 0;
    virtual unsigned int getDebugCarriersSum();
    virtual const char* getRegisteredCarrierName(unsigned int index) = 0;
    virtual const char* getConnectedCarrierName() = 0;
    virtual unsigned int sendRegisteredCarrier(unsigned int index, unsigned int type, MemoryHolder* payload,
                                               MemoryHolder* returnHolder, unsigned int behave) = 0;
    virtual unsigned int sendRegisteredCarrierReturn(unsigned int index, unsigned int type,
                                                     MemoryHolder* holder);
    virtual unsigned int sendConnectedCarrier(unsigned int type, MemoryHolder* payload,
                                              MemoryHolder* returnHolder, unsigned int behave) = 0;
    virtual unsigned int sendDebugCarrier(unsigned int type, MemoryHolder* holder);
    virtual void flush(int arg);

    EventPort* getPort() const { return m_port; }
    const char* getName() const { return m_name.c_str(); }
    CarrierManager* getCarrierManager() const { return m_carrierManager; }
    // A client carrier names the server it is connected to.
    bool isClientCarrier() { return getConnectedCarrierName()[0] != '\0'; }

protected:
    EventPort* m_port;
    std::string m_name;
    CarrierManager* m_carrierManager;
};

} // namespace EvtSrv
