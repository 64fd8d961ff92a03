// The main editor as a host runs it: the component loads the staged add-on beside fixture add-ons that fill
// the rest of the "&Edit" menu (positions 6 to 11), the "&File" menu (positions 0 to 8) and a "&Bulk" menu,
// and opens the main window in its view. What the window does is seen through the host's menus, the keys and
// the right-click menus, as a user sees it; the window's class is the staged library's own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "GenericEditorTestSupport.h"
#include "MainEditorTestSupport.h"
#include "fixture/FixtureEditorAddOn.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "memapi/ParamInfo.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace HostMenusTest
{

using GenericEditorTesting::entryLine;
using GenericEditorTesting::spinUntil;

const QString kStagedAddOn =
    QStringLiteral(MAINEDITOR_ADDON_STAGE) + QStringLiteral("/libvst_tarnlow_mainEditor_addon.so");
// The window is opened by this class id through the user interface server, so the test needs no
// header of the main editor's own class.
const QUuid kMainEditorClass(QStringLiteral("{95304b36-33f5-4803-b8d7-8dffc9e2c22b}"));
const QString kStoreClass = QStringLiteral("{6d1f6a4e-1c2b-4d7e-9a55-3e0c7d2b6a11}");
const QString kFileClass = QStringLiteral("{6d1f6a4e-1c2b-4d7e-9a55-3e0c7d2b6a12}");

// Edit positions, separators counted: 0 Undo, 1 Redo, 3 Copy, 4 Paste, 6 and 7 initialise, 9 to 11 store,
// 13 and 14 the compares.
constexpr int kUndo = 0, kRedo = 1, kCopy = 3, kPaste = 4, kInitMixing = 6, kInitVoice = 7, kStoreGlobal = 9,
              kStoreMixing = 10, kStoreVoice = 11, kMixingCompare = 13, kVoiceCompare = 14;

// The part volume of part 1 (element, parameter).
constexpr short kMultiPart = 50, kVolume = 12;

// Commands (flag 0x0008), a separator before the entries that start a group (0x0002).
QString storeEntries()
{
    // 0x000B contains the separator flag 0x0002 and 0x0009 does not, so separators come before
    // positions 6 and 9. The number before the class id is the one the fixture logs, as in "create
    // 6", and here it equals the position in the menu.
    return entryLine(QStringLiteral("&Edit[/]Initialize Mixing"), 200, 500, 0x000B,
                     QStringLiteral("Ctrl+Backspace"), 6, kStoreClass) +
           entryLine(QStringLiteral("&Edit[/]Initialize Voice"), 200, 600, 0x0009,
                     QStringLiteral("Backspace"), 7, kStoreClass) +
           entryLine(QStringLiteral("&Edit[/]Store Global"), 200, 700, 0x000B, {}, 9, kStoreClass) +
           entryLine(QStringLiteral("&Edit[/]Store Mixing"), 200, 800, 0x0009, {}, 10, kStoreClass) +
           entryLine(QStringLiteral("&Edit[/]Store Voice"), 200, 900, 0x0009, {}, 11, kStoreClass);
}

QString fileEntries()
{
    QString lines;
    // None of these flags asks for a separator, so the nine entries sit at indexes 0 to 8 without
    // gaps. Their ids run from 20 to 28 and Bulk Dump has 30, so a log line can't be mistaken for
    // one of the Edit entries 6 to 11.
    for (int position = 0; position <= 8; ++position)
        lines += entryLine(QStringLiteral("&File[/]File %1").arg(position), 100, 100 + position, 0x0009, {},
                           20 + position, kFileClass);
    return lines + entryLine(QStringLiteral("&Bulk[/]Bulk Dump"), 300, 100, 0x0009, {}, 30, kFileClass);
}

// The fixture brings up the chain a host would: add-on files on disk, the component with its
// memory API, the property page inside a fake host view, then the main editor and the menus merged
// from the add-ons. Tests change parameters through the API and read the outcome from the menu
// actions, the parameters and the fixtures' log.
class HostMenusTest : public ::testing::Test
{
protected:
    // A failed ASSERT leaves this function and skips the test body, but TearDown still runs. This
    // is why the pointers start as null and TearDown checks them.
    void SetUp() override
    {
        m_server = CAppServer::Instance();
        // The add-on files have to be in place before the component below loads them.
        tree = std::make_unique<GenericEditorTesting::AddOnTree>();
        tree->addFile(QStringLiteral("libvst_tarnlow_mainEditor_addon.so"), kStagedAddOn);
        tree->addFixture(QStringLiteral("store.so"), storeEntries());
        tree->addFixture(QStringLiteral("file.so"), fileEntries());
        component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
        ASSERT_EQ(component->createMemAPI(), 0);
        // Borrowed from the component, so TearDown does not release it separately.
        api = dynamic_cast<R7QIMemAPI*>(component->memApi());
        ASSERT_NE(api, nullptr);
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        // Set before the connect call, so that the connection is there when connecting begins.
        api->MAPI_setVSTConnectInterface(&connection);
        ASSERT_EQ(component->VST_MPConnect(), 0);
        page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
        page->VST_SetObjects(component);
        host.window()->show();
        void* handle = reinterpret_cast<void*>(host.handle());
        const tagRECT rect{0, 0, 1014, 679};
        ASSERT_EQ(page->Activate(&handle, &rect, false), 0);
        QWidget* opened = nullptr;
        ASSERT_EQ(component->ui()->CS_isEditorOpened(kMainEditorClass, 1, &opened), 0);
        // Start-up may have opened the editor already, in which case that window is used and no
        // second one is requested.
        if (!opened)
            ASSERT_EQ(component->ui()->CS_openEditor(kMainEditorClass, 1, &opened, nullptr, true), 0);
        ASSERT_NE(opened, nullptr);
        window = opened;
        window->show();
        // Qt matches shortcuts against the active window, so without this the key tests could fail
        // for lack of focus.
        QApplication::setActiveWindow(window->window());
        ASSERT_EQ(component->ui()->CS_menuObject(QStringLiteral("&Edit"), &edit), 0);
        ASSERT_EQ(component->ui()->CS_menuObject(QStringLiteral("&File"), &file), 0);
        ASSERT_EQ(component->ui()->CS_menuObject(QStringLiteral("&Bulk"), &bulk), 0);
        ASSERT_TRUE(edit && file && bulk);
        // Two entries, a separator, two entries, a separator, two initialise entries, a separator,
        // three store entries, a separator and two compares: 2+1+2+1+2+1+3+1+2 = 15. The position
        // constants hold only for this layout, so the size is checked before a test uses them.
        ASSERT_EQ(edit->actions().size(), 15);
        ASSERT_EQ(file->actions().size(), 9);
        settle();
    }
    void TearDown() override
    {
        // The page was given the component in SetUp, so it is deactivated and released first.
        if (page)
        {
            page->Deactivate();
            page->Release();
        }
        // The connection is a member of this fixture, so the API is detached from it before the
        // component goes.
        if (api)
            api->MAPI_setVSTConnectInterface(nullptr);
        if (component)
            component->Release();
        // Anything posted during the release is delivered while the add-on files and the server
        // still exist.
        QCoreApplication::processEvents();
        tree.reset();
        if (m_server)
            m_server->release();
    }

    // The posted deliveries and the window's 10 ms menu pass.
    static void settle()
    {
        QCoreApplication::processEvents();
        // The wait is three times the 10 ms of the menu pass. The pass after it delivers what that
        // timer posted in turn.
        QTest::qWait(30);
        QCoreApplication::processEvents();
    }
    int get(short element, short param, short channel = 0) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    // Settles before returning, so menu states that depend on the parameter can normally be read
    // straight away. Tests that depend on a slower change use spinUntil instead.
    void set(short element, short param, short channel, int value)
    {
        api->MAPI_setIndParam(element, param, channel, value, api->MAPI_dirtyAllFlags(nullptr),
                              IMemAPI::ePostUpdate);
        settle();
    }
    // An edit the user can undo: the former value recorded, then the new one written.
    void undoableEdit(short element, short param, short channel, int value)
    {
        // The record has to be written before the new value, because get() below reads the value
        // that undo will bring back.
        auto* record = new QBuffer;
        record->open(QIODevice::WriteOnly);
        {
            // The inner block destroys the stream before the buffer is closed and handed over.
            QDataStream stream(record);
            TParamInfo info;
            info.element = element;
            info.param = param;
            info.channel = channel;
            info.value = get(element, param, channel);
            info.variant = info.value;
            TParamInfoWriter(info, &stream);
        }
        record->close();
        // The buffer is not deleted here and must not be used after this call.
        api->MAPI_pushUndoObject(record);
        set(element, param, channel, value);
    }
    // Separators and hidden entries stay in the action list, so a position means the same entry in
    // voice mode as in mixing mode. The position must be in range.
    QAction* at(QMenu* menu, int position) const { return menu->actions().at(position); }
    void key(int keyCode, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(window, static_cast<Qt::Key>(keyCode), modifiers);
        settle();
    }
    // The bar is recognised by the Edit menu it carries, so any other menu bar in the process is
    // passed over. Null when no bar has it, which callers check before use.
    QMenuBar* menuBar() const
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* bar = qobject_cast<QMenuBar*>(widget);
                bar && bar->actions().contains(edit->menuAction()))
                return bar;
        return nullptr;
    }
    // The fixture editors made so far, as "create <id>" lines, of every add-on of the list.
    QStringList created() const
    {
        // Lines are grouped by add-on and not by time. Comparing with "before plus one line" works
        // because the tests that do so run store entries alone and the file add-on logs nothing
        // meanwhile.
        QStringList lines;
        for (int index = 0; index < component->modules().size(); ++index)
            if (FixtureEditorCounters* counters = GenericEditorTesting::counters(component, index))
                for (const QString& line : counters->log)
                    if (line.startsWith(QStringLiteral("create")))
                        lines << line;
        return lines;
    }
    // A right click on a widget of the window; the menu is read and the entry of that text chosen while it
    // runs. The texts shown are answered.
    QStringList chooseFromContextMenu(QWidget* on, const QString& text)
    {
        QStringList shown;
        // Queued before the click is sent, because the menu runs its own event loop inside
        // sendEvent and nothing after that call would run until it closes. The lambda uses locals
        // by reference, so it has to fire before this function returns.
        QTimer::singleShot(0,
                           [&]
                           {
                               auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                               // Without a menu the list stays empty, and the caller's check for
                               // the entry text then fails instead of the test hanging.
                               if (!menu)
                                   return;
                               QAction* chosen = nullptr;
                               for (QAction* action : menu->actions())
                               {
                                   shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
                                   if (action->text() == text)
                                       chosen = action;
                               }
                               // Hiding the menu ends its event loop once this callback returns.
                               // The action is triggered still within the callback, while the menu
                               // that holds it exists.
                               menu->hide();
                               // Triggering a disabled action does nothing in Qt, so a greyed
                               // entry can be chosen here to show that it does not run.
                               if (chosen)
                                   chosen->trigger();
                           });
        const QPoint local(4, 4);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, on->mapToGlobal(local));
        QCoreApplication::sendEvent(on, &event);
        settle();
        return shown;
    }

    std::unique_ptr<GenericEditorTesting::AddOnTree> tree;
    MainEditorTesting::HostConnection connection;
    TestSupport::FakeHostView host;
    CompIMPInitialise* component = nullptr;
    CompIPropertyPage* page = nullptr;
    R7QIMemAPI* api = nullptr;
    // The window and the menus are not released by this fixture, and the pointers must not be used
    // once TearDown has released the component.
    QWidget* window = nullptr;
    QMenu* edit = nullptr;
    QMenu* file = nullptr;
    QMenu* bulk = nullptr;

