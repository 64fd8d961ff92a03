// The part common general and LFO pages on the product memory API offline: the handle markers and their
// records, the visibility rules of both pages, the micro tuning pop-up and name, the paste exclusions, and
// values outside their ranges fed to the pages.

#include <QAbstractSlider>
#include <QEnterEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "pages/HandleInfo.h"
#include "pages/HandleMarker.h"
#include "pages/PartCommonGeneral.h"
#include "pages/PartCommonLFO.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/CommonLFO.h"
#include "widgets/EqCurveVariants.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/TwinSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonPagesTest
{

// Delivers a synthetic enter straight to the widget. sendEvent returns only after the event
// filters and the widget have handled it, so a test can check the page on the next line without
// running an event loop or moving a real cursor.
void enter(QWidget* w)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &event);
}

// Counterpart of enter(). Qt has no event class of its own for leaving, so a plain QEvent with the
// Leave type is what a filter gets to see.
void leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// Every pixel of the picture has the colour.
bool solid(const QPixmap& picture, const QColor& colour)
{
    // Converted once before the loops, since single pixels can be read from a QImage but not from
    // a QPixmap.
    const QImage image = picture.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    // A null image has no rows, so the loops find nothing to object to. This check keeps an empty
    // picture from passing as solid.
    return !image.isNull();
}

// A page shown as in the given mode without a memory API.
template <class Page> class Shown : public Page
{
public:
    using Page::Page;
    // Puts an unbound page in a given state. The mode is a bare member assignment, so it has to
    // come first: the setVoiceType() call after it is what makes the page lay itself out for both
    // values.
    void showAs(bool voice, bool drum)
    {
        this->voiceMode = voice;
        this->setVoiceType(drum);
    }
};

// Unbound, the pop-up (and its spin part) takes any number the test gives.
void openRange(QAbstractSlider* popup)
{
    // QAbstractSlider::setValue() clamps to the range, so without this a test value such as -5 or
    // 200 would be pulled back to a legal one and the page's handling of stray values would never
    // run. Values from -10 to 300 now pass unchanged.
    popup->setRange(-10, 300);
    // findChildren() searches all levels below the pop-up, so nested sliders are widened too and
    // cannot narrow the value again.
    for (QAbstractSlider* spin : popup->findChildren<QAbstractSlider*>())
        spin->setRange(-10, 300);
}

// --- the marker record and table ---------------------------------------------------------------------------

TEST(HandleInfo, ADefaultRecordStandsForNoHandleWithAnEmptyPicture)
{
    const HandleInfo none;
    // -1 is also what the curves report as their spotlight when nothing is lit, so a default
    // record can never be taken for handle 0.
    EXPECT_EQ(-1, none.state);
    EXPECT_EQ(QPoint(0, 0), none.point);
    EXPECT_EQ(QSize(0, 0), none.size);
    EXPECT_EQ(0, none.color.alpha());
    EXPECT_TRUE(none.pixmap.isNull());
}

TEST(HandleInfo, ARecordIsASolidSquareOfItsColourAndCopiesShareIt)
{
    const HandleInfo red(QPoint(304, 302), QSize(5, 5), QColor(255, 0, 0), 0);
    EXPECT_EQ(QSize(5, 5), red.pixmap.size());
    EXPECT_TRUE(solid(red.pixmap, QColor(255, 0, 0)));
    const HandleInfo copy(red);
    EXPECT_EQ(0, copy.state);
    EXPECT_EQ(QPoint(304, 302), copy.point);
    EXPECT_EQ(QColor(255, 0, 0), copy.color);
    // Equal cache keys mean that both pixmaps refer to the same pixel data, so copying a record
    // does not paint a second square.
    EXPECT_EQ(red.pixmap.cacheKey(), copy.pixmap.cacheKey());
}

// Kept outside the builder because HandleTable is given a bare function. The test resets it first,
// so a repeated run in the same process starts from zero again.
int builds = 0;
QList<HandleInfo> countedTable()
{
    ++builds;
    return {HandleInfo(QPoint(1, 2), QSize(5, 5), QColor(0, 0, 255), 0)};
}

TEST(HandleTable, IsBuiltOnFirstUseOnlyAndOnce)
{
    // The test program links the add-on and starts before its application exists: tables made at load
    // would have ended it there. A table is built when a page first asks for it.
    builds = 0;
    // Constructing the table only stores the builder. The two checks below fail if the constructor
    // ever calls it.
    HandleTable table(&countedTable);
    EXPECT_FALSE(table.isBuilt());
    EXPECT_EQ(0, builds);
    // The first records() call builds the list and the second, on the next line, must reuse it.
    // The macros evaluate their arguments once, so exactly two calls are made against one expected
    // build.
    ASSERT_EQ(1, table.records().size());
    EXPECT_EQ(1, table.records().size());
    EXPECT_EQ(1, builds);
    EXPECT_EQ(QPoint(1, 2), table.records().first().point);
}

