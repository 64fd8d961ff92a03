// The arpeggio, wave and multi libraries opened by the main window, online with the simulated instrument:
// pictures of each in its views.
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "library/LibraryArpeggio.h"
#include "library/LibraryList.h"
#include "library/LibraryMulti.h"
#include "library/LibraryWave.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "platform/midi/MidiLoopback.h"
#include "siminstrument/SimInstrument.h"
#include "support/PageHarness.h"

namespace LibraryPanelsRoadTest
{

using PageKit::OnlineRig;
using PageKit::PageHarness;

// Drives the main window through opening, switching and closing its arpeggio, wave and multi
// library panels, and checks both what they draw and what they send. Each pass opens a library,
// shifts the screen to the library area, settles, and only then fetches the panel from the window.
// Closing starts a slide, which finishSlide waits out before the next step. The multi test also
// reads the loopback's recorded sends, so it clears them just before the action it measures.
class LibraryPanelsRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp and the test body does not run, so window may stay null
        // here.
        if (!OnlineRig::available())
            GTEST_SKIP() << "no loopback MIDI driver";
        window = harness.window();
    }
    // Lets the window's slide of a panel run to its end.
    void finishSlide()
    {
        QElapsedTimer clock;
        clock.start();
        harness.settle();
        // The 3000 ms cap keeps a stuck slide from hanging the run; on timeout the method returns
        // without failing the test.
        while (window->isSliding() && clock.elapsed() < 3000)
        {
            QTest::qWait(20);
            harness.settle();
        }
    }

    PageHarness harness;
    MainEditorIEditorExtensions* window = nullptr;
};

TEST_F(LibraryPanelsRoadTest, PicturesOfTheThreeLibrariesInBothViews)
{
    window->selectMultiPart(0);
    harness.settle();
    window->arpeggioLibrary(0);
    window->screenShift(true, MainEditorIEditorExtensions::AreaLibrary);
    harness.settle();
    LibraryArpeggio* arpeggio = window->getArpeggioLibrary();
    // A fatal assertion, because the lines below dereference the panel.
    ASSERT_NE(arpeggio, nullptr);
    arpeggio->doCategory();
    harness.settle();
    EXPECT_FALSE(arpeggio->categoryKeys.isEmpty());
    EXPECT_FALSE(harness.render(arpeggio, QStringLiteral("arpeggio_library_category")).isEmpty());
    arpeggio->doBank();
    harness.settle();
    EXPECT_FALSE(harness.render(arpeggio, QStringLiteral("arpeggio_library_bank")).isEmpty());
    arpeggio->cancelClose();
    finishSlide();

    window->waveLibrary(0);
    window->screenShift(true, MainEditorIEditorExtensions::AreaLibrary);
    harness.settle();
    LibraryWave* wave = window->getWaveLibrary();
    ASSERT_NE(wave, nullptr);
    wave->doCategory();
    harness.settle();
    EXPECT_FALSE(wave->categoryPrograms.isEmpty());
    EXPECT_FALSE(harness.render(wave, QStringLiteral("wave_library_category")).isEmpty());
    wave->doBank();
    harness.settle();
    EXPECT_FALSE(harness.render(wave, QStringLiteral("wave_library_bank")).isEmpty());
    wave->cancelClose();
    finishSlide();

    window->selectMultiCommon(true);
    window->multiLibrary();
    window->screenShift(true, MainEditorIEditorExtensions::AreaLibrary);
    harness.settle();
    LibraryMulti* multi = window->getMultiLibrary();
    ASSERT_NE(multi, nullptr);
    EXPECT_FALSE(harness.render(multi, QStringLiteral("multi_library")).isEmpty());
    multi->cancelClose();
    finishSlide();
}

// The messages the editor sent the instrument since the last clearSends.
std::vector<PageKit::Bytes> sentToInstrument(SimInstrument::Instrument& instrument)
{
    std::vector<PageKit::Bytes> out;
    // The loopback's record is filtered by destination, and the order of sending is kept.
    for (const Platform::MidiLoopback::Send& send : Platform::MidiLoopback::sends())
        if (send.destination == instrument.destination(4))
            out.push_back(send.bytes);
    return out;
}

TEST_F(LibraryPanelsRoadTest, OkOnAMultiSendsTheMultiChangeToTheInstrumentAndCancelSendsNone)
{
    window->selectMultiCommon(true);
    window->multiLibrary();
    window->screenShift(true, MainEditorIEditorExtensions::AreaLibrary);
    harness.settle();
    LibraryMulti* multi = window->getMultiLibrary();
    ASSERT_NE(multi, nullptr);
    // The simulated instrument's content names no user multis: the lines are given by hand.
    multi->multiNumbers = {3, 4, 5};
    // The last byte before F7 is the chosen multi: programChange(2) picks index 2 of {3, 4, 5},
    // which is 5.
    const PageKit::Bytes expected{0xF0, 0x43, 0x40, 0x7F, 0x0D, 0x64, 0x04, 0x00, 0x05, 0xF7};

    // Cleared after the panel has opened and settled, so messages from opening it are not counted.
    OnlineRig::instance().clearSends();
    QMetaObject::invokeMethod(multi, "programChange", Q_ARG(int, 2));
    multi->closeCancel->click();
    finishSlide();
    std::vector<PageKit::Bytes> sent = sentToInstrument(harness.instrument());
    // Only exact copies of the multi change count, so other traffic to the instrument does not
    // fail the check.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), expected), 0);

    window->multiLibrary();
    window->screenShift(true, MainEditorIEditorExtensions::AreaLibrary);
    harness.settle();
    // The numbers are set again after reopening, so index 2 means 5 whatever opening did to the
    // list. The pointer from the first opening is reused, so the panel object must outlive its
    // closing.
    multi->multiNumbers = {3, 4, 5};
    OnlineRig::instance().clearSends();
    QMetaObject::invokeMethod(multi, "programChange", Q_ARG(int, 2));
    multi->closeOK->click();
    finishSlide();
    sent = sentToInstrument(harness.instrument());
    // Exactly one copy is required: a missing change and a doubled one both fail.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), expected), 1);
    EXPECT_FALSE(window->isLibraryOpen());
}

} // namespace LibraryPanelsRoadTest
