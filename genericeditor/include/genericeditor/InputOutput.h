#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "genericeditor/genericeditor_export.h"
#include "memapi/HostInterfaces.h"
#include "platform/com/ComObject.h"
#include "platform/com/HostProtocol.h"
#include "transport/MIDITransport.h"

class CompIMPInitialise;
class IMemAPI;
class QSettings;

// One MIDI port object of the component: an input and an output of the MIDI layer, lent to the memory API
// under an index (0 the MIDI port: notes, channel messages, MIDI thru; 1 the editor port: SysEx with the
// instrument).
//
// It gives every port of the machine a lasting id (a QUuid kept in the user's settings under
// "/preferences/SystemPorts/", two parallel lists per direction, only ever appended to), so that a port keeps
// its id from run to run and across rescans, also when it comes back at another index. It publishes the
// present ports to its own transport and to the port-name manager (IMIDIPortAccessor), opens the ports the
// memory API selects by id (TMIDIProxyInOut), hands received MIDI to the memory API (with MIDI thru in the
// standalone program) and the memory API's output to the transport.
//
// Slot order: read, the destructor (TMIDIReaderRefConInterface's place in the proxy face), write,
// portIdentity(int), selectPorts, setReceiveChannelMessages, receiveChannelMessages; then Release,
// portIdentity(QString, bool), portName, numberOfPlugs, plugs (the accessor face). The object is also the
// transport's reader (TMIDIReaderRefConInterface), registered as its observer when a port opens.
//
// Threads: read runs on the transport's threads (channel messages on the MIDI layer's read thread, SysEx on
// the push thread) and touches only the memory-API pointer (atomic), the index, the receive flag (atomic),
// the output selection's port number (atomic) and the transport; write runs on any thread. Scans, selections
// and destruction run on one thread at a time: the GUI thread, or a caller holding the component's mutex.
// m_selectMutex serialises selections against each other and against rescans (it is held across the
// transport's open and close, never taken by read or write); m_tableMutex guards the port lists, the
// present-port and plug maps and the selections' ids and open flags, and is never held across a call out.
class GENERICEDITOR_EXPORT TInputOutput : public QObject,
                                          public TMIDIProxyInOut,
                                          public IMIDIPortAccessor,
                                          public TMIDIReaderRefConInterface
{
public:
    // A port list entry: the 1-based number of the port among its direction's endpoints, its id in canonical
    // byte order and its identity text (zero-terminated UTF-16 from malloc, owned by the list; null when the
    // allocation failed).
    struct TIOPORTENTRY
    {
        std::int64_t port;
        CFUUIDBytes id;
        unsigned short* name;
    };
    // The present ports of a direction, in port-number order: count entries from malloc (null when 0).
    struct TIOPORTLIST
    {
        std::uint32_t count = 0;
        TIOPORTENTRY* entries = nullptr;
    };
    // The selected port of a direction: its number (0 while the port is absent or between a rescan and the
    // next selection), its id, and whether the transport's connection for the direction was made.
    struct TIOPORTINFO
    {
        std::atomic<std::uint64_t> port{0};
        QUuid id;
        bool open = false;
    };

    // Creates the transport (MIDITransportInstance with this object as accessor) and scans the ports once.
    // The asynchronous output is not used.
    TInputOutput(CompIMPInitialise* owner, IMPAsyncOutput* output, int index);
    ~TInputOutput() override;

    // TMIDIProxyInOut and TMIDIReaderRefConInterface.
    // Received data from the transport: handed to the memory API (MAPI_readMIDIFromPort with this object's
    // index), or passed through the output first when MIDI thru applies; the length when the memory API took
    // it, else 0.
    int read(int length, const void* data, bool complete, bool channel) override;
    // Hands the data to the transport's output, which queues it for the wire and returns at once; false
    // without memory API, while the output port is absent or when the transport's queue has no room.
    bool write(int length, const void* data) override;
    // The id of the input (0) or output (1) selection while it is open; null otherwise.
    QUuid portIdentity(int direction) const override;
    // Selects {input, output}: the output first, then the input; answers 0.
    int selectPorts(const QUuid* identities, int unused) override;
    void setReceiveChannelMessages(bool receive) override;
    bool receiveChannelMessages() const override;

    // IMIDIPortAccessor.
    // Deletes the object (no reference counting).
    void Release() override;
    // The id of the first plug, in id order, whose value ("n;identity") equals the text; null when none.
    QUuid portIdentity(const QString& text, bool output) const override;
    // The plug value of an id, inputs first; "<unknown port name>" when the id is not present.
    QString portName(const QUuid& identity) const override;
    int numberOfPlugs(bool output) const override;
    QMap<QUuid, QString> plugs(bool output) const override;

    // Stores the memory API (the component sets it when it associates the object).
    void connect(IMemAPI* api);
    // Forgets the memory API and closes the input: once it returns, no received data reaches the memory API
    // any more (a read under way has ended). Before the memory API forgets the object.
    void disconnect();
    int index() const { return m_index; }
    // Waits until what was written before the call has left the transport's queue, at most limitMs; true
    // when it has. Any thread.
    bool waitForOutput(int limitMs) const;
    // Messages written that never reached the wire (no room in the queue, or a failed send).
    int lostOutput() const;
    // The component that made the object (and owns it).
    CompIMPInitialise* owner() const { return m_owner; }

    // Rescans the machine's ports and rebuilds the lists and plug maps; the selections keep their ids and
    // open flags but their port numbers are 0 until the next selection.
    void updatePortInformation();
    // The settings scan with lasting ids.
    void updatePortsList();
    // Fills a port list from the present ports of a direction.
    void MPGetPorts(int direction, TIOPORTLIST* list) const;
    // The identity text of the endpoint at a 0-based index: device, a space, endpoint; empty when there is
    // none.
    QString identifierForIndex(int direction, int index) const;
    // The number of sources (0) or destinations (nonzero).
    int getNumPorts(int direction) const;

    // Selection of one direction (0 input, 1 output) by id; the last argument is not used.
    void selectPort(const QUuid& identity, int direction, int unused);
    // Whether the id is among the direction's present ports, and its number (0 when not).
    bool referPort(const QUuid& identity, int direction, std::uint64_t* port) const;
    // Closes an open selection and clears it.
    void releasePort(TIOPORTINFO& selection, int, int);
    // MIDI thru: the data to the output, then to the memory API; a status.
    int midiThru(int length, const void* data, bool complete, bool channel);

    // A malloc-allocated zero-terminated UTF-16 copy of a text; null when the allocation fails.
    static unsigned short* PrivateCreateOLEString(const QString& text);

    // The settings keys and tags of a direction.
    static QString namesKey(int direction);
    static QString idsKey(int direction);
    static QString tag(int direction);

private:
    void freePortList(TIOPORTLIST& list);
    // The direction's endpoint at a 1-based port number (0 for none).
    static std::uint32_t endpointAt(int direction, std::uint64_t port);

    TMIDITransport* m_transport = nullptr;
    std::atomic<IMemAPI*> m_memApi{nullptr};
    CompIMPInitialise* const m_owner;
    TIOPORTLIST m_portLists[2];        // guarded by m_tableMutex
    TIOPORTINFO m_selections[2];       // ids and open flags guarded by m_tableMutex; port numbers atomic
    std::uint32_t m_endpoints[2] = {}; // the endpoint each open selection reached; under m_selectMutex
    QMap<QUuid, QString> m_present[2]; // guarded by m_tableMutex
    const int m_index;
    std::atomic<bool> m_receiveChannelMessages{false};
    QMap<QUuid, QString> m_plugs[2]; // guarded by m_tableMutex
    mutable std::mutex m_tableMutex;
    std::mutex m_selectMutex;
};

