// The main editor add-on object: its entries, its records and its commands.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QPointer>
#include <QString>

#include "MainEditorTestSupport.h"
#include "maineditor/MainEditorAddOn.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "platform/com/InterfaceIds.h"

namespace AddOnTest
{

using MainEditorTesting::memoryApi;
using MainEditorTesting::RecordingServices;
using MainEditorTesting::setHostType;

// The codes have their top bit set and are negative as int. Casting them once here lets the tests
// compare them with the int status without mixing signed and unsigned.
constexpr int kFailure = static_cast<int>(0x80000008u);
constexpr int kNoInterface = static_cast<int>(0x80000004u);

// An add-on initialised with the program's memory API and recording services; released at the end.
class AddOnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new add-on already holds one reference, which TearDown gives back.
        addOn = new mainEditorAddOn;
        addOn->GP_initialize(&memoryApi(), &services);
    }
    void TearDown() override
    {
        // The host type is set outside the fixture and would carry over into the next test.
        setHostType(VSTHostType::kOtherHost);
        // A result of 0 also proves that the test left no extra reference behind.
        EXPECT_EQ(0u, addOn->Release());
    }

    // A member of the fixture, so it is destroyed only after TearDown has released the add-on that
    // holds its address.
    RecordingServices services;
    mainEditorAddOn* addOn = nullptr;
};

TEST_F(AddOnTest, OffersNineEntriesAndNoRecordOutsideThem)
{
    // The status is preset to a value the call must not leave: -1 where success is expected, 0
    // where failure is. A call that forgets to write it therefore fails the test.
    int status = -1;
    EXPECT_EQ(9, addOn->GP_editorCount(&status));
    EXPECT_EQ(0, status);
    // Entries count from 1, so 0 and 10 are the nearest numbers outside the range.
    for (int entry : {0, 10, -1})
    {
        status = 0;
        EXPECT_EQ(nullptr, addOn->GP_inforamtion(entry, &status)) << entry;
        EXPECT_EQ(kFailure, status) << entry;
    }
    EXPECT_EQ(kFailure, addOn->GP_releaseInformation(nullptr));
}

// The expected record of one entry, compared field by field in expectRecord. In the rows used
// here, an entry without a menu item has 2200 as both group and order.
struct EntryRow
{
    int entry;
    const char* menuPath; // null: no menu item
    const char* shortcut; // null: none
    int group;
    int order;
    int flags;
};

// The records in the standalone host (type 1), where every entry has its menu item.
const EntryRow kStandaloneRows[] = {
    {1, nullptr, nullptr, 2200, 2200, 0x0141},
    {2, "&Edit[/]&Undo", "Ctrl+Z", 200, 100, 0x0011},
    {3, "&Edit[/]&Redo", "Ctrl+Y", 200, 200, 0x0011},
    {4, "&Edit[/]&Copy", "Ctrl+C", 200, 300, 0x0013},
    {5, "&Edit[/]&Paste", "Ctrl+V", 200, 400, 0x0011},
    {6, "&Edit[/]&Mixing Compare", "Ctrl+M", 200, 1000, 0x0013},
    {7, "&Edit[/]&Voice Compare", "Ctrl+P", 200, 1100, 0x0011},
    {8, "&Edit[/]MI&DI Reset", nullptr, 200, 1200, 0x0013},
    {9, "&Help[/]&Manual", "F1", 500, 100, 0x0011},
};

// A failed ASSERT leaves only this function, so a caller's loop goes on with the next row; the
// entry number in the messages tells which row failed.
void expectRecord(mainEditorAddOn* addOn, const EntryRow& row, const QString& title)
{
    int status = -1;
    TGP_Information* info = addOn->GP_inforamtion(row.entry, &status);
    ASSERT_NE(nullptr, info) << row.entry;
    EXPECT_EQ(0, status);
    // toRfc4122 gives the bytes in a fixed order, so the comparison does not depend on how the
    // identifier lies in memory.
    const QByteArray expectedId = QByteArray::fromHex("95304B3633F54803B8D78DFFC9E2C22B");
    EXPECT_EQ(expectedId, info->classId.toRfc4122()) << row.entry;
    ASSERT_NE(nullptr, info->title);
    EXPECT_EQ(title, *info->title) << row.entry;
    // A null path in the row requires a null pointer in the record; an empty string would not
    // pass.
    if (row.menuPath)
    {
        ASSERT_NE(nullptr, info->menuPath) << row.entry;
        EXPECT_EQ(QString::fromLatin1(row.menuPath), *info->menuPath);
    }
    else
        EXPECT_EQ(nullptr, info->menuPath) << row.entry;
    if (row.shortcut)
    {
        ASSERT_NE(nullptr, info->shortcut) << row.entry;
        // Compared as key sequences, so the keys count and not the spelling of the text.
        EXPECT_EQ(QKeySequence(QString::fromLatin1(row.shortcut)), *info->shortcut);
    }
    else
        EXPECT_EQ(nullptr, info->shortcut) << row.entry;
    EXPECT_EQ(row.group, info->menuGroup) << row.entry;
    EXPECT_EQ(row.order, info->menuOrder) << row.entry;
    EXPECT_EQ(row.flags, info->flags) << row.entry;
    EXPECT_EQ(0, info->subId);
    EXPECT_EQ(0, info->createId);
    // The record goes back to the add-on that handed it out, after the last read of its fields.
    EXPECT_EQ(0, addOn->GP_releaseInformation(info));
}

