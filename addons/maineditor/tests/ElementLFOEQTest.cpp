// The element LFO and EQ page and its form: the widget tree and the looks of each kind of widget, the layout
// by EQ type and voice type, the wiring of the graph and the curve, the two target groups with the EQ's
// marker; then the page bound on the simulated instrument (the edit road, the instrument's changes, bad
// values, renders).

#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QMetaProperty>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "PageFormRows.h"
#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "pages/ElementLFOEQ.h"
#include "platform/appserver/AppServer.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QQObject.h"
#include "siminstrument/SimInstrument.h"
#include "widgets/CommonLFO.h"
#include "widgets/EqCurveVariants.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/TextSlider.h"

namespace ElementLFOEQTest
{

using PageKit::Edit;
using PageKit::OnlineRig;
using PageKit::PageHarness;

// Parameter addresses as the form writes them. They name no part or element: PageKit::resolve adds
// those, so one constant serves every instrument position a test picks.
const QString kEqType = QStringLiteral("FCkVoiceElementParam8/kEqType");
const QString kEq1Gain = QStringLiteral("FCkVoiceElementParam8/kEq1Gain");
const QString kEq1Frequency = QStringLiteral("FCkVoiceElementParam8/kEq1Frequency");
const QString kLfoWave = QStringLiteral("FCkVoiceElementParam8/kLfoWave");
const QString kLfoSpeed = QStringLiteral("FCkVoiceElementParam8/kLfoSpeed");

// sendEvent delivers the event before it returns, so a test may check the spotlight and the marker
// on its next line. The three equal points are the local, scene and global positions; no real
// pointer moves and the widget need not be on screen.
void enter(QWidget* w)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &event);
}

// The counterpart of enter(). A Leave carries no position, so a plain QEvent is enough. Tests
// leave out or delay this call on purpose to get a widget that still counts as entered.
void leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// Every picture of the object and its descendants taken away, as when the skin images are missing.
void dropPictures(QObject* root)
{
    // findChildren goes through all levels but does not return the object it starts from, so the
    // root is put in front by hand; without that the page's own background picture would stay.
    QList<QObject*> all = root->findChildren<QObject*>();
    all.prepend(root);
    for (QObject* object : all)
    {
        const QMetaObject* meta = object->metaObject();
        // Counting from 0 takes in the inherited properties too, so a picture declared in a base
        // class is also cleared. Going through the meta-object spares a list of setters per widget
        // class.
        for (int i = 0; i < meta->propertyCount(); ++i)
        {
            // A property that cannot be written is passed over; a writable pixmap is overwritten
            // with a null one, whatever it is called.
            const QMetaProperty property = meta->property(i);
            if (property.metaType().id() == QMetaType::QPixmap && property.isWritable())
                property.write(object, QPixmap());
        }
    }
}

// Which of the EQ's band controls show: band 1 (frequency and gain), the resonance, band 2, as "101".
std::string bands(ElementLFOEQ& p)
{
    // Turns one group into one character: '0' when none of its widgets shows, '1' when all do, '?'
    // when they disagree. A group of four with three shown gives '?', which matches no expected
    // string, so a half-switched group fails the test instead of passing as on or off.
    const auto group = [&p](std::initializer_list<QWidget*> widgets)
    {
        int shown = 0;
        // isVisibleTo asks whether the widget would show if the page did. Plain isVisible would be
        // false for all of them, because most tests here do not show the page.
        for (QWidget* w : widgets)
            shown += w->isVisibleTo(&p) ? 1 : 0;
        return shown == 0 ? '0' : (shown == static_cast<int>(widgets.size()) ? '1' : '?');
    };
    std::string s;
    // The three characters must be added in this order, since the expected strings are read by
    // position: frequency, gain and resonance without band 2 give "110".
    s += group({p.lowFreq, p.textLowFreq, p.lowGain, p.textLowGain});
    s += group({p.resonance, p.textResonance});
    s += group({p.highFreq, p.textHighFreq, p.highGain, p.textHighGain});
    return s;
}

// Band 1's frequency range on the curve (0 .. 0 unbound and without a custom range).
std::pair<int, int> band1Range(ElementLFOEQ& p)
{
    // The curve counts bands from 0, so index 0 is band 1 and index 1, used directly in the range
    // test, is band 2.
    return {p.c2BandEqCurve->getFreqMinParameter(0), p.c2BandEqCurve->getFreqMaxParameter(0)};
}

// The page, unbound, with a type pop-up that takes any number the test gives.
class ElementLFOEQPage : public testing::Test
{
protected:
    // The host is handed over before anything else happens; it is declared ahead of the page for
    // that reason, see the members below.
    ElementLFOEQPage() : page(&host)
    {
        // A slider clamps setValue to its range, so the numbers outside the instrument's types,
        // such as -1 and 255, need a wider one. The range also has to hold 298 and 299, the values
        // type() passes through. The inner sliders get the same limits so that they do not hold a
        // value back.
        page.eqType->setRange(-5, 300);
        for (QAbstractSlider* spin : page.eqType->findChildren<QAbstractSlider*>())
            spin->setRange(-5, 300);
    }
    // Sets the EQ type as a user's change would, even when the page already has that type.
    void type(int t)
    {
        // From another value, so that the pop-up reports a change.
        page.eqType->setValue(t == 299 ? 298 : 299);
        // The second step is the one under test, but the page reacts to both. type(4) runs through
        // 299 and then 4, so the rule for an unknown type is applied on the way; the range test
        // relies on 299 leaving band 1's range as it was.
        page.eqType->setValue(t);
    }
    // Counts the CExpress widgets below the page that are not hidden, to catch a second marker
    // being made where the first should be moved. isHidden looks at the widget's own flag, so it
    // works on a page that is not shown.
    int visibleMarkers() const
    {
        int n = 0;
        for (CExpress* e : page.findChildren<CExpress*>())
            n += e->isHidden() ? 0 : 1;
        return n;
    }
    // Members are built in the order of declaration and destroyed in reverse, so the host exists
    // before the page that points to it and outlives it. Keep it first.
    PagesTestSupport::FakePageHost host;
    ElementLFOEQ page;
};

// --- the form ---------------------------------------------------------------------------------------------

const QString E = QStringLiteral("FCkVoiceElementParam8/");

