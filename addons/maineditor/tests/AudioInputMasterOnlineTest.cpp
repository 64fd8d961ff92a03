// The audio-input effect page and the master effect and EQ page bound on the simulated instrument: their
// addresses and fonts, the edit road of the dry level knob and of a master EQ knob, and an A/D insertion type
// sent by the instrument that embeds the flanger's fixture editor for the audio input, and the A/D input's
// output select travelling both ways.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

#include "EffectTestKit.h"
#include "PageHarness.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "effects/ADzNetEffect.h"
#include "effects/EffectADInsertion.h"
#include "effects/EffectParamSystem.h"
#include "effects/MultiCommonMasterFXEQ.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "message/CoreModel.h"
#include "r7q/R7QIMemAPI.h"
#include "siminstrument/SimInstrument.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace AudioInputMasterOnlineTest
{

using EffectTestKit::FixtureEffectHost;

// Each test seeds known values through the harness, opens a page on the simulated instrument, and
// then follows one value in one direction. For the outgoing road it drags a knob and expects the
// value the editor now holds to be written to the instrument. For the incoming road it lets the
// instrument send a change and checks the model or the embedded editor. Page reactions arrive
// through the event loop, so the tests poll with waitFor instead of checking at once. The effect
// host is one shared instance, so the fixture resets it around each test.
const QUuid kFlanger(QStringLiteral("{0642D776-AA2E-4A3A-95D3-9F619A81186E}"));
const QString kBlockAType = QStringLiteral("0000kMultiInsertionBlockParam16/kTypeIndex");
const QString kInsertionSwitch = QStringLiteral("00kMultiAudioInputPartParam8/kInsertionSwitch");
const QString kOutputSelect = QStringLiteral("FEkMultiAudioInputPartParam8/kOutputSelect");
const QString kDryLevel = QStringLiteral("FEkMultiAudioInputPartParam8/kDryLevel");

// Runs the event loop in slices of up to 5 ms until the condition holds or a second has passed.
// The condition is asked once more at the end, so it must be repeatable without side effects, and
// a success in the very last slice still counts. If it holds on entry, no event is processed.
template <class Condition> bool waitFor(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

class AudioInputOnline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but googletest still calls TearDown, which is
        // why TearDown asks for the rig again.
        ASSERT_TRUE(PageKit::OnlineRig::available());
        host().reset();
        host().attach(kit.api());
    }
    void TearDown() override
    {
        if (PageKit::OnlineRig::available())
        {
            // Puts back the two values that would change what a following test finds: the block's
            // type and the output select.
            kit.write(kBlockAType, 0, 0, 0);
            kit.write(kOutputSelect, 0, 0, 0);
        }
        // Outside the check for the rig, so that installed fixture effects are dropped even when
        // SetUp stopped early.
        host().reset();
    }
    static FixtureEffectHost& host() { return FixtureEffectHost::instance(); }
    // The A/D insertion on: the instrument runs a limited number of insertions, so the parts' go off first.
    void insertionOn()
    {
        for (int part = 0; part < 16; ++part)
            kit.write(QStringLiteral("FEkMultiPartParam8/kInsertionSwitch"), part, 0, 0);
        kit.write(kInsertionSwitch, 0, 0, 1);
    }
    PageKit::PageHarness kit;
};

TEST_F(AudioInputOnline, EveryAddressOfThePageAndItsPanelsResolvesAndEveryFontIsInstalled)
{
    auto* page = kit.open<ADzNetEffect>(0, 0);
    // Comparing with an empty list, not testing for emptiness, makes a failure print what was
    // found. The insertion and output panels are asked separately from the page.
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page));
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page->insertionParam()));
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page->output()));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(page));
}

TEST_F(AudioInputOnline, TheDryLevelKnobWritesTheSelectedInputsDryLevel)
{
    kit.write(kOutputSelect, 0, 0, 0);
    // A known start value, written before the page opens, so that the drag can be shown to have
    // moved away from 40.
    kit.write(kDryLevel, 0, 0, 40);
    auto* page = kit.open<ADzNetEffect>(0, 0);
    CPopupDial* knob = page->output()->dialDryLevel;
    ASSERT_TRUE(waitFor([&] { return knob->isVisible(); }));
    // Cleared after the seeding and the opening of the page, so that sends recorded from here on
    // belong to the drag.
    PageKit::OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(knob, PageKit::Edit::drag(8)));
    // How far a drag of 8 turns the knob is not fixed here: the value must differ from 40, and
    // that same value must have been written.
    const int after = kit.editorValue(kDryLevel, 0, 0);
    EXPECT_NE(40, after);
    EXPECT_TRUE(kit.expectWrite(kDryLevel, 0, 0, after));
}

