#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QRect>
#include <QString>
#include <QVariant>

#include "genericeditor/AddOns.h"
#include "genericeditor/genericeditor_export.h"
#include "memapi/HostInterfaces.h"
#include "utilities/ComHelpers.h"

class CompIMPInitialise;
class IMemAPI;
class QBuffer;
class QDataStream;
class QMenu;
class QMenuBar;
class QWidget;

// One menu of the host menu bar, by title.
struct TMenuMapInfo
{
    QPointer<QMenu> menu;
    int id = -1;
    bool placed = false;
};

// The component's manager of what the user sees: the client services of the add-ons, the editor windows
// (made by the add-ons, embedded in the main widget, kept by key "<number>;{class id}"), the menus, the
// start-up picture, and the saved user-interface state that reopens the same windows when the view returns.
//
// GUI thread: every window, menu and registry operation (checked where the operations say so).
// UI_triggerSavedUILoading may be called from any thread; the reopen-request count is atomic. The memory
// API's lock is held while windows are made, closed, saved and reopened.
class GENERICEDITOR_EXPORT CUserInterfaceServer : public QObject, public IClientServices
{
    Q_OBJECT

public:
    explicit CUserInterfaceServer(CompIMPInitialise* component);
    ~CUserInterfaceServer() override;

    // IClientServices.
    int CS_mainWidget(QWidget** widget) override;
    int CS_modulePath(IUnknown* addOn, QString& path) override;
    int CS_iUnk(const QUuid& classId, IUnknown** addOn) override;
    int CS_isEditorOpened(const QUuid& classId, int number, QWidget** widget) override;
    int CS_reparent(QWidget* window, QWidget* parent, const QPoint& position, bool show) override;
    int CS_openEditor(const QUuid& classId, int entry, QWidget** widget, const QRect* geometry,
                      bool embed) override;
    int CS_closeEditor(QWidget* window) override;
    int CS_reopenDefaultEditors(bool load) override;
    int CS_menuObject(const QString& title, QMenu** menu) override;
    int CS_menuObjectFromID(int id, QMenu** menu) override;
    int CS_activeWindow(QWidget** window) override;
    int CS_updatePortInformation() override;
    int CS_closeParent() override;
    int CS_showHelp(const QString& name) override;
    int CS_saveViaStream(QDataStream& stream) override;
    int CS_loadViaStream(QDataStream& stream) override;
    CompIMPInitialise* CS_compInitialize() override;
    void* CS_queryInterface(const QUuid& id) override;

    // The server's own operations (saved state, context, menus).
    virtual int UI_saveLoadUIstate(bool load, QDataStream& stream);
    virtual int UI_saveUIState();
    virtual int UI_loadUIState();
    // Forgets the saved windows: a saved state that is not empty is rewritten to hold four empty values, so
    // that the next view reopens nothing.
    void clearGUIStatus();
    virtual bool UI_triggerSavedUILoading(bool force);
    virtual void UI_assignContext(QMenuBar* bar, QWidget* mainWidget);
    virtual void UI_setupDefaultMenus();
    virtual TMenuMapInfo* UI_menuObject(const QString& title);
    virtual TMenuMapInfo* UI_menuObjectFromID(const QString& title, int id);

    // The window key of a class id and a number: "<number>;{class id in lower case}".
    static QString makeUniqueEdKey(const QUuid& classId, int number);

    // Opens (or reuses) the editor window of an add-on entry; entry 0 opens the add-on's default editors.
    QWidget* editor_helper(bool embed, unsigned int entry, TAddOnDescriptor* descriptor, QWidget** out,
                           const QRect* geometry, unsigned int modifiers, bool batch);
    // Opens the window of a key; the caller holds the memory-API lock.
    QWidget* open_any_editor(const QString& key, const QRect* geometry, unsigned int modifiers, bool batch);

    void doCloseWindow(QWidget* window);
    void removePrecachedWindows();
    QWidget* stepParent(bool make);

    IMemAPI* memapi() const;
    QMenuBar* menuBar() const { return m_menuBar; }
    QWidget* mainWidget() const { return m_mainWidget; }
    QWidget* startupPlaceholder() const { return m_placeholder; }
    TModalDialogObserver& modalDialogObserver() { return m_modalObserver; }
    // The registered window of a key (null when none).
    QWidget* registeredWindow(const QString& key) const;
    bool reopening() const { return m_reopening; }
    // The saved entries waiting to be replayed (four values per window).
    int savedEntryCount() const { return m_savedEntries.size(); }

    // The one-line notice shown in an empty view when no add-on was found.
    void showNoAddOnNotice();

public slots:
    void editor_helper(Q_UINT32 id, TAddOnDescriptor* desc, Q_UINT32 modifierFlags);
    void doCloseWindow();
    void window_close(int);
    void doCloseAllWindows();
    void window_closeAll(int not_used);
    void layerMenuAboutToShow();
    void createdEditorsDestroyedHandler(QObject* o);
    bool UI_reopenSavedEditorWindows();
    void windowsMenuAboutToShow();
    void destroyHiddenWindows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UI_deferredDelete();
    static void deferredDeleteBridge(QObject* server);
    static void reopenBridge(QObject* server);
    void removePlaceholder();
    void lockApi(bool lock) const;
    QWidget* focusedEditorWindow() const;
    bool hasVisibleEditor() const;

    CompIMPInitialise* m_component;
    QPointer<QWidget> m_mainWidget;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_stepParent = nullptr;
    QQueue<QVariant> m_savedEntries;
    QBuffer* m_savedBuffer = nullptr;
    QMap<QString, QObject*> m_registry;
    QMap<QString, QRect> m_closedGeometries;
    QMap<QObject*, int> m_editorNumbers;
    QMap<QString, TMenuMapInfo*> m_menus;
    bool m_reopening = false;
    TModalDialogObserver m_modalObserver;
    int m_reopenRequests = 0; // changed with InterlockedExchangeAdd
    QPointer<QWidget> m_placeholder;
    QList<QObject*> m_destroyedUnderLock;
    QList<QPointer<QObject>> m_toDelete;
};
