// The import dialog over the memory API double: what an import writes and where, the Import button, the
// bulk send after every import, and files that cannot be read.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "ImportStoreTestSupport.h"
#include "importstore/Import.h"
#include "importstore/ImportList.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/UserBankList.h"

namespace ImportDialogTest
{
using namespace ImportStoreTestSupport;

const QString kFile = QStringLiteral("/files/mine.t5e");
// Rows of the target list run on over all banks: four normal banks of 128 fill rows 0 to 511, the
// drum bank's 32 start at 512 and the mixing bank's 16 at 544.
constexpr int kDrumRow = 4 * 128;
constexpr int kMixingRow = 4 * 128 + 32;

class ImportDialog : public ::testing::Test
{
protected:
    ImportDialog()
    {
        api->fillUserBanks();
        ImportMemAPI::File& file = api->files[kFile];
        // Normal User 2 of the file: five voices; Drum User: one kit.
        for (unsigned int voice = 0; voice < 5; ++voice)
        {
            // The text before the colon gives the category, the rest the name. Each voice gets its
            // own fill byte, 'a' for voice 0 and 'b' for voice 1, so written data shows which
            // voice it came from.
            file.entries[content(63, 9, voice)] = "16:Voice " + std::to_string(voice);
            file.data[content(63, 9, voice)] = QByteArray(12, static_cast<char>('a' + voice));
        }
        file.entries[content(63, 40, 0)] = "192:Kit";
        file.data[content(63, 40, 0)] = QByteArray(30, 'k');
        window = std::make_unique<ImportStoreIEditorExtensions<Import>>(nullptr, nullptr);
        // The fixture's unique_ptr deletes the window; without this line a test that calls close()
        // would have it deleted twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->EX_postInitialize(api.api);
    }

    bool open(const QString& path = kFile) { return window->openFile(path); }
    // Selects voices of the file in the bank view (item indices: the five voices 0-4, the kit 5).
    void select(const QList<int>& items)
    {
        // The bank view comes first because the category view doesn't allow several voices to be
        // selected.
        window->buttonBank->click();
        CLibraryList* list = window->importList()->currentList();
        list->allOpen();
        list->selectItems(items);
    }
    void cursorOnTarget(int row)
    {
        // selectChanged is called by hand so that the Import button is settled for the new row
        // before a test looks at it.
        window->userBankList()->libraryList()->moveCursor(row);
        window->selectChanged();
    }
    const CLibraryList::Item& target(int row) const
    {
        return window->userBankList()->libraryList()->items().at(row);
    }
    int editedAll() const { return api->value(219, 1, 0); }

