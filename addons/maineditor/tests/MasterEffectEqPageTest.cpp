// The master effect and EQ page on the product memory API offline: its marker table, the band in focus as the
// pointer and the knob pop-ups move, the marker the curve's own handles show, the Q controls that follow the
// shapes of band 1 and band 5, its form, and pictures of the page in knob mode and with a modelled editor.

#include <QColor>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "EffectTestKit.h"
#include "PageHarness.h"
#include "effects/EffectParamSystem.h"
#include "effects/MultiCommonMasterFXEQ.h"
#include "widgets/EqCurveVariants.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace MasterEffectEqPageTest
{

// Delivers the event synchronously, so the page has already reacted when the call returns. No real
// pointer is moved, and the page need not be on screen.
void enter(QWidget* w)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &event);
}

// The counterpart of enter(); a leave event carries no position, so a plain QEvent is enough.
void leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// Compares pixel by pixel and stops at the first difference. Alpha counts too, so a
// half-transparent red is not kRed.
bool solid(const QPixmap& picture, const QColor& colour)
{
    const QImage image = picture.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    // A null image has no rows and would pass the loops untouched; this makes a missing picture
    // fail.
    return !image.isNull();
}

// The marker colours in band order, from band 0 to band 4. The tests compare them exactly, with no
// tolerance.
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);
const QColor kLightblue(0, 255, 255);
const QColor kPurple(204, 0, 255);

// The markers stand 66 pixels apart: 189 + 4 * 66 = 453 for the last band. Each is 10 pixels right
// of and 10 above the corner of its frequency knob; the low knob at (179, 391) gives (189, 381).
TEST(MasterMarkerTable, HoldsOneSolidFiveByFiveMarkerPerBandAboveItsFrequencyKnob)
{
    const QList<HandleInfo>& records = MultiCommonMasterFXEQ::handleInfoArray().records();
    // Fatal on purpose, because the loop below indexes five records.
    ASSERT_EQ(records.size(), 5);
    const struct
    {
        QPoint point;
        QColor colour;
    } expected[5] = {{{189, 381}, kRed},
                     {{255, 381}, kYellow},
                     {{321, 381}, kGreen},
                     {{387, 381}, kLightblue},
                     {{453, 381}, kPurple}};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // The state stored in a record equals its index, so a band number can be used for either.
        EXPECT_EQ(records[i].state, i);
        EXPECT_EQ(records[i].point, expected[i].point);
        EXPECT_EQ(records[i].size, QSize(5, 5));
        EXPECT_EQ(records[i].color, expected[i].colour);
        EXPECT_EQ(records[i].pixmap.size(), QSize(5, 5));
        EXPECT_TRUE(solid(records[i].pixmap, expected[i].colour));
    }
}

// Gives each test a fresh page that is not yet initialised. Tests that need parameter values call
// initialize() with the offline API themselves; the focus and marker tests work without it.
class MasterPage : public ::testing::Test
{
protected:
    // isHidden() reads the widget's own hidden flag. isVisible() would be false throughout, since
    // most of these tests do not show the page.
    bool markerShown() const { return !page->stateHandleElement()->isHidden(); }
    QRect markerRect() const { return page->stateHandleElement()->geometry(); }
    bool markerIs(const QColor& colour) const
    {
        return solid(page->stateHandleElement()->backgroundPixmap(), colour);
    }

    // Members are destroyed in reverse order, so the page goes first, while the host it points to
    // and the offline API still exist.
    EffectTestKit::Offline offline;
    PagesTestSupport::FakePageHost host;
    std::unique_ptr<MultiCommonMasterFXEQ> page = std::make_unique<MultiCommonMasterFXEQ>(&host);
};

// Follows one band through the three places that must agree: the page's current handle, the
// curve's spotlight and the marker. For the first two, -1 means no band.
TEST_F(MasterPage, ThePointerOnLowGainLightsBand0AndARedMarkerAndLeavingPutsBothOut)
{
    EXPECT_EQ(page->currentHandle(), -1);
    EXPECT_FALSE(markerShown());
    enter(page->lowGain);
    EXPECT_EQ(page->currentHandle(), 0);
    EXPECT_EQ(page->masterEq->spotlight(), 0);
    ASSERT_TRUE(markerShown());
    EXPECT_EQ(markerRect(), QRect(189, 381, 5, 5));
    EXPECT_TRUE(markerIs(kRed));
    leave(page->lowGain);
    EXPECT_EQ(page->currentHandle(), -1);
    EXPECT_EQ(page->masterEq->spotlight(), -1);
    EXPECT_FALSE(markerShown());
}

