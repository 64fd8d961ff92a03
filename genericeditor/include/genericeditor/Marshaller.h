#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "genericeditor/genericeditor_export.h"
#include "platform/com/HostRecords.h"
#include "platform/com/Unknown.h"

class IStream;

// Calls carried to the GUI thread. A record holds its target (one reference) and the call's arguments; it is
// posted as a TMarshallEvent to the application server's dispatcher, which runs the record's marshall
// function on the GUI thread, in posting order.
//
// Life of a record: the poster collects it with statusCode(true) (post() does so), the dispatcher runs it;
// whichever of the two comes second frees it, so a record is never freed before its call ran and never
// leaks once it ran. statusCode(false) waits for the call instead; its caller keeps the record and frees it
// (delete, or statusCode(true) afterwards).
//
// Threads: the done flag and the hand-off count are the only members two threads touch; both are atomic, and
// the done flag is raised under m_doneMutex, on whose condition a waiting poster sleeps. Everything else is
// written before posting and read on the GUI thread.
class GENERICEDITOR_EXPORT TSimpleMarshaller : public QObject
{
    Q_OBJECT

public:
    explicit TSimpleMarshaller(IUnknown* target);
    ~TSimpleMarshaller() override;

    // Raises the done flag.
    void releaseWaitCondition();
    // The carried call's result. On the GUI thread 0x80000008 without waiting. Elsewhere: with noWait false,
    // waits until the call finished (woken when it does) or the wait limit passed, then answers its status
    // (0 when it never ran); with noWait true reads the flag once. With noWait true the record is handed over
    // for freeing (in every case, also on the GUI thread).
    int statusCode(bool noWait);

    // Posts the record to the dispatcher with its marshall function and collects it with statusCode(true):
    // the caller must not touch the record afterwards. Answers the status read (0 unless it already ran).
    int post(void (*marshall)(QObject*));

    bool done() const;
    int status() const { return m_status; }
    IUnknown* target() const { return m_target; }

    // The longest statusCode(false) waits, in milliseconds; 60001 unless a test sets another.
    static void setWaitLimitMs(int milliseconds);
    static int waitLimitMs();

protected:
    // Called by the marshall functions on the GUI thread once the call ran: raises the done flag and frees
    // the record when its poster has already let go of it.
    void finished();

    int m_status = 0;
    IUnknown* m_target = nullptr;

private:
    void handOver();

    int m_done = 0;         // changed with atomic adds only, under m_doneMutex
    std::mutex m_doneMutex; // a leaf; pairs the raising of m_done with the waits on m_doneChanged
    std::condition_variable m_doneChanged;
    std::atomic<int> m_handOffs{0}; // 1 for the poster's statusCode(true), 1 for the run
    static std::atomic<int> s_waitLimitMs;
};

// IPropertyPage::Activate(handle, rectangle, false); status kept.
class GENERICEDITOR_EXPORT IPropertyPage_Activate_params : public TSimpleMarshaller
{
    Q_OBJECT

public:
    IPropertyPage_Activate_params(IUnknown* target, void* parentWindow, const tagRECT& rect);
    static void marshall(QObject* object);

    void* parentWindow;
    tagRECT rect;
};

// IPropertyPage::Move(rectangle); status kept.
class GENERICEDITOR_EXPORT IPropertyPage_Move_params : public TSimpleMarshaller
{
    Q_OBJECT

public:
    IPropertyPage_Move_params(IUnknown* target, const tagRECT& rect);
    static void marshall(QObject* object);

    tagRECT rect;
};

// IPropertyPage::Show(command); status kept.
class GENERICEDITOR_EXPORT IPropertyPage_Show_params : public TSimpleMarshaller
{
    Q_OBJECT

public:
    IPropertyPage_Show_params(IUnknown* target, unsigned int command);
    static void marshall(QObject* object);

    unsigned int command;
};

// The view object's removeUI(); no status.
class GENERICEDITOR_EXPORT IPropertyPage_removeUI_params : public TSimpleMarshaller
{
    Q_OBJECT

public:
    explicit IPropertyPage_removeUI_params(IUnknown* target);
    static void marshall(QObject* object);
};

// IPersistStream::Load(stream), then the stream is released; no status.
class GENERICEDITOR_EXPORT IPersistStream_Load_params : public TSimpleMarshaller
{
    Q_OBJECT

public:
    IPersistStream_Load_params(IUnknown* target, IStream* stream);
    ~IPersistStream_Load_params() override;
    static void marshall(QObject* object);

    IStream* stream;
};
