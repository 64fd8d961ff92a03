// The arpeggio and wave libraries on a memory API of their own (offline, no main window) whose catalogue a
// test sets: the rows and cursor of both views, picks, deciding and cancelling with the undo history.
#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "library/LibraryArpeggio.h"
#include "library/LibraryList.h"
#include "library/LibraryWave.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace ArpeggioWaveLibraryTest
{

// The product memory API, offline, with catalogues the test may replace; it records arpeggio changes and
// undo flushes.
class CatalogueMemAPI : public R7QIMemAPI
{
public:
    // Dialogs are turned off as soon as the object exists, so no test of this file has to remember
    // it.
    CatalogueMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false)
    {
        if (R7QQObject* editor = editorObject())
            editor->setShowDialogs(false);
    }
    // Without a catalogue set by the test, the product's own list is used. A catalogue that is set
    // but empty is a different case and is handed out as an empty list.
    int MAPI_getArpeggioList(QMap<unsigned int, QString>& arpeggios) override
    {
        if (!arpeggioCatalogue)
            return R7QIMemAPI::MAPI_getArpeggioList(arpeggios);
        arpeggios = *arpeggioCatalogue;
        return 0;
    }
    // Works like the arpeggio list. The outer key is the bank and the inner key the number within
    // it, so {1, {{0, "Odd"}}} is number 0 of bank 1.
    int MAPI_getWaveList(QMap<unsigned int, QMap<unsigned int, QString>>& waves) override
    {
        if (!waveCatalogue)
            return R7QIMemAPI::MAPI_getWaveList(waves);
        waves = *waveCatalogue;
        return 0;
    }
    // The change is noted and then carried out by the base class, so a test can check both the
    // request and the value that ends up in the model.
    int MAPI_arpeggioChange(int part, int type, unsigned int number) override
    {
        arpeggioChanges.emplace_back(part, type, number);
        return R7QIMemAPI::MAPI_arpeggioChange(part, type, number);
    }
    // Counts each call, whether or not there was anything to flush, including calls a test makes
    // itself.
    int MAPI_flushUndoBuffers() override
    {
        ++undoFlushes;
        return R7QIMemAPI::MAPI_flushUndoBuffers();
    }
    // Counts the voice blocks written. Cancelling after a wave pick writes the voice back, so an
    // unchanged count means that nothing was restored.
    int MAPI_setVoiceParam(const QByteArray& block, int part) override
    {
        ++voiceWrites;
        return R7QIMemAPI::MAPI_setVoiceParam(block, part);
    }
    using R7QIMemAPI::MAPI_prepareBulk;
    // Overriding one overload would hide the others of that name, which the using line above keeps
    // reachable. The base class is not called, so only the type is noted and no transfer starts.
    int MAPI_prepareBulk(Bulk::BulkType type) override
    {
        bulks.push_back(int(type));
        return 0;
    }
    // The request leaves for no instrument; the test ends the bulk itself.
    int MAPI_requestNextBulk() override
    {
        ++requests;
        return 0;
    }
    // Takes the address as table, parameter and part, then the value. Panels may react through
    // posted events, so a test that checks such a reaction calls settle() first.
    void set(short element, short param, short channel, int value)
    {
        MAPI_setIndParam(element, param, channel, value, MAPI_dirtyAllFlags(nullptr), ePostUpdate);
    }
    int get(short element, short param, short channel) const
    {
        return MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    // The result code is dropped, so a category without a name gives an empty text. A test
    // comparing with this should also make sure that the text is not empty.
    QString arpeggioCategory(unsigned int category)
    {
        QString text;
        (void)MAPI_getArpeggioCategoryName(category, &text);
        return text;
    }
    QString arpeggioSubCategory(unsigned int category)
    {
        QString text;
        (void)MAPI_getArpeggioSubCategoryName(category, &text);
        return text;
    }
    QString arpeggioBank(unsigned int bank)
    {
        QString text;
        (void)MAPI_getArpeggioBankName(bank, &text);
        return text;
    }

    // Left unset, the product's catalogue is used. Set to an empty map, the library sees no
    // entries at all.
    std::optional<QMap<unsigned int, QString>> arpeggioCatalogue;
    std::optional<QMap<unsigned int, QMap<unsigned int, QString>>> waveCatalogue;
    // Part, switch counted from 0, and arpeggio number, in the order of the calls.
    std::vector<std::tuple<int, int, unsigned int>> arpeggioChanges;
    int undoFlushes = 0;
    int voiceWrites = 0;
    std::vector<int> bulks;
    int requests = 0;
};

// One round is not enough when handling an event posts another one, so three are run. A longer
// chain of posted events would need more.
void settle()
{
    for (int i = 0; i < 3; ++i)
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The folder name and texts of a list's item.
struct Shown
{
    // Gathers what a row shows into one value, so a test can compare folder, name and columns in a
    // single check.
    QString folder;
    QString name;
    QStringList texts;
    bool operator==(const Shown&) const = default;
};
// Lets the test framework print both rows when a comparison fails. It has to be in the same
// namespace as the type to be found.
std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << shown.folder.toStdString() << " / " << shown.name.toStdString() << " / "
               << shown.texts.join(QLatin1Char('|')).toStdString();
}
// An index without an item gives an empty row, so a wrong index shows up as a failed comparison
// and not as a crash. The item keeps only its folder's index, which is looked up here for the
// name.
Shown shown(const CLibraryList* list, int index)
{
    const CLibraryList::Item* item = list->item(index);
    if (!item)
        return {};
    return {list->folder(item->folder)->name, item->name, item->subTexts};
}

// Shared by both libraries, which are built and initialised in the same way. The panel has no
// parent, so the fixture owns it and deletes it.
template <class Panel> class LibraryFixture : public ::testing::Test
{
protected:
    // The memory API is put into multi mode before the panel is made. If that fails, the assert
    // skips the test body, and TearDown then deletes a null panel, which does nothing.
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new CatalogueMemAPI();
        ASSERT_TRUE(api->changeMode(Mode::kMulti));
        panel = new Panel(nullptr, nullptr);
        panel->resize(515, 540);
        panel->initialize(api);
    }
    // The panel goes before the memory API it was initialised with, and the server is released
    // last.
    void TearDown() override
    {
        delete panel;
        api->Release();
        settle();
        if (server)
            server->release();
    }
    // Picks a row of the view on show by calling the slot by its name. The compiler does not check
    // that name, so if the slot is renamed the call does nothing and the tests fail at their
    // expectations.
    void commit(int row) { QMetaObject::invokeMethod(panel, "programChange", Q_ARG(int, row)); }

    CAppServer* server = nullptr;
    CatalogueMemAPI* api = nullptr;
    Panel* panel = nullptr;
};

