// The large audio-input mixer and its strip: the forms against their tables, the binding of the common row
// and of the strip, the effect-type lists, the two layouts with what each shows, and the strip's four inputs
// (layout, voice mode, part, output select). What it does alike with the small one (selection, layouts'
// highlights, voice-mode backgrounds, the mixing-compare mask, the strip's menu) is in MixerADzNetFamilyTest.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>

#include "MainEditorTestSupport.h"
#include "MixerFormTable.h"
#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerADzNetL.h"
#include "mixer/MixerPartSelect.h"
#include "widgets/Express.h"
#include "widgets/Fader.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace MixerADzNetLTest
{

using MixerTestSupport::PaintCounter;
using MixerTestSupport::resolve;
using MixerTestSupport::showsImage;

using MainEditorTesting::setParam;
using MixerFormTable::Image;
using MixerFormTable::Row;
using PagesTestSupport::settle;

// --- The forms, typed from the layout ---------------------------------------------------------------------

const Image kSwitchImage{"combinedImage", ":/img/common/frul_nsw_3.png", 0, 15, 2};
// Shared by all knob rows. Its count of 121 equals the one in knobImage, so the knob and its
// enlarged popup have the same number of pictures.
const Image kKnobPopup{"popupImage", ":/img/common/frul_knb_pop_up.png", 95, 95, 121};
const Image kSpin{"spinImage", ":/img/common/frul_nsw_incdec.png"};

// The picture size of 23 by 23 is also the size of the widget rectangle that knob() gives, so a
// knob picture fills its widget exactly.
Image knobImage(const char* path)
{
    return {"combinedImage", path, 23, 23, 121};
}

// Every knob lies at y 2, in the common row and in the strip alike, so a caller gives just x, the
// parent, the address and the picture. The two rows are both 27 high, which leaves 2 pixels above
// and below a knob.
Row knob(const char* name, const char* parent, int x, const char* address, const char* image)
{
    return {name, "CPopupDial", parent, {x, 2, 23, 23}, address, "", {knobImage(image), kKnobPopup}};
}

// The small switches of the common row differ only in name, x and address. All lie at y 8 and are
// 15 by 15, matching the picture height in kSwitchImage.
Row switchRow(const char* name, int x, const char* address)
{
    return {name, "COnOffButton", "frameMultiCommon", {x, 8, 15, 15}, address, "", {kSwitchImage}};
}

// Builds the row for the long effect-type popups, which are used for the chorus and for both
// master-effect copies. The undo argument is the list of addresses that belong to a change of
// type, since choosing a type also touches its parameters.
Row effectTypes(const char* name, int x, const char* address, const QString& undo)
{
    // The undo list outlives the row: the rows are checked at once.
    static std::vector<QByteArray> lists;
    // toLatin1 returns a temporary, and the row is given a bare pointer to its characters, so the
    // bytes are stored first. Growing the vector moves the QByteArray objects but not the heap
    // data they point to, so pointers handed out earlier stay valid.
    lists.push_back(undo.toLatin1());
    return {name,
            "CVPopup",
            "frameMultiCommon",
            {x, 7, 124, 17},
            address,
            lists.back().constData(),
            {kSpin,
             {"popupBackgroundPixmap", ":/img/common/frul_pdm_ll.png", 186, 249, 1},
             {"itemUpImage", ":/img/common/frul_pdm_arw_up_l.png"},
             {"itemDownImage", ":/img/common/frul_pdm_arw_dow_l.png"}}};
}

// The expected form of the mixer, typed by hand so that it does not repeat what the form itself
// computes. The strip appears here as one row, and its inside is described by stripRows.
std::vector<Row> mixerRows()
{
    const QString master = MixerFormTable::numbered("00kMultiMasterEffectParam16/kParameter", 1, 16);
    // The chorus list starts with kTemplateNumber and goes on with the numbered parameters 1 to
    // 16, while the master and reverb lists hold numbered parameters alone. The semicolon
    // separates the entries.
    const QString chorus = QStringLiteral("00kMultiChorusParam16/kTemplateNumber;") +
                           MixerFormTable::numbered("00kMultiChorusParam16/kParameter", 1, 16);
    // Static because the reverb row takes a pointer into these bytes and the rows are returned
    // from the function. A plain local would be gone by the time they are checked.
    static const QByteArray reverb =
        MixerFormTable::numbered("00kMultiReverbParam16/kParameter", 1, 16).toLatin1();
    const char* const center = ":/img/common/frul_knb_s_center.png";
    // The master controls exist twice, once per layout, with the same addresses. Each L copy lies
    // 243 pixels to the right of its M copy: 181 and 424 for the effect switch, 442 and 685 for
    // the last knob. The M copies overlap the chorus and reverb controls, so after initialize a
    // layout shows one set. Master volume also has two widgets, the fader and the number beside
    // it, on one address.
    std::vector<Row> rows{
        {"backgroundL",
         "CExpress",
         "",
         {0, 0, 805, 522},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bak_adznet_mix_l.png", 805, 522, 1}}},
        {"backgroundM",
         "CExpress",
         "",
         {0, 0, 493, 522},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bak_adznet_mix_m.png", 493, 522, 1}}},
        {"frameMultiCommon", "QFrame", "", {2, 18, 801, 27}},
        {"selectL",
         "CExpress",
         "frameMultiCommon",
         {0, 0, 801, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_voi_adznet_on_l.png", 801, 27, 1}}},
        {"selectM",
         "CExpress",
         "frameMultiCommon",
         {0, 0, 489, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_voi_adznet_on_m.png", 489, 27, 1}}},
        switchRow("buttonMasterEffectM", 181, "00kMultiMasterEffectParam8/kOnOff"),
        effectTypes("masterEffectTypeM", 196, "00kMultiMasterEffectParam16/kTypeIndex", master),
        switchRow("buttonMasterEQM", 320, "00kEfBypassSwitchParam8/kMasterEq"),
        knob("dialEQGain1M", "frameMultiCommon", 338, "00kMultiMasterEqParam8/kEqGain1", center),
        knob("dialEQGain2M", "frameMultiCommon", 364, "00kMultiMasterEqParam8/kEqGain2", center),
        knob("dialEQGain3M", "frameMultiCommon", 390, "00kMultiMasterEqParam8/kEqGain3", center),
        knob("dialEQGain4M", "frameMultiCommon", 416, "00kMultiMasterEqParam8/kEqGain4", center),
        knob("dialEQGain5M", "frameMultiCommon", 442, "00kMultiMasterEqParam8/kEqGain5", center),
        switchRow("buttonInsertionEffect", 153, "00kEfBypassSwitchParam8/kInsertion"),
        switchRow("buttonChorus", 174, "00kEfBypassSwitchParam8/kChorus"),
        effectTypes("chorusType", 189, "00kMultiChorusParam16/kTypeIndex", chorus),
        switchRow("buttonReverb", 313, "00kEfBypassSwitchParam8/kReverb"),
        {"reverbType",
         "CVPopup",
         "frameMultiCommon",
         {328, 7, 96, 17},
         "00kMultiReverbParam16/kTypeIndex",
         reverb.constData(),
         {kSpin,
          {"popupBackgroundPixmap", ":/img/common/frul_pdm_rev.png", 101, 173, 1},
          {"itemUpImage", ":/img/common/frul_pdm_arw_up_rev.png"},
          {"itemDownImage", ":/img/common/frul_pdm_arw_dow_rev.png"}}},
        switchRow("buttonMasterEffectL", 424, "00kMultiMasterEffectParam8/kOnOff"),
        effectTypes("masterEffectTypeL", 439, "00kMultiMasterEffectParam16/kTypeIndex", master),
        switchRow("buttonMasterEQL", 563, "00kEfBypassSwitchParam8/kMasterEq"),
        knob("dialEQGain1L", "frameMultiCommon", 581, "00kMultiMasterEqParam8/kEqGain1", center),
        knob("dialEQGain2L", "frameMultiCommon", 607, "00kMultiMasterEqParam8/kEqGain2", center),
        knob("dialEQGain3L", "frameMultiCommon", 633, "00kMultiMasterEqParam8/kEqGain3", center),
        knob("dialEQGain4L", "frameMultiCommon", 659, "00kMultiMasterEqParam8/kEqGain4", center),
        knob("dialEQGain5L", "frameMultiCommon", 685, "00kMultiMasterEqParam8/kEqGain5", center),
        {"sliderLevel",
         "CFader",
         "frameMultiCommon",
         {716, 8, 54, 15},
         "00kSystemParam8/kMasterVolume",
         "",
         {{"stripPixmap", ":/img/common/frul_sld_level_all.png"}}},
        {"textLevel", "CTextSlider", "frameMultiCommon", {767, 11, 25, 10}, "00kSystemParam8/kMasterVolume"},
        {"selectPart", "COnOffButton", "", {0, 507, 147, 15}},
        {"MixerADzNetLBar", "MixerADzNetLBar", "", {2, 70, 801, 27}},
    };
    return rows;
}

// The expected form of the strip. Its x positions count from the strip's own left edge, and the
// strip lies at x 2 in the mixer.
std::vector<Row> stripRows()
{
    const char* const part = "FEkMultiAudioInputPartParam8/";
    // Keeps the joined addresses alive after the function returns, because the rows are given bare
    // pointers into them. As in effectTypes, growing the vector leaves those characters in place.
    static std::vector<QByteArray> addresses;
    // Joins the part prefix and a key: address("kPan") gives FEkMultiAudioInputPartParam8/kPan.
    // kVolume is asked for twice, for the fader and for the number that shows the same value.
    auto address = [part](const char* key)
    {
        addresses.push_back(QByteArray(part) + key);
        return addresses.back().constData();
    };
    return {
        {"selectL",
         "CExpress",
         "",
         {0, 0, 801, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_adznet_on_l.png", 801, 27, 1}}},
        {"selectM",
         "CExpress",
         "",
         {0, 0, 489, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_adznet_on_m.png", 489, 27, 1}}},
        {"buttonInsertion",
         "COnOffButton",
         "",
         {425, 10, 28, 11},
         address("kInsertionSwitch"),
         "",
         {{"combinedImage", ":/img/common/frul_nsw_1_l.png", 28, 11, 2}}},
        knob("dialChorusSend", "", 464, address("kChorusSend"), ":/img/common/frul_knb_s_left.png"),
        knob("dialReverbSend", "", 490, address("kReverbSend"), ":/img/common/frul_knb_s_left.png"),
        knob("dialPan", "", 521, address("kPan"), ":/img/common/frul_knb_s_center.png"),
        {"sliderLevel",
         "CFader",
         "",
         {549, 8, 54, 15},
         address("kVolume"),
         "",
         {{"stripPixmap", ":/img/common/frul_sld_level_all.png"}}},
        {"textLevel", "CTextSlider", "", {600, 11, 25, 10}, address("kVolume")},
        {"popupOutputSelect",
         "CVPopup",
         "",
         {688, 7, 72, 17},
         address("kOutputSelect"),
         "",
         {kSpin,
          {"popupBackgroundPixmap", ":/img/common/frul_pdm_sm.png", 77, 173, 1},
          {"itemUpImage", ":/img/common/frul_pdm_arw_up_sm.png"},
          {"itemDownImage", ":/img/common/frul_pdm_arw_dow_sm.png"}}},
    };
}

// --- What the layouts show
// ----------------------------------------------------------------------------------

const QStringList kNarrowCommon{"buttonMasterEffectM", "masterEffectTypeM", "buttonMasterEQM",
                                "dialEQGain1M",        "dialEQGain2M",      "dialEQGain3M",
                                "dialEQGain4M",        "dialEQGain5M"};
// Lists are compared in order, so the names here have to keep the order in which the tests ask for
// them. The master copies in it are the L ones, and the names ending in M belong to kNarrowCommon.
const QStringList kWideCommon{
    "buttonInsertionEffect", "buttonChorus",      "chorusType",      "buttonReverb", "reverbType",
    "buttonMasterEffectL",   "masterEffectTypeL", "buttonMasterEQL", "dialEQGain1L", "dialEQGain2L",
    "dialEQGain3L",          "dialEQGain4L",      "dialEQGain5L",    "sliderLevel",  "textLevel"};
// sliderLevel and textLevel are names in the common row as well. They are kept apart by the parent
// that is searched, not by the name.
const QStringList kStripControls{"buttonInsertion", "dialChorusSend", "dialReverbSend",   "dialPan",
                                 "sliderLevel",     "textLevel",      "popupOutputSelect"};

// The names of the widgets directly under the parent that are not hidden, in the order asked.
QStringList shown(const QWidget* parent, const QStringList& names)
{
    // A name without a widget is left out just like a hidden one, so a renamed control shows up as
    // a missing entry in the comparison. The search stops at direct children, which keeps equal
    // names deeper in the form from being taken by mistake.
    QStringList visible;
    for (const QString& name : names)
        if (const auto* widget = parent->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
            if (!widget->isHidden())
                visible << name;
    return visible;
}

// Asks for the narrow names first and then the wide ones, so a row with everything showing
// compares equal to kNarrowCommon + kWideCommon, in that order.
QStringList shownCommon(const MixerADzNetL& mixer)
{
    return shown(mixer.frameMultiCommon, kNarrowCommon + kWideCommon);
}

// Looks in the strip and not in the mixer, as the strip's controls are its own direct children.
QStringList shownStrip(const MixerADzNetL& mixer)
{
    return shown(mixer.strip(), kStripControls);
}

// The backgrounds and highlights that layouts and selection switch, shown (true) or hidden.
struct Looks
{
    // The tests fill these by position, so the order must stay as it is: mixer background, common
    // highlight, strip highlight, with L before M in each pair.
    bool backgroundL, backgroundM, selectL, selectM, stripSelectL, stripSelectM;
    bool operator==(const Looks&) const = default;
};

// Reads each widget's own hidden flag, which is meaningful even for a mixer that was never shown,
// as in most tests of this file.
Looks looksOf(const MixerADzNetL& mixer)
{
    const MixerADzNetLBar* strip = mixer.strip();
    return {!mixer.backgroundL->isHidden(), !mixer.backgroundM->isHidden(), !mixer.selectL->isHidden(),
            !mixer.selectM->isHidden(),     !strip->selectL->isHidden(),    !strip->selectM->isHidden()};
}

// Has to stay in the same namespace as Looks, where GoogleTest looks it up, so that a failure
// names the flags instead of printing bytes.
void PrintTo(const Looks& looks, std::ostream* out)
{
    *out << "backgroundL " << looks.backgroundL << ", backgroundM " << looks.backgroundM << ", selectL "
         << looks.selectL << ", selectM " << looks.selectM << ", strip selectL " << looks.stripSelectL
         << ", strip selectM " << looks.stripSelectM;
}

class MixerADzNetLTest : public MixerTestSupport::MadeWindowTest<false>
{
};

TEST_F(MixerADzNetLTest, TheFormsMatchTheirTablesAndEveryImageIsASkinOfItsSize)
{
    MixerADzNetL mixer(nullptr, window.get());
    // check returns its findings as a list of texts. Comparing with an empty list makes a failure
    // print them all at once, so one run shows each row that disagrees.
    EXPECT_EQ(QStringList(), MixerFormTable::check(mixer, mixerRows()));
    EXPECT_EQ(QStringList(), MixerFormTable::check(*mixer.strip(), stripRows()));
    EXPECT_EQ(QSize(805, 522), mixer.size());
    // The strip is exactly as large as its wide highlight, 801 by 27, and as the mixer's common
    // row, so the two rows line up under each other.
    EXPECT_EQ(QSize(801, 27), mixer.strip()->size());
    EXPECT_EQ(Qt::ClickFocus, mixer.strip()->focusPolicy());
    EXPECT_EQ(QStringLiteral("Ferrule font 8"), mixer.font().family());
    EXPECT_EQ(6, mixer.font().pointSize());
    EXPECT_EQ(QStringLiteral("Ferrule font 7 Bold"), mixer.dialEQGain3L->font().family());
    EXPECT_EQ(5, mixer.strip()->dialPan->font().pointSize());

    // The select buttons and their images (two states each).
    EXPECT_EQ(QRect(3, 24, 26, 20), mixer.commonSelectButton()->geometry());
    // The button sits inside the strip's row: the strip covers y 70 to 97, and the button covers y
    // 76 to 96. The common button does the same in its row, y 24 to 44 within 18 to 45.
    EXPECT_EQ(QRect(3, 76, 48, 20), mixer.adSelectButton()->geometry());
    EXPECT_EQ(QStringLiteral("G"), mixer.commonSelectButton()->label());
    EXPECT_EQ(QStringLiteral("AD"), mixer.adSelectButton()->label());
    EXPECT_EQ(QStringList(), MixerFormTable::checkImage(
                                 QStringLiteral(":/img/mixer/frul_nsw_mixr_select_s.png"), {26, 20}, 2));
    // Two states of 48 by 20 are wanted, the size of the AD button above. The picture before it
    // has 26 by 20, the size of the G button.
    EXPECT_EQ(QStringList(), MixerFormTable::checkImage(
                                 QStringLiteral(":/img/mixer/frul_nsw_mixr_select_l.png"), {48, 20}, 2));
    // The images voice mode swaps in.
    EXPECT_EQ(QStringList(), MixerFormTable::checkImage(
                                 QStringLiteral(":/img/mixer/frul_bak_voi_adznet_mix_l.png"), {805, 522}, 1));
    // A voice picture needs the size of the one it replaces: 805 by 522 and 493 by 522 for the
    // backgrounds and 801 by 27 for the strip. The form tables cannot notice a wrong one, because
    // they are checked with voice mode off.
    EXPECT_EQ(QStringList(), MixerFormTable::checkImage(
                                 QStringLiteral(":/img/mixer/frul_bak_voi_adznet_mix_m.png"), {493, 522}, 1));
    EXPECT_EQ(QStringList(), MixerFormTable::checkImage(
                                 QStringLiteral(":/img/mixer/frul_bar_voi_par_ad_on_l.png"), {801, 27}, 1));
}

TEST_F(MixerADzNetLTest, TheSwitchesAndPopupsHaveTheirStyles)
{
    MixerADzNetL mixer(nullptr, window.get());
    // Bypass switches show on while their value is 0; the master effect switches and the strip's insertion
    // switch do not invert.
    for (COnOffButton* inverted : {mixer.buttonMasterEQM, mixer.buttonInsertionEffect, mixer.buttonChorus,
                                   mixer.buttonReverb, mixer.buttonMasterEQL})
        EXPECT_TRUE(inverted->invertedLogic()) << inverted->objectName().toStdString();
    for (COnOffButton* plain :
         {mixer.buttonMasterEffectM, mixer.buttonMasterEffectL, mixer.strip()->buttonInsertion})
        EXPECT_FALSE(plain->invertedLogic()) << plain->objectName().toStdString();
    // One switch from the common row and one from the strip stand for the rest. The two sub-images
    // match the count of 2 in their table rows.
    for (COnOffButton* button : {mixer.buttonChorus, mixer.strip()->buttonInsertion})
    {
        EXPECT_EQ(COnOffButton::buttonPush, button->onStateTrigger());
        EXPECT_EQ(COnOffButton::buttonPush, button->offStateTrigger());
        EXPECT_EQ(2, button->nSubImages());
    }
    // Not checkable, so a click is a plain action and leaves no state on the button that could
    // disagree with the window's tab.
    EXPECT_FALSE(mixer.selectPart->isCheckable());

    // The chorus popup stands for the three effect-type popups, which share one shape in
    // effectTypes.
    CVPopup* effect = mixer.chorusType;
    EXPECT_TRUE(effect->trim());
    EXPECT_EQ(QString(QChar(0xFB02)), effect->trimLabel());
    // Has to be the separator used in the labels, which initialize fills as category, colon, type.
    // With another character the popup could not tell the two halves apart.
    EXPECT_EQ(QStringLiteral(":"), effect->categorySplit());
    EXPECT_EQ(17, effect->popupItems());
    EXPECT_EQ(38, effect->categoryWidth());
    // The popup is as large as its background picture, 186 by 249. The same holds for the other
    // two popups, 101 by 173 and 77 by 173.
    EXPECT_EQ(QRect(-59, -118, 186, 249), effect->popupGeometry());
    // The selectable text ends where the 17 pixel wide spin part begins: 124 - 17 = 107 here, and
    // 72 - 17 = 55 for the output popup.
    EXPECT_EQ(QRect(0, 3, 107, 11), effect->selectRect());
    EXPECT_EQ(QColor(255, 102, 0), effect->selectBackgroundColor());
    EXPECT_EQ(QColor(120, 120, 120), effect->partitionColor());

    CVPopup* reverb = mixer.reverbType;
    EXPECT_FALSE(reverb->trim());
    EXPECT_EQ(QString(), reverb->categorySplit());
    EXPECT_EQ(QRect(-2, -78, 101, 173), reverb->popupGeometry());
    // The spin part lies at the right edge: 79 + 17 = 96, the width of the reverb popup.
    EXPECT_EQ(QRect(79, 0, 17, 17), reverb->spinRect());

    CVPopup* output = mixer.strip()->popupOutputSelect;
    EXPECT_EQ(QColor(225, 102, 0), output->selectBackgroundColor());
    EXPECT_EQ(QRect(0, 3, 55, 11), output->selectRect());
    EXPECT_EQ(QRect(-2, -78, 77, 173), output->popupGeometry());
    for (CVPopup* popup : {effect, reverb, output})
    {
        EXPECT_EQ(Qt::ClickFocus, popup->focusPolicy());
        EXPECT_EQ(QColor(255, 153, 0), popup->foregroundColor());
        EXPECT_EQ(QColor(113, 36, 36), popup->focusBackgroundColor());
        EXPECT_EQ(QPoint(8, 1), popup->textOffset());
        EXPECT_DOUBLE_EQ(1.0, popup->popupOpacity());
    }
}

TEST_F(MixerADzNetLTest, ANewMixerIsWideWithNothingSelectedAndBothMasterCopiesUntilInitialise)
{
    MixerADzNetL mixer(nullptr, window.get());
    EXPECT_TRUE(mixer.isStretched());
    EXPECT_TRUE(mixer.strip()->isStretched());
    EXPECT_FALSE(mixer.isVoiceMode());
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside Looks{...} would split the macro's arguments.
    EXPECT_EQ((Looks{true, false, false, false, false, false}), looksOf(mixer));
    EXPECT_FALSE(mixer.commonSelectButton()->isChecked());
    EXPECT_FALSE(mixer.adSelectButton()->isChecked());
    EXPECT_TRUE(mixer.compareMaskLabel()->isHidden());
    // Both sets of master controls are unhidden at this point. It is initialize or a real change
    // of layout that first hides one of them, and the next call of stretch(true) must not do it
    // either.
    EXPECT_EQ(kNarrowCommon + kWideCommon, shownCommon(mixer));
    EXPECT_EQ(kStripControls, shownStrip(mixer));
    EXPECT_EQ(0, mixer.strip()->property("partNumber").toInt());
    // Voices are dropped on part strips only.
    EXPECT_FALSE(mixer.strip()->acceptDrops());
    EXPECT_FALSE(mixer.acceptDrops());
    // "AD" never shows an edit mark.
    EXPECT_TRUE(mixer.commonSelectButton()->hasEditFlagImage());
    EXPECT_FALSE(mixer.adSelectButton()->hasEditFlagImage());

    // stretch(true) on the wide mixer changes nothing, not even a repaint.
    PaintCounter paints(&mixer);
    mixer.show();
    settle();
    // The counter was attached before the first show, so the paints of that show are thrown away
    // here. Only what stretch(true) causes is counted.
    paints.paints = 0;
    mixer.stretch(true);
    // A requested repaint would still be waiting in the event queue, so the queue has to run
    // before 0 means anything.
    settle();
    EXPECT_EQ(0, paints.paints);
    EXPECT_EQ(kNarrowCommon + kWideCommon, shownCommon(mixer));
}

TEST_F(MixerADzNetLTest, InitialiseBindsTheCommonRowAndTheStripToPartZeroAndFillsTheEffectTypeLists)
{
    PagesTestSupport::SpyHolder spy;
    R7QIMemAPI& api = *spy.api;
    // Type names of the test's own for the lowest chorus and master-effect types.
    const auto chorus = resolve(api, "00kMultiChorusParam16/kTypeIndex");
    const auto master = resolve(api, "00kMultiMasterEffectParam16/kTypeIndex");
    const auto reverbAddress = resolve(api, "00kMultiReverbParam16/kTypeIndex");
    // The limits are asked from the API, not written down, so the test stays valid when types are
    // added. The display names below hang on these same values.
    const int chorusMin = api.MAPI_getIndParamMin(chorus.element, chorus.param, 0, nullptr);
    const int chorusMax = api.MAPI_getIndParamMax(chorus.element, chorus.param, 0, nullptr);
    const int masterMin = api.MAPI_getIndParamMin(master.element, master.param, 0, nullptr);
    // The names have to be in place before initialize, because that call builds the label lists
    // from them.
    spy.api->displays.insert({chorus.element, chorus.param, chorusMin}, QStringLiteral("Lowest Chorus"));
    spy.api->displays.insert({master.element, master.param, masterMin}, QStringLiteral("Lowest Master"));
    // The reverb type gets a name as well, as a counter-check: at the end it must not turn up in
    // the reverb popup, whose list does not come from these names.
    spy.api->displays.insert({reverbAddress.element, reverbAddress.param, 1},
                             QStringLiteral("Second Reverb"));
    const auto editFlag = resolve(api, "FEkEditFlag/kAll");
    // Set before the mixer exists, so the mark expected on G after initialize shows that the
    // current value is read at binding and not merely followed on later changes.
    spy.api->write(editFlag.element, editFlag.param, 0, 1);

    MixerADzNetL mixer(nullptr, window.get());
    // Remembered before initialize, to show afterwards that the call left the reverb list as the
    // form made it.
    const QString reverbLabels = mixer.reverbType->labels();
    mixer.initialize(spy.api);
    EXPECT_EQ(spy.api, mixer.memapi());

    // Only the common row is bound whole; the strip binds itself to the audio-input part 0.
    ASSERT_EQ(1u, spy.api->plainBindings.size());
    EXPECT_EQ(mixer.frameMultiCommon, spy.api->plainBindings[0]);
    // An ASSERT because the next two lines read entry 0, which must exist. It also proves that the
    // strip was bound exactly once.
    ASSERT_EQ(1u, spy.api->bindings.size());
    EXPECT_EQ(mixer.strip(), spy.api->bindings[0].root);
    EXPECT_EQ(0, spy.api->bindings[0].part);
    EXPECT_TRUE(mixer.strip()->dialPan->memAPIReady());
    // The strip's controls are bound to channel 0, the same number as its part.
    EXPECT_EQ(0, mixer.strip()->dialPan->channel);
    EXPECT_TRUE(mixer.sliderLevel->memAPIReady());

    // Wide: the narrow master copies go.
    EXPECT_EQ(kWideCommon, shownCommon(mixer));

    // The effect types come as "category:type", from the lowest type to the highest.
    const QStringList chorusLabels = mixer.chorusType->labels().split(QLatin1Char(';'));
    // One label per value with both ends included, hence the + 1: a range from 0 to 5 would give 6
    // labels. Splitting at the semicolon also relies on no name containing one.
    EXPECT_EQ(chorusMax - chorusMin + 1, chorusLabels.size());
    EXPECT_TRUE(chorusLabels.first().endsWith(QStringLiteral(":Lowest Chorus")))
        << chorusLabels.first().toStdString();
    // The category's text is not fixed here, but it must not be empty: a colon at position 0 would
    // mean no category, and -1 would mean no colon at all.
    EXPECT_GT(chorusLabels.first().indexOf(QLatin1Char(':')), 0);
    // Both master copies need the list, also the narrow one that is hidden at this moment, since a
    // later switch of layout just shows it.
    for (CVPopup* types : {mixer.masterEffectTypeL, mixer.masterEffectTypeM})
        EXPECT_TRUE(
            types->labels().split(QLatin1Char(';')).first().endsWith(QStringLiteral(":Lowest Master")))
            << types->objectName().toStdString();
    // The reverb types keep the plain list of the form.
    EXPECT_EQ(reverbLabels, mixer.reverbType->labels());
    EXPECT_FALSE(mixer.reverbType->labels().contains(QStringLiteral("Second Reverb")));

    // "G" follows the whole edit flag.
    EXPECT_TRUE(mixer.commonSelectButton()->editFlag());
    // The change reaches the button through the event loop, so the test settles before it looks.
    spy.api->write(editFlag.element, editFlag.param, 0, 0);
    settle();
    EXPECT_FALSE(mixer.commonSelectButton()->editFlag());
}

// Covers the order stretch first, initialize second. The other tests that go narrow bind the mixer
// while it is still wide.
TEST_F(MixerADzNetLTest, InitialiseWhileNarrowKeepsTheNarrowMasterCopies)
{
    MixerADzNetL mixer(nullptr, window.get());
    mixer.stretch(false);
    mixer.initialize(&MainEditorTesting::memoryApi());
    // Binding shows the bound widgets; the narrow layout stays what it was.
    EXPECT_EQ(kNarrowCommon, shownCommon(mixer));
    EXPECT_EQ(QStringList{QStringLiteral("buttonInsertion")}, shownStrip(mixer));
    // Going wide for the first time after binding has to bring back the wide sets, so being bound
    // while hidden did them no harm.
    mixer.stretch(true);
    EXPECT_EQ(kWideCommon, shownCommon(mixer));
    EXPECT_EQ(kStripControls, shownStrip(mixer));
}

TEST_F(MixerADzNetLTest, TheNarrowLayoutShowsOnlyTheMasterEffectAndEQCopiesAndTheStripsInsertion)
{
    MixerADzNetL mixer(nullptr, window.get());
    mixer.initialize(&MainEditorTesting::memoryApi());
    // Fixes the starting point. If the wide sets were not complete here, finding them gone after
    // stretch(false) would prove little.
    ASSERT_EQ(kWideCommon, shownCommon(mixer));
    ASSERT_EQ(kStripControls, shownStrip(mixer));

    mixer.stretch(false);
    EXPECT_FALSE(mixer.isStretched());
    EXPECT_FALSE(mixer.strip()->isStretched());
    // Nothing has been selected, so just the background changes over. A highlight that appeared
    // here would claim a selection that was never made.
    EXPECT_EQ((Looks{false, true, false, false, false, false}), looksOf(mixer));
    EXPECT_EQ(kNarrowCommon, shownCommon(mixer));
    EXPECT_EQ(QStringList{QStringLiteral("buttonInsertion")}, shownStrip(mixer));
    // The common row keeps its highlights and the narrow mixer is 493 wide.
    EXPECT_EQ(493, mixer.backgroundM->geometry().width());

    // The way back has to restore exactly what was there before, with the narrow master copies
    // hidden again.
    mixer.stretch(true);
    EXPECT_EQ((Looks{true, false, false, false, false, false}), looksOf(mixer));
    EXPECT_EQ(kWideCommon, shownCommon(mixer));
    EXPECT_EQ(kStripControls, shownStrip(mixer));
}

TEST_F(MixerADzNetLTest, TheSendsFollowTheOutputSelectAndShowOnlyWhileWide)
{
    PagesTestSupport::SpyHolder spy;
    const auto output = resolve(*spy.api, "FEkMultiAudioInputPartParam8/kOutputSelect");
    // Written before the mixer is made, so that the test starts from output 0 whatever the memory
    // held.
    spy.api->write(output.element, output.param, output.channel, 0);
    MixerADzNetL mixer(nullptr, window.get());
    mixer.initialize(spy.api);
    settle();
    const QStringList sends{QStringLiteral("dialChorusSend"), QStringLiteral("dialReverbSend")};
    // Reads the strip anew at each call, so it can be asked after every write.
    auto shownSends = [&] { return shown(mixer.strip(), sends); };
    ASSERT_EQ(sends, shownSends());

    // Any output but the main one takes the sends away.
    spy.api->write(output.element, output.param, output.channel, 3);
    settle();
    // Makes sure that the new value has arrived at the popup. Otherwise the sends might be checked
    // before the change that is meant to hide them.
    ASSERT_EQ(3, mixer.strip()->popupOutputSelect->value());
    EXPECT_EQ(QStringList(), shownSends());
    // Binding the strip again shows its bound widgets; the sends stay away.
    mixer.strip()->setPart(0);
    EXPECT_EQ(QStringList(), shownSends());
    // Back to output 0 while wide, where the sends return at once without a change of layout.
    spy.api->write(output.element, output.param, output.channel, 0);
    settle();
    EXPECT_EQ(sends, shownSends());

    // Narrow: output 0 does not bring them back; going wide reads the output then.
    mixer.stretch(false);
    // The 2 comes first so that the 0 after it is a real change. The value was already 0 when the
    // layout became narrow, and writing 0 again would test nothing.
    spy.api->write(output.element, output.param, output.channel, 2);
    settle();
    spy.api->write(output.element, output.param, output.channel, 0);
    settle();
    EXPECT_EQ(QStringList(), shownSends());
    // Leaves output 1 in place while narrow. Going wide must then keep the sends hidden, although
    // they were showing when the layout was last wide.
    spy.api->write(output.element, output.param, output.channel, 1);
    settle();
    mixer.stretch(true);
    EXPECT_EQ(QStringList(), shownSends());
    // The pan knob is back while the sends are not, so the output select governs the two sends and
    // not the whole strip.
    EXPECT_FALSE(mixer.strip()->dialPan->isHidden());
    // The opposite case: the output returns to 0 while narrow, and going wide has to show the
    // sends again. Together the two cases rule out a state remembered from before.
    mixer.stretch(false);
    spy.api->write(output.element, output.param, output.channel, 0);
    settle();
    mixer.stretch(true);
    EXPECT_EQ(sends, shownSends());
}

TEST_F(MixerADzNetLTest, VoiceModeHidesTheInsertionSwitchAndSwapsTheStripHighlight)
{
    MixerADzNetL mixer(nullptr, window.get());
    mixer.initialize(&MainEditorTesting::memoryApi());
    MixerADzNetLBar* strip = mixer.strip();
    mixer.voiceMode(true);
    EXPECT_TRUE(strip->isVoiceMode());
    // Hidden although the strip is wide and on part 0, where the switch would otherwise show.
    EXPECT_TRUE(strip->buttonInsertion->isHidden());
    // Only the wide highlight has a voice picture; the narrow one keeps the picture it has in the
    // form table.
    EXPECT_TRUE(showsImage(strip->selectM, ":/img/mixer/frul_bar_adznet_on_m.png"));
    // Narrow in voice mode the strip shows nothing of its own.
    mixer.stretch(false);
    // The insertion switch is the one control the narrow strip has, and voice mode takes that
    // away, which leaves an empty list.
    EXPECT_EQ(QStringList(), shownStrip(mixer));

    // Voice mode ends while the strip is still narrow. The insertion switch has to come back at
    // once, and the wide highlight, hidden at this moment, must have its own picture again.
    mixer.voiceMode(false);
    EXPECT_FALSE(strip->buttonInsertion->isHidden());
    EXPECT_TRUE(showsImage(strip->selectL, ":/img/mixer/frul_bar_adznet_on_l.png"));
}

TEST_F(MixerADzNetLTest, TheStripShowsItsInsertionSwitchOnlyForPartZeroAndIgnoresPartsOutsideTheSixteen)
{
    PagesTestSupport::SpyHolder spy;
    MixerADzNetL mixer(nullptr, window.get());
    mixer.initialize(spy.api);
    MixerADzNetLBar* strip = mixer.strip();
    // Part 1 is accepted like any of the sixteen, but the insertion switch goes. Returning to part
    // 0 has to bring it back.
    strip->setPart(1);
    EXPECT_EQ(1, strip->part());
    EXPECT_TRUE(strip->buttonInsertion->isHidden());
    strip->setPart(0);
    EXPECT_FALSE(strip->buttonInsertion->isHidden());

    // Taken after the valid calls, so that any growth from here on would come from the rejected
    // ones.
    const size_t bindings = spy.api->bindings.size();
    // The values just outside the range 0 to 15 on either side, where an off-by-one in the bounds
    // check would show.
    for (int part : {-1, 16})
    {
        strip->setPart(part);
        // The strip keeps the last valid part, 0, and does not clamp: 16 does not become 15.
        EXPECT_EQ(0, strip->part()) << part;
        EXPECT_FALSE(strip->buttonInsertion->isHidden()) << part;
    }
    // A rejected part must not bind the controls again either, so the number of bindings is
    // unchanged.
    EXPECT_EQ(bindings, spy.api->bindings.size());
}

// The way back to the part mixer is a switch one sees: a face with its word where the click zone lies.
TEST_F(MixerADzNetLTest, ThePartSwitchIsDrawnWithItsWord)
{
    MixerADzNetL mixer(nullptr, window.get());
    const MixerTestSupport::SeenSwitch seen = MixerTestSupport::seenSwitch(mixer, mixer.selectPart);
    // These are floors and not exact counts, so small differences in drawing do not fail the test.
    // The face has to reach 100 * 12 = 1200, against 147 * 15 = 2205 for the switch's whole
    // rectangle.
    EXPECT_GE(seen.face, 100 * 12);
    EXPECT_GE(seen.words, 20);
}

} // namespace MixerADzNetLTest
