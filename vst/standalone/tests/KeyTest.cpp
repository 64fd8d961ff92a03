// The main window's keys, wheel and close, through to the fixture's view.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "StandaloneTestSupport.h"
#include "VSTMainWindow.h"
#include "platform/testsupport/Environment.h"
#include "testhost/Journal.h"
#include "utilities/AutoAdjustMessageBox.h"

namespace key_test
{

using StandaloneTest::HostHandle;
using StandaloneTest::joined;
using StandaloneTest::lineIndex;

struct KeyCase
{
    int key;
    Qt::KeyboardModifiers modifiers;
    int character;
    int virtualKey;
    int vstModifiers;
};

// Expected values as the key table and the VST 3 codes give them.
const KeyCase kKeys[] = {
    {Qt::Key_A, Qt::NoModifier, 0x41, 145, 0},
    {Qt::Key_Z, Qt::NoModifier, 0x5A, 170, 0},
    {Qt::Key_F5, Qt::NoModifier, 0, 44, 0},
    {Qt::Key_Space, Qt::NoModifier, 0, 7, 0},
    {Qt::Key_unknown, Qt::NoModifier, 0xFFFF, 0, 0},
    {Qt::Key_Left, Qt::ShiftModifier, 0, 11, 1},
    {Qt::Key_7, Qt::NoModifier, '7', 31, 0},
    {Qt::Key_Slash, Qt::NoModifier, '/', 39, 0},
    {Qt::Key_Equal, Qt::NoModifier, 0, 57, 0},
    {Qt::Key_F19, Qt::NoModifier, 0, 71, 0},
    {Qt::Key_Backspace, Qt::NoModifier, 0, 1, 0},
    {Qt::Key_Egrave, Qt::NoModifier, 0xC8, 0, 0},
    {Qt::Key_A, Qt::AltModifier, 0x41, 145, 2},
    {Qt::Key_A, Qt::ControlModifier, 0x41, 145, 4},
    {Qt::Key_A, Qt::MetaModifier, 0x41, 145, 8},
    {Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, 0, 14, 15},
};

TEST(StandaloneKeys, TranslatesQtKeysToTheVst3Form)
{
    VSTMainWindow window(nullptr);
    for (const KeyCase& c : kKeys)
    {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        char16_t character = 0x1234;
        std::int16_t virtualKey = -1;
        std::int16_t modifiers = -1;
        ASSERT_TRUE(
            VSTMainWindow::convertQtKeyEventToVSTKeyEvent(&event, &character, &virtualKey, &modifiers));
        EXPECT_EQ(character, c.character) << std::hex << c.key;
        EXPECT_EQ(virtualKey, c.virtualKey) << std::hex << c.key;
        EXPECT_EQ(modifiers, c.vstModifiers) << std::hex << c.key;
    }
    char16_t character = 0;
    std::int16_t virtualKey = 0;
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(VSTMainWindow::convertQtKeyEventToVSTKeyEvent(&event, &character, &virtualKey, nullptr));
    EXPECT_FALSE(
        VSTMainWindow::convertQtKeyEventToVSTKeyEvent(nullptr, &character, &virtualKey, &virtualKey));
}

TEST(StandaloneKeys, WheelStepsOf120AndFineStepsOf2)
{
    struct Case
    {
        QPoint pixelDelta;
        QPoint angleDelta;
        Qt::ScrollPhase phase;
        float distance;
    };
    const Case cases[] = {
        {{}, {0, 120}, Qt::NoScrollPhase, 1.0f}, {{}, {0, -240}, Qt::NoScrollPhase, -2.0f},
        {{}, {0, 60}, Qt::NoScrollPhase, 0.0f},  {{0, 7}, {0, 7}, Qt::NoScrollPhase, 3.0f},
        {{}, {0, 7}, Qt::ScrollUpdate, 3.0f},    {{0, -9}, {0, -9}, Qt::ScrollUpdate, -4.0f},
    };
    for (const Case& c : cases)
    {
        const QWheelEvent event(QPointF(5, 5), QPointF(5, 5), c.pixelDelta, c.angleDelta, Qt::NoButton,
                                Qt::NoModifier, c.phase, false);
        EXPECT_EQ(VSTMainWindow::wheelDistance(&event), c.distance)
            << c.angleDelta.y() << " phase " << static_cast<int>(c.phase);
    }
}

class StandaloneWindowEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        StandaloneTest::clearPosition();
        host = std::make_unique<HostHandle>(StandaloneTest::fixtureBundle());
        ASSERT_TRUE((*host)->searchVSTModule()) << (*host)->error();
        window = (*host)->mainWindow();
        journal.clear();
    }
    void TearDown() override
    {
        host.reset();
        StandaloneTest::clearPosition();
    }
    QAction* closeAction() const
    {
        for (QAction* action : window->actions())
            if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+W")))
                return action;
        return nullptr;
    }

    TestHost::Journal journal;
    std::unique_ptr<HostHandle> host;
    QWidget* window = nullptr;
};