// --- arpeggio ---------------------------------------------------------------------------------------------

using ArpeggioLibraryTest = LibraryFixture<LibraryArpeggio>;

TEST_F(ArpeggioLibraryTest, AnEmptyCatalogueShowsOnlyOffInBothViews)
{
    api->arpeggioCatalogue = QMap<unsigned int, QString>{};
    api->set(57, 3, 4, 0); // SF3 of part 4: no arpeggio
    // The switch counts from 0 here, while its parameter in table 57 counts from 1: SF3 is index 2
    // and parameter 3.
    panel->setPartSF(4, 2);
    ASSERT_EQ(panel->categoryList->items().size(), 1);
    // The category view's columns are expected as sub-category, bank and number. The bank view
    // below starts with the number, followed by the two category names.
    EXPECT_EQ(shown(panel->categoryList, 0),
              (Shown{QStringLiteral("---"),
                     QStringLiteral("Off"),
                     {QStringLiteral("---"), api->arpeggioBank(0), QStringLiteral("-")}}));
    EXPECT_EQ(panel->categoryList->getCursorItem(), 0);
    EXPECT_EQ(panel->categoryKeys, QList<unsigned int>{0});

    panel->doBank();
    ASSERT_EQ(panel->bankList->items().size(), 1);
    EXPECT_EQ(shown(panel->bankList, 0),
              (Shown{api->arpeggioBank(0),
                     QStringLiteral("Off"),
                     {QStringLiteral("-"), QStringLiteral("---"), QStringLiteral("---")}}));
    EXPECT_EQ(panel->bankList->getCursorItem(), 0);
}