// The position of a record in the list must equal its state, because a band number is used to pick
// the marker: band 1 gives record 1, the green square at (375, 302).
TEST(HandleTable, TheGeneralPagesTableHoldsRedGreenPurpleInStateOrder)
{
    const QList<HandleInfo>& records = PartCommonGeneral::handleInfoArray().records();
    ASSERT_EQ(3, records.size());
    const struct
    {
        QPoint point;
        QColor colour;
    } expected[3] = {
        {{304, 302}, QColor(255, 0, 0)}, {{375, 302}, QColor(0, 255, 0)}, {{446, 302}, QColor(204, 0, 255)}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(i, records[i].state);
        EXPECT_EQ(expected[i].point, records[i].point);
        EXPECT_EQ(QSize(5, 5), records[i].size);
        EXPECT_TRUE(solid(records[i].pixmap, expected[i].colour));
    }
}

// --- the general page's markers ----------------------------------------------------------------------------

class GeneralMarkers : public ::testing::Test
{
protected:
    // Each test gets a fresh page with no parent and no memory API. The page is never shown on
    // screen.
    GeneralMarkers() : page(nullptr) {}
    // Uses isHidden(), which reports the widget's own hidden flag. isVisible() would be false
    // throughout, since the page itself is never shown.
    bool markerShown() const { return !page.markerElement()->isHidden(); }
    QPoint markerAt() const { return page.markerElement()->geometry().topLeft(); }
    PartCommonGeneral page;
};

// Follows one hover from start to end: the marker is hidden at first, entering the knob lights
// band 1 and places the marker, and leaving undoes both.
TEST_F(GeneralMarkers, EnteringMidQLightsBand1AndAGreenMarkerBesideTheMidColumn)
{
    ASSERT_FALSE(markerShown());
    enter(page.dialMidQ);
    EXPECT_EQ(1, page.c3BandEqCurve->spotlight());
    ASSERT_TRUE(markerShown());
    EXPECT_EQ(QRect(375, 302, 5, 5), page.markerElement()->geometry());
    EXPECT_TRUE(solid(page.markerElement()->backgroundPixmap(), QColor(0, 255, 0)));
    leave(page.dialMidQ);
    EXPECT_EQ(-1, page.c3BandEqCurve->spotlight());
    EXPECT_FALSE(markerShown());
}

TEST_F(GeneralMarkers, EachEqControlLightsItsBand)
{
    // Both the knob and the text of each EQ value are listed, since each has to be registered with
    // its band separately. Low controls map to 0, mid controls to 1 and high controls to 2.
    const std::vector<std::pair<QWidget*, int>> rows = {
        {page.dialLowFreq, 0},  {page.textLowFreq, 0}, {page.dialLowGain, 0},  {page.textLowGain, 0},
        {page.dialMidFreq, 1},  {page.textMidFreq, 1}, {page.dialMidGain, 1},  {page.textMidGain, 1},
        {page.dialMidQ, 1},     {page.textMidQ, 1},    {page.dialHighFreq, 2}, {page.textHighFreq, 2},
        {page.dialHighGain, 2}, {page.textHighGain, 2}};
    const QPoint points[3] = {{304, 302}, {375, 302}, {446, 302}};
    for (const auto& [widget, band] : rows)
    {
        SCOPED_TRACE(widget->objectName().toStdString());
        enter(widget);
        EXPECT_EQ(band, page.c3BandEqCurve->spotlight());
        EXPECT_EQ(points[band], markerAt());
        EXPECT_TRUE(markerShown());
        // Ends this hover before the next row. Otherwise the earlier widget would still count as
        // entered and the rows would no longer be independent.
        leave(widget);
    }
    // Controls outside the EQ light nothing.
    enter(page.volume);
    EXPECT_EQ(-1, page.c3BandEqCurve->spotlight());
    EXPECT_FALSE(markerShown());
}

TEST_F(GeneralMarkers, ShowStateHandleOutsideTheTableHidesTheMarkerAndLeavesTheSpotlight)
{
    // 3 is the first index past the three records, -1 is the value for no handle, and 100 is far
    // outside.
    for (int state : {3, -1, 100})
    {
        SCOPED_TRACE(state);
        enter(page.dialHighGain);
        ASSERT_TRUE(markerShown());
        page.showStateHandle(state);
        EXPECT_FALSE(markerShown());
        // The marker and the curve's spotlight are driven separately: hiding the marker by a
        // direct call must not disturb band 2, which the hovered knob still holds.
        EXPECT_EQ(2, page.c3BandEqCurve->spotlight());
        leave(page.dialHighGain);
    }
}

