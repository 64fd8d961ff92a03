/*
 * Manages the add-on editor windows inside a main widget: it opens, finds, reparents, closes and
 * deletes them and keeps the menus. UI_assignContext has to supply the main widget first, as
 * editor_helper creates nothing without it. A window is registered under a key of number and class
 * id, and its number is kept apart in m_editorNumbers. Closing has two steps: eventFilter
 * remembers the rectangle and queues the window, and a posted event deletes it later. The
 * destroyed handler then clears the registry entry and gives back any API lock taken for the
 * deletion.
 */
#include "genericeditor/UserInterfaceServer.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QThread>
#include <QWidget>

#include "genericeditor/CompIMPInitialise.h"
#include "jstd/JDebug.h"
#include "memapi/AddOnInterface.h"
#include "memapi/IMemAPI.h"
#include "platform/appserver/AppServer.h"
#include "platform/appserver/ForeignWindowWrapper.h"
#include "platform/appserver/HostView.h"
#include "utilities/Help.h"
#include "utilities/Helpers.h"
#include "utilities/Layering.h"
#include "utilities/WidgetHelpers.h"
#include "widgets/Skins.h"

namespace GenericEditor
{

// The top bit is set, so the value is negative as an int; success is 0 throughout the CS_ methods.
constexpr int kFailed = static_cast<int>(0x80000008u);
// Equal to Qt::ControlModifier. The reopening of saved windows passes the same number as a
// literal, so the two must be changed together.
constexpr unsigned int kControlModifier = 0x04000000u;
// The editor's bundle identifier, under which its help documents are found.
const QString kBundleIdentifier = QStringLiteral("com.korvel.vst.tarnlow-ab");
// The title of the help's boxes: the editor's name, as the editor's other boxes have it.
const QString kEditorName = QStringLiteral("Tarnlow A / Tarnlow B Editor");

// A null object gives null, so callers need not test first.
IEditorExtensions* extensionsOf(QObject* object)
{
    return dynamic_cast<IEditorExtensions*>(object);
}

} // namespace GenericEditor

using GenericEditor::kFailed;

CUserInterfaceServer::CUserInterfaceServer(CompIMPInitialise* component)
    : m_component(component), m_modalObserver(nullptr)
{
}

// Deleting windows fires their destroyed signal, whose handler uses m_registry and the lock. That
// is why both calls come first, while the members still exist.
CUserInterfaceServer::~CUserInterfaceServer()
{
    UI_deferredDelete();
    UI_assignContext(nullptr, nullptr);
    delete m_savedBuffer;
    delete m_stepParent;
}

IMemAPI* CUserInterfaceServer::memapi() const
{
    return m_component ? m_component->memApi() : nullptr;
}

// Does nothing without an API. Holds are nested in several places, so each call with true needs
// its own call with false.
void CUserInterfaceServer::lockApi(bool lock) const
{
    if (IMemAPI* api = memapi())
        api->MAPI_lock(lock);
}

// Number 3 gives "3;{...}" with the id in lower case. open_any_editor and the reopening split the
// key at the semicolon, so the order of the parts is fixed.
QString CUserInterfaceServer::makeUniqueEdKey(const QUuid& classId, int number)
{
    return QStringLiteral("%1;%2").arg(number).arg(classId.toString().toLower());
}

QWidget* CUserInterfaceServer::registeredWindow(const QString& key) const
{
    return qobject_cast<QWidget*>(m_registry.value(key));
}

// Created on the first request with make set, and on the main thread alone; otherwise the result
// can be null. It has no parent, so the destructor deletes it.
QWidget* CUserInterfaceServer::stepParent(bool make)
{
    if (!m_stepParent && make && NS_Utilities::mainThreadRunning())
        m_stepParent = new QWidget(nullptr, Qt::WindowFlags());
    return m_stepParent;
}

// --- client services -------------------------------------------------------------------------------------

int CUserInterfaceServer::CS_mainWidget(QWidget** widget)
{
    if (!widget)
        return kFailed;
    *widget = m_mainWidget;
    return 0;
}