TEST_F(AddOnTest, StandaloneHostRecordsCarryTheTitleWithItsTrailingBlankAndTheMidiReset)
{
    setHostType(VSTHostType::kStandaloneHost);
    for (const EntryRow& row : kStandaloneRows)
        expectRecord(addOn, row, QStringLiteral("Tarnlow A / Tarnlow B Editor "));
}

TEST_F(AddOnTest, VstHostRecordsKeepVstInTheTitleAndGiveEntryEightNoMenuItem)
{
    setHostType(VSTHostType::kDAWHost);
    for (const EntryRow& row : kStandaloneRows)
    {
        // Entry 8 alone differs from the standalone table: it loses its menu path, moves to 2200
        // and has flags 0x0001 instead of 0x0013. The other rows are reused and only the title
        // changes.
        if (row.entry == 8)
            expectRecord(addOn, {8, nullptr, nullptr, 2200, 2200, 0x0001},
                         QStringLiteral("Tarnlow A / Tarnlow B Editor VST"));
        else
            expectRecord(addOn, row, QStringLiteral("Tarnlow A / Tarnlow B Editor VST"));
    }
}

TEST(MainEditorAddOnAlone, WithoutTheProductMemoryApiTheTitleKeepsVstAndThereIsNoMidiReset)
{
    auto* addOn = new mainEditorAddOn;
    addOn->GP_initialize(nullptr, nullptr);
    // With no memory API to ask, the expected record is the one of the VST host test, so that form
    // is the fallback.
    expectRecord(addOn, {8, nullptr, nullptr, 2200, 2200, 0x0001},
                 QStringLiteral("Tarnlow A / Tarnlow B Editor VST"));
    EXPECT_EQ(0u, addOn->Release());
}

