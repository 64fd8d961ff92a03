// The binding of the add-on's dialogs: the editor locked while a dialog shows and released when it hides,
// the key filter, the kept actions, the host's face.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "SyncTestSupport.h"
#include "syncaddon/SyncInitIEditorExtensions.h"

namespace SyncBindingTest
{
using namespace SyncTestSupport;

// A dialog for the binding alone: it records the calls the binding makes, in order.
class ProbeDialog : public QFrame
{
public:
    explicit ProbeDialog(QWidget* parent) : QFrame(parent) { resize(1014, 655); }
    // Left pure because SyncInitIEditorExtensions supplies it: a ProbeWindow can be created, a
    // bare ProbeDialog cannot.
    virtual R7QIMemAPI* memapi() = 0;
    void initialize() { m_calls.append(QStringLiteral("initialize")); }
    void terminate() { m_calls.append(QStringLiteral("terminate")); }
    const QStringList& calls() const { return m_calls; }

private:
    QStringList m_calls;
};

using ProbeWindow = SyncInitIEditorExtensions<ProbeDialog>;

// A host with a main widget that holds two editor windows of other add-ons and a plain widget; the dialog
// lies under the main widget's parent, as the add-on puts it.
struct Editor
{
    Editor()
    {
        root.resize(1014, 655);
        main = new QWidget(&root);
        main->setFocusPolicy(Qt::StrongFocus);
        windowA = new EditorWindow(main);
        windowB = new EditorWindow(main);
        plain = new QWidget(main);
        // These three start enabled, so the binding has to disable and restore them. The paste
        // action below, disabled from the start, stays out of the list because it must not come
        // back enabled.
        for (const char* name : {"undo", "redo", "copy"})
        {
            auto* action = new QAction(QString::fromLatin1(name), windowA);
            windowA->addAction(action);
            actions.append(action);
        }
        disabledBefore = new QAction(QStringLiteral("paste"), windowA);
        disabledBefore->setEnabled(false);
        windowA->addAction(disabledBefore);
        plainAction = new QAction(QStringLiteral("plain"), plain);
        plain->addAction(plainAction);
        services.main = main;
        // Qt sends no show event to a child of a hidden parent, so root has to be visible before a
        // dialog's show() can lock anything.
        root.show();
    }

    ProbeWindow* dialog(IClientServices* withServices)
    {
        auto* made = new ProbeWindow(&root, withServices);
        // Has to come before any show: it hands over the memory API and runs initialize(). It also
        // logs an event, cleared on the next line so that tests see just what show and hide cause.
        made->EX_postInitialize(api.api);
        api->clearLog();
        return made;
    }

    static bool sendKey(QWidget* to)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // sendEvent() delivers within the call and through the event filters, whichever widget has
        // the focus, so the counters can be read right after.
        return QCoreApplication::sendEvent(to, &press);
    }
    static void sendClick(QWidget* to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &press);
    }

    // Members go in reverse order: services first, then root with the widgets under it, api last.
    // A dialog still alive then would outlive services, so the tests end their dialogs before the
    // Editor goes.
    MemAPIHolder api;
    QWidget root;
    QWidget* main;
    EditorWindow* windowA;
    EditorWindow* windowB;
    QWidget* plain;
    QList<QAction*> actions;
    QAction* disabledBefore;
    QAction* plainAction;
    FakeClientServices services;
};

TEST(SyncBinding, SwallowsKeysOfOtherEditorWindowsWhileShownButNotClicks)
{
    Editor editor;
    QPointer<ProbeWindow> dialog = editor.dialog(&editor.services);
    dialog->show();
    Editor::sendKey(editor.windowA);
    Editor::sendKey(editor.windowB);
    Editor::sendClick(editor.windowA);
    EXPECT_EQ(editor.windowA->keyPresses, 0);
    EXPECT_EQ(editor.windowB->keyPresses, 0);
    EXPECT_EQ(editor.windowA->mousePresses, 1);

    dialog->hide();
    Editor::sendKey(editor.windowA);
    // 1 and not 2: the key swallowed earlier is dropped, not delivered late.
    EXPECT_EQ(editor.windowA->keyPresses, 1);
    delete dialog.data();
}

TEST(SyncBinding, DisablesTheEnabledActionsOfEditorWindowsAndBringsOnlyThoseBack)
{
    Editor editor;
    QPointer<ProbeWindow> dialog = editor.dialog(&editor.services);
    dialog->show();
    for (QAction* action : editor.actions)
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(editor.plainAction->isEnabled());

    // An action gone while the dialog shows is skipped.
    delete editor.actions.takeLast();
    dialog->hide();
    for (QAction* action : editor.actions)
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(editor.disabledBefore->isEnabled());
    delete dialog.data();
}