// The form is set up on a bare frame, with no page class around it, so what is checked comes from
// setupUi alone.
TEST(ElementLFOEQForm, TheWidgetTreeInTheFormsOrderWithItsSizesAndAddresses)
{
    CBgFrame frame(nullptr, nullptr);
    Ui::ElementLFOEQ form;
    form.setupUi(&frame);
    // Only the size is given here; -1, -1 fills the place of the position. It cannot be a real
    // one, as the three wave buttons share it in the table and are then found 22 pixels apart. The
    // positions that matter are checked by their relation after the table.
    const auto sized = [](int w, int h) { return QRect(-1, -1, w, h); };
    // Each row holds the object name, the class, the rectangle, the addresses and the parent's
    // name. The parent is left out for widgets that sit directly on the page frame. Two widgets
    // may share an address, as a knob and its text field do, and the wave has five: three buttons,
    // the pop-up and no other control of its own kind.
    const std::vector<PageKit::WidgetRow> rows = {
        {"LFOFrame", "CBgFrame", QRect(0, 0, 515, 230), QString()},
        {"lfoGraph", "CCommonLFO", sized(301, 80), E + "kLfoKeyOnDelayTime;" + E + "kLfoFadeInTime",
         "LFOFrame"},
        {"lfoWaveButtonGroup", "QFrame", sized(92, 19), QString(), "LFOFrame"},
        {"lfoButton1", "CRadioButton", sized(19, 19), E + "kLfoWave", "lfoWaveButtonGroup"},
        {"lfoButton2", "CRadioButton", sized(19, 19), E + "kLfoWave", "lfoWaveButtonGroup"},
        {"lfoButton3", "CRadioButton", sized(19, 19), E + "kLfoWave", "lfoWaveButtonGroup"},
        {"lfoSync", "COnOffButton", sized(28, 11), E + "kLfoKeyOnSync", "LFOFrame"},
        {"lfoPMod", "CPopupDial", sized(23, 23), E + "kLfoPmodDepth", "LFOFrame"},
        {"textPMod", "CTextSlider", sized(34, 10), E + "kLfoPmodDepth", "LFOFrame"},
        {"lfoFMod", "CPopupDial", sized(23, 23), E + "kLfoFmodDepth", "LFOFrame"},
        {"textFMod", "CTextSlider", sized(34, 10), E + "kLfoFmodDepth", "LFOFrame"},
        {"lfoAMod", "CPopupDial", sized(23, 23), E + "kLfoAmodDepth", "LFOFrame"},
        {"textAMod", "CTextSlider", sized(34, 10), E + "kLfoAmodDepth", "LFOFrame"},
        {"lfoDelay", "CPopupDial", sized(23, 23), E + "kLfoKeyOnDelayTime", "LFOFrame"},
        {"textLfoDelay", "CTextSlider", sized(34, 10), E + "kLfoKeyOnDelayTime", "LFOFrame"},
        {"lfoFadein", "CPopupDial", sized(23, 23), E + "kLfoFadeInTime", "LFOFrame"},
        {"textFadein", "CTextSlider", sized(34, 10), E + "kLfoFadeInTime", "LFOFrame"},
        {"lfoSpeed", "CPopupDial", sized(23, 23), E + "kLfoSpeed", "LFOFrame"},
        {"textLFOSpeed", "CTextSlider", sized(34, 10), E + "kLfoSpeed", "LFOFrame"},
        {"lfoWave", "CVPopup", sized(94, 17), E + "kLfoWave", "LFOFrame"},
        {"eqType", "CVPopup", sized(94, 17), E + "kEqType"},
        // The curve answers its first address, the resonance, as its own.
        {"band2Equalizer", "C2BandEqCurve", sized(242, 103), E + "kEqResonance"},
        {"lowFreq", "CPopupDial", sized(31, 31), E + "kEq1Frequency"},
        {"textLowFreq", "CTextSlider", sized(39, 10), E + "kEq1Frequency"},
        {"lowGain", "CPopupDial", sized(31, 31), E + "kEq1Gain"},
        {"textLowGain", "CTextSlider", sized(39, 10), E + "kEq1Gain"},
        {"resonance", "CPopupDial", sized(31, 31), E + "kEqResonance"},
        {"textResonance", "CTextSlider", sized(39, 10), E + "kEqResonance"},
        {"highFreq", "CPopupDial", sized(31, 31), E + "kEq2Frequency"},
        {"textHighFreq", "CTextSlider", sized(39, 10), E + "kEq2Frequency"},
        {"highGain", "CPopupDial", sized(31, 31), E + "kEq2Gain"},
        {"textHighGain", "CTextSlider", sized(39, 10), E + "kEq2Gain"},
    };
    // The comparison gives back a list of differences. Comparing it with an empty list, rather
    // than asking for true, makes a failure print which rows differ.
    EXPECT_EQ(PageKit::compareWidgetTree(&frame, rows), QStringList());
    // The table row can show only the curve's first address, so the whole list is checked here.
    // Its order counts: the first entry is the one the curve answers as its own, followed by
    // frequency and gain of band 1 and then of band 2.
    EXPECT_EQ(form.c2BandEqCurve->namedAddressList(), E + "kEqResonance;" + E + "kEq1Frequency;" + E +
                                                          "kEq1Gain;" + E + "kEq2Frequency;" + E +
                                                          "kEq2Gain");
    // The three wave buttons side by side, 22 pixels apart; each knob's field directly to its right.
    EXPECT_EQ(form.lfoButton2->x() - form.lfoButton1->x(), 22);
    EXPECT_EQ(form.lfoButton3->x() - form.lfoButton2->x(), 22);
    EXPECT_EQ(form.lfoButton1->y(), form.lfoButton3->y());
    // A sample of four pairs, two inside the LFO frame and two on the page. Knob and field of a
    // pair have the same parent, so their coordinates can be compared directly.
    for (const auto& [knob, field] :
         std::vector<std::pair<QWidget*, QWidget*>>{{form.lfoPMod, form.textPMod},
                                                    {form.lfoDelay, form.textLfoDelay},
                                                    {form.lowFreq, form.textLowFreq},
                                                    {form.highGain, form.textHighGain}})
    {
        // QRect::right() is the last column inside the rectangle, x + width - 1. A 23 pixel knob
        // at x 10 has its right at 32, so the field may start from 32, sharing that column, to 36,
        // which leaves three free columns between them.
        EXPECT_GE(field->x(), knob->geometry().right()) << field->objectName().toStdString();
        EXPECT_LE(field->x() - knob->geometry().right(), 4) << field->objectName().toStdString();
    }
    // Every widget of the form lies within the page.
    for (QWidget* w : frame.findChildren<QWidget*>())
        if (!w->objectName().isEmpty())
            EXPECT_TRUE(QRect(0, 0, 515, 540).contains(QRect(w->mapTo(&frame, QPoint(0, 0)), w->size())))
                << w->objectName().toStdString();
}

// Two runs of setupUi: on a frame without a name, which gets the form's name, and on one already
// named, which must keep its own.
TEST(ElementLFOEQForm, ThePageFrameIsNamedOnlyWhenItHasNoNameYet)
{
    CBgFrame frame(nullptr, nullptr);
    Ui::ElementLFOEQ form;
    form.setupUi(&frame);
    PageFormRows::expectPage(frame, "ElementLFOEQ", ":/img/editor/frul_bak_lfo_eq.png");
    // The object name differs from the member name, so a lookup by name has to use band2Equalizer
    // while code uses c2BandEqCurve.
    EXPECT_EQ(form.c2BandEqCurve->objectName(), QStringLiteral("band2Equalizer"));

    CBgFrame named(nullptr, nullptr);
    // The name has to be set before setupUi runs, since the form decides by what it finds at that
    // moment.
    named.setObjectName(QStringLiteral("kept"));
    Ui::ElementLFOEQ other;
    other.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("kept"));
}

