// The keyboard panel's form on a bare frame: its 100 objects in their order, places and addresses, the press
// and default settings of its buttons, the knob value texts, the preset undo lists, and the panel's name,
// size and font.

#include <QFont>

#include <gtest/gtest.h>

#include <vector>

#include "PageHarness.h"
#include "ui_Keyboard.h"
#include "widgets/BgFrame.h"
#include "widgets/Express.h"
#include "widgets/Keyboard.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/TextSlider.h"

namespace KeyboardPanelFormTest
{

using PageKit::WidgetRow;

// One row stands for three widgets. formRows puts the prefixes label, dial and text before the
// name, so Cutoff gives labelCutoff, dialCutoff and textCutoff inside the row's frame.
struct Knob
{
    // Object name of the parent frame. formRows opens a new frame when this text differs from that
    // of the row before, so the knobs of one frame must stay next to each other in the table.
    const char* frame;
    const char* name;
    const char* label;
    // Expected on both the dial and the text slider of the knob; the label is expected without an
    // address.
    const char* address;
};

// The twenty knobs, frame by frame, column by column.
const Knob kKnobs[20] = {
    {"toneBackground", "Cutoff", "Cutoff", "FEkMultiPartParam8/kFilterCutoffFrequency"},
    {"toneBackground", "Resonance", "Resonance", "FEkMultiPartParam8/kFilterResonanceWidth"},
    {"toneBackground", "Assign1", "Assign 1", "FEkMultiPartParam8/kAssignableKnob1Value"},
    {"toneBackground", "Assign2", "Assign 2", "FEkMultiPartParam8/kAssignableKnob2Value"},
    {"egBackground", "Attack", "Attack", "FEkMultiPartParam8/kAegAttackTime"},
    {"egBackground", "Decay", "Decay", "FEkMultiPartParam8/kAegDecayTime"},
    {"egBackground", "Sustain", "Sustain", "FEkMultiPartParam8/kAegSustainLevel"},
    {"egBackground", "Release", "Release", "FEkMultiPartParam8/kAegReleaseTime"},
    {"eqBackground", "EQLow", "EQ Low(dB)", "FEkMultiPartEqParam8/kEqLowGain"},
    {"eqBackground", "EQMidF", "EQ Mid F(Hz)", "FEkMultiPartEqParam8/kEqMidFrequency"},
    {"eqBackground", "EQMid", "EQ Mid(dB)", "FEkMultiPartEqParam8/kEqMidGain"},
    {"eqBackground", "EQHigh", "EQ High(dB)", "FEkMultiPartEqParam8/kEqHighGain"},
    {"effectBackground", "ChorusPreset", "Cho Preset", "00kMultiChorusParam16/kTemplateNumber"},
    {"effectBackground", "ChorusReturn", "Cho Return", "00kMultiChorusParam8/kReturn"},
    {"effectBackground", "ReverbPreset", "Rev Preset", "00kMultiReverbParam16/kTemplateNumber"},
    {"effectBackground", "ReverbReturn", "Rev Return", "00kMultiReverbParam8/kReturn"},
    {"audioInputBackground", "Volume", "Volume", "00kMultiAudioInputPartParam8/kVolume"},
    {"audioInputBackground", "Pan", "Pan", "00kMultiAudioInputPartParam8/kPan"},
    {"audioInputBackground", "ChorusSend", "Cho Send", "00kMultiAudioInputPartParam8/kChorusSend"},
    {"audioInputBackground", "ReverbSend", "Rev Send", "00kMultiAudioInputPartParam8/kReverbSend"},
};

// The names of a row are kept alive here (the rows hold character pointers).
std::vector<QByteArray>& names()
{
    // Static, so the stored names live until the program ends and the pointers given out by keep
    // outlast the call of formRows.
    static std::vector<QByteArray> kept;
    return kept;
}

// Stores the Latin-1 bytes of a name built at run time and returns a pointer into the stored copy.
// A pointer into the temporary that toLatin1 returns would dangle once the statement ends.
const char* keep(const QString& text)
{
    names().push_back(text.toLatin1());
    return names().back().constData();
}

// Builds the expected widget tree: 15 fixed rows, 5 knob frames with 4 knobs of 3 widgets each (65
// rows), 6 lamps, 6 source labels, 3 quick-setup buttons and 5 closing rows, 100 in all. An object
// added to the form needs its row at the matching place here and a new total in the test.
std::vector<WidgetRow> formRows()
{
    // One call keeps 75 names, 60 for the knobs and 15 for the numbered widgets, and nothing
    // empties the list, so 400 has room for five calls before the vector must grow.
    names().reserve(400);
    const QString knobFunction = QStringLiteral("00kMultiCommonParam8/kKnobFunctionSelect");
    const QString arpIndex = QStringLiteral("00kArpeggioCommonParam8/kIndex");
    // The rows stand in the form's object order, not by number: the arpeggio buttons come as 2, 3,
    // 5, 4, 1, while their x is 31 * (n - 1), which puts button 4 at 93. A fifth value names the
    // parent frame, and the rectangle is then relative to that frame.
    std::vector<WidgetRow> rows = {
        {"labelPart", "CExpress", QRect(4, 14, 33, 14), QString()},
        {"functionSelectBackground", "QFrame", QRect(262, 2, 48, 59), QString()},
        {"btnFuncSelTone", "CRadioButton", QRect(0, 0, 48, 11), knobFunction, "functionSelectBackground"},
        {"btnFuncSelEg", "CRadioButton", QRect(0, 12, 48, 11), knobFunction, "functionSelectBackground"},
        {"btnFuncSelEq", "CRadioButton", QRect(0, 24, 48, 11), knobFunction, "functionSelectBackground"},
        {"btnFuncSelEffect", "CRadioButton", QRect(0, 36, 48, 11), knobFunction, "functionSelectBackground"},
        {"btnFuncSelAudioInput", "CRadioButton", QRect(0, 48, 48, 11), knobFunction,
         "functionSelectBackground"},
        {"btnArpSw", "COnOffButton", QRect(858, 2, 28, 11),
         QStringLiteral("00kArpeggioCommonParam8/kSwitch")},
        {"arpSelectBackground", "QFrame", QRect(827, 30, 152, 16), QString()},
        {"btnArp2", "CRadioButton", QRect(31, 0, 28, 11), arpIndex, "arpSelectBackground"},
        {"btnArp3", "CRadioButton", QRect(62, 0, 28, 11), arpIndex, "arpSelectBackground"},
        {"btnArp5", "CRadioButton", QRect(124, 0, 28, 11), arpIndex, "arpSelectBackground"},
        {"btnArp4", "CRadioButton", QRect(93, 0, 28, 11), arpIndex, "arpSelectBackground"},
        {"btnArp1", "CRadioButton", QRect(0, 0, 28, 11), arpIndex, "arpSelectBackground"},
        {"keyboardInstrument", "CKeyboard", QRect(312, 47, 677, 59),
         QStringLiteral("FCkVoiceElementParam8/kElementAssign")},
    };
    // The empty name equals no frame in the table, so the first knob already opens a frame.
    const char* frame = "";
    int column = 0;
    for (const Knob& knob : kKnobs)
    {
        // Wrapping one side in a QByteArray compares the texts. Two plain character pointers would
        // compare by address, and equal literals need not share one.
        if (QByteArray(frame) != knob.frame)
        {
            frame = knob.frame;
            column = 0;
            // The five knob frames share one rectangle and lie on top of each other; the panel
            // shows one of them at a time once a knob function is chosen. The name comes from a
            // literal in the table, so it needs no keep.
            rows.push_back({frame, "QFrame", QRect(317, 4, 240, 38), QString()});
        }
        // Columns are 60 apart and start again at 0 in each frame: 0, 60, 120, 180. The last label
        // ends at 180 + 56 = 236, inside the frame's width of 240.
        const int x0 = 60 * column++;
        const QString address = QString::fromLatin1(knob.address);
        rows.push_back({keep(QStringLiteral("label%1").arg(QLatin1String(knob.name))), "CExpress",
                        QRect(x0, 0, 56, 13), QString(), frame});
        // The dial and the text slider carry the same address, so both stand for one parameter.
        rows.push_back({keep(QStringLiteral("dial%1").arg(QLatin1String(knob.name))), "CPopupDial",
                        QRect(x0, 14, 23, 23), address, frame});
        rows.push_back({keep(QStringLiteral("text%1").arg(QLatin1String(knob.name))), "CTextSlider",
                        QRect(x0 + 21, 14, 34, 10), address, frame});
    }
    // The lamps are expected in the order 1, 3, 4, 5, 6, 2, yet placed by number: lamp 2 is the
    // last of the rows and sits at x = 65 + 31 = 96.
    for (int n : {1, 3, 4, 5, 6, 2})
        rows.push_back({keep(QStringLiteral("ledCtrlSet%1").arg(n)), "CExpress",
                        QRect(65 + 31 * (n - 1), 25, 6, 6), QString()});
    // Here 6 comes before 5. Each label starts 11 to the left of its lamp, as with set 6, whose
    // label is at 209 and whose lamp is at 220.
    for (int n : {1, 2, 3, 4, 6, 5})
        rows.push_back({keep(QStringLiteral("labelCtrlSet%1").arg(n)), "CExpress",
                        QRect(54 + 31 * (n - 1), 9, 26, 13), QString()});
    // The buttons start at 44, 94 and 144; being 48 wide, they leave gaps of 2. Their address is
    // empty because a click asks for a quick setup instead of writing a parameter.
    for (int n = 1; n <= 3; ++n)
        rows.push_back({keep(QStringLiteral("btnQuickSetup%1").arg(n)), "COnOffButton",
                        QRect(44 + 50 * (n - 1), 63, 48, 11), QString()});
    const std::vector<WidgetRow> tail = {
        {"btnAFunc1", "COnOffButton", QRect(281, 78, 28, 11),
         QStringLiteral("FEkAssignableSwitchParam8/kSw1")},
        {"btnAFunc2", "COnOffButton", QRect(281, 92, 28, 11),
         QStringLiteral("FEkAssignableSwitchParam8/kSw2")},
        {"midiMonitorSw", "COnOffButton", QRect(991, 19, 17, 16), QString()},
        {"labelMidiThru", "CExpress", QRect(988, 48, 25, 13), QString()},
        {"midiThruSw", "COnOffButton", QRect(996, 63, 9, 9), QString()},
    };
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}

// A frame with the generated form set up on it. The form holds plain pointers to widgets that the
// frame owns as their Qt parent, so they are valid as long as this object lives.
struct Form
{
    // Both members exist before the constructor's body runs, so setupUi can fill the frame here.
    Form() { form.setupUi(&frame); }
    CBgFrame frame;
    Ui::Keyboard form;
};

// Compares the whole widget tree with the expected rows, then the properties of the panel itself
// that no row describes.
TEST(KeyboardPanelForm, TheFormHasItsHundredObjectsInTheirOrderPlacesAndAddresses)
{
    Form built;
    const std::vector<WidgetRow> rows = formRows();
    // Checks the expected list before the form: with a row lost here, the comparison below would
    // report a fault in the wrong place.
    ASSERT_EQ(rows.size(), 100u);
    // The comparison returns its differences as texts, so an empty list means a match.
    EXPECT_EQ(PageKit::compareWidgetTree(&built.frame, rows), QStringList());
    EXPECT_EQ(built.frame.objectName(), QStringLiteral("Keyboard"));
    EXPECT_EQ(built.frame.size(), QSize(1014, 109));
    const QFont font = built.frame.font();
    EXPECT_EQ(font.family(), QStringLiteral("Ferrule font 8"));
    EXPECT_EQ(font.pointSize(), 6);
    EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());
    // The keyboard has a second address besides the one in its row: this one names the selected
    // element, the row's names the element switches.
    EXPECT_EQ(built.form.keyboardInstrument->elementNamedAddress(),
              QStringLiteral("00kEditorState/kSelectElement"));
}