// Hovered controls are remembered in the order they were entered, with the latest one deciding.
// With low (0) and then high (2) entered, band 2 is lit; when high is left, band 0 returns along
// with its red marker at (304, 302).
TEST_F(GeneralMarkers, ALaterEnteredKnobWinsAndLeavingItFallsBackToTheEarlierOne)
{
    enter(page.dialLowFreq);
    enter(page.dialHighGain); // the low knob's Leave has not come
    EXPECT_EQ(2, page.c3BandEqCurve->spotlight());
    EXPECT_EQ(QPoint(446, 302), markerAt());
    leave(page.dialHighGain);
    EXPECT_EQ(0, page.c3BandEqCurve->spotlight());
    EXPECT_EQ(QPoint(304, 302), markerAt());
    EXPECT_TRUE(solid(page.markerElement()->backgroundPixmap(), QColor(255, 0, 0)));
}

// An open pop-up outranks whatever is hovered, but hovering is still tracked underneath. Here mid
// (1) stays lit while low is entered and high is entered and left; once the pop-up closes, low (0)
// is the only hover remaining and takes over.
TEST_F(GeneralMarkers, AnOpenPopupWinsOverHoveringUntilItCloses)
{
    emit page.dialMidGain->popupOpened(page.dialMidGain);
    enter(page.dialLowGain);
    enter(page.textHighFreq);
    leave(page.textHighFreq);
    EXPECT_EQ(1, page.c3BandEqCurve->spotlight());
    // A second "opened" adds nothing; "closed" from a knob that is not open changes nothing.
    emit page.dialMidGain->popupOpened(page.dialMidGain);
    emit page.dialHighFreq->popupClosed(page.dialHighFreq);
    EXPECT_EQ(1, page.c3BandEqCurve->spotlight());
    // One close is enough although "opened" was sent twice, so opens are not counted.
    emit page.dialMidGain->popupClosed(page.dialMidGain);
    EXPECT_EQ(0, page.c3BandEqCurve->spotlight());
    EXPECT_EQ(QPoint(304, 302), markerAt());
}

// Hovering over the curve itself only moves the marker. The spotlight and shownHandle() stay at
// -1, because they belong to the knobs and texts. Reporting the same handle twice must not toggle
// the marker off.
TEST_F(GeneralMarkers, TheCurvesOwnHoverShowsAndHidesTheMarkerWithoutASpotlight)
{
    emit page.c3BandEqCurve->mouseOnHandle(2);
    EXPECT_TRUE(markerShown());
    EXPECT_EQ(QPoint(446, 302), markerAt());
    emit page.c3BandEqCurve->mouseOnHandle(2);
    EXPECT_TRUE(markerShown());
    EXPECT_EQ(QRect(446, 302, 5, 5), page.markerElement()->geometry());
    EXPECT_EQ(-1, page.c3BandEqCurve->spotlight());
    EXPECT_EQ(-1, page.shownHandle());
    emit page.c3BandEqCurve->mouseOnHandle(-1);
    EXPECT_FALSE(markerShown());
}

TEST_F(GeneralMarkers, UnregisteredWidgetsOtherObjectsAndNoObjectAreIgnoredAndNoEventIsConsumed)
{
    // The filter is called directly here, which allows arguments that Qt's own event delivery
    // would not produce, such as a null object or a null event.
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QObject plain;
    EXPECT_FALSE(page.eventFilter(nullptr, &event));
    EXPECT_FALSE(page.eventFilter(&plain, &event));
    EXPECT_FALSE(page.eventFilter(page.volume, &event));
    // The filter acts on this enter, as the spotlight check below shows, and still returns false.
    // Returning true would stop the event before the knob itself could handle it.
    EXPECT_FALSE(page.eventFilter(page.dialMidQ, &event));
    EXPECT_EQ(1, page.c3BandEqCurve->spotlight());
    EXPECT_FALSE(page.eventFilter(page.dialMidQ, nullptr));
    // A repeated enter adds nothing: one leave ends it.
    enter(page.dialMidQ);
    leave(page.dialMidQ);
    EXPECT_EQ(-1, page.c3BandEqCurve->spotlight());
    // One call lit the band and one cleared it. The ignored objects, the null event and the
    // repeated enter must not have caused further calls.
    EXPECT_EQ(2, page.eqTargets().spotlightCallCount());
}

