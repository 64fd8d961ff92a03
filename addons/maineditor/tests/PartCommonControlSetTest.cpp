// The part common control set page and its form: the widget tree typed from the form's tables, the graph
// types and scale labels of the six sets, which receive and element switches show in each mode and voice
// type, the paste exclusions, and the page bound to the product memory API offline (scales drawn on binding,
// sources beyond the named ones, the source and destination texts refreshed when the controller numbers or
// the insertion effect types change, the background by mode).

#include <QAbstractSlider>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "pages/PartCommonControlSet.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/Fader.h"
#include "widgets/LabelDisplay.h"
#include "widgets/LineGraphs.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonControlSetTest
{

using PageKit::WidgetRow;

// The expected rows state only a width and a height; the corner is (-1, -1) in each of them, so no
// row says where its widget stands.
QRect size(int width, int height)
{
    return QRect(-1, -1, width, height);
}

// Addresses of the receive switches: mp("kReceivePan") gives "FEkMultiPartParam8/kReceivePan". The
// argument is a plain literal, as each switch has its own fixed name.
QString mp(const char* p)
{
    return QStringLiteral("FEkMultiPartParam8/") + QLatin1String(p);
}

// Takes a QString rather than a literal because the callers build the name from the set number,
// such as "kControllerSet3" + "Depth".
QString vc(const QString& p)
{
    return QStringLiteral("FEkVoiceCommonParam8/") + p;
}

// Keeps the texts of the generated object names alive for the rows.
const char* keep(const QString& text)
{
    // The list is static and is never emptied, so a returned pointer stays good for the rest of
    // the run. Each call of controlSetRows adds its names once more.
    static std::vector<QByteArray> names;
    names.push_back(text.toLatin1());
    // The pointer leads into the byte array's own heap block, not into the vector's slot. When the
    // vector grows it moves the arrays but not their text, so the pointers handed out earlier
    // still hold.
    return names.back().constData();
}

// Builds the expected tree as 20 fixed rows (the page frame, 18 switches, the inner frame), then 5
// rows for each of six sets, then 6 more for each set: 20 + 30 + 36 = 86. The page is compared
// with this list, so a widget added to the form needs its row at the matching place.
std::vector<WidgetRow> controlSetRows()
{
    // The two parent names are shared by many rows. The first row names no parent, the switches
    // sit in the receive frame, and the inner frame is a child of that same frame.
    const char* rcv = "partCommonRCVControlSet";
    const char* frame = "controlSetFrame";
    std::vector<WidgetRow> rows = {
        {"partCommonRCVControlSet", "QFrame", size(515, 540), QString()},
        {"programChangebtn", "COnOffButton", size(21, 9), mp("kReceiveProgramChange"), rcv},
        {"bankSelectBtn", "COnOffButton", size(21, 9), mp("kReceiveBankSelect"), rcv},
        {"pitchBandBtn", "COnOffButton", size(21, 9), mp("kReceivePb"), rcv},
        {"chAfterTouchBtn", "COnOffButton", size(21, 9), mp("kReceiveAt"), rcv},
        {"ctrlChangeBtn", "COnOffButton", size(21, 9), mp("kReceiveControlChange"), rcv},
        {"voluceBtn", "COnOffButton", size(21, 9), mp("kReceiveVolumeExpression"), rcv},
        {"panBtn", "COnOffButton", size(21, 9), mp("kReceivePan"), rcv},
        {"mWBtn", "COnOffButton", size(21, 9), mp("kReceiveMw"), rcv},
        {"sustainBtn", "COnOffButton", size(21, 9), mp("kReceiveSustainSostenute"), rcv},
        {"fc1Btn", "COnOffButton", size(21, 9), mp("kReceiveFc1"), rcv},
        {"fc2Btn", "COnOffButton", size(21, 9), mp("kReceiveFc2"), rcv},
        {"fsBtn", "COnOffButton", size(21, 9), mp("kReceiveFs"), rcv},
        {"rBBtn", "COnOffButton", size(21, 9), mp("kReceiveRb"), rcv},
        {"akn1Btn", "COnOffButton", size(21, 9), mp("kReceiveAssignableKnob1"), rcv},
        {"akn2Btn", "COnOffButton", size(21, 9), mp("kReceiveAssignableKnob2"), rcv},
        {"asw1Btn", "COnOffButton", size(21, 9), mp("kReceiveAssignableSwitch1"), rcv},
        {"asw2Btn", "COnOffButton", size(21, 9), mp("kReceiveAssignableSwitch2"), rcv},
        {"bcBtn", "COnOffButton", size(21, 9), mp("kReceiveBc"), rcv},
        {"controlSetFrame", "QFrame", size(490, 410), QString(), rcv},
    };
    // The first pass lists the controls of all six sets before any graph appears, so the two loops
    // cannot be merged without changing the order of the rows.
    for (int n = 1; n <= 6; ++n)
    {
        // For n = 2 this is "kControllerSet2", and the rows below add "Depth", "Source" or
        // "Destination" to it.
        const QString set = QStringLiteral("kControllerSet%1").arg(n);
        rows.push_back({keep(QStringLiteral("controllerSetDepth%1").arg(n)), "CPopupDial", size(23, 23),
                        vc(set + "Depth"), frame});
        rows.push_back({keep(QStringLiteral("controlSource%1").arg(n)), "CVPopup", size(94, 17),
                        vc(set + "Source"), frame});
        rows.push_back({keep(QStringLiteral("controllerSetDestination%1").arg(n)), "CVPopup", size(94, 17),
                        vc(set + "Destination"), frame});
        // Carries the same address as the dial above: dial and text slider are two views of one
        // depth parameter, and the fader in the second loop is the third.
        rows.push_back({keep(QStringLiteral("textControllerSetDepth%1").arg(n)), "CTextSlider", size(34, 10),
                        vc(set + "Depth"), frame});
        // The strip's own proxy takes the first of its eight addresses: element 1's switch.
        rows.push_back({keep(QStringLiteral("elementSW%1").arg(n)), "CPluralButtons", size(208, 15),
                        QStringLiteral("FE00kVoiceElementParam8/kControlBox%1Sw").arg(n), frame});
    }
    // The second pass adds six rows a set: the graph, the label frame with its three labels, and
    // the fader, whose place depends on the set.
    for (int n = 1; n <= 6; ++n)
    {
        const WidgetRow graph = {keep(QStringLiteral("depthGraph%1").arg(n)), "CDepth", size(113, 76),
                                 QString(), frame};
        const WidgetRow fader = {keep(QStringLiteral("controllerSetDepthSlider%1").arg(n)), "CFader",
                                 size(17, 95), vc(QStringLiteral("kControllerSet%1Depth").arg(n)), frame};
        // Kept in a variable because the name is used in two roles, as the frame's own name and as
        // the parent of the three labels.
        const char* labelFrame = keep(QStringLiteral("depthLabelFrame%1").arg(n));
        const std::vector<WidgetRow> labels = {{labelFrame, "QFrame", size(124, 8), QString(), frame},
                                               {keep(QStringLiteral("depthLabelLeft%1").arg(n)),
                                                "CLabelDisplay", size(24, 8), QString(), labelFrame},
                                               {keep(QStringLiteral("depthLabelCenter%1").arg(n)),
                                                "CLabelDisplay", size(24, 8), QString(), labelFrame},
                                               {keep(QStringLiteral("depthLabelRight%1").arg(n)),
                                                "CLabelDisplay", size(24, 8), QString(), labelFrame}};
        rows.push_back(graph);
        // Set 1 makes its fader after its labels, the others before.
        if (n != 1)
            rows.push_back(fader);
        rows.insert(rows.end(), labels.begin(), labels.end());
        if (n == 1)
            rows.push_back(fader);
    }
    return rows;
}

TEST(ControlSetForm, Has86WidgetsInTheirOrderWithTheirParentsAndAddresses)
{
    // No memory API is attached here, so what is compared is the page as its form builds it.
    PartCommonControlSet page(nullptr);
    const std::vector<WidgetRow> rows = controlSetRows();
    ASSERT_EQ(86u, rows.size());
    // The comparison yields a list of texts, and an empty list means agreement. Comparing with an
    // empty QStringList rather than asking for a flag makes a failure print the texts.
    EXPECT_EQ(QStringList(), PageKit::compareWidgetTree(&page, rows));
    EXPECT_EQ(QStringLiteral("PartCommonControlSet"), page.objectName());
    EXPECT_EQ(QSize(515, 540), page.size());
    EXPECT_EQ(Qt::ClickFocus, page.focusPolicy());
    EXPECT_EQ(QStringLiteral("Ferrule font 8"), page.font().family());
    EXPECT_EQ(6, page.font().pointSize());
}

TEST(ControlSetForm, EachSetShowsItsDepthThriceAndSwitchesEightElements)
{
    // Set 2 stands for all six sets in the address checks below; the full rows are covered by the
    // widget tree comparison.
    PartCommonControlSet page(nullptr);
    const QString depth2 = QStringLiteral("FEkVoiceCommonParam8/kControllerSet2Depth");
    EXPECT_EQ(depth2, page.controllerSetDepth2->namedAddress());
    EXPECT_EQ(depth2, page.textControllerSetDepth2->namedAddress());
    EXPECT_EQ(depth2, page.controllerSetDepthSlider2->namedAddress());
    QStringList elements;
    // The element number is padded to two decimal digits, so e = 0 to 7 gives FE00 to FE07. The
    // strip's address list must hold them in this order, joined by semicolons, as each address
    // belongs to one of the eight buttons.
    for (int e = 0; e < 8; ++e)
        elements << QStringLiteral("FE%1kVoiceElementParam8/kControlBox2Sw").arg(e, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(elements.join(QLatin1Char(';')), page.elementSW2->namedAddressList());
    EXPECT_EQ(8, page.elementSW2->buttonCount());
    EXPECT_FALSE(page.elementSW2->vertical());
    EXPECT_EQ(26, page.elementSW2->buttonInterval());
    EXPECT_TRUE(page.elementSW2->isUndoEnable());
    EXPECT_EQ(QStringLiteral("%.0f"), page.textControllerSetDepth4->formatLabel());
    EXPECT_TRUE(page.textControllerSetDepth4->editable());
    EXPECT_TRUE(page.controllerSetDepthSlider5->flipValues());
    EXPECT_TRUE(page.controllerSetDepthSlider5->stopCenterAbsolutely());
    EXPECT_EQ(QColor(0, 255, 0), page.depthGraph6->lineColor());
    EXPECT_EQ(5, page.controllerSetDepth3->tableId());
}

TEST(ControlSetForm, ReceiveSwitchesActOnThePressAndScaleLabelsStartEmpty)
{
    // The switches and labels are found by class rather than by name, so one added to the form
    // later is checked too, and changes the count of 18.
    PartCommonControlSet page(nullptr);
    const QList<COnOffButton*> switches = page.findChildren<COnOffButton*>();
    ASSERT_EQ(18, switches.size());
    for (COnOffButton* b : switches)
    {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(COnOffButton::buttonPush, b->onStateTrigger());
        // Both directions must name the press. With only one of them set so, turning on and
        // turning off would answer to different mouse events.
        EXPECT_EQ(COnOffButton::buttonPush, b->offStateTrigger());
        EXPECT_TRUE(b->isUndoEnable());
        EXPECT_EQ(Qt::NoFocus, b->focusPolicy());
    }
    const QList<CLabelDisplay*> labels = page.findChildren<CLabelDisplay*>();
    // Three labels for each of six sets. They have no text until a source change or a binding
    // draws the scale, which the later tests rely on to see that a set was left alone.
    ASSERT_EQ(18, labels.size());
    for (CLabelDisplay* label : labels)
        EXPECT_EQ(QString(), label->text()) << label->objectName().toStdString();
    // Whole flag sets are compared, so the AlignLeft that all three labels carry must be there as
    // well as the flag that tells them apart. Only the left label's flags change later, with the
    // scale.
    EXPECT_EQ(Qt::AlignLeft | Qt::AlignVCenter, page.depthLabelLeft3->alignment());
    EXPECT_EQ(Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter, page.depthLabelCenter3->alignment());
    EXPECT_EQ(Qt::AlignLeft | Qt::AlignRight | Qt::AlignVCenter, page.depthLabelRight3->alignment());
}

TEST(ControlSetForm, AReceiveSwitchTurnsOnAndOffOnThePressNotTheRelease)
{
    PartCommonControlSet page(nullptr);
    page.show();
    const QPoint middle = page.panBtn->rect().center();
    // The starting state is read, not assumed, so the checks hold whichever way the form leaves
    // the switch.
    const bool before = page.panBtn->isChecked();
    QTest::mousePress(page.panBtn, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_NE(before, page.panBtn->isChecked());
    QTest::mouseRelease(page.panBtn, Qt::LeftButton, Qt::NoModifier, middle);
    // Still changed after the release: a switch that acted on both events would be back at its
    // start here.
    EXPECT_NE(before, page.panBtn->isChecked());
    QTest::mousePress(page.panBtn, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(before, page.panBtn->isChecked());
    QTest::mouseRelease(page.panBtn, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(before, page.panBtn->isChecked());
}

// --- graph types and scales
// ----------------------------------------------------------------------------------

TEST(ControlSetScale, GraphTypeBySource)
{
    // 0: pitch bend, ribbon, assign 1 and 2 (centred); 1: every other controller; 2: no controller.
    const std::pair<int, int> cases[] = {{0, 0},  {1, 1},  {2, 1},  {3, 1},  {4, 1},       {5, 0},
                                         {6, 1},  {7, 0},  {8, 0},  {9, 1},  {10, 1},      {11, 1},
                                         {12, 2}, {13, 2}, {14, 2}, {-1, 2}, {INT_MIN, 2}, {INT_MAX, 2}};
    // The function is called on the class, without a page. The cases include both ends of int, so
    // a source below 0 or above 11 must come out as 2 and not run past a table.
    for (const auto& [source, type] : cases)
        EXPECT_EQ(type, PartCommonControlSet::searchGraphType(source)) << source;
}

// Unbound, the pop-ups take any value the test gives.
void openRange(QAbstractSlider* popup)
{
    // A slider bounds a value to its range, so without this the -1 and 255 of the cases would
    // arrive as other numbers. The sliders nested in the pop-up get the same range, so that none
    // of them narrows the value again.
    popup->setRange(-10, 300);
    for (QAbstractSlider* spin : popup->findChildren<QAbstractSlider*>())
        spin->setRange(-10, 300);
}

// What one set shows of its scale, gathered so that a case can be compared field by field. Of the
// alignments only the left one is kept, as it is the one that depends on the source.
struct Scale
{
    QString left, center, right;
    Qt::Alignment leftAlignment;
    int type;
};

Scale scaleOf(CDepth* graph, CLabelDisplay* left, CLabelDisplay* center, CLabelDisplay* right)
{
    return {left->text(), center->text(), right->text(), left->alignment(), graph->graphType()};
}

TEST(ControlSetScale, ASourceChangeDrawsThatSetsGraphAndLabels)
{
    PartCommonControlSet page(nullptr);
    const Qt::Alignment centredLeft = Qt::AlignLeft | Qt::AlignVCenter;
    // A scale that starts at zero adds AlignHCenter to the left label, while the scale from -64 to
    // +63 goes without it. The flag must therefore be put in and taken out again as sources
    // change.
    const Qt::Alignment fromZeroLeft = Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter;
    struct Case
    {
        int source;
        const char* left;
        const char* center;
        const char* right;
        Qt::Alignment alignment;
        int type;
    };
    // The order matters. The list starts with 1 because a fresh pop-up already holds 0, and
    // setting the same value again would report no change. Up to source 7 the two kinds of scale
    // alternate, so each step must redraw the labels and cannot pass on what the step before left
    // there.
    const Case cases[] = {
        {1, "0", "64", "127", fromZeroLeft, 1},   {0, "-64", "0", "+63", centredLeft, 0},
        {6, "0", "64", "127", fromZeroLeft, 1},   {5, "-64", "0", "+63", centredLeft, 0},
        {11, "0", "64", "127", fromZeroLeft, 1},  {8, "-64", "0", "+63", centredLeft, 0},
        {12, "0", "64", "127", fromZeroLeft, 2},  {7, "-64", "0", "+63", centredLeft, 0},
        {-1, "0", "64", "127", fromZeroLeft, 2},  {14, "0", "64", "127", fromZeroLeft, 2},
        {255, "0", "64", "127", fromZeroLeft, 2},
    };
    openRange(page.controlSource4);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        // The value is set on the pop-up and not passed to the page's handler, so the connection
        // between the two is covered as well.
        page.controlSource4->setValue(c.source);
        const Scale s =
            scaleOf(page.depthGraph4, page.depthLabelLeft4, page.depthLabelCenter4, page.depthLabelRight4);
        EXPECT_EQ(QString::fromLatin1(c.left), s.left);
        EXPECT_EQ(QString::fromLatin1(c.center), s.center);
        EXPECT_EQ(QString::fromLatin1(c.right), s.right);
        EXPECT_EQ(c.alignment, s.leftAlignment);
        // The type has to be checked apart from the labels: types 1 and 2 both read 0, 64, 127, as
        // sources 11 and 12 show.
        EXPECT_EQ(c.type, s.type);
        // The centre and right labels keep the form's alignments.
        EXPECT_EQ(Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter, page.depthLabelCenter4->alignment());
        EXPECT_EQ(Qt::AlignLeft | Qt::AlignRight | Qt::AlignVCenter, page.depthLabelRight4->alignment());
    }
    // The other sets are untouched.
    EXPECT_EQ(QString(), page.depthLabelLeft3->text());
    // The neighbours on both sides of set 4 are still empty, so a handler that is wired one set
    // too low or too high is noticed.
    EXPECT_EQ(QString(), page.depthLabelLeft5->text());
}

// Walks the sets in rising order and drives one at a time, which catches a pop-up or fader
// connected to another set's graph.
TEST(ControlSetScale, EachSourcePopupDrivesItsOwnSetAndEachFaderItsOwnGraph)
{
    PartCommonControlSet page(nullptr);
    const std::vector<std::tuple<QAbstractSlider*, CDepth*, CLabelDisplay*>> sets = {
        {page.controlSource1, page.depthGraph1, page.depthLabelRight1},
        {page.controlSource2, page.depthGraph2, page.depthLabelRight2},
        {page.controlSource3, page.depthGraph3, page.depthLabelRight3},
        {page.controlSource4, page.depthGraph4, page.depthLabelRight4},
        {page.controlSource5, page.depthGraph5, page.depthLabelRight5},
        {page.controlSource6, page.depthGraph6, page.depthLabelRight6}};
    for (std::size_t n = 0; n < sets.size(); ++n)
    {
        SCOPED_TRACE(n + 1);
        const auto& [source, graph, right] = sets[n];
        openRange(source);
        // Source 2 is a controller that counts from zero, so a drawn set has graph type 1 and
        // "127" on the right, while an undrawn one has an empty label.
        source->setValue(2);
        EXPECT_EQ(1, graph->graphType());
        EXPECT_EQ(QStringLiteral("127"), right->text());
        // Only the sets after the current one are looked at, since those before it have been drawn
        // already. With set 2 just driven, sets 3 to 6 must still be empty.
        for (std::size_t other = n + 1; other < sets.size(); ++other)
            EXPECT_EQ(QString(), std::get<2>(sets[other])->text());
    }
    const std::vector<std::pair<CFader*, CDepth*>> faders = {
        {page.controllerSetDepthSlider1, page.depthGraph1},
        {page.controllerSetDepthSlider2, page.depthGraph2},
        {page.controllerSetDepthSlider3, page.depthGraph3},
        {page.controllerSetDepthSlider4, page.depthGraph4},
        {page.controllerSetDepthSlider5, page.depthGraph5},
        {page.controllerSetDepthSlider6, page.depthGraph6}};
    for (std::size_t n = 0; n < faders.size(); ++n)
    {
        // The range is opened first because the page is unbound and the values 100 to 105 used
        // below have to fit.
        faders[n].first->setRange(0, 127);
        // Each fader gets a value of its own, 100 for the first and 105 for the sixth, so a graph
        // that follows the wrong fader shows the wrong depth.
        faders[n].first->setValue(static_cast<int>(100 + n));
        EXPECT_EQ(static_cast<int>(100 + n), faders[n].second->depth()) << n + 1;
    }
    // Looks at the first graph again after the other five faders have moved: none of them may have
    // overwritten its 100.
    EXPECT_EQ(100, page.depthGraph1->depth());
}

// --- visibility --------------------------------------------------------------------------------------------

// A page shown as in the given mode and voice type without a memory API.
class Shown : public PartCommonControlSet
{
public:
    using PartCommonControlSet::PartCommonControlSet;
    // The mode is stored first because setVoiceType works out what is shown from mode and voice
    // type together. In the other order the widgets would still follow the old mode.
    void showAs(bool voice, bool drum)
    {
        voiceMode = voice;
        setVoiceType(drum);
    }
};

// An element switch strip shows when the destination is 73 to 100 and the voice is not a drum
// voice; multi or voice mode makes no difference to it.
TEST(ControlSetLayout, ElementSwitchesShowForElementDestinationsOfANormalVoice)
{
    Shown page(nullptr);
    const std::vector<std::pair<QAbstractSlider*, QWidget*>> sets = {
        {page.controllerSetDestination1, page.elementSW1}, {page.controllerSetDestination2, page.elementSW2},
        {page.controllerSetDestination3, page.elementSW3}, {page.controllerSetDestination4, page.elementSW4},
        {page.controllerSetDestination5, page.elementSW5}, {page.controllerSetDestination6, page.elementSW6}};
    for (const auto& set : sets)
        openRange(set.first);
    page.showAs(false, false);
    // The cases stand on both sides of each border: 72 and 73 below, 100 and 101 above. The
    // closing 73 is there on purpose: it brings the strip back after -1 and leaves every set on an
    // element destination for the drum checks that follow.
    const std::pair<int, bool> cases[] = {{0, false}, {1, false},  {64, false},  {72, false}, {73, true},
                                          {86, true}, {100, true}, {101, false}, {-1, false}, {73, true}};
    for (std::size_t n = 0; n < sets.size(); ++n)
    {
        for (const auto& [destination, shown] : cases)
        {
            SCOPED_TRACE(testing::Message() << "set " << n + 1 << " destination " << destination);
            sets[n].first->setValue(destination);
            // isHidden is asked and not isVisible, because the page itself is never shown and a
            // child of an unshown page is not visible whatever the rules decided.
            EXPECT_EQ(!shown, sets[n].second->isHidden());
        }
    }
    // Every set now has destination 73: a drum voice hides all six, a normal voice brings them back.
    page.showAs(false, true);
    for (const auto& set : sets)
        EXPECT_TRUE(set.second->isHidden()) << set.second->objectName().toStdString();
    // The same drum voice in voice mode: the strips must stay hidden when only the mode changes.
    page.showAs(true, true);
    for (const auto& set : sets)
        EXPECT_TRUE(set.second->isHidden()) << set.second->objectName().toStdString();
    // The destinations were not touched in between, so the strips return from the stored 73 alone.
    page.showAs(true, false);
    for (const auto& set : sets)
        EXPECT_FALSE(set.second->isHidden()) << set.second->objectName().toStdString();
}

// The receive switches in the order of the paste exclusion list, each with its visibility as one character.
std::string receiveShown(PartCommonControlSet& p)
{
    // One character for each switch, '1' for shown: positions 1 to 4 are the switches that multi
    // mode always shows, 5 to 17 those that depend on receive control change, and 18 is sustain. A
    // failing comparison then shows at once which switch differs.
    std::string out;
    for (QWidget* w : {p.programChangebtn, p.pitchBandBtn, p.chAfterTouchBtn, p.ctrlChangeBtn,
                       p.bankSelectBtn, p.voluceBtn, p.panBtn, p.mWBtn, p.fc1Btn, p.fc2Btn, p.fsBtn, p.rBBtn,
                       p.akn1Btn, p.akn2Btn, p.asw1Btn, p.asw2Btn, p.bcBtn, p.sustainBtn})
        out += w->isHidden() ? '0' : '1';
    return out;
}

// Voice mode hides all eighteen. In multi mode four remain with control change off, and the rest
// join them when it is on, except sustain for a drum voice: seventeen ones and a closing zero in
// the last case.
TEST(ControlSetLayout, ReceiveSwitchesByModeControlChangeAndVoiceType)
{
    struct Case
    {
        bool voice;
        bool drum;
        bool controlChange;
        const char* shown;
    };
    // program change, pitch bend, aftertouch, control change; the thirteen controller switches; sustain.
    const Case cases[] = {
        {true, false, true, "000000000000000000"},  {true, false, false, "000000000000000000"},
        {true, true, true, "000000000000000000"},   {false, false, false, "111100000000000000"},
        {false, true, false, "111100000000000000"}, {false, false, true, "111111111111111111"},
        {false, true, true, "111111111111111110"},
    };
    Shown page(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.voice ? "voice " : "multi ") << (c.drum ? "drum " : "normal ")
                                        << (c.controlChange ? "cc on" : "cc off"));
        // Done before showAs, so the string read afterwards reflects the mode and voice type of
        // this case and not those of the case before.
        page.ctrlChangeBtn->setChecked(c.controlChange); // its toggle re-applies the rules by itself
        page.showAs(c.voice, c.drum);
        EXPECT_EQ(c.shown, receiveShown(page));
    }
    // Switching receive control change off in multi mode hides the thirteen at once.
    page.showAs(false, false);
    page.ctrlChangeBtn->setChecked(true);
    // An ASSERT, as the next step only means something if all the switches were showing first.
    ASSERT_EQ("111111111111111111", receiveShown(page));
    page.ctrlChangeBtn->setChecked(false);
    EXPECT_EQ("111100000000000000", receiveShown(page));
}

TEST(ControlSetLayout, APasteFromTheOtherModeLeavesOutTheEighteenReceiveSwitchesInOrder)
{
    PartCommonControlSet page(nullptr);
    // Lists are compared entry by entry, so the order counts as well as the content. It is the
    // order that receiveShown uses.
    const QList<QString> expected = {"FEkMultiPartParam8/kReceiveProgramChange",
                                     "FEkMultiPartParam8/kReceivePb",
                                     "FEkMultiPartParam8/kReceiveAt",
                                     "FEkMultiPartParam8/kReceiveControlChange",
                                     "FEkMultiPartParam8/kReceiveBankSelect",
                                     "FEkMultiPartParam8/kReceiveVolumeExpression",
                                     "FEkMultiPartParam8/kReceivePan",
                                     "FEkMultiPartParam8/kReceiveMw",
                                     "FEkMultiPartParam8/kReceiveFc1",
                                     "FEkMultiPartParam8/kReceiveFc2",
                                     "FEkMultiPartParam8/kReceiveFs",
                                     "FEkMultiPartParam8/kReceiveRb",
                                     "FEkMultiPartParam8/kReceiveAssignableKnob1",
                                     "FEkMultiPartParam8/kReceiveAssignableKnob2",
                                     "FEkMultiPartParam8/kReceiveAssignableSwitch1",
                                     "FEkMultiPartParam8/kReceiveAssignableSwitch2",
                                     "FEkMultiPartParam8/kReceiveBc",
                                     "FEkMultiPartParam8/kReceiveSustainSostenute"};
    EXPECT_EQ(expected, page.excludeDiffModeCopyParameterList());
    EXPECT_TRUE(page.excludeCopyParameterList().isEmpty());
    // This page was never given a memory API, and as such it offers neither copy nor paste.
    EXPECT_FALSE(page.canCopy());
    EXPECT_FALSE(page.canPaste());
}

// --- bound to the memory API
// ----------------------------------------------------------------------------------

class ControlSetBound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server is taken before the memory API is made and given back last in TearDown, so it
        // outlasts both the API and the page.
        server = CAppServer::Instance();
        api = new PagesTestSupport::SpyMemAPI;
        // The editor object may be absent, so it is tested before use. Its dialogs are turned off
        // because nobody is there to answer one during a test run.
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        // Element 220, parameter 1, channel 0 holds the mode: 1 for multi, 0 for voice. It is
        // written before the page is initialized, so the page starts out in multi mode.
        api->write(220, 1, 0, 1); // multi mode
        page = std::make_unique<PartCommonControlSet>(nullptr);
        page->initialize(api);
        page->setVoiceType(false);
        PagesTestSupport::settle();
    }
    void TearDown() override
    {
        // The page goes first because it was initialized with the API and must not outlive it. The
        // API is ended with Release and not with delete.
        page.reset();
        api->Release();
        PagesTestSupport::settle();
        if (server)
            server->release();
    }
    PageKit::Resolved at(const QString& address, int part) { return PageKit::resolve(api, address, part, 0); }
    // Writes the raw value, so callers add the parameter's minimum themselves where it has an
    // offset. The ASSERT leaves only this helper: with an address that does not resolve nothing is
    // written, and the calling test goes on, already marked as failed.
    void set(const QString& address, int part, int value)
    {
        const PageKit::Resolved a = at(address, part);
        ASSERT_TRUE(a.ok()) << address.toStdString();
        api->write(a.element, a.param, a.channel, value);
        PagesTestSupport::settle();
    }
    // Reads through the API without checking the address, so it is meant for addresses that are
    // known to resolve.
    int get(const QString& address, int part)
    {
        const PageKit::Resolved a = at(address, part);
        return api->read(a.element, a.param, a.channel);
    }
    // The value offset of a parameter: a source or destination value v is held as minimum + v.
    int minimum(const QString& address, int part)
    {
        const PageKit::Resolved a = at(address, part);
        return api->MAPI_getIndParamMin(a.element, a.param, a.channel, nullptr);
    }
    // The maximum is itself a valid value: a list of n entries has a maximum of minimum + n - 1.
    int maximum(const QString& address, int part)
    {
        const PageKit::Resolved a = at(address, part);
        return api->MAPI_getIndParamMax(a.element, a.param, a.channel, nullptr);
    }
    CAppServer* server = nullptr;
    PagesTestSupport::SpyMemAPI* api = nullptr;
    // Held by pointer so that TearDown can destroy the page before the API is released, which a
    // plain member would not allow.
    std::unique_ptr<PartCommonControlSet> page;
};

