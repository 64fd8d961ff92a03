// The small multi mixer in the main window on the product memory API offline: its form, its start state,
// selection and layout, the click zones between the mute buttons, solo, the compare masks with their input
// block, note lamps and library markers (the voice drop on the part strips is checked in
// MixerPartFamilyTest.cpp).
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <memory>

#include "MainEditorTestSupport.h"
#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
#include "library/LibrarySuperClass.h"
#include "library/LibraryVoice.h"
#include "maineditor/EventFilters.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerPartSelect.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Express.h"
#include "widgets/PluralButtons.h"
#include "widgets/PopupDial.h"

namespace MixerPartSTest
{

// Colours read back from a pixmap may be off by one per channel after the alpha round trip.
void expectColor(const QColor& actual, const QColor& expected)
{
    // In a premultiplied pixmap at alpha 128, a channel of 125 is stored as 63 and comes back as
    // 125 or 126, so the colours get a wider tolerance than alpha, which is not scaled.
    EXPECT_NEAR(actual.red(), expected.red(), 2);
    EXPECT_NEAR(actual.green(), expected.green(), 2);
    EXPECT_NEAR(actual.blue(), expected.blue(), 2);
    EXPECT_NEAR(actual.alpha(), expected.alpha(), 1);
}

using PagesTestSupport::settle;

// The solo table: current part (1) and solo switch (2) of element 16.
constexpr short kSoloTable = 16;
constexpr short kSoloPart = 1;
constexpr short kSoloSwitch = 2;

// Sends the press and release straight to the widget, with pos in the widget's own coordinates. Qt
// does no hit test here, so a caller that wants to know what lies under a point must ask childAt()
// first. The release carries no held buttons, as Qt reports the state after the event.
void click(QWidget* widget, QPoint pos)
{
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Counts the events of one type that reach a widget past the filters installed after it.
class EventCounter : public QObject
{
public:
    // Qt runs the newest event filter first. A filter put on the widget after this one can
    // therefore swallow an event before it is counted, and the key test below depends on that
    // order.
    EventCounter(QWidget* widget, QEvent::Type type) : m_type(type) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false lets the event go on to the widget, so counting does not change what is
        // being tested.
        if (event->type() == m_type)
            ++count;
        return false;
    }
    int count = 0;

private:
    QEvent::Type m_type;
};

// The base is given the mixer class and the window member that holds it; the tests work on the
// inherited window, mixer and api. Tests that need a pristine mixer build their own, because the
// window has already set this one up.
class MixerPartSTest
    : public MixerTestSupport::SpyWindowTest<MixerPartS, &MainEditorIEditorExtensions::partMixerS>
{
protected:
    // The part-edit layout, where the small mixer shows.
    void showMixer()
    {
        // Hit tests, focus and paint events need a window that is shown and laid out, hence the
        // settle() before the check. ASSERT_TRUE returns only from this helper, not from the test
        // that calls it.
        window->show();
        window->screenShift(true, MainEditorIEditorExtensions::AreaEdit);
        settle();
        ASSERT_TRUE(mixer->isVisible());
    }

    // A strip has one highlight for the narrow layout (selectS) and one for the stretched layout
    // (selectOP), and either counts. isHidden() reads the widget's own hide flag, so this also
    // works while the window is not shown.
    bool highlighted(int part) const
    {
        return !mixer->strip(part)->selectS->isHidden() || !mixer->strip(part)->selectOP->isHidden();
    }
};

// Samples one strip and a few shared widgets instead of all sixteen rows. The rows repeat every 27
// pixels: button 3 at y 157 plus 12 rows of 27 gives 481, where twin 15 is expected, so a twin
// sits exactly on its button.
TEST_F(MixerPartSTest, TheFormHasThePartsGeometryFontsAndAddresses)
{
    struct Case
    {
        QWidget* widget;
        QRect geometry;
    };
    MixerPartSBar* strip3 = mixer->strip(3);
    EXPECT_EQ(mixer->size(), QSize(805, 522));
    for (const Case& c :
         {Case{mixer->mixerPartSelectGroup, QRect(0, 0, 805, 507)},
          Case{mixer->frameMultiCommon, QRect(2, 18, 801, 27)},
          Case{mixer->commonSelect(), QRect(3, 24, 26, 20)}, Case{strip3, QRect(2, 151, 801, 27)},
          Case{mixer->partSelect(3), QRect(3, 157, 26, 20)}, Case{mixer->partTwin(15), QRect(3, 481, 26, 20)},
          Case{mixer->buttonMuteAll, QRect(37, 52, 13, 13)}, Case{mixer->buttonsMute, QRect(36, 70, 15, 432)},
          Case{mixer->selectADzNet, QRect(147, 507, 658, 15)}, Case{strip3->buttonSolo, QRect(51, 8, 15, 15)},
          Case{strip3->dialPan, QRect(173, 2, 23, 23)}, Case{strip3->sliderLevel, QRect(201, 8, 54, 15)},
          Case{strip3->textLevel, QRect(252, 11, 25, 10)}})
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->objectName().toStdString();
    EXPECT_EQ(mixer->backgroundS->geometry(), QRect(0, 0, 290, 522));
    EXPECT_EQ(strip3->openVoiceLibrary->geometry(), QRect(71, 10, 95, 11));
    // Part indexes start at 0 and labels at 1, so index 3 reads "4".
    EXPECT_EQ(mixer->partSelect(3)->label(), QStringLiteral("4"));
    EXPECT_EQ(mixer->commonSelect()->label(), QStringLiteral("G"));

    // The fonts as the forms ask for them (the window adjusts the fonts of its panels afterwards).
    MixerPartS fresh(nullptr, window.get());
    const QFont font = fresh.font();
    EXPECT_EQ(font.family(), QStringLiteral("Ferrule font 8"));
    EXPECT_EQ(font.pointSize(), 6);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic() || font.underline() || font.strikeOut());
    EXPECT_EQ(fresh.strip(3)->font().family(), QStringLiteral("Ferrule font 8"));
    EXPECT_EQ(fresh.strip(3)->dialPan->font().family(), QStringLiteral("Ferrule font 7 Bold"));
    EXPECT_EQ(fresh.strip(3)->dialPan->font().pointSize(), 5);

