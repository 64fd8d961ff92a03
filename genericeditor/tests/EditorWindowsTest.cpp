/*
 * Drives the editor window server through an add-on fixture whose entries carry flag words, and
 * checks which windows exist, are shown, are remembered and are saved. Each fixture test calls
 * start() first, which fills the component, server and descriptor pointers; open() then goes
 * through editor_helper, and results are read from the server's window registry and the add-on's
 * counters. In the flag words, 0x0001 lets an entry reuse its window, 0x0008 makes it a command
 * and 0x0040 makes it a default editor. Closing and command execution are awaited by spinning the
 * event loop. The saved-state tests build or cut the byte stream by hand.
 */
#include <QBuffer>
#include <QDataStream>
#include <QMenuBar>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include "GenericEditorTestSupport.h"
#include "HostedComponent.h"
#include "fixture/FixtureEditorAddOn.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/UserInterfaceServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/Environment.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/Help.h"

namespace EditorWindowsTest
{

using GenericEditorTesting::entryLine;

// Class id under which the fixture's editors are registered, in the braced lower-case form that
// the registry and the saved records use in their keys.
const QString kClass = QStringLiteral("{95304b36-33f5-4803-b8d7-8dffc9e2c22b}");

// One add-on with the entries given, a component connected to a fake memory API and a view activated in a
// fake host view that is on screen.
class EditorWindowsTest : public ::testing::Test
{
protected:
    // Must run before the helpers below are used, because it sets the pointers they go through.
    // Each entryLine() in `entries` becomes one entry, and entries are numbered from 1 in the
    // order given.
    void start(const QString& entries)
    {
        m_tree.addFixture(QStringLiteral("editor.so"), entries);
        ASSERT_TRUE(m_hosted.open());
        m_component = m_hosted.component;
        m_server = m_component->ui();
        // value(0) yields null for an empty list, so an add-on that was not loaded fails the
        // assertion below instead of indexing out of range.
        m_descriptor = m_component->modules().value(0);
        ASSERT_NE(nullptr, m_descriptor);
    }
    FixtureEditorCounters* counters() { return GenericEditorTesting::counters(m_component, 0); }
    // Entry 0 asks for the default editors, any higher number for that one entry. The result stays
    // null when the server hands back no window.
    QWidget* open(int entry, bool batch = false)
    {
        QWidget* window = nullptr;
        m_server->editor_helper(true, entry, m_descriptor, &window, nullptr, 0, batch);
        return window;
    }
    QWidget* mainWidget() const { return m_server->mainWidget(); }

    // The order matters: members are destroyed in reverse, so the hosted component ends while the
    // factory and the add-on folder are still there. The three raw pointers below are borrowed
    // from it.
    GenericEditorTesting::AddOnTree m_tree;
    GenericEditorTesting::FakeFactoryScope m_factory;
    GenericEditorTesting::HostedComponent m_hosted;
    CompIMPInitialise* m_component = nullptr;
    CUserInterfaceServer* m_server = nullptr;
    TAddOnDescriptor* m_descriptor = nullptr;
};

// The id goes in with upper-case letters and without braces. QUuid keeps only its value, so the
// key has one spelling however the id was written, and lookups by key can compare plain strings.
TEST(WindowKeyTest, KeysHoldTheNumberAndTheLowerCaseBracedClassId)
{
    EXPECT_EQ(QStringLiteral("12;{95304b36-33f5-4803-b8d7-8dffc9e2c22b}"),
              CUserInterfaceServer::makeUniqueEdKey(
                  QUuid(QStringLiteral("95304B36-33F5-4803-B8D7-8DFFC9E2C22B")), 12));
}

TEST_F(EditorWindowsTest, AskingWhetherAnEditorIsOpen)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0001));
    // A non-null marker that is never dereferenced: finding null afterwards proves that the call
    // wrote the output even though it had no window to give.
    QWidget* window = reinterpret_cast<QWidget*>(1);
    // Entry numbers start at 1 here, so 0 is refused with an error code although the class is
    // known.
    EXPECT_EQ(static_cast<int>(0x80000008u), m_server->CS_isEditorOpened(QUuid(kClass), 0, &window));
    EXPECT_EQ(nullptr, window);
    window = reinterpret_cast<QWidget*>(1);
    // A known entry without a window still answers 0. Whether the editor is open shows only in the
    // window pointer, not in the return value.
    EXPECT_EQ(0, m_server->CS_isEditorOpened(QUuid(kClass), 1, &window));
    EXPECT_EQ(nullptr, window);
    QWidget* opened = open(1);
    ASSERT_NE(nullptr, opened);
    EXPECT_EQ(0, m_server->CS_isEditorOpened(QUuid(kClass), 1, &window));
    EXPECT_EQ(opened, window);
    EXPECT_EQ(mainWidget(), opened->parentWidget());
    EXPECT_TRUE(opened->isVisible());
}