QString source(int n)
{
    return QStringLiteral("FEkVoiceCommonParam8/kControllerSet%1Source").arg(n);
}
QString destination(int n)
{
    return QStringLiteral("FEkVoiceCommonParam8/kControllerSet%1Destination").arg(n);
}

TEST_F(ControlSetBound, BindingDrawsEverySetsScaleEvenWhenNoSourceValueChanged)
{
    // Pitch bend in set 1 and the modulation wheel in set 2: a fresh pop-up already holds 0, so only the
    // binding itself can draw set 1.
    set(source(1), 4, minimum(source(1), 4) + 0);
    set(source(2), 4, minimum(source(2), 4) + 1);
    set(QStringLiteral("FEkVoiceCommonParam8/kControllerSet1Depth"), 4, 90);
    // The part is set after the values are written, so they reach the page through the binding and
    // not as changes to a part already shown.
    page->setPart(4);
    PagesTestSupport::settle();
    EXPECT_EQ(QStringLiteral("-64"), page->depthLabelLeft1->text());
    EXPECT_EQ(QStringLiteral("0"), page->depthLabelCenter1->text());
    EXPECT_EQ(QStringLiteral("+63"), page->depthLabelRight1->text());
    EXPECT_EQ(0, page->depthGraph1->graphType());
    EXPECT_EQ(QStringLiteral("0"), page->depthLabelLeft2->text());
    EXPECT_EQ(QStringLiteral("64"), page->depthLabelCenter2->text());
    EXPECT_EQ(QStringLiteral("127"), page->depthLabelRight2->text());
    EXPECT_EQ(1, page->depthGraph2->graphType());
    EXPECT_EQ(90, page->depthGraph1->depth());
    // Sets 3 to 6 were given no source here, so their scale depends on the initial data. It is
    // enough that binding drew something, as an undrawn label is empty.
    for (CLabelDisplay* right :
         {page->depthLabelRight3, page->depthLabelRight4, page->depthLabelRight5, page->depthLabelRight6})
        EXPECT_FALSE(right->text().isEmpty()) << right->objectName().toStdString();
}