// setupUi names the frame Keyboard only when it has no name yet. A name given by the owner must
// survive, since code and style rules may look the panel up by it.
TEST(KeyboardPanelForm, APanelWithANameKeepsIt)
{
    CBgFrame frame;
    frame.setObjectName(QStringLiteral("lower"));
    Ui::Keyboard form;
    form.setupUi(&frame);
    EXPECT_EQ(frame.objectName(), QStringLiteral("lower"));
}

// The radio buttons of a group share one address and differ by the value each writes, so the
// on-values must be 0 to 4 in the order of the choices.
TEST(KeyboardPanelForm, SelectButtonsActOnThePressAndNeverResetToTheDefault)
{
    Form built;
    const Ui::Keyboard& f = built.form;
    // Listed by value: 0 tone, 1 EG, 2 EQ, 3 effect, 4 audio input. The panel's selectFunction
    // takes the same numbers.
    const std::vector<CRadioButton*> functions = {f.btnFuncSelTone, f.btnFuncSelEg, f.btnFuncSelEq,
                                                  f.btnFuncSelEffect, f.btnFuncSelAudioInput};
    // Listed by number, unlike the form's object order, so that button n is compared with value n
    // - 1: btnArp4 must write 3.
    const std::vector<CRadioButton*> arps = {f.btnArp1, f.btnArp2, f.btnArp3, f.btnArp4, f.btnArp5};
    for (int i = 0; i < 5; ++i)
    {
        for (CRadioButton* button : {functions[static_cast<size_t>(i)], arps[static_cast<size_t>(i)]})
        {
            EXPECT_EQ(button->onValue(), i) << button->objectName().toStdString();
            EXPECT_EQ(button->onTrigger(), CRadioButton::buttonPush) << button->objectName().toStdString();
            EXPECT_EQ(button->numDefaultKind(), 0) << button->objectName().toStdString();
        }
    }
    // Every other bound widget keeps the default kind.
    EXPECT_EQ(f.btnArpSw->numDefaultKind(), 1);
    EXPECT_EQ(f.btnAFunc1->numDefaultKind(), 1);
    EXPECT_EQ(f.btnAFunc2->numDefaultKind(), 1);
    EXPECT_EQ(f.dialCutoff->numDefaultKind(), 1);
    EXPECT_EQ(f.textReverbSend->numDefaultKind(), 1);
    // The monitor and thru switches have no address, but they must act on the press and leave the
    // keyboard focus alone like the bound ones.
    for (COnOffButton* button : {f.btnArpSw, f.btnAFunc1, f.btnAFunc2, f.midiMonitorSw, f.midiThruSw})
    {
        EXPECT_EQ(button->onStateTrigger(), COnOffButton::buttonPush) << button->objectName().toStdString();
        EXPECT_EQ(button->offStateTrigger(), COnOffButton::buttonPush) << button->objectName().toStdString();
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
    }
    // The arpeggio switch is bound to a parameter and takes part in undo; the monitor switch is
    // bound to none and stays out of it.
    EXPECT_TRUE(f.btnArpSw->isUndoEnable());
    EXPECT_FALSE(f.midiMonitorSw->isUndoEnable());
    // The quick-setup buttons are momentary and keep two categories of pictures.
    for (COnOffButton* button : {f.btnQuickSetup1, f.btnQuickSetup2, f.btnQuickSetup3})
    {
        EXPECT_FALSE(button->isCheckable()) << button->objectName().toStdString();
        // The second category is the look of the selected quick setup; updateSelectQuickSetup
        // switches between categories 0 and 1.
        EXPECT_EQ(button->nImageCategories(), 2);
        EXPECT_EQ(button->namedAddress(), QString());
    }
}

