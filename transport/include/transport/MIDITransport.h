#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "transport/transport_export.h"
#include "utilities/Helpers.h"

// The MIDI transport: moves MIDI bytes between the instrument's ports and the editor.
//
// Received bytes come in through read, one packet at a time, on the MIDI layer's read thread. Channel
// messages (status 80 to EF) are cut into messages by their status byte's length and handed to every observer
// at once, on that thread, under the transport's mutex. SysEx is gathered across packets up to its F7 and
// handed, one complete message at a time, through a lock-free ring to the transport's push thread, which
// calls every observer without the mutex. Sending and the port handling belong to the binding (TMacMIDI,
// MacMIDI.h).

// A receiver of MIDI bytes: the observers of a transport, and the transport itself as the reader of its input
// connection. read takes the bytes, whether they begin with their status byte, and whether they are one
// channel message (true) or one complete SysEx message (false). Everything a transport hands an observer
// begins with its status byte. The answer is the reader's own; the transport ignores what observers answer.
class TRANSPORT_EXPORT TMIDIReaderRefConInterface
{
public:
    virtual int read(int length, const void* data, bool status, bool channel) = 0;

protected:
    ~TMIDIReaderRefConInterface() = default;
};

// The source of port identities. A port key is the port's 1-based number among the endpoints of its
// direction, ";" and its display name ("2;Synth Port1"); a name may carry the marker "<[Inp]>" or "<[Out]>".
// Directions: false for inputs, true for outputs. The transport asks only numberOfPlugs and plugs.
class TRANSPORT_EXPORT IMIDIPortAccessor
{
public:
    // Gives the accessor up.
    virtual void Release() = 0;
    // The identity of the port whose display name is name; the null identity when there is none.
    virtual QUuid portIdentity(const QString& name, bool direction) const = 0;
    // The port key of an identity.
    virtual QString portName(const QUuid& identity) const = 0;
    // The number of entries of a direction's identity table.
    virtual int numberOfPlugs(bool direction) const = 0;
    // A direction's identity table: identity to port key, ordered by identity.
    virtual QMap<QUuid, QString> plugs(bool direction) const = 0;
    virtual ~IMIDIPortAccessor();
};

// One complete message, as the push thread delivers it.
struct TMIDIEvent
{
    QByteArray bytes;
};

// A port of a port list: the key's number, the identity with its sixteen bytes in memory order as in the
// identity's text form, and the display name as a zero-terminated UTF-16 text from malloc.
struct TMIDIPortRecord
{
    std::int64_t port;
    J_GUID identity;
    unsigned short* name;
};

// What MIDIPorts fills: the number of ports and an array of them from malloc (null when there is none). The
// caller frees every name, then the array, with free.
struct TMIDIPortList
{
    std::int32_t count;
    TMIDIPortRecord* ports;
};

class TMIDITransportPrivateData;
class TMIDIEventPushThread;

// The transport, reference-counted: created with a count of 1 by the binding's MIDITransportInstance, given
// up with Release. Observers are registered by pointer and never owned; they must outlive the transport.
//
// Threads. The owner's thread creates, opens, closes, registers and releases; the MIDI layer's read thread
// calls read; the push thread delivers SysEx; any thread may call outputData (the binding serialises sends).
// m_mutex guards the pending SysEx, the push thread pointer and the closing flag and is held for the whole of
// read, observer calls included: an observer called from read must not wait for a thread that needs the
// transport. The observer list is copied on write (a short lock of its own guards the pointer to it), so read
// and the push thread walk a list that registering never changes under them.
class TRANSPORT_EXPORT TMIDITransport : public QObject, public TMIDIReaderRefConInterface
{
public:
    // The longest SysEx message gathered; a longer one is discarded up to its F7.
    static constexpr int kMaxSysExBytes = 1 << 20;

    explicit TMIDITransport(IMIDIPortAccessor* accessor);
    ~TMIDITransport() override;
    TMIDITransport(const TMIDITransport&) = delete;
    TMIDITransport& operator=(const TMIDITransport&) = delete;

    int AddRef();
    // The last Release stops the push thread, frees a pending SysEx and deletes the transport.
    int Release();

    // Adds an observer unless it is registered already.
    void registerMIDIobserver(TMIDIReaderRefConInterface* observer);

    virtual int numberOfInputs() const = 0;
    virtual int numberOfOutputs() const = 0;
    virtual QUuid getInpPortDescriptor(int port) const = 0;
    virtual QUuid getOutPortDescriptor(int port) const = 0;
    virtual unsigned int openInput(int port) = 0;
    virtual int closeInput() = 0;
    virtual unsigned int openOutput(int port) = 0;
    virtual int closeOutput() = 0;
    virtual bool outputData(int length, const void* data) = 0;
    // Takes in one packet's bytes (status flag set for everything that comes from a port). Answers the bytes
    // left unprocessed when it stopped early, else length.
    int read(int length, const void* data, bool status, bool channel) override;

    void startPusherThread();
    void stopPusherThread();

    // The display name of an identity: its key's name without the "<[Inp]>" and "<[Out]>" markers, else the
    // identity in braces.
    QString friendlyName(const QUuid& identity) const;
    // The port number of an input or output identity; 0 when the identity is not in that direction's table.
    int getInpDescriptorPort(const QUuid& identity) const;
    int getOutDescriptorPort(const QUuid& identity) const;
    // The length of a message by its status byte.
    int midi_msg_length(unsigned char status) const;
    // Delivers one complete SysEx message to every observer, as the push thread does.
    void doEvent(TMIDIEvent& event);

    // Fills portList (a TMIDIPortList*) with the accessor's ports of one direction, in text order of their
    // keys; a list that has an array already, or a null accessor, is left alone.
    static void MIDIPorts(IMIDIPortAccessor* accessor, bool direction, void* portList);

    // Complete SysEx messages not delivered: ring full, no push thread, longer than kMaxSysExBytes, or still
    // in the ring when the push thread stopped. Any thread may ask.
    int droppedMessages() const { return m_dropped.load(); }

protected:
    IMIDIPortAccessor* accessor() const { return m_accessor; }

private:
    friend class TMIDIEventPushThread;

    void deliverChannelRun(const unsigned char* run, int length);
    void deliverSysEx(const QByteArray& message);
    void handOver(QByteArray* message);
    void countDrop() { ++m_dropped; }

    IMIDIPortAccessor* const m_accessor;
    int m_referenceCount = 1;                     // changed through InterlockedExchangeAdd
    bool m_closing = false;                       // guarded by m_mutex
    TMIDITransportPrivateData* const m_private;   // pending SysEx: m_mutex; observers: see the class comment
    TMIDIEventPushThread* m_pushThread = nullptr; // guarded by m_mutex; started and stopped by the owner
    mutable std::recursive_mutex m_mutex;
    std::atomic<int> m_dropped{0};
};