TEST_F(ControlSetBound, AnotherPartsSourcesAndDestinationsRedrawThePage)
{
    set(source(3), 1, minimum(source(3), 1) + 5); // ribbon
    set(destination(3), 1, minimum(destination(3), 1) + 80);
    set(source(3), 2, minimum(source(3), 2) + 9); // foot controller 2
    set(destination(3), 2, minimum(destination(3), 2) + 72);
    // Part 1 has source 5, a centred scale, and destination 80, which lies within 73 to 100 and so
    // shows the element switches.
    page->setPart(1);
    PagesTestSupport::settle();
    EXPECT_EQ(QStringLiteral("+63"), page->depthLabelRight3->text());
    EXPECT_FALSE(page->elementSW3->isHidden());
    // Part 2 differs in both respects: source 9 counts from zero, and destination 72 is the last
    // one before the element destinations. The right label, the graph and the switch strip all
    // have to follow the change of part.
    page->setPart(2);
    PagesTestSupport::settle();
    EXPECT_EQ(QStringLiteral("127"), page->depthLabelRight3->text());
    EXPECT_EQ(1, page->depthGraph3->graphType());
    EXPECT_TRUE(page->elementSW3->isHidden());
    // A destination changed in the model re-runs the rules.
    set(destination(3), 2, minimum(destination(3), 2) + 100);
    // Destination 100 is the last element destination. No setPart comes between, so the page must
    // have reacted to the write itself.
    EXPECT_FALSE(page->elementSW3->isHidden());
}

