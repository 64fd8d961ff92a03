// The forms of the oscillator and pitch page and of the filter key scaling page, built on a bare frame: the
// widget tree against rows typed from the forms' tables, the settings of each kind of widget, the named
// addresses the memory API resolves, the fonts, and the translation context of every string.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontInfo>
#include <QImage>
#include <QTranslator>

#include <memory>
#include <set>

#include "MainEditorTestSupport.h"
#include "PageHarness.h"
#include "ui_ElementFilterScale.h"
#include "ui_ElementOscillatorPitch.h"
#include "widgets/BgFrame.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

namespace element_forms_test
{

using PageKit::WidgetRow;

// Spells a full parameter address from its bare name, so that e8("kSaMode") gives
// "FCkVoiceElementParam8/kSaMode". The table rows and the translation test both rely on this
// spelling, so a changed prefix alters both.
QString e8(const char* name)
{
    return QStringLiteral("FCkVoiceElementParam8/") + QLatin1String(name);
}

// Prefixes the names through e8 and puts one semicolon between neighbours, none after the last.
// The order of the names is kept and matters, because the translation test looks up a whole joined
// list as one exact string. Two names a and b give
// "FCkVoiceElementParam8/a;FCkVoiceElementParam8/b", and a single name gives the same text as e8.
QString joined(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* name : names)
        out << e8(name);
    return out.join(QLatin1Char(';'));
}

// The address lists of the three envelope graphs are namespace constants because the widget table
// needs them and the translation test needs peg as well. They are built during static
// initialisation, so the helpers they call must not depend on a running application.
const QString feg =
    joined({"kFegHoldTime", "kFegHoldLevel", "kFegAttackTime", "kFegAttackLevel", "kFegDecay1Time",
            "kFegDecay1Level", "kFegDecay2Time", "kFegDecay2Level", "kFegReleaseTime", "kFegReleaseLevel"});
// This list does not follow the time and level pairs of the other two: it starts with a lone level
// and ends with a sustain time and a switch. It still has ten entries, like feg and peg.
const QString aeg =
    joined({"kAegInitLevel", "kAegAttackTime", "kAegAttackLevel", "kAegDecay1Time", "kAegDecay1Level",
            "kAegDecay2Time", "kAegDecay2Level", "kAegReleaseTime", "kAegSustainTime", "kHalfDamperSwitch"});
// Has the same ten stages in the same order as feg, with only the name prefix changed.
const QString peg =
    joined({"kPegHoldTime", "kPegHoldLevel", "kPegAttackTime", "kPegAttackLevel", "kPegDecay1Time",
            "kPegDecay1Level", "kPegDecay2Time", "kPegDecay2Level", "kPegReleaseTime", "kPegReleaseLevel"});