private:
    CAppServer* m_server = nullptr;
};

TEST_F(HostMenusTest, DuringARealMixingCompareOnlyItsEntryAndTheInitialiseEntriesStayEnabled)
{
    set(220, 4, 0, 2); // online, so that the stores would be enabled but for the compare
    const int stored = get(kMultiPart, kVolume);
    // The new value must differ from the stored one, or the compare would show no change: a stored
    // 100 becomes 30, and a stored 30 becomes 31.
    undoableEdit(kMultiPart, kVolume, 0, stored == 30 ? 31 : 30);
    const int edited = get(kMultiPart, kVolume);
    // Written only when it is still zero after the edit; the mixing compare has to be enabled
    // before it can be triggered below.
    if (get(219, 1) == 0)
        set(219, 1, 0, 1);
    // These entries must be enabled beforehand, or finding them disabled during the compare would
    // prove nothing.
    ASSERT_TRUE(spinUntil([&] { return at(edit, kUndo)->isEnabled(); }));
    ASSERT_TRUE(at(edit, kStoreGlobal)->isEnabled());
    ASSERT_TRUE(at(edit, kMixingCompare)->isEnabled());

    // The entry is a toggle: this trigger starts the compare and the second one further down ends
    // it.
    at(edit, kMixingCompare)->trigger();
    settle();
    EXPECT_EQ(get(kMultiPart, kVolume), stored) << "the compare shows the stored mixing";
    for (const int position :
         {kUndo, kRedo, kCopy, kPaste, kStoreGlobal, kStoreMixing, kStoreVoice, kVoiceCompare})
    {
        EXPECT_FALSE(at(edit, position)->isEnabled()) << position;
    }
    // It must stay enabled, as the same entry is used to leave the compare.
    EXPECT_TRUE(at(edit, kMixingCompare)->isEnabled());
    EXPECT_TRUE(at(edit, kMixingCompare)->isChecked());
    EXPECT_TRUE(at(edit, kInitMixing)->isEnabled());
    EXPECT_TRUE(at(edit, kInitVoice)->isEnabled());
    EXPECT_FALSE(at(bulk, 0)->isEnabled());
    EXPECT_TRUE(at(file, 8)->isEnabled()) << "the instrument is online";

    at(edit, kMixingCompare)->trigger();
    settle();
    EXPECT_EQ(get(kMultiPart, kVolume), edited) << "the edit is back";
    EXPECT_FALSE(at(edit, kMixingCompare)->isChecked());
    EXPECT_TRUE(at(edit, kUndo)->isEnabled());
    EXPECT_TRUE(at(edit, kStoreGlobal)->isEnabled());
    // Disabled during the compare, so this shows that the lock on the other add-on's menu is
    // lifted too.
    EXPECT_TRUE(at(bulk, 0)->isEnabled());
}

