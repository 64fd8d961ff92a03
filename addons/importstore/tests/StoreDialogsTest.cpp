// The store dialogs over a product memory API double: the store controls, the keys, the store roads of a
// voice (voice mode and multi mode, the edit flags and the undo history, a refused store) and of a mixing,
// the closing on a mode change and offline, the pulse of the enter frame, and the add-on's store entries.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTimerEvent>

#include "ImportStoreTestSupport.h"
#include "StoreTestSupport.h"
#include "importstore/ImportStoreAddOn.h"
#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/StoreDialogs.h"
#include "importstore/StoreUserBankList.h"
#include "widgets/Express.h"

namespace StoreDialogsTest
{
using StoreTestSupport::StoreMemAPI;
using StoreTestSupport::StoreMemAPIHolder;
using VoiceWindow = ImportStoreIEditorExtensions<StoreVoice>;
using MixingWindow = ImportStoreIEditorExtensions<StoreMixing>;

constexpr int kFailure = static_cast<int>(0x80000008u);

void trigger(QWidget* dialog, const char* keys)
{
    QAction* action = ImportStoreTestSupport::shortcutAction(dialog, QString::fromLatin1(keys));
    ASSERT_NE(action, nullptr) << keys;
    action->trigger();
}

// Store controls shown: the store button and the enter frame together.
bool storeOffered(const StoreSuperClass& dialog)
{
    EXPECT_EQ(dialog.btnStore->isHidden(), dialog.frameEnter->isHidden());
    return !dialog.btnStore->isHidden();
}

class StoreDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        api->fillVoiceList();
        api->selectVoice(3, 63, 9, 17); // part 3: Normal User 2, place 17
        api->set(220, 2, 0, 5);         // the instrument in multi mode
        for (int i = 0; i < 8; ++i)
            api->multiList[static_cast<unsigned int>(i)] = QStringLiteral("Mix %1").arg(i);
        api->set(220, 3, 0, 5); // current mixing 5
    }

    template <class Window> QPointer<Window> open()
    {
        QPointer<Window> window = new Window(nullptr, nullptr);
        window->EX_postInitialize(api.api);
        window->show();
        return window;
    }

    StoreMemAPIHolder api;
};

TEST_F(StoreDialogs, TheFrameDeletesItselfWhenClosedAndStartsWithoutStoreControls)
{
    QPointer<StoreVoice> voice = new VoiceWindow(nullptr, nullptr);
    QPointer<StoreMixing> mixing = new MixingWindow(nullptr, nullptr);
    for (StoreSuperClass* dialog :
         {static_cast<StoreSuperClass*>(voice.data()), static_cast<StoreSuperClass*>(mixing.data())})
    {
        EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(dialog->size(), QSize(1014, 655));
        EXPECT_TRUE(dialog->btnStore->isHidden());
        EXPECT_TRUE(dialog->frameEnter->isHidden());
        EXPECT_EQ(dialog->storeNameEdit->maxLength(), 20);
        for (const char* keys : {"Escape", "Return", "Enter"})
            EXPECT_NE(ImportStoreTestSupport::shortcutAction(dialog, QString::fromLatin1(keys)), nullptr)
                << keys;
    }
    EXPECT_TRUE(voice->multiNameLabel->isHidden());
    EXPECT_FALSE(mixing->multiNameLabel->isHidden());
    voice->close();
    mixing->close();
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(voice.isNull());
    EXPECT_TRUE(mixing.isNull());
}

// Multi mode: the voice of the part current at opening is stored with MAPI_storeMixVoice, even when the
// current part changed since; then kVoice of that part is 0, kAll 1 and the undo history empty.
TEST_F(StoreDialogs, AVoiceStoreInMultiModeStoresThePartCurrentAtOpening)
{
    QPointer<VoiceWindow> window = open<VoiceWindow>();
    EXPECT_EQ(window->storePart(), 3);
    EXPECT_EQ(api->events("assignServerPart"), std::vector<std::string>{"assignServerPart 3"});
    EXPECT_EQ(window->storeNameEdit->namedAddress(), QStringLiteral("FEkVoiceCommon/kName"));
    ASSERT_TRUE(storeOffered(*window)); // the cursor is on the voice's own place
    EXPECT_EQ(window->bankList()->pos(), QPoint(79, 98));
    api->set(220, 9, 0, 7);
    api->set(219, 4, 3, 1);
    api->clearLog();

    trigger(window, "Return");
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(api->events("store"), std::vector<std::string>{"storeMixVoice 3 9/17"});
    EXPECT_EQ(api->value(219, 4, 3), 0);
    EXPECT_EQ(api->value(219, 1, 0), 1);
    EXPECT_EQ(api->events("flushUndoBuffers").size(), 1u);
}