// Runs through five bands with a knob and a value field each for frequency, gain and Q, checking
// the spotlight, marker position and colour for each widget.
TEST_F(MasterPage, EveryKnobAndValueFieldLightsItsBand)
{
    struct Row
    {
        QWidget* widget;
        int band;
    };
    const Row rows[] = {{page->lowFreq, 0},     {page->textLowFreq, 0},
                        {page->lowGain, 0},     {page->textLowGain, 0},
                        {page->lowQ, 0},        {page->textLowQ, 0},
                        {page->lowMidFreq, 1},  {page->textLowMidFreq, 1},
                        {page->lowMidGain, 1},  {page->textLowMidGain, 1},
                        {page->lowMidQ, 1},     {page->textLowMidQ, 1},
                        {page->midFreq, 2},     {page->textMidFreq, 2},
                        {page->midGain, 2},     {page->textMidGain, 2},
                        {page->midQ, 2},        {page->textMidQ, 2},
                        {page->highMidFreq, 3}, {page->textHighMidFreq, 3},
                        {page->highMidGain, 3}, {page->textHighMidGain, 3},
                        {page->highMidQ, 3},    {page->textHighMidQ, 3},
                        {page->highFreq, 4},    {page->textHighFreq, 4},
                        {page->highGain, 4},    {page->textHighGain, 4},
                        {page->highQ, 4},       {page->textHighQ, 4}};
    const QPoint points[5] = {{189, 381}, {255, 381}, {321, 381}, {387, 381}, {453, 381}};
    const QColor colours[5] = {kRed, kYellow, kGreen, kLightblue, kPurple};
    for (const Row& row : rows)
    {
        // Names the widget in a failure message, since the checks are the same for all rows.
        SCOPED_TRACE(row.widget->objectName().toStdString());
        enter(row.widget);
        EXPECT_EQ(page->masterEq->spotlight(), row.band);
        EXPECT_EQ(markerRect().topLeft(), points[row.band]);
        EXPECT_TRUE(markerIs(colours[row.band]));
        // Takes the focus away again, so the next row cannot pass on a band lit by this one.
        leave(row.widget);
    }
    // 5 bands * 3 parameters * 2 widgets = 30, the number of rows above. A target added to the
    // page without a row here makes this fail.
    EXPECT_EQ(page->handleTargets().handleTargets().size(), 30);
}