TEST_F(ArpeggioLibraryTest, KeysNumbersCodesAndNamesOfTheRows)
{
    // A text may start with a category code and a colon. Code 33 is expected as category 2 and
    // sub-category 1, which fits 33 = 2 * 16 + 1, while 65520 gives 4095 the same way and lies
    // outside the names. The map sorts by number, which fixes the order of the rows.
    api->arpeggioCatalogue = QMap<unsigned int, QString>{
        {8191, QStringLiteral("33:Last Preset")},
        {8192, QStringLiteral("First User")},
        {8200, QStringLiteral("17:")},
        {8300, QStringLiteral("65520:Odd Code")},
    };
    api->set(57, 1, 0, 8192);
    panel->setPartSF(0, 0);
    panel->doBank();
    const CLibraryList* bank = panel->bankList;
    // Four entries and the Off row, which comes first in the bank view with key 0.
    ASSERT_EQ(bank->items().size(), 5);
    EXPECT_EQ(panel->bankKeys, (QList<unsigned int>{0, 8191, 8192, 8200, 8300}));
    EXPECT_EQ(shown(bank, 1),
              (Shown{api->arpeggioBank(0),
                     QStringLiteral("Last Preset"),
                     {QStringLiteral("8191"), api->arpeggioCategory(2), api->arpeggioSubCategory(1)}}));
    // User numbers are shown counting from 1: 8192 - 8191 = 1, and 8200 below gives 9. The preset
    // 8191 shows its number unchanged.
    EXPECT_EQ(shown(bank, 2), (Shown{api->arpeggioBank(1),
                                     QStringLiteral("First User"),
                                     {QStringLiteral("1"), QStringLiteral("---"), QStringLiteral("---")}}));
    EXPECT_EQ(shown(bank, 3).name, QStringLiteral("---")) << "a text ending in the colon";
    EXPECT_EQ(shown(bank, 3).texts.value(0), QStringLiteral("9"));
    // A code outside the name tables shows no category, not the row before's.
    EXPECT_EQ(shown(bank, 4).texts.value(1), QString());
    EXPECT_EQ(bank->getCursorItem(), 2) << "the switch's current type";
    // Makes sure the category name compared above is a real one, since two empty texts would match
    // as well.
    EXPECT_NE(api->arpeggioCategory(2), QString());

    // The category view: the Off row last, in "---" with the uncategorised entry.
    panel->doCategory();
    const CLibraryList* category = panel->categoryList;
    ASSERT_EQ(category->items().size(), 5);
    EXPECT_EQ(shown(category, 4).name, QStringLiteral("Off"));
    // Compares the folders themselves and not just their names, so two separate folders both
    // called "---" would fail.
    EXPECT_EQ(category->folder(category->item(4)->folder), category->folder(category->item(1)->folder));
    EXPECT_EQ(category->getCursorItem(), 1);
}

TEST_F(ArpeggioLibraryTest, APickChangesTheSwitchAndOkFlushesTheUndoHistory)
{
    api->arpeggioCatalogue =
        QMap<unsigned int, QString>{{5, QStringLiteral("Up")}, {8200, QStringLiteral("Mine")}};
    panel->setPartSF(3, 4);
    panel->doBank();
    // Row 0 is Off, row 1 is number 5 and row 2 is number 8200.
    commit(2);
    ASSERT_EQ(api->arpeggioChanges.size(), 1u);
    EXPECT_EQ(api->arpeggioChanges[0], std::make_tuple(3, 4, 8200u));
    EXPECT_EQ(api->get(57, 5, 3), 8200) << "offline the model takes the type";
    EXPECT_TRUE(panel->changed);
    // The last row is 2, so 3 is the first index past the end, and -1 stands for no row.
    commit(3);
    commit(-1);
    EXPECT_EQ(api->arpeggioChanges.size(), 1u) << "rows outside the list do nothing";
    panel->decideClose();
    EXPECT_EQ(api->undoFlushes, 1);
}

TEST_F(ArpeggioLibraryTest, CancelWithoutAPickLeavesTheUndoHistoryAndTheVoiceAlone)
{
    panel->setPartSF(1, 0);
    panel->cancelClose();
    EXPECT_EQ(api->undoFlushes, 0);
    EXPECT_EQ(api->voiceWrites, 0);
    // The panel is aimed at the switch again because the cancel above ended the first round. This
    // second round then ends with OK, also without a pick.
    panel->setPartSF(1, 0);
    panel->decideClose();
    EXPECT_EQ(api->undoFlushes, 0) << "OK without a pick";
}

TEST_F(ArpeggioLibraryTest, CancelAfterAPickPutsTheSwitchAndTheEditFlagBack)
{
    api->arpeggioCatalogue =
        QMap<unsigned int, QString>{{5, QStringLiteral("Up")}, {6, QStringLiteral("Down")}};
    // The switch starts at 5 with the edit flag cleared. Row 2 of the bank view is number 6, so
    // the cancel has to undo both the new number and a flag the pick may have set.
    api->set(57, 2, 6, 5);
    api->set(219, 4, 6, 0);
    panel->setPartSF(6, 1);
    panel->doBank();
    commit(2);
    // Without this check the test would also pass if the pick had done nothing.
    ASSERT_EQ(api->get(57, 2, 6), 6);
    panel->cancelClose();
    EXPECT_EQ(api->get(57, 2, 6), 5);
    EXPECT_EQ(api->get(219, 4, 6), 0);
}