// The component's notification sink, aggregated under it: reacts to the host's ports-changed message by
// rescanning every port object on the GUI thread and forwards every other message to the memory API.
//
// Slot order: QueryInterface, AddRef, Release, MPNotify, the destructor.
class GENERICEDITOR_EXPORT CompIMPNotificationSink : public IMPNotificationSink,
                                                     public PlatformCom::TComObjectCore
{
public:
    CompIMPNotificationSink(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory);

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // The ports-changed message: a rescan at once on the GUI thread, else posted there (answers 1 at once).
    // Any other message: the memory API's MAPI_MPNotify. 1 without component or memory API.
    HRESULT MPNotify(tagMPMSG const& message) override;
    virtual ~CompIMPNotificationSink();

    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);

    // Rescans every port object and selects its open ports again; 0 when at least one was handled, else 1.
    int doPortsChanged();
    // The posted call: the wrapped sink's doPortsChanged, then the wrapper's end.
    static void doPortsChanged_bridge(QObject* wrapper);

    int Init_CompIMPNotificationSink() { return 0; }
    static void Destroy_CompIMPNotificationSink(CompIMPNotificationSink* sink);

    CompIMPInitialise* component() const;
};

// Carries an object through a call posted to the GUI thread.
template <class T> class TObjWrapper : public QObject
{
public:
    explicit TObjWrapper(T* object) : object(object) {}
    T* object;
};