int CUserInterfaceServer::CS_modulePath(IUnknown* addOn, QString& path)
{
    // Refusing null here also keeps it from matching a descriptor whose add-on is null in the loop
    // below.
    if (!addOn || !m_component)
        return kFailed;
    for (TAddOnDescriptor* descriptor : m_component->modules())
        if (static_cast<IUnknown*>(descriptor->addOn) == addOn)
        {
            path = descriptor->folder.path();
            return 0;
        }
    return kFailed;
}

int CUserInterfaceServer::CS_iUnk(const QUuid& classId, IUnknown** addOn)
{
    if (!addOn || !m_component)
        return kFailed;
    for (TAddOnDescriptor* descriptor : m_component->modules())
        if (descriptor->addOn && descriptor->classId == classId)
        {
            *addOn = descriptor->addOn;
            break;
        }
    return *addOn ? 0 : kFailed;
}

// A return of 0 means that the question was valid, not that a window is open: without one, *widget
// is null. Callers have to test both, as the kExclusive step in editor_helper does.
int CUserInterfaceServer::CS_isEditorOpened(const QUuid& classId, int number, QWidget** widget)
{
    if (!widget)
        return kFailed;
    *widget = nullptr;
    if (number < 1)
        return kFailed;
    *widget = registeredWindow(makeUniqueEdKey(classId, number));
    return 0;
}

int CUserInterfaceServer::CS_reparent(QWidget* window, QWidget* parent, const QPoint& position, bool show)
{
    if (!window)
        return kFailed;
    // Changing parent and flags can alter the geometry and hides the widget, so the size is taken
    // before and set again after, and show() is needed to make the window visible.
    const QSize size = window->size();
    window->setParent(parent, window->windowFlags() & ~Qt::WindowType_Mask);
    window->move(position);
    window->resize(size);
    if (show)
        window->show();
    // The sign records the parent: number 3 becomes -3 under a parent and 3 again without one.
    // eventFilter takes no lock for negative numbers when such a window is deleted.
    const int magnitude = std::abs(m_editorNumbers.value(window, 0));
    m_editorNumbers[window] = parent ? -magnitude : magnitude;
    return 0;
}

int CUserInterfaceServer::CS_openEditor(const QUuid& classId, int entry, QWidget** widget,
                                        const QRect* geometry, bool embed)
{
    if (!widget || !m_component)
        return kFailed;
    *widget = nullptr;
    // Editors are opened only while the main widget is visible; otherwise the caller gets null and
    // kFailed.
    if (m_mainWidget && m_mainWidget->isVisible())
        m_component->createEditorByCLSID(0, embed, classId, entry, widget, this, geometry, false);
    return *widget ? 0 : kFailed;
}

// A null window means all editors. In that case the windows are closed first, pending events are
// handled, and what is left hidden in the registry is then deleted.
int CUserInterfaceServer::CS_closeEditor(QWidget* window)
{
    if (!NS_Utilities::mainThreadRunning())
        return kFailed;
    if (window)
    {
        doCloseWindow(window);
        return 0;
    }
    // Handling events can destroy this server, so it is tested before the last step.
    QPointer<CUserInterfaceServer> self(this);
    doCloseAllWindows();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (self)
        destroyHiddenWindows();
    return 0;
}

int CUserInterfaceServer::CS_reopenDefaultEditors(bool load)
{
    if (load)
        UI_loadUIState();
    else
        UI_triggerSavedUILoading(true);
    return 0;
}

// Asking for an unknown title creates its menu, since UI_menuObject makes the record on first use.
int CUserInterfaceServer::CS_menuObject(const QString& title, QMenu** menu)
{
    if (!menu)
        return kFailed;
    TMenuMapInfo* record = UI_menuObject(title);
    *menu = record ? record->menu.data() : nullptr;
    return *menu ? 0 : kFailed;
}

int CUserInterfaceServer::CS_menuObjectFromID(int id, QMenu** menu)
{
    if (!menu)
        return kFailed;
    for (TMenuMapInfo* record : std::as_const(m_menus))
        if (record->id == id)
        {
            *menu = record->menu;
            return *menu ? 0 : kFailed;
        }
    return *menu ? 0 : kFailed;
}

// Climbs from the focused widget to the editor that is a direct child of the main widget: from a
// button through its panel to the editor window. Focus elsewhere, or no focus, gives null.
QWidget* CUserInterfaceServer::focusedEditorWindow() const
{
    if (!m_mainWidget)
        return nullptr;
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (widget->parentWidget() == m_mainWidget && GenericEditor::extensionsOf(widget))
            return widget;
    return nullptr;
}