TEST_F(StandaloneWindowEvents, KeysAndTheWheelReachTheView)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::ShiftModifier);
    QApplication::sendEvent(window, &press);
    QApplication::sendEvent(window, &release);
    QWheelEvent wheel(QPointF(10, 10), window->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &wheel);
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"view onKeyDown 65 145 0", "view onKeyUp 0 11 1",
                                                         "view onWheel 1.0"}));
}

TEST_F(StandaloneWindowEvents, WhatAWidgetOfTheEditorHadIsNotHandedToTheViewAgain)
{
    // A text field of the editor in the view's container, with the keyboard focus.
    auto* field = new QLineEdit(static_cast<VSTMainWindow*>(window)->viewContainer());
    field->setGeometry(0, 0, 100, 20);
    field->show();
    QApplication::setActiveWindow(window);
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), field);
    QApplication::processEvents();
    journal.clear();
    // The application offers a key the field leaves (F5) to its parents up to the window, which keeps it.
    for (const int key : {int(Qt::Key_B), int(Qt::Key_F5)})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                        key == Qt::Key_B ? QStringLiteral("b") : QString());
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
    }
    QWheelEvent wheel(QPointF(5, 5), field->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(field, &wheel);
    EXPECT_EQ(field->text(), QStringLiteral("b"));
    EXPECT_EQ(journal.lines(), std::vector<std::string>{}) << joined(journal.lines());
    QApplication::setActiveWindow(nullptr);
    delete field;
}

// The window's keys held on their way to the editor: the window as its own class, with a shortcut of its own
// (F1, as the editor's menus have theirs) that notes in `order` when it fires. The window is active until the
// test ends.
class StandaloneHeldKeys : public StandaloneWindowEvents
{
protected:
    void SetUp() override
    {
        StandaloneWindowEvents::SetUp();
        if (HasFatalFailure())
            return;
        main = static_cast<VSTMainWindow*>(window);
    }
    void TearDown() override
    {
        QApplication::setActiveWindow(nullptr);
        StandaloneWindowEvents::TearDown();
    }
    void addHelpShortcut()
    {
        help = new QAction(main);
        help->setShortcut(QKeySequence(Qt::Key_F1));
        QObject::connect(help, &QAction::triggered, main, [this] { order.push_back("F1 shortcut"); });
        main->addAction(help);
    }

    VSTMainWindow* main = nullptr;
    QAction* help = nullptr;
    std::vector<std::string> order;
};

// An editor not ready yet: a menu bar of the editor's, disabled, in the view's container.
class StandaloneKeysBeforeTheEditorIsReady : public StandaloneHeldKeys
{
protected:
    void SetUp() override
    {
        StandaloneHeldKeys::SetUp();
        if (HasFatalFailure())
            return;
        bar = new QMenuBar(main->viewContainer());
        bar->setEnabled(false);
        bar->show();
        QObject::connect(main, &VSTMainWindow::editorReady, main, [this] { ++readyTold; });
        main->holdKeysUntilReady();
        QApplication::processEvents();
        addHelpShortcut();
        QApplication::setActiveWindow(main);
        journal.clear();
    }
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(main, &press);
        QApplication::sendEvent(main, &release);
    }

    QMenuBar* bar = nullptr;
    int readyTold = 0;
};

