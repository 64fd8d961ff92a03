// The add-on object: its records, the dialogs it creates, the one open dialog, the choices it keeps, and the
// staged library.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QLibrary>
#include <QPointer>

#include "SyncTestSupport.h"
#include "platform/com/InterfaceIds.h"
#include "syncaddon/Setup.h"
#include "syncaddon/SyncInitAddOn.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "syncaddon/Utility.h"

namespace SyncAddOnTest
{
using namespace SyncTestSupport;

// The unsigned literal is too large for int, so the cast yields the negative value that the int
// statuses and return codes below are compared with.
constexpr int kFailure = static_cast<int>(0x80000008u);

// An add-on object released at the end of the test.
struct AddOn
{
    // A new object already counts one reference, which this struct holds and gives back in its
    // destructor.
    AddOn() : object(new SyncInitAddOn) {}
    ~AddOn()
    {
        if (object)
            object->Release();
    }
    // A copy would hold the same pointer without a reference of its own, and the second destructor
    // would release an object already gone.
    AddOn(const AddOn&) = delete;
    AddOn& operator=(const AddOn&) = delete;
    SyncInitAddOn* operator->() const { return object; }
    SyncInitAddOn* object;
};

// One record as the entry table tells it.
struct RecordRow
{
    int id;
    const char* menuPath; // null: no menu item
    const char* shortcut; // null: none
    int group;
    int order;
    int flags;
};

// One test run per row of the table instantiated below; GetParam() hands over the row.
class SyncAddOnRecords : public ::testing::TestWithParam<RecordRow>
{
};

TEST_P(SyncAddOnRecords, CarryTheEntryTableUnderTheRecognisedHost)
{
    const RecordRow& row = GetParam();
    MemAPIHolder api;
    // Set before GP_initialize because entry 5 is expected with its menu path here, and it has one
    // only under this host type.
    api->hostType = VSTHostType::kDAWHost;
    AddOn addOn;
    ASSERT_EQ(addOn->GP_initialize(api.api, nullptr), 0);
    // Starting from -1, the 0 expected below can only come from the call having written it.
    int status = -1;
    TGP_Information* info = addOn->GP_inforamtion(row.id, &status);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(info->classId.toRfc4122(), QByteArray::fromHex("E3D8C25AD22E4F31BC92EB36645B1D80"));
    ASSERT_NE(info->title, nullptr);
    EXPECT_EQ(*info->title, QStringLiteral("SyncInit"));
    // "No menu item" is a null string pointer in the record, not an empty string, so the pointer
    // is checked before it is followed. The shortcut works the same way.
    if (row.menuPath)
    {
        ASSERT_NE(info->menuPath, nullptr);
        EXPECT_EQ(*info->menuPath, QString::fromLatin1(row.menuPath));
    }
    else
    {
        EXPECT_EQ(info->menuPath, nullptr);
    }
    if (row.shortcut)
    {
        ASSERT_NE(info->shortcut, nullptr);
        EXPECT_EQ(*info->shortcut, QKeySequence(QString::fromLatin1(row.shortcut)));
    }
    else
    {
        EXPECT_EQ(info->shortcut, nullptr);
    }
    EXPECT_EQ(info->menuGroup, row.group);
    EXPECT_EQ(info->menuOrder, row.order);
    EXPECT_EQ(info->flags, row.flags);
    // A record fetched with GP_inforamtion goes back through the add-on that made it; 0 means it
    // was taken, where a null record gets kFailure.
    EXPECT_EQ(addOn->GP_releaseInformation(info), 0);
}

// "[/]" parts the menu from the item, so "&Bulk[/]&Data Sync..." is the item "&Data Sync..." in
// the menu "&Bulk". Entry 7 has neither path nor shortcut and carries 2200 for both group and
// order. The generator names the runs by id, as "Entry5", so a failure tells its entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, SyncAddOnRecords,
    ::testing::Values(RecordRow{1, "&Edit[/]&Initialize Current Mixing...", "Ctrl+Backspace", 200, 500, 3},
                      RecordRow{2, "&Edit[/]I&nitialize Current Part Voice...", "Backspace", 200, 600, 1},
                      RecordRow{3, "&File[/]Set&up...", nullptr, 100, 600, 3},
                      RecordRow{4, "&File[/]&Hardware Utility...", nullptr, 100, 700, 1},
                      RecordRow{5, "&File[/]&VSTi Setup...", nullptr, 100, 800, 1},
                      RecordRow{6, "&Bulk[/]&Data Sync...", "Ctrl+D", 300, 100, 3},
                      RecordRow{7, nullptr, nullptr, 2200, 2200, 1}),
    [](const ::testing::TestParamInfo<RecordRow>& info) { return "Entry" + std::to_string(info.param.id); });