int CUserInterfaceServer::CS_activeWindow(QWidget** window)
{
    if (!window)
        return kFailed;
    // The embedded editor window that holds the keyboard focus is the active one.
    if (QWidget* active = focusedEditorWindow())
    {
        *window = active;
        return 0;
    }
    // With no active editor the main widget takes the focus, and *window is not written.
    if (m_mainWidget)
        m_mainWidget->setFocus(Qt::OtherFocusReason);
    return kFailed;
}

int CUserInterfaceServer::CS_updatePortInformation()
{
    if (!m_component)
        return kFailed;
    m_component->forceUpdatePortInformationForAll();
    return 0;
}

int CUserInterfaceServer::CS_closeParent()
{
    if (!m_mainWidget)
        return kFailed;
    // Climbs to the first real window, or to the topmost widget, and closes that one alone.
    for (QWidget* widget = m_mainWidget; widget; widget = widget->parentWidget())
        if (widget->isWindow() || !widget->parentWidget())
        {
            widget->close();
            break;
        }
    return 0;
}

int CUserInterfaceServer::CS_showHelp(const QString& name)
{
    QString identifier = GenericEditor::kBundleIdentifier;
    NS_Utilities::ShowHelpDocumentation(GenericEditor::kEditorName, nullptr,
                                        QStringLiteral("%1.pdf").arg(name), &identifier);
    return 0;
}

int CUserInterfaceServer::CS_saveViaStream(QDataStream& stream)
{
    return UI_saveLoadUIstate(false, stream);
}

int CUserInterfaceServer::CS_loadViaStream(QDataStream& stream)
{
    return UI_saveLoadUIstate(true, stream);
}

CompIMPInitialise* CUserInterfaceServer::CS_compInitialize()
{
    return m_component;
}

// The add-ons are asked in module order and the first non-null answer wins.
void* CUserInterfaceServer::CS_queryInterface(const QUuid& id)
{
    if (!m_component)
        return nullptr;
    for (TAddOnDescriptor* descriptor : m_component->modules())
        if (descriptor->addOn)
            if (void* found = descriptor->addOn->GP_queryInterface(id))
                return found;
    return nullptr;
}

// --- opening editors -------------------------------------------------------------------------------------

void CUserInterfaceServer::editor_helper(Q_UINT32 id, TAddOnDescriptor* desc, Q_UINT32 modifierFlags)
{
    editor_helper(true, id, desc, nullptr, nullptr, modifierFlags, false);
}

void CUserInterfaceServer::removePlaceholder()
{
    if (QWidget* placeholder = m_placeholder)
    {
        // Cleared before the widget is touched, so a nested call finds nothing left to remove.
        // Deletion waits for the event loop.
        m_placeholder = nullptr;
        placeholder->hide();
        placeholder->deleteLater();
    }
}

