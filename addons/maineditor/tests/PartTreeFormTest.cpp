// The part tree's form on a bare frame: its widgets in their order, classes, parents, places and addresses,
// the pictures and press settings of its buttons, the drum-key controls and the element switches.

#include <QFont>

#include <gtest/gtest.h>

#include <vector>

#include "PageFormRows.h"
#include "PageHarness.h"
#include "ui_TreePart.h"
#include "widgets/BgFrame.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/PluralButtons.h"
#include "widgets/RadioButton.h"
#include "widgets/SpinButton.h"

namespace PartTreeFormTest
{

using PageKit::WidgetRow;

// The form holds plain pointers to widgets that the frame owns, so the two are kept in one object
// and the pointers are good only while it lives. No page code or memory API takes part, so the
// tests see just what setupUi sets.
struct Form
{
    Form() { form.setupUi(&frame); }
    CBgFrame frame;
    Ui::TreePart form;
};

// The pieces join into one string of eight addresses. Each line but the last ends in a semicolon,
// and losing one would fuse two addresses into a single wrong one. FE00 to FE07 go with the eight
// buttons of elementSwitchNormal.
const char* const kSwitchAddresses =
    "FE00kVoiceElementParam8/kElementAssign;FE01kVoiceElementParam8/kElementAssign;"
    "FE02kVoiceElementParam8/kElementAssign;FE03kVoiceElementParam8/kElementAssign;"
    "FE04kVoiceElementParam8/kElementAssign;FE05kVoiceElementParam8/kElementAssign;"
    "FE06kVoiceElementParam8/kElementAssign;FE07kVoiceElementParam8/kElementAssign";

TEST(PartTreeForm, TheWidgetsStandInTheirOrderPlacesAndAddresses)
{
    // In the rows below, a place is measured from the widget's parent, and the fifth value names
    // that parent where it is not the frame itself. selectElement2 at 27 lies in selectElement1_8
    // at 122, which lies in selectNormal at 44, so it stands 193 from the frame's top. The eight
    // element buttons are 27 apart: the last starts at 7 * 27 = 189 and ends at 202, the height of
    // their frame.
    Form built;
    const std::vector<WidgetRow> rows = {
        {"labelVoiceCommon", "CExpress", QRect(6, 20, 90, 16), QString()},
        {"selectNormal", "QFrame", QRect(23, 44, 28, 353), QString()},
        {"selectNormalPartCommonElement", "QFrame", QRect(0, 0, 28, 353), QString(), "selectNormal"},
        {"selectNormalPartCommon", "CRadioButton", QRect(0, 0, 28, 13), QString(),
         "selectNormalPartCommonElement"},
        {"selectNormalElement", "CRadioButton", QRect(0, 122, 28, 202), QString(),
         "selectNormalPartCommonElement"},
        {"selectNormalElementAll", "CRadioButton", QRect(0, 340, 28, 13), QString(),
         "selectNormalPartCommonElement"},
        {"selectElement1_8", "QFrame", QRect(0, 122, 28, 202), QString(), "selectNormal"},
        {"selectElement1", "CRadioButton", QRect(0, 0, 28, 13), QString(), "selectElement1_8"},
        {"selectElement2", "CRadioButton", QRect(0, 27, 28, 13), QString(), "selectElement1_8"},
        {"selectElement3", "CRadioButton", QRect(0, 54, 28, 13), QString(), "selectElement1_8"},
        {"selectElement4", "CRadioButton", QRect(0, 81, 28, 13), QString(), "selectElement1_8"},
        {"selectElement5", "CRadioButton", QRect(0, 108, 28, 13), QString(), "selectElement1_8"},
        {"selectElement6", "CRadioButton", QRect(0, 135, 28, 13), QString(), "selectElement1_8"},
        {"selectElement7", "CRadioButton", QRect(0, 162, 28, 13), QString(), "selectElement1_8"},
        {"selectElement8", "CRadioButton", QRect(0, 189, 28, 13), QString(), "selectElement1_8"},
        {"selectDrum", "QFrame", QRect(23, 44, 28, 353), QString()},
        {"selectDrumPartCommonElement", "QFrame", QRect(0, 0, 28, 353), QString(), "selectDrum"},
        {"selectDrumPartCommon", "CRadioButton", QRect(0, 0, 28, 13), QString(),
         "selectDrumPartCommonElement"},
        {"backgroundDrumKey", "CExpress", QRect(0, 122, 28, 13), QString(), "selectDrumPartCommonElement"},
        {"labelDrumKey", "CExpress", QRect(0, 123, 26, 12), QString(), "selectDrumPartCommonElement"},
        {"selectDrumKey", "CRadioButton", QRect(0, 122, 28, 13), QString(), "selectDrumPartCommonElement"},
        {"spinDrumKey", "CSpinButton", QRect(0, 135, 28, 13), QStringLiteral("00kEditorState/kSelectElement"),
         "selectDrumPartCommonElement"},
        {"treePartCommonSelect", "QFrame", QRect(64, 43, 139, 85), QString()},
        {"labelPartCommonRcvControlSet", "CExpress", QRect(0, 34, 139, 17), QString(),
         "treePartCommonSelect"},
        {"labelPartCommonControlSet", "CExpress", QRect(0, 34, 139, 17), QString(), "treePartCommonSelect"},
        {"selectPartCommonGeneral", "CRadioButton", QRect(0, 0, 139, 17), QString(), "treePartCommonSelect"},
        {"selectPartCommonArpeggiator", "CRadioButton", QRect(0, 17, 139, 17), QString(),
         "treePartCommonSelect"},
        {"selectPartCommonControlSet", "CRadioButton", QRect(0, 34, 139, 17), QString(),
         "treePartCommonSelect"},
        {"selectPartCommonLFO", "CRadioButton", QRect(0, 51, 139, 17), QString(), "treePartCommonSelect"},
        {"selectPartCommonEffect", "CRadioButton", QRect(0, 68, 139, 17), QString(), "treePartCommonSelect"},
        {"treeElement", "QFrame", QRect(64, 165, 139, 170), QString()},
        {"treeElementSelect", "QWidget", QRect(0, 0, 139, 170), QString(), "treeElement"},
        {"treeElementFilterSelect", "QFrame", QRect(8, 34, 131, 34), QString(), "treeElement"},
        {"selectElementFilterTypeFEG", "CRadioButton", QRect(0, 0, 131, 17), QString(),
         "treeElementFilterSelect"},
        {"selectElementFilterScale", "CRadioButton", QRect(0, 17, 131, 17), QString(),
         "treeElementFilterSelect"},
        {"treeDrumKeyFilterSelect", "CBgFrame", QRect(8, 34, 131, 17), QString(), "treeElement"},
        {"selectDrumKeyFilterTypeFEG", "COnOffButton", QRect(0, 0, 131, 17), QString(),
         "treeDrumKeyFilterSelect"},
        {"treeElementAmplitudeSelect", "QFrame", QRect(8, 102, 131, 34), QString(), "treeElement"},
        {"selectElementAmplitudeLevelPanAEG", "CRadioButton", QRect(0, 0, 131, 17), QString(),
         "treeElementAmplitudeSelect"},
        {"selectElementAmplitudeScale", "CRadioButton", QRect(0, 17, 131, 17), QString(),
         "treeElementAmplitudeSelect"},
        {"treeDrumKeyAmplitudeSelect", "CBgFrame", QRect(8, 102, 131, 17), QString(), "treeElement"},
        {"selectDrumKeyAmplitudeLevelPanAEG", "COnOffButton", QRect(0, 0, 131, 17), QString(),
         "treeDrumKeyAmplitudeSelect"},
        // The switches' first address here; the whole list below.
        {"elementSwitchNormal", "CPluralButtons", QRect(7, 165, 15, 204),
         QStringLiteral("FE00kVoiceElementParam8/kElementAssign")},
        {"elementSwitchDrum", "COnOffButton", QRect(7, 165, 15, 15),
         QStringLiteral("FCkVoiceElementParam8/kElementAssign")},
    };
    // The comparison returns its findings as a list of texts, so an empty list means that the tree
    // and the rows agree.
    EXPECT_EQ(PageKit::compareWidgetTree(&built.frame, rows), QStringList());
    // The four element page buttons lie in a plain widget of their own.
    const std::vector<WidgetRow> pageButtons = {
        {"selectElementOscillatorPitch", "CRadioButton", QRect(0, 0, 139, 17), QString()},
        {"selectElementFilter", "CRadioButton", QRect(0, 17, 139, 17), QString()},
        {"selectElementAmplitude", "CRadioButton", QRect(0, 85, 139, 17), QString()},
        {"selectElementLFOEQ", "CRadioButton", QRect(0, 153, 139, 17), QString()},
    };
    // Rows are 17 high, and the frames with the sub-pages fill the gaps between these buttons: the
    // filter button at 17 is followed by its sub-pages at 34, and the amplitude button at 85 by
    // its own at 102. Moving one of the two buttons therefore means moving its frame in the table
    // above as well.
    EXPECT_EQ(PageKit::compareWidgetTree(built.form.treeElementSelect, pageButtons), QStringList());

    // The frame was built without a name or a size, so both come from setupUi.
    EXPECT_EQ(built.frame.objectName(), QStringLiteral("TreePart"));
    EXPECT_EQ(built.frame.size(), QSize(203, 419));
    const QFont font = built.frame.font();
    // QFont gives back the family that was asked for and not the one the system found to draw
    // with, so this holds on a machine without the font.
    EXPECT_EQ(font.family(), QStringLiteral("Ferrule font 8"));
    EXPECT_EQ(font.pointSize(), 6);
    EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());
    EXPECT_TRUE(
        PageFormRows::samePicture(built.frame.backgroundPixmap(), ":/img/center/frul_bak_inf_par_com.png"));
}