TEST(SyncBinding, LocksAndReleasesOnceForEachShowAndHide)
{
    Editor editor;
    // With this foreign lock the count goes 1, 2, 1: locks are counted, and the dialog gives back
    // just its own.
    editor.api->MAPI_lockMenuBar(true); // another lock of the editor
    editor.api->clearLog();
    QPointer<ProbeWindow> dialog = editor.dialog(&editor.services);
    // The same dialog is shown again below, so hiding it, which also closes it, must not delete
    // it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);

    dialog->show();
    dialog->show();
    EXPECT_EQ(editor.api->events(), (std::vector<std::string>{"stopRecieveNoteOn 1", "lockMenuBar 1",
                                                              "cancelCompare", "cancelLibrary"}));
    EXPECT_EQ(editor.api->menuBarLocks(), 2);
    EXPECT_TRUE(dialog->isShowLocked());
    editor.api->clearLog();

    dialog->hide();
    // The release undoes the lock in reverse: menu bar first, then note reception.
    EXPECT_EQ(editor.api->events(),
              (std::vector<std::string>{"hideInformation", "lockMenuBar 0", "stopRecieveNoteOn 0"}));
    EXPECT_EQ(editor.api->menuBarLocks(), 1);
    EXPECT_EQ(dialog->calls(), (QStringList{QStringLiteral("initialize"), QStringLiteral("terminate")}));
    EXPECT_TRUE(dialog->isHidden());
    editor.api->clearLog();

    dialog->show();
    dialog->hide();
    EXPECT_EQ(editor.api->events("lockMenuBar"),
              (std::vector<std::string>{"lockMenuBar 1", "lockMenuBar 0"}));
    EXPECT_EQ(editor.api->menuBarLocks(), 1);
    delete dialog.data();
}

TEST(SyncBinding, HideWithoutShowNeitherTerminatesNorCloses)
{
    Editor editor;
    ProbeWindow* dialog = editor.dialog(&editor.services);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ProbeWindow> watch = dialog;
    QHideEvent hide;
    // Sent by hand, the hide event reaches a dialog that holds no lock, and the binding must leave
    // it alone.
    QCoreApplication::sendEvent(dialog, &hide);
    // A close would end in deletion here, because WA_DeleteOnClose is set and flushEvents() runs
    // pending deletions.
    flushEvents();
    ASSERT_FALSE(watch.isNull());
    EXPECT_EQ(dialog->calls(), QStringList{QStringLiteral("initialize")});
    EXPECT_TRUE(editor.api->events().empty());
    delete dialog;
}

TEST(SyncBinding, HidingTheParentReleasesEndsAndClosesTheDialog)
{
    Editor editor;
    ProbeWindow* dialog = editor.dialog(&editor.services);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ProbeWindow> watch = dialog;
    dialog->show();
    // The dialog gets a hide event without a hide() of its own; the release happens within this
    // call.
    editor.root.hide();
    EXPECT_EQ(editor.api->menuBarLocks(), 0);
    // The deletion is deferred: the dialog still exists after the hide, and calls() can be read
    // until flushEvents().
    ASSERT_FALSE(watch.isNull());
    EXPECT_EQ(dialog->calls(), (QStringList{QStringLiteral("initialize"), QStringLiteral("terminate")}));
    flushEvents();
    EXPECT_TRUE(watch.isNull());
}

// Without client services, or when the main widget cannot be had, only compare and library are cancelled;
// the hide still ends and closes the dialog.
TEST(SyncBinding, WithoutAMainWidgetOnlyCancelsCompareAndLibrary)
{
    Editor editor;
    FakeClientServices failing;
    failing.fail = true;
    // Both ways of having no main widget must behave alike; the casts give the list one element
    // type.
    for (IClientServices* services :
         {static_cast<IClientServices*>(nullptr), static_cast<IClientServices*>(&failing)})
    {
        ProbeWindow* dialog = editor.dialog(services);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<ProbeWindow> watch = dialog;
        dialog->show();
        EXPECT_EQ(editor.api->events(), (std::vector<std::string>{"cancelCompare", "cancelLibrary"}));
        EXPECT_TRUE(editor.actions.first()->isEnabled());
        Editor::sendKey(editor.windowA);
        dialog->hide();
        // Still the two events from the show: with nothing locked, the hide releases nothing.
        EXPECT_EQ(editor.api->events().size(), 2u);
        EXPECT_EQ(dialog->calls(), (QStringList{QStringLiteral("initialize"), QStringLiteral("terminate")}));
        flushEvents();
        EXPECT_TRUE(watch.isNull());
    }
    // One key in each of the two rounds got through, as no filter held it back.
    EXPECT_EQ(editor.windowA->keyPresses, 2);
}