// Opens one entry, or with entry 0 each entry flagged as default from 1 to the add-on's editor
// count. The last window opened is returned and, if asked for, stored in *out. With batch set,
// that last window stays hidden when embedded and the caller has to show it.
QWidget* CUserInterfaceServer::editor_helper(bool embed, unsigned int entry, TAddOnDescriptor* descriptor,
                                             QWidget** out, const QRect* geometry, unsigned int modifiers,
                                             bool batch)
{
    if (out)
        *out = nullptr;
    IMemAPI* api = memapi();
    if (!descriptor || !descriptor->addOn || !api)
        return nullptr;
    IGenericEditorPluginInterface* addOn = descriptor->addOn;
    const bool raw = modifiers & GenericEditor::kControlModifier;
    auto record = [&](IGenericEditorPluginInterface* from, int i)
    { return raw ? from->GP_rawInformation(i, nullptr) : from->GP_inforamtion(i, nullptr); };
    int first = static_cast<int>(entry), last = static_cast<int>(entry);
    if (entry == 0)
    {
        first = 1;
        last = addOn->GP_editorCount(nullptr);
        if (last < 1)
            return nullptr;
    }
    const bool placeholderAllowed = embed && m_mainWidget;
    QPointer<QWidget> heldBack;
    QWidget* result = nullptr;
    // Creating an editor runs add-on code that can destroy this server; the loop condition tests
    // this before each further entry.
    QPointer<CUserInterfaceServer> self(this);
    for (int i = first; i <= last && self; ++i)
    {
        TGP_Information* info = record(addOn, i);
        if (!info)
            continue;
        // An override in the record takes the add-on's place for creating the window, selecting
        // its sub id and releasing the record.
        IGenericEditorPluginInterface* via = info->pluginOverride ? info->pluginOverride : addOn;
        if (entry == 0 && !(info->flags & TGP_Information::kDefaultEditor))
        {
            via->GP_releaseInformation(info);
            continue;
        }
        // The placeholder is meant for the first editor alone: one registered window is enough to
        // leave it out.
        bool anyRegistered = false;
        for (QObject* window : std::as_const(m_registry))
            anyRegistered = anyRegistered || window;
        if (!anyRegistered && placeholderAllowed)
        {
            if (!m_placeholder)
            {
                m_placeholder = new QWidget(m_mainWidget, Qt::WindowFlags());
                // Both corners belong to a QRect, so this is 1014 wide and 679 high.
                m_placeholder->setGeometry(QRect(QPoint(0, 0), QPoint(1013, 678)));
                m_placeholder->setAutoFillBackground(true);
                QPalette palette = m_placeholder->palette();
                // The image is one of the widgets library's skins.
                NS_Widgets::registerSkinImages();
                palette.setBrush(QPalette::Window,
                                 QBrush(NS_Utilities::loadPixmap(":/img/common/frul_startup.png")));
                m_placeholder->setPalette(palette);
            }
            m_placeholder->show();
            // Painted at once, because creating the editor keeps the event loop from running. A
            // native host view is told to display as well.
            m_placeholder->repaint();
            if (auto* wrapper = dynamic_cast<CForeignWindowWrapper*>(m_mainWidget->parentWidget()))
                if (INativeHostView* view = wrapper->hostView())
                    view->display();
        }
        // Flags, key and sub id are copied out here, since the record is released before the
        // window is created.
        const quint16 flags = info->flags;
        const bool locked = !(flags & TGP_Information::kNoLock);
        if (locked)
            api->MAPI_lock(true);
        // Keeps the low 14 bits: 0x4001 gives instance 1. It is the number used for creating when
        // the record has no createId of at least 1.
        const int instance = i & 0x3FFF;
        const int createId = info->createId >= 1 ? info->createId : instance;
        const QString key = makeUniqueEdKey(info->classId, createId);
        const int subId = info->subId;
        // An exclusive editor first closes the add-on's other open editors. This comes before the
        // registry lookup below, so that the lookup sees the state after closing.
        if (flags & TGP_Information::kExclusive)
        {
            const int count = addOn->GP_editorCount(nullptr);
            for (int j = 1; j <= count; ++j)
            {
                if (j == static_cast<int>(entry))
                    continue;
                if (TGP_Information* other = record(addOn, j))
                {
                    QWidget* open = nullptr;
                    if (CS_isEditorOpened(other->classId, j, &open) == 0 && open)
                        CS_closeEditor(open);
                    addOn->GP_releaseInformation(other);
                }
            }
        }
        via->GP_releaseInformation(info);
        QPointer<QWidget> found = registeredWindow(key);
        if (!(flags & (TGP_Information::kCommand | TGP_Information::kNoLock)))
            CAppServer::PrepareForBusyAction();
        QPointer<QWidget> window;
        // With kReuse an open window is taken again; without it a new one is made even if the key
        // is in use.
        if ((flags & TGP_Information::kReuse) && found)
            window = found;
        else
        {
            QWidget* made = m_mainWidget ? via->GP_create(createId, nullptr) : nullptr;
            if (made)
            {
                if (!(flags & TGP_Information::kCommand) && (flags & TGP_Information::kToolWindow))
                    made->setWindowFlags(made->windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
                // The registry keeps the first window of a key. A further one has a number but no
                // entry, so eventFilter neither remembers its rectangle nor queues it on closing.
                if (!found)
                {
                    if (flags & TGP_Information::kKeepOnClose)
                    {
                        made->setAttribute(Qt::WA_DeleteOnClose, false);
                        made->setAttribute(Qt::WA_QuitOnClose, false);
                    }
                    m_registry[key] = made;
                }
                m_editorNumbers[made] = createId;
                connect(made, &QObject::destroyed, this,
                        &CUserInterfaceServer::createdEditorsDestroyedHandler);
                made->installEventFilter(this);
                IEditorExtensions* extensions = via->GP_extension(made, nullptr);
                if (extensions)
                    extensions->EX_postInitialize(api);
                // A command has no lasting window: its object is created, executed and left for
                // later deletion. The lock is released before EX_execute, so the command runs
                // without this function's hold. With kCommandAsWindow and an out pointer it is
                // treated as a window instead.
                if ((flags & TGP_Information::kCommand) &&
                    !((flags & TGP_Information::kCommandAsWindow) && out))
                {
                    if (locked)
                        api->MAPI_lock(false);
                    if (extensions)
                        extensions->EX_execute();
                    made->deleteLater();
                    return result;
                }
                // For a top-level window of fixed size, maximizing would have no meaning, so the
                // button is removed.
                if (!made->parentWidget() && m_mainWidget && made->minimumSize() == made->maximumSize())
                    made->setWindowFlags(made->windowFlags() & ~Qt::WindowMaximizeButtonHint);
                if (geometry)
                {
                    if (!made->parentWidget())
                        made->resize(geometry->size());
                    else
                    {
                        QWidget* parent = made->parentWidget();
                        parent->move(geometry->topLeft());
                        QWidget* grand = parent->parentWidget();
                        // The rectangle counts as maximized if, with the frame added, it fills the
                        // grandparent. With a parent of 820 x 640 around a window of 800 x 600, a
                        // saved 1000 x 700 at (0, 0) needs a grandparent of 1020 x 740.
                        if (geometry->topLeft() == QPoint(0, 0) && grand &&
                            grand->width() == parent->width() - made->width() + geometry->width() &&
                            grand->height() == parent->height() - made->height() + geometry->height())
                            made->setWindowState(made->windowState() | Qt::WindowMaximized);
                        else
                            made->resize(geometry->size());
                    }
                }
                window = made;
            }
        }
        if (locked)
            api->MAPI_lock(false);
        // Creation failed or there is no main widget. In batch mode the placeholder stays, as the
        // caller may have more windows to open.
        if (!window)
        {
            if (!batch)
                removePlaceholder();
            continue;
        }
        if (out)
            *out = window;
        result = window;
        // Also done for a reused window, so that it changes to the part asked for. A sub id of 0
        // falls back to the instance number.
        via->GP_selectSubId(window, subId ? subId : instance);
        if (embed)
        {
            if (m_mainWidget)
            {
                window->setParent(m_mainWidget);
                QApplication::setActiveWindow(m_mainWidget->window());
            }
            const QRect closed = m_closedGeometries.value(key);
            // The rectangle from the last closing applies to hidden windows alone, so an editor
            // already on screen is not moved. It is set after the geometry argument and therefore
            // overrides that size.
            if (window->isHidden() && !closed.isNull())
            {
                window->resize(closed.size());
                if (window->parentWidget())
                    window->move(closed.topLeft());
            }
            if (!batch)
            {
                removePlaceholder();
                window->show();
            }
            else
            {
                // Each window is shown when the next one arrives: with A, B and C, A appears when
                // B is ready and B when C is, while C is left to the caller.
                if (heldBack && heldBack != window)
                {
                    removePlaceholder();
                    heldBack->show();
                }
                heldBack = window;
            }
        }
        else if (!batch)
            removePlaceholder();
    }
    return out ? *out : result;
}

// The key needs both parts, otherwise null is returned. The caller must hold the API lock, because
// it is released and taken again before returning.
QWidget* CUserInterfaceServer::open_any_editor(const QString& key, const QRect* geometry,
                                               unsigned int modifiers, bool batch)
{
    const QStringList parts = key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() < 2 || !m_component)
        return nullptr;
    const QUuid classId(parts[1]);
    const int entry = parts[0].toInt();
    QWidget* window = nullptr;
    m_component->createEditorByCLSID(modifiers, true, classId, entry, &window, this, geometry, batch);
    // The window can be destroyed while the lock is let go; the guarded pointer then returns null
    // instead of a dangling address.
    QPointer<QWidget> guarded(window);
    lockApi(false);
    lockApi(true);
    return guarded;
}