TEST_F(StandaloneKeysBeforeTheEditorIsReady, AreHeldAndHandedOnInOrderOnceTheMenuBarIsEnabled)
{
    type(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    type(Qt::Key_F1);
    type(Qt::Key_Left, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(journal.lines(), std::vector<std::string>{}) << joined(journal.lines());
    EXPECT_TRUE(order.empty()) << "no shortcut fires before the editor is ready";
    EXPECT_EQ(main->heldKeys(), 6u);
    EXPECT_FALSE(main->editorIsReady());
    EXPECT_EQ(readyTold, 0);

    bar->setEnabled(true);
    EXPECT_TRUE(main->editorIsReady());
    EXPECT_EQ(readyTold, 1);
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return main->heldKeys() == 0; }));
    QApplication::processEvents();
    // The letter and the arrow reach the view as typed; F1's press triggers its shortcut once instead (its
    // release, which no shortcut takes, reaches the view as a typed one does).
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"view onKeyDown 65 145 0", "view onKeyUp 65 145 0",
                                                         "view onKeyUp 0 40 0", "view onKeyDown 0 11 1",
                                                         "view onKeyUp 0 11 1"}))
        << joined(journal.lines());
    EXPECT_EQ(order, std::vector<std::string>{"F1 shortcut"});

    // Once ready, keys pass at once, also while the menu bar is disabled again (a dialog of the editor).
    bar->setEnabled(false);
    journal.clear();
    type(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(journal.lines(),
              (std::vector<std::string>{"view onKeyDown 66 146 0", "view onKeyUp 66 146 0"}));
    EXPECT_EQ(main->heldKeys(), 0u);
    EXPECT_EQ(readyTold, 1) << "told once";
}

// A dialog of the editor that shows while the bar is still disabled (the start's synchronisation locks it)
// takes the keys: the key typed before it showed is handed to it at once, Escape typed while it shows
// reaches it at once and so does a shortcut of the window; none of them is handed on again once the editor
// is ready, after the dialog.
TEST_F(StandaloneKeysBeforeTheEditorIsReady, ADialogOfTheEditorShownBeforeTheBarIsEnabledTakesTheKeys)
{
    type(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    ASSERT_EQ(main->heldKeys(), 2u);
    auto* dialog = new QLineEdit(main->viewContainer());
    int escapes = 0;
    auto* cancel = new QAction(dialog);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(cancel, &QAction::triggered, dialog, [&] { ++escapes; });
    dialog->addAction(cancel);
    dialog->setProperty(NS_Utilities::kEditorDialogProperty, true);
    dialog->show();
    dialog->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return main->heldKeys() == 0; }));
    EXPECT_EQ(dialog->text(), QStringLiteral("a")) << "the key typed before the dialog showed is its";

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
    EXPECT_EQ(escapes, 1) << "Escape typed while the dialog shows reaches it";
    type(Qt::Key_F1);
    EXPECT_EQ(order, std::vector<std::string>{"F1 shortcut"})
        << "F1 typed while the dialog shows acts at once";
    EXPECT_EQ(main->heldKeys(), 0u);
    EXPECT_FALSE(main->editorIsReady());
    EXPECT_EQ(readyTold, 0);

    delete dialog;
    bar->setEnabled(true);
    EXPECT_TRUE(main->editorIsReady());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(journal.lines(), std::vector<std::string>{}) << joined(journal.lines());
    EXPECT_EQ(order, std::vector<std::string>{"F1 shortcut"}) << "nothing is handed on again";
    EXPECT_EQ(escapes, 1);

    // Keys typed after the dialog went, while the editor is still not ready, are held for it again.
    bar->setEnabled(false);
    main->holdKeysUntilReady();
    type(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(main->heldKeys(), 2u);
}

// Ctrl+W while the start's dialog waits (stopped, the bar still disabled): the window closes at once, as it
// does while any dialog of the editor shows; nothing waits for the dialog to go.
TEST_F(StandaloneKeysBeforeTheEditorIsReady, CtrlWWhileADialogOfTheEditorShowsClosesTheWindowAtOnce)
{
    auto* dialog = new QFrame(main->viewContainer());
    dialog->setProperty(NS_Utilities::kEditorDialogProperty, true);
    dialog->show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier);
    QApplication::sendEvent(main, &press);
    EXPECT_EQ(main->heldKeys(), 0u);
    EXPECT_FALSE(main->isVisible()) << "Ctrl+W was held";
    const std::vector<std::string> lines = journal.lines();
    EXPECT_NE(lineIndex(lines, "controller terminate"), -1) << joined(lines);
}