TEST_F(ControlSetBound, SourcesPastTheTwelveControllersGetTheNeutralScaleAndNoControllerName)
{
    page->setPart(0);
    // Values in the model start at this minimum, whereas the page's handlers take the source
    // counted from 0. The test therefore adds it for the API and leaves it out for the page.
    const int lowest = minimum(source(5), 0);
    // The memory API offers the twelve controllers as 0 to 11; the instrument's own values reach 14.
    ASSERT_EQ(11, maximum(source(5), 0) - lowest);
    set(source(5), 0, lowest + 11);
    // Source 11 is the last with a controller behind it and still gets type 1; one step further
    // the type is 2.
    EXPECT_EQ(1, page->depthGraph5->graphType());
    const QString lastName = page->controlSource5->shownText();
    // The name must not be empty, or the later check that it has not changed would say nothing.
    EXPECT_FALSE(lastName.isEmpty());
    const PageKit::Resolved a = at(source(5), 0);
    for (int value : {12, 13, 14})
    {
        SCOPED_TRACE(value);
        // The handler is called directly because the API's range ends at 11 and no write could
        // bring such a value to the page.
        page->changedControlSource5(value);
        EXPECT_EQ(2, page->depthGraph5->graphType());
        EXPECT_EQ(QStringLiteral("0"), page->depthLabelLeft5->text());
        EXPECT_EQ(QStringLiteral("64"), page->depthLabelCenter5->text());
        EXPECT_EQ(QStringLiteral("127"), page->depthLabelRight5->text());
        // Such a value has no controller name: the text stays empty or is the plain number.
        QString text;
        (void)api->MAPI_getDisplayStringForValue(a.channel, 0, &text, nullptr, lowest + value, 0, a.element,
                                                 a.param);
        EXPECT_TRUE(text.isEmpty() || text == QString::number(lowest + value)) << text.toStdString();
        // The direct call draws the scale but does not move the pop-up, which goes on showing
        // source 11 by name.
        EXPECT_EQ(lastName, page->controlSource5->shownText());
    }
    // Rendering the page makes the graph paint itself in its neutral type, which the checks of
    // labels and type alone never do.
    EXPECT_FALSE(page->grab().isNull());
}