TEST_F(StoreDialogs, AVoiceStoreInVoiceModeStoresTheEditedVoiceAtThePlacePicked)
{
    api->voiceMode = true;
    QPointer<VoiceWindow> window = open<VoiceWindow>();
    window->bankList()->libraryList()->moveCursor(130); // Normal User 2, place 2
    ASSERT_TRUE(storeOffered(*window));
    window->btnStore->click();
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(api->events("store"), std::vector<std::string>{"storeVoice 9/2"});
}

// A store the memory API refuses must not look done: the part stays marked as edited, the undo history stays,
// and the user is told.
TEST_F(StoreDialogs, ARefusedVoiceStoreKeepsTheEditMarksAndTheUndoHistoryAndSaysSo)
{
    ImportStoreTestSupport::RecordingSeam seam;
    api->storeResult = kFailure;
    api->set(219, 4, 3, 1);
    QPointer<VoiceWindow> window = open<VoiceWindow>();
    api->clearLog();
    trigger(window, "Enter");
    ImportStoreTestSupport::flushEvents();
    EXPECT_EQ(api->events("storeMixVoice").size(), 1u);
    EXPECT_EQ(api->value(219, 4, 3), 1);
    EXPECT_TRUE(api->events("set 219").empty());
    EXPECT_TRUE(api->events("flushUndoBuffers").empty());
    ASSERT_EQ(seam.messages.size(), 1);
    EXPECT_TRUE(seam.messages[0].endsWith(QStringLiteral("\n\nerror code:0x80000008")))
        << seam.messages[0].toStdString();
    EXPECT_TRUE(QApplication::overrideCursor() == nullptr);
}