// The LFO page shares the hover and pop-up priority rules with the general page but only lights
// its graph. The handles follow the order delay 0, fade-in 1, hold 2, fade-out 3.
TEST(LFOMarkers, HoveringHoldLightsHandle2AndNoMarkerShows)
{
    PartCommonLFO page(nullptr);
    const std::vector<std::pair<QWidget*, int>> rows = {
        {page.lfoDelay, 0}, {page.textDelay, 0}, {page.lfoFadein, 1},  {page.textFadein, 1},
        {page.lfoHold, 2},  {page.textHold, 2},  {page.lfoFadeout, 3}, {page.textFadeout, 3}};
    for (const auto& [widget, handle] : rows)
    {
        SCOPED_TRACE(widget->objectName().toStdString());
        enter(widget);
        EXPECT_EQ(handle, page.lfoGraph->spotlight());
        // Goes through every CExpress on the page rather than one named element, so a marker added
        // under any name would be noticed.
        for (CExpress* element : page.findChildren<CExpress*>())
            EXPECT_TRUE(element->isHidden());
        leave(widget);
        EXPECT_EQ(-1, page.lfoGraph->spotlight());
    }
    // With the fade-in pop-up open (1), entering hold (2) changes nothing until the pop-up closes.
    emit page.lfoFadein->popupOpened(page.lfoFadein);
    enter(page.lfoHold);
    EXPECT_EQ(1, page.lfoGraph->spotlight());
    emit page.lfoFadein->popupClosed(page.lfoFadein);
    EXPECT_EQ(2, page.lfoGraph->spotlight());
}

// --- the general page's layout
// ------------------------------------------------------------------------------

struct GeneralCase
{
    bool voice;
    bool drum;
    int output;
    // dryLevel, choSend and revSend, noteShift, filterSustainLevel, partMode, rcvChannel
    const char* shown;
};

// Turns the page's visibility into a six-character string that can be compared with
// GeneralCase::shown in one step. A widget and its partner that disagree give "?", which matches
// no expected string, so a half-hidden row fails as well.
std::string generalShown(PartCommonGeneral& p)
{
    auto s = [](QWidget* a, QWidget* b) -> std::string
    {
        if (a->isHidden() != b->isHidden())
            return "?";
        return a->isHidden() ? "0" : "1";
    };
    // The send position covers four widgets: three are compared with each other, then s() compares
    // choSend with the fourth, textRevSend. All must agree to yield a digit.
    return s(p.dryLevel, p.textDryLevel) +
           (p.choSend->isHidden() == p.revSend->isHidden() &&
                    p.revSend->isHidden() == p.textChoSend->isHidden()
                ? s(p.choSend, p.textRevSend)
                : std::string("?")) +
           s(p.noteShift, p.textNoteShift) + s(p.filterSustainLevel, p.textFilterSustainLevel) +
           s(p.partMode, p.keyAssign) + s(p.rcvChannel, p.noteVelocityLimit);
}

TEST(GeneralLayout, ModeVoiceTypeAndOutputSelectShowAndHideTheirWidgets)
{
    // In multi mode with a normal voice, outputs 0 and 4 show the dry level and the sends, while
    // other values, including -1 and 200, hide both: "001111". In voice mode the output does not
    // matter, so 0 and 2 both give "011010". A drum voice also loses the filter sustain level and
    // the part mode row, leaving only the sends in voice mode.
    const GeneralCase cases[] = {
        {false, false, 0, "111111"},  {false, false, 4, "111111"},   {false, false, 1, "001111"},
        {false, false, 3, "001111"},  {false, false, 5, "001111"},   {true, false, 0, "011010"},
        {true, false, 2, "011010"},   {true, true, 0, "010000"},     {false, true, 0, "111001"},
        {false, false, -1, "001111"}, {false, false, 200, "001111"},
    };
    Shown<PartCommonGeneral> page(nullptr);
    openRange(page.outputSelect);
    for (const GeneralCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.voice ? "voice " : "multi ") << (c.drum ? "drum " : "normal ") << c.output);
        page.outputSelect->setValue(c.output); // its change re-applies the rules by itself
        page.showAs(c.voice, c.drum);
        EXPECT_EQ(c.shown, generalShown(page));
    }
}

// Checks both directions: the first list must be hidden and the second must stay, so a rule that
// simply hid too much would fail too.
TEST(GeneralLayout, ADrumVoiceInVoiceModeHidesTheFirstTwoRowsAndItsPortamento)
{
    Shown<PartCommonGeneral> page(nullptr);
    page.showAs(true, true);
    for (QWidget* w : std::initializer_list<QWidget*>{
             page.partMode, page.keyAssign, page.microTuning, page.labelMicroTuningName, page.portamentSwitch,
             page.portamentTimeSlopeText, page.filterDepth, page.rcvChannel, page.arpPlayOnly, page.detune})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    for (QWidget* w :
         std::initializer_list<QWidget*>{page.voiceNameEdit, page.aegAttackTime, page.filterCutoff,
                                         page.volume, page.c3BandEqCurve, page.choSend})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
}

