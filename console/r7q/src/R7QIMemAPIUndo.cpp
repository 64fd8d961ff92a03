// Undo and redo of the product memory API: the two stacks of records, the grouping of a widget's mouse, key
// and wheel events into undo steps, and the edit gestures the plug-in host hears of.
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRecursiveMutex>
#include <QWheelEvent>

#include "memapi/ApiLock.h"
#include "memapi/MemProxy.h"
#include "memapi/ParamInfo.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace R7QUndo
{

// The most records each stack keeps; the oldest goes first.
constexpr int kUndoDepth = 1024;

bool sameRecord(const QBuffer* a, const QBuffer* b)
{
    return a->data() == b->data();
}

// Every parameter record of an undo record.
QList<TParamInfo> readRecord(QBuffer& record)
{
    QList<TParamInfo> infos;
    if (!record.open(QIODevice::ReadOnly))
        return infos;
    QDataStream stream(&record);
    while (!stream.atEnd())
    {
        TParamInfoReader info(nullptr);
        info.read(stream);
        if (stream.status() != QDataStream::Ok)
            break;
        infos.append(info);
    }
    record.close();
    return infos;
}

} // namespace R7QUndo

using MemAPI::ApiLock;

using R7QUndo::kUndoDepth;
using R7QUndo::readRecord;
using R7QUndo::sameRecord;

QBuffer* R7QIMemAPI::save4undo(TMemProxy* proxy)
{
    auto* record = new QBuffer;
    record->open(QIODevice::WriteOnly);
    {
        QDataStream stream(record);
        (void)proxy->copyParameters(stream, 0);
    }
    record->close();
    return record;
}

int R7QIMemAPI::MAPI_save4undo(TMemProxy* proxy)
{
    if (!proxy)
        return kFailure;
    (void)pushUndoObject(save4undo(proxy), true, true, false);
    return kSuccess;
}

int R7QIMemAPI::MAPI_pushUndoObject(QBuffer* buffer)
{
    if (!buffer)
        return kFailure;
    (void)pushUndoObject(buffer, true, true, false);
    return kSuccess;
}

bool R7QIMemAPI::pushUndoObject(QBuffer* buffer, bool toUndo, bool clearRedo, bool)
{
    if (!buffer)
        return false;
    if (buffer->size() == 0)
    {
        delete buffer;
        return false;
    }
    ApiLock lock(apiMutex());
    if (clearRedo)
    {
        qDeleteAll(m_redoStack);
        m_redoStack.clear();
    }
    QVector<QBuffer*>& target = toUndo ? m_undoStack : m_redoStack;
    bool result = true;
    if (toUndo && !target.isEmpty() && sameRecord(target.last(), buffer))
    {
        // The new record replaces an equal top record.
        delete target.takeLast();
        result = false;
    }
    target.append(buffer);
    if (target.size() > kUndoDepth)
        delete target.takeFirst();
    announceUndoRedoStatus();
    return result;
}

int R7QIMemAPI::MAPI_performUndoRedo(bool undo)
{
    QBuffer* record = nullptr;
    {
        ApiLock lock(apiMutex());
        QVector<QBuffer*>& source = undo ? m_undoStack : m_redoStack;
        if (!source.isEmpty())
            record = source.takeLast();
    }
    int result = kFailure;
    if (record)
    {
        const QList<TParamInfo> infos = readRecord(*record);
        delete record;
        QList<IMemAPI::TSingleBaseAddress> addresses;
        auto* counter = new QBuffer;
        counter->open(QIODevice::WriteOnly);
        {
            QDataStream stream(counter);
            for (const TParamInfo& info : infos)
            {
                IMemAPI::TSingleBaseAddress address;
                address.element = info.element;
                address.channel = info.channel;
                address.param = info.param;
                addresses.append(address);
                TParamInfo now = info;
                getParamInfo(now);
                TParamInfoWriter(now, &stream);
            }
        }
        counter->close();
        (void)pushUndoObject(counter, !undo, false, false);
        for (const TParamInfo& info : infos)
            setParamInfo(info);
        result = kSuccess;

        QList<IMemAPI::TSingleBaseAddress> updatable;
        for (const IMemAPI::TSingleBaseAddress& address : addresses)
        {
            QString name;
            bool flag = false;
            if (MAPI_getParamName(address.element, address.param, address.channel, name, &flag) == kSuccess &&
                flag)
                updatable.append(address);
        }
        if (!updatable.isEmpty() && m_editor)
            m_editor->emitPerformedUndoRedo(undo, updatable);
    }
    {
        ApiLock lock(apiMutex());
        announceUndoRedoStatus();
    }
    m_restartAfterUndo = true;
    return result;
}

int R7QIMemAPI::MAPI_canUndoRedo(bool undo)
{
    ApiLock lock(apiMutex());
    return (undo ? m_undoStack : m_redoStack).isEmpty() ? kFailure : kSuccess;
}

int R7QIMemAPI::undoDepth(bool undo) const
{
    ApiLock lock(apiMutex());
    return static_cast<int>((undo ? m_undoStack : m_redoStack).size());
}

int R7QIMemAPI::MAPI_flushUndoBuffers()
{
    ApiLock lock(apiMutex());
    qDeleteAll(m_undoStack);
    m_undoStack.clear();
    qDeleteAll(m_redoStack);
    m_redoStack.clear();
    announceUndoRedoStatus();
    return kSuccess;
}

bool R7QIMemAPI::updateUndoRedoStatus()
{
    ApiLock lock(apiMutex());
    const bool canUndo = !m_undoStack.isEmpty();
    const bool canRedo = !m_redoStack.isEmpty();
    const bool changed = canUndo != m_canUndo || canRedo != m_canRedo;
    m_canUndo = canUndo;
    m_canRedo = canRedo;
    return changed;
}