// The oscillator and pitch form, in creation order. Places the form's table leaves open give the size of the
// kind only.
std::vector<WidgetRow> oscillatorRows()
{
    // The columns are object name, class, rectangle, address and enclosing widget, the last left
    // empty for what sits directly on the form. A position of -1, -1 marks a place the table
    // leaves open. Rectangles are relative to the enclosing widget, so btnElementOutA at (2, 1)
    // lies inside elementOutBtnGroup, which itself stands at (13, 131). Rows must keep creation
    // order, and a container such as PEGFrame comes before the rows that name it.
    return {
        {"openWaveLibrary", "CExpress", QRect(10, 43, 343, 11), QString(), ""},
        {"labelWaveBank", "CExpress", QRect(21, 44, 78, 10), QString(), ""},
        {"labelCategory", "CExpress", QRect(108, 44, 52, 10), QString(), ""},
        {"labelWaveNumber", "CExpress", QRect(169, 44, 52, 10), QString(), ""},
        {"labelWaveName", "CExpress", QRect(230, 44, 120, 10), QString(), ""},
        {"labelWaveLibrary", "CLabelDisplay", QRect(10, 43, 343, 11), QString(), ""},
        {"saModePopup", "CVPopup", QRect(-1, -1, 94, 17), e8("kSaMode"), ""},
        {"elmGroup", "CVPopup", QRect(-1, -1, 54, 17), e8("kElementGroupNumber"), ""},
        {"pixmapTempo", "CPixmapSlider", QRect(-1, -1, 59, 31), e8("kKeyOnDelayTempo"), ""},
        {"tempoSyncButton", "COnOffButton", QRect(-1, -1, 28, 11), e8("kKeyOnDelayTempoSync"), ""},
        {"velocityLimit", "CTwinSlider", QRect(-1, -1, 123, 17),
         e8("kVelocityLimitLow") + ";" + e8("kVelocityLimitHigh"), ""},
        {"textLowVelocityLimit", "CTextSlider", QRect(-1, -1, 52, 10), e8("kVelocityLimitLow"), ""},
        {"textHighVelocityLimit", "CTextSlider", QRect(-1, -1, 52, 10), e8("kVelocityLimitHigh"), ""},
        {"tempoPopup", "CVPopup", QRect(-1, -1, 94, 17), e8("kKeyOnDelayTempo"), ""},
        {"noteLimit", "CTwinSlider", QRect(-1, -1, 123, 17), e8("kNoteLimitLow") + ";" + e8("kNoteLimitHigh"),
         ""},
        {"textLowNoteLimit", "CTextSlider", QRect(-1, -1, 52, 10), e8("kNoteLimitLow"), ""},
        {"textHighNoteLimit", "CTextSlider", QRect(-1, -1, 52, 10), e8("kNoteLimitHigh"), ""},
        {"keyOnDelay", "CPopupDial", QRect(-1, -1, 31, 31), e8("kKeyOnDelay"), ""},
        {"textKeyonDelay", "CTextSlider", QRect(-1, -1, 29, 10), e8("kKeyOnDelay"), ""},
        {"textVeloCrossFade", "CTextSlider", QRect(-1, -1, 29, 10), e8("kVelocityCrossFade"), ""},
        {"velocityCrossFade", "CPopupDial", QRect(-1, -1, 31, 31), e8("kVelocityCrossFade"), ""},
        {"assignMode", "CVPopup", QRect(-1, -1, 72, 17), e8("kKeyAssignMode"), ""},
        {"receiveNoteOffButton", "COnOffButton", QRect(-1, -1, 28, 11), e8("kReciveNoteOff"), ""},
        {"alternateGroup", "CPopupDial", QRect(-1, -1, 31, 31), e8("kAlternateGroup"), ""},
        {"textAlternateGroup", "CTextSlider", QRect(-1, -1, 29, 10), e8("kAlternateGroup"), ""},
        {"elementOutBtnGroup", "QFrame", QRect(13, 131, 47, 15), QString(), ""},
        {"btnElementOutA", "CRadioButton", QRect(2, 1, 11, 13), e8("kInsertionEffectSwitch"),
         "elementOutBtnGroup"},
        {"btnElementOutB", "CRadioButton", QRect(16, 1, 11, 13), e8("kInsertionEffectSwitch"),
         "elementOutBtnGroup"},
        {"btnElementOutThru", "CRadioButton", QRect(30, 1, 11, 13), e8("kInsertionEffectSwitch"),
         "elementOutBtnGroup"},
        {"dialChorusSend", "CPopupDial", QRect(-1, -1, 31, 31), e8("kChorusSendLevel"), ""},
        {"textChorusSend", "CTextSlider", QRect(-1, -1, 29, 10), e8("kChorusSendLevel"), ""},
        {"dialReverbSend", "CPopupDial", QRect(-1, -1, 31, 31), e8("kReverbSendLevel"), ""},
        {"textReverbSend", "CTextSlider", QRect(-1, -1, 29, 10), e8("kReverbSendLevel"), ""},
        {"outputSelect", "CVPopup", QRect(-1, -1, 72, 17), e8("kOutputSelect"), ""},
        {"coarseTune", "CPopupDial", QRect(-1, -1, 31, 31), e8("kCoarseTune"), ""},
        {"fineTune", "CPopupDial", QRect(-1, -1, 31, 31), e8("kFineTune"), ""},
        {"velocitySensitivity", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPitchVelocitySensitivity"), ""},
        {"fineScalingSensitivity", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPitchFineScalingSensitivity"),
         ""},
        {"randomPitchDepth", "CPopupDial", QRect(-1, -1, 31, 31), e8("kRandomPitchDepth"), ""},
        {"textCoarseTune", "CTextSlider", QRect(-1, -1, 29, 10), e8("kCoarseTune"), ""},
        {"textFineTune", "CTextSlider", QRect(-1, -1, 29, 10), e8("kFineTune"), ""},
        {"textVeloSenseTune", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPitchVelocitySensitivity"), ""},
        {"textFineScalingTune", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPitchFineScalingSensitivity"), ""},
        {"textRandomTune", "CTextSlider", QRect(-1, -1, 29, 10), e8("kRandomPitchDepth"), ""},
        {"pitchFollowGraph", "CFollow", QRect(362, 79, 113, 76), QString(), ""},
        {"pitchCenterKey", "CFader", QRect(353, 158, 131, 17), e8("kPitchKeyFollowCenterNote"), ""},
        {"pitchKeyFollowSens", "CFader", QRect(477, 70, 17, 95), e8("kPitchKeyFollowSensitivity"), ""},
        {"textCenterKey", "CTextSlider", QRect(-1, -1, 52, 10), e8("kPitchKeyFollowCenterNote"), ""},
        {"textKeyFollow", "CTextSlider", QRect(-1, -1, 52, 10), e8("kPitchKeyFollowSensitivity"), ""},
        {"PEGFrame", "CBgFrame", QRect(0, 235, 515, 297), QString(), ""},
        {"filterEG", "CEnvelopeEdit", QRect(17, 22, 301, 80), feg, "PEGFrame"},
        {"voiceAmplitude", "CEnvelopeEdit", QRect(17, 22, 301, 80), aeg, "PEGFrame"},
        {"pitchEG", "CEnvelopeEdit", QRect(17, 22, 301, 80), peg, "PEGFrame"},
        {"pegHoldTime", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegHoldTime"), "PEGFrame"},
        {"textHoldTime", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegHoldTime"), "PEGFrame"},
        {"pegAttackTime", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegAttackTime"), "PEGFrame"},
        {"textAttackTime", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegAttackTime"), "PEGFrame"},
        {"pegDecay1Time", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegDecay1Time"), "PEGFrame"},
        {"textDecay1Time", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegDecay1Time"), "PEGFrame"},
        {"pegDecay2Time", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegDecay2Time"), "PEGFrame"},
        {"textDecay2Time", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegDecay2Time"), "PEGFrame"},
        {"pegReleaseTime", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegReleaseTime"), "PEGFrame"},
        {"textReleaseTime", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegReleaseTime"), "PEGFrame"},
        {"pegHoldLevel", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegHoldLevel"), "PEGFrame"},
        {"textPegHoldLevel", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegHoldLevel"), "PEGFrame"},
        {"pegAttackLevel", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegAttackLevel"), "PEGFrame"},
        {"textPegAttackLevel", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegAttackLevel"), "PEGFrame"},
        {"pegDecay1Level", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegDecay1Level"), "PEGFrame"},
        {"textPegDecay1Level", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegDecay1Level"), "PEGFrame"},
        {"pegDecay2Level", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegDecay2Level"), "PEGFrame"},
        {"textPegDecay2Level", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegDecay2Level"), "PEGFrame"},
        {"pegReleaseLevel", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegReleaseLevel"), "PEGFrame"},
        {"textPegReleaseLevel", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegReleaseLevel"), "PEGFrame"},
        {"timeVelocitySensitivity", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegTimeVelocitySensitivity"),
         "PEGFrame"},
        {"textTimeVelocitySensitivity", "CTextSlider", QRect(-1, -1, 29, 10),
         e8("kPegTimeVelocitySensitivity"), "PEGFrame"},
        {"pegDepth", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegDepth"), "PEGFrame"},
        {"textPegDepth", "CTextSlider", QRect(-1, -1, 29, 10), e8("kPegDepth"), "PEGFrame"},
        {"pegLevelVelocitySensitivity", "CPopupDial", QRect(-1, -1, 31, 31),
         e8("kPegLevelVelocitySensitivity"), "PEGFrame"},
        {"textPegLevelVelocitySensitivity", "CTextSlider", QRect(-1, -1, 29, 10),
         e8("kPegLevelVelocitySensitivity"), "PEGFrame"},
        {"pegLevelSensVelocityCurve", "CPopupDial", QRect(-1, -1, 31, 31), e8("kPegLevelSensVelocityCurve"),
         "PEGFrame"},
        {"textPegLevelSensVelocityCurve", "CTextSlider", QRect(-1, -1, 29, 10),
         e8("kPegLevelSensVelocityCurve"), "PEGFrame"},
        {"pixmapPegLevelSensVelocityCurve", "CPixmapSlider", QRect(-1, -1, 59, 31),
         e8("kPegLevelSensVelocityCurve"), "PEGFrame"},
        {"timeFollowGraph", "CFollow", QRect(362, 22, 113, 76), QString(), "PEGFrame"},
        {"timeCenterKey", "CFader", QRect(353, 101, 131, 17), e8("kPegTimeKeyFollowCenterNote"), "PEGFrame"},
        {"timeKeyFollowSens", "CFader", QRect(477, 13, 17, 95), e8("kPegTimeKeyFollowSensitivity"),
         "PEGFrame"},
        {"textTimeKeyFollowCenterNote", "CTextSlider", QRect(-1, -1, 52, 10),
         e8("kPegTimeKeyFollowCenterNote"), "PEGFrame"},
        {"segment", "CVPopup", QRect(-1, -1, 94, 17), e8("kPegTimeVelocitySegment"), "PEGFrame"},
        {"textTimeKeyFollowSensitivity", "CTextSlider", QRect(-1, -1, 52, 10),
         e8("kPegTimeKeyFollowSensitivity"), "PEGFrame"},
    };
}

// Builds 17 rows: the graph, then four break point knobs each followed by its text field, then the
// same for the four levels. The column for the enclosing widget is left out of the braces here,
// since everything sits directly on the form.
std::vector<WidgetRow> filterScaleRows()
{
    // The graph edits four points, so its address list alternates the break point and the offset
    // of the same point, from 1 to 4.
    std::vector<WidgetRow> rows{{"scaleGraph", "CScaleGraph", QRect(17, 39, 301, 80),
                                 joined({"kFilterCutoffScalingBreakPoint1", "kFilterCutoffScalingOffset1",
                                         "kFilterCutoffScalingBreakPoint2", "kFilterCutoffScalingOffset2",
                                         "kFilterCutoffScalingBreakPoint3", "kFilterCutoffScalingOffset3",
                                         "kFilterCutoffScalingBreakPoint4", "kFilterCutoffScalingOffset4"})}};
    const char* const dials[4] = {"breakPoint1", "breakPoint2", "breakPoint3", "breakPoint4"};
    const char* const fields[4] = {"textBreakPoint1", "textBreakPoint2", "textBreakPoint3",
                                   "textBreakPoint4"};
    const char* const levelDials[4] = {"breakPointLevel1", "breakPointLevel2", "breakPointLevel3",
                                       "breakPointLevel4"};
    // Object names are case sensitive, and these have a small b after "text" where the break point
    // fields have a capital one. Keep the spelling as it stands, since it has to equal the name in
    // the form.
    const char* const levelFields[4] = {"textbreakPointLevel1", "textbreakPointLevel2",
                                        "textbreakPointLevel3", "textbreakPointLevel4"};
    // Left edges of the four columns, 62 pixels apart, shared by the break point row and the level
    // row below it.
    const int xs[4] = {16, 78, 140, 202};
    for (int i = 0; i < 4; ++i)
    {
        // The arrays count from 0 and the parameter names from 1. For i = 2 the address ends in
        // BreakPoint3, the knob stands at (140, 150) and its field at (168, 151), which is 28 to
        // the right and 1 down.
        const QString address = e8("kFilterCutoffScalingBreakPoint") + QString::number(i + 1);
        rows.push_back({dials[i], "CPopupDial", QRect(xs[i], 150, 31, 31), address});
        rows.push_back({fields[i], "CTextSlider", QRect(xs[i] + 28, 151, 29, 10), address});
    }
    // The levels need a loop of their own: adding them in the first loop would interleave them
    // with the break points and break the creation order that the rows stand for.
    for (int i = 0; i < 4; ++i)
    {
        const QString address = e8("kFilterCutoffScalingOffset") + QString::number(i + 1);
        rows.push_back({levelDials[i], "CPopupDial", QRect(xs[i], 217, 31, 31), address});
        rows.push_back({levelFields[i], "CTextSlider", QRect(xs[i] + 28, 218, 29, 10), address});
    }
    return rows;
}

// A form built on a bare frame, as the page's constructor builds it.
template <class Form> struct Built
{
    // The frame has to exist before setupUi, which creates the widgets as its children. The frame
    // then owns them, and the pointers in form are plain references that stay usable only while
    // this object lives. Widgets also need a running QApplication, so a Built belongs inside a
    // test and not at namespace scope.
    Built()
    {
        frame = std::make_unique<CBgFrame>();
        form.setupUi(frame.get());
    }
    // Declared before form, so it is destroyed after it. Deleting the frame also deletes the child
    // widgets that form points to.
    std::unique_ptr<CBgFrame> frame;
    Form form;
};

// Goes through QImage because images can be compared by content with ==, which QPixmap does not
// offer. The path is copied into a QString at once, so a temporary string may be passed. A path
// that cannot be loaded gives a null image.
QImage imageOf(const char* path)
{
    return QPixmap(QString::fromLatin1(path)).toImage();
}

// Records every lookup of the translation catalogue.
class RecordingTranslator : public QTranslator
{
public:
    // Returns a null string, which Qt takes as "no translation here", so the source text is used
    // and the forms come out as they would without this translator. The disambiguation and the
    // plural count are ignored, so only context and source tell lookups apart.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        lookups.insert({QString::fromLatin1(context), QString::fromUtf8(source)});
        return {};
    }
    // A QTranslator without a loaded catalogue reports itself as empty, and Qt asks for this when
    // a translator is installed. Answering false makes this one count as filled although it holds
    // no texts.
    bool isEmpty() const override { return false; }
    // Mutable because translate is const in the base class and still has to record. Being a set,
    // it keeps a string that several widgets share only once per context.
    mutable std::set<std::pair<QString, QString>> lookups;
};

// --- the widget trees --------------------------------------------------------------------------------------

TEST(ElementForms, TheOscillatorFormsWidgetTreeIsTheTablesInCreationOrder)
{
    // Name and size are set by setupUi, not by Built, so checking them on the bare frame shows
    // that the form itself applied them.
    Built<Ui_ElementOscillatorPitch> built;
    EXPECT_EQ(built.frame->objectName(), "ElementOscillatorPitch");
    EXPECT_EQ(built.frame->size(), QSize(515, 540));
    // The comparison returns a list of differences rather than a yes or no, so one run reports
    // them together, one per line. An empty list is a match.
    const QStringList differences = PageKit::compareWidgetTree(built.frame.get(), oscillatorRows());
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}

// Works like the test of the oscillator form, with the expected rows computed from column
// positions instead of typed out one by one.
TEST(ElementForms, TheFilterScaleFormsWidgetTreeIsTheTablesInCreationOrder)
{
    Built<Ui_ElementFilterScale> built;
    EXPECT_EQ(built.frame->objectName(), "ElementFilterScale");
    EXPECT_EQ(built.frame->size(), QSize(515, 540));
    const QStringList differences = PageKit::compareWidgetTree(built.frame.get(), filterScaleRows());
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}

TEST(ElementForms, EveryNamedAddressOfBothFormsResolves)
{
    Built<Ui_ElementOscillatorPitch> oscillator;
    Built<Ui_ElementFilterScale> scale;
    // One memory API serves both forms. Comparing with an empty list instead of testing for
    // emptiness makes a failure print the addresses that did not resolve.
    R7QIMemAPI& api = MainEditorTesting::memoryApi();
    EXPECT_EQ(PageKit::unresolvedAddresses(&api, oscillator.frame.get()), QStringList());
    EXPECT_EQ(PageKit::unresolvedAddresses(&api, scale.frame.get()), QStringList());
}

TEST(ElementForms, EveryFontOfTheFormsMapsToAnInstalledFamily)
{
    Built<Ui_ElementOscillatorPitch> oscillator;
    Built<Ui_ElementFilterScale> scale;
    EXPECT_EQ(PageKit::unmappedFonts(oscillator.frame.get()), QStringList());
    EXPECT_EQ(PageKit::unmappedFonts(scale.frame.get()), QStringList());
    // The page font is set on the frame itself, and Qt hands it down to children that set none of
    // their own, so a wrong value here would show in many widgets at once.
    for (CBgFrame* page : {oscillator.frame.get(), scale.frame.get()})
    {
        EXPECT_EQ(page->font().family(), "Ferrule font 8");
        EXPECT_EQ(page->font().pointSize(), 6);
        // The four styles are folded into one check, so a failure says that some style is set but
        // not which one.
        EXPECT_FALSE(page->font().bold() || page->font().italic() || page->font().underline() ||
                     page->font().strikeOut());
        EXPECT_EQ(page->focusPolicy(), Qt::ClickFocus);
    }
    // A knob sets its own font, a different family at 5 points instead of the 6 of the page. This
    // shows that the inherited page font does not win over it.
    EXPECT_EQ(oscillator.form.pegHoldTime->font().family(), "Ferrule font 7 Bold");
    EXPECT_EQ(oscillator.form.pegHoldTime->font().pointSize(), 5);
}

TEST(ElementForms, EveryStringOfTheFormsIsLookedUpUnderTheFormsName)
{
    RecordingTranslator translator;
    // The translator must be installed before the forms are built, because the strings are looked
    // up while setupUi runs. It is removed again before the records are read, so that the checks
    // themselves add nothing and later tests do not see a translator that has gone out of scope.
    QCoreApplication::installTranslator(&translator);
    Built<Ui_ElementOscillatorPitch> oscillator;
    Built<Ui_ElementFilterScale> scale;
    QCoreApplication::removeTranslator(&translator);
    // Qt's own classes look up their texts too; every other context is one of the two forms'.
    std::set<QString> contexts;
    // Contexts are class names, and those of Qt start with Q, such as QWidget. Both form names
    // start with E, so the filter cannot drop them. A new form or widget class whose name starts
    // with Q would be ignored here.
    for (const auto& lookup : translator.lookups)
        if (!lookup.first.startsWith(QLatin1Char('Q')))
            contexts.insert(lookup.first);
    // The size together with the two counts pins the set exactly: both names are there and no
    // third context outside Qt's own has crept in.
    EXPECT_EQ(contexts.size(), 2u);
    EXPECT_EQ(contexts.count(QStringLiteral("ElementOscillatorPitch")), 1u);
    EXPECT_EQ(contexts.count(QStringLiteral("ElementFilterScale")), 1u);
    // The samples show that addresses, number formats and patterns are looked up like visible
    // texts. A context and source must match as a pair, so a string found under the other form
    // does not count. The list peg is a single source string with its semicolons. Only the first
    // element spells out the pair type, and the braces after it take it from there.
    for (const auto& expected : {std::pair<QString, QString>{"ElementOscillatorPitch", e8("kCoarseTune")},
                                 {"ElementOscillatorPitch", "semi$"},
                                 {"ElementOscillatorPitch", "[A-G# \\-0-8]*"},
                                 {"ElementOscillatorPitch", peg},
                                 {"ElementFilterScale", "%.0f"},
                                 {"ElementFilterScale", "[ ]"},
                                 {"ElementFilterScale", e8("kFilterCutoffScalingOffset3")}})
        EXPECT_TRUE(translator.lookups.count(expected)) << expected.second.toStdString();
}

// --- the kinds ---------------------------------------------------------------------------------------------

TEST(ElementForms, EveryKnobIsTheSkinnedPopupKnobOf121Positions)
{
    Built<Ui_ElementOscillatorPitch> oscillator;
    Built<Ui_ElementFilterScale> scale;
    QList<CPopupDial*> dials = oscillator.frame->findChildren<CPopupDial*>();
    dials += scale.frame->findChildren<CPopupDial*>();
    // 24 knobs stand on the oscillator form and 8 on the filter form. The count guards the loop
    // below, which would pass without checking anything if the search found no knobs, and it has
    // to change when a knob is added.
    ASSERT_EQ(dials.size(), 24 + 8);
    const QImage bubble = imageOf(":/img/common/frul_knb_pop_up.png");
    for (CPopupDial* dial : dials)
    {
        SCOPED_TRACE(dial->objectName().toStdString());
        EXPECT_EQ(dial->size(), QSize(31, 31));
        EXPECT_EQ(dial->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(dial->orientation(), Qt::Horizontal);
        EXPECT_EQ(dial->nSubImages(), 121);
        EXPECT_EQ(dial->disabledImageIndex(), -1);
        EXPECT_EQ(dial->tableId(), 5);
        // A QRect made from two corners includes both, so this one is 51 wide (22 to 72) and 12
        // high (76 to 87).
        EXPECT_EQ(dial->popupLabelRect(), QRect(QPoint(22, 76), QPoint(72, 87)));
        EXPECT_EQ(dial->popupLabelColor(), QColor(255, 187, 51));
        EXPECT_EQ(dial->popupImage().toImage(), bubble);
    }
    // The strips by role: left-origin for times, sends and delays, centred for signed values, the plain
    // indicator for the curve and the break points.
    const QImage left = imageOf(":/img/common/frul_knb_l_left.png");
    const QImage centre = imageOf(":/img/common/frul_knb_l_center.png");
    const QImage indicator = imageOf(":/img/common/frul_knb_l_indicator_off.png");
    const auto& o = oscillator.form;
    // The pictures are compared by content, not by path, so a strip may move to another resource
    // path as long as the picture stays the same. These are 11 knobs of the oscillator form.
    for (CPopupDial* dial : {o.keyOnDelay, o.velocityCrossFade, o.alternateGroup, o.dialChorusSend,
                             o.dialReverbSend, o.randomPitchDepth, o.pegHoldTime, o.pegAttackTime,
                             o.pegDecay1Time, o.pegDecay2Time, o.pegReleaseTime})
        EXPECT_EQ(dial->combinedImage().toImage(), left) << dial->objectName().toStdString();
    // Twelve knobs of the oscillator form and the first and fourth level knobs of the filter form.
    // With the 11 before and the curve knob after, the 24 knobs of the oscillator form are covered
    // once each.
    for (CPopupDial* dial :
         {o.coarseTune, o.fineTune, o.velocitySensitivity, o.fineScalingSensitivity, o.pegHoldLevel,
          o.pegAttackLevel, o.pegDecay1Level, o.pegDecay2Level, o.pegReleaseLevel, o.timeVelocitySensitivity,
          o.pegDepth, o.pegLevelVelocitySensitivity, scale.form.breakPointLevel1,
          scale.form.breakPointLevel4})
        EXPECT_EQ(dial->combinedImage().toImage(), centre) << dial->objectName().toStdString();
    for (CPopupDial* dial : {o.pegLevelSensVelocityCurve, scale.form.breakPoint1, scale.form.breakPoint4})
        EXPECT_EQ(dial->combinedImage().toImage(), indicator) << dial->objectName().toStdString();
}

TEST(ElementForms, ValueFieldsTakeNumbersAndNoteFieldsTakeNoteNames)
{
    Built<Ui_ElementOscillatorPitch> oscillator;
    Built<Ui_ElementFilterScale> scale;
    QList<CTextSlider*> fields = oscillator.frame->findChildren<CTextSlider*>();
    fields += scale.frame->findChildren<CTextSlider*>();
    // 32 fields on the oscillator form and 8 on the filter form. A field added to either has to be
    // counted here, and listed in notes below if it takes note names.
    ASSERT_EQ(fields.size(), 32 + 8);
    // Fields are sorted by object name, which works across both forms because none of these names
    // occurs on both. Four come from the oscillator form and four from the filter form, so the
    // other 32 fields must be numeric.
    const std::set<QString> notes{
        "textLowNoteLimit", "textHighNoteLimit", "textCenterKey",   "textTimeKeyFollowCenterNote",
        "textBreakPoint1",  "textBreakPoint2",   "textBreakPoint3", "textBreakPoint4"};
    for (CTextSlider* field : fields)
    {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_EQ(field->orientation(), Qt::Horizontal);
        EXPECT_TRUE(field->editable());
        EXPECT_EQ(field->foregroundColor(), QColor(255, 153, 0));
        EXPECT_EQ(field->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        if (notes.count(field->objectName()))
        {
            EXPECT_EQ(field->editType(), CTextSlider::editString);
            EXPECT_EQ(field->caseSensitivity(), Qt::CaseInsensitive);
            // The doubled backslash is one in the pattern, where it makes the minus a plain
            // character and not a range. The class admits A to G, the sharp sign, space, minus and
            // the digits 0 to 8, in any number. "C#-1" fits and "H2" does not, and "c#3" fits only
            // because case is ignored.
            EXPECT_EQ(field->editStrRule(), "[A-G# \\-0-8]*");
            EXPECT_EQ(field->evaluateRemove(), "[ ]");
            EXPECT_TRUE(field->formatLabel().isEmpty());
        }
        else
        {
            EXPECT_EQ(field->editType(), CTextSlider::editNumber);
            // Prints a value without decimals, so 64.0 becomes "64". The two kinds exclude each
            // other: note fields have no number format and number fields have no character rule.
            EXPECT_EQ(field->formatLabel(), "%.0f");
            EXPECT_TRUE(field->editStrRule().isEmpty());
        }
    }
    // Read as a pattern, the dollar sign ties the unit to the end of the text, so "semi" is
    // matched in "12semi" but not in "semi12". The velocity field shows a bare number and has
    // nothing to replace.
    EXPECT_EQ(oscillator.form.textCoarseTune->replaceBefore(), "semi$");
    EXPECT_EQ(oscillator.form.textFineTune->replaceBefore(), "cent$");
    EXPECT_TRUE(oscillator.form.textVeloSenseTune->replaceBefore().isEmpty());
}

// One expected popup. Only what differs between the popups is stored, and the other rectangles are
// worked out from the width in the test.
struct PopupRow
{
    const char* name;
    int width;
    // The last part of the arrow file names: "sm" leads to frul_pdm_arw_up_sm.png and
    // frul_pdm_arw_dow_sm.png. It need not equal the ending of the background, as assignMode shows
    // with "sm" and "sm5".
    const char* arrows;
    const char* background;
    // Top and bottom edge of the opened list, both included. A top of -78 and a bottom of 94 make
    // 173 rows of pixels, and -30 and 46 make 77.
    int top;
    int bottom;
};

TEST(ElementForms, ValuePopupsHaveTheirSizeArrowsBackgroundAndPopupPlace)
{
    Built<Ui_ElementOscillatorPitch> built;
    // The two popups of width 72 share their arrows but not their background or list height, so
    // the width alone does not decide the look.
    const PopupRow rows[] = {
        {"saModePopup", 94, "m", ":/img/common/frul_pdm_m.png", -78, 94},
        {"tempoPopup", 94, "m", ":/img/common/frul_pdm_m.png", -78, 94},
        {"segment", 94, "m", ":/img/common/frul_pdm_m.png", -78, 94},
        {"assignMode", 72, "sm", ":/img/common/frul_pdm_sm5.png", -30, 46},
        {"outputSelect", 72, "sm", ":/img/common/frul_pdm_sm.png", -78, 94},
        {"elmGroup", 54, "s", ":/img/common/frul_pdm_s.png", -78, 94},
    };
    for (const PopupRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* popup = built.frame->findChild<CVPopup*>(QString::fromLatin1(row.name));
        // Has to be an ASSERT, which leaves the test, because the lines below use the pointer.
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->size(), QSize(row.width, 17));
        EXPECT_EQ(popup->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(popup->popupOpacity(), 1.0);
        EXPECT_EQ(popup->spinImage().toImage(), imageOf(":/img/common/frul_nsw_incdec.png"));
        // The pointer from qPrintable is valid only until the end of the full expression. That is
        // enough here, since imageOf copies the text before it returns.
        EXPECT_EQ(popup->itemUpImage().toImage(),
                  imageOf(qPrintable(QStringLiteral(":/img/common/frul_pdm_arw_up_%1.png").arg(row.arrows))));
        EXPECT_EQ(
            popup->itemDownImage().toImage(),
            imageOf(qPrintable(QStringLiteral(":/img/common/frul_pdm_arw_dow_%1.png").arg(row.arrows))));
        EXPECT_EQ(popup->popupBackgroundPixmap().toImage(), imageOf(row.background));
        // The text area and the spin area split the width without a gap or an overlap. For width
        // 94 they cover x from 0 to 76 and from 77 to 93, the latter a square of 17 by 17.
        EXPECT_EQ(popup->selectRect(), QRect(QPoint(0, 3), QPoint(row.width - 18, 13)));
        EXPECT_EQ(popup->spinRect(), QRect(QPoint(row.width - 17, 0), QPoint(row.width - 1, 16)));
        // The list reaches 2 pixels past the left edge and its right corner is at width + 2, so
        // with both corners included it is width + 5 wide, which is 99 for a width of 94.
        EXPECT_EQ(popup->popupGeometry(), QRect(QPoint(-2, row.top), QPoint(row.width + 2, row.bottom)));
        // Only elmGroup has this width. Its text starts one pixel further left, and its selected
        // line has a red part of 255 where the other popups have 225.
        const bool small = row.width == 54;
        EXPECT_EQ(popup->textOffset(), small ? QPoint(7, 1) : QPoint(8, 1));
        EXPECT_EQ(popup->foregroundColor(), QColor(255, 153, 0));
        EXPECT_EQ(popup->popupForegroundColor(), QColor(153, 153, 153));
        EXPECT_EQ(popup->oddLineColor(), QColor(31, 31, 31));
        EXPECT_EQ(popup->evenLineColor(), QColor(58, 58, 58));
        EXPECT_EQ(popup->selectForegroundColor(), QColor(255, 255, 255));
        EXPECT_EQ(popup->selectBackgroundColor(), small ? QColor(255, 102, 0) : QColor(225, 102, 0));
        EXPECT_EQ(popup->focusForegroundColor(), QColor(255, 255, 255));
        EXPECT_EQ(popup->focusBackgroundColor(), QColor(113, 36, 36));
    }
}

// The three graphs share one rectangle in PEGFrame. Qt stacks siblings in creation order, so
// pitchEG, created last, lies on top and gets the mouse first. That is why the order of these rows
// in the table matters.
TEST(ElementForms, TheEnvelopeGraphsAreThePitchEnvelopeOverTwoReferenceCurves)
{
    Built<Ui_ElementOscillatorPitch> built;
    const auto& f = built.form;
    EXPECT_EQ(f.filterEG->envelopeType(), CEnvelopeEdit::kPitchFilterDefault);
    EXPECT_EQ(f.voiceAmplitude->envelopeType(), CEnvelopeEdit::kAmplitude);
    EXPECT_EQ(f.pitchEG->envelopeType(), CEnvelopeEdit::kPitchFilter);
    for (CEnvelopeEdit* graph : {f.filterEG, f.voiceAmplitude, f.pitchEG})
    {
        SCOPED_TRACE(graph->objectName().toStdString());
        EXPECT_EQ(graph->focusPolicy(), Qt::ClickFocus);
        EXPECT_TRUE(graph->isAntialiasing());
        // Given by corners, this is 301 by 77. The widgets are 301 by 80 from the same corner, so
        // the drawing area ends 3 pixels above their lower edge.
        EXPECT_EQ(graph->graphRect(), QRect(QPoint(17, 22), QPoint(317, 98)));
        EXPECT_EQ(graph->crossCursorPixmapCount(), 16);
        EXPECT_EQ(graph->crossCursorPixmap().toImage(), imageOf(":/img/editor/frul_cur_crs_scale.png"));
    }
    // The reference curves: handles hidden and their lines half transparent.
    EXPECT_TRUE(f.filterEG->isShowHideHandle());
    // The two flags have similar names but are separate settings, and they are opposite in each
    // graph: true and false on the reference curves, false and true on the pitch envelope.
    EXPECT_FALSE(f.filterEG->showHideHandle());
    EXPECT_EQ(f.filterEG->handleColor(), QColor(254, 157, 0));
    EXPECT_EQ(f.filterEG->textColor(), QColor(254, 157, 0));
    // The fourth number is the alpha value: 150 of 255 is about 59 percent opaque, which lets the
    // curves show through one another.
    EXPECT_EQ(f.filterEG->lineColor(), QColor(234, 113, 0, 150));
    EXPECT_TRUE(f.voiceAmplitude->isShowHideHandle());
    EXPECT_FALSE(f.voiceAmplitude->showHideHandle());
    EXPECT_EQ(f.voiceAmplitude->handleColor(), QColor(255, 0, 0));
    EXPECT_EQ(f.voiceAmplitude->lineColor(), QColor(255, 0, 0, 150));
    EXPECT_EQ(f.voiceAmplitude->alpha(), 50);
    EXPECT_EQ(f.voiceAmplitude->lrCursorPixmapCount(), 3);
    EXPECT_EQ(f.voiceAmplitude->upDownCursorPixmapCount(), 3);
    // The pitch envelope: handles always shown, opaque green.
    EXPECT_FALSE(f.pitchEG->isShowHideHandle());
    EXPECT_TRUE(f.pitchEG->showHideHandle());
    // A QColor made from three numbers has an alpha of 255, so this also checks that the line is
    // opaque.
    EXPECT_EQ(f.pitchEG->lineColor(), QColor(0, 255, 0));
    EXPECT_EQ(f.pitchEG->handleColor(), QColor(0, 255, 0));
}

TEST(ElementForms, TheScaleGraphShowsItsHandlesAlwaysInOrange)
{
    Built<Ui_ElementFilterScale> built;
    CScaleGraph* graph = built.form.scaleGraph;
    EXPECT_EQ(graph->focusPolicy(), Qt::ClickFocus);
    // This rectangle is given as position and size, unlike the corner pairs in the neighbouring
    // tests. It ends at x 317 and y 115, again 3 pixels short of the widget's height of 80.
    EXPECT_EQ(graph->graphRect(), QRect(17, 39, 301, 77));
    EXPECT_TRUE(graph->isAntialiasing());
    EXPECT_FALSE(graph->isShowHideHandle());
    EXPECT_TRUE(graph->showHideHandle());
    EXPECT_EQ(graph->handleColor(), QColor(234, 113, 0));
    EXPECT_EQ(graph->lineColor(), QColor(234, 113, 0));
    EXPECT_EQ(graph->textColor(), QColor(234, 113, 0));
    EXPECT_EQ(graph->lrCursorPixmapCount(), 3);
    EXPECT_EQ(graph->upDownCursorPixmapCount(), 3);
    EXPECT_EQ(graph->crossCursorPixmapCount(), 16);
    EXPECT_EQ(graph->upDownCursorPixmap().toImage(), imageOf(":/img/editor/frul_cur_up_dow.png"));
    EXPECT_EQ(built.frame->backgroundPixmap().toImage(), imageOf(":/img/editor/frul_bak_filter_scale.png"));
}

TEST(ElementForms, SlidersSwitchesAndRoutingButtonsHaveTheirSkinsAndTriggers)
{
    Built<Ui_ElementOscillatorPitch> built;
    const auto& f = built.form;
    for (CTwinSlider* range : {f.velocityLimit, f.noteLimit})
    {
        SCOPED_TRACE(range->objectName().toStdString());
        EXPECT_EQ(range->focusPolicy(), Qt::ClickFocus);
        // The movable range runs from 6 to 116, which is 111 pixels, inside an entire range from 3
        // to 119. The margin is 3 at either end, and the fill from 0 to 110 has the same 111
        // pixels as the movable range.
        EXPECT_EQ(range->moveDomain(), QRect(QPoint(6, 3), QPoint(116, 13)));
        EXPECT_EQ(range->entireSliderSize(), QRect(QPoint(3, 3), QPoint(119, 13)));
        EXPECT_EQ(range->fillColor(), QColor(255, 153, 0));
        EXPECT_EQ(range->fillRect(), QRect(QPoint(0, 0), QPoint(110, 7)));
        EXPECT_EQ(range->fillColorAlpha(), 108);
        // A range slider works on two parameters. Code that asks it for its single address gets
        // the one of the low end.
        EXPECT_EQ(range->namedAddress(), range->lowAddress());
    }
    for (COnOffButton* button : {f.tempoSyncButton, f.receiveNoteOffButton})
    {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(button->isUndoEnable());
        EXPECT_EQ(button->nSubImages(), 2);
        EXPECT_EQ(button->onStateTrigger(), COnOffButton::buttonPush);
        EXPECT_EQ(button->offStateTrigger(), COnOffButton::buttonPush);
        EXPECT_EQ(button->combinedImage().toImage(), imageOf(":/img/common/frul_nsw_1_l.png"));
    }
    // The three buttons share one parameter and differ only in the value that lights them. The
    // order here follows their places from left to right, not the values, which run 1, 2, 0.
    const std::pair<CRadioButton*, int> routes[] = {
        {f.btnElementOutA, 1}, {f.btnElementOutB, 2}, {f.btnElementOutThru, 0}};
    // Runs parallel to routes: entry i is the picture of button i, so the two lists must be
    // reordered together.
    const char* const unlit[] = {":/img/editor/frul_efc_arw_gre_off.png",
                                 ":/img/editor/frul_efc_arw_blu_off.png",
                                 ":/img/editor/frul_efc_arw_ore_off.png"};
    for (int i = 0; i < 3; ++i)
    {
        CRadioButton* button = routes[i].first;
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->onValue(), routes[i].second);
        EXPECT_EQ(button->onTrigger(), CRadioButton::buttonPush);
        EXPECT_EQ(button->nSubImages(), 2);
        EXPECT_EQ(button->radioDrawWidgetRect(), QRect(QPoint(0, 3), QPoint(10, 9)));
        EXPECT_EQ(button->combinedImage().toImage(), imageOf(unlit[i]));
    }
    EXPECT_EQ(f.elementOutBtnGroup->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(f.elementOutBtnGroup->frameShadow(), QFrame::Raised);
    for (CFader* centre : {f.pitchCenterKey, f.timeCenterKey})
    {
        EXPECT_EQ(centre->orientation(), Qt::Horizontal);
        EXPECT_FALSE(centre->flipValues());
        // The range from 6 to 124 leaves 3 pixels at either end of the entire size, which runs
        // from 3 to 127 on a widget 131 wide.
        EXPECT_EQ(centre->slideRange(), QRect(QPoint(6, 3), QPoint(124, 13)));
        EXPECT_EQ(centre->entireSliderSize(), QRect(QPoint(3, 3), QPoint(127, 13)));
    }
    for (CFader* sensitivity : {f.pitchKeyFollowSens, f.timeKeyFollowSens})
    {
        EXPECT_EQ(sensitivity->orientation(), Qt::Vertical);
        // Qt's vertical coordinates grow downwards, so the vertical faders are flipped where the
        // horizontal ones are not. Their range from 6 to 88 again keeps 3 pixels inside the entire
        // size, 3 to 91.
        EXPECT_TRUE(sensitivity->flipValues());
        EXPECT_EQ(sensitivity->slideRange(), QRect(QPoint(3, 6), QPoint(13, 88)));
        EXPECT_EQ(sensitivity->entireSliderSize(), QRect(QPoint(3, 3), QPoint(13, 91)));
        EXPECT_EQ(sensitivity->thumbImage().toImage(), imageOf(":/img/common/frul_fkb_s.png"));
    }
    EXPECT_EQ(f.pixmapTempo->nSubImages(), 17);
    EXPECT_EQ(f.pixmapPegLevelSensVelocityCurve->nSubImages(), 5);
    EXPECT_EQ(f.pitchFollowGraph->lineColor(), QColor(0, 255, 0));
    EXPECT_EQ(f.timeFollowGraph->lineColor(), QColor(0, 255, 0));
    EXPECT_EQ(f.openWaveLibrary->backgroundPixmap().toImage(),
              imageOf(":/img/editor/frul_bak_wave_select.png"));
    for (CExpress* label : {f.labelWaveBank, f.labelCategory, f.labelWaveNumber, f.labelWaveName})
    {
        EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        EXPECT_EQ(label->foregroundColor(), QColor(255, 255, 255));
    }
}

TEST(ElementForms, OnlyTheWaveLibraryLabelTakesClicksOverTheWaveDisplay)
{
    Built<Ui_ElementOscillatorPitch> built;
    // childAt considers visible children only, and the children become visible together with the
    // frame, so without this call it would find nothing. The point (100, 48) lies inside the
    // label's area, x 10 to 352 and y 43 to 53.
    built.frame->show();
    // The windowless labels are no widgets; the display label lies on top of the marker's area.
    EXPECT_EQ(built.frame->childAt(QPoint(100, 48)), built.form.labelWaveLibrary);
    // The label and the marker must cover the same area. If one were moved alone, the place that
    // takes the click would no longer match the place that is drawn.
    EXPECT_EQ(built.form.labelWaveLibrary->geometry(), built.form.openWaveLibrary->geometry());
}

} // namespace element_forms_test