TEST_F(HostMenusTest, VoiceModeHidesTheMixingEntriesAndLabelsTheVoiceInitialise)
{
    set(220, 1, 0, 0);
    // The entries are hidden and not removed, so the position constants still find them.
    ASSERT_TRUE(spinUntil([&] { return !at(edit, kInitMixing)->isVisible(); }));
    EXPECT_FALSE(at(edit, kStoreMixing)->isVisible());
    EXPECT_FALSE(at(edit, kMixingCompare)->isVisible());
    EXPECT_TRUE(at(edit, kInitVoice)->isVisible());
    EXPECT_TRUE(at(edit, kVoiceCompare)->isVisible());
    // Voice mode has no parts, so the label lacks the word "Part" that comes back at the end of
    // the test.
    EXPECT_EQ(at(edit, kInitVoice)->text(), QStringLiteral("I&nitialize Current Voice..."));

    // A real voice compare of the voice of voice mode.
    set(219, 4, 0, 1);
    // The voice compare becomes enabled after the write above, and a trigger on a disabled entry
    // would be ignored.
    ASSERT_TRUE(spinUntil([&] { return at(edit, kVoiceCompare)->isEnabled(); }));
    at(edit, kVoiceCompare)->trigger();
    settle();
    EXPECT_TRUE(at(edit, kVoiceCompare)->isChecked());
    EXPECT_TRUE(at(edit, kVoiceCompare)->isEnabled());
    EXPECT_FALSE(at(edit, kUndo)->isEnabled());
    EXPECT_FALSE(at(edit, kStoreVoice)->isEnabled());
    at(edit, kVoiceCompare)->trigger();
    settle();
    EXPECT_FALSE(at(edit, kVoiceCompare)->isChecked());

    set(220, 1, 0, 5);
    // The value 5 leaves voice mode, and the hidden entries must return together with the former
    // label.
    ASSERT_TRUE(spinUntil([&] { return at(edit, kInitMixing)->isVisible(); }));
    EXPECT_TRUE(at(edit, kStoreMixing)->isVisible());
    EXPECT_TRUE(at(edit, kMixingCompare)->isVisible());
    EXPECT_EQ(at(edit, kInitVoice)->text(), QStringLiteral("I&nitialize Current Part Voice..."));
}