TEST_F(StandaloneKeysBeforeTheEditorIsReady, AViewWithoutAMenuBarIsReadyAtOnce)
{
    delete bar;
    bar = nullptr;
    main->holdKeysUntilReady();
    type(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(main->editorIsReady());
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return main->heldKeys() == 0; }));
    EXPECT_EQ(journal.lines(),
              (std::vector<std::string>{"view onKeyDown 65 145 0", "view onKeyUp 65 145 0"}));
    EXPECT_EQ(readyTold, 1);
}

TEST_F(StandaloneKeysBeforeTheEditorIsReady, TheWindowEndingWithKeysHeldEndsCleanly)
{
    type(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    ASSERT_EQ(main->heldKeys(), 2u);
    host.reset();
    QApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    QLineEdit field;
    QApplication::sendEvent(&field, &press);
    EXPECT_EQ(field.text(), QStringLiteral("c")) << "no filter is left behind";
}

// A command of the editor on its way to a modal dialog (a File command between Ctrl+S and its run, counted on
// the window with the dialog it opens itself): the keys typed meanwhile are held, none reaching the editor;
// the command's own dialog (a file dialog of its kind) that then takes the activation gets them in order in
// its focus widget (the file name field), and none is handed on after it.
class StandaloneKeysForACommandsDialog : public StandaloneHeldKeys
{
protected:
    void SetUp() override
    {
        StandaloneHeldKeys::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        main->show();
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(StandaloneTest::waitFor([&] { return main->editorIsReady() && main->heldKeys() == 0; }));
        addHelpShortcut();
        journal.clear();
    }
    void type(QWidget* to, int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
        QApplication::sendEvent(to, &release);
    }
    // What the view was told of keys.
    std::vector<std::string> keyLines() const
    {
        std::vector<std::string> keys;
        for (const std::string& line : journal.lines())
            if (line.rfind("view onKey", 0) == 0)
                keys.push_back(line);
        return keys;
    }
    // Shows a modal dialog and makes it the active window, as the window manager does.
    static void showActive(QWidget& dialog)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    }
    // Qt's own file dialog, modal, in an empty folder (so that no completion takes a key), with its name
    // field holding the suggested name, all of it selected, and the focus.
    struct FileDialog
    {
        FileDialog(const QString& in, QFileDialog::AcceptMode mode) : dialog(nullptr, QString(), in)
        {
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setAcceptMode(mode);
            dialog.setWindowModality(Qt::ApplicationModal);
            field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!field)
                return;
            field->setText(QStringLiteral("Untitled 1"));
            field->selectAll();
            field->setFocus(Qt::OtherFocusReason);
        }
        QString text() const { return field ? field->text() : QStringLiteral("(no name field)"); }
        QFileDialog dialog;
        QLineEdit* field = nullptr;
    };
    QTemporaryDir folder;
};

