// The saved user-interface state: the open editor windows written as records of four values (key, rectangle,
// private data, window state) and a terminating record of four null values; reopened in the same order.
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QWidget>

#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/EditorPrefs.h"
#include "genericeditor/InputOutput.h"
#include "genericeditor/UserInterfaceServer.h"
#include "jstd/JDebug.h"
#include "memapi/AddOnInterface.h"
#include "memapi/IMemAPI.h"
#include "platform/appserver/AppServer.h"
#include "utilities/Helpers.h"

namespace GenericEditorSavedState
{

// Writes one record of four null values. The loader stops at the first record whose key is null,
// so this must follow the last real record.
void writeTerminator(QDataStream& stream)
{
    for (int i = 0; i < 4; ++i)
        stream << QVariant();
}

void trace(const QString& key, const char* why)
{
    JSTD::JDebug::dumpError("!!! saved editor window \"%s\" not reopened: %s\n",
                            key.toLocal8Bit().constData(), why);
}

} // namespace GenericEditorSavedState

int CUserInterfaceServer::UI_saveLoadUIstate(bool load, QDataStream& stream)
{
    if (!load)
    {
        // While windows are being reopened the main widget holds just some of them. A save made
        // then writes the terminator alone, not a half-built list.
        if (m_reopening)
        {
            GenericEditorSavedState::writeTerminator(stream);
            return 0;
        }
        lockApi(true);
        if (m_mainWidget)
        {
            // A copy of the child list, so that an editor that adds or removes children while it
            // is asked for its data does not disturb the loop.
            const QObjectList children = m_mainWidget->children();
            for (QObject* child : children)
            {
                auto* window = qobject_cast<QWidget*>(child);
                auto* extensions = dynamic_cast<IEditorExtensions*>(child);
                if (!window || !extensions || window->isHidden())
                    continue;
                IGenericEditorPluginInterface* addOn = nullptr;
                if (extensions->EX_module(&addOn) != 0 || !addOn)
                    continue;
                // The number is negative for a window that CS_reparent put under a parent, so the
                // add-on is asked with its absolute value. A window not in m_editorNumbers gives 0
                // and is not saved.
                const int number = m_editorNumbers.value(window, 0);
                const int magnitude = std::abs(number);
                TGP_Information* info = addOn->GP_inforamtion(magnitude, nullptr);
                if (!info)
                    continue;
                if (number != 0 && !(info->flags & TGP_Information::kCommand))
                {
                    if (TGP_Information* raw = addOn->GP_rawInformation(magnitude, nullptr))
                    {
                        // The class id comes from the raw record, and reopening asks for raw
                        // records too, so both sides work with the same id.
                        const QString key = makeUniqueEdKey(raw->classId, magnitude);
                        addOn->GP_releaseInformation(raw);
                        // Stays null for an editor that does not implement IPersistPrivateData.
                        // The null is still written, since each record must have four values.
                        QVariant privateData;
                        if (auto* persist = dynamic_cast<IPersistPrivateData*>(child))
                            persist->ppd_save(&privateData);
                        const QWidget* parent = window->parentWidget();
                        // Position and size have different sources: the parent's position, the
                        // window's own size. editor_helper applies them the same way, moving the
                        // parent and resizing the window.
                        const QRect rect(parent ? parent->pos() : QPoint(0, 0), window->size());
                        const int state = parent ? static_cast<int>(parent->windowState())
                                                 : static_cast<int>(window->windowState());
                        stream << QVariant(key) << QVariant(rect) << privateData << QVariant(state);
                    }
                }
                addOn->GP_releaseInformation(info);
            }
        }
        lockApi(false);
        GenericEditorSavedState::writeTerminator(stream);
        return 0;
    }

    // A load during a reopening is ignored and reads nothing from the stream; m_savedEntries is
    // being emptied at that time.
    if (m_reopening)
        return 0;
    QQueue<QVariant> entries;
    for (;;)
    {
        QVariant values[4];
        for (QVariant& value : values)
            stream >> value;
        // Tested before the status: a stream that ends between two records also yields a null key
        // and stops the loop without a message, while one that breaks off after a key is traced
        // below.
        if (values[0].isNull())
            break;
        if (stream.status() != QDataStream::Ok)
        {
            // A record cut short is dropped with what follows it.
            GenericEditorSavedState::trace(values[0].toString(), "the record is cut short");
            break;
        }
        // The queue is flat: two records make eight values, and the reopening takes them out again
        // four at a time in this order.
        for (QVariant& value : values)
            entries.enqueue(value);
    }
    if (TInputOutput* port = m_component ? m_component->inputOutput(0) : nullptr)
        if (EditorIPrefsQuery* prefs = m_component->prefs())
        {
            const QUuid identities[2] = {prefs->getGUID(false), prefs->getGUID(true)};
            port->selectPorts(identities, 0);
        }
    lockApi(true);
    // The whole queue is replaced under the lock, so records of an earlier load that were not yet
    // reopened are dropped.
    m_savedEntries = entries;
    lockApi(false);
    // Forced, because a stream with no records must still lead to a reopening: with nothing saved,
    // that opens the default editors.
    UI_triggerSavedUILoading(true);
    return 0;
}

