// The filter type and filter envelope page: its layout by filter type and voice type, the stacking of the
// envelope graphs, the key-follow wiring, its two target sets, and the page bound on the simulated
// instrument (the edit road, values from the instrument, renders, bad values).

#include <QEnterEvent>
#include <QFile>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <climits>

#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "pages/ElementFilterTypeFEG.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/EnvelopeEdit.h"
#include "widgets/Fader.h"
#include "widgets/FilterEdit.h"
#include "widgets/LabelDisplay.h"
#include "widgets/LineGraphs.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"

namespace ElementFilterTypeFEGTest
{

// Written out in full, since the harness calls take the whole address and not the short form used
// in the form test's rows.
const QString kCutoff = QStringLiteral("FCkVoiceElementParam8/kFilterCutoffFrequency");
const QString kFilterType = QStringLiteral("FCkVoiceElementParam8/kFilterType");

// Delivers the event straight to the widget, so no real pointer is needed. sendEvent() returns
// after the widget has handled it, and the tests can read the spotlight on the next line.
void enter(QWidget* w)
{
    // The three points are the local, the scene and the global position; the tests look at which
    // widget was entered, not where.
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &event);
}

// The counterpart of enter(). A leave event carries no position, so a plain QEvent will do.
void leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// The groups of the filter section, as the page's layout rules name them.
struct Groups
{
    // Sorts the page's widgets into the groups that appear and vanish together. The vectors only
    // point at the widgets, so a Groups object must not outlive its page.
    explicit Groups(ElementFilterTypeFEG& p)
        : typePopup{p.filterType}, cutoff{p.filterCutoff, p.textCutoffFrequency, p.filterCutoffVeloSense,
                                          p.textFilterCutoffVelocitySensitivity},
          distance{p.filterDistance, p.textFilterDistance}, resonance{p.filterResonance,
                                                                      p.textFilterResonance},
          resonanceSensitivityAndKeyFollow{p.filterResonanceVeloSensitivity,
                                           p.textFilterResonanceVeloSensitivity, p.cutoffkeyFollowGraph,
                                           p.textCutoffKeyFollowSensitivity, p.cutoffKeyFollowSens},
          gain{p.filterGain, p.textFilterGain}, highPass{p.hpfCutoffFrequency, p.textHpfCutoff},
          highPassKeyFollow{p.hpfkeyFollowGraph, p.hpfkeyFollow, p.textHpfCutoffKeyFollowSensitivity},
          envelope{p.FEGFrame}
    {
    }
    // The order here is the order of the digits in layoutOf() and in LayoutCase::groups; a group
    // added or moved has to change in all three.
    std::vector<QWidget*> typePopup, cutoff, distance, resonance, resonanceSensitivityAndKeyFollow, gain,
        highPass, highPassKeyFollow, envelope;
};

// "1" shown, "0" hidden, per group in the order of Groups; empty when the widgets of a group disagree.
std::string shown(const std::vector<QWidget*>& group)
{
    int visible = 0;
    // isHidden() asks for the widget's own hidden flag. The page is not shown in the layout test,
    // so isVisible() would be false for all of them, and children of a hidden frame do not count
    // as hidden themselves.
    for (QWidget* w : group)
        visible += w->isHidden() ? 0 : 1;
    if (visible == 0)
        return "0";
    // A group that is only partly shown gives "?", which stands in no row of kLayouts, so the
    // comparison fails at that digit.
    return visible == static_cast<int>(group.size()) ? "1" : "?";
}

// Nine characters, one per group. "110111001" reads: pop-up and cutoff shown, distance hidden,
// resonance, its sensitivity and gain shown, both high-pass groups hidden, filter envelope shown.
std::string layoutOf(ElementFilterTypeFEG& page)
{
    const Groups g(page);
    return shown(g.typePopup) + shown(g.cutoff) + shown(g.distance) + shown(g.resonance) +
           shown(g.resonanceSensitivityAndKeyFollow) + shown(g.gain) + shown(g.highPass) +
           shown(g.highPassKeyFollow) + shown(g.envelope);
}

// One voice type and filter type with what the page must show for them.
struct LayoutCase
{
    bool drum;
    int type;
    // type pop-up, cutoff, distance, resonance, resonance sensitivity and cutoff key follow, gain, high-pass
    // cutoff, high-pass key follow, filter envelope
    const char* groups;
    // The text of the resonanseWidth label, "Width" for type 9 and "Resonance" in the other rows.
    const char* caption;
    int graphType;
    // The number of points on the filter graph: two where the distance has its own handle (13 and
    // 17), none for 18 and for the values outside the types.
    int handles;
};

