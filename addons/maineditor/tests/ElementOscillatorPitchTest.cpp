// The oscillator and pitch page: the wave display and its info text, the normal and drum layouts with the
// routing rules, the routing arrows, the envelope stacking, on a memory API whose wave names the test
// scripts; then the road of an edit and of the instrument's changes, the renders and bad input with the
// page kit (the simulated instrument online, the main window).
#include <gtest/gtest.h>

#include <QImage>
#include <QThread>

#include <memory>

#include "MainEditorTestSupport.h"
#include "PageHarness.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "pages/ElementOscillatorPitch.h"
#include "platform/appserver/AppServer.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QQObject.h"
#include "siminstrument/SimInstrument.h"
#include "widgets/Skins.h"

namespace element_oscillator_pitch_test
{

using PageKit::Edit;
using PageKit::OnlineRig;
using PageKit::PageHarness;

// These addresses name a block and a parameter but no part or element. PageKit::resolve() adds
// those and yields the element, param and channel triple that the memory API takes.
const QString kWaveSelect = QStringLiteral("FCkVoiceElementParam8/kWaveSelect");
const QString kWaveNumber = QStringLiteral("FCkVoiceElementParam16/kWaveNumber");
const QString kRouting = QStringLiteral("FCkVoiceElementParam8/kInsertionEffectSwitch");
const QString kKeyOutput = QStringLiteral("FCkVoiceElementParam8/kOutputSelect");
const QString kElementAssign = QStringLiteral("FCkVoiceElementParam8/kElementAssign");
const QString kTempoSync = QStringLiteral("FCkVoiceElementParam8/kKeyOnDelayTempoSync");
const QString kCoarseTune = QStringLiteral("FCkVoiceElementParam8/kCoarseTune");
// The part's own output and insertion switch, which DrumRouting plays against the key's kRouting
// and kKeyOutput.
const QString kPartOutput = QStringLiteral("FEkMultiPartParam8/kOutputSelect");
const QString kPartInsertion = QStringLiteral("FEkMultiPartParam8/kInsertionSwitch");

// The product memory API, offline, with wave names, bank names and category names of the test's own.
class ScriptedWaves : public PagesTestSupport::SpyMemAPI
{
public:
    // Banks 0 and 1 exist. A higher bank or a null text returns kFailure and leaves the caller's
    // string untouched, as in the two overrides below.
    int MAPI_getWaveBankName(unsigned int bank, QString* text) override
    {
        if (bank > 1 || !text)
            return IMemAPI::kFailure;
        *text = bank == 0 ? QStringLiteral("Preset") : QStringLiteral("User Wave");
        return 0;
    }
    // The wave number is ignored, so whichever number a test writes in bank 0 gets waveName. Bank
    // 1 succeeds with an empty name.
    int MAPI_getWaveName(unsigned int bank, unsigned int, QString* text) override
    {
        if (bank > 1 || !text)
            return IMemAPI::kFailure;
        *text = bank == 0 ? waveName : QString();
        return 0;
    }
    // Category 0 reads "--" and 1 to 17 read "Cat1" to "Cat17". Refusing 18 and above is what lets
    // the WaveNames rows check that the page leaves the category label blank on a failure.
    int MAPI_getWaveCategoryName(unsigned int category, QString* text) override
    {
        if (category > 17 || !text)
            return IMemAPI::kFailure;
        *text = category == 0 ? QStringLiteral("--") : QStringLiteral("Cat%1").arg(category);
        return 0;
    }
    // Returned by the next bank 0 lookup. Changing it notifies nobody, so a test sets it before
    // the write or refresh() that makes the page read the name.
    QString waveName;
};

// The page on the scripted memory API, bound as the part tree binds it, without a main window.
class OscillatorPage : public testing::Test
{
protected:
    // The memory API has to exist before the page, which receives it in initialize(), and bind()
    // comes last because it works on the initialized page. Each test starts at part 0, element 0.
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new ScriptedWaves;
        // editorObject() may return null, hence the guard. Dialogs are turned off because nobody
        // is there to answer one during a test.
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        page = std::make_unique<ElementOscillatorPitch>(nullptr);
        page->initialize(api);
        bind(0, 0);
    }
    // The page goes first because it was initialized with the API and must not outlive it. Then
    // the API reference is released, pending work is settled, and the server reference taken in
    // SetUp() is given back last.
    void TearDown() override
    {
        page.reset();
        api->Release();
        PagesTestSupport::settle();
        if (server)
            server->release();
    }
    // Part and element count from 0, while the page's texts count from 1: bind(2, 3) reads "Part3
    // - Element4". For a drum voice the element index is the key.
    void bind(int part, int element)
    {
        page->setPartElement(part, element);
        PagesTestSupport::settle();
    }
    // The address is resolved against the part and element bound at this moment, so bind() must
    // come before set(). A failed ASSERT_TRUE leaves only this helper: the write is skipped and
    // the test is marked failed, but the calling test runs on.
    void set(const QString& address, int value)
    {
        const PageKit::Resolved at =
            PageKit::resolve(api, address, page->currentPart(), page->currentElement());
        ASSERT_TRUE(at.ok()) << address.toStdString();
        api->write(at.element, at.param, at.channel, value);
    }
    // Writes 0 for voice mode and 5 for multi mode. The mode decides whether texts carry the
    // "Part3 - " prefix and whether the part's output counts in the routing rules.
    void setMode(bool voice) { api->write(220, 1, 0, voice ? 0 : 5); }
    // The voice type of the bound part's voice in the model, and the page told as the part tree tells it.
    void setDrum(bool drum)
    {
        // The model write and the setVoiceType() call are both needed, because writing the model
        // does not stand in for the part tree's call. The write goes to the part bound now, so a
        // test that wants another part's voice type in the model binds that part first.
        api->write(61, 2, static_cast<short>(page->currentPart()), drum ? 1 : 0);
        page->setVoiceType(drum);
        PagesTestSupport::settle();
    }
    // The page is not put on screen here, so isVisible() would be false for its children.
    // isVisibleTo() instead tells whether the widget would show if the page did, which is what the
    // layout rules decide.
    bool shown(QWidget* widget) const { return widget->isVisibleTo(page.get()); }
    // section() drops the line break and it is put back here, so the expected strings can end in
    // "\n" as they do in the full info text.
    QString firstLine() const
    {
        return page->waveInfoText().section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
    }