    // The strip's controls carry the prefix FE even on strip 3, whereas the mute column below
    // spells out each part's own index.
    EXPECT_EQ(mixer->sliderLevel->namedAddress(), QStringLiteral("00kSystemParam8/kMasterVolume"));
    EXPECT_EQ(strip3->dialPan->namedAddress(), QStringLiteral("FEkMultiPartParam8/kPan"));
    EXPECT_EQ(strip3->textLevel->namedAddress(), QStringLiteral("FEkMultiPartParam8/kVolume"));
}

TEST_F(MixerPartSTest, TheMuteColumnBindsTheSixteenMutesWithTheSoloSwitchAsUndoAddress)
{
    // One widget holds all sixteen mutes, so the order of the list is the order of the parts. The
    // prefix is the part index in hexadecimal: 0A is index 10, the eleventh part.
    EXPECT_EQ(mixer->buttonsMute->namedAddressList(),
              QStringLiteral("00kPartMuteParam8/kMuteSwitch;01kPartMuteParam8/kMuteSwitch;"
                             "02kPartMuteParam8/kMuteSwitch;03kPartMuteParam8/kMuteSwitch;"
                             "04kPartMuteParam8/kMuteSwitch;05kPartMuteParam8/kMuteSwitch;"
                             "06kPartMuteParam8/kMuteSwitch;07kPartMuteParam8/kMuteSwitch;"
                             "08kPartMuteParam8/kMuteSwitch;09kPartMuteParam8/kMuteSwitch;"
                             "0AkPartMuteParam8/kMuteSwitch;0BkPartMuteParam8/kMuteSwitch;"
                             "0CkPartMuteParam8/kMuteSwitch;0DkPartMuteParam8/kMuteSwitch;"
                             "0EkPartMuteParam8/kMuteSwitch;0FkPartMuteParam8/kMuteSwitch"));
    EXPECT_EQ(mixer->buttonsMute->undoNamedAddressList(), QStringLiteral("00kPartSoloParam8/kSoloSwitch"));
}