int CUserInterfaceServer::UI_saveUIState()
{
    // The former state goes first, so after an early return below there is no saved state at all.
    delete m_savedBuffer;
    m_savedBuffer = nullptr;
    if (m_reopening || !QCoreApplication::instance() || !memapi())
        return 0;
    lockApi(true);
    if (m_mainWidget)
    {
        m_savedBuffer = new QBuffer;
        m_savedBuffer->open(QIODevice::WriteOnly);
        QDataStream stream(m_savedBuffer);
        // This call takes the API lock again while it is held here, so MAPI_lock has to allow
        // nested holds.
        UI_saveLoadUIstate(false, stream);
        m_savedBuffer->close();
    }
    lockApi(false);
    return 0;
}

// Replaces the stored records by a lone terminator. The buffer keeps a size above 0, so
// UI_loadUIState still reads it, finds no windows and forces a reopening with the defaults.
// Without a stored state nothing is done.
void CUserInterfaceServer::clearGUIStatus()
{
    if (!m_savedBuffer || m_savedBuffer->size() == 0)
        return;
    m_savedBuffer->open(QIODevice::WriteOnly | QIODevice::Truncate);
    QDataStream stream(m_savedBuffer);
    for (int i = 0; i < 4; ++i)
        stream << QVariant();
    m_savedBuffer->close();
}

// A stored state serves for one load: the buffer is deleted at the end. Without one, the reopening
// is triggered unforced.
int CUserInterfaceServer::UI_loadUIState()
{
    if (NS_Utilities::mainThreadRunning())
    {
        if (m_savedBuffer && m_savedBuffer->size() > 0)
        {
            m_savedBuffer->open(QIODevice::ReadOnly);
            QDataStream stream(m_savedBuffer);
            UI_saveLoadUIstate(true, stream);
            m_savedBuffer->close();
        }
        else
            UI_triggerSavedUILoading(false);
    }
    delete m_savedBuffer;
    m_savedBuffer = nullptr;
    return 0;
}

// Runs the reopening at once on the main thread, or posts it there from another one. The result
// tells whether saved values were waiting at the call, so the size is read before the direct run
// empties the queue.
bool CUserInterfaceServer::UI_triggerSavedUILoading(bool force)
{
    const int k = m_savedEntries.size();
    if (k == 0 && m_component && !m_component->reopenPending() && !force)
    {
        m_component->setBusy(false);
        return false;
    }
    const int before = InterlockedExchangeAdd(&m_reopenRequests, 1);
    const bool onGui = NS_Utilities::mainThreadRunning();
    // The counter held a request already, so a further one from another thread posts no second
    // event. If three threads ask in turn, the first sees 0 and posts, the others see 1 and 2.
    if (before > 0 && !onGui)
        return k != 0;
    if (onGui)
        UI_reopenSavedEditorWindows();
    else
        CAppServer::postMarshallEvent(new TMarshallEvent(this, &CUserInterfaceServer::reopenBridge));
    return k != 0;
}

void CUserInterfaceServer::reopenBridge(QObject* server)
{
    if (auto* self = qobject_cast<CUserInterfaceServer*>(server))
        self->UI_reopenSavedEditorWindows();
}

