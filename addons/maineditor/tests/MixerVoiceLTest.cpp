// The large voice mixer: its form against its table, the two layouts with what each shows, the twin master
// controls, the voice display with the bank and program labels and the info text, and the effect-type lists
// (what both voice mixers do alike is checked in MixerVoiceFamilyTest.cpp).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>

#include <memory>

#include "MainEditorTestSupport.h"
#include "MixerFormTable.h"
#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartSelect.h"
#include "mixer/MixerVoiceL.h"
#include "widgets/Express.h"
#include "widgets/Fader.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace MixerVoiceLTest
{

using MixerTestSupport::resolve;

using MainEditorTesting::setParam;
using MixerFormTable::Image;
using MixerFormTable::Row;
using PagesTestSupport::settle;

// --- The form, typed from the layout -----------------------------------------------------------------------

const Image kSwitchImage{"combinedImage", ":/img/common/frul_nsw_3.png", 0, 15, 2};
// Every row built by knob() carries this pop-up image, so rows differ only in their small image:
// kCenter for gains and pan, kLeft for the two sends.
const Image kKnobPopup{"popupImage", ":/img/common/frul_knb_pop_up.png", 95, 95, 121};
const Image kSpin{"spinImage", ":/img/common/frul_nsw_incdec.png"};
const char* const kCenter = ":/img/common/frul_knb_s_center.png";
const char* const kLeft = ":/img/common/frul_knb_s_left.png";

// The rows hold their strings for as long as the test runs.
const char* kept(const QString& text)
{
    // A row takes a bare character pointer, so the bytes must outlive the call that made them. The
    // static list only grows. When it reallocates, the QByteArray objects move but their heap
    // buffers stay where they are, so pointers handed out earlier remain valid. Clearing the list
    // or keeping the text in a local would leave rows with dangling pointers.
    static std::vector<QByteArray> texts;
    texts.push_back(text.toLatin1());
    return texts.back().constData();
}

// Builds the row of a small knob. Only x varies because knobs of both frames sit at y 2 and
// measure 23 by 23. The position counts from the parent frame, so x 338 serves a master EQ dial in
// one frame and a part EQ dial in the other.
Row knob(const char* name, const char* parent, int x, const char* address, const char* image)
{
    return {name,
            "CPopupDial",
            parent,
            {x, 2, 23, 23},
            address,
            "",
            {{"combinedImage", image, 23, 23, 121}, kKnobPopup}};
}

// Covers the 15 by 15 switches of the common row only. The arpeggio button has another frame, size
// and image and is therefore written out in full in formRows().
Row switchRow(const char* name, int x, const char* address)
{
    return {name, "COnOffButton", "frameMultiCommon", {x, 8, 15, 15}, address, "", {kSwitchImage}};
}

// Shared by the chorus list and both master effect lists, which have the same size and pop-up
// images. The undo text is built at run time and goes through kept(), since the row stores only a
// pointer to it. The reverb list is narrower, 96 against 124, and uses its own images, so it has a
// full row.
Row effectTypes(const char* name, int x, const char* address, const QString& undo)
{
    return {name,
            "CVPopup",
            "frameMultiCommon",
            {x, 7, 124, 17},
            address,
            kept(undo),
            {kSpin,
             {"popupBackgroundPixmap", ":/img/common/frul_pdm_ll.png", 186, 249, 1},
             {"itemUpImage", ":/img/common/frul_pdm_arw_up_l.png"},
             {"itemDownImage", ":/img/common/frul_pdm_arw_dow_l.png"}}};
}

// These text fields have neither address nor image, so the remaining members of the row keep their
// defaults.
Row label(const char* name, int x, int width)
{
    return {name, "CExpress", "frameVoicePart", {x, 11, width, 10}};
}

// Gives the expected form, one row for each object, with rectangles relative to the named parent;
// an empty parent name stands for the mixer itself. The L and M bars start at the same corner and
// overlap, so only hiding one of them tells the layouts apart. The L copies of the master controls
// lie 243 to the right of their M twins, for example 338 + 243 = 581 for dialEQGain1, and share
// the twins' addresses.
std::vector<Row> formRows()
{
    const QString master = MixerFormTable::numbered("00kMultiMasterEffectParam16/kParameter", 1, 16);
    // The undo text of an effect type names the parameters that go with the type, separated by
    // semicolons. Chorus puts its template number ahead of the 16 numbered parameters; master
    // effect and reverb have the numbered ones alone.
    const QString chorus = QStringLiteral("00kMultiChorusParam16/kTemplateNumber;") +
                           MixerFormTable::numbered("00kMultiChorusParam16/kParameter", 1, 16);
    const QString reverb = MixerFormTable::numbered("00kMultiReverbParam16/kParameter", 1, 16);
    // M controls and the wide-only chorus and reverb controls claim the same space:
    // masterEffectTypeM spans 196 to 320, while chorusType spans 189 to 313. A control moved or
    // added here has to be checked against the layout lists below as well.
    return {
        {"backgroundL",
         "CExpress",
         "",
         {0, 0, 805, 522},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bak_voi_mix_l.png", 805, 522, 1}}},
        {"backgroundM",
         "CExpress",
         "",
         {0, 0, 493, 522},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bak_voi_mix_m.png", 493, 522, 1}}},
        {"frameMultiCommon", "QFrame", "", {2, 18, 801, 27}},
        {"selectMultiL",
         "CExpress",
         "frameMultiCommon",
         {0, 0, 801, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_voi_adznet_on_l.png", 801, 27, 1}}},
        {"selectMultiM",
         "CExpress",
         "frameMultiCommon",
         {0, 0, 489, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_voi_adznet_on_m.png", 489, 27, 1}}},
        switchRow("buttonMasterEffectM", 181, "00kMultiMasterEffectParam8/kOnOff"),
        effectTypes("masterEffectTypeM", 196, "00kMultiMasterEffectParam16/kTypeIndex", master),
        switchRow("buttonMasterEQM", 320, "00kEfBypassSwitchParam8/kMasterEq"),
        knob("dialEQGain1M", "frameMultiCommon", 338, "00kMultiMasterEqParam8/kEqGain1", kCenter),
        knob("dialEQGain2M", "frameMultiCommon", 364, "00kMultiMasterEqParam8/kEqGain2", kCenter),
        knob("dialEQGain3M", "frameMultiCommon", 390, "00kMultiMasterEqParam8/kEqGain3", kCenter),
        knob("dialEQGain4M", "frameMultiCommon", 416, "00kMultiMasterEqParam8/kEqGain4", kCenter),
        knob("dialEQGain5M", "frameMultiCommon", 442, "00kMultiMasterEqParam8/kEqGain5", kCenter),
        switchRow("buttonInsertionEffect", 153, "00kEfBypassSwitchParam8/kInsertion"),
        switchRow("buttonChorus", 174, "00kEfBypassSwitchParam8/kChorus"),
        effectTypes("chorusType", 189, "00kMultiChorusParam16/kTypeIndex", chorus),
        switchRow("buttonReverb", 313, "00kEfBypassSwitchParam8/kReverb"),
        {"reverbType",
         "CVPopup",
         "frameMultiCommon",
         {328, 7, 96, 17},
         "00kMultiReverbParam16/kTypeIndex",
         kept(reverb),
         {kSpin,
          {"popupBackgroundPixmap", ":/img/common/frul_pdm_rev.png", 101, 173, 1},
          {"itemUpImage", ":/img/common/frul_pdm_arw_up_rev.png"},
          {"itemDownImage", ":/img/common/frul_pdm_arw_dow_rev.png"}}},
        switchRow("buttonMasterEffectL", 424, "00kMultiMasterEffectParam8/kOnOff"),
        effectTypes("masterEffectTypeL", 439, "00kMultiMasterEffectParam16/kTypeIndex", master),
        switchRow("buttonMasterEQL", 563, "00kEfBypassSwitchParam8/kMasterEq"),
        knob("dialEQGain1L", "frameMultiCommon", 581, "00kMultiMasterEqParam8/kEqGain1", kCenter),
        knob("dialEQGain2L", "frameMultiCommon", 607, "00kMultiMasterEqParam8/kEqGain2", kCenter),
        knob("dialEQGain3L", "frameMultiCommon", 633, "00kMultiMasterEqParam8/kEqGain3", kCenter),
        knob("dialEQGain4L", "frameMultiCommon", 659, "00kMultiMasterEqParam8/kEqGain4", kCenter),
        knob("dialEQGain5L", "frameMultiCommon", 685, "00kMultiMasterEqParam8/kEqGain5", kCenter),
        {"sliderMultiLevel",
         "CFader",
         "frameMultiCommon",
         {716, 8, 54, 15},
         "00kSystemParam8/kMasterVolume",
         "",
         {{"stripPixmap", ":/img/common/frul_sld_level_all.png"}}},
        {"textMultiLevel",
         "CTextSlider",
         "frameMultiCommon",
         {767, 11, 25, 10},
         "00kSystemParam8/kMasterVolume"},
        {"frameVoicePart", "QFrame", "", {2, 70, 801, 27}},
        {"selectVoiceL",
         "CExpress",
         "frameVoicePart",
         {0, 0, 801, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_voi_par_on_l.png", 801, 27, 1}}},
        {"selectVoiceM",
         "CExpress",
         "frameVoicePart",
         {0, 0, 489, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_voi_par_on_m.png", 489, 27, 1}}},
        {"openVoiceLibrary",
         "CExpress",
         "frameVoicePart",
         {71, 10, 260, 11},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bak_voicename_l.png", 260, 11, 1}}},
        label("labelCategory", 82, 40),
        label("labelBank", 131, 20),
        label("labelProgramNumber", 159, 20),
        label("labelVoiceName", 187, 139),
        {"labelVoiceLibrary", "CLabelDisplay", "frameVoicePart", {71, 10, 260, 11}},
        knob("dialEQLowGain", "frameVoicePart", 338, "FEkMultiPartEqParam8/kEqLowGain", kCenter),
        knob("dialEQMidGain", "frameVoicePart", 364, "FEkMultiPartEqParam8/kEqMidGain", kCenter),
        knob("dialEQHighGain", "frameVoicePart", 390, "FEkMultiPartEqParam8/kEqHighGain", kCenter),
        knob("dialChorusSend", "frameVoicePart", 464, "FEkMultiPartParam8/kChorusSend", kLeft),
        knob("dialReverbSend", "frameVoicePart", 490, "FEkMultiPartParam8/kReverbSend", kLeft),
        knob("dialPan", "frameVoicePart", 521, "FEkMultiPartParam8/kPan", kCenter),
        {"sliderVoiceLevel",
         "CFader",
         "frameVoicePart",
         {549, 8, 54, 15},
         "FEkMultiPartParam8/kVolume",
         "",
         {{"stripPixmap", ":/img/common/frul_sld_level_all.png"}}},
        {"textVoiceLevel", "CTextSlider", "frameVoicePart", {600, 11, 25, 10}, "FEkMultiPartParam8/kVolume"},
        {"buttonArpeggio",
         "COnOffButton",
         "frameVoicePart",
         {766, 10, 28, 11},
         "FEkArpeggioPartParam8/kSwitch",
         "",
         {{"combinedImage", ":/img/common/frul_nsw_1_l.png", 28, 11, 2}}},
        {"selectADzNet", "COnOffButton", "", {147, 507, 658, 15}},
    };
}

// --- What the layouts show ---------------------------------------------------------------------------------

const QStringList kNarrowCommon{"buttonMasterEffectM", "masterEffectTypeM", "buttonMasterEQM",
                                "dialEQGain1M",        "dialEQGain2M",      "dialEQGain3M",
                                "dialEQGain4M",        "dialEQGain5M"};
// The wide row has its own copies of the eight master controls and adds insertion, chorus, reverb
// and the overall level. The order matters, because the tests compare whole lists and shown()
// reports names in the order it was given.
const QStringList kWideCommon{
    "buttonInsertionEffect", "buttonChorus",      "chorusType",      "buttonReverb",     "reverbType",
    "buttonMasterEffectL",   "masterEffectTypeL", "buttonMasterEQL", "dialEQGain1L",     "dialEQGain2L",
    "dialEQGain3L",          "dialEQGain4L",      "dialEQGain5L",    "sliderMultiLevel", "textMultiLevel"};
// The part EQ dials have no second copy. They end at 390 + 23 = 413, inside the 489 of the narrow
// bar, and stay visible in both layouts.
const QStringList kPartEQ{"dialEQLowGain", "dialEQMidGain", "dialEQHighGain"};
const QStringList kWideVoice{"dialChorusSend",   "dialReverbSend", "dialPan",
                             "sliderVoiceLevel", "textVoiceLevel", "buttonArpeggio"};
const QStringList kVoiceDisplay{"labelVoiceLibrary"};

// Returns the names whose widgets are not hidden, in the order of the names and not of the
// children. A name that matches no direct child widget is left out just like a hidden one, so a
// renamed or re-parented control shows up as a difference in the list.
QStringList shown(const QWidget* parent, const QStringList& names)
{
    QStringList visible;
    for (const QString& name : names)
        if (const auto* widget = parent->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
            if (!widget->isHidden())
                visible << name;
    return visible;
}

// The widgets of both rows that are shown, common row first.
QStringList shownControls(const MixerVoiceL& mixer)
{
    // Expected lists have to be joined in this same order: narrow common, wide common, display,
    // part EQ, wide voice. For the narrow layout that leaves 8 + 1 + 3 = 12 names, for the
    // initialised wide one 15 + 1 + 3 + 6 = 25.
    return shown(mixer.frameMultiCommon, kNarrowCommon + kWideCommon) +
           shown(mixer.frameVoicePart, kVoiceDisplay + kPartEQ + kWideVoice);
}

struct Looks
{
    // The tests fill these by position, so the order must agree with looksOf() and with each
    // braced list. Two swapped members would still compile, as they are all bool.
    bool backgroundL, backgroundM, selectMultiL, selectMultiM, selectVoiceL, selectVoiceM;
    // Lets a single EXPECT_EQ compare the full state, so a bar that wrongly stays on fails as
    // surely as one that is absent.
    bool operator==(const Looks&) const = default;
};

// Turns the hidden flags round, so true means shown. As in shown(), the mixer's own visibility
// plays no part.
Looks looksOf(const MixerVoiceL& mixer)
{
    return {!mixer.backgroundL->isHidden(),  !mixer.backgroundM->isHidden(),
            !mixer.selectMultiL->isHidden(), !mixer.selectMultiM->isHidden(),
            !mixer.selectVoiceL->isHidden(), !mixer.selectVoiceM->isHidden()};
}

// GoogleTest finds this function through the namespace of Looks and uses it to print a failed
// comparison. It has to stay in that namespace, otherwise the message falls back to raw bytes.
void PrintTo(const Looks& looks, std::ostream* out)
{
    *out << "backgroundL " << looks.backgroundL << ", backgroundM " << looks.backgroundM << ", selectMultiL "
         << looks.selectMultiL << ", selectMultiM " << looks.selectMultiM << ", selectVoiceL "
         << looks.selectVoiceL << ", selectVoiceM " << looks.selectVoiceM;
}

// The base fixture supplies the window that each mixer here takes as its second argument. The
// mixers are locals of the test bodies and so are destroyed before the fixture is.
class MixerVoiceLTest : public MixerTestSupport::MadeWindowTest<true>
{
};

TEST_F(MixerVoiceLTest, TheFormMatchesItsTableAndEveryImageIsASkinOfItsSize)
{
    MixerVoiceL mixer(nullptr, window.get());
    // The check returns a list of strings. Comparing it with an empty list, instead of testing for
    // emptiness, makes a failure print the entries themselves.
    EXPECT_EQ(QStringList(), MixerFormTable::check(mixer, formRows()));
    EXPECT_EQ(QSize(805, 522), mixer.size());
    EXPECT_EQ(QStringLiteral("Ferrule font 8"), mixer.font().family());
    EXPECT_EQ(6, mixer.font().pointSize());
    // The two select buttons have no row in formRows(), so their places, labels and image are
    // checked here. The image is asked for at 26 by 20, the size of both buttons.
    EXPECT_EQ(QRect(3, 24, 26, 20), mixer.commonSelectButton()->geometry());
    EXPECT_EQ(QRect(3, 76, 26, 20), mixer.voiceSelectButton()->geometry());
    EXPECT_EQ(QStringLiteral("G"), mixer.commonSelectButton()->label());
    EXPECT_EQ(QStringLiteral("V"), mixer.voiceSelectButton()->label());
    EXPECT_EQ(QStringList(), MixerFormTable::checkImage(
                                 QStringLiteral(":/img/mixer/frul_nsw_mixr_select_s.png"), {26, 20}, 2));

    // Bypass switches show on while their value is 0; the master effect and arpeggio switches do not invert.
    for (COnOffButton* inverted : {mixer.buttonMasterEQM, mixer.buttonInsertionEffect, mixer.buttonChorus,
                                   mixer.buttonReverb, mixer.buttonMasterEQL})
        EXPECT_TRUE(inverted->invertedLogic()) << inverted->objectName().toStdString();
    for (COnOffButton* plain : {mixer.buttonMasterEffectM, mixer.buttonMasterEffectL, mixer.buttonArpeggio})
        EXPECT_FALSE(plain->invertedLogic()) << plain->objectName().toStdString();
    // The part EQ pop-ups drop a trailing "dB"; the master EQ ones keep it.
    for (CPopupDial* dial : {mixer.dialEQLowGain, mixer.dialEQMidGain, mixer.dialEQHighGain})
    {
        // The dollar sign ties the pattern to the end of the text, and the empty replacement below
        // removes what it matched.
        EXPECT_EQ(QStringLiteral("dB$"), dial->replaceBefore());
        EXPECT_EQ(QString(), dial->replaceAfter());
    }
    // One dial stands for the ten master EQ dials here; the others are not checked for this
    // property.
    EXPECT_EQ(QString(), mixer.dialEQGain1L->replaceBefore());
    EXPECT_EQ(QString(QChar(0xFB02)), mixer.masterEffectTypeM->trimLabel());
    // The colon divides category from type name within a label. The list test further down relies
    // on it when it looks for ":Lowest Chorus" at the end of an entry.
    EXPECT_EQ(QStringLiteral(":"), mixer.chorusType->categorySplit());
    EXPECT_FALSE(mixer.reverbType->trim());
    EXPECT_EQ(Qt::ClickFocus, mixer.dialPan->focusPolicy());
}

// Fixes the state between construction and initialize(). Both copies of the master controls are
// still on, and the common bar is lit although neither button is checked: look and button state
// are separate things at this point.
TEST_F(MixerVoiceLTest, ANewMixerIsWideWithItsCommonBarAndBothMasterCopiesUntilInitialise)
{
    MixerVoiceL mixer(nullptr, window.get());
    EXPECT_TRUE(mixer.isStretched());
    EXPECT_EQ((Looks{true, false, true, false, false, false}), looksOf(mixer));
    EXPECT_FALSE(mixer.commonSelectButton()->isChecked());
    EXPECT_FALSE(mixer.voiceSelectButton()->isChecked());
    EXPECT_TRUE(mixer.openVoiceLibrary->isHidden());
    EXPECT_TRUE(mixer.compareMaskLabel()->isHidden());
    // Voices are dropped on part strips only.
    EXPECT_FALSE(mixer.acceptDrops());
    EXPECT_FALSE(mixer.frameVoicePart->acceptDrops());
    // All 33 names are expected, 8 + 15 + 1 + 3 + 6. The next test expects 25 of them, which shows
    // that initialize() is what hides the eight narrow copies.
    EXPECT_EQ(kNarrowCommon + kWideCommon + kVoiceDisplay + kPartEQ + kWideVoice, shownControls(mixer));
}

TEST_F(MixerVoiceLTest, AfterInitialiseTheWideSetShowsAndNarrowAndBackRestoresItExactly)
{
    MixerVoiceL mixer(nullptr, window.get());
    mixer.initialize(&MainEditorTesting::memoryApi());
    // The same list serves three comparisons: after initialize(), after going narrow and back, and
    // after a repeated wide call. A control that is hidden on the way to narrow and not brought
    // back would fail the second.
    const QStringList wide = kWideCommon + kVoiceDisplay + kPartEQ + kWideVoice;
    EXPECT_EQ(wide, shownControls(mixer));

    mixer.stretch(false);
    EXPECT_FALSE(mixer.isStretched());
    // Narrow swaps the fifteen wide common controls for the eight M copies and drops the sends,
    // pan, level and arpeggio, while display and part EQ stay.
    EXPECT_EQ(kNarrowCommon + kVoiceDisplay + kPartEQ, shownControls(mixer));
    EXPECT_FALSE(mixer.backgroundM->isHidden());
    EXPECT_TRUE(mixer.backgroundL->isHidden());

    mixer.stretch(true);
    EXPECT_EQ(wide, shownControls(mixer));
    // A second wide call changes nothing.
    mixer.stretch(true);
    EXPECT_EQ(wide, shownControls(mixer));
}

TEST_F(MixerVoiceLTest, InitialiseWhileNarrowLeavesTheNarrowCopiesAndFillsTheEffectTypeLists)
{
    PagesTestSupport::SpyHolder spy;
    const auto chorus = resolve(*spy.api, "00kMultiChorusParam16/kTypeIndex");
    const auto master = resolve(*spy.api, "00kMultiMasterEffectParam16/kTypeIndex");
    // The lists are expected to begin with the lowest value of their parameter. A text of the
    // test's own at that value can therefore be recognised in the first entry, whatever the number
    // is.
    const int chorusMin = spy.api->MAPI_getIndParamMin(chorus.element, chorus.param, 0, nullptr);
    const int masterMin = spy.api->MAPI_getIndParamMin(master.element, master.param, 0, nullptr);
    // Display texts are stored by element, parameter and value. They go in before initialize(),
    // because the lists are filled during that call.
    spy.api->displays.insert({chorus.element, chorus.param, chorusMin}, QStringLiteral("Lowest Chorus"));
    spy.api->displays.insert({master.element, master.param, masterMin}, QStringLiteral("Lowest Master"));

    MixerVoiceL mixer(nullptr, window.get());
    // Taken before initialize() so that the later comparison can show the reverb list is left as
    // the form made it, unlike the chorus and master lists.
    const QString reverbLabels = mixer.reverbType->labels();
    mixer.stretch(false);
    mixer.initialize(spy.api);
    // Narrow was chosen before initialize(), so the call must keep the M copies on and not impose
    // the wide set it gives a mixer that is still stretched.
    EXPECT_EQ(kNarrowCommon + kVoiceDisplay + kPartEQ, shownControls(mixer));
    EXPECT_TRUE(mixer.chorusType->labels()
                    .split(QLatin1Char(';'))
                    .first()
                    .endsWith(QStringLiteral(":Lowest Chorus")));
    // Both copies get their list even though the L one is hidden now, so a later switch to wide
    // finds it filled.
    for (CVPopup* types : {mixer.masterEffectTypeL, mixer.masterEffectTypeM})
        EXPECT_TRUE(
            types->labels().split(QLatin1Char(';')).first().endsWith(QStringLiteral(":Lowest Master")))
            << types->objectName().toStdString();
    EXPECT_EQ(reverbLabels, mixer.reverbType->labels());
    // The voice row is bound to part 0.
    EXPECT_TRUE(mixer.dialPan->memAPIReady());
    EXPECT_EQ(0, mixer.dialPan->channel);
}

TEST_F(MixerVoiceLTest, AMasterControlAndItsTwinShowTheSameValue)
{
    PagesTestSupport::SpyHolder spy;
    MixerVoiceL mixer(nullptr, window.get());
    mixer.initialize(spy.api);
    const auto gain = resolve(*spy.api, "00kMultiMasterEqParam8/kEqGain2");
    const auto onOff = resolve(*spy.api, "00kMultiMasterEffectParam8/kOnOff");
    const int low = spy.api->MAPI_getIndParamMin(gain.element, gain.param, 0, nullptr);
    const int high = spy.api->MAPI_getIndParamMax(gain.element, gain.param, 0, nullptr);
    // The test needs three different values: low + 1, low + 2 and high. With a smaller range two
    // of them could coincide, and a control still holding its old value would pass.
    ASSERT_LT(low + 2, high);

    // A change in the model shows in both.
    spy.api->write(gain.element, gain.param, 0, low + 1);
    settle();
    EXPECT_EQ(low + 1, mixer.dialEQGain2M->value());
    EXPECT_EQ(low + 1, mixer.dialEQGain2L->value());

    // A change made with one control shows in the other.
    mixer.dialEQGain2M->setValue(high);
    settle();
    // Reading the model as well shows that the dial wrote its value there and did not merely pass
    // it to its twin.
    EXPECT_EQ(high, spy.api->read(gain.element, gain.param, 0));
    EXPECT_EQ(high, mixer.dialEQGain2L->value());
    // The same in the other direction, from L to M, with a value neither dial holds, so a stale
    // reading cannot pass.
    mixer.dialEQGain2L->setValue(low + 2);
    settle();
    EXPECT_EQ(low + 2, mixer.dialEQGain2M->value());

    // Picks the opposite of the current state, 0 to 1 and anything else to 0, so that the write is
    // a real change whatever the model starts with.
    const int switched = spy.api->read(onOff.element, onOff.param, 0) == 0 ? 1 : 0;
    spy.api->write(onOff.element, onOff.param, 0, switched);
    settle();
    EXPECT_EQ(switched != 0, mixer.buttonMasterEffectM->isChecked());
    EXPECT_EQ(switched != 0, mixer.buttonMasterEffectL->isChecked());
}

// The placeholders both voice mixers show are checked with the family; the large one adds its bank and
// program labels.
TEST_F(MixerVoiceLTest, RefreshBeforeInitialiseShowsTheBankAndProgramPlaceholders)
{
    MixerVoiceL mixer(nullptr, window.get());
    // No memory API has been handed over yet, so refresh() has no voice to read and must fall back
    // to fixed texts.
    mixer.refresh();
    EXPECT_EQ(QStringLiteral("---"), mixer.labelBank->text());
    EXPECT_EQ(QString(), mixer.labelProgramNumber->text());
}

TEST_F(MixerVoiceLTest, TheBankAndProgramLabelsAndTheInfoTextFollowTheVoiceOfPartZero)
{
    PagesTestSupport::SpyHolder spy;
    R7QIMemAPI& api = *spy.api;
    const auto category = resolve(api, "00kVoiceCommonParam8/kVoiceCategory1Main");
    const auto msb = resolve(api, "00kMultiPartVoice/kBankSelectMsb");
    const auto lsb = resolve(api, "00kMultiPartVoice/kBankSelectLsb");
    const auto program = resolve(api, "00kMultiPartVoice/kProgramNumber");
    const auto name = resolve(api, "00kVoiceCommon/kName");
    // The text "005" is planted for value 4; the test does not rely on the number being counted up
    // from 4. Seeing it in the label proves that the label takes the display string and not the
    // raw value.
    spy.api->write(program.element, program.param, 0, 4);
    spy.api->displays.insert({program.element, program.param, 4}, QStringLiteral("005"));
    // The name is looked up by whatever value the parameter holds at the moment, so the planted
    // text fits without the test fixing that value.
    const int nameValue = spy.api->read(name.element, name.param, 0);
    spy.api->displays.insert({name.element, name.param, nameValue}, QStringLiteral("Grand"));
    // Bank select 63 / 0 is the first preset bank, "Normal Preset 1".
    spy.api->write(msb.element, msb.param, 0, 63);
    spy.api->write(lsb.element, lsb.param, 0, 0);
    // Category 18 lies above the last one with a short name, 17, so the label shows "--" while the
    // info text still reads "No Assign".
    spy.api->write(category.element, category.param, 0, 18);
    QString shortName;
    ASSERT_EQ(0, api.MAPI_getVoiceBankShortName(0, &shortName));
    // An empty short name would let the comparison below succeed against an empty label, so the
    // test stops here instead.
    ASSERT_FALSE(shortName.isEmpty());

    MixerVoiceL mixer(nullptr, window.get());
    mixer.initialize(spy.api);
    window->showInfoParam(mixer.labelVoiceLibrary);
    EXPECT_EQ(shortName, mixer.labelBank->text());
    EXPECT_EQ(QStringLiteral("005"), mixer.labelProgramNumber->text());
    EXPECT_EQ(QStringLiteral("--"), mixer.labelCategory->text());
    EXPECT_EQ(QStringLiteral("Grand"), mixer.labelVoiceName->text());
    // The label shows the short bank name, the info text the full one. The five lines are heading,
    // category, bank with program number, voice name and shortcut.
    EXPECT_EQ(QStringLiteral("Voice\n  No Assign\n  Normal Preset 1 : 005\n  Grand\nCtrl+L"),
              window->infoLabel()->text());

    // Bank values that name no bank show "---" and leave the bank name empty; a program number without a
    // display string leaves the label as it was.
    spy.api->write(program.element, program.param, 0, 9);
    spy.api->write(msb.element, msb.param, 0, 5);
    settle();
    EXPECT_EQ(QStringLiteral("---"), mixer.labelBank->text());
    const QStringList lines = mixer.voiceLibraryInfo().split(QLatin1Char('\n'));
    // Stops the test before lines[2] is read, since indexing past the end of a list is undefined.
    ASSERT_EQ(5, lines.size());
    // The third line is two spaces of indent, the bank name, then " : " and the number. With an
    // empty bank name that leaves three spaces before the colon. The number is read back from the
    // label because value 9 has no text of its own here.
    EXPECT_EQ(QStringLiteral("   : ") + mixer.labelProgramNumber->text(), lines[2]);
}

TEST_F(MixerVoiceLTest, LayoutSwitchesSwapTheBarsOfTheRowThatIsOn)
{
    MixerVoiceL mixer(nullptr, window.get());
    // The steps run on one mixer and build on each other, so their order is part of the test.
    // Together they go round both rows and both widths and end in the look a new mixer has.
    const struct
    {
        const char* step;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // mixer as its argument.
        void (*act)(MixerVoiceL&);
        Looks looks;
    } steps[] = {
        {"voice", [](MixerVoiceL& m) { m.setVoicePart(); }, {true, false, false, false, true, false}},
        {"voice narrow", [](MixerVoiceL& m) { m.stretch(false); }, {false, true, false, false, false, true}},
        {"common narrow",
         [](MixerVoiceL& m) { m.setMultiCommon(); },
         {false, true, false, true, false, false}},
        {"common wide", [](MixerVoiceL& m) { m.stretch(true); }, {true, false, true, false, false, false}},
    };
    for (const auto& step : steps)
    {
        step.act(mixer);
        // The whole look is compared after each step, so the bars of the other row and the other
        // width must be off too. The step name tells which stage failed.
        EXPECT_EQ(step.looks, looksOf(mixer)) << step.step;
    }
}

} // namespace MixerVoiceLTest