TEST_F(MixerPartSTest, ANewMixerIsNarrowUnselectedWithTheOnlineCoverAndNoMarkersOrTwins)
{
    // A separate mixer is needed because the fixture's has already been initialised by the window.
    // It has no parent and lives on the stack, so it goes away at the end of the test while the
    // window still exists.
    MixerPartS fresh(nullptr, window.get());
    EXPECT_FALSE(fresh.isStretched());
    EXPECT_FALSE(fresh.backgroundS->isHidden());
    EXPECT_TRUE(fresh.backgroundOP->isHidden());
    // The mixer is never shown, so isVisible() would be false for every child. Only isHidden()
    // tells an explicitly hidden widget from one that is merely waiting for its parent.
    EXPECT_TRUE(fresh.selectOP->isHidden() && fresh.selectS->isHidden());
    // The cover is on from the start and goes only when onlineChanged() reports state 2.
    EXPECT_FALSE(fresh.disableMultiLibrary->isHidden());
    EXPECT_TRUE(fresh.openMultiLibrary->isHidden());
    EXPECT_TRUE(fresh.commonTwin()->isHidden());
    EXPECT_FALSE(fresh.commonSelect()->isChecked());
    EXPECT_TRUE(fresh.compareMask()->isHidden());
    for (int part = 0; part < 16; ++part)
    {
        EXPECT_TRUE(fresh.strip(part)->selectOP->isHidden() && fresh.strip(part)->selectS->isHidden())
            << part;
        EXPECT_TRUE(fresh.strip(part)->openVoiceLibrary->isHidden()) << part;
        EXPECT_TRUE(fresh.partTwin(part)->isHidden()) << part;
        EXPECT_FALSE(fresh.partSelect(part)->isChecked()) << part;
    }
}

TEST_F(MixerPartSTest, ARightClickOnAStripSelectsItsPart)
{
    showMixer();
    // Starting from part 0 makes sure that the 9 found below comes from the click.
    window->selectMultiPart(0, true);
    // The empty runner takes the place of opening the context menu, which would otherwise wait for
    // input and hold up the test.
    CEventFilter::setMenuRunner([](QMenu*, const QPoint&) {});
    QWidget* dial = mixer->strip(9)->dialPan;
    // The event goes to a dial inside the strip, not to the strip itself, so the selection has to
    // work from a child control as well.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dial->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(dial, &event);
    EXPECT_EQ(window->getSelectedPart(), 9);
    EXPECT_TRUE(mixer->partSelect(9)->isChecked());
}