TEST_F(ControlSetBound, AControllerNumberChangeRenamesTheSourcesAndNothingElse)
{
    // A system parameter and not one of a part, so it is written for part 0 although the page
    // shows part 6.
    const QString fc1 = QStringLiteral("00kSystemParam8/kFc1ControlNumber");
    set(source(2), 6, minimum(source(2), 6) + 3); // foot controller 1
    set(source(4), 6, minimum(source(4), 6) + 0); // pitch bend
    set(fc1, 0, 11);
    page->setPart(6);
    PagesTestSupport::settle();
    // The starting number is confirmed first; otherwise the later "(07)" could not be told from a
    // text that had never shown 11.
    ASSERT_TRUE(page->controlSource2->shownText().endsWith(QStringLiteral("(11)")))
        << page->controlSource2->shownText().toStdString();
    // Three texts are kept from before the change: another set's source, the same set's
    // destination and its scale. The number may alter none of them.
    const QString pitchBend = page->controlSource4->shownText();
    const QString destinationText = page->controllerSetDestination2->shownText();
    const QString scale = page->depthLabelLeft2->text();
    set(fc1, 0, 7);
    // The number is shown with two digits, so 7 reads "(07)".
    EXPECT_TRUE(page->controlSource2->shownText().endsWith(QStringLiteral("(07)")))
        << page->controlSource2->shownText().toStdString();
    EXPECT_EQ(pitchBend, page->controlSource4->shownText());
    EXPECT_EQ(destinationText, page->controllerSetDestination2->shownText());
    EXPECT_EQ(scale, page->depthLabelLeft2->text());
    // The foot switch assigned to a function has no number.
    set(source(2), 6, minimum(source(2), 6) + 4);
    set(QStringLiteral("00kSystemParam8/kFsAssign"), 0, 97);
    // Source 4 is the foot switch. With 97 assigned to it there is no controller number to print,
    // and the two dashes take the place of the digits.
    EXPECT_TRUE(page->controlSource2->shownText().endsWith(QStringLiteral("(--)")))
        << page->controlSource2->shownText().toStdString();
}