// Entry 5 has a menu item only with a memory API whose host is the recognised one.
TEST(SyncAddOn, VstiSetupHasNoMenuItemOutsideTheRecognisedHost)
{
    struct Case
    {
        bool withApi;
        VSTHostType::HostType host;
    };
    // The first two cases pass an API with another host type. The third sets the recognised type
    // but withholds the API, so the missing API alone must take the menu item away.
    for (const Case& c : {Case{true, VSTHostType::kStandaloneHost}, Case{true, VSTHostType::HostType(2)},
                          Case{false, VSTHostType::kDAWHost}})
    {
        SCOPED_TRACE(testing::Message() << "api " << c.withApi << " host " << c.host);
        MemAPIHolder api;
        api->hostType = c.host;
        AddOn addOn;
        addOn->GP_initialize(c.withApi ? api.api : nullptr, nullptr);
        TGP_Information* info = addOn->GP_inforamtion(5, nullptr);
        ASSERT_NE(info, nullptr);
        // Without its menu item entry 5 looks like entry 7 in the table: no path, no shortcut,
        // 2200 for group and order, flags 1. The record itself still exists, so the entry can
        // still be asked for by id.
        EXPECT_EQ(info->menuPath, nullptr);
        EXPECT_EQ(info->shortcut, nullptr);
        EXPECT_EQ(info->menuGroup, 2200);
        EXPECT_EQ(info->menuOrder, 2200);
        EXPECT_EQ(info->flags, 1);
        addOn->GP_releaseInformation(info);
    }
}

TEST(SyncAddOn, CountsSevenEntriesAndRefusesIdsOutsideThem)
{
    // GP_initialize is left out on purpose of the setup here: counting and refusing ids must work
    // on a freshly made object.
    AddOn addOn;
    int status = -1;
    EXPECT_EQ(addOn->GP_editorCount(&status), 7);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(addOn->GP_editorCount(nullptr), 7);
    // Ids run from 1 to 7, so 0 and 8 are the nearest values outside on either side; an index
    // counted from 0 would let 0 through.
    for (int id : {0, 8, -1})
    {
        SCOPED_TRACE(id);
        // Reset to success before each call, so kFailure must have been written by that very call
        // and is not left from the one before.
        status = 0;
        EXPECT_EQ(addOn->GP_inforamtion(id, &status), nullptr);
        EXPECT_EQ(status, kFailure);
        EXPECT_EQ(addOn->GP_inforamtion(id, nullptr), nullptr);
        status = 0;
        EXPECT_EQ(addOn->GP_create(id, &status), nullptr);
        EXPECT_EQ(status, kFailure);
    }
    EXPECT_EQ(addOn->GP_releaseInformation(nullptr), kFailure);
}

TEST(SyncAddOn, AnswersItsTwoInterfacesOnly)
{
    AddOn addOn;
    void* out = nullptr;
    EXPECT_EQ(addOn->QueryInterface(IID_IUnknown, &out), 0);
    EXPECT_EQ(out, static_cast<IUnknown*>(addOn.object));
    EXPECT_EQ(addOn->QueryInterface(IID_IGenericEditorPluginInterface, &out), 0);
    // One reference from construction and one from each of the two successful queries make 3.
    EXPECT_EQ(addOn->referenceCount(), 3);
    // Filled with a non-null address so that the null expected afterwards shows that a refused
    // query clears the output.
    out = &out;
    EXPECT_EQ(addOn->QueryInterface(IID_IMemAPI, &out), static_cast<HRESULT>(0x80000004u));
    EXPECT_EQ(out, nullptr);
    // The refused query must not have counted: from 3 the two releases give 2 and 1, and the last
    // reference is left to the AddOn destructor.
    EXPECT_EQ(addOn->Release(), 2u);
    EXPECT_EQ(addOn->Release(), 1u);
}