// The manual's box (none installed, or none that opens) is titled with the editor's name, as the editor's
// other boxes are.
TEST_F(EditorWindowsTest, TheManualsBoxIsTitledWithTheEditorsName)
{
    // Stands in for the modal run of a message box: it records the title and answers Ok at once,
    // so the test does not block waiting for a user.
    struct Seam : NS_Utilities::DialogSeam
    {
        int execMessageBox(QMessageBox& box) override
        {
            titles.push_back(box.windowTitle().toStdString());
            return QMessageBox::Ok;
        }
        std::vector<std::string> titles;
    } seam;
    // Makes every attempt to open a document fail, so the box appears whether or not a manual is
    // found on the machine.
    struct FailingLauncher : NS_Utilities::DocumentLauncher
    {
        NS_Utilities::OSStatus openDocument(const QString&) override { return -43; }
    } launcher;
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0001));
    // Both replacements are locals of this test, so the former ones must be put back before it
    // returns; otherwise the global hooks would point at dead objects. The check in between is an
    // EXPECT, which does not leave the test early.
    NS_Utilities::DialogSeam* formerSeam = NS_Utilities::setDialogSeam(&seam);
    NS_Utilities::DocumentLauncher* formerLauncher = NS_Utilities::setDocumentLauncher(&launcher);
    EXPECT_EQ(0, m_server->CS_showHelp(QStringLiteral("VST_TarnlowA_TarnlowB")));
    NS_Utilities::setDocumentLauncher(formerLauncher);
    NS_Utilities::setDialogSeam(formerSeam);
    EXPECT_EQ(seam.titles, std::vector<std::string>{"Tarnlow A / Tarnlow B Editor"});
}

TEST_F(EditorWindowsTest, AReuseEntryBringsBackItsWindowAnotherMakesASecond)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0001) +
          entryLine(QStringLiteral("-"), 2200, 2200, 0x0000));
    QWidget* first = open(1);
    EXPECT_EQ(first, open(1));
    // Opening entry 1 twice reached the add-on's create only once.
    EXPECT_EQ(1, counters()->creates);

    QWidget* second = open(2);
    QWidget* third = open(2);
    ASSERT_TRUE(second && third);
    EXPECT_NE(second, third);
    // With two windows of entry 2 alive, the key still leads to the earlier one: a further window
    // does not take over the registration.
    EXPECT_EQ(second, m_server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 2)));
}

TEST_F(EditorWindowsTest, ACommandEntryEndsTheDefaultEditorsLoop)
{
    // Entry 1 is both a default editor and a command (0x0040 + 0x0008 = 0x0048), entry 2 only a
    // default editor. Opening the defaults reaches entry 1 first, and entry 2 must then never be
    // registered.
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0048) +
          entryLine(QStringLiteral("-"), 2200, 2200, 0x0040));
    open(0);
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return counters()->executes == 1; }));
    EXPECT_EQ(1, counters()->creates);
    EXPECT_EQ(nullptr, m_server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 2)));
}

TEST_F(EditorWindowsTest, InABatchTheLastWindowComesBackUnshownAndThePictureStays)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0040) +
          entryLine(QStringLiteral("-"), 2200, 2200, 0x0040));
    // Both entries are defaults. The batch shows the window of entry 1 and returns that of entry 2
    // still hidden.
    QWidget* last = open(0, true);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(QStringLiteral("fixture editor 2"), last->objectName());
    EXPECT_FALSE(last->isVisible());
    QWidget* first = m_server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 1));
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(EditorWindowsTest, TheStartUpPictureFillsTheViewUntilAWindowIsShown)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0040));
    // The only default window comes back unshown from the batch, so nothing has replaced the
    // picture yet. The later open(1) is not a batch, shows its window and thereby removes the
    // picture.
    open(0, true);
    QWidget* picture = m_server->startupPlaceholder();
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(QRect(0, 0, 1014, 679), picture->geometry());
    EXPECT_EQ(mainWidget(), picture->parentWidget());
    open(1);
    EXPECT_EQ(nullptr, m_server->startupPlaceholder());
}

TEST_F(EditorWindowsTest, CloseAllClosesEveryEmbeddedEditorAndCloseTheFocusedOne)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0001) +
          entryLine(QStringLiteral("-"), 2200, 2200, 0x0001));
    // QPointer turns null when its widget is destroyed, so the waits below see real destruction
    // and not mere hiding.
    QPointer<QWidget> a = open(1);
    QPointer<QWidget> b = open(2);
    ASSERT_TRUE(a && b);
    // "Close" closes the editor window that holds the focus.
    b->setFocusPolicy(Qt::StrongFocus);
    b->setFocus();
    // A widget reports focus only while its window is the active one, so setFocus() alone would
    // not be enough for the wait that follows.
    QApplication::setActiveWindow(b->window());
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return b->hasFocus(); }, 1000));
    m_server->doCloseWindow();
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return !b; }));
    EXPECT_TRUE(a);
    m_server->doCloseAllWindows();
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return !a; }));
}