// Types 4 and 5 bring in the high-pass groups, and 5 drops the resonance dial but keeps its
// sensitivity. The numbers 19 and -1 hide nothing. A drum voice has one layout whatever the type:
// cutoff, resonance and high-pass cutoff, with the graph at type 0.
const LayoutCase kLayouts[] = {
    {false, 0, "110111001", "Resonance", 0, 1},   {false, 3, "110111001", "Resonance", 3, 1},
    {false, 6, "110111001", "Resonance", 6, 1},   {false, 12, "110111001", "Resonance", 12, 1},
    {false, 4, "110111111", "Resonance", 4, 1},   {false, 5, "110011111", "Resonance", 5, 1},
    {false, 9, "110111001", "Width", 9, 1},       {false, 13, "111111001", "Resonance", 13, 2},
    {false, 17, "111111001", "Resonance", 17, 2}, {false, 18, "100001001", "Resonance", 18, 0},
    {false, 19, "111111111", "Resonance", 19, 0}, {false, -1, "111111111", "Resonance", -1, 0},
    {true, 9, "010100100", "Resonance", 0, 1},    {true, 18, "010100100", "Resonance", 0, 1},
    {true, -1, "010100100", "Resonance", 0, 1},
};

class ElementFilterTypeFEGTest : public ::testing::Test
{
protected:
    // The page is built on the address of host, so host has to be declared before it.
    ElementFilterTypeFEGTest() : page(&host)
    {
        // Unbound, the pop-up (and its spin part, which it keeps in step) takes any number the test gives.
        page.filterType->setRange(-1, 25);
        // A slider holds its value inside its range, so without this the spin part could not
        // follow the -1 and 19 of kLayouts.
        for (QAbstractSlider* spin : page.filterType->findChildren<QAbstractSlider*>())
            spin->setRange(-1, 25);
    }
    PagesTestSupport::FakePageHost host;
    ElementFilterTypeFEG page;
};

TEST_F(ElementFilterTypeFEGTest, TheFilterTypeAndTheVoiceTypeLayOutTheFilterSection)
{
    // One page goes through all the rows, so each row also proves that the layout before it was
    // undone. Neighbouring rows have different types, which makes each setValue() after the first
    // a real change; keep it so when adding rows.
    for (const LayoutCase& c : kLayouts)
    {
        SCOPED_TRACE(testing::Message() << (c.drum ? "drum " : "normal ") << c.type);
        page.setVoiceType(c.drum);
        page.filterType->setValue(c.type); // the pop-up's change re-lays the page by itself
        EXPECT_EQ(c.groups, layoutOf(page));
        EXPECT_EQ(QString::fromLatin1(c.caption), page.resonanseWidth->normalText());
        EXPECT_EQ(c.graphType, page.filterGraph->type());
        EXPECT_EQ(c.handles, page.filterGraph->points().size());
        // These belong to no group and must keep their own flag clear in all rows. That holds for
        // drum voices too: there FEGFrame is hidden, not the envelopes inside it.
        for (QWidget* w : std::initializer_list<QWidget*>{page.resonanseWidth, page.filterGraph,
                                                          page.voiceAmplitude, page.pitchEG, page.filterEG})
            EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    }
}

TEST_F(ElementFilterTypeFEGTest, SwitchingTheTypeFromWidthToADualFilterTurnsTheCaptionAndShowsTheDistance)
{
    page.setVoiceType(false);
    page.filterType->setValue(9);
    ASSERT_EQ(QStringLiteral("Width"), page.resonanseWidth->normalText());
    // Makes sure that the distance starts out hidden, or finding it shown after type 13 would
    // prove nothing.
    ASSERT_TRUE(page.filterDistance->isHidden());
    page.filterType->setValue(13);
    EXPECT_EQ(QStringLiteral("Resonance"), page.resonanseWidth->normalText());
    EXPECT_FALSE(page.filterDistance->isHidden());
    EXPECT_FALSE(page.textFilterDistance->isHidden());
}