// Destination 4 names insertion A's parameter 4, as the insertion's type calls it: type 0 names none of its
// parameters, type 8 calls parameter 4 "FB Hi Damp". A type change renames the shown destination.
TEST_F(ControlSetBound, AnInsertionTypeChangeRenamesTheEffectDestinations)
{
    const QString typeA = QStringLiteral("FE00kVoiceInsertionBlockParam16/kTypeIndex");
    set(typeA, 3, 0);
    set(destination(1), 3, minimum(destination(1), 3) + 4);
    // Type and destination are stored before the part is shown, so the first text comes from the
    // binding and the later ones from the type changes alone.
    page->setPart(3);
    PagesTestSupport::settle();
    EXPECT_EQ(page->controllerSetDestination1->shownText(), QStringLiteral("InsA --- (prm 4)"));
    set(typeA, 3, 8);
    // The stored destination is still 4; only its name differs. The text has to be fetched again
    // although the pop-up's value did not change.
    EXPECT_EQ(page->controllerSetDestination1->shownText(), QStringLiteral("InsA FB Hi Damp"));
    set(typeA, 3, 0);
    // Going back to type 0 shows that the generic name returns and that the earlier parameter name
    // is not kept.
    EXPECT_EQ(page->controllerSetDestination1->shownText(), QStringLiteral("InsA --- (prm 4)"));
}