TEST(GeneralForm, TheCurveIsBand3EqualizerAndTheVelocityTextsAreCrossed)
{
    PartCommonGeneral page(nullptr);
    EXPECT_EQ(QStringLiteral("band3Equalizer"), page.c3BandEqCurve->objectName());
    EXPECT_EQ(QStringLiteral("FEkMultiPartParam8/kVelocityLimitLow"),
              page.textVelocityLimitHigh->namedAddress());
    EXPECT_EQ(QStringLiteral("FEkMultiPartParam8/kVelocityLimitHigh"),
              page.textVelocityLimitLow->namedAddress());
    EXPECT_EQ(QStringLiteral("FEkMultiPartEqParam8/kEqLowGain"), page.dialLowGain->namedAddress());
    EXPECT_EQ(QStringLiteral("FEkMultiPartEqParam8/kEqLowGain"), page.textLowGain->namedAddress());
    // The addresses are compared as one string, so their order and the semicolons between them are
    // fixed as well. The mid resonance comes first, ahead of the low band.
    EXPECT_EQ(QStringLiteral("FEkMultiPartEqParam8/kEqMidResonance;FEkMultiPartEqParam8/kEqLowFrequency;"
                             "FEkMultiPartEqParam8/kEqLowGain;FEkMultiPartEqParam8/kEqMidFrequency;"
                             "FEkMultiPartEqParam8/kEqMidGain;FEkMultiPartEqParam8/kEqHighFrequency;"
                             "FEkMultiPartEqParam8/kEqHighGain"),
              page.c3BandEqCurve->namedAddressList());
    EXPECT_EQ(QStringLiteral("FEkMultiPartParam8/kPitchBendRangeUpper"), page.pitchBend->namedAddress());
    EXPECT_EQ(QStringLiteral("FEkMultiPartParam8/kPitchBendRangeLower"), page.pitchBend->lowAddress());
    EXPECT_EQ(QString(QChar(0xFB02)), page.category1->trimLabel());
}

TEST(GeneralForm, APasteAcrossModesLeavesTheThirteenMultiAddressesInOrder)
{
    PartCommonGeneral page(nullptr);
    const QList<QString> expected = {"FEkMultiPartParam8/kReceiveChannel",
                                     "FEkMultiPartParam8/kVoiceToArpTypeSwitch",
                                     "FEkMultiPartParam8/kOutputSelect",
                                     "FEkMultiPartParam8/kVoicePanOnOff",
                                     "FEkMultiPartParam8/kVelocitySenseDepth",
                                     "FEkMultiPartParam8/kVelocitySenseOffset",
                                     "FEkMultiPartParam8/kNoteLimitLow",
                                     "FEkMultiPartParam8/kNoteLimitHigh",
                                     "FEkMultiPartParam8/kVelocityLimitLow",
                                     "FEkMultiPartParam8/kVelocityLimitHigh",
                                     "FEkMultiPartParam8/kDetune",
                                     "FEkMultiPartParam8/kFegSustainLevel",
                                     "FEkMultiPartParam8/kDryLevel"};
    // List equality also compares positions, so reordering the page's list fails here even if the
    // same thirteen addresses remain.
    EXPECT_EQ(expected, page.excludeDiffModeCopyParameterList());
    EXPECT_TRUE(page.excludeCopyParameterList().isEmpty());
}

// --- the general page bound to the memory API
// ---------------------------------------------------------------

class GeneralBound : public ::testing::Test
{
protected:
    // The page is initialized with the API before a part and a voice type are chosen, so those
    // calls already work on a bound page. Tests start from part 2 with a normal voice.
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new PagesTestSupport::SpyMemAPI;
        // The editor object may be absent. When there is one, its dialogs are turned off so that
        // none opens during a test.
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        page = std::make_unique<PartCommonGeneral>(nullptr);
        page->initialize(api);
        page->setPart(2);
        page->setVoiceType(false);
        PagesTestSupport::settle();
    }
    void TearDown() override
    {
        // The page goes first because it was bound to the API. The API is given up through
        // Release() rather than deleted, and the server taken in SetUp is released last.
        page.reset();
        api->Release();
        PagesTestSupport::settle();
        if (server)
            server->release();
    }
    // Writes to whichever part the page shows at that moment, so after setPart(7) the same address
    // goes to part 7. The ASSERT leaves only this helper when an address does not resolve; the
    // calling test continues with a recorded failure.
    void set(const QString& address, int value)
    {
        const PageKit::Resolved at = PageKit::resolve(api, address, page->currentPart(), 0);
        ASSERT_TRUE(at.ok()) << address.toStdString();
        api->write(at.element, at.param, at.channel, value);
        PagesTestSupport::settle();
    }
    // Scales are written as this minimum plus an index into the pop-up's labels, which keeps the
    // tests independent of the lowest raw value.
    int minimum(const QString& address)
    {
        const PageKit::Resolved at = PageKit::resolve(api, address, page->currentPart(), 0);
        return api->MAPI_getIndParamMin(at.element, at.param, at.channel, nullptr);
    }
    CAppServer* server = nullptr;
    PagesTestSupport::SpyMemAPI* api = nullptr;
    std::unique_ptr<PartCommonGeneral> page;
    const QString scale = QStringLiteral("FEkVoiceCommonParam8/kMicroTuningScale");
};