TEST_F(HostMenusTest, UndoAndRedoKeysGoThroughTheMenuAndNothingWhileTheBarIsLocked)
{
    const int before = get(kMultiPart, kVolume);
    const int after = before == 30 ? 31 : 30;
    // Start-up may have left something to undo, which would make the first Ctrl+Z change a value.
    api->MAPI_flushUndoBuffers();
    settle();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(get(kMultiPart, kVolume), before) << "an empty history";

    // From here the volume goes from before to after, and the keys then move it back, forward,
    // back and forward again.
    undoableEdit(kMultiPart, kVolume, 0, after);
    ASSERT_TRUE(spinUntil([&] { return at(edit, kUndo)->isEnabled(); }));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(get(kMultiPart, kVolume), before);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(get(kMultiPart, kVolume), after);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(get(kMultiPart, kVolume), before);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(get(kMultiPart, kVolume), after) << "the second key of redo";
    // An action with several shortcuts answers with its first one here, so Ctrl+Shift+Z works
    // without being shown.
    EXPECT_EQ(at(edit, kRedo)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")))
        << "the menu shows the first";

    // Undone once more so that a redo is available. If a key got past the lock, the volume would
    // visibly change to after.
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(get(kMultiPart, kVolume), before);
    api->MAPI_lockMenuBar(true);
    QMenuBar* bar = menuBar();
    ASSERT_NE(bar, nullptr);
    // The lock reaches the bar with a delay, so the keys are held back until the bar is really
    // disabled.
    ASSERT_TRUE(spinUntil([&] { return !bar->isEnabled(); }));
    key(Qt::Key_Y, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(get(kMultiPart, kVolume), before) << "a locked bar takes no keys";
    api->MAPI_lockMenuBar(false);
    ASSERT_TRUE(spinUntil([&] { return bar->isEnabled(); }));
    // One redo gives the edited value, so the keys pressed under the lock neither used up the
    // history nor waited in a queue.
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(get(kMultiPart, kVolume), after);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(get(kMultiPart, kVolume), before);
    // The bar is locked a second time, again with a redo available, to show that unlocking did not
    // leave the keys open for good.
    api->MAPI_lockMenuBar(true);
    ASSERT_TRUE(spinUntil([&] { return !bar->isEnabled(); }));
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(get(kMultiPart, kVolume), before);
    // Unlocked again so that TearDown does not run with a locked bar.
    api->MAPI_lockMenuBar(false);
}

// The initialise entries carry Backspace and Ctrl+Backspace (shown "Del (BS)"); the Delete key is the delete
// key on a Linux keyboard, and both run them, never while the menu bar is locked or the entry hidden.
TEST_F(HostMenusTest, DeleteAndBackspaceBothRunTheInitialiseEntries)
{
    struct Press
    {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The line the fixture logs when its editor is made: 7 for the voice entry and 6 for the
        // mixing entry.
        const char* created;
    };
    const Press presses[] = {
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "create 7"},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "create 7"},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, "create 6"},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, "create 6"},
    };
    // Both entries have to be enabled first, as the shortcut of a disabled action does not fire.
    ASSERT_TRUE(
        spinUntil([&] { return at(edit, kInitMixing)->isEnabled() && at(edit, kInitVoice)->isEnabled(); }));
    for (const Press& press : presses)
    {
        const QStringList before = created();
        key(press.key, press.modifiers);
        // The whole list is compared, so a key that ran its entry twice, or ran both entries,
        // would fail as well.
        EXPECT_EQ(created(), before + QStringList{QString::fromLatin1(press.created)}) << press.what;
    }

    api->MAPI_lockMenuBar(true);
    QMenuBar* bar = menuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !bar->isEnabled(); }));
    // Taken after the four presses above, so any new line would come from a key pressed under the
    // lock.
    QStringList before = created();
    key(Qt::Key_Delete, Qt::NoModifier);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(created(), before) << "a locked bar takes no keys";
    api->MAPI_lockMenuBar(false);
    ASSERT_TRUE(spinUntil([&] { return bar->isEnabled(); }));

    // Voice mode hides the mixing entry: Ctrl+Delete then runs nothing.
    set(220, 1, 0, 0);
    // Shortcuts of hidden actions do not fire in Qt, so the key is pressed only once the entry is
    // out of sight.
    ASSERT_TRUE(spinUntil([&] { return !at(edit, kInitMixing)->isVisible(); }));
    before = created();
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(created(), before);
    set(220, 1, 0, 5);
}