// A host: a root window holding the main widget; the add-on's dialogs go under the root.
struct Host
{
    Host()
    {
        // The root owns the main widget as its Qt child and deletes it, so nothing here deletes it
        // separately.
        main = new QWidget(&root);
        services.main = main;
        root.resize(1014, 655);
        root.show();
    }
    QWidget root;
    QWidget* main;
    FakeClientServices services;
};

TEST(SyncAddOn, CreatesEachEntrysDialogUnderTheMainWidgetsParent)
{
    // In entry order, so the dialog of id n is names[n - 1].
    const char* names[] = {"initMixing", "initPart",   "setup",     "utility",
                           "setupVSTi",  "bulkDialog", "syncDialog"};
    Host host;
    MemAPIHolder api;
    AddOn addOn;
    addOn->GP_initialize(api.api, &host.services);
    for (int id = 1; id <= 7; ++id)
    {
        SCOPED_TRACE(id);
        int status = -1;
        // A QPointer turns null when the dialog is destroyed, so it can be held without owning the
        // dialog.
        QPointer<QWidget> dialog = addOn->GP_create(id, &status);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(names[id - 1]));
        EXPECT_EQ(dialog->parentWidget(), &host.root);
        EXPECT_EQ(dialog->size(), QSize(1014, 655));
        EXPECT_EQ(addOn->currentDialog(), dialog.data());
        if (id == 3)
        {
            // The leading "::" is needed: inside a test body plain Setup finds the member of that
            // name that googletest declares in testing::Test to catch a misspelt SetUp.
            EXPECT_NE(dynamic_cast<::Setup*>(dialog.data()), nullptr);
        }
        status = -1;
        IEditorExtensions* face = addOn->GP_extension(dialog, &status);
        EXPECT_NE(face, nullptr);
        EXPECT_EQ(status, 0);
        // Deleted directly, without being closed first; the add-on must still forget it, or
        // currentDialog() would point to freed memory.
        delete dialog.data();
        EXPECT_EQ(addOn->currentDialog(), nullptr);
    }
}

TEST(SyncAddOn, MakesParentlessDialogsWithoutAMainWidget)
{
    Host host;
    // With fail set, the services object exists but is expected to yield no main widget, which
    // must end as the null services pointer does: a dialog without a parent.
    host.services.fail = true;
    for (IClientServices* services :
         {static_cast<IClientServices*>(nullptr), static_cast<IClientServices*>(&host.services)})
    {
        AddOn addOn;
        addOn->GP_initialize(nullptr, services);
        // No parent will delete this dialog, so the test owns it. Declared after addOn, it is
        // destroyed before the add-on is released.
        std::unique_ptr<QWidget> dialog(addOn->GP_create(4, nullptr));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parentWidget(), nullptr);
    }
}

TEST(SyncAddOn, ExtensionOfAForeignWidgetIsNullWithStatusZero)
{
    AddOn addOn;
    QWidget foreign;
    int status = -1;
    EXPECT_EQ(addOn->GP_extension(&foreign, &status), nullptr);
    // Status 0 beside a null result: a caller has to test the pointer, since the status does not
    // tell a foreign widget from one of the add-on's dialogs.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(addOn->GP_extension(nullptr, nullptr), nullptr);
}

// Creating any entry, even one that does not exist, closes the open dialog first.
TEST(SyncAddOn, CreateClosesTheOpenDialogFirst)
{
    Host host;
    MemAPIHolder api;
    AddOn addOn;
    addOn->GP_initialize(api.api, &host.services);
    // Entries 2 and 7 exist and 9 does not; for 9 the second pointer is null, yet the open dialog
    // must be gone all the same.
    for (int next : {2, 7, 9})
    {
        SCOPED_TRACE(next);
        QWidget* first = addOn->GP_create(4, nullptr);
        ASSERT_NE(first, nullptr);
        first->show();
        auto* utility = dynamic_cast<Utility*>(first);
        ASSERT_NE(utility, nullptr);
        // Makes the closing visible: with this attribute a closed widget is deleted, and the
        // QPointer below turns null.
        first->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> watch = first;
        std::unique_ptr<QWidget> second(addOn->GP_create(next, nullptr));
        // Qt deletes a widget closed this way through a deferred delete event, so the pointer is
        // checked after events have been handled.
        flushEvents();
        EXPECT_TRUE(watch.isNull());
    }
}

