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
// Received bytes come in through read, one packet at a time, on the MIDI layer's read thread, and are read as
// one byte stream across packets:
//  - channel messages (status 80 to EF) are handed to every observer at once, on that thread, each whole and
//    beginning with its status byte: data bytes that follow a complete message under running status become
//    messages of their own with that status in front. A message cut short waits for its remaining data bytes;
//  - real-time bytes (F8 to FF) are handed on at once as messages of one byte, wherever they come, also in
//    the middle of a SysEx message, which they never become part of;
//  - SysEx is gathered from its F0 up to its F7 and handed, one complete message at a time, through a
//    lock-free queue to the transport's push thread, which calls every observer. F0 while a SysEx is being
//    gathered starts a new one, and any other status byte but a real-time one ends it: the message cut off so
//    is dropped, counted and reported to the observers (lost), in order with the SysEx messages around it;
//  - system common messages (F1 to F6) and data bytes without a status mean nothing to the editor and are
//    not handed on; they end a running status.
// Sending and the port handling belong to the binding (TMacMIDI, MacMIDI.h).

// Why received MIDI was lost on its way to the observers.
enum class TMIDILoss
{
    CutOff = 1,    // a SysEx message ended by another status byte before its F7
    TooLong = 2,   // a SysEx message longer than TMIDITransport::kMaxSysExBytes
    QueueFull = 3, // the push thread's queue had no room left for a SysEx message
    Overflow = 4,  // the system's input buffer overflowed: an unknown amount of data is missing
};

// A receiver of MIDI bytes: the observers of a transport, and the transport itself as the reader of its input
// connection. read takes the bytes, whether they begin with their status byte, and whether they are one
// short message, channel or real-time (true), or one complete SysEx message (false). Everything a transport
// hands an observer begins with its status byte. The answer is the reader's own; the transport ignores what
// observers answer.
//
// lost tells that received data were lost: messages of them, for the reason given. A transport calls its
// observers' lost on its push thread, after the SysEx messages received before the loss and before those
// received after it; the binding calls the transport's on the read thread when the system reports that its
// input buffer overflowed. Unless overridden it does nothing.
class TRANSPORT_EXPORT TMIDIReaderRefConInterface
{
public:
    virtual int read(int length, const void* data, bool status, bool channel) = 0;
    virtual void lost(TMIDILoss reason, int messages);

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
// calls read and lost; the push thread delivers SysEx and losses; any thread may call outputData (the binding
// keeps the order of the messages it takes). read takes no lock and allocates nothing: the gathering state is
// the read thread's own (the MIDI layer never runs two callbacks of one port at once, and the binding
// disconnects its source before it stops the push thread), complete SysEx messages go into a queue made with
// the transport, and the observer list is published through an atomic pointer to a list that never changes:
// registering builds a new list and swaps it in, and the lists replaced are kept until the transport ends, so
// a walker never finds its list freed. Observers called from read run on the read thread and must not wait
// for a thread that needs the transport's input closed.
class TRANSPORT_EXPORT TMIDITransport : public QObject, public TMIDIReaderRefConInterface
{
public:
    // The longest SysEx message gathered, F0 and F7 included; a longer one is dropped.
    static constexpr int kMaxSysExBytes = 1 << 20;

    explicit TMIDITransport(IMIDIPortAccessor* accessor);
    ~TMIDITransport() override;
    TMIDITransport(const TMIDITransport&) = delete;
    TMIDITransport& operator=(const TMIDITransport&) = delete;

    int AddRef();
    // The last Release stops the push thread, drops a SysEx still being gathered and deletes the transport.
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
    // Hands a message to the output; true when it was taken (the binding says whether that means sent or
    // queued).
    virtual bool outputData(int length, const void* data) = 0;
    // Takes in one packet's bytes (status flag set for everything that comes from a port; with it clear, data
    // bytes at the start begin a SysEx message whose start came earlier, unless a SysEx or a running status
    // is under way). Answers the bytes left unprocessed when the transport began closing, else length.
    int read(int length, const void* data, bool status, bool channel) override;
    // Input was lost before it reached read: a SysEx being gathered is dropped with it, a running status
    // ends, and the loss is counted and reported to the observers. Read thread.
    void lost(TMIDILoss reason, int messages) override;

    // The push thread runs at the priority of the thread that starts it.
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

    // Messages lost on the way in: SysEx cut off, longer than kMaxSysExBytes, without room in the queue,
    // complete without a push thread or still queued when the push thread stopped, and the messages the
    // system reported lost. Any thread may ask.
    int droppedMessages() const { return m_dropped.load(); }

    // Waits until the output taken before the call has left (or failed), at most limitMilliseconds; true
    // when it has. A binding that sends on the caller's thread has nothing to wait for.
    virtual bool waitForOutput(int limitMilliseconds);
    // Messages of the output that never reached the wire, for want of room or because their send failed.
    virtual int lostOutput() const;

protected:
    IMIDIPortAccessor* accessor() const { return m_accessor; }

private:
    friend class TMIDIEventPushThread;

    void takeData(const unsigned char* bytes, int length);
    void beginSysEx();
    void appendSysEx(const unsigned char* bytes, int length);
    void completeSysEx();
    void dropSysEx(TMIDILoss reason);
    void reportLoss(TMIDILoss reason, int messages);
    void deliverShort(const unsigned char* message, int length);
    void deliverSysEx(const unsigned char* message, int length);
    void deliverLoss(TMIDILoss reason, int messages);

    IMIDIPortAccessor* const m_accessor;
    int m_referenceCount = 1; // changed through InterlockedExchangeAdd
    std::atomic<bool> m_closing{false};
    TMIDITransportPrivateData* const m_private;   // see TransportPrivate.h for who touches what
    TMIDIEventPushThread* m_pushThread = nullptr; // guarded by m_mutex; started and stopped by the owner
    std::mutex m_mutex;                           // never taken by read or by the push thread
    std::atomic<int> m_dropped{0};
};