TEST_F(ArpeggioLibraryTest, AnotherSelectedSwitchClosesTheShownPanelKeepingThePick)
{
    api->arpeggioCatalogue = QMap<unsigned int, QString>{{5, QStringLiteral("Up")}};
    panel->setPartSF(0, 0);
    // The panel has to be visible first, or finding it hidden at the end would prove nothing.
    panel->show();
    settle();
    panel->doBank();
    commit(1);
    // The selected switch as the arpeggio page writes it.
    QObject owner;
    // The notifier is used only to turn the name into a table, parameter and channel. It is given
    // the local object as its owner.
    CSimpleNotifier* index =
        CSimpleNotifier::Create(*api, &owner, QStringLiteral("00kArpeggioCommonParam8/kIndex"), 0, nullptr);
    ASSERT_NE(index, nullptr);
    // Adding 1 and taking the rest of 5 gives a value from 0 to 4 that differs from the present
    // one, for example 4 turns to 0, so a change is certain to be noticed.
    api->set(index->element, index->param, index->channel,
             (api->get(index->element, index->param, 0) + 1) % 5);
    settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(api->undoFlushes, 1) << "closed as OK";
    EXPECT_EQ(api->get(57, 1, 0), 5);
}

TEST_F(ArpeggioLibraryTest, RefreshAsksForTheUserArpeggioNamesAndRebuildsOnceWhenItsBulkEnds)
{
    api->arpeggioCatalogue = QMap<unsigned int, QString>{{5, QStringLiteral("Up")}};
    panel->setPartSF(0, 0);
    QMetaObject::invokeMethod(panel, "refreshList");
    EXPECT_TRUE(panel->buttonRefresh->isHidden());
    EXPECT_EQ(api->bulks, std::vector<int>{13});
    EXPECT_EQ(api->requests, 1);
    api->arpeggioCatalogue =
        QMap<unsigned int, QString>{{5, QStringLiteral("Up")}, {8192, QStringLiteral("New")}};
    // The test plays the end of the transfer itself, since the request was only counted. The
    // catalogue was replaced just before, so the new row can appear only if the list is built
    // again.
    emit api->editorObject()->bulkEnd(false);
    settle();
    EXPECT_EQ(panel->categoryKeys.size(), 3);
    EXPECT_TRUE(panel->buttonRefresh->isHidden()) << "offline the button stays hidden";
    // An empty catalogue would leave just the Off row, so three keys below mean that the second
    // signal caused no rebuild.
    api->arpeggioCatalogue = QMap<unsigned int, QString>{};
    emit api->editorObject()->bulkEnd(true);
    settle();
    EXPECT_EQ(panel->categoryKeys.size(), 3) << "a later bulk leaves the list alone";
}

// --- wave
// ---------------------------------------------------------------------------------------------------

using WaveLibraryTest = LibraryFixture<LibraryWave>;

// Unlike the arpeggio library there is no Off row, so an empty catalogue leaves no item for the
// cursor, which is then -1.
TEST_F(WaveLibraryTest, AnEmptyCatalogueGivesEmptyListsWithoutCursor)
{
    api->waveCatalogue = QMap<unsigned int, QMap<unsigned int, QString>>{};
    panel->setPartElement(0, 0);
    EXPECT_TRUE(panel->categoryList->items().isEmpty());
    EXPECT_EQ(panel->categoryList->getCursorItem(), -1);
    panel->doBank();
    EXPECT_TRUE(panel->bankList->items().isEmpty());
    EXPECT_EQ(panel->bankList->getCursorItem(), -1);
}

