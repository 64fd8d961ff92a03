#pragma once
// The add-on object of libvst_tarnlow_saveload_addon: the File menu's New, Open..., Save and Save As...,
// carried out on the editor's document object (the memory API's own QObject, a NS_Utilities::TDocuSaveLoad).
// It opens no window: GP_create starts a SaveLoadHelper that runs the command 50 ms later on the GUI thread,
// with the document's working folder taken from preference 537 before and stored back after, and all
// preferences written to the settings store at the end.
//
// Ownership: the host owns the add-on object (one reference from r7q_factory). A helper owns itself: it ends
// with a deferred delete once its command has run (or at once when it cannot run one).
//
// Threads: GUI thread only; the reference count changes atomically. A helper holds the memory-API lock
// (recursive, taken on the GUI thread) from its construction until its command starts, or until it is
// destroyed, whichever comes first.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "addonkit/EditorAddOn.h"

class IClientServices;
class IMemAPI;
class R7QIMemAPI;

namespace NS_Utilities
{
class DialogComing;
class TDocuSaveLoad;
} // namespace NS_Utilities

namespace SaveLoadStatus = EditorAddOnStatus;

class SaveLoadAddOn final : public EditorAddOn<SaveLoadAddOn>
{
public:
    enum Entry
    {
        kNew = 1,
        kOpen = 2,
        kSave = 3,
        kSaveAs = 4,
        kEntryCount = 4
    };

    // Count 1, no client services, no memory API.
    SaveLoadAddOn();
    ~SaveLoadAddOn() override;

    int GP_initialize(IMemAPI* memApi, IClientServices* services) override;
    TGP_Information* GP_inforamtion(int entry, int* status) override;
    // Starts the entry's command (a SaveLoadHelper) and answers null: the entries open no window.
    QWidget* GP_create(int entry, int* status) override;
    // The widget's window face; null and 0x80000008 for null or a widget without one.
    IEditorExtensions* GP_extension(QWidget* widget, int* status) override;

    // The class id, 8B1E2D9D-F8FB-344B-8E98-DB7F619DFAEF.
    static J_GUID guid;

    // The editor's document object behind a memory API: its QObject cast across to the document mixin; null
    // without either.
    static NS_Utilities::TDocuSaveLoad* documentOf(IMemAPI* memApi);
    // The parent of the component's main widget; null without services or main widget.
    static QWidget* dialogParentOf(IClientServices* services)
    {
        return EditorAddOnRecords::dialogParentOf(services);
    }

private:
    IClientServices* m_services = nullptr;
    IMemAPI* m_memApi = nullptr;
};

// One File command on its way: made by GP_create, it takes the memory-API lock, runs the command 50 ms later
// (performAction) and deletes itself afterwards. From its construction until the command has run, the
// dialog parent's window counts it as a command on its way to a dialog (NS_Utilities::DialogComing), so that
// a host holding keys for the window hands those typed meanwhile to the command's own dialog (Open's file to
// open, Save's and Save As's file to save under; New has none). Made off the GUI
// thread, or over a memory API that is not the product's, it deletes itself without locking or acting.
class SaveLoadHelper final : public QObject
{
    Q_OBJECT

public:
    // How long after its construction the command runs.
    static constexpr int kDelayMs = 50;

    // action: 1 New, 2 Open, 3 Save, 4 Save As.
    SaveLoadHelper(IMemAPI* memApi, QWidget* dialogParent, int action);
    // Releases the memory-API lock when the command has not started yet, so a helper that ends early leaves
    // the memory API free for the other threads.
    ~SaveLoadHelper() override;

    // Whether the helper holds the memory-API lock now (for the tests).
    bool holdsLock() const { return m_locked; }

public slots:
    void performAction();

private:
    // A file that was opened but whose synchronisation with the instrument could not start.
    void showSyncError(int result, const QString& title) const;

    R7QIMemAPI* m_memApi = nullptr;
    QPointer<QWidget> m_parent;
    int m_action = 0;
    bool m_locked = false;
    std::unique_ptr<NS_Utilities::DialogComing> m_dialogComing;
};