TEST_F(ControlSetBound, AnElementDestinationKeptWhenThePartTurnsDrumShowsWithinTheDrumList)
{
    // Destination 80 (an element destination of a normal voice) stays stored when the part turns drum; the
    // drum list (0..32, 65..67) has no such value, and the page shows it as a set of it would be clamped:
    // 67, "chorus send", the list's last entry.
    const QString type = QStringLiteral("00kVoiceCommon/kType");
    const int lowest = minimum(destination(2), 7);
    set(destination(2), 7, lowest + 80);
    page->setPart(7);
    PagesTestSupport::settle();
    // Confirms the start: 80 lies within 73 to 100, so a normal voice shows the strip, and its
    // absence at the end is due to the drum voice.
    ASSERT_FALSE(page->elementSW2->isHidden());
    const PageKit::Resolved voiceType = at(type, 7);
    ASSERT_TRUE(voiceType.ok());
    // The voice type is changed in the model and then told to the page separately, because the
    // page takes it through setVoiceType. Both steps are needed for the value list and the
    // visibility rules to agree.
    api->write(voiceType.element, voiceType.param, 7, 1);
    page->setVoiceType(true);
    PagesTestSupport::settle();
    // The drum list has 33 entries for 0 to 32 and 3 for 65 to 67, 36 in all, so its positions run
    // from 0 to 35 and the last one is destination 67.
    const int top = maximum(destination(2), 7);
    ASSERT_EQ(35, top - lowest) << "36 drum destinations";
    // Read through the API, the value is already bounded to the drum list, and the pop-up must
    // agree with it.
    const int held = get(destination(2), 7);
    EXPECT_GE(held, lowest);
    EXPECT_LE(held, top);
    EXPECT_EQ(held, page->controllerSetDestination2->value());
    EXPECT_EQ(QStringLiteral("chorus send"), page->controllerSetDestination2->shownText());
    EXPECT_TRUE(page->elementSW2->isHidden());
    // Only the position shown is bounded: the voice still holds 80.
    const PageKit::Resolved a = at(destination(2), 7);
    // Starts at -1, a value the voice does not hold, so a call that left the variable alone could
    // not pass for a stored 80.
    int stored = -1;
    ASSERT_EQ(0, api->MAPI_getIndParamDirectMemAPI(stored, a.element, a.param, a.channel));
    EXPECT_EQ(80, stored);
}

