// The dialog that initialises the current part's voice: the call it makes for a normal and a drum voice,
// Start's availability, the audition from the drum keyboard, the kept selection, and the Enter highlight
// with the key shortcuts that every dialog of the add-on shares.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTimerEvent>

#include <thread>

#include "SyncTestSupport.h"
#include "memapi/Notifiers.h"
#include "syncaddon/EnterHighlight.h"
#include "syncaddon/SyncInitAddOn.h"
#include "syncaddon/SyncInitIEditorExtensions.h"
#include "widgets/Express.h"

namespace InitPartTest
{
using namespace SyncTestSupport;
using PartWindow = SyncInitIEditorExtensions<InitPart>;

constexpr short kEditorState = 220;
constexpr short kVoiceCommon = 61;
constexpr short kType = 2;
constexpr short kMultiPart = 50;
constexpr short kReceiveChannel = 2;

// The selected part, its voice type and its receive channel; the editor mode.
void selectPart(DialogMemAPI& api, int part, int voiceType, int channel = 0, int mode = 5)
{
    api.set(kEditorState, 1, 0, mode);
    api.set(kEditorState, 9, 0, part);
    api.set(kVoiceCommon, kType, static_cast<short>(part), voiceType);
    api.set(kMultiPart, kReceiveChannel, static_cast<short>(part), channel);
}

std::unique_ptr<PartWindow> openDialog(DialogMemAPI& api, const InitPart::KeepState* kept = nullptr)
{
    auto dialog = std::make_unique<PartWindow>(nullptr, nullptr);
    if (kept)
        dialog->loadState(*kept);
    dialog->EX_postInitialize(&api);
    return dialog;
}

using Bytes = std::vector<unsigned char>;

TEST(InitPart, ADrumPartHandsItsSeventyThreeKeyMarksToTheDrumInitialisation)
{
    MemAPIHolder api;
    selectPart(*api, 3, 1);
    auto dialog = openDialog(*api);
    EXPECT_FALSE(dialog->drumkeyBackground->isHidden());
    EXPECT_TRUE(dialog->elementBackground->isHidden());
    dialog->btnsElement->setOn(false, 0); // the element pane plays no part for a drum voice
    dialog->drumkeySelectKeyboard->allOnOff(false);
    // Marks on notes 24 (mark 0), 36 (mark 12) and 96 (mark 72).
    for (int note : {24, 36, 96})
        dialog->drumkeySelectKeyboard->setElementOnOffStateValue(note, 1);
    dialog->btnWave->setChecked(false);
    dialog->btnStart->click();

    ASSERT_EQ(api->voiceInits.size(), 1u);
    const VoiceInit& call = api->voiceInits.front();
    EXPECT_TRUE(call.drum);
    EXPECT_EQ(call.part, 3);
    EXPECT_FALSE(call.every);
    EXPECT_FALSE(call.wave);
    EXPECT_TRUE(call.common);
    std::vector<bool> keys(73, false);
    keys[0] = keys[12] = keys[72] = true;
    EXPECT_EQ(call.flags, keys);
}

TEST(InitPart, ANormalPartHandsItsEightElementsToTheNormalInitialisation)
{
    MemAPIHolder api;
    selectPart(*api, 0, 0);
    auto dialog = openDialog(*api);
    EXPECT_TRUE(dialog->drumkeyBackground->isHidden());
    EXPECT_FALSE(dialog->elementBackground->isHidden());
    dialog->btnCommon->setChecked(false);
    dialog->btnsElement->setOn(false, 1);
    dialog->btnsElement->setOn(false, 7);
    shortcutAction(dialog.get(), QStringLiteral("Return"))->trigger();

    ASSERT_EQ(api->voiceInits.size(), 1u);
    const VoiceInit& call = api->voiceInits.front();
    EXPECT_FALSE(call.drum);
    EXPECT_EQ(call.part, 0);
    EXPECT_FALSE(call.every);
    EXPECT_TRUE(call.wave);
    EXPECT_FALSE(call.common);
    EXPECT_EQ(call.flags, (std::vector<bool>{true, false, true, true, true, true, true, false}));
}

// Common alone initialises the common block only; nothing at all hides Start, the Enter frame and With-wave.
TEST(InitPart, StartNeedsCommonOrAPieceAndWithWaveNeedsAPiece)
{
    for (int voiceType : {0, 1})
    {
        SCOPED_TRACE(voiceType);
        MemAPIHolder api;
        selectPart(*api, 2, voiceType);
        auto dialog = openDialog(*api);
        dialog->clearClicked();
        EXPECT_TRUE(dialog->btnStart->isHidden());
        EXPECT_TRUE(dialog->enterFrame()->isHidden());
        EXPECT_TRUE(dialog->btnWave->isHidden());
        shortcutAction(dialog.get(), QStringLiteral("Enter"))->trigger();
        EXPECT_TRUE(api->voiceInits.empty());

        dialog->btnCommon->setChecked(true);
        EXPECT_FALSE(dialog->btnStart->isHidden());
        EXPECT_FALSE(dialog->enterFrame()->isHidden());
        EXPECT_TRUE(dialog->btnWave->isHidden());
        dialog->accept();
        ASSERT_EQ(api->voiceInits.size(), 1u);
        EXPECT_TRUE(api->voiceInits.front().common);
        EXPECT_EQ(api->voiceInits.front().flags, std::vector<bool>(voiceType ? 73 : 8, false));

        dialog->allClicked();
        EXPECT_TRUE(dialog->btnCommon->isChecked());
        EXPECT_TRUE(dialog->btnWave->isChecked());
        EXPECT_FALSE(dialog->btnWave->isHidden());
        EXPECT_EQ(dialog->btnsElement->states(), QList<bool>(8, true));
        EXPECT_EQ(dialog->drumkeySelectKeyboard->getElementOnOffStateValue(60), 1);
    }
}

TEST(InitPart, AVoiceTypeChangeHidesStartUntilTheTypeComesBack)
{
    MemAPIHolder api;
    selectPart(*api, 5, 0);
    auto dialog = openDialog(*api);
    ASSERT_FALSE(dialog->btnStart->isHidden());
    api->setFromInstrument(kVoiceCommon, kType, 5, 1);
    EXPECT_TRUE(dialog->btnStart->isHidden());
    EXPECT_TRUE(dialog->enterFrame()->isHidden());
    shortcutAction(dialog.get(), QStringLiteral("Return"))->trigger();
    EXPECT_TRUE(api->voiceInits.empty());
    api->setFromInstrument(kVoiceCommon, kType, 5, 0);
    EXPECT_FALSE(dialog->btnStart->isHidden());
}

TEST(InitPart, TheBackgroundFollowsTheEditorMode)
{
    // The two generated images look alike; the pixmaps loaded from their paths are told apart by their keys.
    const qint64 voiceImage = QPixmap(QStringLiteral(":/img/frul_bak_voi_voi_init.png")).cacheKey();
    const qint64 multiImage = QPixmap(QStringLiteral(":/img/frul_bak_voi_mul_init.png")).cacheKey();
    ASSERT_NE(voiceImage, multiImage);
    for (int mode : {0, 5, 3})
    {
        SCOPED_TRACE(mode);
        MemAPIHolder api;
        selectPart(*api, 0, 0, 0, mode);
        auto dialog = openDialog(*api);
        EXPECT_EQ(dialog->setupBackground->backgroundPixmap().cacheKey(),
                  mode == 0 ? voiceImage : multiImage);
    }
}

// Velocity fix on with fixed velocity 100: every note-on and note-off carries 100, the note-off at hide too;
// a second key sends the first one's note-off first; a receive channel of 16 or more goes out as its low
// bits.
TEST(InitPart, AuditionsDrumKeysOnThePartsChannel)
{
    MemAPIHolder api;
    MapPrefs prefs;
    prefs.values[530] = 1;
    prefs.values[531] = 100;
    api->prefs = &prefs;
    selectPart(*api, 4, 1, 17);
    auto dialog = openDialog(*api);
    dialog->show();
    emit dialog->drumkeySelectKeyboard->keyOn(40, 57);
    emit dialog->drumkeySelectKeyboard->keyOn(42, 90);
    emit dialog->drumkeySelectKeyboard->keyOff(42, 31);
    emit dialog->drumkeySelectKeyboard->keyOn(45, 12);
    dialog->hide();
    EXPECT_EQ(api->midi, (std::vector<Bytes>{{0x91, 40, 100},
                                             {0x81, 40, 100},
                                             {0x91, 42, 100},
                                             {0x81, 42, 100},
                                             {0x91, 45, 100},
                                             {0x81, 45, 100}}));
    EXPECT_FALSE(dialog->keyOnActive());
}

// A note-on while a note sounds stops that note with the new note's velocity; a note-off of another note
// stops the sounding one with velocity 0 first.
TEST(InitPart, WithoutVelocityFixTheKeyboardsVelocitiesGoOut)
{
    MemAPIHolder api;
    MapPrefs prefs;
    api->prefs = &prefs;
    selectPart(*api, 0, 1, 9);
    auto dialog = openDialog(*api);
    dialog->keyboardOn(40, 57);
    dialog->keyboardOn(42, 90);
    // The channel of a sounding note is the one read at its note-on.
    api->set(kMultiPart, kReceiveChannel, 0, 3);
    dialog->keyboardOff(50, 31);
    dialog->terminate();
    EXPECT_EQ(api->midi, (std::vector<Bytes>{
                             {0x99, 40, 57}, {0x89, 40, 90}, {0x99, 42, 90}, {0x89, 42, 0}, {0x89, 50, 31}}));
}

TEST(InitPart, WithoutAMemoryApiTheKeyboardPlaysNothing)
{
    PartWindow dialog(nullptr, nullptr);
    dialog.keyboardOn(40, 57);
    dialog.keyboardOff(40, 0);
    EXPECT_FALSE(dialog.keyOnActive());
}

TEST(InitPart, ReopeningRestoresTheMarksOfTheLastClosing)
{
    MemAPIHolder api;
    selectPart(*api, 1, 1);
    auto* addOn = new SyncInitAddOn;
    addOn->GP_initialize(api.api, nullptr);
    auto* dialog = dynamic_cast<PartWindow*>(addOn->GP_create(2, nullptr));
    dialog->EX_postInitialize(api.api);
    dialog->clearClicked();
    dialog->btnWave->setChecked(true);
    dialog->drumkeySelectKeyboard->setElementOnOff(5, true);
    dialog->btnsElement->setOn(true, 2);
    delete dialog;

    dialog = dynamic_cast<PartWindow*>(addOn->GP_create(2, nullptr));
    // Before the binding the dialog has no notifier, so Start stays hidden whatever the marks.
    EXPECT_TRUE(dialog->btnStart->isHidden());
    dialog->EX_postInitialize(api.api);
    EXPECT_FALSE(dialog->btnCommon->isChecked());
    EXPECT_TRUE(dialog->btnWave->isChecked());
    EXPECT_EQ(dialog->btnsElement->states(),
              (QList<bool>{false, false, true, false, false, false, false, false}));
    for (int i = 0; i < 73; ++i)
        EXPECT_EQ(dialog->drumkeySelectKeyboard->getElementOnOffStateValue(24 + i), i == 5 ? 1 : 0) << i;
    EXPECT_FALSE(dialog->btnStart->isHidden());
    delete dialog;
    addOn->Release();
}

// The Enter highlight: nine fades with the alphas 23 .. 209 of the image's own alpha, twenty steps.
TEST(EnterHighlight, FadesScaleTheImagesAlphaAndKeepItsTransparentParts)
{
    EXPECT_EQ(SyncEnterHighlight::fadeLevel(0), 23);
    const int levels[9] = {23, 46, 69, 93, 116, 139, 162, 186, 209};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(SyncEnterHighlight::fadeLevel(k), levels[k]) << k;

    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    image.setPixel(2, 0, qRgba(10, 20, 30, 128));
    const QImage faded = SyncEnterHighlight::fade(QPixmap::fromImage(image), 116)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(faded.pixel(0, 0)), 116);
    EXPECT_NEAR(qRed(faded.pixel(0, 0)), 200, 2);
    EXPECT_EQ(qAlpha(faded.pixel(1, 0)), 0);
    EXPECT_NEAR(qAlpha(faded.pixel(2, 0)), 58, 1);
}