TEST_F(MixerPartSTest, AClickJustAboveOrBelowAMuteButtonSelectsThePartAndLeavesItsMute)
{
    showMixer();
    // Gives access to the mute of part index 3 by its address, so the check looks at the stored
    // value and not at how the column is drawn.
    CSimpleNotifier* mute = CSimpleNotifier::Create(
        *api, mixer, QStringLiteral("03kPartMuteParam8/kMuteSwitch"), 0, SLOT(update()));
    const int muteBefore = mute->getValue();
    // Part index 3's mute button covers rows 159 to 173 of the mixer.
    for (int row : {157, 158, 174, 175})
    {
        // Each round goes back to part 0, or the selection left by the previous row would satisfy
        // the check.
        window->selectMultiPart(0, true);
        settle();
        // x 43 is the middle of the mute column, which starts at 36 and is 15 wide. The column's
        // rectangle spans rows 70 to 501 without a break, yet in the gaps childAt() must find
        // another widget.
        QWidget* hit = mixer->childAt(43, row);
        ASSERT_NE(hit, nullptr) << row;
        ASSERT_NE(hit, mixer->buttonsMute) << row;
        // The hit widget has its own origin, so the point is converted from mixer coordinates. The
        // null check above has to come first, since hit is used here.
        click(hit, hit->mapFrom(mixer, QPoint(43, row)));
        settle();
        EXPECT_EQ(window->getSelectedPart(), 3) << row;
        EXPECT_TRUE(mixer->partSelect(3)->isChecked()) << row;
        EXPECT_EQ(mute->getValue(), muteBefore) << row;
    }
    // The button's edges: strip 3 starts at y 151 and the button 8 rows lower, at 159; 15 rows
    // from there end at 173.
    EXPECT_EQ(mixer->childAt(43, 159), mixer->buttonsMute) << "the mute button's own first row";
    EXPECT_EQ(mixer->childAt(43, 173), mixer->buttonsMute) << "and its last";
}

TEST_F(MixerPartSTest, AClickOnASoloButtonAsksTheWindowForThatPartsSolo)
{
    showMixer();
    MixerPartSBar* strip = mixer->strip(6);
    // The middle of the 15 by 15 button.
    click(strip->buttonSolo, QPoint(7, 7));
    settle();
    // The soloed part and the solo switch are two separate values, so both are read back; the part
    // is stored as an index from 0.
    EXPECT_EQ(api->read(kSoloTable, kSoloPart, 0), 6);
    EXPECT_EQ(api->read(kSoloTable, kSoloSwitch, 0), 1);
    EXPECT_TRUE(strip->buttonSolo->isChecked());
}

TEST_F(MixerPartSTest, SetPartOutsideTheSixteenPartsChangesNothing)
{
    mixer->setPart(4);
    // 16 is the first index past the last part. -1 shows that a negative index is not taken as a
    // way to select the common row.
    for (int part : {16, -1})
    {
        mixer->setPart(part);
        EXPECT_TRUE(mixer->partSelect(4)->isChecked()) << part;
        EXPECT_TRUE(highlighted(4)) << part;
        EXPECT_FALSE(mixer->commonSelect()->isChecked()) << part;
    }
}

TEST_F(MixerPartSTest, StretchSwapsTheSelectedAreasHighlightAndARepeatDoesNotRepaint)
{
    showMixer();
    mixer->setPart(4);
    settle();
    // Installed only after the selection has settled, so that its repaint is not counted. The
    // mixer is already narrow, and stretch(false) must then return without repainting.
    EventCounter paints(mixer, QEvent::Paint);
    mixer->stretch(false);
    settle();
    EXPECT_EQ(paints.count, 0);

    // The hide flags change within the call, so no settle() is needed before reading them.
    mixer->stretch(true);
    EXPECT_FALSE(mixer->backgroundOP->isHidden());
    EXPECT_TRUE(mixer->backgroundS->isHidden());
    EXPECT_FALSE(mixer->strip(4)->selectOP->isHidden());
    EXPECT_TRUE(mixer->strip(4)->selectS->isHidden());
    EXPECT_FALSE(highlighted(5));
    EXPECT_TRUE(mixer->selectOP->isHidden() && mixer->selectS->isHidden())
        << "the common row is not selected";

    // The common row is selected while the mixer is still stretched, so its selectOP must appear;
    // the stretch(false) after it then has to swap that for selectS.
    mixer->setMultiCommon();
    EXPECT_FALSE(highlighted(4));
    EXPECT_FALSE(mixer->selectOP->isHidden());
    mixer->stretch(false);
    EXPECT_TRUE(mixer->selectOP->isHidden());
    EXPECT_FALSE(mixer->selectS->isHidden());
    for (int part = 0; part < 16; ++part)
        EXPECT_FALSE(highlighted(part)) << part;
}