// The list has 21 entries: indices 0 to 12 are the presets and 13 to 20 the user tables, so Pre13
// is at 12 and User1 at 13. Other tests rely on these positions.
TEST_F(GeneralBound, TheScalePopupListsThirteenPresetsThenTheEightUserTables)
{
    QStringList expected;
    for (int k = 1; k <= 13; ++k)
        expected << QStringLiteral("Pre%1").arg(k);
    for (int k = 1; k <= 8; ++k)
        expected << QStringLiteral("User%1").arg(k);
    EXPECT_EQ(expected, page->microTuning->labelList());
    page->setVoiceType(true);
    EXPECT_EQ(QString(), page->microTuning->labels());
}

TEST_F(GeneralBound, TheRootShowsOnlyForScalesWithARoot)
{
    const int equal = minimum(scale);
    set(scale, equal);
    EXPECT_TRUE(page->microTuningRoot->isHidden()) << "Equal";
    EXPECT_EQ(QStringLiteral("Equal"), page->labelMicroTuningName->text());
    set(scale, equal + 4);
    EXPECT_FALSE(page->microTuningRoot->isHidden()) << "Kirnberger";
    EXPECT_EQ(QStringLiteral("Kirnberger"), page->labelMicroTuningName->text());
    set(scale, equal + 3);
    EXPECT_EQ(QStringLiteral("Werckmeist"), page->labelMicroTuningName->text());
    // Covers Equal, the rootless presets 6 to 9, and the first and last user tables at 13 and 20.
    for (int offset : {0, 6, 7, 8, 9, 13, 20})
    {
        set(scale, equal + offset);
        EXPECT_TRUE(page->microTuningRoot->isHidden()) << offset;
    }
    for (int offset : {1, 2, 5, 10, 11, 12})
    {
        set(scale, equal + offset);
        EXPECT_FALSE(page->microTuningRoot->isHidden()) << offset;
    }
    // The loop above ended on scale 12, which has a root, so it is the drum voice alone that hides
    // it here.
    page->setVoiceType(true);
    EXPECT_TRUE(page->microTuningRoot->isHidden());
}

TEST_F(GeneralBound, AScaleOutsideTheRangeHidesTheRoot)
{
    set(scale, minimum(scale) + 4);
    // The root must be showing first, otherwise the checks below could pass without the page
    // reacting.
    ASSERT_FALSE(page->microTuningRoot->isHidden());
    for (int bad : {-1, 21, 127, 255})
    {
        const PageKit::Resolved at = PageKit::resolve(api, scale, page->currentPart(), 0);
        api->write(at.element, at.param, at.channel, bad);
        PagesTestSupport::settle();
        // The memory may hold something other than the number written, so the expectation is
        // worked out from the value read back. A held value 21 above the minimum, for instance, is
        // past the last label and must hide the root.
        const int held = api->read(at.element, at.param, at.channel);
        const int index = held - minimum(scale);
        const bool root = index == 1 || index == 2 || index == 3 || index == 4 || index == 5 || index == 10 ||
                          index == 11 || index == 12;
        EXPECT_EQ(!root, page->microTuningRoot->isHidden()) << bad << " held as " << held;
    }
}

// Index 17 lies four past User1 at index 13, which makes it User5. The name itself comes from the
// table in memory, so the test only requires that it is not empty.
TEST_F(GeneralBound, AUserScaleIsNamedByItsTablesNameAndFollowsItsRenames)
{
    set(scale, minimum(scale) + 17); // User5
    ASSERT_EQ(QStringLiteral("User5"), page->microTuning->labelList().value(17));
    // The name notifier watches table 5's name: element 18 + 5 of the micro tuning block.
    EXPECT_EQ(23, page->nameNotifier()->element);
    EXPECT_FALSE(page->labelMicroTuningName->text().isEmpty());
    // Back to a preset scale: the label shows the scale's own text, the notifier keeps its table.
    set(scale, minimum(scale) + 4);
    EXPECT_EQ(QStringLiteral("Kirnberger"), page->labelMicroTuningName->text());
    EXPECT_EQ(23, page->nameNotifier()->element);
}