    // Reference taken by CAppServer::Instance() in SetUp() and given back in TearDown().
    CAppServer* server = nullptr;
    // Held by a reference that TearDown() drops with Release(), so it must not be deleted
    // directly.
    ScriptedWaves* api = nullptr;
    std::unique_ptr<ElementOscillatorPitch> page;
};

// --- the wave display --------------------------------------------------------------------------------------

struct WaveRow
{
    // Becomes the suffix of the generated test name, so it must be unique in the suite and hold
    // only letters, digits and underscores.
    const char* name;
    // The raw text the memory API returns, with the code still in front of the colon.
    QString waveName;
    QString shownName;
    QString category;
};

class WaveNames : public OscillatorPage, public testing::WithParamInterface<WaveRow>
{
};

// The shown name is what follows the last colon. The number before the first colon gives the
// category when divided by 16 and rounded down: "272:Word" gives 272 / 16 = 17, so "Cat17" and
// "Word", and "33:Mid:Last" gives 2, so "Cat2" and "Last".
TEST_P(WaveNames, TheNameIsTheLastPieceAndTheCategoryComesFromTheFirst)
{
    api->waveName = GetParam().waveName;
    set(kWaveSelect, 0);
    set(kWaveNumber, 272);
    // Asks for the redraw outright, so these rows check the parsing alone. The road through the
    // notifiers has its own test, TheWaveNotifiersKeepTheDisplayCurrent.
    page->refresh();
    EXPECT_EQ(page->labelWaveName->text(), GetParam().shownName);
    EXPECT_EQ(page->labelCategory->text(), GetParam().category);
    EXPECT_EQ(page->labelWaveBank->text(), "Preset");
    EXPECT_EQ(page->labelWaveNumber->text(), "272");
}

// 288 is the first code past the scripted categories, since 288 / 16 = 18, and 4095 gives 255, so
// both leave the label blank. A missing or unreadable number counts as category 0 and shows "--"
// instead.
INSTANTIATE_TEST_SUITE_P(Oscillator, WaveNames,
                         testing::Values(WaveRow{"CodeAndWord", "272:Word", "Word", "Cat17"},
                                         WaveRow{"NoColon", "Word", "Word", "--"},
                                         WaveRow{"CodeOfCategory18", "288:Big", "Big", ""},
                                         WaveRow{"HighCode", "4095:Big", "Big", ""},
                                         WaveRow{"TwoColons", "33:Mid:Last", "Last", "Cat2"},
                                         WaveRow{"NoNumber", "abc:Thing", "Thing", "--"},
                                         WaveRow{"EmptyName", "", "", "--"},
                                         WaveRow{"ColonOnly", ":", "", "--"}),
                         [](const testing::TestParamInfo<WaveRow>& info)
                         { return std::string(info.param.name); });