TEST_F(MixerPartSTest, NoteLampsGoToTheTwinWhileTheMixingCompareShowsIt)
{
    mixer->updateNoteOn(2, true);
    EXPECT_TRUE(mixer->partSelect(2)->noteState());
    mixer->noteStatusClear(2);
    EXPECT_FALSE(mixer->partSelect(2)->noteState());

    // The same two calls now have to reach the twin, which covers the button in this mode. The
    // clear must follow the lamp to the twin too, or it would stay lit.
    mixer->multiCompareMode(true);
    mixer->updateNoteOn(2, true);
    EXPECT_TRUE(mixer->partTwin(2)->noteState());
    EXPECT_FALSE(mixer->partSelect(2)->noteState());
    mixer->noteStatusClear(2);
    EXPECT_FALSE(mixer->partTwin(2)->noteState());
    mixer->multiCompareMode(false);
}

TEST_F(MixerPartSTest, SelectingInTheMixingCompareTurnsOnButtonAndTwinAndLeavingHidesTheTwins)
{
    // The part is chosen before the mode starts, so entering the mode has to carry the existing
    // selection over to the twin.
    mixer->setPart(1);
    mixer->multiCompareMode(true);
    EXPECT_FALSE(mixer->compareMask()->isHidden());
    // The mask stops at row 507, where the bottom row begins, and so leaves that row uncovered.
    EXPECT_EQ(mixer->compareMask()->geometry(), QRect(0, 0, 805, 507));
    expectColor(mixer->compareMask()->pixmap().toImage().pixelColor(10, 10), QColor(255, 255, 255, 128));
    EXPECT_TRUE(mixer->partTwin(1)->isChecked()) << "the twin of the selection";
    EXPECT_TRUE(mixer->partSelect(1)->inCompareMode());

    // A selection made during the compare must turn on button and twin together: the twin is what
    // shows now, and the button is what remains after leaving.
    mixer->setPart(5);
    EXPECT_TRUE(mixer->partSelect(5)->isChecked());
    EXPECT_TRUE(mixer->partTwin(5)->isChecked());

    mixer->multiCompareMode(false);
    EXPECT_TRUE(mixer->compareMask()->isHidden());
    EXPECT_TRUE(mixer->commonTwin()->isHidden());
    for (int part = 0; part < 16; ++part)
    {
        EXPECT_TRUE(mixer->partTwin(part)->isHidden()) << part;
        EXPECT_FALSE(mixer->partSelect(part)->inCompareMode()) << part;
    }
    EXPECT_TRUE(mixer->partSelect(5)->isChecked());
}

TEST_F(MixerPartSTest, AClickOnATwinSelectsItsPartInTheWindow)
{
    showMixer();
    window->selectMultiPart(0, true);
    mixer->multiCompareMode(true);
    settle();
    // The point (10, 163) lies inside both button 3 and its twin, as they share one rectangle. The
    // result therefore depends only on the stacking order.
    EXPECT_EQ(mixer->childAt(10, 163), mixer->partTwin(3)) << "the twins lie above the mask";
    EXPECT_EQ(mixer->childAt(60, 163), mixer->compareMask()) << "the mask covers the strip's controls";
    click(mixer->partTwin(3), QPoint(10, 10));
    settle();
    EXPECT_EQ(window->getSelectedPart(), 3);
    EXPECT_TRUE(mixer->partSelect(3)->isChecked());
    mixer->multiCompareMode(false);
}