// Calls showStateHandle() directly, without pointer or pop-up, to test the marker apart from the
// focus rules.
TEST_F(MasterPage, ShowStateHandleMovesTheMarkerAndHidesItForStatesOutsideTheBands)
{
    page->showStateHandle(2);
    ASSERT_TRUE(markerShown());
    EXPECT_EQ(markerRect(), QRect(321, 381, 5, 5));
    EXPECT_TRUE(markerIs(kGreen));
    page->showStateHandle(4);
    ASSERT_TRUE(markerShown());
    EXPECT_EQ(markerRect(), QRect(453, 381, 5, 5));
    EXPECT_TRUE(markerIs(kPurple));
    // Asking for the state already shown must leave the marker up and in place, not toggle it.
    page->showStateHandle(4);
    EXPECT_TRUE(markerShown());
    EXPECT_EQ(markerRect(), QRect(453, 381, 5, 5));
    // The values just outside 0 to 4 on both sides, one further out, and the two int extremes,
    // which must not be used as an index.
    for (int state : {-1, 5, 6, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(state);
        // Puts a marker up first, so each pass sees it being hidden and not merely still hidden
        // from the pass before.
        page->showStateHandle(1);
        ASSERT_TRUE(markerShown());
        page->showStateHandle(state);
        EXPECT_FALSE(markerShown());
    }
}

// Pop-ups rank above the pointer, and among pop-ups the last opened wins. The trace is 3 for
// highMidQ, still 3 with the pointer in lowFreq, 2 for midGain, back to 3, then 0 for lowFreq, and
// -1 once the pointer leaves.
TEST_F(MasterPage, AnOpenKnobPopupWinsOverThePointerAndTheLatestPopupWinsOverAnEarlierOne)
{
    page->targetPopupOpened(page->highMidQ);
    EXPECT_EQ(page->currentHandle(), 3);
    enter(page->lowFreq);
    EXPECT_EQ(page->currentHandle(), 3) << "the open pop-up wins";
    // The first pop-up is still open here, so the page has to remember both to return to band 3
    // later.
    page->targetPopupOpened(page->midGain);
    EXPECT_EQ(page->currentHandle(), 2);
    page->targetPopupClosed(page->midGain);
    EXPECT_EQ(page->currentHandle(), 3) << "back to the first pop-up";
    page->targetPopupClosed(page->highMidQ);
    EXPECT_EQ(page->currentHandle(), 0) << "the pointer is still in lowFreq";
    leave(page->lowFreq);
    EXPECT_EQ(page->currentHandle(), -1);

    // Repeats and strays change nothing.
    enter(page->midQ);
    // A second enter without a leave between them must not be counted twice: the single leave
    // below has to clear the focus.
    enter(page->midQ);
    leave(page->midQ);
    EXPECT_EQ(page->currentHandle(), -1);
    // Closes a pop-up that was not opened, then leaves a widget the pointer was not in; neither
    // may disturb the state.
    page->targetPopupClosed(page->lowQ);
    leave(page->highFreq);
    EXPECT_EQ(page->currentHandle(), -1);
    EXPECT_FALSE(markerShown());
}

// The switch, the shape buttons, the curve itself and a dial of the effect panel receive the same
// enter event as the knobs, but must not change the current handle or show a marker.
TEST_F(MasterPage, ControlsThatAreNoHandleTargetsLightNothing)
{
    QWidget* const others[] = {page->masterOnOff, page->lowShape1, page->highShape2, page->masterEq,
                               page->masterEffectPanel()->dials[0]};
    for (QWidget* other : others)
    {
        SCOPED_TRACE(other->objectName().toStdString());
        enter(other);
        EXPECT_EQ(page->currentHandle(), -1);
        EXPECT_FALSE(markerShown());
        leave(other);
    }
}

// The curve reports a hovered handle through mouseOnHandle, invoked here by name. Band 1 shows the
// yellow marker at (255, 381) while the current handle stays -1, so this path moves the marker
// without passing through the focus. A report of -1 hides it again.
TEST_F(MasterPage, ACurveHandleUnderThePointerShowsItsBandsMarkerWithoutTakingTheFocus)
{
    QMetaObject::invokeMethod(page->masterEq, "mouseOnHandle", Q_ARG(int, 1));
    ASSERT_TRUE(markerShown());
    EXPECT_EQ(markerRect(), QRect(255, 381, 5, 5));
    EXPECT_TRUE(markerIs(kYellow));
    EXPECT_EQ(page->currentHandle(), -1);
    QMetaObject::invokeMethod(page->masterEq, "mouseOnHandle", Q_ARG(int, -1));
    EXPECT_FALSE(markerShown());
}

TEST_F(MasterPage, TheQControlsOfBands1And5ShowOnlyWhileTheirShapeIs1)
{
    // Connects the page to the API first; the writes below reach the controls through it.
    page->initialize(offline.api);
    const struct
    {
        const char* shape;
        QWidget* knob;
        QWidget* field;
    } bands[] = {{"00kMultiMasterEqParam8/kEqShape1", page->lowQ, page->textLowQ},
                 {"00kMultiMasterEqParam8/kEqShape5", page->highQ, page->textHighQ}};
    for (const auto& band : bands)
    {
        SCOPED_TRACE(band.shape);
        // Writes 0 before 1, so both changes are seen whatever value the model started with.
        EffectTestKit::write(offline.api, QString::fromLatin1(band.shape), 0);
        EXPECT_TRUE(band.knob->isHidden());
        EXPECT_TRUE(band.field->isHidden());
        EffectTestKit::write(offline.api, QString::fromLatin1(band.shape), 1);
        EXPECT_FALSE(band.knob->isHidden());
        EXPECT_FALSE(band.field->isHidden());
    }
    // Both outer bands are set back to 0, so the check below runs while their Q controls are
    // hidden and shows that the three middle bands do not follow them.
    EffectTestKit::write(offline.api, QStringLiteral("00kMultiMasterEqParam8/kEqShape1"), 0);
    EffectTestKit::write(offline.api, QStringLiteral("00kMultiMasterEqParam8/kEqShape5"), 0);
    for (QWidget* always :
         std::initializer_list<QWidget*>{page->lowMidQ, page->textLowMidQ, page->midQ, page->textMidQ,
                                         page->highMidQ, page->textHighMidQ})
        EXPECT_FALSE(always->isHidden()) << always->objectName().toStdString();
}

// The shapes are written before the page is initialised, so no change arrives afterwards: the page
// has to read the current values itself. The two bands get different values, which would expose a
// mix-up between them.
TEST_F(MasterPage, InitializeAppliesTheShapesFoundInTheModel)
{
    EffectTestKit::write(offline.api, QStringLiteral("00kMultiMasterEqParam8/kEqShape1"), 0);
    EffectTestKit::write(offline.api, QStringLiteral("00kMultiMasterEqParam8/kEqShape5"), 1);
    page->initialize(offline.api);
    PagesTestSupport::settle();
    EXPECT_TRUE(page->lowQ->isHidden());
    EXPECT_FALSE(page->highQ->isHidden());
    EXPECT_EQ(page->masterEffectPanel()->memoryAPI(), offline.api);
}

// Checks a sample of the form, not each control. Geometry is relative to the parent widget, which
// is why the shape buttons sit at (33, 0) and (0, 0) inside their groups while the knobs have page
// coordinates.
TEST_F(MasterPage, TheFormPlacesAndBindsItsControls)
{
    const PageKit::WidgetRow rows[] = {
        {"masterFXBackground", "QFrame", QRect(6, 17, 503, 194), QString()},
        {"masterOnOff", "COnOffButton", QRect(107, 18, 28, 11), "00kMultiMasterEffectParam8/kOnOff"},
        {"masterEq", "CMasterEqCurve", QRect(145, 236, 364, 103), QString()},
        {"lowShapeButtonGroup", "QFrame", QRect(164, 355, 61, 11), QString()},
        {"highShapeButtonGroup", "QFrame", QRect(428, 355, 61, 11), QString()},
        {"lowShape2", "CRadioButton", QRect(33, 0, 28, 11), "00kMultiMasterEqParam8/kEqShape1"},
        {"highShape1", "CRadioButton", QRect(0, 0, 28, 11), "00kMultiMasterEqParam8/kEqShape5"},
        {"lowFreq", "CPopupDial", QRect(179, 391, 31, 31), "00kMultiMasterEqParam8/kEqFrequency1"},
        {"textLowFreq", "CTextSlider", QRect(209, 392, 32, 10), "00kMultiMasterEqParam8/kEqFrequency1"},
        {"midGain", "CPopupDial", QRect(311, 442, 31, 31), "00kMultiMasterEqParam8/kEqGain3"},
        {"textMidGain", "CTextSlider", QRect(341, 443, 32, 10), "00kMultiMasterEqParam8/kEqGain3"},
        {"highQ", "CPopupDial", QRect(443, 493, 31, 31), "00kMultiMasterEqParam8/kEqQ5"},
        {"textHighQ", "CTextSlider", QRect(473, 494, 32, 10), "00kMultiMasterEqParam8/kEqQ5"},
        {"highMidFreq", "CPopupDial", QRect(377, 391, 31, 31), "00kMultiMasterEqParam8/kEqFrequency4"},
    };
    EXPECT_EQ(page->objectName(), QStringLiteral("MultiCommonMasterFXEQ"));
    EXPECT_EQ(page->size(), QSize(515, 540));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* widget = page->findChild<QWidget*>(QString::fromLatin1(row.name));
        // Fatal, because the checks below dereference the widget; a missing one ends the whole
        // test, not just its row.
        ASSERT_TRUE(widget);
        EXPECT_TRUE(widget->inherits(row.className));
        EXPECT_EQ(widget->geometry(), row.geometry);
        // Rows with an empty address are frames or the curve, for which only class and geometry
        // are compared.
        if (!row.address.isEmpty())
        {
            EXPECT_EQ(widget->property("namedAddress").toString(), row.address);
        }
    }
    // The two buttons of a group write different values to one shape parameter: 1 for the first, 0
    // for the second. With the value 1 the band's Q controls are shown.
    EXPECT_EQ(page->lowShape1->onValue(), 1);
    EXPECT_EQ(page->lowShape2->onValue(), 0);
    EXPECT_EQ(page->highShape2->onValue(), 0);
    EXPECT_EQ(page->masterEq->bandCount(), 5);
    EXPECT_EQ(page->masterEq->gainMin(), -24);
    EXPECT_EQ(page->masterEq->realgainMax(), 12);
    EXPECT_EQ(page->masterEq->graphArea(), QRect(18, 10, 335, 79));
    EXPECT_EQ(page->textLowFreq->replaceBefore(), QStringLiteral("Hz$"));
    EXPECT_TRUE(page->textLowFreq->convertK());
    EXPECT_EQ(page->textLowGain->replaceBefore(), QStringLiteral("dB$"));
    EXPECT_EQ(page->textLowQ->formatLabel(), QStringLiteral("%.1f"));
    EXPECT_EQ(page->masterEffectPanel()->parentWidget(), page->masterFXBackground);
    const QStringList curve = page->masterEq->namedAddressList().split(QLatin1Char(';'));
    // Four entries per band, so 5 * 4 = 20. Entry 3 of a group is the shape: index 3 for band 1
    // and 7 for band 2, while 11 and 15 are empty for bands 3 and 4. Index 18 = 4 * 4 + 2 is the Q
    // of band 5.
    ASSERT_EQ(curve.size(), 20);
    EXPECT_EQ(curve[3], QStringLiteral("00kMultiMasterEqParam8/kEqShape1"));
    EXPECT_EQ(curve[7], QStringLiteral("00kMultiMasterEqParam8/kEqShape2"));
    EXPECT_TRUE(curve[11].isEmpty());
    EXPECT_TRUE(curve[15].isEmpty());
    EXPECT_EQ(curve[18], QStringLiteral("00kMultiMasterEqParam8/kEqQ5"));
}