// A window closed and opened again comes back where it was and as large as it was, in the main widget's
// coordinates: a dialog that covered the whole view the first time covers it the second time.
TEST_F(EditorWindowsTest, AWindowOpenedAgainComesBackWhereItWasClosed)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0001));
    QPointer<QWidget> first = open(1);
    ASSERT_TRUE(first);
    ASSERT_EQ(mainWidget(), first->parentWidget());
    const QRect where(0, 0, 1014, 655);
    first->setGeometry(where);
    first->close();
    // The old window has to be gone first: entry 1 reuses its window, and getting the same object
    // back would prove nothing about the remembered geometry.
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return !first; }));

    QPointer<QWidget> second = open(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->geometry(), where) << "the main widget lies at " << mainWidget()->pos().x() << ", "
                                         << mainWidget()->pos().y() << " in its window";
    // Only the position changes here. The third window must therefore combine the new corner (7,
    // 11) with the size 1014 x 655 carried over from the first.
    second->move(7, 11);
    second->close();
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return !second; }));
    QPointer<QWidget> third = open(1);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->geometry(), QRect(QPoint(7, 11), where.size()));
}

// --- the saved user-interface state ----------------------------------------------------------------------

QByteArray record(const QVariant& key, const QVariant& rect, const QVariant& data = QVariant(), int state = 0)
{
    // One saved window is four variants in this order: key, rectangle, private data, state. The
    // key has the form "1;{class id}", as makeUniqueEdKey() builds it.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << key << rect << data << QVariant(state);
    return bytes;
}

// Four invalid variants, one for each field of a record, mark the end of the saved list.
QByteArray terminator()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (int i = 0; i < 4; ++i)
        stream << QVariant();
    return bytes;
}

TEST_F(EditorWindowsTest, WindowsReopenInSavedOrderEachLoadedBeforeItIsShown)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0001) +
          entryLine(QStringLiteral("-"), 2200, 2200, 0x0001));
    open(1);
    open(2);
    QByteArray saved;
    {
        QDataStream out(&saved, QIODevice::WriteOnly);
        EXPECT_EQ(0, m_server->CS_saveViaStream(out));
    }
    m_server->doCloseAllWindows();
    m_server->destroyHiddenWindows();
    // Loading while entry 1 is still registered could reuse the old window, and the expected
    // "create 1" would be missing from the log.
    ASSERT_TRUE(GenericEditorTesting::spinUntil(
        [&]
        { return !m_server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 1)); }));
    // Drops what the first opening logged, so the comparison covers the replay alone. It is exact:
    // each window is created, loaded and shown before the next one is created.
    counters()->log.clear();
    QDataStream in(&saved, QIODevice::ReadOnly);
    EXPECT_EQ(0, m_server->CS_loadViaStream(in));
    EXPECT_EQ((QStringList{QStringLiteral("create 1"), QStringLiteral("load fixture editor 1"),
                           QStringLiteral("show 1"), QStringLiteral("create 2"),
                           QStringLiteral("load fixture editor 2"), QStringLiteral("show 2")}),
              counters()->log);
    EXPECT_TRUE(counters()->uiEvents.contains(2u));
}