// Fixes the whole text, including the two-space indents and the closing line break. The wave is
// written after bind(), because set() would otherwise store it for part 0, element 0.
TEST_F(OscillatorPage, TheInfoTextNamesTheElementThenCategoryBankAndNumberAndName)
{
    api->waveName = QStringLiteral("272:Word");
    setMode(false);
    bind(2, 3);
    set(kWaveSelect, 0);
    set(kWaveNumber, 272);
    EXPECT_EQ(page->waveInfoText(), "Part3 - Element4\n  Cat17\n  Preset : 272\n  Word\n");
}

// One state of mode, voice type and binding, with the first info line it must give.
struct FirstLineRow
{
    const char* name;
    bool voiceMode;
    bool drum;
    int part;
    // Counted from 0. With drum true it is the key: 0 is C0 and 72 is C6.
    int element;
    const char* expected;
};

class InfoFirstLines : public OscillatorPage, public testing::WithParamInterface<FirstLineRow>
{
};

// setDrum() runs while part 0 is still bound, so its model write goes to part 0. The rows for
// other parts then rely on the type the page was told staying in force across bind().
TEST_P(InfoFirstLines, NameWhatIsEdited)
{
    const FirstLineRow& row = GetParam();
    setMode(row.voiceMode);
    setDrum(row.drum);
    bind(row.part, row.element);
    EXPECT_EQ(firstLine(), QString::fromLatin1(row.expected));
}

// Key names follow from twelve keys to an octave, starting at C0: 13 is 1 * 12 + 1, so C#1, and 70
// is 5 * 12 + 10, so A#5. Voice mode leaves the part out even though one is bound.
INSTANTIATE_TEST_SUITE_P(
    Oscillator, InfoFirstLines,
    testing::Values(FirstLineRow{"DrumKey13", true, true, 0, 13, "Drum Key C#1\n"},
                    FirstLineRow{"DrumKey0", true, true, 0, 0, "Drum Key C0\n"},
                    FirstLineRow{"DrumKey72", true, true, 0, 72, "Drum Key C6\n"},
                    FirstLineRow{"DrumKey70", true, true, 0, 70, "Drum Key A#5\n"},
                    FirstLineRow{"VoiceElement", true, false, 0, 7, "Element8\n"},
                    FirstLineRow{"MultiElement", false, false, 2, 3, "Part3 - Element4\n"},
                    FirstLineRow{"MultiDrumKey", false, true, 15, 13, "Part16 - Drum Key C#1\n"}),
    [](const testing::TestParamInfo<FirstLineRow>& info) { return std::string(info.param.name); });

// There is no refresh() here, so the write of the wave number must reach the labels by itself. The
// number label shows the written 5, while the category comes from the code in the name: 17 / 16 =
// 1.
TEST_F(OscillatorPage, TheWaveNotifiersKeepTheDisplayCurrent)
{
    api->waveName = QStringLiteral("17:Fresh");
    set(kWaveNumber, 5);
    EXPECT_EQ(page->labelWaveNumber->text(), "5");
    EXPECT_EQ(page->labelWaveName->text(), "Fresh");
    EXPECT_EQ(page->labelCategory->text(), "Cat1");
}

// --- the layouts -------------------------------------------------------------------------------------------