// The form makes the three envelopes siblings in FEGFrame; the page nests them, pitch in amplitude
// and filter in pitch. Qt draws a child over its parent, so the filter envelope comes out on top.
TEST_F(ElementFilterTypeFEGTest, TheThreeEnvelopesShareOneAreaWithTheFilterEnvelopeOnTop)
{
    EXPECT_EQ(page.FEGFrame, page.voiceAmplitude->parentWidget());
    EXPECT_EQ(QPoint(17, 22), page.voiceAmplitude->pos());
    EXPECT_EQ(page.voiceAmplitude, page.pitchEG->parentWidget());
    // Positions count from the parent, so 0, 0 inside voiceAmplitude is the same spot as 17, 22 in
    // FEGFrame.
    EXPECT_EQ(QPoint(0, 0), page.pitchEG->pos());
    EXPECT_EQ(page.pitchEG, page.filterEG->parentWidget());
    EXPECT_EQ(QPoint(0, 0), page.filterEG->pos());
    page.filterType->setValue(4);
    // Changing the type lays the page out again; the filter envelope must still be the last child,
    // which is the topmost one, afterwards.
    EXPECT_EQ(page.filterEG, page.pitchEG->children().last());
}

TEST_F(ElementFilterTypeFEGTest, KeyFollowFadersDriveTheirGraphs)
{
    // Which fader moves which graph, and whether it sets the centre or the sensitivity. The time
    // graph appears twice because two faders drive it, one for each property.
    struct Wire
    {
        CFader* fader;
        CFollow* graph;
        bool centre;
    };
    const Wire wires[] = {
        {page.cutoffKeyFollowSens, page.cutoffkeyFollowGraph, false},
        {page.hpfkeyFollow, page.hpfkeyFollowGraph, false},
        {page.timeKeyFollowSens, page.timeFollowGraph, false},
        {page.timeCenterKey, page.timeFollowGraph, true},
    };
    for (const Wire& wire : wires)
    {
        SCOPED_TRACE(wire.fader->objectName().toStdString());
        // Starts at -1, so the assertion after the move fails if the fader emitted nothing.
        int position = -1;
        const auto seen =
            QObject::connect(wire.fader, &CFader::changePos, [&position](int p) { position = p; });
        // A third of the range gives a position off the zero end, which the assertion below needs.
        wire.fader->setValue(wire.fader->maxValue() / 3);
        // The lambda writes to the local variable position, so the connection has to go before
        // that variable does at the end of the round.
        QObject::disconnect(seen);
        ASSERT_GT(position, 0);
        // The graph is compared with the position the fader emitted, which need not equal the
        // fader's value.
        EXPECT_EQ(position, wire.centre ? wire.graph->centerPosition() : wire.graph->sensitivity());
    }
}

TEST_F(ElementFilterTypeFEGTest, EachControlLightsItsHandleOnItsOwnGraphOnly)
{
    // Cutoff and resonance share handle 0 of the filter graph, and the distance has handle 1. On
    // the envelope a stage's time and level share a handle: hold 0, attack 1, first decay 2,
    // second decay 3, release 4.
    const std::vector<std::tuple<QWidget*, CGraphEdit*, int>> rows = {
        {page.filterCutoff, page.filterGraph, 0},    {page.textCutoffFrequency, page.filterGraph, 0},
        {page.filterResonance, page.filterGraph, 0}, {page.textFilterResonance, page.filterGraph, 0},
        {page.filterDistance, page.filterGraph, 1},  {page.textFilterDistance, page.filterGraph, 1},
        {page.fegHoldTime, page.filterEG, 0},        {page.textFegHoldLevel, page.filterEG, 0},
        {page.fegAttackLevel, page.filterEG, 1},     {page.textAttackTime, page.filterEG, 1},
        {page.fegDecay1Time, page.filterEG, 2},      {page.textFegDecay1Level, page.filterEG, 2},
        {page.fegDecay2Level, page.filterEG, 3},     {page.textDecay2Time, page.filterEG, 3},
        {page.fegReleaseTime, page.filterEG, 4},     {page.textFegReleaseLevel, page.filterEG, 4},
    };
    for (const auto& [widget, graph, index] : rows)
    {
        SCOPED_TRACE(widget->objectName().toStdString());
        // The two graphs are of different classes, so one side is cast to the common base to give
        // the conditional a type.
        CGraphEdit* other =
            graph == page.filterGraph ? static_cast<CGraphEdit*>(page.filterEG) : page.filterGraph;
        enter(widget);
        EXPECT_EQ(index, graph->spotlight());
        // A spotlight of -1 means that no handle is lit.
        EXPECT_EQ(-1, other->spotlight());
        leave(widget);
        EXPECT_EQ(-1, graph->spotlight());
    }
    // Controls outside the sets light nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{page.filterGain, page.hpfCutoffFrequency, page.fegDepth,
                                                      page.textTimeKeyFollowSensitivity})
    {
        enter(w);
        EXPECT_EQ(-1, page.filterGraph->spotlight());
        EXPECT_EQ(-1, page.filterEG->spotlight());
        leave(w);
    }
}