TEST(KeyboardPanelForm, KnobTextsTakeTheirFormatsUnitsAndUndoLists)
{
    Form built;
    const Ui::Keyboard& f = built.form;
    // Expected settings of one text slider. The number format is in printf style, so %.2f shows
    // two decimals.
    struct Case
    {
        CTextSlider* text;
        const char* format;
        const char* replace;
        // False for the chorus preset: its text cannot be typed over.
        bool editable;
    };
    const Case cases[] = {
        {f.textCutoff, "%.0f", "", true},        {f.textEQLow, "%.2f", "dB$", true},
        {f.textEQMidF, "%g", "Hz$", true},       {f.textEQHigh, "%.2f", "dB$", true},
        {f.textChorusPreset, "%.0f", "", false}, {f.textReverbReturn, "%.0f", "dB$", true},
        {f.textReverbSend, "%.0f", "dB$", true}, {f.textPan, "%.0f", "", true},
    };
    for (const Case& c : cases)
    {
        const std::string name = c.text->objectName().toStdString();
        EXPECT_EQ(c.text->formatLabel(), QString::fromLatin1(c.format)) << name;
        EXPECT_EQ(c.text->replaceBefore(), QString::fromLatin1(c.replace)) << name;
        EXPECT_EQ(c.text->editable(), c.editable) << name;
    }
    EXPECT_TRUE(f.textEQMidF->convertK());
    EXPECT_FALSE(f.textEQMid->convertK());
    for (CTextSlider* preset : {f.textChorusPreset, f.textReverbPreset})
    {
        EXPECT_TRUE(preset->trim());
        // The mark that ends a shortened text; the panel's quick-setup labels end with the same
        // character when they are cut.
        EXPECT_EQ(preset->trimLabel(), QString(QChar(0xFB02)));
    }
    // A preset's undo list names all sixteen parameters of its effect, joined by semicolons in the
    // order 1 to 16. Dial and text slider must hold the same list, because either of them can
    // change the preset.
    QStringList chorus, reverb;
    for (int i = 1; i <= 16; ++i)
    {
        chorus << QStringLiteral("00kMultiChorusParam16/kParameter%1").arg(i);
        reverb << QStringLiteral("00kMultiReverbParam16/kParameter%1").arg(i);
    }
    EXPECT_EQ(f.dialChorusPreset->undoNamedAddressList(), chorus.join(QLatin1Char(';')));
    EXPECT_EQ(f.textChorusPreset->undoNamedAddressList(), chorus.join(QLatin1Char(';')));
    EXPECT_EQ(f.dialReverbPreset->undoNamedAddressList(), reverb.join(QLatin1Char(';')));
    EXPECT_EQ(f.textReverbPreset->undoNamedAddressList(), reverb.join(QLatin1Char(';')));
    // The return level is a single parameter and carries no list of further addresses.
    EXPECT_EQ(f.dialChorusReturn->undoNamedAddressList(), QString());
    EXPECT_EQ(f.labelEQMidF->text(), QStringLiteral("EQ Mid F(Hz)"));
    EXPECT_EQ(f.labelMidiThru->text(), QStringLiteral("Thru"));
    // The source labels and the part label start out blank in the form; the running panel fills
    // them from the controller sets and the part number.
    EXPECT_EQ(f.labelCtrlSet1->text(), QString());
    EXPECT_EQ(f.labelPart->text(), QString());
}