// The initialise and store commands of the right-click menus run the other add-ons' Edit entries.
struct CommandCase
{
    const char* name;
    // True for the voice commands, which are offered on a part strip and not in the window's own
    // menu.
    bool onStrip;
    const char* entry;
    // Carries the id of the Edit entry that must run, which ties the command to its position:
    // "create 9" for the global store at position 9.
    const char* created;
};

class RightClickCommandTest : public HostMenusTest, public ::testing::WithParamInterface<CommandCase>
{
};

// The instrument is put online first, because the store entries are greyed while it is offline.
TEST_P(RightClickCommandTest, RunsTheEditEntryAtItsPosition)
{
    const CommandCase& c = GetParam();
    set(220, 4, 0, 2);
    QWidget* target = window;
    if (c.onStrip)
    {
        // Looked up by object name, since the strip's class is inside the staged library and is
        // not used here.
        target = window->findChild<QWidget*>(QStringLiteral("MixerPartLBar3"));
        ASSERT_NE(target, nullptr);
    }
    const QStringList shown = chooseFromContextMenu(target, QString::fromLatin1(c.entry));
    ASSERT_TRUE(shown.contains(QString::fromLatin1(c.entry))) << shown.join(QLatin1Char(',')).toStdString();
    // One line in total is expected, so the command has to run a single entry, and opening the
    // window must not have created a fixture editor.
    EXPECT_EQ(created(), QStringList{QString::fromLatin1(c.created)});
}