// Widgets of one kind share most of their settings. The tables hold what differs from widget to
// widget and the loops below them check the shared part; SCOPED_TRACE adds the widget's name to a
// failure, which would otherwise point to the same line for each row.
TEST(ElementLFOEQForm, EachKindOfWidgetHasItsLook)
{
    CBgFrame frame(nullptr, nullptr);
    Ui::ElementLFOEQ f;
    f.setupUi(&frame);

    struct DialRow
    {
        CPopupDial* dial;
        int size;
        const char* strip;
        // A pattern, not plain text: the $ ties the unit to the end of the string, so "Hz$" takes
        // the Hz off "1.2kHz" and leaves "1.2k". Empty means that the text is shown whole.
        const char* unit;
    };
    const char* const smallLeft = ":/img/common/frul_knb_s_left.png";
    // The gain knobs take the center strip and the rest a left one. The LFO knobs show their
    // units, so their pattern is empty, as it is for the resonance.
    const DialRow dials[] = {
        {f.lfoPMod, 23, smallLeft, ""},
        {f.lfoFMod, 23, smallLeft, ""},
        {f.lfoAMod, 23, smallLeft, ""},
        {f.lfoDelay, 23, smallLeft, ""},
        {f.lfoFadein, 23, smallLeft, ""},
        {f.lfoSpeed, 23, smallLeft, ""},
        {f.lowFreq, 31, ":/img/common/frul_knb_l_left.png", "Hz$"},
        {f.resonance, 31, ":/img/common/frul_knb_l_left.png", ""},
        {f.highFreq, 31, ":/img/common/frul_knb_l_left.png", "Hz$"},
        {f.lowGain, 31, ":/img/common/frul_knb_l_center.png", "dB$"},
        {f.highGain, 31, ":/img/common/frul_knb_l_center.png", "dB$"},
    };
    for (const DialRow& r : dials)
    {
        SCOPED_TRACE(r.dial->objectName().toStdString());
        EXPECT_EQ(r.dial->size(), QSize(r.size, r.size));
        EXPECT_EQ(r.dial->font().families(), QStringList{QStringLiteral("Ferrule font 7 Bold")});
        EXPECT_EQ(r.dial->font().pointSize(), 5);
        EXPECT_EQ(r.dial->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(r.dial->orientation(), Qt::Horizontal);
        EXPECT_TRUE(PageFormRows::samePicture(r.dial->combinedImage(), r.strip));
        EXPECT_EQ(r.dial->nSubImages(), 121);
        // The strip has 121 pictures, numbered 0 to 120, so -1 names none of them: the knob has no
        // picture of its own for the disabled state.
        EXPECT_EQ(r.dial->disabledImageIndex(), -1);
        EXPECT_EQ(r.dial->tableId(), 5);
        EXPECT_TRUE(PageFormRows::samePicture(r.dial->popupImage(), ":/img/common/frul_knb_pop_up.png"));
        EXPECT_EQ(r.dial->popupLabelRect(), QRect(22, 76, 51, 12));
        EXPECT_EQ(r.dial->popupLabelColor(), QColor(255, 187, 51));
        EXPECT_EQ(r.dial->replaceBefore(), QString::fromLatin1(r.unit));
        EXPECT_TRUE(r.dial->isUndoEnable());
    }

    struct FieldRow
    {
        CTextSlider* field;
        const char* format;
        const char* unit;
        // Set for the two frequency fields and for no other; these are also the ones with the "%g"
        // format.
        bool convertK;
    };
    const FieldRow fields[] = {
        {f.textPMod, "%.0f", "", false},       {f.textFMod, "%.0f", "", false},
        {f.textAMod, "%.0f", "", false},       {f.textLfoDelay, "%.0f", "", false},
        {f.textFadein, "%.0f", "", false},     {f.textLFOSpeed, "%.0f", "", false},
        {f.textLowFreq, "%g", "Hz$", true},    {f.textHighFreq, "%g", "Hz$", true},
        {f.textLowGain, "%.2f", "dB$", false}, {f.textHighGain, "%.2f", "dB$", false},
        {f.textResonance, "%.1f", "", false},
    };
    for (const FieldRow& r : fields)
    {
        SCOPED_TRACE(r.field->objectName().toStdString());
        EXPECT_EQ(r.field->orientation(), Qt::Horizontal);
        EXPECT_TRUE(r.field->editable());
        EXPECT_EQ(r.field->foregroundColor(), QColor(255, 153, 0));
        EXPECT_EQ(r.field->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        EXPECT_EQ(r.field->formatLabel(), QString::fromLatin1(r.format));
        EXPECT_EQ(r.field->replaceBefore(), QString::fromLatin1(r.unit));
        // The text matched by replaceBefore is replaced by this one. Being empty, it makes the
        // replacement a removal: "+6dB" becomes "+6".
        EXPECT_TRUE(r.field->replaceAfter().isEmpty());
        EXPECT_EQ(r.field->convertK(), r.convertK);
    }

    struct PopupRow
    {
        CVPopup* popup;
        QRect geometry;
        const char* list;
    };
    // The two pop-ups differ in the rectangle and the background of their lists; all that follows
    // in the loop is common to both.
    for (const PopupRow& r : {PopupRow{f.lfoWave, QRect(-2, -30, 99, 77), ":/img/common/frul_pdm_m5.png"},
                              PopupRow{f.eqType, QRect(-2, -78, 99, 173), ":/img/common/frul_pdm_m.png"}})
    {
        CVPopup* p = r.popup;
        SCOPED_TRACE(p->objectName().toStdString());
        EXPECT_EQ(p->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(p->orientation(), Qt::Horizontal);
        EXPECT_DOUBLE_EQ(p->popupOpacity(), 1.0);
        EXPECT_TRUE(PageFormRows::samePicture(p->spinImage(), ":/img/common/frul_nsw_incdec.png"));
        EXPECT_EQ(p->selectRect(), QRect(0, 3, 77, 11));
        // The two rectangles divide the 94 by 17 widget: the text part covers columns 0 to 76 and
        // the spin buttons start at 77 with a width of 17, which ends exactly at 94. Changing one
        // width means changing the other.
        EXPECT_EQ(p->spinRect(), QRect(77, 0, 17, 17));
        EXPECT_EQ(p->textOffset(), QPoint(8, 1));
        EXPECT_EQ(p->popupGeometry(), r.geometry);
        EXPECT_TRUE(PageFormRows::samePicture(p->popupBackgroundPixmap(), r.list));
        EXPECT_EQ(p->foregroundColor(), QColor(255, 153, 0));
        EXPECT_EQ(p->popupForegroundColor(), QColor(153, 153, 153));
        EXPECT_EQ(p->oddLineColor(), QColor(31, 31, 31));
        EXPECT_EQ(p->evenLineColor(), QColor(58, 58, 58));
        EXPECT_EQ(p->selectForegroundColor(), QColor(255, 255, 255));
        EXPECT_EQ(p->selectBackgroundColor(), QColor(255, 102, 0));
        EXPECT_EQ(p->focusForegroundColor(), QColor(255, 255, 255));
        EXPECT_EQ(p->focusBackgroundColor(), QColor(113, 36, 36));
        EXPECT_TRUE(PageFormRows::samePicture(p->itemUpImage(), ":/img/common/frul_pdm_arw_up_m.png"));
        EXPECT_TRUE(PageFormRows::samePicture(p->itemDownImage(), ":/img/common/frul_pdm_arw_dow_m.png"));
    }

    // Each row has the button, the wave value it stands for and its picture. The three buttons
    // share one address, so the value is what tells them apart: the third one writes 2, as the
    // click test on the instrument confirms.
    const std::tuple<CRadioButton*, int, const char*> buttons[] = {
        {f.lfoButton1, 0, ":/img/editor/frul_nsw_lfo_wav_13.png"},
        {f.lfoButton2, 1, ":/img/editor/frul_nsw_lfo_wav_14.png"},
        {f.lfoButton3, 2, ":/img/editor/frul_nsw_lfo_wav_7.png"},
    };
    for (const auto& [button, value, strip] : buttons)
    {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->onValue(), value);
        EXPECT_EQ(button->onTrigger(), CRadioButton::buttonPush);
        EXPECT_TRUE(button->isUndoEnable());
        EXPECT_EQ(button->focusPolicy(), Qt::ClickFocus);
        EXPECT_TRUE(PageFormRows::samePicture(button->combinedImage(), strip));
        EXPECT_EQ(button->nSubImages(), 2);
    }

    EXPECT_TRUE(f.lfoSync->isUndoEnable());
    // The sync button takes no focus when clicked, unlike the wave buttons, the knobs and the
    // pop-ups, which have ClickFocus.
    EXPECT_EQ(f.lfoSync->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(PageFormRows::samePicture(f.lfoSync->combinedImage(), ":/img/common/frul_nsw_1_l.png"));
    EXPECT_EQ(f.lfoSync->nSubImages(), 2);
    EXPECT_EQ(f.lfoSync->onStateTrigger(), COnOffButton::buttonPush);
    EXPECT_EQ(f.lfoSync->offStateTrigger(), COnOffButton::buttonPush);

    CCommonLFO* g = f.lfoGraph;
    // Two handles, numbered from 0: the delay knob lights handle 0 and the fade-in knob handle 1,
    // as the target group tests below expect.
    EXPECT_EQ(g->handleCount(), CCommonLFO::k2Handle);
    EXPECT_FALSE(g->isShowHideHandle());
    EXPECT_TRUE(g->isUndoEnable());
    EXPECT_TRUE(g->isAntialiasing());
    EXPECT_EQ(g->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(g->handleColor(), QColor(254, 157, 0));
    EXPECT_EQ(g->lineColor(), QColor(234, 113, 0));
    EXPECT_EQ(g->textColor(), QColor(254, 157, 0));
    EXPECT_TRUE(PageFormRows::samePicture(g->lrCursorPixmap(), ":/img/editor/frul_cur_l_r.png"));
    EXPECT_EQ(g->lrCursorPixmapCount(), 3);
    EXPECT_EQ(g->graphRect(), QRect(207, 39, 301, 77));

    C2BandEqCurve* c = f.c2BandEqCurve;
    EXPECT_EQ(c->bandCount(), 2);
    EXPECT_EQ(c->gainMin(), -64);
    EXPECT_EQ(c->gainMax(), 64);
    // The curve holds two gain scales, the parameter's from -64 to 64 and the real one from -32 to
    // 32. By their ends, 128 steps cover 64 units, half a unit for each step, so changing one pair
    // alone would change the drawn height for the same value.
    EXPECT_EQ(c->realgainMin(), -32);
    EXPECT_EQ(c->realgainMax(), 32);
    // In the 242 by 103 widget this leaves 18 pixels at the left, 14 at the right (242 - 18 -
    // 210), 10 above and 14 below (103 - 10 - 79).
    EXPECT_EQ(c->graphArea(), QRect(18, 10, 210, 79));
    EXPECT_DOUBLE_EQ(c->ratioValue(), 0.9);
    EXPECT_TRUE(PageFormRows::samePicture(c->handleImage(), ":/img/editor/frul_mkr_eq_2.png"));
    EXPECT_EQ(c->nHandleImages(), 2);
    EXPECT_TRUE(PageFormRows::samePicture(c->crossLrCursorPixmap(), ":/img/editor/frul_cur_crs_x.png"));
    EXPECT_TRUE(PageFormRows::samePicture(c->crossUpDownCursorPixmap(), ":/img/editor/frul_cur_crs_y.png"));
    EXPECT_TRUE(PageFormRows::samePicture(c->upDownCursorPixmap(), ":/img/editor/frul_cur_up_dow.png"));
    EXPECT_TRUE(PageFormRows::samePicture(c->crossCursorPixmap(), ":/img/editor/frul_cur_crs_scale.png"));
    EXPECT_EQ(c->crossLrCursorPixmapCount(), 3);
    EXPECT_EQ(c->crossUpDownCursorPixmapCount(), 3);
    EXPECT_EQ(c->upDownCursorPixmapCount(), 3);
    EXPECT_EQ(c->crossCursorPixmapCount(), 16);
    // The curve and the LFO frame below have no picture set by the form; the page frame has the
    // background.
    EXPECT_TRUE(c->pixmap().isNull());

    EXPECT_TRUE(f.LFOFrame->backgroundPixmap().isNull());
}

// --- the layout --------------------------------------------------------------------------------------------

struct LayoutCase
{
    // The number given to the type pop-up, which may lie outside the instrument's range.
    int type;
    const char* bands; // band 1, resonance, band 2
};

// Runs the types one after another on the same page, so each layout is reached from the one before
// it and not from a fresh page.
TEST_F(ElementLFOEQPage, TheEqTypeShowsTheBandControlsItUses)
{
    // Two types show band controls: 0 shows both bands, 1 shows band 1 with the resonance. Type 0
    // comes again at the end to prove that the controls return after a row of types that hide them
    // all.
    const LayoutCase cases[] = {
        {0, "101"},
        {1, "110"},
        {2, "000"},
        {3, "000"},
        {4, "000"},
        {5, "000"},
        // Values the instrument never sends take the rule of any other type.
        {6, "000"},
        {-1, "000"},
        {255, "000"},
        {0, "101"},
    };
    // The same table must hold for both voice types, as a drum voice takes away the LFO frame and
    // leaves the EQ controls to the type.
    for (const bool drum : {false, true})
    {
        page.setVoiceType(drum);
        for (const LayoutCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (drum ? "drum " : "normal ") << c.type);
            type(c.type);
            EXPECT_EQ(bands(page), c.bands);
            EXPECT_EQ(page.LFOFrame->isVisibleTo(&page), !drum);
            // The type pop-up, the curve and the background stay.
            EXPECT_TRUE(page.eqType->isVisibleTo(&page));
            EXPECT_TRUE(page.c2BandEqCurve->isVisibleTo(&page));
            // The curve receives the number unchanged, even -1 or 255; the fallback to the rule of
            // other types belongs to the layout.
            EXPECT_EQ(page.c2BandEqCurve->getTypeParameter(), c.type);
        }
    }
}

// The range is a state that lasts: types 0 and 1 set it, the others leave what the last of these
// two set. The page must start fresh for the first check to mean anything.
TEST_F(ElementLFOEQPage, Band1sRangeOnTheCurveFollowsTheLast2BandOrPeakingType)
{
    type(4);
    EXPECT_EQ(band1Range(page), std::make_pair(0, 0)) << "no custom range before a 2 Band or P.EQ";
    // The order carries the test. Type 3 after type 1 still has 83 to 251, but type 5 after type 0
    // has 46 to 182, and type 2 at the end has 83 to 251 again because 1 came just before it.
    const std::pair<int, std::pair<int, int>> steps[] = {
        {1, {83, 251}},  {3, {83, 251}},   {0, {46, 182}}, {5, {46, 182}},
        {-1, {46, 182}}, {255, {46, 182}}, {1, {83, 251}}, {2, {83, 251}},
    };
    for (const auto& [t, range] : steps)
    {
        type(t);
        EXPECT_EQ(band1Range(page), range) << t;
    }
    // Band 2 keeps the range of its parameter.
    EXPECT_EQ(page.c2BandEqCurve->getFreqMinParameter(1), 0);
    EXPECT_EQ(page.c2BandEqCurve->getFreqMaxParameter(1), 0);
}

// No event loop runs between setVoiceType and the checks, so the frame has to change within the
// call. The EQ type is set first, to show that neither switch disturbs the band controls.
TEST_F(ElementLFOEQPage, ADrumVoiceHidesTheLfoAndANormalVoiceShowsItAgainAtOnce)
{
    type(1);
    page.setVoiceType(true);
    EXPECT_FALSE(page.LFOFrame->isVisibleTo(&page));
    EXPECT_EQ(bands(page), "110");
    page.setVoiceType(false);
    EXPECT_TRUE(page.LFOFrame->isVisibleTo(&page));
    EXPECT_EQ(bands(page), "110");
}

// A page that notes the curve's type each time it re-lays itself.
class NotingPage : public ElementLFOEQ
{
public:
    using ElementLFOEQ::ElementLFOEQ;
    // Notes the type before the base class lays anything out, so the entry is what the curve held
    // when the layout began. Noting it afterwards would not show the order.
    void widgetShowHide() override
    {
        curveTypes.push_back(c2BandEqCurve->getTypeParameter());
        ElementLFOEQ::widgetShowHide();
    }
    // One entry for each re-layout. Virtual calls made while the base class is being constructed
    // do not reach the override above, so the list starts empty whatever the constructor does.
    std::vector<int> curveTypes;
};

TEST(ElementLFOEQOrder, ANewTypeReachesTheCurveBeforeThePageReLaysItself)
{
    PagesTestSupport::FakePageHost host;
    NotingPage p(&host);
    p.eqType->setRange(0, 5);
    for (QAbstractSlider* spin : p.eqType->findChildren<QAbstractSlider*>())
        spin->setRange(0, 5);
    // If the layout ran before the curve was told, the entry for 4 would still hold 1. The exact
    // comparison also requires that one change of type causes one layout and no more.
    p.eqType->setValue(1);
    p.eqType->setValue(4);
    EXPECT_EQ(p.curveTypes, (std::vector<int>{1, 4}));
}

// Both lists name what copying leaves out, so empty lists mean that nothing is left out, in the
// difference mode as well.
TEST_F(ElementLFOEQPage, ThePageCopiesEveryParameterInEveryMode)
{
    EXPECT_TRUE(page.excludeCopyParameterList().isEmpty());
    EXPECT_TRUE(page.excludeDiffModeCopyParameterList().isEmpty());
}

// --- the target groups and the marker
// -----------------------------------------------------------------------

TEST(ElementLFOEQMarkers, TheMarkerTableHoldsARedAndAPurpleSquareAboveTheKnobColumns)
{
    const QList<HandleInfo>& table = ElementLFOEQ::handleInfoArray().records();
    // A fatal check, since the loop below reads entries 0 and 1 and must not run on a shorter
    // table.
    ASSERT_EQ(table.size(), 2);
    const std::tuple<QPoint, QColor> expected[] = {{QPoint(304, 363), QColor(255, 0, 0)},
                                                   {QPoint(446, 363), QColor(204, 0, 255)}};
    for (int state = 0; state < 2; ++state)
    {
        SCOPED_TRACE(state);
        const HandleInfo& r = table.at(state);
        // Each record's state equals its place in the list, so a handle number can be used for
        // either.
        EXPECT_EQ(r.state, state);
        EXPECT_EQ(r.point, std::get<0>(expected[state]));
        EXPECT_EQ(r.size, QSize(5, 5));
        EXPECT_EQ(r.color, std::get<1>(expected[state]));
        // The pixels are read from an image, as a QPixmap gives no access to them. Two opposite
        // corners of the 5 by 5 square, (0, 0) and (4, 4), show that the colour reaches the edges.
        const QImage image = r.pixmap.toImage();
        ASSERT_EQ(image.size(), QSize(5, 5));
        EXPECT_EQ(image.pixelColor(0, 0), std::get<1>(expected[state]));
        EXPECT_EQ(image.pixelColor(4, 4), std::get<1>(expected[state]));
    }
    // The same table on every call.
    EXPECT_EQ(&ElementLFOEQ::handleInfoArray().records(), &table);
}

// One control and what it lights: a handle of the LFO graph if lfo is true, otherwise a handle of
// the EQ curve. Handles count from 0.
struct TargetRow
{
    QWidget* widget;
    bool lfo;
    int handle;
};

// Each row checks both groups, so a control wired to the wrong one fails twice: its own handle is
// missing and the other group's is lit.
TEST_F(ElementLFOEQPage, EachControlLightsItsHandleAndOnlyTheEqShowsAMarker)
{
    // The marker exists from construction on and is shown, moved and hidden after that; the tests
    // below ask for it at any time and rely on its not being null.
    ASSERT_NE(page.marker(), nullptr);
    EXPECT_TRUE(page.marker()->isHidden());
    EXPECT_EQ(page.marker()->geometry().size(), QSize(5, 5));
    // The resonance belongs to handle 0 along with band 1's frequency and gain; band 2's four
    // controls light handle 1.
    const TargetRow rows[] = {
        {page.lfoDelay, true, 0},       {page.textLfoDelay, true, 0},  {page.lfoFadein, true, 1},
        {page.textFadein, true, 1},     {page.lowFreq, false, 0},      {page.textLowFreq, false, 0},
        {page.lowGain, false, 0},       {page.textLowGain, false, 0},  {page.resonance, false, 0},
        {page.textResonance, false, 0}, {page.highFreq, false, 1},     {page.textHighFreq, false, 1},
        {page.highGain, false, 1},      {page.textHighGain, false, 1},
    };
    const QPoint places[] = {QPoint(304, 363), QPoint(446, 363)};
    const QColor colours[] = {QColor(255, 0, 0), QColor(204, 0, 255)};
    for (const TargetRow& r : rows)
    {
        SCOPED_TRACE(r.widget->objectName().toStdString());
        enter(r.widget);
        // A spotlight of -1 means that no handle is lit, which is what the group not concerned
        // must report.
        EXPECT_EQ(page.lfoGraph->spotlight(), r.lfo ? r.handle : -1);
        EXPECT_EQ(page.c2BandEqCurve->spotlight(), r.lfo ? -1 : r.handle);
        if (r.lfo)
        {
            EXPECT_TRUE(page.marker()->isHidden());
        }
        else
        {
            EXPECT_FALSE(page.marker()->isHidden());
            EXPECT_EQ(page.marker()->geometry(), QRect(places[r.handle], QSize(5, 5)));
            // The centre pixel tells which record's picture is on the marker, so a marker at the
            // right place with the other colour is noticed.
            EXPECT_EQ(page.marker()->backgroundPixmap().toImage().pixelColor(2, 2), colours[r.handle]);
        }
        leave(r.widget);
        EXPECT_EQ(page.lfoGraph->spotlight(), -1);
        EXPECT_EQ(page.c2BandEqCurve->spotlight(), -1);
        EXPECT_TRUE(page.marker()->isHidden());
    }
    // Controls outside the groups light nothing.
    for (QWidget* w :
         std::initializer_list<QWidget*>{page.lfoSpeed, page.textPMod, page.lfoAMod, page.eqType})
    {
        enter(w);
        EXPECT_EQ(page.lfoGraph->spotlight(), -1);
        EXPECT_EQ(page.c2BandEqCurve->spotlight(), -1);
        EXPECT_TRUE(page.marker()->isHidden());
        leave(w);
    }
}

// Qt may report the pointer entering one widget before it reports leaving another. The group
// therefore has to remember what is entered, not just the last event.
TEST_F(ElementLFOEQPage, AKnobEnteredBeforeTheLeaveOfAnotherLightsAndThenHandsBack)
{
    enter(page.lowGain);
    enter(page.highFreq); // lowGain's Leave not yet delivered
    EXPECT_EQ(page.c2BandEqCurve->spotlight(), 1);
    EXPECT_EQ(page.marker()->geometry().topLeft(), QPoint(446, 363));
    leave(page.highFreq);
    // highFreq has gone but lowGain is still entered, so the light returns to handle 0 and the
    // marker goes back to its place rather than vanishing.
    EXPECT_EQ(page.c2BandEqCurve->spotlight(), 0);
    EXPECT_EQ(page.marker()->geometry().topLeft(), QPoint(304, 363));
    // A repeated enter adds nothing: one leave ends it.
    enter(page.lowGain);
    // lowGain has now been entered twice, at the start and just above, with no leave between. One
    // leave still ends it, so entered widgets are held as a set and not counted.
    leave(page.lowGain);
    EXPECT_EQ(page.c2BandEqCurve->spotlight(), -1);
    EXPECT_TRUE(page.marker()->isHidden());
    // A leave without an enter changes nothing.
    leave(page.textHighGain);
    EXPECT_EQ(page.eqTargets().spotlightIndex(), -1);
}

// The knobs' signals are emitted by hand, which tests the groups without opening a real pop-up
// window.
TEST_F(ElementLFOEQPage, AnOpenPopupHoldsItsHandleWhateverIsHoveredAndTheGroupsAreIndependent)
{
    emit page.highGain->popupOpened(page.highGain);
    EXPECT_EQ(page.c2BandEqCurve->spotlight(), 1);
    enter(page.lowFreq);
    // The open pop-up of handle 1 wins over the hovered knob of handle 0. During a drag in a
    // pop-up the pointer can cross other controls, and the light must stay on the value being
    // edited.
    EXPECT_EQ(page.c2BandEqCurve->spotlight(), 1);
    leave(page.lowFreq);
    // The LFO group follows the pointer meanwhile.
    enter(page.textFadein);
    EXPECT_EQ(page.lfoGraph->spotlight(), 1);
    EXPECT_EQ(page.c2BandEqCurve->spotlight(), 1);
    EXPECT_EQ(page.marker()->geometry().topLeft(), QPoint(446, 363));
    leave(page.textFadein);
    // A second "opened" adds nothing; a "closed" of a knob not open changes nothing.
    emit page.highGain->popupOpened(page.highGain);
    emit page.lowFreq->popupClosed(page.lowFreq);
    EXPECT_EQ(page.c2BandEqCurve->spotlight(), 1);
    emit page.highGain->popupClosed(page.highGain);
    // highGain was reported open twice and closed once, and that is enough to put the light out;
    // the close of lowFreq, which was not open, did not do it.
    EXPECT_EQ(page.c2BandEqCurve->spotlight(), -1);
    EXPECT_TRUE(page.marker()->isHidden());
    // An LFO knob's pop-up lights the graph and shows no marker.
    emit page.lfoDelay->popupOpened(page.lfoDelay);
    EXPECT_EQ(page.lfoGraph->spotlight(), 0);
    EXPECT_TRUE(page.marker()->isHidden());
    emit page.lfoDelay->popupClosed(page.lfoDelay);
    EXPECT_EQ(page.lfoGraph->spotlight(), -1);
}

// The marker and the spotlight are separate: showStateHandle moves or hides the marker and must
// not touch what the target group has lit.
TEST_F(ElementLFOEQPage, ShowStateHandleOutsideTheTableHidesTheMarkerAndLeavesTheSpotlight)
{
    enter(page.textHighFreq);
    ASSERT_EQ(page.c2BandEqCurve->spotlight(), 1);
    ASSERT_FALSE(page.marker()->isHidden());
    // Covers both sides of the two-entry table, with 2 as the first index past its end, and the
    // extremes of int, where arithmetic on the index could overflow.
    for (const int state : {-1, 2, 3, 1000, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(state);
        // Puts the marker back on show before each value. Without it, the first bad value would
        // hide the marker and the later ones would pass without doing anything.
        page.showStateHandle(1);
        ASSERT_FALSE(page.marker()->isHidden());
        page.showStateHandle(state);
        EXPECT_TRUE(page.marker()->isHidden());
        EXPECT_EQ(page.c2BandEqCurve->spotlight(), 1);
        EXPECT_EQ(page.eqTargets().spotlightIndex(), 1);
    }
    // The same handle twice: one marker, in one place.
    page.showStateHandle(0);
    page.showStateHandle(0);
    EXPECT_EQ(visibleMarkers(), 1);
    EXPECT_EQ(page.marker()->geometry(), QRect(304, 363, 5, 5));
    leave(page.textHighFreq);
}

// This is the other direction: the curve tells the page which of its handles is under the pointer.
// The page answers with the marker alone and lights nothing, as no knob has been entered; -1 means
// that the pointer is on no handle.
TEST_F(ElementLFOEQPage, TheCurvesOwnHandleUnderThePointerShowsItsMarkerWithoutASpotlight)
{
    emit page.c2BandEqCurve->mouseOnHandle(0);
    EXPECT_FALSE(page.marker()->isHidden());
    EXPECT_EQ(page.marker()->geometry(), QRect(304, 363, 5, 5));
    EXPECT_EQ(page.eqTargets().spotlightIndex(), -1);
    EXPECT_EQ(page.c2BandEqCurve->spotlight(), -1);
    emit page.c2BandEqCurve->mouseOnHandle(1);
    EXPECT_EQ(page.marker()->geometry(), QRect(446, 363, 5, 5));
    emit page.c2BandEqCurve->mouseOnHandle(-1);
    EXPECT_TRUE(page.marker()->isHidden());
    EXPECT_EQ(page.eqTargets().spotlightIndex(), -1);
}

// At the moment of destruction a pop-up counts as open, an LFO field as entered and the marker is
// on show, so both groups still hold references to widgets that are going away.
TEST(ElementLFOEQLife, APageNeverShownWithAPopupOpenIsDestroyedCleanly)
{
    PagesTestSupport::FakePageHost host;
    auto p = std::make_unique<ElementLFOEQ>(&host);
    emit p->lowGain->popupOpened(p->lowGain);
    enter(p->textLfoDelay);
    emit p->c2BandEqCurve->mouseOnHandle(1);
    p.reset();
    // There is nothing left to compare: reaching this line without a crash is the result.
    SUCCEED();
}

// --- bound to the memory API
// --------------------------------------------------------------------------------

class ElementLFOEQBound : public testing::Test
{
protected:
    // The page gets its memory interface here but no part or element. Each test calls
    // setPartElement itself, usually after writing the values that the page should find.
    void SetUp() override
    {
        page = std::make_unique<ElementLFOEQ>(&host);
        page->initialize(spy.api);
    }
    // The page goes first and the events still queued are handled afterwards, while the spy and
    // the host are alive.
    void TearDown() override
    {
        page.reset();
        PagesTestSupport::settle();
    }
    // Writes to the memory behind the page's back, as a change from elsewhere would come. The
    // ASSERT ends this helper and not the calling test, which goes on with the failure recorded.
    void set(const QString& at, int part, int element, int value)
    {
        const PageKit::Resolved r = PageKit::resolve(spy.api, at, part, element);
        ASSERT_TRUE(r.ok()) << at.toStdString();
        spy.api->write(r.element, r.param, r.channel, value);
    }
    // ASSERT cannot be used in a function that returns a value, so a bad address gives -1 here,
    // which differs from the values the tests compare with.
    int get(const QString& at, int part, int element)
    {
        const PageKit::Resolved r = PageKit::resolve(spy.api, at, part, element);
        return r.ok() ? spy.api->read(r.element, r.param, r.channel) : -1;
    }
    PagesTestSupport::SpyHolder spy;
    PagesTestSupport::FakePageHost host;
    std::unique_ptr<ElementLFOEQ> page;
};

// Two elements of one part get different types before the page is bound, so moving from one to the
// other changes the layout with no edit in between.
TEST_F(ElementLFOEQBound, BindingLaysThePageOutForTheElementsEqType)
{
    set(kEqType, 2, 3, 1);
    set(kEqType, 2, 4, 0);
    page->setPartElement(2, 3);
    PagesTestSupport::settle();
    EXPECT_EQ(bands(*page), "110");
    EXPECT_EQ(band1Range(*page), std::make_pair(83, 251));
    page->setPartElement(2, 4);
    PagesTestSupport::settle();
    EXPECT_EQ(bands(*page), "101");
    EXPECT_EQ(band1Range(*page), std::make_pair(46, 182));
    EXPECT_EQ(page->c2BandEqCurve->getTypeParameter(), 0);
    // A change in the model re-lays it.
    set(kEqType, 2, 4, 3);
    // No settle() comes between the write and this check: a change in the model reaches the page
    // and the curve within the write.
    EXPECT_EQ(bands(*page), "000");
    EXPECT_EQ(page->c2BandEqCurve->getTypeParameter(), 3);
}

// Goes round the wave parameter from three sides: a button, the pop-up and a write to the model.
// Each time the other views must follow, for example button 2 writes 1, the pop-up shows 1 and the
// graph turns to the triangle.
TEST_F(ElementLFOEQBound, TheWaveButtonsAndThePopupShareTheWaveAndFeedTheGraph)
{
    set(kLfoWave, 1, 2, 0);
    page->setPartElement(1, 2);
    PagesTestSupport::settle();
    // The graph draws the element waves: saw 13, triangle 14, square 6.
    page->lfoButton2->click();
    PagesTestSupport::settle();
    EXPECT_EQ(get(kLfoWave, 1, 2), 1);
    EXPECT_EQ(page->lfoWave->value(), 1);
    EXPECT_EQ(page->lfoGraph->waveKind(), CCommonLFO::kElementTriangle);
    page->lfoWave->valueChange(2);
    PagesTestSupport::settle();
    EXPECT_EQ(get(kLfoWave, 1, 2), 2);
    // Both buttons are checked, since the old one must also go out when the value comes from the
    // pop-up and no button was clicked.
    EXPECT_TRUE(page->lfoButton3->isChecked());
    EXPECT_FALSE(page->lfoButton2->isChecked());
    EXPECT_EQ(page->lfoGraph->waveKind(), CCommonLFO::kSquare);
    set(kLfoWave, 1, 2, 0);
    EXPECT_TRUE(page->lfoButton1->isChecked());
    EXPECT_EQ(page->lfoGraph->waveKind(), CCommonLFO::kElementSaw);
}

// The graph takes the speed's raw value as it is, 37 becoming 37.0, both on binding and on a later
// change.
TEST_F(ElementLFOEQBound, TheSpeedIsTheGraphsDrawingInterval)
{
    set(kLfoSpeed, 0, 0, 37);
    page->setPartElement(0, 0);
    PagesTestSupport::settle();
    EXPECT_FLOAT_EQ(page->lfoGraph->interval(), 37.0f);
    set(kLfoSpeed, 0, 0, 12);
    EXPECT_FLOAT_EQ(page->lfoGraph->interval(), 12.0f);
}

TEST_F(ElementLFOEQBound, FrequencyAndGainTextsLoseTheirUnitsTheOthersKeepThem)
{
    page->setPartElement(0, 1);
    PagesTestSupport::settle();
    // The resolved element and parameter numbers are needed for the keys of the display texts set
    // below.
    const PageKit::Resolved freq = PageKit::resolve(spy.api, kEq1Frequency, 0, 1);
    const PageKit::Resolved gain = PageKit::resolve(spy.api, kEq1Gain, 0, 1);
    const PageKit::Resolved speed = PageKit::resolve(spy.api, kLfoSpeed, 0, 1);
    ASSERT_TRUE(freq.ok() && gain.ok() && speed.ok());
    set(kEq1Frequency, 0, 1, 20);
    set(kEq1Gain, 0, 1, 70);
    set(kLfoSpeed, 0, 1, 9);
    // The spy looks up a display text by element, parameter and value. The value is read back
    // after the write so that the key fits what the memory really holds.
    spy.api->displays[{freq.element, freq.param, get(kEq1Frequency, 0, 1)}] = QStringLiteral("1.2kHz");
    spy.api->displays[{gain.element, gain.param, get(kEq1Gain, 0, 1)}] = QStringLiteral("+6dB");
    spy.api->displays[{speed.element, speed.param, get(kLfoSpeed, 0, 1)}] = QStringLiteral("9Hz");
    // The texts were put in after the values were written, so each field is made to process its
    // value again and fetch the new text.
    for (CTextSlider* field : {page->textLowFreq, page->textLowGain, page->textLFOSpeed})
        field->process(nullptr, 0, 0);
    EXPECT_EQ(page->textLowFreq->displayText(), QStringLiteral("1.2k"));
    EXPECT_EQ(page->textLowGain->displayText(), QStringLiteral("+6"));
    EXPECT_EQ(page->textLFOSpeed->displayText(), QStringLiteral("9Hz"));
    // The knobs' pop-up labels have their own unit patterns and do not go through the text fields,
    // so the same three cases are run on them.
    page->lowFreq->setPopupLabelText(QStringLiteral("1.2kHz"));
    EXPECT_EQ(page->lowFreq->labelText(), QStringLiteral("1.2k"));
    page->lowGain->setPopupLabelText(QStringLiteral("+6dB"));
    EXPECT_EQ(page->lowGain->labelText(), QStringLiteral("+6"));
    page->lfoSpeed->setPopupLabelText(QStringLiteral("9Hz"));
    EXPECT_EQ(page->lfoSpeed->labelText(), QStringLiteral("9Hz"));
}

// Covers binding, layout, marker, an open pop-up and drawing with null pictures.
TEST_F(ElementLFOEQBound, WithoutItsPicturesThePageStillBindsLaysOutAndDraws)
{
    // Has to happen before the page is bound, so that the first layout already runs without
    // pictures.
    dropPictures(page.get());
    set(kEqType, 0, 5, 1);
    page->setPartElement(0, 5);
    PagesTestSupport::settle();
    EXPECT_EQ(bands(*page), "110");
    enter(page->textResonance);
    EXPECT_FALSE(page->marker()->isHidden());
    emit page->lfoDelay->popupOpened(page->lfoDelay);
    // grab() makes the page and its children paint without being shown on a screen. The pop-up
    // signal comes before it, so the graph is drawn with a handle lit.
    const QImage image = page->grab().toImage();
    EXPECT_EQ(image.size(), QSize(515, 540));
    emit page->lfoDelay->popupClosed(page->lfoDelay);
    leave(page->textResonance);
    set(kEqType, 0, 5, 0);
    EXPECT_EQ(bands(*page), "101");
}

// --- on the simulated instrument --------------------------------------------------------------------------

// A page shown as in the given mode without the instrument changing its mode.
class ModeShown : public ElementLFOEQ
{
public:
    using ElementLFOEQ::ElementLFOEQ;
    // Sets the inherited mode flag directly and then asks for the layout, as changing the flag
    // does not do so by itself.
    void showAs(bool voice)
    {
        voiceMode = voice;
        widgetShowHide();
    }
};

class ElementLFOEQOnline : public testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so without the rig the tests fail
    // here and not somewhere inside.
    void SetUp() override { ASSERT_TRUE(OnlineRig::available()); }
    void TearDown() override
    {
        // TearDown runs even when SetUp has failed, hence the second check. The rig is shared
        // between tests and the render test leaves part 3 with a drum voice, so a normal one is
        // put back.
        if (OnlineRig::available())
            kit.setDrumVoice(nullptr, 3, false);
    }
    PageHarness kit;
};

TEST_F(ElementLFOEQOnline, EveryAddressResolvesAndEveryFontIsInstalled)
{
    auto* page = kit.open<ElementLFOEQ>(3, 2);
    EXPECT_EQ(PageKit::unresolvedAddresses(kit.api(), page), QStringList());
    EXPECT_EQ(PageKit::unmappedFonts(page), QStringList());
}

TEST_F(ElementLFOEQOnline, AGainTurnOnPart3Element2ReachesTheInstrumentForThatElementOnly)
{
    // Type 0 shows the gain knob, which the drag below needs. The value 50 then goes to the
    // element under test, to another element of the same part and to the same element of another
    // part, so an edit sent to the wrong place shows up.
    kit.write(kEqType, 3, 2, 0);
    kit.write(kEq1Gain, 3, 2, 50);
    kit.write(kEq1Gain, 3, 1, 50);
    kit.write(kEq1Gain, 2, 2, 50);
    auto* page = kit.open<ElementLFOEQ>(3, 2);
    // Drops what the preparation and the opening of the page sent, so that expectWrite finds the
    // drag's own message.
    OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->lowGain, Edit::drag(12)));
    // How far a drag of 12 turns the value is not fixed here. The result is read from the editor,
    // must differ from 50, and is then the value the instrument and the text field have to agree
    // with.
    const int after = kit.editorValue(kEq1Gain, 3, 2);
    EXPECT_NE(after, 50);
    EXPECT_TRUE(kit.expectWrite(kEq1Gain, 3, 2, after));
    EXPECT_EQ(page->textLowGain->value(), after);
    EXPECT_EQ(kit.editorValue(kEq1Gain, 3, 1), 50);
    EXPECT_EQ(kit.instrumentValue(kEq1Gain, 3, 1), 50);
    EXPECT_EQ(kit.instrumentValue(kEq1Gain, 2, 2), 50);
}

TEST_F(ElementLFOEQOnline, AWaveButtonClickedReachesTheInstrumentAndThePopupFollows)
{
    // Starts from wave 0, so that the click on the third button is a real change and has to be
    // sent.
    kit.write(kLfoWave, 3, 2, 0);
    auto* page = kit.open<ElementLFOEQ>(3, 2);
    OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->lfoButton3, Edit::click()));
    EXPECT_TRUE(kit.expectWrite(kLfoWave, 3, 2, 2));
    EXPECT_EQ(page->lfoWave->value(), 2);
    EXPECT_EQ(page->lfoGraph->waveKind(), CCommonLFO::kSquare);
}