TEST_F(MixerPartSTest, UnderTheMixingMaskOnlyTheSelectButtonsAndTheBottomRowTakeKeys)
{
    struct Case
    {
        const char* name;
        QWidget* widget;
        bool mixing; // takes keys under the mixing mask
        bool voice;  // under the voice mask
    };
    const Case cases[] = {
        {"solo", mixer->strip(2)->buttonSolo, false, false},
        {"pan", mixer->strip(2)->dialPan, false, false},
        {"master level", mixer->sliderLevel, false, false},
        {"mute column", mixer->buttonsMute, false, false},
        {"part button", mixer->partSelect(5), true, false},
        {"part twin", mixer->partTwin(5), true, false},
        {"common button", mixer->commonSelect(), true, false},
        {"bottom row", mixer->selectADzNet, true, false},
    };
    // Created before either compare mode starts, so a filter that a mode installs on the widget
    // later runs ahead of the counter and can keep the key from it.
    std::vector<std::unique_ptr<EventCounter>> counters;
    for (const Case& c : cases)
        counters.push_back(std::make_unique<EventCounter>(c.widget, QEvent::KeyPress));
    // Sends one key directly to the widget, whatever has the focus, and compares the count before
    // and after, so the result does not depend on earlier rounds.
    auto keysTaken = [&](std::size_t index)
    {
        const int before = counters[index]->count;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(cases[index].widget, &key);
        return counters[index]->count > before;
    };

    mixer->multiCompareMode(true);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(keysTaken(i), cases[i].mixing) << "mixing compare: " << cases[i].name;
    mixer->multiCompareMode(false);
    // The twin is hidden again by now, but sendEvent() delivers to hidden widgets too, so it can
    // be checked like the others.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(keysTaken(i)) << "after the mixing compare: " << cases[i].name;

    mixer->voiceCompareMode(true);
    // This mask is 522 rows high, the full height of the mixer, so it takes in the bottom row that
    // the mixing mask leaves free.
    EXPECT_EQ(mixer->compareMask()->geometry(), QRect(0, 0, 805, 522));
    expectColor(mixer->compareMask()->pixmap().toImage().pixelColor(10, 10), QColor(125, 170, 255, 128));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(keysTaken(i), cases[i].voice) << "voice compare: " << cases[i].name;
    EXPECT_FALSE(mixer->partSelect(5)->inCompareMode()) << "the voice compare leaves the buttons alone";
    mixer->voiceCompareMode(false);
    EXPECT_TRUE(mixer->compareMask()->isHidden());
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(keysTaken(i)) << "after the voice compare: " << cases[i].name;
}

TEST_F(MixerPartSTest, FocusGoesToTheButtonThatIsOnOrToItsTwinInTheMixingCompare)
{
    showMixer();
    mixer->setPart(6);
    mixer->setFocusSelect();
    // The window's own focusWidget() is asked because it remembers the focus child even when the
    // window is not the active one, as can happen in a test run.
    EXPECT_EQ(window->focusWidget(), mixer->partSelect(6));

    mixer->multiCompareMode(true);
    // Turns on a twin that does not match the selection. setFocusSelect() must go by the selected
    // part, 6, and put its twin back on before giving it the focus.
    mixer->partTwin(2)->setChecked(true);
    mixer->setFocusSelect();
    EXPECT_TRUE(mixer->partTwin(6)->isChecked());
    EXPECT_EQ(window->focusWidget(), mixer->partTwin(6));
    mixer->multiCompareMode(false);

    mixer->setMultiCommon();
    mixer->setFocusSelect();
    EXPECT_EQ(window->focusWidget(), mixer->commonSelect());
}