bool CUserInterfaceServer::UI_reopenSavedEditorWindows()
{
    // Kept in a local because opening windows can destroy this server; the busy state is still
    // reset through it at the end.
    CompIMPInitialise* component = m_component;
    if (component)
        component->setBusy(true);
    if (!NS_Utilities::mainThreadRunning())
    {
        if (component)
            component->setBusy(false);
        return false;
    }
    bool replayed = false;
    // From here until the flag is cleared, saves write just a terminator and loads are ignored.
    m_reopening = true;
    QPointer<CUserInterfaceServer> self(this);
    bool locked = false;
    if (m_mainWidget)
    {
        CAppServer::PrepareForBusyAction();
        if (component)
            component->setReopenPending(false);
        const int saved = m_savedEntries.size();
        lockApi(true);
        locked = true;
        while (self && m_savedEntries.size() >= 4)
        {
            const QVariant keyValue = m_savedEntries.dequeue();
            QRect rect = m_savedEntries.dequeue().toRect();
            const QVariant privateData = m_savedEntries.dequeue();
            m_savedEntries.dequeue(); // the window state is not used
            // In QRect equal top and bottom mean a height of 1. Such a rectangle is made 100 high:
            // top 20 and bottom 20 become top 20 and bottom 119.
            if (rect.top() == rect.bottom())
                rect.setBottom(rect.top() + 99);
            lockApi(false);
            lockApi(true);
            // Records from the host project are checked before anything is opened: a key that names no
            // window (no ";", no class id, a number not above 0) or a command entry is skipped.
            const QString key = keyValue.toString();
            const QStringList parts = key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            bool numberOk = false;
            const int number = parts.isEmpty() ? 0 : parts[0].toInt(&numberOk);
            const QUuid classId = parts.size() >= 2 ? QUuid(parts[1]) : QUuid();
            if (parts.size() < 2 || !numberOk || number < 1 || classId.isNull())
            {
                GenericEditorSavedState::trace(key, "the key names no editor window");
                continue;
            }
            bool command = false;
            for (TAddOnDescriptor* descriptor : component->modules())
                if (descriptor->addOn && descriptor->classId == classId)
                    if (TGP_Information* info = descriptor->addOn->GP_rawInformation(number, nullptr))
                    {
                        command = command || (info->flags & TGP_Information::kCommand);
                        descriptor->addOn->GP_releaseInformation(info);
                    }
            if (command)
            {
                GenericEditorSavedState::trace(key, "it names a command");
                continue;
            }
            // The modifier has the value of kControlModifier, which makes editor_helper use raw
            // records. Batch mode leaves the window hidden, so its private data is loaded before
            // it is shown below.
            QPointer<QWidget> window = open_any_editor(key, &rect, 0x04000000u, true);
            replayed = true;
            if (!self)
                break;
            if (!window)
            {
                GenericEditorSavedState::trace(key, "its window cannot be made again");
                continue;
            }
            if (auto* persist = dynamic_cast<IPersistPrivateData*>(window.data()))
                persist->ppd_load(&privateData);
            // Loading private data runs the editor's own code, so both the window and this server
            // are tested again before use.
            if (window && self)
            {
                lockApi(false);
                lockApi(true);
            }
            if (!self)
                break;
            removePlaceholder();
            if (window)
                window->show();
        }
        if (self && (saved == 0 || !replayed))
        {
            // Entry 0 names no single editor; editor_helper takes it as all entries flagged as
            // default. The check for numbers below 1 applies to saved keys alone.
            const QString defaults = QStringLiteral("0;%1").arg(QUuid().toString());
            if (saved == 0 || !hasVisibleEditor())
                open_any_editor(defaults, nullptr, 0, false);
        }
        // Must follow the show() calls: it deletes registered windows that are hidden, and windows
        // opened in batch mode are hidden until then.
        if (self)
            removePrecachedWindows();
    }
    if (self)
    {
        if (locked)
            lockApi(false);
        m_savedEntries.clear();
        m_reopening = false;
        // Takes off the count just read, for example 3 + (-3) = 0, in place of storing 0, so a
        // request added between the two calls stays counted.
        InterlockedExchangeAdd(&m_reopenRequests, -InterlockedExchangeAdd(&m_reopenRequests, 0));
        if (component)
            component->doNotifyAboutUIEvent(2);
    }
    if (component)
        component->setBusy(false);
    return replayed;
}

// Tests isHidden() and not isVisible(), so an editor that was shown counts even while the main
// widget itself is not on screen.
bool CUserInterfaceServer::hasVisibleEditor() const
{
    if (!m_mainWidget)
        return false;
    for (QObject* child : m_mainWidget->children())
    {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isHidden() && dynamic_cast<IEditorExtensions*>(child))
            return true;
    }
    return false;
}