TEST_F(StandaloneKeysForACommandsDialog, AreHeldAndHandedInOrderToTheCommandsOwnDialog)
{
    auto coming = std::make_unique<NS_Utilities::DialogComing>(main->viewContainer(),
                                                               NS_Utilities::CommandDialog::SaveFile);
    EXPECT_TRUE(main->holdingForADialog());
    for (const char* letter : {"f", "a", "s", "t"})
        type(main, Qt::Key_A + (letter[0] - 'a'), QString::fromLatin1(letter));
    type(main, Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_EQ(main->heldKeys(), 10u) << "the presses and releases, F1's too";
    EXPECT_EQ(journal.lines(), std::vector<std::string>{}) << joined(journal.lines());
    EXPECT_TRUE(order.empty()) << "no shortcut fires while the keys are held";

    FileDialog name(folder.path(), QFileDialog::AcceptSave);
    ASSERT_NE(name.field, nullptr);
    showActive(name.dialog);
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return main->heldKeys() == 0; }));
    QApplication::processEvents();
    EXPECT_EQ(name.text(), QStringLiteral("fast")) << "typed over the name it suggested";
    EXPECT_FALSE(main->holdingForADialog());
    type(name.field, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(name.text(), QStringLiteral("fast "));
    EXPECT_EQ(journal.lines(), std::vector<std::string>{}) << joined(journal.lines());
    EXPECT_TRUE(order.empty()) << "F1 went to the dialog, which has no such shortcut";

    // The dialog goes and the command ends: nothing is handed on after it, and keys go their way again.
    name.dialog.hide();
    coming.reset();
    QApplication::setActiveWindow(main);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(keyLines(), std::vector<std::string>{}) << joined(journal.lines());
    type(main, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(keyLines(), (std::vector<std::string>{"view onKeyDown 66 146 0", "view onKeyUp 66 146 0"}));
}

// Open of an edited document: the question whether to save it first, and the file to save under that its Yes
// asks for, get none of the keys typed ahead for Open (a path typed for Open would become the name the
// document is saved under); keys typed while each shows are its own. Open's own file dialog then gets them.
TEST_F(StandaloneKeysForACommandsDialog, TheQuestionAndTheSaveDialogOnTheWayGetNoneOfTheKeysTypedAhead)
{
    auto coming = std::make_unique<NS_Utilities::DialogComing>(main->viewContainer(),
                                                               NS_Utilities::CommandDialog::OpenFile);
    type(main, Qt::Key_Y, QStringLiteral("y"));
    type(main, Qt::Key_Return, QStringLiteral("\r"));
    QMessageBox question(QMessageBox::Question, QStringLiteral("Test"), QStringLiteral("Save changes?"),
                         QMessageBox::Yes | QMessageBox::No, main);
    int answered = 0;
    QObject::connect(&question, &QMessageBox::buttonClicked, &question, [&] { ++answered; });
    question.setWindowModality(Qt::ApplicationModal);
    showActive(question);
    EXPECT_TRUE(question.isVisible());
    EXPECT_EQ(answered, 0) << "a key typed ahead answered the question";
    EXPECT_EQ(main->heldKeys(), 4u);
    EXPECT_TRUE(main->holdingForADialog());
    question.hide();

    FileDialog saveUnder(folder.path(), QFileDialog::AcceptSave);
    ASSERT_NE(saveUnder.field, nullptr);
    int saved = 0;
    QObject::connect(&saveUnder.dialog, &QDialog::accepted, &saveUnder.dialog, [&] { ++saved; });
    showActive(saveUnder.dialog);
    EXPECT_EQ(saveUnder.text(), QStringLiteral("Untitled 1")) << "the keys typed for Open named the file";
    EXPECT_EQ(saved, 0) << "the Return typed for Open saved the document";
    EXPECT_EQ(main->heldKeys(), 4u);
    EXPECT_TRUE(main->holdingForADialog());
    type(saveUnder.field, Qt::Key_Z, QStringLiteral("z"));
    EXPECT_EQ(saveUnder.text(), QStringLiteral("z")) << "a key typed while the save dialog shows is its own";
    saveUnder.dialog.hide();

    FileDialog open(folder.path(), QFileDialog::AcceptOpen);
    ASSERT_NE(open.field, nullptr);
    open.field->clear();
    open.dialog.show();
    QApplication::setActiveWindow(&open.dialog);
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return main->heldKeys() == 0; }));
    EXPECT_EQ(open.text(), QStringLiteral("y"));
    // Its Return closed it: only that key's release, handed on after it, reaches the editor.
    EXPECT_FALSE(open.dialog.isVisible());
    open.dialog.hide();
    coming.reset();
    QApplication::processEvents();
    EXPECT_EQ(keyLines(), std::vector<std::string>{"view onKeyUp 0 4 0"}) << joined(journal.lines());
}