// Notes 21 to 108 are 108 - 21 + 1 = 88 keys, 52 of them white. At 13 each the white keys take 676
// of the widget's width of 677, and an octave of seven is 7 * 13 = 91.
TEST(KeyboardPanelForm, TheKeyboardPlaysTheEightyEightKeys)
{
    Form built;
    const CKeyboard* keys = built.form.keyboardInstrument;
    EXPECT_EQ(keys->noteNumMin(), 21);
    EXPECT_EQ(keys->noteNumMax(), 108);
    EXPECT_EQ(keys->velocityMin(), 0);
    EXPECT_EQ(keys->velocityMax(), 127);
    EXPECT_EQ(keys->octaveWidth(), 91);
    EXPECT_EQ(keys->whiteKeySize(), QSize(13, 55));
    EXPECT_EQ(keys->blackKeySize(), QSize(10, 32));
    EXPECT_EQ(keys->pushKeyColor(), QColor(255, 102, 102));
    // Drum keys 24 to 96 stand for elements 0 to 72, the key number less 24.
    EXPECT_EQ(keys->drumKeyMin(), 24);
    EXPECT_EQ(keys->drumKeyMax(), 96);
}

// Unlike the tests above, this one needs the simulated instrument, whose API resolves the
// addresses. Without the rig it fails at the first line instead of being skipped.
TEST(KeyboardPanelForm, EveryAddressResolvesAndEveryFontIsInstalledOnTheInstrument)
{
    ASSERT_TRUE(PageKit::OnlineRig::available());
    Form built;
    // Walks the frame's widgets and returns the addresses that lead to no parameter, so a misspelt
    // address in the form shows up here.
    EXPECT_EQ(PageKit::unresolvedAddresses(PageKit::OnlineRig::instance().api(), &built.frame),
              QStringList());
    EXPECT_EQ(PageKit::unmappedFonts(&built.frame), QStringList());
}

} // namespace KeyboardPanelFormTest