TEST_F(ElementFilterTypeFEGTest, AnOpenEnvelopePopupAndTheCutoffUnderThePointerLightBothGraphs)
{
    enter(page.textFilterDistance);
    EXPECT_EQ(1, page.filterGraph->spotlight());
    EXPECT_EQ(-1, page.filterEG->spotlight());
    leave(page.textFilterDistance);

    // The signal is emitted by hand, so this checks the page's reaction alone, without opening a
    // pop-up.
    emit page.fegDecay2Level->popupOpened(page.fegDecay2Level);
    enter(page.filterCutoff);
    EXPECT_EQ(3, page.filterEG->spotlight());
    EXPECT_EQ(0, page.filterGraph->spotlight());
    emit page.fegDecay2Level->popupClosed(page.fegDecay2Level);
    // Closing puts out the envelope's light only; the pointer is still on the cutoff, so the
    // filter graph keeps handle 0.
    EXPECT_EQ(-1, page.filterEG->spotlight());
    EXPECT_EQ(0, page.filterGraph->spotlight());
}

// A page shown as in the given mode without the instrument changing its mode (a mode change of the rig
// outlives the test).
template <class Page> class ModeShown : public Page
{
public:
    using Page::Page;
    // Sets the page's own mode flag and lays it out again. The base class depends on the template
    // parameter, so its members are reached through this->.
    void showAs(bool voice)
    {
        this->voiceMode = voice;
        this->widgetShowHide();
    }
};

// The same rule as in the test before, but with the pop-up opened by a real mouse press on the
// dial.
TEST_F(ElementFilterTypeFEGTest, APressedEnvelopeKnobAndTheCutoffUnderThePointerLightBothGraphs)
{
    // Type 0 is a layout in which the cutoff dial is shown.
    page.filterType->setValue(0);
    page.show();
    // The middle of a dial 31 pixels wide and high.
    const QPoint middle(15, 15);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(middle),
                      QPointF(page.fegDecay2Level->mapToGlobal(middle)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(page.fegDecay2Level, &press);
    ASSERT_TRUE(page.fegDecay2Level->isOpen());
    EXPECT_EQ(3, page.filterEG->spotlight());
    enter(page.filterCutoff);
    // The pointer entering another control must not take the light from the knob whose pop-up is
    // open.
    EXPECT_EQ(3, page.filterEG->spotlight());
    EXPECT_EQ(0, page.filterGraph->spotlight());
    leave(page.filterCutoff);
    // Closes the pop-up. The pointer has already left the cutoff, so both graphs must be dark
    // after this.
    page.fegDecay2Level->popupAction(false);
    EXPECT_EQ(-1, page.filterEG->spotlight());
    EXPECT_EQ(-1, page.filterGraph->spotlight());
}

// --- bound on the simulated instrument --------------------------------------------------------------------

class ElementFilterTypeFEGOnlineTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(PageKit::OnlineRig::available()); }
    // The rig lives across tests: part 5's voice type, which the renders switch, is switched back.
    void TearDown() override
    {
        // TearDown() runs even when SetUp() has failed, so the rig is asked for again before it is
        // used.
        if (PageKit::OnlineRig::available())
            kit.setDrumVoice(nullptr, 5, false);
    }
    PageKit::PageHarness kit;
};

TEST_F(ElementFilterTypeFEGOnlineTest, EveryAddressResolvesAndEveryFontIsInstalled)
{
    auto* page = kit.open<ElementFilterTypeFEG>(3, 2);
    // Compared with an empty list instead of testing for emptiness, so a failure prints the
    // addresses in question.
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(page));
}