TEST_F(OscillatorPage, ADrumVoiceSwapsThePitchEnvelopeAndRangesForTheDrumKeyControlsAndTheBackground)
{
    setMode(true);
    const auto& p = *page;
    // Must show for a normal voice and vanish for a drum key. The key-on delay knob and its field
    // also depend on tempo sync, which has a test of its own below.
    QWidget* const normalOnly[] = {p.PEGFrame,
                                   p.velocityLimit,
                                   p.noteLimit,
                                   p.textLowNoteLimit,
                                   p.saModePopup,
                                   p.elmGroup,
                                   p.keyOnDelay,
                                   p.textKeyonDelay,
                                   p.velocityCrossFade,
                                   p.pitchFollowGraph,
                                   p.pitchCenterKey,
                                   p.textKeyFollow,
                                   p.fineScalingSensitivity,
                                   p.randomPitchDepth};
    // The reverse set, hidden for a normal voice. The key's outputSelect is left out because it
    // also depends on the routing, which DrumRouting covers.
    QWidget* const drumOnly[] = {p.assignMode, p.receiveNoteOffButton, p.alternateGroup, p.textAlternateGroup,
                                 p.elementOutBtnGroup};
    for (QWidget* widget : normalOnly)
        EXPECT_TRUE(shown(widget)) << widget->objectName().toStdString();
    for (QWidget* widget : drumOnly)
        EXPECT_FALSE(shown(widget)) << widget->objectName().toStdString();
    EXPECT_TRUE(shown(page->coarseTune));
    // Loaded through the same skin helper and at the same size as the page's background, so the
    // two images can be compared pixel for pixel.
    const QImage normal =
        NS_Widgets::skinPixmap(":/img/editor/frul_bak_pitch_osc.png", QSize(515, 540)).toImage();
    EXPECT_EQ(page->backgroundPixmap().toImage(), normal);

    setDrum(true);
    for (QWidget* widget : normalOnly)
        EXPECT_FALSE(shown(widget)) << widget->objectName().toStdString();
    for (QWidget* widget : drumOnly)
        EXPECT_TRUE(shown(widget)) << widget->objectName().toStdString();
    EXPECT_TRUE(shown(page->coarseTune)) << "tuning stays for a drum key";
    // The drum background is checked for presence and size only. The count of missing skins is
    // what shows that its image was really found.
    EXPECT_FALSE(page->backgroundPixmap().isNull());
    EXPECT_EQ(page->backgroundPixmap().size(), QSize(515, 540));
    EXPECT_EQ(NS_Widgets::missingSkinCount(), 0) << "the drum background is a resource of its own";
}

// One combination of mode, part settings and key settings, with the visibility it must give. A
// routing of 0 is thru, 1 is insertion A and 2 is insertion B.
struct RoutingRow
{
    const char* name;
    bool voiceMode;
    // 0 is the direct output, 4 hands the choice to the drum key, and other values count as the
    // part's own output.
    int partOutput;
    int partInsertion;
    int routing;
    int keyOutput;
    // Expected visibility of the chorus and reverb dials and their text fields, which have to come
    // and go together.
    bool sends;
    bool outputSelect;
};

class DrumRouting : public OscillatorPage, public testing::WithParamInterface<RoutingRow>
{
};

// In voice mode, or with part output 4, a thru key shows its output select, and the sends as well
// if that output is 0. With part output 0 the output select stays hidden and a thru key shows the
// sends whatever its own output. With part output 2 both stay hidden.
TEST_P(DrumRouting, SendsAndTheKeysOutputFollowTheRoutingAndThePartsOutput)
{
    const RoutingRow& row = GetParam();
    setMode(row.voiceMode);
    // Comes before setDrum() and the writes, so that the voice type and the settings land on part
    // 1, key 13, the pair the page is showing.
    bind(1, 13);
    setDrum(true);
    set(kPartOutput, row.partOutput);
    set(kPartInsertion, row.partInsertion);
    set(kRouting, row.routing);
    set(kKeyOutput, row.keyOutput);
    // The casts give the braced list a single element type. With mixed widget pointers the loop
    // could not deduce one.
    for (QWidget* send :
         {static_cast<QWidget*>(page->dialChorusSend), static_cast<QWidget*>(page->textChorusSend),
          static_cast<QWidget*>(page->dialReverbSend), static_cast<QWidget*>(page->textReverbSend)})
        EXPECT_EQ(shown(send), row.sends) << send->objectName().toStdString();
    EXPECT_EQ(shown(page->outputSelect), row.outputSelect);
}