TEST_F(MixerPartSTest, AClickOnAStripsVoiceNameSelectsThePartAndOpensTheVoiceLibrary)
{
    // The marker stands while the library slides in and goes when it is in: the slide runs on a clock of
    // the test's own, so a slow machine cannot end it before the marker is looked at.
    auto clock = std::make_shared<MainEditorTesting::ManualClock>();
    // The lambda holds its own share of the clock, so the clock lives as long as the window keeps
    // the function.
    window->setSlideClock([clock] { return clock->now; });
    showMixer();
    window->selectMultiPart(0, true);
    settle();
    CLabelDisplay* name = mixer->strip(6)->labelVoiceLibrary;
    click(name, QPoint(20, 5));
    settle();
    EXPECT_EQ(window->getSelectedPart(), 6);
    ASSERT_NE(window->getVoiceLibrary(), nullptr);
    // Both pointers are brought to QObject before they are compared, so this tests for the same
    // object whatever types the two getters return.
    EXPECT_EQ(static_cast<QObject*>(window->getCurrentLibrary()),
              static_cast<QObject*>(window->getVoiceLibrary()));
    EXPECT_FALSE(mixer->strip(6)->openVoiceLibrary->isHidden()) << "the window marks the part's library";

    // One jump takes the clock far ahead, so the slide finds itself over the next time it reads
    // the time. The wait that follows runs in real time, for at most 5 seconds.
    clock->now += 10000;
    EXPECT_TRUE(QTest::qWaitFor([&] { return mixer->strip(6)->openVoiceLibrary->isHidden(); }, 5000))
        << "the marker goes once the library is in";
    EXPECT_TRUE(window->isLibraryOpen());
}

TEST_F(MixerPartSTest, LibraryMarkersAndTheOnlineCover)
{
    mixer->voiceLibraryOpen(7, true);
    EXPECT_FALSE(mixer->strip(7)->openVoiceLibrary->isHidden());
    mixer->voiceLibraryOpen(7, false);
    EXPECT_TRUE(mixer->strip(7)->openVoiceLibrary->isHidden());
    mixer->multiLibraryOpen(true);
    EXPECT_FALSE(mixer->openMultiLibrary->isHidden());
    mixer->multiLibraryOpen(false);
    EXPECT_TRUE(mixer->openMultiLibrary->isHidden());

    struct Case
    {
        int state;
        bool covered;
    };
    // Only state 2 lifts the cover. It comes first, so that the 0 after it has to bring the cover
    // back; 1 and 3 must then leave it in place.
    for (const Case& c : {Case{2, false}, Case{0, true}, Case{1, true}, Case{3, true}})
    {
        mixer->onlineChanged(c.state);
        EXPECT_EQ(!mixer->disableMultiLibrary->isHidden(), c.covered) << c.state;
    }
}

TEST_F(MixerPartSTest, TheVoiceInfoTextOfAStripBeforeItsVoiceIsKnown)
{
    MixerPartS fresh(nullptr, window.get());
    MixerPartSBar* strip = fresh.strip(4);
    // A strip of a fresh mixer is given its part by hand and refreshed, without the window's
    // initialisation filling in a voice.
    strip->setPart(4);
    strip->refresh();
    EXPECT_EQ(strip->labelCategory->text(), QStringLiteral("--"));
    EXPECT_EQ(strip->labelVoiceName->text(), QStringLiteral("---"));
    // The lines are part, category, bank and what follows the colon, name, and shortcut. Unknown
    // fields stay empty here, although the category label shows "--"; only the name keeps its
    // dashes. Index 4 gives "Part5".
    EXPECT_EQ(infoText(strip->labelVoiceLibrary), QStringLiteral("Part5\n  \n   : \n  ---\nCtrl+L"));
}

TEST_F(MixerPartSTest, AStripShowsItsPartsVoiceAndItsInfoText)
{
    MixerPartSBar* strip = mixer->strip(0);
    EXPECT_EQ(strip->part(), 0);
    EXPECT_EQ(mixer->strip(11)->part(), 11);
    EXPECT_EQ(mixer->strip(11)->property("partNumber").toInt(), 11);
    EXPECT_NE(strip->labelCategory->text(), QString()) << "filled at initialisation";
    EXPECT_NE(strip->labelVoiceName->text(), QStringLiteral("---"));
    const QString info = infoText(strip->labelVoiceLibrary);
    // Start and end are checked separately, which leaves open what stands between the colon and
    // the name.
    EXPECT_TRUE(info.startsWith(QStringLiteral("Part1\n  ") + strip->categoryName() + QStringLiteral("\n  ") +
                                strip->bankName() + QStringLiteral(" : ")))
        << info.toStdString();
    EXPECT_TRUE(
        info.endsWith(QStringLiteral("\n  ") + strip->labelVoiceName->text() + QStringLiteral("\nCtrl+L")))
        << info.toStdString();
    EXPECT_EQ(infoText(mixer->labelMultiLibrary),
              QStringLiteral("Multi Name\n  ") + mixer->labelMultiName->text());
}