TEST_F(ElementLFOEQOnline, AnEqType1SentByTheInstrumentReLaysThePage)
{
    kit.write(kEqType, 3, 2, 0);
    auto* page = kit.open<ElementLFOEQ>(3, 2);
    ASSERT_EQ(bands(*page), "101");
    ASSERT_TRUE(kit.fromInstrument(kEqType, 3, 2, 1));
    EXPECT_EQ(bands(*page), "110");
    EXPECT_EQ(band1Range(*page), std::make_pair(83, 251));
    EXPECT_EQ(page->c2BandEqCurve->getTypeParameter(), 1);
    ASSERT_TRUE(kit.fromInstrument(kEqType, 3, 2, 4));
    EXPECT_EQ(bands(*page), "000");
    // Type 4 has no range of its own, so band 1 keeps 83 to 251 from type 1, just as on the
    // unbound page.
    EXPECT_EQ(band1Range(*page), std::make_pair(83, 251));
    // Another element's type does not reach the page.
    ASSERT_TRUE(kit.fromInstrument(kEqType, 3, 1, 0));
    EXPECT_EQ(bands(*page), "000");
}

TEST_F(ElementLFOEQOnline, AnEqTypeBeyondTheRangeFromTheInstrumentTakesTheRuleOfAnyOtherType)
{
    auto* page = kit.open<ElementLFOEQ>(3, 2);
    // Going from 2 to 0 makes sure that the second write is a change and is sent, whatever type
    // the element had before. The sends are cleared between the two, so the last one recorded is
    // that change.
    kit.write(kEqType, 3, 2, 2);
    OnlineRig::instance().clearSends();
    kit.write(kEqType, 3, 2, 0);
    kit.settle();
    ASSERT_EQ(bands(*page), "101");
    // The parameter change the editor sent, sent back by the instrument with a data byte beyond the range.
    std::vector<PageKit::Bytes> changes = OnlineRig::instance().parameterChanges();
    ASSERT_FALSE(changes.empty());
    PageKit::Bytes bytes = changes.back();
    // Fixes the message's length before a byte is replaced by its position: of the ten bytes,
    // index 8 is the data and index 9 ends the message.
    ASSERT_EQ(bytes.size(), 10u);
    // 0x7F is the largest value a MIDI data byte can hold, so the message stays well formed and
    // just its content is out of range.
    bytes[8] = 0x7F;
    const PageKit::Resolved at = PageKit::resolve(kit.api(), kEqType, 3, 2);
    const int maximum = kit.api()->MAPI_getIndParamMax(at.element, at.param, at.channel, nullptr);
    // If the parameter allowed 0x7F, the value would be a normal one and the test would prove
    // nothing.
    ASSERT_LT(maximum, 0x7F);
    ASSERT_TRUE(Platform::MidiLoopback::inject(kit.instrument().source(4), {bytes}));
    Platform::MidiLoopback::waitUntilDelivered();
    // Waits up to 50 rounds of 2 ms and more for the value to move away from 0. A refused message
    // leaves it at 0, so running out of rounds is a valid end and not a failure.
    for (int i = 0; i < 50 && kit.editorValue(kEqType, 3, 2) == 0; ++i)
    {
        kit.settle();
        QThread::msleep(2);
    }
    kit.settle();
    // Held at the range's end, or refused: either way a type of the range, and the page laid out for it.
    const int value = kit.editorValue(kEqType, 3, 2);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, maximum);
    EXPECT_EQ(page->eqType->value(), value);
    EXPECT_EQ(page->c2BandEqCurve->getTypeParameter(), value);
    // The layout is worked out from the value that was accepted: a refusal leaves 0 and "101", and
    // a maximum above 1 gives "000".
    EXPECT_EQ(bands(*page), value == 0 ? "101" : (value == 1 ? "110" : "000"));
}