TEST(MainEditorAddOnAlone, AnswersTheAddOnAndUnknownInterfacesOnly)
{
    auto* addOn = new mainEditorAddOn;
    void* out = nullptr;
    EXPECT_EQ(0, addOn->QueryInterface(IID_IUnknown, &out));
    // out is an untyped pointer, so it is compared with the address of the IUnknown base, which
    // can differ from the address of the whole object.
    EXPECT_EQ(static_cast<IUnknown*>(addOn), out);
    EXPECT_EQ(2, addOn->referenceCount());
    EXPECT_EQ(0, addOn->QueryInterface(IID_IGenericEditorPluginInterface, &out));
    EXPECT_EQ(3, addOn->referenceCount());
    // Preset to a non-null value, so that the null below shows that the refused query cleared it.
    // The count stays at 3 because a refusal adds no reference.
    out = addOn;
    EXPECT_EQ(kNoInterface, addOn->QueryInterface(IID_IMemAPI, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(3, addOn->referenceCount());
    // Three releases balance the construction and the two successful queries: 3 to 2, 1 and 0.
    EXPECT_EQ(2u, addOn->Release());
    EXPECT_EQ(1u, addOn->Release());
    EXPECT_EQ(0u, addOn->Release());
}

TEST_F(AddOnTest, EntryOneMakesAWindowThatDeletesItselfOnCloseAndKnowsItsAddOn)
{
    int status = -1;
    QWidget* widget = addOn->GP_create(1, &status);
    ASSERT_NE(nullptr, widget);
    EXPECT_EQ(0, status);
    // The guard turns null when the widget is destroyed, so the end of the test can check the
    // deletion without touching the old pointer.
    QPointer<QWidget> guard(widget);
    EXPECT_TRUE(widget->testAttribute(Qt::WA_DeleteOnClose));
    // The old compatibility flag's value names another window flag in Qt 6; none of it reaches the window.
    EXPECT_FALSE(widget->windowFlags().testFlag(static_cast<Qt::WindowType>(0x00100000)));

    status = -1;
    IEditorExtensions* extensions = addOn->GP_extension(widget, &status);
    EXPECT_EQ(0, status);
    ASSERT_NE(nullptr, extensions);
    // The test never releases creator, yet TearDown expects the last Release to return 0, so
    // EX_module must hand out the pointer without adding a reference.
    IGenericEditorPluginInterface* creator = nullptr;
    EXPECT_EQ(0, extensions->EX_module(&creator));
    EXPECT_EQ(static_cast<IGenericEditorPluginInterface*>(addOn), creator);
    EXPECT_EQ(kFailure, extensions->EX_module(nullptr));
    EXPECT_EQ(static_cast<int>(0x80000001u), extensions->EX_execute());

    widget->close();
    // Closing such a widget only posts its deletion. No event loop runs here, so the posted event
    // has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(AddOnTest, CommandsWithoutAWindowOrAfterItIsGoneDoNothingAndReportSuccess)
{
    for (int entry = 4; entry <= 8; ++entry)
    {
        int status = -1;
        EXPECT_EQ(nullptr, addOn->GP_create(entry, &status)) << entry;
        EXPECT_EQ(0, status) << entry;
    }
    // This call also covers a null status pointer, which GP_create has to accept.
    QWidget* widget = addOn->GP_create(1, nullptr);
    ASSERT_NE(nullptr, widget);
    // Deleted directly instead of closed, so the add-on has to notice the loss by itself;
    // currentWindow must be null straight after.
    delete widget;
    EXPECT_EQ(nullptr, addOn->currentWindow());
    // The commands would reach a deleted window here without the guard (the sanitizer build reports it).
    for (int entry = 4; entry <= 8; ++entry)
    {
        int status = -1;
        EXPECT_EQ(nullptr, addOn->GP_create(entry, &status)) << entry;
        EXPECT_EQ(0, status) << entry;
    }
}

TEST_F(AddOnTest, CreateRefusesEveryEntryWithoutDocumentObjectOrServicesAndOutsideTheEntries)
{
    for (int entry : {0, 10})
    {
        int status = 0;
        EXPECT_EQ(nullptr, addOn->GP_create(entry, &status));
        EXPECT_EQ(kFailure, status) << entry;
    }
    // A second GP_initialize replaces the pair given in SetUp: first the services are missing,
    // then the memory API.
    addOn->GP_initialize(&memoryApi(), nullptr);
    int status = 0;
    EXPECT_EQ(nullptr, addOn->GP_create(1, &status));
    EXPECT_EQ(kFailure, status);
    addOn->GP_initialize(nullptr, &services);
    // One entry of each sort: the window, a command and the manual.
    for (int entry : {1, 4, 9})
    {
        status = 0;
        EXPECT_EQ(nullptr, addOn->GP_create(entry, &status));
        EXPECT_EQ(kFailure, status) << entry;
    }
    // The services are present in the last round, so an empty list shows that entry 9 was refused
    // before it reached the help.
    EXPECT_TRUE(services.helpShown.isEmpty());
}

TEST_F(AddOnTest, ManualShowsTheHelpByNameAndPassesItsResultOn)
{
    // A value that is neither 0 nor kFailure, so it can only arrive in status if the result is
    // passed on.
    services.helpResult = 0x1234;
    int status = -1;
    EXPECT_EQ(nullptr, addOn->GP_create(9, &status));
    EXPECT_EQ(0x1234, status);
    EXPECT_EQ(QStringList{QStringLiteral("VST_TarnlowA_TarnlowB")}, services.helpShown);
}

TEST_F(AddOnTest, UndoAndRedoReportTheMemoryApisAnswer)
{
    // Nothing to undo or redo (the program's memory API may hold steps of earlier tests: they are dropped
    // first): the memory API's failure is passed on unchanged.
    (void)memoryApi().MAPI_flushUndoBuffers();
    // Unlike entries 4 to 8, which report success without a window, these two go to the memory API
    // with no window open and bring back its failure.
    for (int entry : {2, 3})
    {
        int status = 0;
        EXPECT_EQ(nullptr, addOn->GP_create(entry, &status));
        EXPECT_EQ(kFailure, status) << entry;
    }
}

TEST_F(AddOnTest, ExtensionOfAWidgetThatIsNoEditorWindowIsNull)
{
    QWidget plain;
    int status = -1;
    // The status is 0 although there is no extension, so a caller has to test the pointer and not
    // the status.
    EXPECT_EQ(nullptr, addOn->GP_extension(&plain, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(nullptr, addOn->GP_extension(nullptr, &status));
}

} // namespace AddOnTest