// A name of twenty letters too wide for the small mixer's narrow boxes (a part's voice; the multi's, wider,
// in its widest letters): drawn in its box cut after a whole letter and ending in an ellipsis, never cut
// through a letter, and never with a blank before the ellipsis; the label and the info text keep the whole
// name. A short name is drawn whole.
TEST_F(MixerPartSTest, ALongNameEndsOnAWholeLetterAndAnEllipsis)
{
    showMixer();
    struct Case
    {
        const char* address;
        CExpress* label;
        QString name;
    };
    for (const Case& c :
         {Case{"FEkVoiceCommon/kName", mixer->strip(0)->labelVoiceName,
               QStringLiteral("Warm Mellow Wurlitzr")},
          Case{"00kMultiCommonName/kName", mixer->labelMultiName, QString(20, QLatin1Char('W'))},
          // Cut after its first word: the ellipsis follows the word, with no blank between
          // ("Uninitialized…").
          Case{"FEkVoiceCommon/kName", mixer->strip(0)->labelVoiceName,
               QStringLiteral("Uninitialized Warm")}})
    {
        // Turns the address text into the element, parameter and channel that the write below
        // needs.
        const IMemAPI::TSingleBaseAddress address = MixerTestSupport::resolve(*api, c.address);
        // The long name, a short one, and the short one padded with blanks to twenty letters as names are
        // stored: the blanks are not seen, so it is whole.
        for (const QString& text :
             {c.name, QStringLiteral("Io Pad"), QStringLiteral("Io Pad").leftJustified(20)})
        {
            ASSERT_EQ(api->MAPI_setStringParam(address.element, address.param, address.channel, text), 0);
            settle();
            // The label must keep the full text, including the padding blanks; only the drawing is
            // shortened.
            ASSERT_EQ(c.label->text(), text) << c.address;
            const bool cut = text == c.name;
            // Checks the premise first: the long name must really be wider than its box and the
            // short one must fit, or the checks below would prove nothing. The blanks are trimmed
            // because they would add to the measured width.
            ASSERT_EQ(QFontMetrics(c.label->shownFont()).horizontalAdvance(text.trimmed()) >
                          c.label->geometry().width(),
                      cut)
                << c.address << ": \"" << text.toStdString() << "\"";
            // For a name drawn whole this must equal the full length, so the padded short name has
            // to give 20, blanks included.
            const int letters = PagesTestSupport::lettersShownBeforeAnEllipsis(c.label);
            if (cut)
            {
                EXPECT_TRUE(letters > 0 && letters < text.size())
                    << c.address << ": \"" << text.toStdString()
                    << "\" is not drawn as whole letters and an ellipsis in its "
                    << c.label->geometry().width() << " pixels";
                // For "Uninitialized Warm" cut after its first word, letters is 13 and the last
                // one shown is "d". A count of 14 would end on the blank and fail. The test for
                // letters above 0 keeps the index from becoming -1.
                EXPECT_FALSE(letters > 0 && text.at(letters - 1).isSpace())
                    << c.address << ": \"" << text.left(letters).toStdString()
                    << "\u2026\" has a blank before its ellipsis";
            }
            else
                EXPECT_EQ(letters, text.size())
                    << c.address << ": \"" << text.toStdString() << "\" not whole";
        }
    }
    // The multi's name was last written as the padded "Io Pad", since the third case writes only
    // the voice name. contains() therefore allows for the blanks after it.
    EXPECT_TRUE(infoText(mixer->labelMultiLibrary).contains(QStringLiteral("\n  Io Pad")))
        << "the whole name";
}

} // namespace MixerPartSTest