TEST(PartTreeForm, TreeButtonsTurnOnAtThePressWithTheirPictures)
{
    Form built;
    const Ui::TreePart& f = built.form;
    struct Case
    {
        CRadioButton* button;
        const char* image; // null: the form gives none
        // The seven rows with true lie under seven different parents, so each group of buttons
        // starts with one choice made.
        bool checked;
        // True expects two sub-pictures and false expects none. The filter and amplitude sub-page
        // buttons have two and yet no picture, so the form sets the count even where the picture
        // is still to come from elsewhere.
        bool twoPictures;
        // True expects the button to act on the press and false on the release.
        // selectNormalElement is the one row that waits for the release.
        bool onPress;
    };
    // Elements 1, 5 and 8 stand for the row of eight: the first, which starts checked, one from
    // the middle and the last.
    const Case cases[] = {
        {f.selectNormalPartCommon, ":/img/center/frul_nsw_inf_tab_on_c.png", true, true, true},
        {f.selectNormalElement, nullptr, false, false, false},
        {f.selectNormalElementAll, ":/img/center/frul_nsw_inf_tab_on_all.png", false, true, true},
        {f.selectElement1, ":/img/center/frul_nsw_inf_tab_off_1.png", true, true, true},
        {f.selectElement5, ":/img/center/frul_nsw_inf_tab_off_5.png", false, true, true},
        {f.selectElement8, ":/img/center/frul_nsw_inf_tab_off_8.png", false, true, true},
        {f.selectDrumPartCommon, ":/img/center/frul_nsw_inf_tab_on_c.png", true, true, true},
        {f.selectDrumKey, nullptr, false, false, true},
        {f.selectPartCommonGeneral, ":/img/center/frul_txt_inf_general_off.png", true, true, true},
        {f.selectPartCommonArpeggiator, ":/img/center/frul_txt_inf_arp_off.png", false, true, true},
        {f.selectPartCommonControlSet, nullptr, false, false, true},
        {f.selectPartCommonLFO, ":/img/center/frul_txt_inf_lfo_off.png", false, true, true},
        {f.selectPartCommonEffect, ":/img/center/frul_txt_inf_effect_off.png", false, true, true},
        {f.selectElementOscillatorPitch, ":/img/center/frul_txt_inf_osc_pitch_off.png", true, true, true},
        {f.selectElementFilter, ":/img/center/frul_txt_inf_filter_off.png", false, true, true},
        {f.selectElementAmplitude, ":/img/center/frul_txt_inf_amp_off.png", false, true, true},
        {f.selectElementLFOEQ, ":/img/center/frul_txt_inf_lfo_eq_off.png", false, true, true},
        {f.selectElementFilterTypeFEG, nullptr, true, true, true},
        {f.selectElementFilterScale, nullptr, false, true, true},
        {f.selectElementAmplitudeLevelPanAEG, nullptr, true, true, true},
        {f.selectElementAmplitudeScale, nullptr, false, true, true},
    };
    for (const Case& c : cases)
    {
        // The expectations below carry no text of their own, so the trace adds the button's name
        // to a failure in this pass.
        SCOPED_TRACE(c.button->objectName().toStdString());
        EXPECT_EQ(c.button->isChecked(), c.checked);
        EXPECT_EQ(c.button->nSubImages(), c.twoPictures ? 2 : 0);
        EXPECT_EQ(c.button->onTrigger(), c.onPress ? CRadioButton::buttonPush : CRadioButton::buttonRelease);
        // A row without a picture is still checked: the button's picture must then be null, so one
        // added to the form unnoticed makes the test fail.
        if (c.image)
            EXPECT_TRUE(PageFormRows::samePicture(c.button->combinedImage(), c.image));
        else
            EXPECT_TRUE(c.button->combinedImage().isNull());
    }
    // These two are on/off buttons and do not fit the table of radio buttons. They have one
    // trigger for turning on and another for turning off, and both must be the press.
    for (COnOffButton* single : {f.selectDrumKeyFilterTypeFEG, f.selectDrumKeyAmplitudeLevelPanAEG})
    {
        EXPECT_EQ(single->onStateTrigger(), COnOffButton::buttonPush);
        EXPECT_EQ(single->offStateTrigger(), COnOffButton::buttonPush);
    }
    // Hidden at the start: the drum column, the voice-mode control-set label and the drum single pages.
    for (QWidget* hidden :
         {static_cast<QWidget*>(f.selectDrum), static_cast<QWidget*>(f.treeDrumKeyFilterSelect),
          static_cast<QWidget*>(f.treeDrumKeyAmplitudeSelect)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    // Both control-set labels fill the same rectangle, 139 by 17 at (0, 34), so only one of them
    // may show at a time. The button selectPartCommonControlSet lies on that place too and has no
    // picture of its own, so the label gives the row its text.
    EXPECT_TRUE(f.labelPartCommonControlSet->isHidden());
    EXPECT_FALSE(f.labelPartCommonRcvControlSet->isHidden());
    EXPECT_TRUE(PageFormRows::samePicture(f.labelVoiceCommon->backgroundPixmap(),
                                          ":/img/center/frul_txt_inf_voicecommon.png"));
    EXPECT_TRUE(PageFormRows::samePicture(f.labelPartCommonRcvControlSet->backgroundPixmap(),
                                          ":/img/center/frul_txt_inf_rcv_ctrlset_off.png"));
    EXPECT_TRUE(PageFormRows::samePicture(f.labelPartCommonControlSet->backgroundPixmap(),
                                          ":/img/center/frul_txt_inf_ctrlset_off.png"));
}

TEST(PartTreeForm, DrumKeyControlsAndElementSwitches)
{
    Form built;
    const Ui::TreePart& f = built.form;
    const CSpinButton* spin = f.spinDrumKey;
    // The spin button takes the focus from a click but is left out when the user moves on with
    // Tab.
    EXPECT_EQ(spin->focusPolicy(), Qt::ClickFocus);
    // Twelve keys are one octave, so a page step keeps the note's name and changes only its
    // octave: from key 14 it leads to key 26.
    EXPECT_EQ(spin->pageStep(), 12);
    EXPECT_EQ(spin->orientation(), Qt::Horizontal);
    EXPECT_FALSE(spin->actionAccordingToMemAPI());
    // Choosing a key changes only which element the editor has selected, the address in the table
    // above, and stays out of undo. The element switches below change the part's data and have
    // undo on.
    EXPECT_FALSE(spin->isUndoEnable());
    EXPECT_TRUE(
        PageFormRows::samePicture(spin->combinedImage(), ":/img/center/frul_nsw_inf_drumkey_select.png"));

    const QFont label = f.labelDrumKey->font();
    EXPECT_EQ(label.family(), QStringLiteral("Ferrule font 7 Bold"));
    EXPECT_EQ(label.pointSize(), 5);
    // The cast turns the flags into a plain number, so the whole combination has to match and not
    // just one flag of it.
    EXPECT_EQ(static_cast<int>(f.labelDrumKey->alignment()), 133);
    EXPECT_EQ(f.labelDrumKey->foregroundColor(), QColor(255, 255, 255, 255));

    // One widget draws all eight switches, which is why it has a count, a start point and an
    // interval instead of eight rows in the table. The count must agree with the number of
    // addresses in kSwitchAddresses, so a change to one needs the other.
    const CPluralButtons* switches = f.elementSwitchNormal;
    EXPECT_TRUE(PageFormRows::samePicture(switches->buttonImage(), ":/img/common/frul_nsw_2_s.png"));
    EXPECT_EQ(switches->buttonCount(), 8);
    EXPECT_EQ(switches->subImages(), 2);
    EXPECT_EQ(switches->startButtonPoint(), QPoint(3, 3));
    EXPECT_EQ(switches->buttonInterval(), 18);
    EXPECT_EQ(switches->focusPolicy(), Qt::ClickFocus);
    EXPECT_TRUE(switches->isUndoEnable());
    EXPECT_EQ(switches->namedAddressList(), QString::fromLatin1(kSwitchAddresses));

    // The address of this switch in the table above names no element number, unlike FE00 to FE07
    // of the eight switches, so one widget can serve whichever key is selected.
    const COnOffButton* key = f.elementSwitchDrum;
    // Unlike the eight switches, this one does not take the focus even from a click, so pressing
    // it leaves the focus where it was.
    EXPECT_EQ(key->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(key->isCheckable());
    EXPECT_EQ(key->onStateTrigger(), COnOffButton::buttonPush);
    EXPECT_EQ(key->offStateTrigger(), COnOffButton::buttonPush);
    EXPECT_TRUE(PageFormRows::samePicture(key->combinedImage(), ":/img/common/frul_nsw_2_s.png"));
    EXPECT_EQ(key->nSubImages(), 2);
    // This is the same offset as the start point of the eight switches, and both widgets stand at
    // (7, 165) in the frame, so the drum switch is drawn just where the first of the eight would
    // be.
    EXPECT_EQ(key->widgetPicDrawPoint(), QPoint(3, 3));
    EXPECT_TRUE(key->isUndoEnable());
}

} // namespace PartTreeFormTest
