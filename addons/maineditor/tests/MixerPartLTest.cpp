// The large multi mixer and its part strips in the main window on the product memory API offline: the two
// forms row by row, the start state and the two layouts, selection and the mixing compare with its twins,
// note lamps, solo, library markers, the strips' voice display, output-dependent sends, voice type and
// insertion connection (the voice drop on the part strips is checked in MixerPartFamilyTest.cpp).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <deque>
#include <memory>

#include "MainEditorTestSupport.h"
#include "MixerFormTable.h"
#include "MixerTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/EventFilters.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartLBar.h"
#include "mixer/MixerPartSelect.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"
#include "widgets/ValuePopup.h"

namespace MixerPartLTest
{

using PagesTestSupport::settle;

// The solo table: current part (1) and solo switch (2) of element 16.
constexpr short kSoloTable = 16;
constexpr short kSoloPart = 1;
constexpr short kSoloSwitch = 2;

// Sends press and release straight to the widget, with pos in the widget's own coordinates. No hit
// test takes place, so a test that asks what lies under a point has to call childAt() first.
void click(QWidget* widget, QPoint pos)
{
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // On release the left button is the one that changed and no button is held any longer, hence
    // NoButton as the state.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// The model address behind a named address (channel 0).
IMemAPI::TSingleBaseAddress resolve(R7QIMemAPI& api, const char* named)
{
    // Lives only for this call; the address is copied out of the notifier before the owner goes
    // away. No slot is given, since just the looked-up numbers are wanted.
    QObject owner;
    CSimpleNotifier* notifier = CSimpleNotifier::Create(api, &owner, QString::fromLatin1(named), 0, nullptr);
    IMemAPI::TSingleBaseAddress address;
    address.element = notifier->element;
    address.param = notifier->param;
    address.channel = notifier->channel;
    return address;
}

// --- The form conformance tables --------------------------------------------------------------------------

using MixerFormTable::Image;
using MixerFormTable::Row;

// Joined address lists live as long as the test program, as the rows keep plain pointers to them.
const char* kept(const QString& text)
{
    // Nothing is ever removed, and a deque leaves its earlier elements in place when it grows, so
    // pointers handed out before stay valid. Equal texts are stored again on each call.
    static std::deque<QByteArray> store;
    store.push_back(text.toLatin1());
    return store.back().constData();
}

std::vector<Row> mixerRows()
{
    const char* const common = "frameMultiCommon";
    // An image row names the property, the path, the cell width and height and the number of
    // states; this strip has 121 states of 23 x 23.
    const Image knob{"combinedImage", ":/img/common/frul_knb_s_center.png", 23, 23, 121};
    // Width 0 leaves the cell width to the image, as checkImage does with {0, 20}.
    const Image sw{"combinedImage", ":/img/common/frul_nsw_3.png", 0, 15, 2};
    const Image listL{"popupBackgroundPixmap", ":/img/common/frul_pdm_ll.png", 186, 249, 1};
    const Image spin{"spinImage", ":/img/common/frul_nsw_incdec.png", 17, 17, 6};
    // One list for both master effect pop-ups, narrow and wide: the addresses ending in 1 to 16,
    // joined by semicolons.
    const char* const masterTypeUndo =
        kept(MixerFormTable::numbered("00kMultiMasterEffectParam16/kParameter", 1, 16));
    // Unlike the other two lists this one begins with the template number, followed by the sixteen
    // parameters.
    const char* const chorusUndo = kept(QStringLiteral("00kMultiChorusParam16/kTemplateNumber;") +
                                        MixerFormTable::numbered("00kMultiChorusParam16/kParameter", 1, 16));
    const char* const reverbUndo = kept(MixerFormTable::numbered("00kMultiReverbParam16/kParameter", 1, 16));
    // One address for each of the sixteen mute buttons; the two leading hex digits run from 00 to
    // 0F. The pieces form a single string, so each but the last must keep its closing semicolon.
    const char* const mutes = "00kPartMuteParam8/kMuteSwitch;01kPartMuteParam8/kMuteSwitch;"
                              "02kPartMuteParam8/kMuteSwitch;03kPartMuteParam8/kMuteSwitch;"
                              "04kPartMuteParam8/kMuteSwitch;05kPartMuteParam8/kMuteSwitch;"
                              "06kPartMuteParam8/kMuteSwitch;07kPartMuteParam8/kMuteSwitch;"
                              "08kPartMuteParam8/kMuteSwitch;09kPartMuteParam8/kMuteSwitch;"
                              "0AkPartMuteParam8/kMuteSwitch;0BkPartMuteParam8/kMuteSwitch;"
                              "0CkPartMuteParam8/kMuteSwitch;0DkPartMuteParam8/kMuteSwitch;"
                              "0EkPartMuteParam8/kMuteSwitch;0FkPartMuteParam8/kMuteSwitch";
    // Places are relative to the parent: an object at 35, 10 in frameMultiCommon lies at 37, 28 in
    // the mixer. Objects ending in M and L may overlap, for example buttonMasterEffectM from
    // column 181 and buttonChorus from 174 to 188, because the two layouts are never shown
    // together.
    std::vector<Row> rows = {
        {"backgroundL",
         "CExpress",
         "",
         {0, 0, 805, 522},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bak_part_mix_l.png", 805, 522, 1}}},
        {"backgroundM",
         "CExpress",
         "",
         {0, 0, 493, 522},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bak_part_mix_m.png", 493, 522, 1}}},
        {"mixerPartSelectGroup", "QFrame", "", {0, 0, 805, 507}},
        {"frameMultiCommon", "QFrame", "mixerPartSelectGroup", {2, 18, 801, 27}},
        {"selectL",
         "CExpress",
         common,
         {0, 0, 801, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_mul_on_l.png", 801, 27, 1}}},
        {"selectM",
         "CExpress",
         common,
         {0, 0, 489, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_mul_on_m.png", 489, 27, 1}}},
        {"disableMultiLibrary",
         "CExpress",
         common,
         {35, 10, 110, 11},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bak_multiname_dis.png", 110, 11, 1}}},
        {"openMultiLibrary",
         "CExpress",
         common,
         {35, 10, 110, 11},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bak_multiname.png", 110, 11, 1}}},
        {"labelMultiName", "CExpress", common, {46, 11, 96, 10}},
        {"labelMultiLibrary", "CLabelDisplay", common, {35, 10, 110, 11}},
        {"buttonMasterEffectM",
         "COnOffButton",
         common,
         {181, 8, 15, 15},
         "00kMultiMasterEffectParam8/kOnOff",
         "",
         {sw}},
        {"masterEffectTypeM",
         "CVPopup",
         common,
         {196, 7, 124, 17},
         "00kMultiMasterEffectParam16/kTypeIndex",
         masterTypeUndo,
         {listL, spin}},
        {"buttonMasterEQM",
         "COnOffButton",
         common,
         {320, 8, 15, 15},
         "00kEfBypassSwitchParam8/kMasterEq",
         "",
         {sw}},
        {"buttonInsertionEffect",
         "COnOffButton",
         common,
         {153, 8, 15, 15},
         "00kEfBypassSwitchParam8/kInsertion",
         "",
         {sw}},
        {"buttonChorus",
         "COnOffButton",
         common,
         {174, 8, 15, 15},
         "00kEfBypassSwitchParam8/kChorus",
         "",
         {sw}},
        {"chorusType",
         "CVPopup",
         common,
         {189, 7, 124, 17},
         "00kMultiChorusParam16/kTypeIndex",
         chorusUndo,
         {listL, spin}},
        {"buttonReverb",
         "COnOffButton",
         common,
         {313, 8, 15, 15},
         "00kEfBypassSwitchParam8/kReverb",
         "",
         {sw}},
        {"reverbType",
         "CVPopup",
         common,
         {328, 7, 96, 17},
         "00kMultiReverbParam16/kTypeIndex",
         reverbUndo,
         {{"popupBackgroundPixmap", ":/img/common/frul_pdm_rev.png", 101, 173, 1}, spin}},
        {"buttonMasterEffectL",
         "COnOffButton",
         common,
         {424, 8, 15, 15},
         "00kMultiMasterEffectParam8/kOnOff",
         "",
         {sw}},
        {"masterEffectTypeL",
         "CVPopup",
         common,
         {439, 7, 124, 17},
         "00kMultiMasterEffectParam16/kTypeIndex",
         masterTypeUndo,
         {listL, spin}},
        {"buttonMasterEQL",
         "COnOffButton",
         common,
         {563, 8, 15, 15},
         "00kEfBypassSwitchParam8/kMasterEq",
         "",
         {sw}},
        {"sliderLevel",
         "CFader",
         common,
         {716, 8, 54, 15},
         "00kSystemParam8/kMasterVolume",
         "",
         {{"stripPixmap", ":/img/common/frul_sld_level_all.png", 52, 9, 0}}},
        {"textLevel", "CTextSlider", common, {767, 11, 25, 10}, "00kSystemParam8/kMasterVolume"},
        {"buttonMuteAll",
         "COnOffButton",
         "",
         {37, 52, 13, 13},
         "",
         "",
         {{"combinedImage", ":/img/mixer/frul_nsw_mute_all.png", 13, 13, 2}}},
        {"buttonsMute",
         "CPluralButtons",
         "",
         {36, 70, 15, 432},
         mutes,
         "00kPartSoloParam8/kSoloSwitch",
         {{"buttonImage", ":/img/mixer/frul_nsw_mute.png", 15, 15, 2}}},
        {"selectADzNet", "COnOffButton", "", {147, 507, 658, 15}},
    };
    // The left edges of the five EQ dials in each layout. They are 26 apart, a 23 pixel dial and a
    // gap of 3.
    const int narrowX[] = {338, 364, 390, 416, 442};
    const int wideX[] = {581, 607, 633, 659, 685};
    for (int i = 0; i < 5; ++i)
    {
        // The row keeps a plain pointer, and the QString built here is gone at the end of the
        // statement, so the text goes through kept(). The names below do the same.
        const char* address = kept(QStringLiteral("00kMultiMasterEqParam8/kEqGain%1").arg(i + 1));
        // The narrow and the wide dial of one band share the address: for i = 0, dialEQGain1M at
        // 338 and dialEQGain1L at 581 both carry kEqGain1.
        rows.push_back({kept(QStringLiteral("dialEQGain%1M").arg(i + 1)),
                        "CPopupDial",
                        common,
                        QRect(narrowX[i], 2, 23, 23),
                        address,
                        "",
                        {knob}});
        rows.push_back({kept(QStringLiteral("dialEQGain%1L").arg(i + 1)),
                        "CPopupDial",
                        common,
                        QRect(wideX[i], 2, 23, 23),
                        address,
                        "",
                        {knob}});
    }
    return rows;
}

// Checked with a strip as the root, so the parent names are empty and the places count from the
// strip's corner. No row holds a part number: the addresses begin with FE for every strip, and the
// part reaches the controls as their channel.
std::vector<Row> stripRows()
{
    // The EQ dials and the pan use this image, the two sends the one below; both have the same
    // cells and number of states.
    const Image center{"combinedImage", ":/img/common/frul_knb_s_center.png", 23, 23, 121};
    const Image left{"combinedImage", ":/img/common/frul_knb_s_left.png", 23, 23, 121};
    const Image sw{"combinedImage", ":/img/common/frul_nsw_1_l.png", 28, 11, 2};
    const Image spin{"spinImage", ":/img/common/frul_nsw_incdec.png", 17, 17, 6};
    return {
        {"selectL",
         "CExpress",
         "",
         {0, 0, 801, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_par_on_l.png", 801, 27, 1}}},
        {"selectM",
         "CExpress",
         "",
         {0, 0, 489, 27},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bar_par_on_m.png", 489, 27, 1}}},
        {"buttonSolo",
         "COnOffButton",
         "",
         {51, 8, 15, 15},
         "",
         "",
         {{"combinedImage", ":/img/mixer/frul_nsw_solo.png", 15, 15, 2}}},
        {"openVoiceLibrary",
         "CExpress",
         "",
         {71, 10, 260, 11},
         "",
         "",
         {{"backgroundPixmap", ":/img/mixer/frul_bak_voicename_l.png", 260, 11, 1}}},
        {"labelCategory", "CExpress", "", {82, 11, 40, 10}},
        {"labelBank", "CExpress", "", {131, 11, 20, 10}},
        {"labelProgramNumber", "CExpress", "", {159, 11, 20, 10}},
        {"labelVoiceName", "CExpress", "", {187, 11, 139, 10}},
        {"labelVoiceLibrary", "CLabelDisplay", "", {71, 10, 260, 11}},
        {"dialEQLowGain",
         "CPopupDial",
         "",
         {338, 2, 23, 23},
         "FEkMultiPartEqParam8/kEqLowGain",
         "",
         {center}},
        {"dialEQMidGain",
         "CPopupDial",
         "",
         {364, 2, 23, 23},
         "FEkMultiPartEqParam8/kEqMidGain",
         "",
         {center}},
        {"dialEQHighGain",
         "CPopupDial",
         "",
         {390, 2, 23, 23},
         "FEkMultiPartEqParam8/kEqHighGain",
         "",
         {center}},
        {"buttonInsertion",
         "COnOffButton",
         "",
         {425, 10, 28, 11},
         "FEkMultiPartParam8/kInsertionSwitch",
         "",
         {sw}},
        {"dialChorusSend", "CPopupDial", "", {464, 2, 23, 23}, "FEkMultiPartParam8/kChorusSend", "", {left}},
        {"dialReverbSend", "CPopupDial", "", {490, 2, 23, 23}, "FEkMultiPartParam8/kReverbSend", "", {left}},
        {"dialPan", "CPopupDial", "", {521, 2, 23, 23}, "FEkMultiPartParam8/kPan", "", {center}},
        {"sliderLevel",
         "CFader",
         "",
         {549, 8, 54, 15},
         "FEkMultiPartParam8/kVolume",
         "",
         {{"stripPixmap", ":/img/common/frul_sld_level_all.png", 52, 9, 0}}},
        {"textLevel", "CTextSlider", "", {600, 11, 25, 10}, "FEkMultiPartParam8/kVolume"},
        {"rcvChannel",
         "CVPopup",
         "",
         {631, 7, 54, 17},
         "FEkMultiPartParam8/kReceiveChannel",
         "",
         {{"popupBackgroundPixmap", ":/img/common/frul_pdm_s.png", 59, 173, 1}, spin}},
        {"popupOutputSelect",
         "CVPopup",
         "",
         {688, 7, 72, 17},
         "FEkMultiPartParam8/kOutputSelect",
         "",
         {{"popupBackgroundPixmap", ":/img/common/frul_pdm_sm.png", 77, 173, 1}, spin}},
        {"buttonArpeggio", "COnOffButton", "", {766, 10, 28, 11}, "FEkArpeggioPartParam8/kSwitch", "", {sw}},
    };
}

// --- Fixture ----------------------------------------------------------------------------------------------

class MixerPartLTest
    : public MixerTestSupport::SpyWindowTest<MixerPartL, &MainEditorIEditorExtensions::partMixerL>
{
protected:
    // Needed by the tests that click. Those that only ask isHidden() work without it. A failed
    // ASSERT leaves this helper but not the test that called it.
    void showMixer()
    {
        window->show();
        settle();
        ASSERT_TRUE(mixer->isVisible());
    }

    // The eight right-hand controls of a strip, sends first.
    static std::vector<QWidget*> rightHand(MixerPartLBar* strip)
    {
        // The order matters: panToArpeggio() drops the first two entries, so the sends must stay
        // in front.
        return {strip->dialChorusSend,    strip->dialReverbSend, strip->dialPan,
                strip->sliderLevel,       strip->textLevel,      strip->rcvChannel,
                strip->popupOutputSelect, strip->buttonArpeggio};
    }
    // The six of them besides the sends.
    static std::vector<QWidget*> panToArpeggio(MixerPartLBar* strip)
    {
        std::vector<QWidget*> controls = rightHand(strip);
        // Removes the two sends. They follow the part's output select as well as the layout, so
        // tests often have to look at the other six by themselves.
        controls.erase(controls.begin(), controls.begin() + 2);
        return controls;
    }
    // The controls of the common row that belong to the narrow layout. A control added to only one
    // layout has to be added to its group here, or the stretch tests do not look at it.
    static std::vector<QWidget*> narrowGroup(MixerPartL& m)
    {
        return {m.buttonMasterEffectM, m.masterEffectTypeM, m.buttonMasterEQM, m.dialEQGain1M,
                m.dialEQGain2M,        m.dialEQGain3M,      m.dialEQGain4M,    m.dialEQGain5M};
    }
    static std::vector<QWidget*> wideGroup(MixerPartL& m)
    {
        // Besides the counterparts of the narrow group this holds insertion, chorus, reverb and
        // the master level, which have no narrow version.
        return {
            m.buttonInsertionEffect, m.buttonChorus,      m.chorusType,      m.buttonReverb, m.reverbType,
            m.buttonMasterEffectL,   m.masterEffectTypeL, m.buttonMasterEQL, m.dialEQGain1L, m.dialEQGain2L,
            m.dialEQGain3L,          m.dialEQGain4L,      m.dialEQGain5L,    m.sliderLevel,  m.textLevel};
    }
    // Asks for the hide state and not for visibility, because the mixers built inside the tests
    // are never shown on the screen.
    static bool allShown(const std::vector<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets)
            if (widget->isHidden())
                return false;
        return true;
    }
    // Not the opposite of allShown(): a mixed list fails both, and an empty list passes both.
    static bool allHidden(const std::vector<QWidget*>& widgets)
    {
        for (QWidget* widget : widgets)
            if (!widget->isHidden())
                return false;
        return true;
    }
};

TEST_F(MixerPartLTest, TheMixerFormMatchesItsTableRowByRow)
{
    // A mixer built here and not the window's, so that what is compared is the state the
    // constructor leaves, before initialize(), selection or stretch.
    MixerPartL fresh(nullptr, window.get());
    EXPECT_EQ(fresh.size(), QSize(805, 522));
    EXPECT_EQ(MixerFormTable::check(fresh, mixerRows()), QStringList());
    // The master effect types split their texts into categories and trim them; the reverb list does neither.
    for (CVPopup* popup : {fresh.chorusType, fresh.masterEffectTypeL, fresh.masterEffectTypeM})
    {
        EXPECT_EQ(popup->categorySplit(), QStringLiteral(":")) << popup->objectName().toStdString();
        // The trim mark is the single character U+FB02.
        EXPECT_EQ(popup->trimLabel(), QString(QChar(0xFB02))) << popup->objectName().toStdString();
        EXPECT_TRUE(popup->trim()) << popup->objectName().toStdString();
    }
    EXPECT_TRUE(fresh.reverbType->categorySplit().isEmpty());
    EXPECT_FALSE(fresh.reverbType->trim());
    // The EQ button is bound to a kEfBypassSwitchParam8 address and turns the value round; the
    // master effect button is bound to kOnOff and does not.
    EXPECT_TRUE(fresh.buttonMasterEQL->invertedLogic());
    EXPECT_FALSE(fresh.buttonMasterEffectL->invertedLogic());
    // It works as a push button and holds no checked state.
    EXPECT_FALSE(fresh.selectADzNet->isCheckable());
    EXPECT_EQ(fresh.font().family(), QStringLiteral("Ferrule font 8"));
    EXPECT_EQ(fresh.font().pointSize(), 6);
    // The EQ dials carry a font of their own, smaller and bold, and do not take over the mixer's.
    EXPECT_EQ(fresh.dialEQGain3L->font().family(), QStringLiteral("Ferrule font 7 Bold"));
    EXPECT_EQ(fresh.dialEQGain3L->font().pointSize(), 5);
}

TEST_F(MixerPartLTest, TheStripFormMatchesItsTableRowByRow)
{
    MixerPartL fresh(nullptr, window.get());
    // Strips start at row 70 and are 27 high: 70 + 3 * 27 = 151.
    EXPECT_EQ(fresh.strip(3)->geometry(), QRect(2, 151, 801, 27));
    EXPECT_EQ(MixerFormTable::check(*fresh.strip(3), stripRows()), QStringList());
    EXPECT_EQ(fresh.strip(3)->dialEQMidGain->replaceBefore(), QStringLiteral("dB$"));
    EXPECT_TRUE(fresh.strip(3)->dialPan->replaceBefore().isEmpty());
    // The two pop-ups differ in the red component, 225 here and 255 in rcvChannel, so one constant
    // cannot serve both.
    EXPECT_EQ(fresh.strip(3)->popupOutputSelect->selectBackgroundColor(), QColor(225, 102, 0));
    EXPECT_EQ(fresh.strip(3)->rcvChannel->selectBackgroundColor(), QColor(255, 102, 0));
    // Select buttons: the small image (26 x 20) at (x + 1, y + 6) of each row, also in this mixer.
    EXPECT_EQ(fresh.commonSelect()->geometry(), QRect(3, 24, 26, 20));
    // Row 3 starts at 2, 151, which puts the button at 3, 157. The twin in the next line has the
    // same offset: 70 + 15 * 27 + 6 = 481.
    EXPECT_EQ(fresh.partSelect(3)->geometry(), QRect(3, 157, 26, 20));
    EXPECT_EQ(fresh.partTwin(15)->geometry(), QRect(3, 481, 26, 20));
    // Labels count from 1 while the part index counts from 0; the common button shows G.
    EXPECT_EQ(fresh.partSelect(15)->label(), QStringLiteral("16"));
    EXPECT_EQ(fresh.commonSelect()->label(), QStringLiteral("G"));
}

TEST_F(MixerPartLTest, ANewMixerIsWideWithTheWideHighlightAndNothingSelected)
{
    MixerPartL fresh(nullptr, window.get());
    EXPECT_TRUE(fresh.isStretched());
    EXPECT_FALSE(fresh.backgroundL->isHidden());
    EXPECT_TRUE(fresh.backgroundM->isHidden());
    // The common row shows its wide highlight although its button is not checked yet and no part
    // is selected.
    EXPECT_FALSE(fresh.selectL->isHidden());
    EXPECT_TRUE(fresh.selectM->isHidden());
    // The multi library is covered from the start, until the online state uncovers it.
    EXPECT_FALSE(fresh.disableMultiLibrary->isHidden());
    EXPECT_TRUE(fresh.openMultiLibrary->isHidden());
    EXPECT_TRUE(fresh.compareMask()->isHidden());
    EXPECT_EQ(fresh.checkedPart(), -1);
    EXPECT_FALSE(fresh.commonSelect()->isChecked());
    for (int part = 0; part < 16; ++part)
    {
        MixerPartLBar* strip = fresh.strip(part);
        EXPECT_TRUE(strip->isStretched()) << part;
        EXPECT_TRUE(strip->selectL->isHidden() && strip->selectM->isHidden()) << part;
        EXPECT_TRUE(strip->openVoiceLibrary->isHidden()) << part;
        EXPECT_TRUE(allShown(rightHand(strip))) << part;
        // Twins belong to the mixing compare and stay hidden outside it.
        EXPECT_TRUE(fresh.partTwin(part)->isHidden()) << part;
    }
}

TEST_F(MixerPartLTest, StretchSwitchesBackgroundsGroupsAndTheStripsRightHandControls)
{
    MixerPartL fresh(nullptr, window.get());
    fresh.initialize(api);
    // Selects the common row, so that stretch() has a highlight to swap between selectL and
    // selectM.
    fresh.setMultiCommon();
    ASSERT_TRUE(allHidden(narrowGroup(fresh)));

    // Wide already: nothing changes.
    fresh.stretch(true);
    EXPECT_FALSE(fresh.backgroundL->isHidden());
    EXPECT_TRUE(fresh.backgroundM->isHidden());
    EXPECT_TRUE(allHidden(narrowGroup(fresh)));
    EXPECT_TRUE(allShown(wideGroup(fresh)));

    fresh.stretch(false);
    EXPECT_FALSE(fresh.isStretched());
    EXPECT_FALSE(fresh.backgroundM->isHidden());
    EXPECT_TRUE(fresh.backgroundL->isHidden());
    EXPECT_FALSE(fresh.selectM->isHidden());
    EXPECT_TRUE(fresh.selectL->isHidden());
    EXPECT_TRUE(allShown(narrowGroup(fresh)));
    EXPECT_TRUE(allHidden(wideGroup(fresh)));
    // The mixer passes the layout on to its strips; in the narrow one each strip loses all eight
    // right-hand controls, the sends among them.
    for (int part = 0; part < 16; ++part)
    {
        EXPECT_TRUE(allHidden(rightHand(fresh.strip(part)))) << part;
        EXPECT_FALSE(fresh.strip(part)->isStretched()) << part;
    }

    fresh.stretch(true);
    EXPECT_FALSE(fresh.selectL->isHidden());
    EXPECT_TRUE(fresh.selectM->isHidden());
    EXPECT_TRUE(allHidden(narrowGroup(fresh)));
    EXPECT_TRUE(allShown(wideGroup(fresh)));
    // The sends are left out here, since after widening they depend on the output select of the
    // part as well.
    EXPECT_TRUE(allShown(panToArpeggio(fresh.strip(2))));
}

TEST_F(MixerPartLTest, InitializeShowsTheNarrowGroupOnlyWhenNarrowAlready)
{
    // Wide when it is initialized: binding the controls must not bring the narrow group up.
    MixerPartL first(nullptr, window.get());
    first.initialize(api);
    EXPECT_TRUE(allHidden(narrowGroup(first)));

    MixerPartL second(nullptr, window.get());
    // The layout is set before initialize() here, and that order makes the difference to the first
    // mixer.
    second.stretch(false);
    second.initialize(api);
    EXPECT_TRUE(allShown(narrowGroup(second)));
}

TEST_F(MixerPartLTest, SelectingAPartMovesTheHighlightAndStretchSwapsOnlyThatStrips)
{
    mixer->setPart(4);
    EXPECT_TRUE(mixer->commonSelect()->isChecked() == false);
    // Once a part is selected the common row gives up both of its highlights.
    EXPECT_TRUE(mixer->selectL->isHidden() && mixer->selectM->isHidden());
    EXPECT_FALSE(mixer->strip(4)->selectL->isHidden());
    mixer->stretch(false);
    EXPECT_FALSE(mixer->strip(4)->selectM->isHidden());
    EXPECT_TRUE(mixer->strip(4)->selectL->isHidden());
    // A strip that is not selected shows no highlight in the new layout either, and the same holds
    // for the common row.
    EXPECT_TRUE(mixer->strip(5)->selectM->isHidden() && mixer->strip(5)->selectL->isHidden());
    EXPECT_TRUE(mixer->selectM->isHidden());
    // Back to the wide layout, because the loop below looks at selectL.
    mixer->stretch(true);

    // Outside the sixteen parts nothing changes.
    for (int part : {16, -1})
    {
        mixer->setPart(part);
        // An invalid number must neither select anything nor drop the selection of part 4.
        EXPECT_TRUE(mixer->partSelect(4)->isChecked()) << part;
        EXPECT_FALSE(mixer->strip(4)->selectL->isHidden()) << part;
    }
}

TEST_F(MixerPartLTest, InTheMixingCompareTheTwinOfTheSelectionIsOnAndATwinSelectsItsPart)
{
    showMixer();
    // The selection goes through the window, and the mixer has to follow it before the compare
    // starts.
    window->selectMultiPart(5, true);
    settle();
    ASSERT_TRUE(mixer->partSelect(5)->isChecked());
    mixer->multiCompareMode(true);
    EXPECT_FALSE(mixer->compareMask()->isHidden());
    // The mask ends at row 507 of 522 and so leaves out the bottom 15 rows, where selectADzNet
    // lies.
    EXPECT_EQ(mixer->compareMask()->geometry(), QRect(0, 0, 805, 507));
    EXPECT_TRUE(mixer->partTwin(5)->isChecked());
    // The twin takes over the label of its part: index 5 reads 6.
    EXPECT_EQ(mixer->partTwin(5)->label(), QStringLiteral("6"));
    EXPECT_FALSE(mixer->partTwin(5)->isHidden());

    // Twins are 26 x 20, so 10, 10 lies inside. The checks below show that the click changes the
    // window's part as well as the button and the strip.
    click(mixer->partTwin(8), QPoint(10, 10));
    settle();
    EXPECT_EQ(mixer->partTwin(8)->label(), QStringLiteral("9"));
    EXPECT_EQ(window->getSelectedPart(), 8);
    EXPECT_TRUE(mixer->partSelect(8)->isChecked());
    EXPECT_FALSE(mixer->strip(8)->selectL->isHidden());

    // Leaving the compare must hide the twins of all parts, not just that of the current
    // selection, and take the real buttons out of compare mode.
    mixer->multiCompareMode(false);
    EXPECT_TRUE(mixer->compareMask()->isHidden());
    for (int part = 0; part < 16; ++part)
    {
        EXPECT_TRUE(mixer->partTwin(part)->isHidden()) << part;
        EXPECT_FALSE(mixer->partSelect(part)->inCompareMode()) << part;
    }
}

TEST_F(MixerPartLTest, NoteLampsGoToTheTwinDuringTheMixingCompareAndClearingClearsBoth)
{
    mixer->multiCompareMode(true);
    mixer->updateNoteOn(3, true);
    EXPECT_TRUE(mixer->partTwin(3)->noteState());
    EXPECT_FALSE(mixer->partSelect(3)->noteState());
    // The same note-on is sent again outside the compare and must now light the real button.
    mixer->multiCompareMode(false);
    mixer->updateNoteOn(3, true);
    EXPECT_TRUE(mixer->partSelect(3)->noteState());
    // Both lamps have been lit by now, the twin's during the compare; after one call neither may
    // be on.
    mixer->noteStatusClear(3);
    EXPECT_FALSE(mixer->partSelect(3)->noteState());
    EXPECT_FALSE(mixer->partTwin(3)->noteState());
}

TEST_F(MixerPartLTest, TheOnlineStateCoversTheMultiLibraryUnlessOnline)
{
    struct Case
    {
        int state;
        bool covered;
    };
    // Only state 2 uncovers the library. It stands between 1 and 0, so that both the uncovering
    // and the covering again are seen.
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{0, true}})
    {
        // The slot is called by its name, so renaming it still compiles; invokeMethod then merely
        // returns false and the case for state 2 fails.
        QMetaObject::invokeMethod(mixer, "onlineChanged", Q_ARG(int, c.state));
        EXPECT_EQ(!mixer->disableMultiLibrary->isHidden(), c.covered) << c.state;
    }
    // The last state was 0, so the library is covered at this point; the open marker is shown all
    // the same.
    mixer->multiLibraryOpen(true);
    EXPECT_FALSE(mixer->openMultiLibrary->isHidden());
    mixer->multiLibraryOpen(false);
    EXPECT_TRUE(mixer->openMultiLibrary->isHidden());
    mixer->voiceLibraryOpen(7, true);
    EXPECT_FALSE(mixer->strip(7)->openVoiceLibrary->isHidden());
    mixer->voiceLibraryOpen(7, false);
    EXPECT_TRUE(mixer->strip(7)->openVoiceLibrary->isHidden());
}

TEST_F(MixerPartLTest, AClickOnASoloButtonSolosThatPart)
{
    showMixer();
    // 7, 7 is the middle of the 15 x 15 button.
    click(mixer->strip(6)->buttonSolo, QPoint(7, 7));
    settle();
    // One click writes two values, the part and the switch.
    EXPECT_EQ(api->read(kSoloTable, kSoloPart, 0), 6);
    EXPECT_EQ(api->read(kSoloTable, kSoloSwitch, 0), 1);
    EXPECT_TRUE(mixer->strip(6)->buttonSolo->isChecked());
}

TEST_F(MixerPartLTest, AClickJustAboveOrBelowAMuteButtonSelectsThePartAndLeavesItsMute)
{
    showMixer();
    // Used only to read the mute value of part 7 before and after the clicks.
    CSimpleNotifier* mute = CSimpleNotifier::Create(
        *api, mixer, QStringLiteral("07kPartMuteParam8/kMuteSwitch"), 0, SLOT(update()));
    const int muteBefore = mute->getValue();
    // Part 7's select button spans rows 265 to 284 of the mixer, its mute button rows 267 to 281.
    for (int row : {265, 266, 282, 284})
    {
        // Goes back to part 0 before each click, so that part 7 can only be the result of that
        // click.
        window->selectMultiPart(0, true);
        settle();
        // Column 43 lies inside the mute block, which spans columns 36 to 50.
        QWidget* hit = mixer->childAt(43, row);
        ASSERT_NE(hit, nullptr) << row;
        // The rectangle of buttonsMute runs through all sixteen rows (432 = 16 * 27), so the gaps
        // between its buttons have to let the hit through to another widget.
        ASSERT_NE(hit, mixer->buttonsMute) << row;
        // click() wants the position in the coordinates of the widget it sends to, hence the
        // mapping from the mixer.
        click(hit, hit->mapFrom(mixer, QPoint(43, row)));
        settle();
        EXPECT_EQ(window->getSelectedPart(), 7) << row;
        EXPECT_EQ(mute->getValue(), muteBefore) << row;
    }
    // The first and the last row of the button still belong to the mute block: 70 + 7 * 27 + 8 =
    // 267, and 15 rows end at 281.
    EXPECT_EQ(mixer->childAt(43, 267), mixer->buttonsMute);
    EXPECT_EQ(mixer->childAt(43, 281), mixer->buttonsMute);
}

TEST_F(MixerPartLTest, TheMasterEffectPopupsCarryCategoriesAndTheReverbKeepsItsPlainList)
{
    for (CVPopup* popup : {mixer->chorusType, mixer->masterEffectTypeL, mixer->masterEffectTypeM})
    {
        const QStringList labels = popup->labelList();
        // An empty list would let the loop below pass without checking a single label.
        ASSERT_FALSE(labels.isEmpty()) << popup->objectName().toStdString();
        for (const QString& label : labels)
            EXPECT_TRUE(label.contains(QLatin1Char(':'))) << label.toStdString();
    }
    EXPECT_TRUE(mixer->reverbType->labels().isEmpty());
    // The narrow and the wide pop-up serve the same parameter, so their lists must not drift
    // apart.
    EXPECT_EQ(mixer->masterEffectTypeL->labels(), mixer->masterEffectTypeM->labels());
}

// --- Strips ---------------------------------------------------------------------------------------------

TEST_F(MixerPartLTest, EachStripIsBoundToItsPart)
{
    // The first, a middle and the last part.
    for (int part : {0, 5, 15})
    {
        MixerPartLBar* strip = mixer->strip(part);
        EXPECT_EQ(strip->part(), part);
        EXPECT_EQ(strip->property("partNumber").toInt(), part);
        EXPECT_EQ(strip->dialPan->channel, part);
        EXPECT_EQ(strip->popupOutputSelect->channel, part);
    }
    // The effect controls of the common row belong to no part and stay on channel 0.
    EXPECT_EQ(mixer->chorusType->channel, 0);
}

TEST_F(MixerPartLTest, TheSendsFollowTheOutputSelectAndTheLayout)
{
    MixerPartLBar* strip = mixer->strip(2);
    // Only element and param of the result are used; the part goes in as the channel of each
    // write.
    const auto output = resolve(*api, "00kMultiPartParam8/kOutputSelect");
    struct Case
    {
        int output;
        bool sends;
    };
    // Outputs 0 and 4 have sends, 1, 2 and 3 have none. The order takes the sends from hidden to
    // shown and back again.
    for (const Case& c : {Case{1, false}, Case{4, true}, Case{0, true}, Case{3, false}, Case{2, false}})
    {
        api->write(output.element, output.param, 2, c.output);
        settle();
        // Makes sure the pop-up has taken the new output before the sends are judged by it.
        ASSERT_EQ(strip->popupOutputSelect->value(), c.output);
        EXPECT_EQ(!strip->dialChorusSend->isHidden(), c.sends) << c.output;
        EXPECT_EQ(!strip->dialReverbSend->isHidden(), c.sends) << c.output;
        // Only the sends react to the output; the other six controls stay as they are.
        EXPECT_TRUE(allShown(panToArpeggio(strip))) << c.output;
    }
    api->write(output.element, output.param, 2, 4);
    settle();
    // Stretches this one strip directly and leaves the mixer's own layout alone.
    strip->stretch(false);
    EXPECT_TRUE(allHidden(rightHand(strip)));
    // 0 is an output with sends, so a handler that looked at the output alone would show them in
    // the narrow layout.
    api->write(output.element, output.param, 2, 0);
    settle();
    EXPECT_TRUE(strip->dialChorusSend->isHidden()) << "no sends while narrow";
    strip->stretch(true);
    // The output written while the strip was narrow takes effect on widening.
    EXPECT_TRUE(allShown(rightHand(strip)));
}

TEST_F(MixerPartLTest, SetPartShowsTheSendsOfTheNewPartsOutputAtOnce)
{
    const auto output = resolve(*api, "00kMultiPartParam8/kOutputSelect");
    // Two parts with opposite outputs: 1 hides the sends and 0 shows them.
    api->write(output.element, output.param, 9, 1);
    api->write(output.element, output.param, 10, 0);
    settle();
    MixerPartLBar* strip = mixer->strip(9);
    ASSERT_TRUE(strip->dialChorusSend->isHidden());
    // No settle() follows: setPart() must read the output of the new part itself and not wait for
    // a change notice.
    strip->setPart(10);
    EXPECT_FALSE(strip->dialChorusSend->isHidden());
    EXPECT_FALSE(strip->dialReverbSend->isHidden());
    strip->setPart(9);
    EXPECT_TRUE(strip->dialChorusSend->isHidden());
}

TEST_F(MixerPartLTest, SelectTwiceChangesTheHighlightOnceAndStretchReappliesIt)
{
    MixerPartLBar* strip = mixer->strip(11);
    strip->select(true);
    EXPECT_FALSE(strip->selectL->isHidden());
    // A repeated select leaves the highlights as they are, even when they were changed meanwhile.
    strip->selectL->hide();
    // The highlight was hidden behind the strip's back. A call that changes nothing returns early
    // and therefore does not bring it back.
    strip->select(true);
    EXPECT_TRUE(strip->selectL->isHidden());
    // stretch has no early return: the same layout shows the highlight again.
    strip->stretch(true);
    EXPECT_FALSE(strip->selectL->isHidden());
    EXPECT_TRUE(strip->selectM->isHidden());
    strip->select(false);
    EXPECT_TRUE(strip->selectL->isHidden() && strip->selectM->isHidden());
    // Without an argument select() means select(true).
    strip->select();
    EXPECT_FALSE(strip->selectL->isHidden());
}

TEST_F(MixerPartLTest, ConnectTypeThreeShowsTheVocoderInsertionImage)
{
    const QString plain = QStringLiteral(":/img/common/frul_nsw_1_l.png");
    const QString vocoder = QStringLiteral(":/img/common/frul_nsw_1_l_vco.png");
    // Gives the element and param of the connect type; the writes below address strip 6 by its
    // channel.
    const auto connect = resolve(*api, "00kVoiceInsertionParam8/kConnectType");
    MixerPartLBar* strip = mixer->strip(6);
    EXPECT_EQ(strip->insertionImagePath(), plain) << "as the form leaves it";
    struct Case
    {
        int type;
        QString image;
    };
    // Type 3 comes up twice, with another type after it each time, so the change is seen in both
    // directions. 0, 1 and 2 share the plain image.
    for (const Case& c : {Case{3, vocoder}, Case{1, plain}, Case{3, vocoder}, Case{0, plain}, Case{2, plain}})
    {
        api->write(connect.element, connect.param, 6, c.type);
        settle();
        // Shows that the value was stored, so a wrong image further on is the fault of the strip
        // and not of the write.
        ASSERT_EQ(api->read(connect.element, connect.param, 6), c.type);
        EXPECT_EQ(strip->insertionImagePath(), c.image) << c.type;
        EXPECT_EQ(strip->isVocoderConnection(), c.type == 3) << c.type;
        EXPECT_FALSE(strip->buttonInsertion->isHidden()) << c.type;
    }
    // Strip 6 is put back on type 3 so that its neighbour can be compared with it; strip 5 must
    // keep the plain image.
    api->write(connect.element, connect.param, 6, 3);
    settle();
    EXPECT_EQ(mixer->strip(5)->insertionImagePath(), plain) << "another part";
}

TEST_F(MixerPartLTest, ANormalToDrumVoiceChangeMakesTheOutputPopupReadItsChoicesAgain)
{
    const auto type = resolve(*api, "00kVoiceCommon/kType");
    MixerPartLBar* strip = mixer->strip(1);
    ASSERT_EQ(api->read(type.element, type.param, 1), 0) << "a normal voice to begin with";
    const int maximum = strip->popupOutputSelect->maximum();
    // A range of the test's own shows whether the pop-up read its parameter's again.
    strip->popupOutputSelect->setRange(0, maximum + 50);

    // Type 1 is a drum voice, 0 a normal one.
    api->write(type.element, type.param, 1, 1);
    settle();
    EXPECT_TRUE(strip->isDrumVoice());
    // Tests that the widened range is gone and not for one fixed maximum, since the maximum may
    // differ for a drum voice.
    EXPECT_NE(strip->popupOutputSelect->maximum(), maximum + 50) << "normal to drum re-reads";

    const int drumMaximum = strip->popupOutputSelect->maximum();
    // Widens the range again, this time from the drum maximum, as the mark for the next two steps.
    strip->popupOutputSelect->setRange(0, drumMaximum + 50);
    // Called directly while the type is still 1, so drum follows drum and the widened range must
    // survive.
    strip->updateVoiceType(); // another drum voice
    EXPECT_EQ(strip->popupOutputSelect->maximum(), drumMaximum + 50) << "drum to drum does not";

    api->write(type.element, type.param, 1, 0);
    settle();
    EXPECT_FALSE(strip->isDrumVoice());
    EXPECT_NE(strip->popupOutputSelect->maximum(), drumMaximum + 50) << "drum to normal re-reads";
}

TEST_F(MixerPartLTest, ABankThatNamesNoBankShowsDashesAndAnEmptyBankInTheInfoText)
{
    const auto msb = resolve(*api, "00kMultiPartVoice/kBankSelectMsb");
    const auto lsb = resolve(*api, "00kMultiPartVoice/kBankSelectLsb");
    const auto program = resolve(*api, "00kMultiPartVoice/kProgramNumber");
    MixerPartLBar* strip = mixer->strip(3);
    // Gives the spy the text to show for program value 9, so the expected 010 does not depend on
    // the API's own formatting.
    api->displays.insert({program.element, program.param, 9}, QStringLiteral("010"));
    api->write(program.element, program.param, 3, 9);
    // Bank select 63 / 0 is the first preset bank.
    api->write(msb.element, msb.param, 3, 63);
    api->write(lsb.element, lsb.param, 3, 0);
    settle();
    QString shortName;
    QString longName;
    // The expected names are asked from the API itself, for bank index 0, and not written into the
    // test.
    api->MAPI_getVoiceBankShortName(0, &shortName);
    api->MAPI_getVoiceBankName(0, &longName);
    ASSERT_FALSE(shortName.isEmpty());
    EXPECT_EQ(strip->labelBank->text(), shortName);
    EXPECT_EQ(strip->labelProgramNumber->text(), QStringLiteral("010"));
    // The third line holds the long bank name and the program. value(2) gives an empty string when
    // there are fewer lines, so a short text fails the comparison and does not stop the program.
    EXPECT_EQ(infoText(strip->labelVoiceLibrary).split(QLatin1Char('\n')).value(2),
              QStringLiteral("  ") + longName + QStringLiteral(" : 010"));

    // Only the MSB changes, from 63 to 5 with the LSB still 0, and that pair names no bank.
    api->write(msb.element, msb.param, 3, 5);
    settle();
    EXPECT_EQ(strip->labelBank->text(), QStringLiteral("---"));
    const QStringList lines = infoText(strip->labelVoiceLibrary).split(QLatin1Char('\n'));
    // The lines are the part, the category, bank and program, the voice name and the shortcut.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Part4"));
    // With an empty bank name, the two leading spaces and the separator " : " are left to stand
    // next to each other.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("   : "))) << lines[2].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("   : ") + strip->labelProgramNumber->text());
    EXPECT_EQ(lines[4], QStringLiteral("Ctrl+L"));
}

// The memory API with one category whose short name is empty (the instrument's own categories all have one).
class BlankShortNameApi : public PagesTestSupport::SpyMemAPI
{
public:
    int MAPI_getVoiceCategoryShortName(unsigned int category, QString* text) override
    {
        if (category == blank)
        {
            // The call succeeds with an empty text, so the strip has to look at the text itself to
            // decide on the dashes.
            text->clear();
            return 0;
        }
        return SpyMemAPI::MAPI_getVoiceCategoryShortName(category, text);
    }
    // The category that answers with an empty short name; the test sets it to 4.
    unsigned int blank = 0;
};

TEST_F(MixerPartLTest, ACategoryWithoutShortNameShowsDashesAndItsLongNameInTheInfoText)
{
    auto* own = new BlankShortNameApi();
    const auto category = resolve(*own, "00kVoiceCommonParam8/kVoiceCategory1Main");
    // Category 4 is in place before the mixer is bound, so the first display after initialize()
    // already has to deal with the empty name.
    own->write(category.element, category.param, 0, 4);
    own->blank = 4;
    QString longName;
    own->MAPI_getVoiceCategoryName(4, &longName);
    ASSERT_FALSE(longName.isEmpty());
    {
        // Lives in a block of its own so that it is destroyed before Release() gives up the API it
        // is bound to.
        MixerPartL fresh(nullptr, window.get());
        fresh.initialize(own);
        MixerPartLBar* strip = fresh.strip(0);
        EXPECT_EQ(strip->labelCategory->text(), QStringLiteral("--"));
        // Only the short label falls back to dashes; the category name, and with it the info text,
        // keeps the long name.
        EXPECT_EQ(strip->categoryName(), longName);
        const QString info = infoText(strip->labelVoiceLibrary);
        EXPECT_TRUE(info.startsWith(QStringLiteral("Part1\n  ") + longName + QStringLiteral("\n")))
            << info.toStdString();
        EXPECT_TRUE(info.endsWith(QStringLiteral("\n  ") + strip->labelVoiceName->text() +
                                  QStringLiteral("\nCtrl+L")))
            << info.toStdString();

        // Another category with a short name shows it.
        own->write(category.element, category.param, 0, 0);
        settle();
        QString shortName;
        // Goes through the override too, which passes category 0 on because blank is 4.
        own->MAPI_getVoiceCategoryShortName(0, &shortName);
        ASSERT_FALSE(shortName.isEmpty());
        EXPECT_EQ(strip->labelCategory->text(), shortName);
    }
    // The test created this API with new and gives it up here, after the mixer that used it is
    // gone.
    own->Release();
    settle();
}

TEST_F(MixerPartLTest, AStripWithoutMemoryApiShowsPlaceholders)
{
    MixerPartL fresh(nullptr, window.get());
    MixerPartLBar* strip = fresh.strip(4);
    // Called by hand, because initialize(), which this mixer never gets, is what binds the strips.
    strip->setPart(4);
    strip->refresh();
    EXPECT_EQ(strip->labelCategory->text(), QStringLiteral("--"));
    EXPECT_EQ(strip->labelBank->text(), QStringLiteral("---"));
    EXPECT_EQ(strip->labelVoiceName->text(), QStringLiteral("---"));
    // Without an API the category, bank and program are left out, but their line breaks and
    // separators remain; only the voice name has a placeholder in the info text.
    EXPECT_EQ(infoText(strip->labelVoiceLibrary), QStringLiteral("Part5\n  \n   : \n  ---\nCtrl+L"));
}

// The way to the audio-input mixer is a switch one sees, wide and narrow: a face with its word where the
// click zone lies.
TEST_F(MixerPartLTest, TheAudioInputSwitchIsDrawnWithItsWordWideAndNarrow)
{
    // Hides the fixture's member of the same name; the window's own mixer is not touched here.
    MixerPartL mixer(nullptr, window.get());
    mixer.resize(805, 522);
    for (const bool wide : {true, false})
    {
        // stretch() swaps the controls. The narrow size is set by hand in the next step, 493 being
        // the width of backgroundM.
        mixer.stretch(wide);
        if (!wide)
            mixer.resize(493, 522);
        // The button starts at column 147 and is 658 wide, so the narrow mixer shows only its
        // first 346 columns, and the word has to lie within them.
        const MixerTestSupport::SeenSwitch seen = MixerTestSupport::seenSwitch(mixer, mixer.selectADzNet);
        // Lower limits and not exact counts, so small changes in the drawing do not break the
        // test.
        EXPECT_GE(seen.face, 100 * 12) << "wide " << wide;
        EXPECT_GE(seen.words, 20) << "wide " << wide;
    }
}

} // namespace MixerPartLTest