// --- closing ---------------------------------------------------------------------------------------------

bool CUserInterfaceServer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close)
    {
        auto* window = qobject_cast<QWidget*>(watched);
        const QString key = window ? m_registry.key(window) : QString();
        if (window && !key.isEmpty())
        {
            // The window's own rectangle, in its parent's coordinates, where the next opening puts it.
            const QPoint at = window->parentWidget() ? window->pos() : QPoint(0, 0);
            m_closedGeometries[key] = QRect(at, window->size());
            // The window is still handling its close event, so it is queued and deleted from a
            // posted event instead of here.
            m_toDelete.append(QPointer<QObject>(window));
            CAppServer::postMarshallEvent(
                new TMarshallEvent(this, &CUserInterfaceServer::deferredDeleteBridge));
        }
    }
    else if (event->type() == QEvent::DeferredDelete)
    {
        // Qt is about to carry out a deleteLater(). The lock is taken now and the object listed,
        // so that the destroyed handler releases it exactly once; an object already listed is not
        // locked again.
        if (m_editorNumbers.value(watched, 0) >= 0 && memapi() && !m_destroyedUnderLock.contains(watched))
        {
            lockApi(true);
            m_destroyedUnderLock.append(watched);
        }
    }
    // The filter just watches; each event goes on to the window.
    return false;
}