// The A/D input's output select as the instrument's model holds it.
int instrumentsADOutputSelect(PageKit::PageHarness& kit)
{
    // The model's value is an unsigned byte, so -1 can only mean that the call below never ran.
    int value = -1;
    kit.instrument().settle();
    // The result comes back through a captured reference and is returned right afterwards, so
    // run() has to finish the call before it returns.
    kit.instrument().run(
        [&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
        {
            unsigned char held = 0;
            (void)core.getCoreModel().multi()->audioInputPart(0)->param8.get(held, 6, false);
            value = held;
        });
    return value;
}

TEST_F(AudioInputOnline, TheOutputSelectsChoicesTravelAsTheInstrumentsValues)
{
    // The editor offers the A/D input's outputs "L&R", "asL&R", "asL", "asR", "vocoder" as choices 0 to 4;
    // the instrument holds them as 0, 8, 64, 65 and 112.
    const PageKit::Resolved at = PageKit::resolve(kit.api(), kOutputSelect, 0, 0);
    ASSERT_TRUE(at.ok());
    EXPECT_EQ(4, kit.api()->MAPI_getIndParamMax(at.element, at.param, at.channel, nullptr));
    // Outwards: the harness sees choice 1 while the model holds 8, so the editor's number and the
    // instrument's are checked apart.
    kit.write(kOutputSelect, 0, 0, 1);
    EXPECT_TRUE(kit.expectWrite(kOutputSelect, 0, 0, 1));
    EXPECT_EQ(8, instrumentsADOutputSelect(kit));

    // Inwards: fromInstrument() and instrumentValue() speak in choices, so 3 goes in and 3 is read
    // back although the model holds 65.
    ASSERT_TRUE(kit.fromInstrument(kOutputSelect, 0, 0, 3));
    EXPECT_EQ(65, instrumentsADOutputSelect(kit));
    EXPECT_EQ(3, kit.instrumentValue(kOutputSelect, 0, 0));
    QString text;
    ASSERT_EQ(0, kit.api()->MAPI_getDisplayStringForValue(at.channel, 0, &text, nullptr, 3, 0, at.element,
                                                          at.param));
    EXPECT_EQ(QStringLiteral("asR"), text);
    ASSERT_TRUE(kit.fromInstrument(kOutputSelect, 0, 0, 4));
    EXPECT_EQ(112, instrumentsADOutputSelect(kit));
}

TEST_F(AudioInputOnline, AFlangerTypeFromTheInstrumentEmbedsItsAudioInputEditor)
{
    // Installed before the type arrives, for three sub ids; the editor embedded for the audio
    // input must be the one with 3.
    host().install(kFlanger, {1, 2, 3}, QSize(185, 100));
    insertionOn();
    // Type 0 before the page opens gives the panel a start without an embedded editor, so the one
    // found later must come from type 17.
    kit.write(kBlockAType, 0, 0, 0);
    auto* page = kit.open<ADzNetEffect>(0, 0);
    page->effectSelect(kEffectSelectA);
    EffectParamADInsertion* panel = page->insertionParam();
    ASSERT_TRUE(waitFor([&] { return panel->isVisible(); }));
    EXPECT_EQ(nullptr, panel->addOnEditorWidget());

    ASSERT_TRUE(kit.fromInstrument(kBlockAType, 0, 0, 17));
    ASSERT_TRUE(waitFor([&] { return panel->addOnEditorWidget() != nullptr; }));
    auto* editor = dynamic_cast<EffectTestKit::FixtureEditor*>(panel->addOnEditorWidget());
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(kFlanger, editor->classId);
    EXPECT_EQ(3, editor->subId);

    // A QPointer turns null when its widget is destroyed, so the end of the test proves that the
    // editor was deleted and not merely detached from the panel.
    QPointer<QWidget> gone = editor;
    ASSERT_TRUE(kit.fromInstrument(kBlockAType, 0, 0, 0));
    ASSERT_TRUE(waitFor([&] { return panel->addOnEditorWidget() == nullptr; }));
    EXPECT_FALSE(gone);
}

TEST_F(AudioInputOnline, EveryAddressOfTheMasterPageResolvesAndEveryFontIsInstalled)
{
    auto page = std::make_unique<MultiCommonMasterFXEQ>(kit.window());
    page->initialize(kit.api());
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page.get()));
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page->masterEffectPanel()));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(page.get()));
}

TEST_F(AudioInputOnline, AMasterEqKnobWritesItsBandsGain)
{
    const QString gain = QStringLiteral("00kMultiMasterEqParam8/kEqGain2");
    kit.write(gain, 0, 0, 60);
    // The page shown inside the main window, as the multi common tree shows it.
    auto page = std::make_unique<MultiCommonMasterFXEQ>(kit.window());
    // Qt hides a widget when its parent changes, so show() has to come after this call. The
    // unique_ptr deletes the page at the end of the test, before the window, and the page then
    // leaves its parent's list of children.
    page->setParent(kit.window());
    page->initialize(kit.api());
    page->move(0, 0);
    page->show();
    page->raise();
    ASSERT_TRUE(waitFor([&] { return page->lowMidGain->isVisible(); }));
    PageKit::OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(page->lowMidGain, PageKit::Edit::drag(8)));
    const int after = kit.editorValue(gain, 0, 0);
    EXPECT_NE(60, after);
    EXPECT_TRUE(kit.expectWrite(gain, 0, 0, after));
    // TearDown does not restore this gain, so the test does it itself.
    kit.write(gain, 0, 0, 64);
}

} // namespace AudioInputMasterOnlineTest