// The InsertionOff rows differ from their routed partners in the part's insertion switch alone.
// With part output 0 and routing 1, switch 1 hides the sends and switch 0 brings them back,
// because the routing then counts as thru.
INSTANTIATE_TEST_SUITE_P(
    Oscillator, DrumRouting,
    testing::Values(RoutingRow{"VoiceModeToInsertionA", true, 0, 1, 1, 0, false, false},
                    RoutingRow{"VoiceModeToInsertionB", true, 0, 1, 2, 0, false, false},
                    RoutingRow{"VoiceModeThruOutput0", true, 0, 1, 0, 0, true, true},
                    RoutingRow{"VoiceModeThruOtherOutput", true, 0, 1, 0, 8, false, true},
                    RoutingRow{"MultiPartOutput2Thru", false, 2, 1, 0, 0, false, false},
                    RoutingRow{"MultiPartOutput2Routed", false, 2, 1, 1, 0, false, false},
                    RoutingRow{"MultiPartOutput2RoutedInsertionOff", false, 2, 0, 1, 0, false, false},
                    RoutingRow{"MultiPartOutput0Thru", false, 0, 1, 0, 64, true, false},
                    RoutingRow{"MultiPartOutput0Routed", false, 0, 1, 1, 0, false, false},
                    RoutingRow{"MultiPartOutput0RoutedInsertionOff", false, 0, 0, 1, 0, true, false},
                    RoutingRow{"MultiDrumOutputThruOutput0", false, 4, 1, 0, 0, true, true},
                    RoutingRow{"MultiDrumOutputThruOtherOutput", false, 4, 1, 0, 65, false, true},
                    RoutingRow{"MultiDrumOutputRouted", false, 4, 1, 2, 0, false, false},
                    RoutingRow{"MultiDrumOutputRoutedInsertionOff", false, 4, 0, 2, 0, true, true}),
    [](const testing::TestParamInfo<RoutingRow>& info) { return std::string(info.param.name); });

// Part output 0 with routing 0 shows the sends on a drum key, as in the row MultiPartOutput0Thru.
// Here the voice type alone must keep them hidden.
TEST_F(OscillatorPage, ANormalVoiceHasNeitherSendsNorAKeyOutput)
{
    setMode(false);
    set(kPartOutput, 0);
    set(kRouting, 0);
    EXPECT_FALSE(shown(page->dialChorusSend));
    EXPECT_FALSE(shown(page->textReverbSend));
    EXPECT_FALSE(shown(page->outputSelect));
}

// The checks follow each write directly, without refresh(). At the end tempo sync is still 1, so
// the drum layout must override it: neither the knob nor the tempo controls may show.
TEST_F(OscillatorPage, TempoSyncSwapsTheKeyOnDelayKnobForTheTempoControlsAtOnce)
{
    set(kTempoSync, 0);
    EXPECT_TRUE(shown(page->keyOnDelay));
    EXPECT_TRUE(shown(page->textKeyonDelay));
    EXPECT_FALSE(shown(page->tempoPopup));
    EXPECT_FALSE(shown(page->pixmapTempo));
    set(kTempoSync, 1);
    EXPECT_FALSE(shown(page->keyOnDelay));
    EXPECT_FALSE(shown(page->textKeyonDelay));
    EXPECT_TRUE(shown(page->tempoPopup));
    EXPECT_TRUE(shown(page->pixmapTempo));
    setDrum(true);
    EXPECT_FALSE(shown(page->tempoPopup)) << "a drum key has no key-on delay";
    EXPECT_FALSE(shown(page->keyOnDelay));
}

// The assign value lights the arrows as a group, whichever routing is selected. The second write
// of 0 proves that the unlit images come back and are not just the starting state.
TEST_F(OscillatorPage, TheElementAssignLightsAllThreeRoutingArrowsAndPutsThemOutAgain)
{
    const QImage unlit[3] = {QPixmap(":/img/editor/frul_efc_arw_gre_off.png").toImage(),
                             QPixmap(":/img/editor/frul_efc_arw_blu_off.png").toImage(),
                             QPixmap(":/img/editor/frul_efc_arw_ore_off.png").toImage()};
    const QImage lit[3] = {QPixmap(":/img/editor/frul_efc_arw_gre_on.png").toImage(),
                           QPixmap(":/img/editor/frul_efc_arw_blu_on.png").toImage(),
                           QPixmap(":/img/editor/frul_efc_arw_ore_on.png").toImage()};
    // Index i stands for the same arrow here and in both image arrays, so the three orders must be
    // kept in step.
    CRadioButton* const buttons[3] = {page->btnElementOutA, page->btnElementOutB, page->btnElementOutThru};
    set(kElementAssign, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->combinedImage().toImage(), unlit[i]) << i;
    set(kElementAssign, 1);
    EXPECT_TRUE(page->routingLit());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->combinedImage().toImage(), lit[i]) << i;
    set(kElementAssign, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buttons[i]->combinedImage().toImage(), unlit[i]) << i;
}