// Without a place under the cursor nothing is offered: Return and Enter do nothing, Escape closes.
TEST_F(StoreDialogs, WithoutAPlaceReturnDoesNothingAndEscapeCloses)
{
    api->selectVoice(3, 63, 0, 0); // a preset voice: no place of the list is its own
    QPointer<VoiceWindow> window = open<VoiceWindow>();
    EXPECT_FALSE(storeOffered(*window));
    trigger(window, "Return");
    trigger(window, "Enter");
    ImportStoreTestSupport::flushEvents();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(api->events("store").empty());
    // Clicking a place offers storing.
    CLibraryList* list = window->bankList()->libraryList();
    list->allOpen();
    const QPoint row = list->getLineRect(list->getItemLine(0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, row, list->mapToGlobal(row), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, row, list->mapToGlobal(row), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QApplication::sendEvent(list, &release);
    ASSERT_EQ(list->getCursorItem(), 0);
    EXPECT_TRUE(storeOffered(*window));
    trigger(window, "Escape");
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(api->events("store").empty());
}

TEST_F(StoreDialogs, AChangeOfThePartsVoiceTypeWithdrawsStoringUntilItComesBack)
{
    QPointer<VoiceWindow> window = open<VoiceWindow>();
    ASSERT_TRUE(storeOffered(*window));
    api->setFromInstrument(61, 2, 3, 1);
    EXPECT_FALSE(storeOffered(*window));
    trigger(window, "Return");
    EXPECT_TRUE(api->events("store").empty());
    api->setFromInstrument(61, 2, 3, 0);
    EXPECT_TRUE(storeOffered(*window));
    window->close();
    ImportStoreTestSupport::flushEvents();
}

TEST_F(StoreDialogs, AModeChangeOnTheInstrumentClosesEitherDialog)
{
    QPointer<VoiceWindow> voice = open<VoiceWindow>();
    QPointer<MixingWindow> mixing = open<MixingWindow>();
    // A change back to the mode at opening is no change.
    api->setFromInstrument(220, 2, 0, 5);
    ImportStoreTestSupport::flushEvents();
    ASSERT_FALSE(voice.isNull());
    ASSERT_FALSE(mixing.isNull());
    api->setFromInstrument(220, 2, 0, 0);
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(voice.isNull());
    EXPECT_TRUE(mixing.isNull());
    EXPECT_TRUE(api->events("store").empty());
}

TEST_F(StoreDialogs, TheMixingStoreStoresTheMixingPickedAndClosesWhenOffline)
{
    QPointer<MixingWindow> window = open<MixingWindow>();
    EXPECT_EQ(window->storeNameEdit->namedAddress(), QStringLiteral("00kMultiCommonName/kName"));
    ASSERT_TRUE(storeOffered(*window)); // on the current mixing
    window->bankList()->libraryList()->moveCursor(6);
    trigger(window, "Return");
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(api->events("store"), std::vector<std::string>{"storeMulti 6"});
    // The mixing store sets no edit flag and leaves the undo history alone.
    EXPECT_TRUE(api->events("set").empty());
    EXPECT_TRUE(api->events("flushUndoBuffers").empty());

    // Losing the connection closes an open mixing store.
    QPointer<MixingWindow> second = open<MixingWindow>();
    api->setFromInstrument(220, 4, 0, 1);
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(second.isNull());

    // Offline it closes at once.
    QPointer<MixingWindow> offline = new MixingWindow(nullptr, nullptr);
    offline->EX_postInitialize(api.api);
    ImportStoreTestSupport::flushEvents();
    EXPECT_TRUE(offline.isNull());
    EXPECT_EQ(api->events("storeMulti").size(), 1u);
}

// The enter frame's pulse: full picture, fading out through nine levels, one blank tick, fading in; a cycle
// of 20 ticks of 100 ms. Level k is the picture at the grey level 256 k / 11 as its alpha.
TEST_F(StoreDialogs, TheEnterFramePulsesInTwentySteps)
{
    VoiceWindow window(nullptr, nullptr);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    const int expectedGrey[9] = {23, 46, 69, 93, 116, 139, 162, 186, 209};
    const QImage enter = window.enterImage().toImage();
    ASSERT_FALSE(enter.isNull());
    const QPoint inside(enter.width() / 2, enter.height() / 2);
    ASSERT_EQ(qAlpha(enter.pixel(inside)), 255);
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(qAlpha(window.fadeLevel(k).toImage().pixel(inside)), expectedGrey[k - 1]) << k;

    const auto tick = [&window]
    {
        QTimerEvent event(window.pulseTimerId());
        QApplication::sendEvent(&window, &event);
        return window.frameEnter->backgroundPixmap().toImage();
    };
    EXPECT_EQ(window.pulsePhase(), 0);
    EXPECT_EQ(tick(), window.fadeLevel(9).toImage()); // phase 1
    for (int phase = 2; phase <= 9; ++phase)
        EXPECT_EQ(tick(), window.fadeLevel(10 - phase).toImage()) << phase;
    EXPECT_TRUE(tick().isNull()); // phase 10
    for (int phase = 11; phase <= 19; ++phase)
        EXPECT_EQ(tick(), window.fadeLevel(phase - 10).toImage()) << phase;
    EXPECT_EQ(tick(), enter); // phase 0 again
    EXPECT_EQ(window.pulsePhase(), 0);
}

TEST(StoreEntries, OpenTheWrappedStoreDialogs)
{
    ImportStoreTestSupport::MemAPIHolder api;
    auto* addOn = new ImportStoreAddOn;
    addOn->GP_initialize(api.api, nullptr);
    int status = -1;
    std::unique_ptr<QWidget> mixing(addOn->GP_create(3, &status));
    EXPECT_EQ(status, 0);
    EXPECT_NE(dynamic_cast<MixingWindow*>(mixing.get()), nullptr);
    std::unique_ptr<QWidget> voice(addOn->GP_create(4, &status));
    EXPECT_EQ(status, 0);
    EXPECT_NE(dynamic_cast<VoiceWindow*>(voice.get()), nullptr);
    EXPECT_NE(addOn->GP_extension(voice.get(), nullptr), nullptr);
    voice.reset();
    mixing.reset();
    addOn->Release();
}

} // namespace StoreDialogsTest