TEST_F(GeneralBound, ADrumVoiceEmptiesTheScaleLabelsAndHidesTheNameWithoutChangingIt)
{
    set(scale, minimum(scale) + 4);
    ASSERT_EQ(QStringLiteral("Kirnberger"), page->labelMicroTuningName->text());
    page->setVoiceType(true);
    EXPECT_EQ(QString(), page->microTuning->labels());
    EXPECT_TRUE(page->microTuning->isHidden());
    EXPECT_TRUE(page->labelMicroTuningName->isHidden());
    // The text stays behind the hidden label, so switching back to a normal voice needs only to
    // show it again.
    EXPECT_EQ(QStringLiteral("Kirnberger"), page->labelMicroTuningName->text());
    page->setVoiceType(false);
    EXPECT_EQ(21, page->microTuning->labelList().size());
    EXPECT_FALSE(page->labelMicroTuningName->isHidden());
}

TEST_F(GeneralBound, AnotherPartKeepsTheLabelsAndRebindsTheScaleNotifier)
{
    set(scale, minimum(scale) + 4);
    const QStringList labels = page->microTuning->labelList();
    page->setPart(7);
    PagesTestSupport::settle();
    EXPECT_EQ(labels, page->microTuning->labelList());
    // The notifier's channel is the part number. If it stayed on part 2, the write that follows
    // would go to part 7 and the page would miss it.
    EXPECT_EQ(7, page->scaleNotifier()->channel);
    // The new part's scale reaches the page through the re-bound notifier.
    set(scale, minimum(scale));
    EXPECT_EQ(QStringLiteral("Equal"), page->labelMicroTuningName->text());
    EXPECT_TRUE(page->microTuningRoot->isHidden());
}

TEST_F(GeneralBound, TheBackgroundFollowsTheMode)
{
    // Writing 0 here puts the page in voice mode, as the assertion below confirms; the later write
    // of 5 brings the multi background back. The page must pick up both from the memory without a
    // direct call.
    api->write(220, 1, 0, 0);
    PagesTestSupport::settle();
    ASSERT_TRUE(page->isVoiceMode());
    // Pixmaps are turned into images because QImage can be compared by content.
    EXPECT_EQ(QPixmap(QString::fromLatin1(PartCommonGeneral::VoiceBackground)).toImage(),
              page->backgroundPixmap().toImage());
    EXPECT_TRUE(page->dryLevel->isHidden());
    api->write(220, 1, 0, 5);
    PagesTestSupport::settle();
    EXPECT_EQ(QPixmap(QString::fromLatin1(PartCommonGeneral::MultiBackground)).toImage(),
              page->backgroundPixmap().toImage());
}

// --- the LFO page
// -------------------------------------------------------------------------------------------

class LFOLayout : public ::testing::Test
{
protected:
    // The five pop-ups are widened first so that the tests can feed them stray values. The
    // starting state is multi mode with a normal voice.
    LFOLayout() : page(nullptr)
    {
        openRange(page.lfoTotalStep);
        openRange(page.lfoBox1Destination);
        openRange(page.lfoBox2Destination);
        openRange(page.lfoBox3Destination);
        openRange(page.tempoSpeed);
        // The part tree tells the voice type before the page first shows.
        page.showAs(false, false);
    }
    // Counts the fields but not which ones are shown, so the test below also looks at the fields
    // on either side of the limit.
    int shownSteps() const
    {
        int n = 0;
        for (QWidget* field : page.stepValueFields())
            n += field->isHidden() ? 0 : 1;
        return n;
    }
    Shown<PartCommonLFO> page;
};

TEST_F(LFOLayout, TheStepCountShowsThatManyValueFieldsInStepOrder)
{
    // Index 3 gives 6 steps and index 6 gives 16. Indices without an entry of their own, such as
    // 7, -1 and 200, show all 16. The second {0, 2} follows such a case to prove that fields are
    // hidden again, not only added.
    const std::pair<int, int> cases[] = {{0, 2},  {1, 3},  {2, 4},   {3, 6}, {4, 8},   {5, 12},
                                         {6, 16}, {7, 16}, {-1, 16}, {0, 2}, {200, 16}};
    for (const auto& [index, count] : cases)
    {
        SCOPED_TRACE(index);
        page.lfoTotalStep->setValue(index);
        EXPECT_EQ(count, shownSteps());
        EXPECT_FALSE(page.stepValueFields().at(count - 1)->isHidden());
        // With 16 steps there is no next field, and at(16) would be out of bounds.
        if (count < 16)
        {
            EXPECT_TRUE(page.stepValueFields().at(count)->isHidden());
        }
    }
    page.lfoTotalStep->setValue(0);
    EXPECT_FALSE(page.textUserLFO1->isHidden());
    EXPECT_FALSE(page.textUserLFO2->isHidden());
    EXPECT_TRUE(page.textUserLFO3->isHidden());
}