TEST_F(ElementLFOEQOnline, RendersNormalAndDrumInVoiceAndMultiMode)
{
    kit.write(kEqType, 3, 2, 0);
    for (const bool voice : {true, false})
    {
        for (const bool drum : {false, true})
        {
            // A page is opened for each of the four combinations, with the voice type given to the
            // harness and the mode then forced by showAs.
            auto* page = kit.open<ModeShown>(3, 2, drum);
            page->showAs(voice);
            const QString name = QStringLiteral("element_lfo_eq_%1_%2")
                                     .arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                          voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            // The names differ in both parts, such as element_lfo_eq_drum_multi, so no picture
            // overwrites another.
            const QString path = kit.render(page, name);
            ASSERT_FALSE(path.isEmpty()) << name.toStdString();
            EXPECT_TRUE(QFile::exists(path));
            EXPECT_EQ(page->LFOFrame->isVisibleTo(page), !drum);
            EXPECT_EQ(bands(*page), "101");
            // The page stands in the window's page area, its background drawn there.
            const QImage image(path);
            // The picture is of the whole window, so the page's corner is added to the point. (1,
            // 500) lies at the page's left edge, well below the LFO frame, which ends at y 229,
            // and must have the same colour as that point of the background picture.
            const QPoint origin = page->mapTo(kit.window(), QPoint(0, 0));
            EXPECT_EQ(image.pixelColor(origin + QPoint(1, 500)),
                      page->backgroundPixmap().toImage().pixelColor(1, 500))
                << name.toStdString();
        }
    }
}

} // namespace ElementLFOEQTest