void CUserInterfaceServer::deferredDeleteBridge(QObject* server)
{
    if (auto* self = qobject_cast<CUserInterfaceServer*>(server))
        self->UI_deferredDelete();
}

void CUserInterfaceServer::UI_deferredDelete()
{
    // Works on a copy with the member cleared, since a destructor may lead back here. Objects
    // deleted in the meantime have become null and are skipped.
    const QList<QPointer<QObject>> pending = m_toDelete;
    m_toDelete.clear();
    for (const QPointer<QObject>& object : pending)
        if (object)
            delete object.data();
}

void CUserInterfaceServer::createdEditorsDestroyedHandler(QObject* o)
{
    IMemAPI* api = memapi();
    if (api)
        api->MAPI_suspendNotifications(true);
    // The object is compared by address alone and erased at the first match. A window that was
    // never registered leaves the map as it is.
    for (auto it = m_registry.begin(); it != m_registry.end(); ++it)
        if (it.value() == o)
        {
            m_registry.erase(it);
            break;
        }
    // The object is past its QWidget part here; its children were deleted with it.
    if (api)
    {
        // Only a listed object was locked for its deletion; releasing for others would upset the
        // nesting count.
        if (m_destroyedUnderLock.removeOne(o))
            api->MAPI_lock(false);
        api->MAPI_suspendNotifications(false);
    }
}

void CUserInterfaceServer::doCloseWindow(QWidget* window)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    lockApi(true);
    // The window stays open if the popups could not be cancelled.
    if (window && NS_Utilities::cancelPopupWidgets())
    {
        CAppServer::PrepareForBusyAction();
        window->close();
    }
    lockApi(false);
    // Comes after the release, so pending events, among them the posted deletion, are handled
    // without this function's hold on the lock.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CUserInterfaceServer::doCloseWindow()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    QWidget* window = nullptr;
    if (CS_activeWindow(&window) == 0)
        doCloseWindow(window);
}

void CUserInterfaceServer::window_close(int)
{
    doCloseWindow();
}

void CUserInterfaceServer::doCloseAllWindows()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    lockApi(true);
    if (m_mainWidget && NS_Utilities::cancelPopupWidgets())
    {
        // A copy, because closing a window may change the main widget's list of children.
        const QObjectList children = m_mainWidget->children();
        for (QObject* child : children)
        {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && GenericEditor::extensionsOf(widget))
                widget->close();
        }
    }
    lockApi(false);
}

void CUserInterfaceServer::window_closeAll(int)
{
    doCloseAllWindows();
}