TEST_F(ControlSetBound, TheBackgroundAndTheReceiveSwitchesFollowTheMode)
{
    page->setPart(0);
    set(QStringLiteral("FEkMultiPartParam8/kReceiveControlChange"), 0, 1);
    // The starting mode comes from the fixture, which wrote multi mode before the page was
    // initialized.
    ASSERT_FALSE(page->isVoiceMode());
    // This switch is one of the thirteen that need receive control change, so it shows that the
    // value written above has reached the visibility rules.
    EXPECT_FALSE(page->fc2Btn->isHidden());
    // The pixmaps are turned into images because QPixmap offers no comparison of its own, while
    // QImage compares the pixels.
    EXPECT_EQ(QPixmap(QString::fromLatin1(PartCommonControlSet::MultiBackground)).toImage(),
              page->backgroundPixmap().toImage());
    // Only the model is written; the page has to notice the change of mode by itself and then
    // update the background and the switches.
    api->write(220, 1, 0, 0);
    PagesTestSupport::settle();
    ASSERT_TRUE(page->isVoiceMode());
    EXPECT_EQ(QPixmap(QString::fromLatin1(PartCommonControlSet::VoiceBackground)).toImage(),
              page->backgroundPixmap().toImage());
    EXPECT_EQ("000000000000000000", receiveShown(*page));
    api->write(220, 1, 0, 1);
    PagesTestSupport::settle();
    // Back in multi mode all eighteen return, sustain included, as receive control change is still
    // on and the voice is still a normal one.
    EXPECT_EQ("111111111111111111", receiveShown(*page));
}

} // namespace PartCommonControlSetTest