// Opened, changed, closed and opened again, the mixing dialog shows the changed choice; after a new
// GP_initialize it shows its first choice again.
TEST(SyncAddOn, KeepsTheMixingChoiceUntilTheNextInitialize)
{
    Host host;
    MemAPIHolder api;
    AddOn addOn;
    addOn->GP_initialize(api.api, &host.services);

    auto* first = dynamic_cast<SyncInitIEditorExtensions<InitMixing>*>(addOn->GP_create(1, nullptr));
    ASSERT_NE(first, nullptr);
    first->EX_postInitialize(api.api);
    first->btnMaster->setChecked(false);
    // All parts off, then index 6 on: the seventh of sixteen, the only true value in onlySeven
    // below.
    first->btnsPart->setAllButtonOn(false);
    first->btnsPart->setOn(true, 6);
    // The choice reaches the add-on when the dialog is destroyed, so the kept state is checked
    // after the delete and not before.
    delete first;
    EXPECT_TRUE(addOn->hasMixingState());

    auto* second = dynamic_cast<SyncInitIEditorExtensions<InitMixing>*>(addOn->GP_create(1, nullptr));
    ASSERT_NE(second, nullptr);
    second->EX_postInitialize(api.api);
    EXPECT_FALSE(second->btnMaster->isChecked());
    // Never touched in the first dialog, so it must come back as it was: the whole choice is kept,
    // not just what changed.
    EXPECT_TRUE(second->btnAD->isChecked());
    QList<bool> onlySeven(16, false);
    onlySeven[6] = true;
    EXPECT_EQ(second->btnsPart->states(), onlySeven);
    delete second;

    // The same add-on object is initialised a second time; this alone drops the kept choice, and
    // the third dialog starts with master and all sixteen parts on.
    addOn->GP_initialize(api.api, &host.services);
    EXPECT_FALSE(addOn->hasMixingState());
    auto* third = dynamic_cast<SyncInitIEditorExtensions<InitMixing>*>(addOn->GP_create(1, nullptr));
    ASSERT_NE(third, nullptr);
    third->EX_postInitialize(api.api);
    EXPECT_TRUE(third->btnMaster->isChecked());
    EXPECT_EQ(third->btnsPart->states(), QList<bool>(16, true));
    delete third;
}

TEST(SyncAddOn, KeepsThePartAndBulkChoicesButNothingOfTheOtherDialogs)
{
    Host host;
    MemAPIHolder api;
    AddOn addOn;
    addOn->GP_initialize(api.api, &host.services);

    auto* part = dynamic_cast<SyncInitIEditorExtensions<InitPart>*>(addOn->GP_create(2, nullptr));
    ASSERT_NE(part, nullptr);
    part->btnCommon->setChecked(false);
    part->btnsElement->setOn(false, 3);
    delete part;
    ASSERT_TRUE(addOn->hasPartState());
    // For the buttons and for the elements, one value that was switched off is checked beside one
    // left alone, so a state stored as all off or all on would fail.
    EXPECT_FALSE(addOn->partState().common);
    EXPECT_TRUE(addOn->partState().wave);
    EXPECT_FALSE(addOn->partState().element[3]);
    EXPECT_TRUE(addOn->partState().element[4]);

    auto* bulk = dynamic_cast<SyncInitIEditorExtensions<BulkDialog>*>(addOn->GP_create(6, nullptr));
    ASSERT_NE(bulk, nullptr);
    EXPECT_TRUE(bulk->btnTransmit->isChecked()) << "a fresh dialog";
    EXPECT_FALSE(bulk->btnsNormalUserBank->states().at(2));
    bulk->btnReceive->click();
    bulk->btnsNormalUserBank->setOn(true, 2);
    delete bulk;
    ASSERT_TRUE(addOn->hasBulkState());
    // Direction 1 goes with the Receive button clicked above; the fresh dialog had Transmit
    // checked.
    EXPECT_EQ(addOn->bulkState().direction, 1);
    bulk = dynamic_cast<SyncInitIEditorExtensions<BulkDialog>*>(addOn->GP_create(6, nullptr));
    ASSERT_NE(bulk, nullptr);
    EXPECT_TRUE(bulk->btnReceive->isChecked());
    EXPECT_TRUE(bulk->btnsNormalUserBank->states().at(2));
    delete bulk;

    // The other dialogs hand the add-on nothing.
    addOn->GP_initialize(api.api, &host.services);
    // Deleting is the moment the mixing, part and bulk dialogs hand over their choices, so
    // creating and deleting is enough to show that these four do not.
    for (int id : {3, 4, 5, 7})
        delete addOn->GP_create(id, nullptr);
    EXPECT_FALSE(addOn->hasMixingState());
    EXPECT_FALSE(addOn->hasPartState());
    EXPECT_FALSE(addOn->hasBulkState());
}