TEST_F(ElementFilterTypeFEGOnlineTest, ACutoffTurnOnPart3Element2ReachesTheInstrumentForThatElementOnly)
{
    // The same start value goes to the bound element, its neighbour and another part, so any
    // change elsewhere shows as a number other than 60.
    kit.write(kCutoff, 3, 2, 60);
    kit.write(kCutoff, 3, 1, 60);
    kit.write(kCutoff, 2, 2, 60);
    auto* page = kit.open<ElementFilterTypeFEG>(3, 2);
    // Comes after the writes and the opening of the page, so that only the drag's own sends are
    // left to look at.
    PageKit::OnlineRig::instance().clearSends();

    ASSERT_TRUE(kit.edit(page->filterCutoff, PageKit::Edit::drag(8)));
    // The size of the step is left open: the value must differ from 60 and be the one the
    // instrument received.
    const int after = kit.editorValue(kCutoff, 3, 2);
    EXPECT_NE(60, after);
    EXPECT_TRUE(kit.expectWrite(kCutoff, 3, 2, after));
    EXPECT_EQ(60, kit.editorValue(kCutoff, 3, 1));
    EXPECT_EQ(60, kit.editorValue(kCutoff, 2, 2));
    // Editor and instrument are both asked, as a stray write could reach one and not the other.
    EXPECT_EQ(60, kit.instrumentValue(kCutoff, 3, 1));
    EXPECT_EQ(60, kit.instrumentValue(kCutoff, 2, 2));
}

TEST_F(ElementFilterTypeFEGOnlineTest, ACutoffFromTheInstrumentShowsOnDialAndField)
{
    auto* page = kit.open<ElementFilterTypeFEG>(3, 2);
    ASSERT_TRUE(kit.fromInstrument(kCutoff, 3, 2, 111));
    EXPECT_EQ(111, page->filterCutoff->value());
    EXPECT_EQ(111, page->textCutoffFrequency->value());
    // Another element's value does not reach this page.
    ASSERT_TRUE(kit.fromInstrument(kCutoff, 3, 1, 20));
    EXPECT_EQ(111, page->filterCutoff->value());
}

TEST_F(ElementFilterTypeFEGOnlineTest, AFilterTypeFromTheInstrumentReLaysThePage)
{
    // Written before the page opens, so it starts in the layout of type 0, with the high-pass
    // cutoff hidden.
    kit.write(kFilterType, 3, 2, 0);
    auto* page = kit.open<ElementFilterTypeFEG>(3, 2);
    ASSERT_TRUE(page->hpfCutoffFrequency->isHidden());
    // The low-pass 12 (the instrument's code and the editor's value agree up to the band pass 12D).
    ASSERT_TRUE(kit.fromInstrument(kFilterType, 3, 2, 4));
    EXPECT_FALSE(page->hpfCutoffFrequency->isHidden());
    EXPECT_FALSE(page->filterResonance->isHidden());
    EXPECT_EQ(4, page->filterGraph->type());
    ASSERT_TRUE(kit.fromInstrument(kFilterType, 3, 2, 5));
    // Type 5 takes the resonance dial away, yet the caption keeps the word "Resonance", as in the
    // row for 5 in kLayouts.
    EXPECT_TRUE(page->filterResonance->isHidden());
    EXPECT_EQ(QStringLiteral("Resonance"), page->resonanseWidth->normalText());
}

TEST_F(ElementFilterTypeFEGOnlineTest, ATypeBeyondTheLastIsHeldAtThruAndLaidOutAsThru)
{
    auto* page = kit.open<ElementFilterTypeFEG>(3, 2);
    kit.write(kFilterType, 3, 2, 19);
    // Bound to the instrument, the pop-up has its real range and 19 is held at 18. The unbound
    // fixture widens that range, which is why kLayouts can have a row for 19.
    EXPECT_EQ(18, page->filterType->value());
    EXPECT_EQ(18, page->filterGraph->type());
    // Cutoff hidden and gain shown is the layout of type 18; an unknown type would show both.
    EXPECT_TRUE(page->filterCutoff->isHidden());
    EXPECT_FALSE(page->filterGain->isHidden());
}

TEST_F(ElementFilterTypeFEGOnlineTest, RendersNormalAndDrumInVoiceAndMultiMode)
{
    // With type 13 the normal layout includes the distance controls and a second handle, so these
    // get drawn as well.
    kit.write(kFilterType, 5, 2, 13);
    for (const bool voice : {true, false})
    {
        for (const bool drum : {false, true})
        {
            auto* page = kit.open<ModeShown<ElementFilterTypeFEG>>(5, 2, drum);
            // The mode is set on the page alone, after it has been opened and bound, and before
            // the render that has to show it.
            page->showAs(voice);
            const QString name = QStringLiteral("page_filter_%1_%2")
                                     .arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                          voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            const QString path = kit.render(page, name);
            ASSERT_FALSE(path.isEmpty()) << name.toStdString();
            EXPECT_TRUE(QFile::exists(path));
            // The filter envelope's frame must be hidden for a drum voice and shown for a normal
            // one, in both modes.
            EXPECT_EQ(drum, page->FEGFrame->isHidden());
        }
    }
}

} // namespace ElementFilterTypeFEGTest