// Deletes the registered windows that are hidden; those on screen stay. Nothing happens off the
// main thread or without an API.
void CUserInterfaceServer::destroyHiddenWindows()
{
    if (!NS_Utilities::mainThreadRunning() || !memapi())
        return;
    lockApi(true);
    for (bool again = true; again;)
    {
        again = false;
        for (auto it = m_registry.begin(); it != m_registry.end(); ++it)
        {
            auto* widget = qobject_cast<QWidget*>(it.value());
            if (widget && widget->isHidden())
            {
                if (!m_destroyedUnderLock.contains(widget))
                {
                    // A plain delete sends no DeferredDelete event, so the lock that eventFilter
                    // would take is taken here. The destroyed handler releases it.
                    lockApi(true);
                    m_destroyedUnderLock.append(widget);
                }
                delete widget;
                // The destroyed handler erases the entry and so invalidates the iterator, which is
                // why the scan starts anew. Two hidden windows take three passes, the last one
                // finding none.
                again = true;
                break;
            }
        }
    }
    lockApi(false);
}

void CUserInterfaceServer::removePrecachedWindows()
{
    destroyHiddenWindows();
}

void CUserInterfaceServer::layerMenuAboutToShow()
{
    QMenu* menu = nullptr;
    if (CS_menuObject(QStringLiteral("&View"), &menu) != 0 || !menu)
        return;
    // The menu is rebuilt each time it opens and stays empty unless the active editor has layers.
    menu->clear();
    QWidget* window = nullptr;
    if (CS_activeWindow(&window) == 0)
        if (auto* layered = dynamic_cast<layerBase*>(window))
            if (CLayerHandler* handler = layered->layerHandler())
                handler->populateLayerMenu(menu, layered);
}

void CUserInterfaceServer::windowsMenuAboutToShow() {}

// --- menus -----------------------------------------------------------------------------------------------

void CUserInterfaceServer::UI_assignContext(QMenuBar* bar, QWidget* mainWidget)
{
    m_mainWidget = mainWidget;
    m_menuBar = bar;
    qDeleteAll(m_menus);
    m_menus.clear();
    if (NS_Utilities::mainThreadRunning())
    {
        IMemAPI* api = memapi();
        if (!api || api->MAPI_closingDown(false) == 0)
            destroyHiddenWindows();
    }
}

TMenuMapInfo* CUserInterfaceServer::UI_menuObject(const QString& title)
{
    return UI_menuObjectFromID(title, -1);
}

TMenuMapInfo* CUserInterfaceServer::UI_menuObjectFromID(const QString& title, int id)
{
    // A reference into the map: an unknown title gets a null entry, which the new record then
    // fills. The menu is a child of the current main widget.
    TMenuMapInfo*& record = m_menus[title];
    if (!record)
    {
        record = new TMenuMapInfo;
        record->menu = new QMenu(title, m_mainWidget);
    }
    record->id = id;
    return record;
}

void CUserInterfaceServer::UI_setupDefaultMenus()
{
    TMenuMapInfo* record = UI_menuObjectFromID(QObject::tr("&Windows"), 80);
    if (!record || !record->menu)
        return;
    QMenu* menu = record->menu;
    // Each action goes to the front, so they are created in reverse: separator, Close All, Close.
    // The menu reads Close, Close All, separator, then what it held before.
    auto insertFront = [menu](QAction* action)
    {
        QAction* before = menu->actions().isEmpty() ? nullptr : menu->actions().first();
        menu->insertAction(before, action);
    };
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    insertFront(separator);
    auto* closeAll = new QAction(QObject::tr("Close All"), menu);
    closeAll->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    closeAll->setData(81);
    connect(closeAll, &QAction::triggered, this, &CUserInterfaceServer::doCloseAllWindows);
    insertFront(closeAll);
    auto* close = new QAction(QObject::tr("Close"), menu);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setData(82);
    // doCloseWindow has two forms; the one without arguments acts on the active editor.
    connect(close, &QAction::triggered, this, qOverload<>(&CUserInterfaceServer::doCloseWindow));
    insertFront(close);
    connect(menu, &QMenu::aboutToShow, this, &CUserInterfaceServer::windowsMenuAboutToShow);
}

void CUserInterfaceServer::showNoAddOnNotice()
{
    if (!m_mainWidget || !m_component)
        return;
    // The label is a child of the main widget, which deletes it.
    auto* notice = new QLabel(QStringLiteral("No editor add-on found in %1").arg(m_component->addOnFolder()),
                              m_mainWidget);
    notice->setObjectName(QStringLiteral("noAddOnNotice"));
    notice->move(10, 10);
    notice->adjustSize();
    notice->show();
}