    RecordingSeam seam;
    MemAPIHolder api;
    std::unique_ptr<ImportStoreIEditorExtensions<Import>> window;
};

TEST_F(ImportDialog, OpensInTheCategoryViewWithTheImportButtonHidden)
{
    EXPECT_EQ(window->importList()->currentView(), ImportList::categoryView);
    EXPECT_TRUE(window->buttonCategory->isChecked());
    EXPECT_FALSE(window->buttonBank->isChecked());
    // isHidden reads the button's own flag and so works even while the window isn't on screen,
    // where isVisible would be false either way.
    EXPECT_TRUE(window->btnImport->isHidden());
    EXPECT_EQ(window->importList()->geometry(), QRect(79, 98, 491, 461));
    EXPECT_EQ(window->userBankList()->pos(), QPoint(581, 98));
    EXPECT_NE(shortcutAction(window.get(), QStringLiteral("Escape")), nullptr);
}

TEST_F(ImportDialog, ThreeVoicesOntoABanksLastSlotWriteThatSlotOnly)
{
    ASSERT_TRUE(open());
    select({0, 1, 2});
    // Row 127 is the last slot of Normal User 1. The second and third voice would fall on rows 128
    // and 129, which belong to the next bank, so they are dropped instead of spilling over.
    cursorOnTarget(127);
    EXPECT_FALSE(window->btnImport->isHidden());
    window->btnImport->click();
    ASSERT_EQ(api->written.size(), 1u);
    EXPECT_EQ(api->written[0].bank, VoiceBank::kNormalUser1);
    EXPECT_EQ(api->written[0].number, 127);
    // The API gets the entry with its category number, while the list shows only the name behind
    // the colon.
    EXPECT_EQ(api->written[0].name, "16:Voice 0");
    EXPECT_EQ(api->written[0].data, QByteArray(12, 'a'));
    EXPECT_EQ(target(127).name, QStringLiteral("Voice 0"));
    EXPECT_EQ(target(128).name, QStringLiteral("Init Voice"));
    EXPECT_EQ(editedAll(), 1);
    EXPECT_EQ(api->bulkRuns, 1);
    EXPECT_FALSE(window->btnImport->isHidden());
}

TEST_F(ImportDialog, AVoiceImportedIntoPlaceSixteenReadsB01)
{
    ASSERT_TRUE(open());
    select({3});
    cursorOnTarget(16);
    ASSERT_TRUE(window->doImport(QList<int>{3}, 16));
    EXPECT_EQ(target(16).name, QStringLiteral("Voice 3"));
    // Slot 16 shows as number 17. Sixteen places share a letter, so 16 / 16 = 1 gives B and 16 %
    // 16 + 1 = 1 gives 01.
    EXPECT_EQ(target(16).subTexts, QStringList{QStringLiteral("17  (B-01)")});
    // The blank in "set " keeps the setBankVoiceParam calls out, so only the parameter change is
    // left.
    EXPECT_EQ(api->events("set "), std::vector<std::string>{"set 219/1/0=1"});
}

TEST_F(ImportDialog, DrumVoicesGoOnlyIntoTheDrumBankAndNormalVoicesOnlyIntoTheOthers)
{
    ASSERT_TRUE(open());
    // Item 5 is the kit and item 0 a normal voice; the button follows the pair of selected voice
    // and target row. Mixing counts as a normal target.
    select({5});
    cursorOnTarget(3);
    EXPECT_TRUE(window->btnImport->isHidden());
    cursorOnTarget(kDrumRow + 2);
    EXPECT_FALSE(window->btnImport->isHidden());
    select({0});
    cursorOnTarget(kDrumRow + 2);
    EXPECT_TRUE(window->btnImport->isHidden());
    cursorOnTarget(kMixingRow);
    EXPECT_FALSE(window->btnImport->isHidden());

    // Called directly, past the hidden button, doImport makes the same check itself and writes
    // nothing.
    EXPECT_FALSE(window->doImport(5, 3));
    EXPECT_FALSE(window->doImport(0, kDrumRow));
    EXPECT_TRUE(api->written.empty());
    EXPECT_TRUE(window->doImport(5, kDrumRow + 31));
    ASSERT_EQ(api->written.size(), 1u);
    EXPECT_EQ(api->written[0].bank, VoiceBank::kDrumUser);
    EXPECT_EQ(target(kDrumRow + 31).subTexts, QStringList{QStringLiteral("32  (B-16)")});
}

TEST_F(ImportDialog, ASelectionReachingADrumVoiceStopsThereAndStillSends)
{
    ASSERT_TRUE(open());
    // Item 0 goes to row 10, the kit is refused at row 11, and item 1 is not tried. The result is
    // false, yet the bulk send still runs for the voice already written.
    EXPECT_FALSE(window->doImport(QList<int>{0, 5, 1}, 10));
    ASSERT_EQ(api->written.size(), 1u);
    EXPECT_EQ(api->written[0].number, 10);
    EXPECT_EQ(target(11).name, QStringLiteral("Init Voice"));
    EXPECT_EQ(api->bulkRuns, 1);
}

TEST_F(ImportDialog, AVoiceFailingInASeveralVoiceImportStillSendsTheVoicesWrittenBeforeIt)
{
    ASSERT_TRUE(open());
    api->failBank = VoiceBank::kNormalUser1;
    api->failNumber = 21;
    EXPECT_FALSE(window->doImport(QList<int>{0, 1, 2}, 20));
    ASSERT_EQ(api->written.size(), 1u);
    // The bulk send ran after the failure and took the voice written before it.
    EXPECT_EQ(api->bulkRuns, 1);
    EXPECT_EQ(api->sentVoices, 1);
    // Two calls were logged but one voice was stored, and no call for slot 22 follows: the import
    // stops at the first failure.
    EXPECT_EQ(api->events("setBankVoiceParam"),
              (std::vector<std::string>{"setBankVoiceParam 8/20", "setBankVoiceParam 8/21"}));
    EXPECT_EQ(target(21).name, QStringLiteral("Init Voice"));
    ASSERT_EQ(seam.messages.size(), 1);
    EXPECT_TRUE(seam.messages[0].contains(QStringLiteral("Voice 1"))) << seam.messages[0].toStdString();
    EXPECT_TRUE(seam.messages[0].contains(QStringLiteral("80000008")));
}

TEST_F(ImportDialog, AVoiceWhoseDataIsGoneFromTheFileIsReported)
{
    ASSERT_TRUE(open());
    // The entry was listed when the file was opened, so the voice can still be chosen and only
    // reading its data fails.
    api->files[kFile].data.erase(content(63, 9, 1));
    EXPECT_FALSE(window->doImport(QList<int>{0, 1}, 0));
    EXPECT_EQ(api->written.size(), 1u);
    EXPECT_EQ(api->bulkRuns, 1);
    ASSERT_EQ(seam.messages.size(), 1);
    EXPECT_TRUE(seam.messages[0].contains(QStringLiteral("mine.t5e")));
}

TEST_F(ImportDialog, ABankImportFillsTheTargetBankFromItsFirstSlotAndSkipsTheRest)
{
    // With the five from the fixture the bank now holds 20 voices. They are added before open,
    // which is when the list is built.
    for (unsigned int voice = 5; voice < 20; ++voice)
    {
        api->files[kFile].entries[content(63, 9, voice)] = "0:More " + std::to_string(voice);
        api->files[kFile].data[content(63, 9, voice)] = QByteArray(4, 'm');
    }
    ASSERT_TRUE(open());
    window->buttonBank->click();
    window->importList()->currentList()->selectFolder(0);
    // selectFolder picks the folder that holds the given row. The row is the sixth mixing slot,
    // but a bank import still starts at slot 0.
    window->userBankList()->libraryList()->selectFolder(kMixingRow + 5);
    window->selectChanged();
    EXPECT_FALSE(window->btnImport->isHidden());
    window->btnImport->click();
    // 20 voices meet 16 mixing slots, so the last four are left out.
    ASSERT_EQ(api->written.size(), 16u);
    for (int slot = 0; slot < 16; ++slot)
    {
        EXPECT_EQ(api->written[slot].bank, VoiceBank::kMixing);
        EXPECT_EQ(api->written[slot].number, slot);
    }
    // All sixteen writes share a single bulk send.
    EXPECT_EQ(api->bulkRuns, 1);
}

TEST_F(ImportDialog, TheButtonOffersABankImportOnlyInTheBankView)
{
    ASSERT_TRUE(open());
    window->buttonBank->click();
    window->importList()->currentList()->selectFolder(0);
    window->userBankList()->libraryList()->selectFolder(0);
    window->selectChanged();
    EXPECT_FALSE(window->btnImport->isHidden());
    // The drum bank is no target for a normal bank.
    window->userBankList()->libraryList()->selectFolder(kDrumRow);
    window->selectChanged();
    EXPECT_TRUE(window->btnImport->isHidden());
    // A category can hold voices from several banks, so its folder is no bank to import.
    window->buttonCategory->click();
    window->importList()->currentList()->selectFolder(0);
    window->userBankList()->libraryList()->selectFolder(0);
    window->selectChanged();
    EXPECT_TRUE(window->btnImport->isHidden());
}

TEST_F(ImportDialog, AFileThatCannotBeReadIsNamedToTheUserAndChangesNoVoice)
{
    // A good file is opened first so that there is a name and a list for the failure to clear.
    ASSERT_TRUE(open());
    ASSERT_EQ(window->lblFileName->text(), QStringLiteral("mine.t5e"));
    // No file is registered under this path, which makes the double answer with the error the
    // message quotes.
    EXPECT_FALSE(open(QStringLiteral("/files/broken.t5a")));
    ASSERT_EQ(seam.messages.size(), 1);
    EXPECT_TRUE(seam.messages[0].contains(QStringLiteral("broken.t5a")));
    EXPECT_TRUE(seam.messages[0].contains(QStringLiteral("80000008")));
    EXPECT_TRUE(window->fileName().isEmpty());
    EXPECT_TRUE(window->lblFileName->text().isEmpty());
    EXPECT_TRUE(window->importList()->getVoiceProgramList(ImportList::bankView).isEmpty());
    EXPECT_TRUE(window->btnImport->isHidden());
    // Listing, failing and closing wrote nothing.
    window->close();
    EXPECT_TRUE(api->written.empty());
    // Without the trailing blank, "set" matches parameter changes and setBankVoiceParam calls
    // alike.
    EXPECT_TRUE(api->events("set").empty());
    EXPECT_TRUE(api->events("bulkSend").empty());
}

TEST_F(ImportDialog, TheFileLabelShowsTheNameAfterTheLastSlashOrBackslash)
{
    // The path mixes both separators; cutting at the last slash alone would leave
    // dir\sub\name.t5e.
    const QString path = QStringLiteral("/files/dir\\sub\\name.t5e");
    api->files[path] = api->files[kFile];
    ASSERT_TRUE(open(path));
    EXPECT_EQ(window->lblFileName->text(), QStringLiteral("name.t5e"));
    EXPECT_EQ(window->fileName(), path);
}

TEST_F(ImportDialog, SwitchingTheViewReappliesTheSearch)
{
    ASSERT_TRUE(open());
    window->buttonBank->click();
    window->searchWord->setText(QStringLiteral("Voice 3"));
    window->buttonCategory->click();
    EXPECT_EQ(window->importList()->currentList()->searchWord(), QStringLiteral("Voice 3"));
    EXPECT_EQ(window->importList()->currentView(), ImportList::categoryView);
    // The list's menu asks for the bank view through the dialog's radio buttons.
    window->importList()->doBank();
    EXPECT_TRUE(window->buttonBank->isChecked());
    EXPECT_EQ(window->importList()->currentView(), ImportList::bankView);
    EXPECT_EQ(window->importList()->currentList()->searchWord(), QStringLiteral("Voice 3"));
}

TEST_F(ImportDialog, OpenAsksInTheWorkingFolderAndKeepsTheChosenFolder)
{
    QTemporaryDir start;
    QTemporaryDir chosen;
    Document document;
    MapPrefs prefs;
    // Without these two pointers fileOpenClicked shows no dialog, as the next test checks.
    api->qself = &document;
    api->prefs = &prefs;
    prefs.values[Import::kWorkingFolderPreference] = start.path() + QStringLiteral("/");
    const QString path = chosen.filePath(QStringLiteral("voices.t5e"));
    api->files[path] = api->files[kFile];

    // A cancelled dialog changes nothing.
    window->fileOpenClicked();
    EXPECT_EQ(seam.openDialogs, 1);
    // QDir compares folders rather than strings, so the trailing slash doesn't matter.
    EXPECT_EQ(QDir(seam.askedFolder), QDir(start.path()));
    EXPECT_TRUE(seam.askedFilter.startsWith(QStringLiteral("Tarnlow A / Tarnlow B Editor Files (*.t5e);;")));
    EXPECT_EQ(prefs.settingsWritten, 0);
    EXPECT_TRUE(window->fileName().isEmpty());

    // Until now the seam had no answer, which counts as a cancelled dialog.
    seam.answer = path;
    window->fileOpenClicked();
    EXPECT_EQ(window->fileName(), path);
    EXPECT_EQ(QDir(prefs.values[Import::kWorkingFolderPreference].toString()), QDir(chosen.path()));
    EXPECT_EQ(prefs.settingsWritten, 1);
    EXPECT_EQ(window->importList()->getVoiceProgramList(ImportList::bankView).size(), 6);
}

TEST_F(ImportDialog, WithoutDocumentOrPreferencesOpenDoesNothing)
{
    window->fileOpenClicked();
    EXPECT_EQ(seam.openDialogs, 0);
}

} // namespace ImportDialogTest