TEST_F(WaveLibraryTest, RowsShowNumberCategoryAndBankAndTheCursorSitsOnTheElementsWave)
{
    api->waveCatalogue = QMap<unsigned int, QMap<unsigned int, QString>>{
        {0, {{3, QStringLiteral("33:Grand")}, {4, QStringLiteral("Plain")}, {5, QStringLiteral("48:")}}},
        {1, {{0, QStringLiteral("65520:Odd")}}},
    };
    // Element 2 of part 1 keeps its wave in two places: the bank in table 67 + 2 and the number in
    // table 140 + 2. Bank 0 with number 4 is the second row of the bank view.
    api->set(67 + 2, 2, 1, 0);
    api->set(140 + 2, 1, 1, 4);
    panel->setPartElement(1, 2);
    panel->doBank();
    const CLibraryList* bank = panel->bankList;
    ASSERT_EQ(bank->items().size(), 4);
    QString category2;
    (void)api->MAPI_getWaveCategoryName(2, &category2);
    // The code 33 names category 2, as with the arpeggios, while a text without a code shows "--".
    EXPECT_EQ(shown(bank, 0).texts, (QStringList{QStringLiteral("3"), category2}));
    EXPECT_EQ(shown(bank, 1).texts, (QStringList{QStringLiteral("4"), QStringLiteral("--")}));
    EXPECT_EQ(shown(bank, 2).name, QStringLiteral("---"));
    EXPECT_EQ(shown(bank, 3).texts.value(1), QString()) << "no leftover of the row before";
    EXPECT_EQ(bank->getCursorItem(), 1);
    EXPECT_EQ(panel->bankPrograms.at(3), (LibraryWave::WaveProgram{1, 0}));

    // A current wave outside the catalogue leaves no cursor.
    api->set(140 + 2, 1, 1, 99);
    // Number 99 of bank 0 is not in the catalogue. The view is brought up to date by hand here,
    // and both the cursor and the committed row have to be cleared.
    panel->updateListView();
    EXPECT_EQ(bank->getCursorItem(), -1);
    EXPECT_EQ(bank->committedItem(), -1);
}

TEST_F(WaveLibraryTest, APickForElement72WritesTables139And212AndOneUndoRestoresBoth)
{
    api->waveCatalogue = QMap<unsigned int, QMap<unsigned int, QString>>{
        {0, {{7, QStringLiteral("B")}, {10, QStringLiteral("A")}}}};
    // Element 72 is a key of a drum voice.
    ASSERT_EQ(api->MAPI_voiceChange(5, 63, 32, 0, true, false), 0);
    // The tables follow from the element: 67 + 72 = 139 for the bank and 140 + 72 = 212 for the
    // number.
    api->set(139, 2, 5, 0);
    api->set(212, 1, 5, 10);
    ASSERT_EQ(api->get(212, 1, 5), 10);
    // Closes off the writes made for the setup, so that the undo below takes back the pick alone.
    api->MAPI_flushUndoBuffers();
    panel->setPartElement(5, 72);
    panel->doBank();
    // The map sorts by number, so row 0 is number 7.
    commit(0);
    EXPECT_EQ(api->get(139, 2, 5), 0);
    EXPECT_EQ(api->get(212, 1, 5), 7);
    panel->decideClose();
    // A result of 0 means that a step is there to be undone. After that one undo the same question
    // gives another value, so bank and number were held in a single step.
    ASSERT_EQ(api->MAPI_canUndoRedo(true), 0);
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0); // true: undo
    EXPECT_EQ(api->get(139, 2, 5), 0);
    EXPECT_EQ(api->get(212, 1, 5), 10);
    EXPECT_NE(api->MAPI_canUndoRedo(true), 0) << "one step held both";
}

TEST_F(WaveLibraryTest, CancelAfterPicksWritesTheVoiceAsItWasAtTargeting)
{
    api->waveCatalogue = QMap<unsigned int, QMap<unsigned int, QString>>{{0, {{10, QStringLiteral("A")}}},
                                                                         {1, {{7, QStringLiteral("B")}}}};
    api->set(67, 2, 3, 0);
    api->set(140, 1, 3, 10);
    api->set(219, 4, 3, 0);
    // A value of another element, read before the panel is aimed at the voice, so it is part of
    // what a cancel has to bring back.
    const int cutoff = api->get(67 + 1, 2, 3);
    panel->setPartElement(3, 0);
    panel->doBank();
    // Row 1 is number 7 of bank 1, so the pick changes both the bank and the number.
    commit(1);
    api->set(67 + 1, 2, 3, cutoff == 0 ? 1 : 0); // something else of the voice changed meanwhile
    panel->cancelClose();
    EXPECT_EQ(api->get(67, 2, 3), 0);
    EXPECT_EQ(api->get(140, 1, 3), 10);
    // This value was changed after the pick and not by the panel. That it comes back too shows
    // that the whole voice is restored and not only the wave.
    EXPECT_EQ(api->get(67 + 1, 2, 3), cutoff);
    EXPECT_EQ(api->get(219, 4, 3), 0);

    // Without a pick nothing is written back, and OK pushes no undo step.
    const int writes = api->voiceWrites;
    panel->setPartElement(3, 0);
    panel->cancelClose();
    EXPECT_EQ(api->voiceWrites, writes);
    // Empties the history first, so a step found at the end could only have been pushed by the OK.
    api->MAPI_flushUndoBuffers();
    panel->setPartElement(3, 0);
    panel->decideClose();
    EXPECT_NE(api->MAPI_canUndoRedo(true), 0);
}

} // namespace ArpeggioWaveLibraryTest