// The slots are called directly, since repeating a value there is the point. Showing the widget by
// hand sets a state the rules would undo, so any rerun becomes visible.
TEST_F(OscillatorPage, ThePartOutputReportedAgainWithTheSameValueDoesNotRerunTheRules)
{
    setMode(false);
    setDrum(true);
    set(kRouting, 0);
    set(kKeyOutput, 0);
    page->partOutputSelectChanged(2);
    // Needed as an ASSERT: if the widget were not hidden at this point, showing it by hand below
    // would prove nothing.
    ASSERT_FALSE(shown(page->outputSelect));
    // A value reported again changes nothing, so a widget set by hand stays as it is.
    page->outputSelect->show();
    page->partOutputSelectChanged(2);
    EXPECT_TRUE(shown(page->outputSelect));
    page->elementOutChanged(page->elementOutput());
    EXPECT_TRUE(shown(page->outputSelect));
    // A new value must run the rules again. The output select is already visible by hand, so the
    // chorus dial, hidden under part output 2, is the one that proves it.
    page->partOutputSelectChanged(4);
    EXPECT_TRUE(shown(page->outputSelect));
    EXPECT_TRUE(shown(page->dialChorusSend));
}

// Calling the slots directly brings in values such as 99 and -3 without passing through the model.
// The tests on the routing also rely on the part's insertion switch being on, since with it off a
// routed key would keep its sends.
TEST_F(OscillatorPage, ValuesOutsideTheirRangesFedToTheSlotsFollowTheRules)
{
    setMode(false);
    setDrum(true);
    set(kKeyOutput, 0);
    // A part output that is neither direct (0) nor drum (4) counts as one of the part's own outputs.
    page->partOutputSelectChanged(99);
    EXPECT_FALSE(shown(page->outputSelect));
    EXPECT_FALSE(shown(page->dialChorusSend));
    page->partOutputSelectChanged(-3);
    EXPECT_FALSE(shown(page->outputSelect));
    // Any routing but 0 is an insertion.
    page->partOutputSelectChanged(0);
    page->elementOutChanged(-1);
    EXPECT_FALSE(shown(page->dialChorusSend));
    page->elementOutChanged(0);
    EXPECT_TRUE(shown(page->dialChorusSend));
    // Any assign value but 0 lights the arrows.
    page->elementSwChanged(-7);
    EXPECT_TRUE(page->routingLit());
}

// The pitch envelope is a child of the filter envelope, which is a child of the amplitude
// envelope. Qt draws a child above its parent, so this chain sets the stacking, and the two zero
// positions keep all three aligned when the amplitude envelope moves.
TEST_F(OscillatorPage, TheThreeEnvelopesLieOnEachOtherWithThePitchEnvelopeOnTop)
{
    EXPECT_EQ(page->filterEG->parentWidget(), page->voiceAmplitude);
    EXPECT_EQ(page->pitchEG->parentWidget(), page->filterEG);
    EXPECT_EQ(page->filterEG->pos(), QPoint(0, 0));
    EXPECT_EQ(page->pitchEG->pos(), QPoint(0, 0));
    EXPECT_EQ(page->voiceAmplitude->geometry(), QRect(17, 22, 301, 80));
    // isHidden() is true only for a widget hidden explicitly, so it tells this button apart from
    // one that is merely on a page not yet shown.
    EXPECT_TRUE(page->openWaveLibrary->isHidden());
}

// The excluded address is the one in kKeyOutput. It is left out only when the copy crosses modes,
// so the general exclusion list has to stay empty.
TEST_F(OscillatorPage, ThePasteAcrossModesLeavesTheKeysOutputAlone)
{
    EXPECT_EQ(page->excludeDiffModeCopyParameterList(),
              QList<QString>{"FCkVoiceElementParam8/kOutputSelect"});
    EXPECT_TRUE(page->excludeCopyParameterList().isEmpty());
}

// The page was built with a null parent, so the call has to return without a window to open the
// library in. The info text read afterwards shows that the page still works.
TEST_F(OscillatorPage, WithoutAMainWindowTheWaveLibraryIsNotOpened)
{
    page->showWaveLibrary();
    EXPECT_FALSE(page->waveInfoText().isEmpty());
}