TEST(EnterHighlight, RunsTwentyStepsOfTheFramesPicture)
{
    MemAPIHolder api;
    selectPart(*api, 0, 0);
    auto dialog = openDialog(*api);
    const SyncEnterHighlight& enter = dialog->enterHighlight();
    EXPECT_GT(enter.timerId(), 0);
    EXPECT_EQ(enter.step(), 0);
    ASSERT_FALSE(enter.image().isNull());
    const QPoint centre(enter.image().width() / 2, enter.image().height() / 2);
    ASSERT_EQ(qAlpha(enter.image().toImage().pixel(centre)), 255);

    // Alpha at the image's centre after each tick; -1: nothing drawn.
    const int expected[20] = {209, 186, 162, 139, 116, 93,  69,  46,  23,  -1,
                              23,  46,  69,  93,  116, 139, 162, 186, 209, 255};
    QTimerEvent tick(enter.timerId());
    for (int i = 0; i < 20; ++i)
    {
        QCoreApplication::sendEvent(dialog.get(), &tick);
        EXPECT_EQ(enter.step(), (i + 1) % 20);
        const QPixmap shown = dialog->enterFrame()->backgroundPixmap();
        if (expected[i] < 0)
            EXPECT_TRUE(shown.isNull()) << i;
        else
            EXPECT_EQ(qAlpha(shown.toImage().pixel(centre)), expected[i]) << i;
    }
    // Other timers are not the highlight's.
    QTimerEvent other(enter.timerId() + 1000);
    QCoreApplication::sendEvent(dialog.get(), &other);
    EXPECT_EQ(enter.step(), 0);
}

} // namespace InitPartTest

namespace InitPartTest
{
// Called from another thread, Start initialises nothing; the dialog closes on the GUI thread.
TEST(InitPart, OffTheGuiThreadStartOnlyCloses)
{
    MemAPIHolder api;
    selectPart(*api, 0, 0);
    auto dialog = openDialog(*api);
    dialog->show();
    std::thread([&] { dialog->accept(); }).join();
    flushEvents();
    EXPECT_TRUE(api->voiceInits.empty());
    EXPECT_TRUE(dialog->isHidden());
}
} // namespace InitPartTest
