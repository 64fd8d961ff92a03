/*
 * Carries calls on COM objects over to the GUI thread. Each record holds a reference to its target
 * and the arguments of one call; post queues it, and its static marshall function later makes the
 * call and finishes the record. Poster and dispatcher each hand the record over once, in either
 * order, and the second of them has it deleted. A caller can instead wait for the result, up to a
 * limit shared by all records.
 */
#include "genericeditor/Marshaller.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

#include "genericeditor/CompIPropertyPage.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/StandardInterfaces.h"
#include "utilities/Helpers.h"

std::atomic<int> TSimpleMarshaller::s_waitLimitMs{60001};

TSimpleMarshaller::TSimpleMarshaller(IUnknown* target) : m_target(target)
{
    if (m_target)
        m_target->AddRef();
    // Freed with deleteLater from either side: the deletion then always runs on the GUI thread, after the
    // dispatcher has finished with the record.
    if (QThread* gui = CAppServer::guiThread(); gui && thread() != gui)
        moveToThread(gui);
}

TSimpleMarshaller::~TSimpleMarshaller()
{
    releaseWaitCondition();
    if (IUnknown* target = m_target)
    {
        // Cleared before Release, so that nothing run by the release can find the old pointer in
        // the record.
        m_target = nullptr;
        target->Release();
    }
}

void TSimpleMarshaller::releaseWaitCondition()
{
    // Woken under the lock: a poster that waits may free the record as soon as it sees the flag.
    std::lock_guard lock(m_doneMutex);
    // Both finished and the destructor add to the count, so it can pass 1; done only asks whether
    // it differs from 0.
    InterlockedExchangeAdd(&m_done, 1);
    m_doneChanged.notify_all();
}

bool TSimpleMarshaller::done() const
{
    // Adding 0 is an atomic read. The cast is needed because the function takes a pointer it may
    // write through.
    return InterlockedExchangeAdd(const_cast<int*>(&m_done), 0) != 0;
}

void TSimpleMarshaller::setWaitLimitMs(int milliseconds)
{
    s_waitLimitMs = milliseconds;
}

int TSimpleMarshaller::waitLimitMs()
{
    return s_waitLimitMs;
}

// Gives the call's status if it is done, or 0 if it is not, also after the wait has run out. The
// main thread neither waits nor reads the status and gets the preset value.
int TSimpleMarshaller::statusCode(bool noWait)
{
    int result = static_cast<int>(0x80000008u);
    if (!NS_Utilities::mainThreadRunning())
    {
        result = 0;
        if (!noWait)
        {
            // The condition is tested under the lock that releaseWaitCondition holds, so a call
            // that finishes just before the wait begins is not missed.
            std::unique_lock lock(m_doneMutex);
            (void)m_doneChanged.wait_for(lock, std::chrono::milliseconds(s_waitLimitMs.load()),
                                         [this] { return done(); });
        }
        if (done())
            result = m_status;
    }
    if (noWait)
        handOver();
    return result;
}

// Queues the call without waiting for it. The dispatcher may finish before statusCode runs, but
// the record lives on until the poster's own hand-over there, after which it must not be touched.
int TSimpleMarshaller::post(void (*marshall)(QObject*))
{
    CAppServer::postMarshallEvent(new TMarshallEvent(this, marshall));
    return statusCode(true);
}

void TSimpleMarshaller::finished()
{
    releaseWaitCondition();
    handOver();
}

void TSimpleMarshaller::handOver()
{
    // fetch_add returns the earlier count: counting from 0, the first side sees 0 and leaves the
    // record alone, the second sees 1 and deletes it.
    if (m_handOffs.fetch_add(1) == 1)
        deleteLater();
}

IPropertyPage_Activate_params::IPropertyPage_Activate_params(IUnknown* target, void* parentWindow,
                                                             const tagRECT& rect)
    : TSimpleMarshaller(target), parentWindow(parentWindow), rect(rect)
{
}

void IPropertyPage_Activate_params::marshall(QObject* object)
{
    auto* record = qobject_cast<IPropertyPage_Activate_params*>(object);
    if (!record)
        return;
    // The cast checks nothing, so the target passed to the constructor must be the object's
    // IPropertyPage pointer.
    if (auto* page = static_cast<IPropertyPage*>(record->m_target))
        record->m_status = page->Activate(&record->parentWindow, &record->rect, false);
    record->finished();
}

IPropertyPage_Move_params::IPropertyPage_Move_params(IUnknown* target, const tagRECT& rect)
    : TSimpleMarshaller(target), rect(rect)
{
}

void IPropertyPage_Move_params::marshall(QObject* object)
{
    auto* record = qobject_cast<IPropertyPage_Move_params*>(object);
    if (!record)
        return;
    if (auto* page = static_cast<IPropertyPage*>(record->m_target))
        record->m_status = page->Move(&record->rect);
    // Reached with a null target too; otherwise a waiting caller would sit out the whole limit and
    // the record would never be deleted.
    record->finished();
}

IPropertyPage_Show_params::IPropertyPage_Show_params(IUnknown* target, unsigned int command)
    : TSimpleMarshaller(target), command(command)
{
}

void IPropertyPage_Show_params::marshall(QObject* object)
{
    auto* record = qobject_cast<IPropertyPage_Show_params*>(object);
    if (!record)
        return;
    if (auto* page = static_cast<IPropertyPage*>(record->m_target))
        record->m_status = page->Show(record->command);
    record->finished();
}

IPropertyPage_removeUI_params::IPropertyPage_removeUI_params(IUnknown* target) : TSimpleMarshaller(target) {}

void IPropertyPage_removeUI_params::marshall(QObject* object)
{
    auto* record = qobject_cast<IPropertyPage_removeUI_params*>(object);
    if (!record)
        return;
    // removeUI is not part of IPropertyPage, so the page must really be a CompIPropertyPage; for
    // another page the call is skipped and the record still finishes.
    if (auto* page = dynamic_cast<CompIPropertyPage*>(static_cast<IPropertyPage*>(record->m_target)))
        page->removeUI();
    record->finished();
}

IPersistStream_Load_params::IPersistStream_Load_params(IUnknown* target, IStream* stream)
    : TSimpleMarshaller(target), stream(stream)
{
    // The record's own reference keeps the stream alive until the queued call runs, even if the
    // poster releases its own before that.
    if (stream)
        stream->AddRef();
}

IPersistStream_Load_params::~IPersistStream_Load_params()
{
    // Covers a record that was never dispatched; after marshall the pointer is already null.
    if (IStream* held = stream)
    {
        stream = nullptr;
        held->Release();
    }
}

void IPersistStream_Load_params::marshall(QObject* object)
{
    auto* record = qobject_cast<IPersistStream_Load_params*>(object);
    if (!record)
        return;
    if (auto* persist = static_cast<IPersistStream*>(record->m_target))
        persist->Load(record->stream);
    if (IStream* held = record->stream)
    {
        // Released here and not left to the later deletion of the record. Clearing the pointer
        // keeps the destructor from releasing a second time.
        record->stream = nullptr;
        held->Release();
    }
    record->finished();
}