// A dialog that outlives the add-on's last Release is destroyed without reaching the add-on (the address
// sanitizer reports any use of the freed object).
TEST(SyncAddOn, DialogsDestroyedAfterTheLastReleaseLeaveTheAddOnAlone)
{
    Host host;
    MemAPIHolder api;
    // A bare pointer instead of the AddOn struct, because the test itself makes the last Release
    // and a destructor would make one more.
    auto* addOn = new SyncInitAddOn;
    addOn->GP_initialize(api.api, &host.services);
    std::unique_ptr<QWidget> mixing(addOn->GP_create(1, nullptr));
    // Creating this dialog replaces the mixing dialog as the open one, so both an earlier dialog
    // and the current one outlive the add-on.
    std::unique_ptr<QWidget> other(addOn->GP_create(2, nullptr));
    // 0 means the object is gone although two of its dialogs live: dialogs hold no counted
    // reference, so their destructors must not rely on the add-on.
    EXPECT_EQ(addOn->Release(), 0u);
    mixing.reset();
    other.reset();
}

// The staged library exports r7q_factory and nothing else of its classes; its dialogs cast to the host's
// IEditorExtensions.
TEST(SyncAddOnLibrary, ExportsOnlyTheFactoryWhoseDialogsCastToTheHostsInterface)
{
    QLibrary library(QStringLiteral(SYNC_ADDON_STAGE "/libvst_tarnlow_sync_addon.so"));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto factory = reinterpret_cast<R7QFactoryFunction>(library.resolve(kAddOnFactorySymbol));
    ASSERT_NE(factory, nullptr);
    // The mangled name of SyncInitAddOn::guid; a null result shows that this class member is not
    // visible outside the library.
    EXPECT_EQ(library.resolve("_ZN13SyncInitAddOn4guidE"), nullptr);
    IGenericEditorPluginInterface* addOn = factory();
    ASSERT_NE(addOn, nullptr);
    EXPECT_EQ(addOn->GP_editorCount(nullptr), 7);
    MemAPIHolder api;
    addOn->GP_initialize(api.api, nullptr);
    std::unique_ptr<QWidget> dialog(addOn->GP_create(7, nullptr));
    ASSERT_NE(dialog, nullptr);
    IEditorExtensions* face = addOn->GP_extension(dialog.get(), nullptr);
    ASSERT_NE(face, nullptr);
    // The cast is made in the test program on an object built in the library, so it succeeds only
    // if both sides agree on the type information of IEditorExtensions.
    EXPECT_EQ(dynamic_cast<IEditorExtensions*>(dialog.get()), face);
    EXPECT_EQ(face->EX_postInitialize(api.api), 0);
    EXPECT_EQ(api->events("assignServer"), std::vector<std::string>{"assignServer -1 -1 -1"});
    // The dialog goes first, while the add-on and the memory API are still there; the Release
    // after it is then the last one and returns 0.
    dialog.reset();
    EXPECT_EQ(addOn->Release(), 0u);
}

} // namespace SyncAddOnTest
