// The forms of the part common general and LFO pages: the widget trees (creation order, classes, sizes,
// parents and addresses typed from the forms' tables), and the settings that the pages' behaviour relies on.

#include <gtest/gtest.h>

#include <vector>

#include "PageHarness.h"
#include "pages/PartCommonGeneral.h"
#include "pages/PartCommonLFO.h"
#include "widgets/CommonLFO.h"
#include "widgets/EqCurveVariants.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"
#include "widgets/PluralSliders.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace PartCommonFormsTest
{

using PageKit::WidgetRow;

// A place the form leaves open: only the size is compared.
QRect size(int width, int height)
{
    // The corner (-1, -1) marks a place that is not compared. A row whose place matters gives a
    // full QRect instead, as the equalizer block does with QRect(267, 195, 242, 103).
    return QRect(-1, -1, width, height);
}

// The three helpers for fixed blocks return a QString, not a char pointer, so that a row with two
// addresses can join them with + ";" as the pitch bend and limit sliders do.
QString mp(const char* p)
{
    return QStringLiteral("FEkMultiPartParam8/") + QLatin1String(p);
}
QString vc(const char* p)
{
    return QStringLiteral("FEkVoiceCommonParam8/") + QLatin1String(p);
}
QString eq(const char* p)
{
    return QStringLiteral("FEkMultiPartEqParam8/") + QLatin1String(p);
}
// The element counts from 0 and is padded to two digits: el(4, "kLfoBox2Sw") gives
// "FE04kVoiceElementParam8/kLfoBox2Sw". Widget names count elements from 1, so callers pass e - 1.
QString el(int element, const QString& p)
{
    // The parameter name is joined on after arg has run, so nothing inside it can be taken for a
    // place marker.
    return QStringLiteral("FE%1kVoiceElementParam8/").arg(element, 2, 10, QLatin1Char('0')) + p;
}

// Builds the expected table of the general page in three pieces: 52 rows written out, 22 made from
// the knob pairs and 10 in the tail, 84 in all. The order of the rows is part of what is tested,
// so a new widget goes in at the point where the form creates it, and the count asserted in the
// test changes with it.
std::vector<WidgetRow> generalRows()
{
    // Parent name of the eleven rows that sit inside the limit frame. The frame's own row comes
    // just before them, as a parent is created before its children.
    const char* v = "noteVelocityLimit";
    // Each row gives the object name, class, rectangle and address, and the parent where a row
    // names one. A dial and its text repeat the same address, since both edit one parameter. The
    // two velocity limit texts are crossed: textVelocityLimitHigh holds kVelocityLimitLow and
    // textVelocityLimitLow holds kVelocityLimitHigh. The online test that types into the first of
    // them relies on this pairing, so the rows must not be swapped to suit the names.
    std::vector<WidgetRow> rows = {
        {"voiceNameEdit", "CNameEditor", size(206, 15), QStringLiteral("FEkVoiceCommon/kName")},
        {"category1", "CVPopup", size(124, 17), vc("kVoiceCategory1Main")},
        {"subCategory1", "CVPopup", size(94, 17), vc("kVoiceCategory1Sub")},
        {"partMode", "CVPopup", size(54, 17), mp("kPartMode")},
        {"keyAssign", "CVPopup", size(54, 17), vc("kKeyAssignMode")},
        {"rcvChannel", "CVPopup", size(54, 17), mp("kReceiveChannel")},
        {"voiceToArpTypeSwitch", "COnOffButton", size(28, 11), mp("kVoiceToArpTypeSwitch")},
        {"microTuning", "CVPopup", size(54, 17), vc("kMicroTuningScale")},
        {"labelMicroTuningName", "CLabelDisplay", size(114, 10), QString()},
        {"microTuningRoot", "CVPopup", size(54, 17), vc("kMicroTuningRoot")},
        {"arpPlayOnly", "COnOffButton", size(28, 11), QStringLiteral("FEkArpeggioPartParam8/kNoteMute")},
        {"detune", "CPopupDial", size(31, 31), mp("kDetune")},
        {"textDetune", "CTextSlider", size(28, 10), mp("kDetune")},
        {"noteShift", "CPopupDial", size(31, 31), mp("kNoteShift")},
        {"textNoteShift", "CTextSlider", size(28, 10), mp("kNoteShift")},
        {"pitchBend", "CTwinSlider", size(123, 17),
         mp("kPitchBendRangeLower") + ";" + mp("kPitchBendRangeUpper")},
        {"textPitchBendLower", "CTextSlider", size(52, 10), mp("kPitchBendRangeLower")},
        {"textPitchBendUpper", "CTextSlider", size(52, 10), mp("kPitchBendRangeUpper")},
        // The curve's own proxy holds the first of its seven addresses, the mid band's Q.
        {"band3Equalizer", "C3BandEqCurve", QRect(267, 195, 242, 103), eq("kEqMidResonance")},
        {"dialLowFreq", "CPopupDial", QRect(294, 312, 31, 31), eq("kEqLowFrequency")},
        {"textLowFreq", "CTextSlider", QRect(323, 313, 39, 10), eq("kEqLowFrequency")},
        {"dialMidFreq", "CPopupDial", QRect(365, 312, 31, 31), eq("kEqMidFrequency")},
        {"textMidFreq", "CTextSlider", QRect(394, 313, 39, 10), eq("kEqMidFrequency")},
        {"dialHighFreq", "CPopupDial", QRect(436, 312, 31, 31), eq("kEqHighFrequency")},
        {"textHighFreq", "CTextSlider", QRect(465, 313, 39, 10), eq("kEqHighFrequency")},
        {"dialLowGain", "CPopupDial", QRect(294, 363, 31, 31), eq("kEqLowGain")},
        {"textLowGain", "CTextSlider", QRect(323, 364, 39, 10), eq("kEqLowGain")},
        {"dialMidGain", "CPopupDial", QRect(365, 363, 31, 31), eq("kEqMidGain")},
        {"textMidGain", "CTextSlider", QRect(394, 364, 39, 10), eq("kEqMidGain")},
        {"dialHighGain", "CPopupDial", QRect(436, 363, 31, 31), eq("kEqHighGain")},
        {"textHighGain", "CTextSlider", QRect(465, 364, 39, 10), eq("kEqHighGain")},
        {"dialMidQ", "CPopupDial", QRect(365, 414, 31, 31), eq("kEqMidResonance")},
        {"textMidQ", "CTextSlider", QRect(394, 415, 39, 10), eq("kEqMidResonance")},
        {"noteVelocityLimit", "QFrame", size(252, 138), QString()},
        {"velocitySenseGraph", "CVelocitySense", size(73, 68), QString(), v},
        {"senseDepthSlider", "CFader", size(17, 86), mp("kVelocitySenseDepth"), v},
        {"senseOffsetSlider", "CFader", size(17, 86), mp("kVelocitySenseOffset"), v},
        {"textSenseDepth", "CTextSlider", size(52, 10), mp("kVelocitySenseDepth"), v},
        {"textSenseOffset", "CTextSlider", size(52, 10), mp("kVelocitySenseOffset"), v},
        {"noteLimit", "CTwinSlider", size(123, 17), mp("kNoteLimitLow") + ";" + mp("kNoteLimitHigh"), v},
        {"textNoteLimitLower", "CTextSlider", size(52, 10), mp("kNoteLimitLow"), v},
        {"textNoteLimitUpper", "CTextSlider", size(52, 10), mp("kNoteLimitHigh"), v},
        {"velocityLimit", "CTwinSlider", size(123, 17),
         mp("kVelocityLimitLow") + ";" + mp("kVelocityLimitHigh"), v},
        {"textVelocityLimitHigh", "CTextSlider", size(52, 10), mp("kVelocityLimitLow"), v},
        {"textVelocityLimitLow", "CTextSlider", size(52, 10), mp("kVelocityLimitHigh"), v},
        {"portamentSwitch", "COnOffButton", size(28, 11), mp("kPortamentoSwitch")},
        {"portamentMode", "CVPopup", size(94, 17), mp("kPortamentoMode")},
        {"portamentoTime", "CPopupDial", size(31, 31), mp("kPortamentoTime")},
        {"textPortamentoTime", "CTextSlider", size(28, 10), mp("kPortamentoTime")},
        {"portamentTimeMode", "CVPopup", size(54, 17), vc("kPortamentoTimeMode")},
        {"portamentTimeSlopeDial", "CPopupDial", size(31, 31), vc("kLegatoSlope")},
        {"portamentTimeSlopeText", "CTextSlider", size(28, 10), vc("kLegatoSlope")},
    };
    // Eleven pairs of dial name and parameter key. Each pair yields a dial and a text of the usual
    // sizes, so only the names are kept here, in the order of creation.
    const std::pair<const char*, const char*> knobs[] = {{"aegAttackTime", "kAegAttackTime"},
                                                         {"aegDecay", "kAegDecayTime"},
                                                         {"aegSustainLevel", "kAegSustainLevel"},
                                                         {"aegRelease", "kAegReleaseTime"},
                                                         {"filterAttackTime", "kFegAttackTime"},
                                                         {"filterDecay", "kFegDecayTime"},
                                                         {"filterSustainLevel", "kFegSustainLevel"},
                                                         {"filterRelease", "kFegReleaseTime"},
                                                         {"filterCutoff", "kFilterCutoffFrequency"},
                                                         {"filterResonance", "kFilterResonanceWidth"},
                                                         {"filterDepth", "kFegDepth"}};
    // The rows receive bare pointers from constData, so the bytes must outlive this function;
    // hence the static vector. The next call clears it, so rows from an earlier call must no
    // longer be in use by then.
    static std::vector<QByteArray> texts;
    texts.clear();
    // All the names are finished in this loop before the next one takes a pointer to any of them,
    // so no later push_back can disturb a pointer already handed out.
    for (const auto& knob : knobs)
    {
        QByteArray name(knob.first);
        // The text's name is "text" plus the dial's name with its first letter raised:
        // aegAttackTime becomes textAegAttackTime, and filterCutoff becomes textFilterCutoff.
        name[0] = static_cast<char>(QChar::toUpper(static_cast<char16_t>(name[0])));
        texts.push_back("text" + name);
    }
    // Dial first, then its text, pair by pair. Pushing all the dials and then all the texts would
    // give the same widgets in the wrong order.
    for (std::size_t i = 0; i < std::size(knobs); ++i)
    {
        rows.push_back({knobs[i].first, "CPopupDial", size(31, 31), mp(knobs[i].second)});
        rows.push_back({texts[i].constData(), "CTextSlider", size(28, 10), mp(knobs[i].second)});
    }
    // Kept apart from the first piece because these widgets are created after the knobs. The four
    // level dials here are 23 by 23, not 31 by 31 like the knobs.
    const std::vector<WidgetRow> tail = {
        {"outputSelect", "CVPopup", size(72, 17), mp("kOutputSelect")},
        {"voiceELPan", "COnOffButton", size(28, 11), mp("kVoicePanOnOff")},
        {"volume", "CPopupDial", size(23, 23), vc("kVolume")},
        {"textVolume", "CTextSlider", size(28, 10), vc("kVolume")},
        {"dryLevel", "CPopupDial", size(23, 23), mp("kDryLevel")},
        {"textDryLevel", "CTextSlider", size(28, 10), mp("kDryLevel")},
        {"choSend", "CPopupDial", size(23, 23), mp("kChorusSend")},
        {"textChoSend", "CTextSlider", size(28, 10), mp("kChorusSend")},
        {"revSend", "CPopupDial", size(23, 23), mp("kReverbSend")},
        {"textRevSend", "CTextSlider", size(28, 10), mp("kReverbSend")},
    };
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}

// Checks the whole tree against the table without an instrument. The comparison returns a list of
// differences, so an empty list means a match and a failure prints what differs.
TEST(PartCommonForms, TheGeneralFormHas84WidgetsInTheirOrderWithTheirAddresses)
{
    PartCommonGeneral page(nullptr);
    const std::vector<WidgetRow> rows = generalRows();
    // Asserted before the comparison, so that a row dropped from or added to the table by mistake
    // stops the test here with a plain count.
    ASSERT_EQ(84u, rows.size());
    EXPECT_EQ(QStringList(), PageKit::compareWidgetTree(&page, rows));
    EXPECT_EQ(QStringLiteral("PartCommonGeneral"), page.objectName());
    EXPECT_EQ(QSize(515, 540), page.size());
    EXPECT_EQ(Qt::ClickFocus, page.focusPolicy());
}

// Settings that the widget tree does not show: when the switches act, which undo flag they carry,
// and how the texts strip units and format numbers.
TEST(PartCommonForms, TheGeneralFormsSwitchesActOnThePressAndItsTextsTakeTheirUnits)
{
    PartCommonGeneral page(nullptr);
    // Both directions are set to act on the push, so a switch turned off must not wait for the
    // release either. The object name is printed because the loop would otherwise not tell which
    // switch failed.
    for (COnOffButton* b :
         {page.voiceToArpTypeSwitch, page.arpPlayOnly, page.portamentSwitch, page.voiceELPan})
    {
        EXPECT_EQ(COnOffButton::buttonPush, b->onStateTrigger()) << b->objectName().toStdString();
        EXPECT_EQ(COnOffButton::buttonPush, b->offStateTrigger()) << b->objectName().toStdString();
        EXPECT_TRUE(b->isUndoEnable());
    }
    // The pattern ends in $, which ties the unit to the end of the text. The format keeps two
    // decimals for the gain.
    EXPECT_EQ(QStringLiteral("dB$"), page.textLowGain->replaceBefore());
    EXPECT_EQ(QStringLiteral("%.2f"), page.textLowGain->formatLabel());
    EXPECT_EQ(QStringLiteral("Hz$"), page.textMidFreq->replaceBefore());
    EXPECT_TRUE(page.textMidFreq->convertK());
    // Of the detune pair only the text carries a unit pattern; the dial on the same address must
    // have an empty one.
    EXPECT_EQ(QStringLiteral("Hz$"), page.textDetune->replaceBefore());
    EXPECT_EQ(QString(), page.detune->replaceBefore());
    // The class admits the letters A to G, the sharp sign, the space, the minus sign and the
    // digits 0 to 8, which is enough for note names: "C#-2" and "G8" pass, "H1" and "C9" do not.
    // The star also admits an empty text.
    EXPECT_EQ(QStringLiteral("[A-G# \\-0-8]*"), page.textNoteLimitLower->editStrRule());
    EXPECT_EQ(3, page.c3BandEqCurve->bandCount());
}

// Builds the expected table of the LFO page: 10 opening rows, 13 wave buttons, the sync switch and
// graph, 10 time rows, 8 phase offsets, 9 box rows, 30 strip rows, 8 templates, 3 user wave rows
// and 16 step texts, 109 in all.
std::vector<WidgetRow> lfoRows()
{
    // Parent of every row but the frame itself, the wave buttons, which hang under radioGroup, and
    // the contents of the three switch frames.
    const char* d = "partCommonLFODrum";
    std::vector<WidgetRow> rows = {
        {"partCommonLFODrum", "QFrame", QRect(0, 0, 515, 540), QString()},
        {"lfoSpeed", "CPopupDial", size(23, 23), vc("kLfoSpeed"), d},
        {"textLFOSpeed", "CTextSlider", size(28, 10), vc("kLfoSpeed"), d},
        {"randomSpeed", "CPopupDial", size(23, 23), vc("kLfoRandomSpeedDepth"), d},
        {"textRandomSpeed", "CTextSlider", size(28, 10), vc("kLfoRandomSpeedDepth"), d},
        {"tempoSpeed", "CVPopup", size(94, 17), vc("kLfoTempoSpeed"), d},
        {"keyReset", "CVPopup", size(94, 17), vc("kLfoKeyOnReset"), d},
        {"playMode", "CVPopup", size(94, 17), vc("kLfoPlayMode"), d},
        {"lfoWave", "CVPopup", size(94, 17), vc("kLfoWave"), d},
        {"radioGroup", "QFrame", size(86, 85), QString(), d},
    };
    // The order is also the wave's value: the settings test expects button i to stand for value i.
    // All thirteen share the address of the lfoWave popup, so the popup and the buttons are two
    // views of one parameter.
    const char* radios[13] = {"triRadio",    "triPlusRadio", "sawupRadio", "sawdownRadio", "squ14Radio",
                              "squ132Radio", "squRadio",     "squ23Radio", "squ34Radio",   "trpzdRadio",
                              "sh1Radio",    "sh2Radio",     "userRadio"};
    // The last button, userRadio, is 41 wide; the others are 19 by 19.
    for (int i = 0; i < 13; ++i)
        rows.push_back(
            {radios[i], "CRadioButton", size(i == 12 ? 41 : 19, 19), vc("kLfoWave"), "radioGroup"});
    rows.push_back({"lfoSync", "COnOffButton", size(28, 11), vc("kLfoTempoSync"), d});
    // The graph takes four addresses in the order delay, fade-in, hold, fade-out, in step with the
    // four handles that the settings test expects.
    rows.push_back({"lfoGraph", "CCommonLFO", size(305, 95),
                    vc("kLfoDelayTime") + ";" + vc("kLfoFadeInTime") + ";" + vc("kLfoHoldTime") + ";" +
                        vc("kLfoFadeOutTime"),
                    d});
    // Runs in parallel with timeParams below: entry i of one belongs to entry i of the other, so
    // both must be changed together. The first four are also on the graph; the phase has only its
    // dial and text.
    const std::pair<const char*, const char*> times[] = {{"lfoDelay", "textDelay"},
                                                         {"lfoFadein", "textFadein"},
                                                         {"lfoHold", "textHold"},
                                                         {"lfoFadeout", "textFadeout"},
                                                         {"lfoPhase", "textPhase"}};
    const char* timeParams[] = {"kLfoDelayTime", "kLfoFadeInTime", "kLfoHoldTime", "kLfoFadeOutTime",
                                "kLfoPhase"};
    for (int i = 0; i < 5; ++i)
    {
        rows.push_back({times[i].first, "CPopupDial", size(23, 23), vc(timeParams[i]), d});
        rows.push_back({times[i].second, "CTextSlider", size(28, 10), vc(timeParams[i]), d});
    }
    // Static for the same reason as in generalRows. Here pointers are handed out while the vector
    // is still filling, so room is reserved up front: the 63 names made below fit in 80 and the
    // vector does not regrow. More generated names than that call for a larger reserve.
    static std::vector<QByteArray> names;
    names.clear();
    names.reserve(80);
    // Stores the text and returns a pointer to the stored bytes. A pointer into the temporary
    // array itself would dangle at the end of the row's expression.
    auto name = [](const QString& text) -> const char*
    {
        names.push_back(text.toLatin1());
        return names.back().constData();
    };
    // Widget numbers run from 1 to 8 and elements from 0 to 7, so textPhaseOffset1 has the address
    // under FE00 and textPhaseOffset8 the one under FE07.
    for (int e = 1; e <= 8; ++e)
        rows.push_back({name(QStringLiteral("textPhaseOffset%1").arg(e)), "CTextSlider", size(26, 10),
                        el(e - 1, QStringLiteral("kCommonLfoPhaseOffset")), d});
    // For each box a dial, its text and the destination popup. Box 2 gives kLfoBox2Depth for the
    // first two and kLfoBox2Destination for the popup.
    for (int box = 1; box <= 3; ++box)
    {
        rows.push_back({name(QStringLiteral("lfoBox%1Depth").arg(box)), "CPopupDial", size(23, 23),
                        vc("kLfoBox") + QString::number(box) + "Depth", d});
        rows.push_back({name(QStringLiteral("textBox%1Depth").arg(box)), "CTextSlider", size(28, 10),
                        vc("kLfoBox") + QString::number(box) + "Depth", d});
        rows.push_back({name(QStringLiteral("lfoBox%1Destination").arg(box)), "CVPopup", size(94, 17),
                        vc("kLfoBox") + QString::number(box) + "Destination", d});
    }
    // A second pass over the boxes, since the form creates the dials of all three before the first
    // switch frame. Joining the two loops would break the order.
    for (int box = 1; box <= 3; ++box)
    {
        // Kept in a variable because the frame's name serves ten times: as its own row's name and
        // as the parent of the strip and its eight texts.
        const char* frame = name(QStringLiteral("frameLFO%1ElementSwMod").arg(box));
        rows.push_back({frame, "QFrame", size(212, 28), QString(), d});
        // The strip's own proxy takes the first of its eight addresses.
        rows.push_back({name(QStringLiteral("lfoBox%1SwGroupButtons").arg(box)), "CPluralButtons",
                        size(212, 15), el(0, QStringLiteral("kLfoBox%1Sw").arg(box)), frame});
        // For box 3 and e = 8 this gives textLfoBox3DepthRatio8 at
        // FE07kVoiceElementParam8/kCommonLfoBox3DepthRatio.
        for (int e = 1; e <= 8; ++e)
            rows.push_back({name(QStringLiteral("textLfoBox%1DepthRatio%2").arg(box).arg(e)), "CTextSlider",
                            size(26, 10), el(e - 1, QStringLiteral("kCommonLfoBox%1DepthRatio").arg(box)),
                            frame});
    }
    // These buttons have no address: a click writes the step values, which have widgets of their
    // own.
    for (const char* t : {"templateAll0", "templateAllMinus64", "templateAll63", "templateSawup",
                          "templateSawdown", "templateOddstep", "templateEvenstep", "templateRandom"})
        rows.push_back({t, "COnOffButton", size(32, 17), QString(), d});
    rows.push_back({"lfoTotalStep", "CVPopup", size(72, 17), vc("kUserWaveTotalStep"), d});
    rows.push_back({"lfoSlope", "CVPopup", size(94, 17), vc("kUserWaveSlope"), d});
    // The row holds the address of step 1 only, the same one as textUserLFO1 below.
    rows.push_back({"userLfo", "CPluralSliders", size(464, 140), vc("kUserWaveStepValue1"), d});
    for (int s = 1; s <= 16; ++s)
        rows.push_back({name(QStringLiteral("textUserLFO%1").arg(s)), "CTextSlider", size(21, 10),
                        vc("kUserWaveStepValue") + QString::number(s), d});
    return rows;
}

// The frame covers the full 515 by 540 of the page, so hiding it hides the whole content; the page
// relies on this for drum voices.
TEST(PartCommonForms, TheLFOFormHas109WidgetsInTheirOrderUnderOneFrame)
{
    PartCommonLFO page(nullptr);
    const std::vector<WidgetRow> rows = lfoRows();
    ASSERT_EQ(109u, rows.size());
    EXPECT_EQ(QStringList(), PageKit::compareWidgetTree(&page, rows));
    EXPECT_EQ(QStringLiteral("PartCommonLFO"), page.objectName());
    EXPECT_EQ(QSize(515, 540), page.size());
}

// Checks the values behind the wave buttons, the undo flags, and the ranges and spacing of the
// step sliders and the switch strips.
TEST(PartCommonForms, TheLFOFormsWaveButtonsSwitchesAndStepsAreSetUp)
{
    PartCommonLFO page(nullptr);
    const QList<CRadioButton*> waves = {
        page.triRadio,    page.triPlusRadio, page.sawupRadio, page.sawdownRadio, page.squ14Radio,
        page.squ132Radio, page.squRadio,     page.squ23Radio, page.squ34Radio,   page.trpzdRadio,
        page.sh1Radio,    page.sh2Radio,     page.userRadio};
    // The list follows the order of the radios in lfoRows, so the index doubles as the expected
    // value.
    for (int i = 0; i < waves.size(); ++i)
    {
        EXPECT_EQ(i, waves[i]->onValue());
        EXPECT_TRUE(waves[i]->isUndoEnable());
    }
    EXPECT_TRUE(page.lfoGraph->isUndoEnable());
    EXPECT_EQ(CCommonLFO::k4Handle, page.lfoGraph->handleCount());
    EXPECT_TRUE(page.userLfo->isUndoEnable());
    // Steps are stored as 0 to 127, with 64 as the centre that the step texts show as "+0".
    EXPECT_EQ(0, page.userLfo->minValue());
    EXPECT_EQ(127, page.userLfo->maxValue());
    EXPECT_EQ(18, page.userLfo->sliderInterval());
    EXPECT_TRUE(page.userLfo->flipValues());
    EXPECT_TRUE(page.lfoBox2SwGroupButtons->isUndoEnable());
    // The spacing equals the width of the ratio texts; eight times 26 is 208, which fits the
    // strip's 212.
    EXPECT_EQ(26, page.lfoBox2SwGroupButtons->buttonInterval());
    EXPECT_FALSE(page.lfoBox2SwGroupButtons->vertical());
    // Entry 4, counted from 0, is the fifth button and must belong to element 4. If the list were
    // too short, value would return an empty string and the check would fail without reading past
    // the end.
    EXPECT_EQ(el(4, QStringLiteral("kLfoBox2Sw")),
              page.lfoBox2SwGroupButtons->namedAddressList().split(QLatin1Char(';')).value(4));
    // Of these two time texts the hold one cannot be typed into, while the delay one can.
    EXPECT_FALSE(page.textHold->editable());
    EXPECT_TRUE(page.textDelay->editable());
    EXPECT_EQ(QStringLiteral("%.0f"), page.textLfoBox3DepthRatio8->formatLabel());
}

} // namespace PartCommonFormsTest