void R7QIMemAPI::announceUndoRedoStatus()
{
    if (updateUndoRedoStatus() && m_editor)
        emit m_editor->updateUndoRedoStatus();
}

int R7QIMemAPI::MAPI_connectPerformedUndoRedo(const QObject* receiver, const char* slot)
{
    if (!m_editor || !receiver || !slot)
        return kFailure;
    return QObject::connect(m_editor, "2performedUndoRedo(bool,QList<IMemAPI::TSingleBaseAddress>)", receiver,
                            slot, Qt::AutoConnection)
               ? kSuccess
               : kFailure;
}

int R7QIMemAPI::MAPI_connectUpdateUndoRedoStatus(const QObject* receiver, const char* slot)
{
    if (!m_editor || !receiver || !slot)
        return kFailure;
    return QObject::connect(m_editor, "2updateUndoRedoStatus()", receiver, slot, Qt::AutoConnection)
               ? kSuccess
               : kFailure;
}

int R7QIMemAPI::MAPI_connectBeforeTypeChange(TMemProxy* proxy, const QObject* receiver, const char* slot)
{
    if (!m_editor || !proxy || !slot)
        return kFailure;
    ApiLock lock(apiMutex());
    m_typeChangeReceivers[proxy].append(TypeChangeSlot{receiver, QByteArray(slot)});
    return kSuccess;
}

int R7QIMemAPI::MAPI_disconnectBeforeTypeChange(TMemProxy* proxy)
{
    ApiLock lock(apiMutex());
    return m_typeChangeReceivers.remove(proxy) > 0 ? kSuccess : kFailure;
}

void R7QIMemAPI::newUndoAction()
{
    m_undoGroupOwner = nullptr;
}

// --- grouping a widget's events into undo steps ---------------------------------------------------------

void R7QIMemAPI::takePendingRecord(TMemProxy* proxy)
{
    if (!proxy->isUndoEnable())
        return;
    delete m_pendingRecord.data();
    m_pendingRecord = save4undo(proxy);
    m_pendingProxy = proxy;
}

void R7QIMemAPI::settlePendingRecord(TMemProxy* proxy)
{
    if (!m_pendingRecord || m_pendingProxy != proxy)
        return;
    QBuffer* now = save4undo(proxy);
    if (!sameRecord(now, m_pendingRecord.data()))
    {
        QBuffer* pending = m_pendingRecord.data();
        m_pendingRecord = nullptr;
        m_pendingProxy = nullptr;
        (void)pushUndoObject(pending, true, true, false);
    }
    delete now;
}

void R7QIMemAPI::notifyEditGesture(TMemProxy* proxy, int eventType)
{
    if (!m_vstConnection.isSet())
        return;
    int status = kFailure;
    const quint32 id = MAPI_getVSTParamID(proxy->element, proxy->param, proxy->channel, &status);
    if (status != kSuccess)
        return;
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
        connection->keyMouseEventNotification(eventType, id);
}

bool R7QIMemAPI::eventFilter(QObject* watched, QEvent* event)
{
    auto* widgetProxy = dynamic_cast<TMemProxy*>(watched);
    if (!widgetProxy || !event || widgetProxy->disabledUI())
        return false;
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TMemProxy* proxy = widgetProxy->realMemoryProxy(mouse);
        if (!proxy || proxy->disabledUI())
            return false;
        notifyEditGesture(proxy, QEvent::MouseButtonPress);
        m_restartAfterUndo = false;
        takePendingRecord(proxy);
        if ((mouse->modifiers() & Qt::ControlModifier) && mouse->button() == Qt::LeftButton &&
            proxy->numDefaultKind() > 0)
        {
            if (mouse->modifiers() & Qt::ShiftModifier)
                (void)proxy->reset2AltDefaults(0);
            else
                (void)proxy->reset2defaults(0);
        }
        else
        {
            (void)watched->event(event);
        }
        settlePendingRecord(proxy);
        return true;
    }
    case QEvent::MouseButtonDblClick:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TMemProxy* proxy = widgetProxy->realMemoryProxy(mouse);
        if (!proxy || proxy->disabledUI())
            return false;
        if (!((mouse->modifiers() & Qt::ControlModifier) && mouse->button() == Qt::LeftButton &&
              proxy->numDefaultKind() > 0))
            (void)watched->event(event);
        settlePendingRecord(proxy);
        return true;
    }
    case QEvent::MouseMove:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton)
            return false;
        TMemProxy* proxy = widgetProxy->realMemoryProxy(mouse);
        if (!proxy || proxy->disabledUI())
            return false;
        notifyEditGesture(proxy, QEvent::MouseMove);
        if (m_restartAfterUndo)
        {
            m_restartAfterUndo = false;
            takePendingRecord(proxy);
        }
        (void)watched->event(event);
        settlePendingRecord(proxy);
        return true;
    }
    case QEvent::MouseButtonRelease:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TMemProxy* proxy = widgetProxy->realMemoryProxy(mouse);
        if (!proxy || proxy->disabledUI())
            return false;
        notifyEditGesture(proxy, QEvent::MouseButtonRelease);
        (void)watched->event(event);
        settlePendingRecord(proxy);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::Wheel:
    {
        if (!widgetProxy->isUndoEnable())
            return false;
        if (m_undoGroupOwner.data() != watched)
        {
            m_undoGroupOwner = watched;
            takePendingRecord(widgetProxy);
        }
        (void)watched->event(event);
        settlePendingRecord(widgetProxy);
        if (m_editor)
            m_editor->startUndoTimer();
        return true;
    }
    default:
        return false;
    }
}
