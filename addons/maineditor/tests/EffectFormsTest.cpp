// The forms of the effect parameter panel and of the effect page base against their tables: every widget's
// class, place, named address and parent; the pictures of the chorus, reverb and master panels in voice and
// multi mode.

#include <QByteArray>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "PageHarness.h"
#include "effects/EffectParamSystem.h"
#include "effects/MultiCommonEffect.h"
#include "memapi/MemProxy.h"
#include "widgets/Express.h"
#include "widgets/PopupDial.h"

namespace EffectFormsTest
{

using PageKit::WidgetRow;

// Names made at run time live as long as the program (rows keep plain pointers).
const char* name(const QString& text)
{
    static std::deque<QByteArray> names;
    names.push_back(text.toLatin1());
    return names.back().constData();
}

TEST(EffectParamForm, TheKnobFrameLiesOverTheStackAndTheSixteenKnobsFollowTheirGrid)
{
    EffectParamSuperClass panel(nullptr);
    // Must come before the comparison: the addresses expected below start with this element. The
    // string E is the same element with the separator added.
    panel.setElement(QStringLiteral("00kMultiChorusParam16"));
    const QString E = QStringLiteral("00kMultiChorusParam16/");
    // The stack and the knob frame have the same rectangle, so the frame lies exactly over the
    // stack. Their right edge, 128 + 375, meets the panel's width of 503.
    std::vector<WidgetRow> rows = {
        {"effectTitleLabel", "CExpress", QRect(5, 0, 498, 13), QString()},
        {"effectCategory", "CLabelDisplay", QRect(9, 25, 99, 12), E + "kCategoryIndex"},
        {"effectType", "CVPopup", QRect(1, 50, 124, 17), E + "kTypeIndex"},
        {"effectPreset", "CVPopup", QRect(1, 78, 124, 17), E + "kTemplateNumber"},
        {"stackParamAddOn", "QStackedWidget", QRect(128, 13, 375, 180), QString()},
        {"effectParamBackground", "CBgFrame", QRect(128, 13, 375, 180), QString()},
    };
    // Knobs fill the grid row by row, four to a row. Knob 7 has c = 2 and r = 1, which puts its
    // title at (192, 50), its dial at (189, 61) and its text at (212, 61). Dial and text carry the
    // same address, so both stand for one parameter.
    for (int i = 1; i <= 16; ++i)
    {
        const int c = (i - 1) % 4;
        const int r = (i - 1) / 4;
        const QString parameter = E + QStringLiteral("kParameter%1").arg(i);
        rows.push_back({name(QStringLiteral("effectTitleParam%1").arg(i)), "CExpress",
                        QRect(4 + 94 * c, 3 + 47 * r, 90, 8), QString(), "effectParamBackground"});
        rows.push_back({name(QStringLiteral("effectDialParam%1").arg(i)), "CPopupDial",
                        QRect(1 + 94 * c, 14 + 47 * r, 23, 23), parameter, "effectParamBackground"});
        rows.push_back({name(QStringLiteral("effectTextParam%1").arg(i)), "CTextSlider",
                        QRect(24 + 94 * c, 14 + 47 * r, 66, 10), parameter, "effectParamBackground"});
    }
    // The comparison returns a list of texts, and an empty one means the tree matches. Comparing
    // with an empty list instead of testing a flag lets a failure print its entries.
    EXPECT_EQ(QStringList(), PageKit::compareWidgetTree(&panel, rows));
    EXPECT_EQ(QStringLiteral("EffectParamSuperClass"), panel.objectName());
    EXPECT_EQ(QSize(503, 194), panel.size());
    // The add-on frame is the stack's single page and has the stack's size but starts at (0, 0),
    // since a page's geometry is relative to the stack.
    EXPECT_EQ(panel.effectAddOnBackground, panel.stackParamAddOn->currentWidget());
    EXPECT_EQ(QRect(0, 0, 375, 180), panel.effectAddOnBackground->geometry());
    EXPECT_EQ(1, panel.stackParamAddOn->count());
    EXPECT_EQ(QString::fromUtf8("\xEF\xAC\x82"), panel.dials[0]->trimLabel());
}

// The picture a frame shows, compared with the resource it should come from.
bool shows(const QPixmap& picture, const char* resource)
{
    // The resource is loaded through QPixmap as well, so both images come out of the same
    // conversion before the exact comparison, which would also fail on a difference in format
    // alone.
    return picture.toImage() == QPixmap(QString::fromLatin1(resource)).toImage();
}

TEST(EffectParamForm, ChorusAndReverbSwitchBetweenVoiceAndMultiPicturesAndTheMasterIsTransparent)
{
    const char* multiPanel = ":/img/editor/frul_bak_efc_detail_mul_com.png";
    const char* multiKnobs = ":/img/editor/frul_bak_efc_detail_mul_knob.png";
    const char* voicePanel = ":/img/editor/frul_bak_efc_detail_par_com.png";
    const char* voiceKnobs = ":/img/editor/frul_bak_efc_detail_par_knob.png";
    EffectParamChorus chorus(nullptr);
    EffectParamReverb reverb(nullptr);
    // Captures the panels by reference, so each call looks at their present state. The title bars
    // are checked in both modes against the same pictures: voiceMode must not change them.
    auto check = [&](bool voice)
    {
        EXPECT_TRUE(shows(chorus.backgroundPixmap(), voice ? voicePanel : multiPanel)) << voice;
        EXPECT_TRUE(shows(chorus.effectParamBackground->backgroundPixmap(), voice ? voiceKnobs : multiKnobs));
        EXPECT_TRUE(shows(reverb.backgroundPixmap(), voice ? voicePanel : multiPanel)) << voice;
        EXPECT_TRUE(shows(reverb.effectParamBackground->backgroundPixmap(), voice ? voiceKnobs : multiKnobs));
        EXPECT_TRUE(shows(chorus.effectTitleLabel->backgroundPixmap(), ":/img/editor/frul_bar_efc_cho.png"));
        EXPECT_TRUE(shows(reverb.effectTitleLabel->backgroundPixmap(), ":/img/editor/frul_bar_efc_rev.png"));
    };
    // The first check runs before voiceMode is called and fixes multi as the starting mode. The
    // calls after it cover repeating a mode, entering voice and returning to multi, so a repeated
    // call must not toggle the pictures.
    check(false);
    chorus.voiceMode(false);
    reverb.voiceMode(false);
    check(false);
    chorus.voiceMode(true);
    reverb.voiceMode(true);
    check(true);
    chorus.voiceMode(true);
    reverb.voiceMode(true);
    check(true);
    chorus.voiceMode(false);
    reverb.voiceMode(false);
    check(false);

    EffectParamMaster master(nullptr);
    // A null pixmap means that the panel paints no background of its own. Its knob frame uses the
    // multi picture, and the frame beneath has a picture that the other two panels are not checked
    // for.
    EXPECT_TRUE(master.backgroundPixmap().isNull());
    EXPECT_TRUE(shows(master.effectParamBackground->backgroundPixmap(), multiKnobs));
    EXPECT_TRUE(shows(master.effectAddOnBackground->backgroundPixmap(),
                      ":/img/editor/frul_bak_efc_detail_mul_pvx.png"));
    // The array counts from 0 and the parameters from 1, so entry 15 is kParameter16. No
    // setElement call is made here: the master panel has to bring its own address.
    EXPECT_EQ(QStringLiteral("00kMultiMasterEffectParam16/kParameter16"), master.texts[15]->namedAddress());
}

// The page base as a page that shows nothing of its own.
class PlainPage : public EffectSuperClass
{
public:
    using EffectSuperClass::EffectSuperClass;
    void effectSelect(EffectSelect select) override { currentSelect = select; }
};

TEST(EffectPageForm, TheSwitchesTheColumnsAndTheStacksSitWhereTheFormSays)
{
    PlainPage page(nullptr);
    // -1 marks a place the form leaves open. These two rectangles are used in the columns table,
    // whose loop reads no position from them.
    const QRect open(-1, -1, 23, 23);
    const QRect field(-1, -1, 40, 10);
    std::vector<WidgetRow> rows = {
        {"stackElementOut", "QStackedWidget", QRect(6, 17, 75, 221), QString()},
        {"insertionEffectSwBackground", "CBgFrame", QRect(82, 17, 139, 221), QString()},
        {"insertionEffectSwFrame", "QFrame", QRect(0, 0, 139, 221), QString(), "insertionEffectSwBackground"},
        {"insertionEffectSwCurrent", "COnOffButton", QRect(2, 14, 28, 11),
         "FEkMultiPartParam8/kInsertionSwitch", "insertionEffectSwFrame"},
    };
    // Sixteen switches in four rows, 35 pixels apart across and 28 down. For p = 10 the place is
    // (75, 109), the name ends in 11 and the address starts with 0A: names count from 1, addresses
    // from 0 in two upper-case hex digits.
    const int xs[4] = {5, 40, 75, 110};
    const int ys[4] = {53, 81, 109, 137};
    for (int p = 0; p < 16; ++p)
        rows.push_back({name(QStringLiteral("insertionEffectSw%1").arg(p + 1)), "COnOffButton",
                        QRect(xs[p % 4], ys[p / 4], 28, 11),
                        QStringLiteral("%1kMultiPartParam8/kInsertionSwitch")
                            .arg(QString::number(p, 16).toUpper().rightJustified(2, QLatin1Char('0'))),
                        "insertionEffectSwFrame"});
    rows.push_back({"insertionEffectSwAD", "COnOffButton", QRect(5, 175, 28, 11),
                    "00kMultiAudioInputPartParam8/kInsertionSwitch", "insertionEffectSwFrame"});
    // Positions are relative to the parent, except that the lifted selectors use page coordinates.
    // The reverb frame starts at 17 + 135 = 152 on the page, which is the y of selectReverb; for
    // the chorus, 17 + 28 = 45 matches in the same way.
    const std::vector<WidgetRow> upper = {
        {"upperRightBackground", "QFrame", QRect(224, 17, 285, 221), QString()},
        {"drumEffectBackground", "CExpress", QRect(0, 26, 285, 195), QString(), "upperRightBackground"},
        {"chorus2", "CFocusFrame", QRect(173, 28, 112, 107), QString(), "upperRightBackground"},
        {"chorus", "CFocusFrame", QRect(0, 28, 177, 85), QString(), "upperRightBackground"},
        {"reverb", "CFocusFrame", QRect(0, 135, 285, 86), QString(), "upperRightBackground"},
        {"stackEffectParam", "QStackedWidget", QRect(6, 339, 503, 194), QString()},
        // The selectors, lifted onto the page at their places on screen, and the diagram.
        {"selectChorus", "COnOffButton", QRect(225, 45, 284, 13), QString()},
        {"selectReverb", "COnOffButton", QRect(225, 152, 284, 13), QString()},
        {"EffectConnection", "EffectConnection", QRect(7, 240, 502, 94), QString()},
    };
    rows.insert(rows.end(), upper.begin(), upper.end());
    EXPECT_EQ(QStringList(), PageKit::compareWidgetTree(&page, rows));

    // The widgets of the three columns: class, named address and frame (and the dials' size; the form leaves
    // the fields' and pop-ups' places open).
    const std::vector<WidgetRow> columns = {
        {"dialChorusReturn", "CPopupDial", open, "00kMultiChorusParam8/kReturn", "chorus2"},
        {"textChorusReturn", "CTextSlider", field, "00kMultiChorusParam8/kReturn", "chorus2"},
        {"dialChorusPan", "CPopupDial", open, "00kMultiChorusParam8/kPan", "chorus2"},
        {"textChorusPan", "CTextSlider", field, "00kMultiChorusParam8/kPan", "chorus2"},
        {"dialChorusSendToReverb", "CPopupDial", open, "00kMultiChorusParam8/kSendToReverb", "chorus2"},
        {"textChorusSendToReverb", "CTextSlider", QRect(-1, -1, 40, 8), "00kMultiChorusParam8/kSendToReverb",
         "chorus2"},
        {"dialChorusSend", "CPopupDial", open, "FEkMultiPartParam8/kChorusSend", "chorus"},
        {"textChorusSend", "CTextSlider", field, "FEkMultiPartParam8/kChorusSend", "chorus"},
        {"dialInsChorusSend", "CPopupDial", open, "FEkVoiceCommonParam8/kInsEfChorusSendLevel", "chorus"},
        {"textInsChorusSend", "CTextSlider", field, "FEkVoiceCommonParam8/kInsEfChorusSendLevel", "chorus"},
        {"chorusCategory", "CLabelDisplay", QRect(-1, -1, 110, 12), "00kMultiChorusParam16/kCategoryIndex",
         "chorus"},
        {"chorusType", "CVPopup", QRect(-1, -1, 124, 17), "00kMultiChorusParam16/kTypeIndex", "chorus"},
        {"chorusPreset", "CVPopup", QRect(-1, -1, 124, 17), "00kMultiChorusParam16/kTemplateNumber",
         "chorus"},
        {"dialReverbSend", "CPopupDial", open, "FEkMultiPartParam8/kReverbSend", "reverb"},
        {"textReverbSend", "CTextSlider", field, "FEkMultiPartParam8/kReverbSend", "reverb"},
        {"dialInsReverbSend", "CPopupDial", open, "FEkVoiceCommonParam8/kInsEfReverbSendLevel", "reverb"},
        {"textInsReverbSend", "CTextSlider", field, "FEkVoiceCommonParam8/kInsEfReverbSendLevel", "reverb"},
        {"reverbCategory", "CLabelDisplay", QRect(-1, -1, 110, 12), "00kMultiReverbParam16/kCategoryIndex",
         "reverb"},
        {"reverbType", "CVPopup", QRect(-1, -1, 124, 17), "00kMultiReverbParam16/kTypeIndex", "reverb"},
        {"reverbPreset", "CVPopup", QRect(-1, -1, 124, 17), "00kMultiReverbParam16/kTemplateNumber",
         "reverb"},
        {"dialReverbReturn", "CPopupDial", open, "00kMultiReverbParam8/kReturn", "reverb"},
        {"textReverbReturn", "CTextSlider", field, "00kMultiReverbParam8/kReturn", "reverb"},
        {"dialReverbPan", "CPopupDial", open, "00kMultiReverbParam8/kPan", "reverb"},
        {"textReverbPan", "CTextSlider", field, "00kMultiReverbParam8/kPan", "reverb"},
    };
    for (const WidgetRow& row : columns)
    {
        // The search goes through all levels below the page and would find the widget under a
        // wrong parent too, so the parent's name is checked separately below.
        QWidget* widget = page.findChild<QWidget*>(QString::fromLatin1(row.name));
        // Has to stop the test and not just record a failure, because the pointer is used right
        // after it.
        ASSERT_NE(nullptr, widget) << row.name;
        // Compares the exact class name, so a widget of a derived class with its own meta-object
        // would not pass.
        EXPECT_STREQ(row.className, widget->metaObject()->className()) << row.name;
        if (QByteArray(row.className) == "CPopupDial")
            EXPECT_EQ(QSize(23, 23), widget->size()) << row.name;
        // The address belongs to TMemProxy and not to QWidget, hence the cast across. It relies on
        // each widget in the table being a TMemProxy as well.
        EXPECT_EQ(row.address, dynamic_cast<TMemProxy*>(widget)->namedAddress()) << row.name;
        EXPECT_EQ(QString::fromLatin1(row.parent), widget->parentWidget()->objectName()) << row.name;
    }
    EXPECT_EQ(QStringLiteral("EffectSuperClass"), page.objectName());
    EXPECT_EQ(QSize(515, 540), page.size());
    // The selector has no address, so it is not tied to a parameter as the fields in the columns
    // are.
    EXPECT_EQ(QString(), page.selectChorus->namedAddress());
    EXPECT_EQ(2, page.selectChorus->nImageCategories());
}

TEST(EffectPageForm, UndoListsOfTheChorusIncludeItsTemplateAndThoseOfTheReverbDoNot)
{
    PlainPage page(nullptr);
    QStringList chorus;
    QStringList reverb;
    for (int i = 1; i <= 16; ++i)
    {
        // The order counts, since the lists are compared as one joined string: parameters 1 to 16
        // in ascending numeric order, separated by semicolons.
        chorus << QStringLiteral("00kMultiChorusParam16/kParameter%1").arg(i);
        reverb << QStringLiteral("00kMultiReverbParam16/kParameter%1").arg(i);
    }
    // An undo list names the values that follow from the widget's change, without its own. The
    // chorus category therefore has 18 entries, the type 17 and the preset 16. The outer
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(
        (QStringList{"00kMultiChorusParam16/kTypeIndex", "00kMultiChorusParam16/kTemplateNumber"} + chorus)
            .join(QLatin1Char(';')),
        page.chorusCategory->undoNamedAddressList());
    EXPECT_EQ((QStringList{"00kMultiChorusParam16/kTemplateNumber"} + chorus).join(QLatin1Char(';')),
              page.chorusType->undoNamedAddressList());
    EXPECT_EQ(chorus.join(QLatin1Char(';')), page.chorusPreset->undoNamedAddressList());
    // Without the template, the reverb category has 17 entries, and its type and preset both come
    // down to the same 16 parameters.
    EXPECT_EQ((QStringList{"00kMultiReverbParam16/kTypeIndex"} + reverb).join(QLatin1Char(';')),
              page.reverbCategory->undoNamedAddressList());
    EXPECT_EQ(reverb.join(QLatin1Char(';')), page.reverbType->undoNamedAddressList());
    EXPECT_EQ(reverb.join(QLatin1Char(';')), page.reverbPreset->undoNamedAddressList());
}

} // namespace EffectFormsTest