TEST_F(EditorWindowsTest, AFlatSavedRectangleComesBackOneHundredPixelsHigh)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0001));
    // QRect's corners are inclusive: the width is 300 - 20 + 1 = 281 and the height 10 - 10 + 1 =
    // 1. The width is kept and the height is raised to 100.
    QByteArray bytes =
        record(QStringLiteral("1;") + kClass, QRect(QPoint(20, 10), QPoint(300, 10))) + terminator();
    QDataStream in(&bytes, QIODevice::ReadOnly);
    m_server->CS_loadViaStream(in);
    QWidget* window = m_server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 1));
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(QSize(281, 100), window->size());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EditorWindowsTest, NothingVisibleSavesOnlyTheTerminatorWhichOpensTheDefaults)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0041));
    QByteArray saved;
    {
        QDataStream out(&saved, QIODevice::WriteOnly);
        m_server->CS_saveViaStream(out);
    }
    // The comparison is byte for byte: the default entry has not been opened, so no record may
    // precede the terminator. Loading this empty list then opens the default editor.
    EXPECT_EQ(terminator(), saved);
    QDataStream in(&saved, QIODevice::ReadOnly);
    m_server->CS_loadViaStream(in);
    QWidget* window = m_server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 1));
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EditorWindowsTest, BadRecordsAreSkippedAndTracedTheRestReopen)
{
    // Entry 1 a window, entry 2 a command.
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0001) +
          entryLine(QStringLiteral("-"), 2200, 2200, 0x0008));
    const QRect rect(0, 0, 200, 150);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* traced;
    };
    // Each row spoils one thing the key needs: the separator, the class id, a number of at least
    // 1, or an entry that is a window. The last column is the part of the key that must appear on
    // stderr.
    const Case bad[] = {
        {"no semicolon", record(QStringLiteral("1") + kClass, rect), "1{95304b36"},
        {"no uuid", record(QStringLiteral("1;not-a-class"), rect), "1;not-a-class"},
        {"number zero", record(QStringLiteral("0;") + kClass, rect), "0;{95304b36"},
        {"negative number", record(QStringLiteral("-3;") + kClass, rect), "-3;{95304b36"},
        {"command entry", record(QStringLiteral("2;") + kClass, rect), "2;{95304b36"},
    };
    for (const Case& c : bad)
    {
        SCOPED_TRACE(c.name);
        // The bad record, then a good one.
        QByteArray bytes = c.bytes + record(QStringLiteral("1;") + kClass, rect) + terminator();
        // The counter runs on across the rows, so it is compared with its value before this load.
        // It must not move, as a saved record may not run a command.
        const int executes = counters()->executes;
        testing::internal::CaptureStderr();
        QDataStream in(&bytes, QIODevice::ReadOnly);
        m_server->CS_loadViaStream(in);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, errors.find(c.traced)) << errors;
        EXPECT_EQ(executes, counters()->executes);
        QWidget* window = m_server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 1));
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(window->isVisible());
        // Clears entry 1 before the next row; a window left over would satisfy the checks there
        // even if the good record had not been replayed.
        m_server->doCloseAllWindows();
        m_server->destroyHiddenWindows();
        GenericEditorTesting::spinUntil(
            [&]
            { return !m_server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 1)); });
    }
}

TEST_F(EditorWindowsTest, ARecordCutShortIsDroppedAndOnlyBadRecordsOpenTheDefaults)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0041));
    const QByteArray full = record(QStringLiteral("1;") + kClass, QRect(0, 0, 200, 150));
    // The record ends with the four bytes of the state's integer, so dropping three leaves key,
    // rectangle and data whole and the state incomplete. No terminator follows either.
    QByteArray cut = full.left(full.size() - 3);
    testing::internal::CaptureStderr();
    QDataStream in(&cut, QIODevice::ReadOnly);
    m_server->CS_loadViaStream(in);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, errors.find("cut short"));
    // Nothing was replayed, so the default editor is open.
    QWidget* window = m_server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 1));
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(window->isVisible());
    // The incomplete record is not kept as a saved entry, even though its key and rectangle could
    // be read.
    EXPECT_EQ(0, m_server->savedEntryCount());
}

TEST_F(EditorWindowsTest, RecordsThatAreAllBadOpenTheDefaults)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0041));
    // The first key has the number zero, the second neither a number nor a class id. A proper
    // terminator follows, so the defaults open because no record was usable and not because the
    // stream ended early.
    QByteArray bytes = record(QStringLiteral("0;") + kClass, QRect(0, 0, 10, 10)) +
                       record(QStringLiteral("x;y"), QRect(0, 0, 10, 10)) + terminator();
    testing::internal::CaptureStderr();
    QDataStream in(&bytes, QIODevice::ReadOnly);
    m_server->CS_loadViaStream(in);
    testing::internal::GetCapturedStderr();
    QWidget* window = m_server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 1));
    ASSERT_NE(nullptr, window);
}

} // namespace EditorWindowsTest

namespace EditorWindowsTest
{

TEST_F(EditorWindowsTest, AWindowMadeInTheAddOnIsCastToItsExtensionsAcrossLibraries)
{
    start(entryLine(QStringLiteral("-"), 2200, 2200, 0x0001));
    QWidget* window = open(1);
    ASSERT_NE(nullptr, window);
    // The window's class is compiled into the add-on while the cast runs in the test program, so
    // it succeeds only if both binaries' type information for the interface is taken as the same
    // type.
    auto* extensions = dynamic_cast<IEditorExtensions*>(window);
    ASSERT_NE(nullptr, extensions);
    EXPECT_NE(nullptr, dynamic_cast<IPersistPrivateData*>(window));
    IGenericEditorPluginInterface* addOn = nullptr;
    // The window must name the very add-on object that the descriptor holds, not another instance
    // from the same library.
    EXPECT_EQ(0, extensions->EX_module(&addOn));
    EXPECT_EQ(m_descriptor->addOn, addOn);
    EXPECT_EQ(1, counters()->postInitializes);
}

} // namespace EditorWindowsTest