TEST(SyncBinding, PostInitializeFixesTheSizeInitialisesAndBindsTheDialog)
{
    MemAPIHolder api;
    ProbeWindow dialog(nullptr, nullptr);
    // No API is bound before EX_postInitialize(), so memapi() must be null up to there.
    EXPECT_EQ(dialog.memapi(), nullptr);
    EXPECT_EQ(dialog.EX_postInitialize(api.api), 0);
    EXPECT_EQ(dialog.memapi(), api.api);
    // Equal minimum and maximum sizes pin the dialog to the size its constructor chose.
    EXPECT_EQ(dialog.minimumSize(), QSize(1014, 655));
    EXPECT_EQ(dialog.maximumSize(), QSize(1014, 655));
    EXPECT_EQ(dialog.calls(), QStringList{QStringLiteral("initialize")});
    EXPECT_EQ(api->events(), std::vector<std::string>{"assignServer -1 -1 -1"});

    // The top bit is set, so as an int this is negative, unlike the 0 that EX_postInitialize()
    // returns.
    EXPECT_EQ(dialog.EX_execute(), static_cast<int>(0x80000001u));
    // Starts out non-null, so that the null below proves EX_module() wrote to it; the test does
    // not use the pointer as an object.
    IGenericEditorPluginInterface* module = reinterpret_cast<IGenericEditorPluginInterface*>(&dialog);
    EXPECT_EQ(dialog.EX_module(&module), static_cast<int>(0x80000008u));
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(dialog.EX_module(nullptr), static_cast<int>(0x80000008u));
    QVariant data(5);
    EXPECT_EQ(dialog.ppd_save(&data), 0);
    EXPECT_EQ(dialog.ppd_load(&data), 0);
    EXPECT_EQ(data, QVariant(5));
}

} // namespace SyncBindingTest

namespace SyncBindingTest
{
// Deleted while it shows (its parent torn down, for instance), the dialog still releases the editor and ends.
TEST(SyncBinding, ADialogDeletedWhileShownReleasesTheEditor)
{
    Editor editor;
    ProbeWindow* dialog = editor.dialog(&editor.services);
    dialog->show();
    ASSERT_EQ(editor.api->menuBarLocks(), 1);
    ASSERT_FALSE(editor.actions.first()->isEnabled());
    // No hide() comes first: the release has to happen in the destruction itself, while root, main
    // and the windows are still alive.
    delete dialog;
    EXPECT_EQ(editor.api->menuBarLocks(), 0);
    EXPECT_TRUE(editor.actions.first()->isEnabled());
    // A key filter left behind would still swallow this key.
    Editor::sendKey(editor.windowA);
    EXPECT_EQ(editor.windowA->keyPresses, 1);
    EXPECT_EQ(editor.api->events("stopRecieveNoteOn").back(), "stopRecieveNoteOn 0");
}
} // namespace SyncBindingTest

namespace SyncBindingTest
{
// The main widget gone between show and hide (the view torn down first): the menu bar lock and note
// reception still come back.
TEST(SyncBinding, TheLockComesOffWhenTheMainWidgetWentFirst)
{
    Editor editor;
    ProbeWindow* dialog = editor.dialog(&editor.services);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->show();
    ASSERT_EQ(editor.api->menuBarLocks(), 1);
    // Takes the editor windows and their actions along, so editor.actions and the window pointers
    // must not be used from here on.
    delete editor.main;
    editor.services.main = nullptr; // the host's guarded pointer
    dialog->hide();
    // The menu bar lock and note reception are given back through the memory API, which is still
    // there without the main widget.
    EXPECT_EQ(editor.api->menuBarLocks(), 0);
    EXPECT_EQ(editor.api->events("stopRecieveNoteOn").back(), "stopRecieveNoteOn 0");
    EXPECT_EQ(dialog->calls(), (QStringList{QStringLiteral("initialize"), QStringLiteral("terminate")}));
    delete dialog;
}
} // namespace SyncBindingTest