// Destroys the page while the list is still open. There is no check after the reset; the test
// passes if the destruction runs through without a crash.
TEST_F(MasterPage, APageDestroyedWithTheEffectTypeListOpenGoesCleanly)
{
    page->initialize(offline.api);
    page->show();
    // Invoked by name; a false result means the method was not found or could not be called, and
    // the test stops here.
    ASSERT_TRUE(QMetaObject::invokeMethod(page->masterEffectPanel()->effectType, "openConfirm"));
    EXPECT_TRUE(page->masterEffectPanel()->effectType->isOpen());
    page.reset();
}

// Comparing with an empty list, not just testing for emptiness, makes a failure print the
// addresses that did not resolve.
TEST_F(MasterPage, EveryAddressOfThePageResolves)
{
    page->initialize(offline.api);
    EXPECT_EQ(PageKit::unresolvedAddresses(offline.api, page.get()), QStringList());
}

#ifdef MAINEDITOR_SNAPSHOT_DIR
TEST_F(MasterPage, PicturesInKnobModeAndWithTheCompressorEditor)
{
    const QUuid comp(QStringLiteral("{571AC43B-F1E4-483F-B516-3DBB619A467F}"));
    // The modelled editor is installed before the page is initialised, so it is there when the
    // type is switched below.
    EffectTestKit::FixtureEffectHost::instance().install(comp, {3}, QSize(378, 120));
    page->initialize(offline.api);
    page->show();
    PagesTestSupport::settle();
    // Creates the folder with its parents; saving a picture does not create folders.
    QDir().mkpath(QStringLiteral(MAINEDITOR_SNAPSHOT_DIR));
    const QString dir = QStringLiteral(MAINEDITOR_SNAPSHOT_DIR "/");
    // Takes two pictures in each of the two modes, four in all, with the mode in the file name so
    // they do not overwrite each other.
    for (bool voice : {false, true})
    {
        EffectTestKit::write(offline.api, QStringLiteral("00kEditorState/kMode"), voice ? 0 : 5);
        const QString mode = voice ? QStringLiteral("voice") : QStringLiteral("multi");
        // Type 0 has no editor of its own, so the panel must report none and the picture shows the
        // knobs. Type 2 below brings the modelled editor up.
        EffectTestKit::write(offline.api, QStringLiteral("00kMultiMasterEffectParam16/kTypeIndex"), 0);
        page->masterEffectPanel()->typeChange();
        EXPECT_FALSE(page->masterEffectPanel()->addOnEditorWidget());
        EXPECT_TRUE(page->grab().save(dir + QStringLiteral("effect_master_fx_eq_knobs_%1.png").arg(mode)));
        EffectTestKit::write(offline.api, QStringLiteral("00kMultiMasterEffectParam16/kTypeIndex"), 2);
        page->masterEffectPanel()->typeChange();
        EXPECT_TRUE(page->masterEffectPanel()->addOnEditorWidget());
        // Puts the pointer in a gain knob, so the picture also shows band 2 lit with its green
        // marker.
        enter(page->midGain);
        EXPECT_TRUE(page->grab().save(dir + QStringLiteral("effect_master_fx_eq_editor_%1.png").arg(mode)));
        // Clears the focus, so the knob picture of the next mode is taken with no band lit.
        leave(page->midGain);
    }
}
#endif

} // namespace MasterEffectEqPageTest