// A command that ends without its own dialog after showing another (New's question answered No; Open's
// question answered Cancel), or with a dialog of the editor showing (the new document's sync, whose START a
// held Return would press): the keys typed ahead go nowhere, none to the editor or that dialog; the keys
// typed afterwards go their way.
TEST_F(StandaloneKeysForACommandsDialog, KeysTypedAheadAreDroppedWhenTheCommandEndsWithoutItsDialog)
{
    for (const auto& [own, ending] : {std::pair{NS_Utilities::CommandDialog::None, "a question"},
                                      std::pair{NS_Utilities::CommandDialog::OpenFile, "a question"},
                                      std::pair{NS_Utilities::CommandDialog::None, "a dialog of the editor"}})
    {
        const std::string row = std::string(own == NS_Utilities::CommandDialog::None ? "New" : "Open") +
                                ", ending with " + ending;
        SCOPED_TRACE(row);
        journal.clear();
        auto coming = std::make_unique<NS_Utilities::DialogComing>(main->viewContainer(), own);
        type(main, Qt::Key_Return, QStringLiteral("\r"));
        type(main, Qt::Key_A, QStringLiteral("a"));
        std::unique_ptr<QMessageBox> question;
        std::unique_ptr<QLineEdit> editorDialog;
        if (std::string(ending) == "a question")
        {
            question = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Test"),
                                                     QStringLiteral("Save changes?"),
                                                     QMessageBox::Yes | QMessageBox::No, main);
            question->setWindowModality(Qt::ApplicationModal);
            showActive(*question);
            question->hide();
            QApplication::setActiveWindow(main);
        }
        else
        {
            editorDialog = std::make_unique<QLineEdit>(main->viewContainer());
            editorDialog->setProperty(NS_Utilities::kEditorDialogProperty, true);
            editorDialog->show();
            editorDialog->setFocus(Qt::OtherFocusReason);
        }
        coming.reset();
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
        EXPECT_EQ(main->heldKeys(), 0u);
        EXPECT_FALSE(main->holdingForADialog());
        EXPECT_EQ(keyLines(), std::vector<std::string>{}) << joined(journal.lines());
        if (editorDialog)
        {
            EXPECT_EQ(editorDialog->text(), QString()) << "the editor's dialog got a key typed ahead";
            editorDialog.reset();
        }
        type(main, Qt::Key_B, QStringLiteral("b"));
        EXPECT_EQ(keyLines(), (std::vector<std::string>{"view onKeyDown 66 146 0", "view onKeyUp 66 146 0"}));
    }
}

// A command that shows no dialog (Save of a document that has its file): once it has run, the keys held
// meanwhile go on as typed, in order, a shortcut among them triggering once.
TEST_F(StandaloneKeysForACommandsDialog, AreHandedOnAsTypedOnceTheCommandHasRunWithoutShowingADialog)
{
    auto coming = std::make_unique<NS_Utilities::DialogComing>(main->viewContainer(),
                                                               NS_Utilities::CommandDialog::SaveFile);
    type(main, Qt::Key_A, QStringLiteral("a"));
    type(main, Qt::Key_F1);
    type(main, Qt::Key_Left);
    QApplication::processEvents();
    EXPECT_EQ(journal.lines(), std::vector<std::string>{}) << joined(journal.lines());
    // A second command on its way keeps them held until the last has run.
    auto second = std::make_unique<NS_Utilities::DialogComing>(main->viewContainer(),
                                                               NS_Utilities::CommandDialog::SaveFile);
    coming.reset();
    QApplication::processEvents();
    EXPECT_TRUE(main->holdingForADialog());
    EXPECT_EQ(journal.lines(), std::vector<std::string>{}) << joined(journal.lines());

    second.reset();
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return main->heldKeys() == 0; }));
    QApplication::processEvents();
    EXPECT_EQ(journal.lines(), (std::vector<std::string>{"view onKeyDown 65 145 0", "view onKeyUp 65 145 0",
                                                         "view onKeyUp 0 40 0", "view onKeyDown 0 11 0",
                                                         "view onKeyUp 0 11 0"}))
        << joined(journal.lines());
    EXPECT_EQ(order, std::vector<std::string>{"F1 shortcut"});
    EXPECT_FALSE(main->holdingForADialog());
}