// The five cases cover the ids 6, 7, 9, 10 and 11, which are all the entries of the store fixture.
INSTANTIATE_TEST_SUITE_P(Entries, RightClickCommandTest,
                         ::testing::Values(CommandCase{"InitialiseMixing", false,
                                                       "&Initialize Current Mixing...", "create 6"},
                                           CommandCase{"InitialisePartVoice", true,
                                                       "I&nitialize Current Part Voice...", "create 7"},
                                           CommandCase{"StoreGlobal", false, "Store Global", "create 9"},
                                           CommandCase{"StoreMixing", false, "Store Mixing...", "create 10"},
                                           CommandCase{"StoreVoice", true, "&Store Voice...", "create 11"}),
                         [](const ::testing::TestParamInfo<CommandCase>& info)
                         { return std::string(info.param.name); });

TEST_F(HostMenusTest, FileEntryEightFollowsTheOnlineStateAndAStoreIsNotRunOffline)
{
    set(220, 4, 0, 0);
    ASSERT_TRUE(spinUntil([&] { return !at(file, 8)->isEnabled(); }));
    // The neighbouring entry stays enabled, so the offline state greys position 8 and not the
    // whole menu.
    EXPECT_TRUE(at(file, 7)->isEnabled());
    // The entry is still listed while greyed. The helper triggers it all the same, and the empty
    // log shows that nothing ran.
    const QStringList shown = chooseFromContextMenu(window, QStringLiteral("Store Global"));
    ASSERT_TRUE(shown.contains(QStringLiteral("Store Global")));
    EXPECT_TRUE(created().isEmpty()) << "offline the global store is greyed";

    set(220, 4, 0, 2);
    EXPECT_TRUE(spinUntil([&] { return at(file, 8)->isEnabled(); }));
}

} // namespace HostMenusTest
