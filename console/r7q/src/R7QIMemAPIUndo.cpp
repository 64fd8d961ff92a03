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
    // What is edited next is a step of its own, a gesture under way included: a step taken before would now
    // restore values the undo or redo already changed.
    m_undoGroupOwner = nullptr;
    m_groupHasStep = false;
    m_gestureHasStep = false;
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
    m_groupHasStep = false;
}

// --- grouping a widget's events into undo steps ---------------------------------------------------------
// A mouse gesture (a press, or the double click Qt gives in place of a quick second press, to its release) is
// one step; so are a widget's key and wheel events until the undo timer fires or another widget has them.
// The record of a step is taken right before the event that changes a value, never earlier: a record kept
// across events (a lone modifier key, a press that changes nothing yet) goes stale when anything else changes
// the value meanwhile, and would be pushed as a step that restores the wrong value or be lost to another
// widget's events. Each event of a gesture or group is recorded until one changes a value.

bool R7QIMemAPI::runRecorded(TMemProxy* proxy, bool record, const std::function<void()>& edit)
{
    if (!record || !proxy->isUndoEnable())
    {
        edit();
        return false;
    }
    auto* before = save4undo(proxy);
    edit();
    QBuffer* after = save4undo(proxy);
    const bool changed = !sameRecord(after, before);
    delete after;
    if (!changed || before->size() == 0)
    {
        delete before;
        return false;
    }
    (void)pushUndoObject(before, true, true, false);
    return true;
}

void R7QIMemAPI::startGesture(QObject* widget, TMemProxy* proxy)
{
    m_gestureWidget = widget;
    m_gestureProxy = proxy;
    m_gestureHasStep = false;
    m_undoGroupOwner = nullptr;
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
    case QEvent::MouseButtonDblClick:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TMemProxy* proxy = widgetProxy->realMemoryProxy(mouse);
        if (!proxy || proxy->disabledUI())
            return false;
        // The second press of a double click reaches the widget as the double click alone, and starts a drag
        // as a press does.
        notifyEditGesture(proxy, QEvent::MouseButtonPress);
        startGesture(watched, proxy);
        const bool reset = (mouse->modifiers() & Qt::ControlModifier) && mouse->button() == Qt::LeftButton &&
                           proxy->numDefaultKind() > 0;
        if (reset && event->type() == QEvent::MouseButtonDblClick)
            return true;
        m_gestureHasStep = runRecorded(proxy, true,
                                       [&]
                                       {
                                           if (!reset)
                                               (void)watched->event(event);
                                           else if (mouse->modifiers() & Qt::ShiftModifier)
                                               (void)proxy->reset2AltDefaults(0);
                                           else
                                               (void)proxy->reset2defaults(0);
                                       });
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool release = event->type() == QEvent::MouseButtonRelease;
        if (!release && mouse->buttons() == Qt::NoButton)
            return false;
        TMemProxy* proxy = widgetProxy->realMemoryProxy(mouse);
        if (!proxy || proxy->disabledUI())
            return false;
        notifyEditGesture(proxy, event->type());
        // A gesture whose press this widget did not see (it went to another window) starts here.
        if (m_gestureWidget.data() != watched || m_gestureProxy != proxy)
            startGesture(watched, proxy);
        if (runRecorded(proxy, !m_gestureHasStep, [&] { (void)watched->event(event); }))
            m_gestureHasStep = true;
        if (release)
            m_gestureWidget = nullptr;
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
            m_groupHasStep = false;
        }
        if (runRecorded(widgetProxy, !m_groupHasStep, [&] { (void)watched->event(event); }))
            m_groupHasStep = true;
        if (m_editor)
            m_editor->startUndoTimer();
        return true;
    }
    default:
        return false;
    }
}