// Keys typed before the editor was ready, handed on once it is: one of them starts a command on its way to a
// dialog (as Ctrl+S typed at the start does); the keys after it are held for that dialog.
TEST_F(StandaloneKeysBeforeTheEditorIsReady, AKeyHandedOnThatStartsACommandsDialogLeavesTheRestToIt)
{
    std::unique_ptr<NS_Utilities::DialogComing> coming;
    QObject::disconnect(help, nullptr, main, nullptr);
    QObject::connect(help, &QAction::triggered, main,
                     [&]
                     {
                         coming = std::make_unique<NS_Utilities::DialogComing>(
                             main->viewContainer(), NS_Utilities::CommandDialog::SaveFile);
                     });
    type(Qt::Key_F1);
    type(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    bar->setEnabled(true);
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return coming != nullptr; }));
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    EXPECT_TRUE(main->holdingForADialog());
    EXPECT_EQ(journal.lines(), std::vector<std::string>{}) << joined(journal.lines());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFileDialog dialog(nullptr, QString(), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::OtherFocusReason);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(StandaloneTest::waitFor([&] { return main->heldKeys() == 0; }));
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    // F1's release as well as the letter went to the dialog.
    EXPECT_EQ(journal.lines(), std::vector<std::string>{}) << joined(journal.lines());
    dialog.hide();
    coming.reset();
}

// The view learns whether the program is active; a message box over the window that takes the activation
// keeps it (the view, told, would make its editor the active window again and take the box's keys).
TEST_F(StandaloneWindowEvents, AnActivationChangeTellsTheViewWhetherTheProgramIsActiveButNotOfABoxOverIt)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Box"), QStringLiteral("Over the window?"),
                    QMessageBox::Yes | QMessageBox::No, window);
    box.show();
    struct Case
    {
        const char* name;
        QWidget* active;
        std::vector<std::string> told;
    };
    const Case cases[] = {{"none", nullptr, {"view onFocus 0"}},
                          {"the window", window, {"view onFocus 1"}},
                          {"a box over it", &box, {}}};
    for (const Case& one : cases)
    {
        QApplication::setActiveWindow(one.active);
        journal.clear();
        QEvent change(QEvent::ActivationChange);
        QApplication::sendEvent(window, &change);
        EXPECT_EQ(journal.lines(), one.told) << one.name;
    }
    QApplication::setActiveWindow(nullptr);
}

TEST_F(StandaloneWindowEvents, CtrlWClosesThroughTerminatePlugin)
{
    QAction* action = closeAction();
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_FALSE(window->isVisible());
    const std::vector<std::string> lines = journal.lines();
    EXPECT_NE(lineIndex(lines, "view removed"), -1) << joined(lines);
    EXPECT_NE(lineIndex(lines, "controller terminate"), -1) << joined(lines);
    EXPECT_EQ((*host)->provider()->component(), nullptr);
}

TEST_F(StandaloneWindowEvents, ARefusedRemovalKeepsTheWindowAndThePlugIn)
{
    {
        TestSupport::ScopedEnvironment refuse(StandaloneTest::kFaultVariable, "refuse-remove");
        closeAction()->trigger();
        EXPECT_TRUE(window->isVisible());
        EXPECT_NE((*host)->provider()->component(), nullptr);
        EXPECT_NE((*host)->provider()->view(), nullptr);
        EXPECT_EQ(lineIndex(journal.lines(), "controller terminate"), -1) << joined(journal.lines());
        // An ordinary close is refused the same way.
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
    }
    // Once the view lets go, the window closes.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}

// A message box over the window (one the start shows before the window manager has placed the window) stays
// centred on the window when the window moves.
TEST_F(StandaloneWindowEvents, AMessageBoxOverTheWindowStaysCentredOnItWhenTheWindowMoves)
{
    window->show();
    auto* main = static_cast<VSTMainWindow*>(window);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tarnlow A / Tarnlow B Editor"),
                    QStringLiteral("\"Huge.T5E\" was not opened."), QMessageBox::Ok, main->viewContainer());
    box.show();
    QApplication::processEvents();
    const auto offCentre = [&]
    {
        const QPoint off = box.frameGeometry().center() - window->frameGeometry().center();
        return std::max(std::abs(off.x()), std::abs(off.y()));
    };
    for (const QPoint& to : {QPoint(137, 91), QPoint(20, 400)})
    {
        window->move(to);
        QApplication::processEvents();
        ASSERT_EQ(window->pos(), to);
        EXPECT_LE(offCentre(), 1) << "box at " << box.x() << ", " << box.y() << " over the window at "
                                  << to.x() << ", " << to.y();
    }
    box.hide();
}

} // namespace key_test