// The lowest slider value gives a reference position that the highest must pass. The time slider
// goes to its maximum first, so the step to the minimum is a real change even if it started there.
// The pitch graph, left at its maximum, is then the mark to stay below.
TEST_F(OscillatorPage, TheCentreAndSensitivitySlidersDriveTheKeyFollowGraphs)
{
    page->pitchCenterKey->setValue(page->pitchCenterKey->minValue());
    const int left = page->pitchFollowGraph->centerPosition();
    page->pitchCenterKey->setValue(page->pitchCenterKey->maxValue());
    EXPECT_GT(page->pitchFollowGraph->centerPosition(), left);
    page->timeCenterKey->setValue(page->timeCenterKey->maxValue());
    page->timeCenterKey->setValue(page->timeCenterKey->minValue());
    EXPECT_LT(page->timeFollowGraph->centerPosition(), page->pitchFollowGraph->centerPosition());
}

// --- with the instrument -----------------------------------------------------------------------------------

class OscillatorOnline : public testing::Test
{
protected:
    // A fatal failure in SetUp() makes gtest skip the test body, so no test runs against a missing
    // rig.
    void SetUp() override { ASSERT_TRUE(OnlineRig::available()); }
    PageHarness kit;
};

// The two neighbours, element 1 of the same part and part 2 with the same element, start at the
// same 64, so an edit sent to the wrong place would show up as a changed value.
TEST_F(OscillatorOnline, ACoarseTuneTypedForPart3Element2ReachesTheInstrumentForThatElementOnly)
{
    kit.setVoiceMode(false);
    auto* page = kit.open<ElementOscillatorPitch>(3, 2);
    kit.write(kCoarseTune, 3, 1, 64);
    kit.write(kCoarseTune, 3, 2, 64);
    kit.write(kCoarseTune, 2, 2, 64);
    // Comes after the three preparing writes, so expectWrite() judges only what the typed edit
    // sends.
    OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->textCoarseTune, Edit::typed(QStringLiteral("5"))));
    // Read back rather than written out, because the typed 5 is a display value and differs from
    // the stored one. The instrument and the knob are then held to this same number.
    const int value = kit.editorValue(kCoarseTune, 3, 2);
    EXPECT_NE(value, 64);
    EXPECT_TRUE(kit.expectWrite(kCoarseTune, 3, 2, value));
    EXPECT_EQ(page->coarseTune->value(), value);
    EXPECT_EQ(kit.instrumentValue(kCoarseTune, 3, 1), 64);
    EXPECT_EQ(kit.instrumentValue(kCoarseTune, 2, 2), 64);
    // The field shows the value without the unit of its display text.
    EXPECT_FALSE(page->textCoarseTune->displayText().endsWith(QStringLiteral("semi")));
    EXPECT_TRUE(page->textCoarseTune->displayText().contains(QLatin1Char('5')));
}

// The opposite road to the edit test: the instrument changes a value and the page must follow.
// Routing 2 is followed by 0, so the second check cannot pass on a button left from the first.
TEST_F(OscillatorOnline, AValueTheInstrumentSendsShowsOnTheKnobAndTheField)
{
    kit.setVoiceMode(false);
    auto* page = kit.open<ElementOscillatorPitch>(3, 2);
    ASSERT_TRUE(kit.fromInstrument(kCoarseTune, 3, 2, 70));
    EXPECT_EQ(page->coarseTune->value(), 70);
    EXPECT_EQ(page->textCoarseTune->value(), 70);
    // The routing, changed on the instrument, reaches the page's notifier.
    ASSERT_TRUE(kit.fromInstrument(kRouting, 3, 2, 2));
    EXPECT_EQ(page->elementOutput(), 2);
    EXPECT_TRUE(page->btnElementOutB->isChecked());
    ASSERT_TRUE(kit.fromInstrument(kRouting, 3, 2, 0));
    EXPECT_EQ(page->elementOutput(), 0);
    EXPECT_TRUE(page->btnElementOutThru->isChecked());
}

