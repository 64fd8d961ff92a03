// The arpeggio, wave and multi libraries opened by the main window, online with the simulated instrument:
// pictures of each in its views.
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include "library/LibraryArpeggio.h"
#include "library/LibraryList.h"
#include "library/LibraryMulti.h"
#include "library/LibraryWave.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "support/PageHarness.h"

namespace LibraryPanelsRoadTest
{

using PageKit::OnlineRig;
using PageKit::PageHarness;

class LibraryPanelsRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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

} // namespace LibraryPanelsRoadTest