TEST_F(LFOLayout, AStepFieldWithoutTheMemoryAPIPrintsItsValueAsAWholeNumber)
{
    page.textUserLFO1->setValue(64);
    page.textUserLFO16->setValue(0);
    EXPECT_EQ(QStringLiteral("64"), page.textUserLFO1->displayText());
    EXPECT_EQ(QStringLiteral("0"), page.textUserLFO16->displayText());
}

TEST_F(LFOLayout, AnElementDestinationShowsThatBoxsElementRow)
{
    // The element row appears from 64 upward: 63 hides it and 64 shows it. Values outside the
    // range follow the same comparison, so -5 hides it and 250 shows it. Only box 2 changes, and
    // the rows of boxes 1 and 3 must not follow.
    const std::pair<int, bool> cases[] = {{63, false}, {64, true},  {0, false},
                                          {69, true},  {-5, false}, {250, true}};
    for (const auto& [value, shown] : cases)
    {
        SCOPED_TRACE(value);
        page.lfoBox2Destination->setValue(value);
        EXPECT_EQ(!shown, page.frameLFO2ElementSwMod->isHidden());
        EXPECT_TRUE(page.frameLFO1ElementSwMod->isHidden());
        EXPECT_TRUE(page.frameLFO3ElementSwMod->isHidden());
    }
    page.lfoBox3Destination->setValue(64);
    EXPECT_FALSE(page.frameLFO3ElementSwMod->isHidden());
}

TEST_F(LFOLayout, TempoSyncSwapsTheSpeedKnobsForTheTempoAndSetsTheGraphsInterval)
{
    page.lfoSync->setChecked(false);
    // Unchecking first makes this a real change whatever state the button started in, since a
    // button signals toggling only when its state changes.
    page.lfoSync->setChecked(true);
    EXPECT_FALSE(page.tempoSpeed->isHidden());
    for (QWidget* w : std::initializer_list<QWidget*>{page.lfoSpeed, page.textLFOSpeed, page.randomSpeed,
                                                      page.textRandomSpeed})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // A faster tempo value gives a smaller interval, but not by a fixed ratio: 6 gives 16 and 7
    // gives 10. These are samples from the range; the numbers are exact as floats, so plain
    // equality is enough.
    const std::pair<int, float> cases[] = {{5, 32}, {6, 16}, {7, 10}, {12, 4}, {20, 2}, {24, 1}};
    for (const auto& [speed, interval] : cases)
    {
        page.tempoSpeed->setValue(speed);
        page.showAs(false, false);
        EXPECT_EQ(interval, page.lfoGraph->interval()) << speed;
    }
    // A tempo speed outside 5 to 24 leaves the interval.
    page.tempoSpeed->setValue(25);
    page.showAs(false, false);
    EXPECT_EQ(1.0f, page.lfoGraph->interval());
    page.tempoSpeed->setValue(4);
    page.showAs(false, false);
    EXPECT_EQ(1.0f, page.lfoGraph->interval());

    page.lfoSync->setChecked(false);
    EXPECT_TRUE(page.tempoSpeed->isHidden());
    EXPECT_FALSE(page.lfoSpeed->isHidden());
    EXPECT_FALSE(page.textRandomSpeed->isHidden());
}

TEST_F(LFOLayout, ADrumVoiceShowsOnlyTheBackgroundAndANormalVoiceBringsEverythingBack)
{
    // Sets up something to restore: index 3 means 6 steps, and destination 65 opens the element
    // row of box 1. Both must reappear after the drum voice without being set again.
    page.lfoTotalStep->setValue(3);
    page.lfoBox1Destination->setValue(65);
    page.showAs(false, true);
    EXPECT_TRUE(page.partCommonLFODrum->isHidden());
    // isVisibleTo() takes hidden parents up to the page into account, so this holds even when only
    // a container around the widget was hidden.
    EXPECT_FALSE(page.userLfo->isVisibleTo(&page));
    page.showAs(false, false);
    EXPECT_FALSE(page.partCommonLFODrum->isHidden());
    EXPECT_EQ(6, shownSteps());
    EXPECT_FALSE(page.frameLFO1ElementSwMod->isHidden());
    EXPECT_TRUE(page.frameLFO2ElementSwMod->isHidden());
}

TEST_F(LFOLayout, TemplatesWithoutAMemoryApiDoNothing)
{
    for (COnOffButton* b :
         {page.templateAll0, page.templateAllMinus64, page.templateAll63, page.templateSawup,
          page.templateSawdown, page.templateEvenstep, page.templateOddstep, page.templateRandom})
    {
        // A button that is not checkable keeps no pressed state after a click, so each template
        // can be used repeatedly.
        EXPECT_FALSE(b->isCheckable());
        b->click();
    }
    // The clicks run their handlers at once, so by this point all eight have been through the case
    // without an API, and the slope must still be at zero.
    EXPECT_EQ(0, page.lfoSlope->value());
}

} // namespace PartCommonPagesTest