TEST_F(OscillatorOnline, AValueOutOfRangeFromTheInstrumentIsClampedOnThePage)
{
    kit.setVoiceMode(false);
    auto* page = kit.open<ElementOscillatorPitch>(3, 2);
    // The parameter change the editor sends for the coarse tune, sent back by the instrument with a data byte
    // beyond the parameter's range.
    OnlineRig::instance().clearSends();
    // A valid write made only to capture its message. The value 60 also serves below as the mark
    // that the altered message has not yet arrived.
    kit.write(kCoarseTune, 3, 2, 60);
    kit.settle();
    std::vector<PageKit::Bytes> changes = OnlineRig::instance().parameterChanges();
    ASSERT_FALSE(changes.empty());
    PageKit::Bytes bytes = changes.back();
    // Guards the fixed index below: byte 8 is the data byte only in a message of this length.
    ASSERT_EQ(bytes.size(), 10u);
    bytes[8] = 0x7F;
    const PageKit::Resolved at = PageKit::resolve(kit.api(), kCoarseTune, 3, 2);
    const int maximum = kit.api()->MAPI_getIndParamMax(at.element, at.param, at.channel, nullptr);
    // 0x7F is the largest value a MIDI data byte can hold. The test has a meaning only if the
    // parameter's maximum lies below it.
    ASSERT_LT(maximum, 0x7F);
    ASSERT_TRUE(Platform::MidiLoopback::inject(kit.instrument().source(4), {bytes}));
    Platform::MidiLoopback::waitUntilDelivered();
    // Delivery on the loopback does not yet mean that the editor has handled the message. The loop
    // settles and sleeps 2 ms at a time, stops once the value leaves 60 and gives up after 50
    // rounds.
    for (int i = 0; i < 50 && kit.editorValue(kCoarseTune, 3, 2) == 60; ++i)
    {
        kit.settle();
        QThread::msleep(2);
    }
    const int value = kit.editorValue(kCoarseTune, 3, 2);
    EXPECT_LE(value, maximum);
    EXPECT_LE(page->coarseTune->value(), maximum);
    EXPECT_LE(page->textCoarseTune->value(), maximum);
}

// Part 3 and element 2 count from 0, so the text must read Part4 and Element3. It is checked on
// the page and then in the window's info label, which shows that the window finds the text through
// the wave label.
TEST_F(OscillatorOnline, AClickOnTheWaveDisplayOpensTheWaveLibraryAndItsInfoTextIsRegistered)
{
    kit.setVoiceMode(false);
    auto* page = kit.open<ElementOscillatorPitch>(3, 2);
    EXPECT_TRUE(page->waveInfoText().startsWith(QStringLiteral("Part4 - Element3\n")));
    kit.window()->showInfoParam(page->labelWaveLibrary);
    kit.settle();
    ASSERT_NE(kit.window()->infoLabel(), nullptr);
    EXPECT_TRUE(kit.window()->infoLabel()->text().contains(QStringLiteral("Part4 - Element3")));
    // The info display is closed before the click, so the click meets the page in its ordinary
    // state.
    kit.window()->hideInfo();
    ASSERT_TRUE(kit.edit(page->labelWaveLibrary, Edit::click()));
    EXPECT_TRUE(kit.window()->isLibraryOpen());
}

// Produces four images, normal and drum in each mode. Voice mode uses part 0 and multi mode part
// 3, and the page is opened anew for each mode.
TEST_F(OscillatorOnline, RendersOfTheNormalAndDrumPagesInVoiceAndMultiMode)
{
    for (const bool voice : {true, false})
    {
        kit.setVoiceMode(voice);
        auto* page = kit.open<ElementOscillatorPitch>(voice ? 0 : 3, 2);
        for (const bool drum : {false, true})
        {
            kit.setDrumVoice(page, page->currentPart(), drum);
            const QString name = QStringLiteral("element_oscillator_pitch_%1_%2")
                                     .arg(drum ? QStringLiteral("drum") : QStringLiteral("normal"),
                                          voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            // An empty path means that the render failed. The ASSERT stops there, before a pixel
            // is read from an image that was not loaded.
            const QString path = kit.render(page, name);
            ASSERT_FALSE(path.isEmpty()) << name.toStdString();
            // The page stands in the window's page area, its background drawn there.
            const QImage image(path);
            // The render covers the window, so the page's corner is mapped to window coordinates.
            // One pixel just inside it is enough to show that the background was drawn at the
            // right place.
            const QPoint origin = page->mapTo(kit.window(), QPoint(0, 0));
            EXPECT_EQ(image.pixelColor(origin + QPoint(1, 1)),
                      page->backgroundPixmap().toImage().pixelColor(1, 1))
                << name.toStdString();
        }
        // Puts the part back to a normal voice, so the drum type does not carry over into the next
        // mode or a later test on the shared rig.
        kit.setDrumVoice(page, page->currentPart(), false);
    }
}

} // namespace element_oscillator_pitch_test
