// The multi common effect page bound on the simulated instrument: the addresses and fonts of the page and its
// panels, a chorus knob's edit road, a chorus type sent by the instrument that embeds the flanger's fixture
// editor, and renders in knob mode and with a fixture editor, voice and multi mode.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include "EffectTestKit.h"
#include "PageHarness.h"
#include "effects/EffectParamSystem.h"
#include "effects/MultiCommonEffect.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/PopupDial.h"
#include "widgets/ValuePopup.h"

namespace EffectPagesOnlineTest
{

using EffectTestKit::FixtureEffectHost;

// Braces and letter case don't matter to QUuid, so this equals the lower-case id that the host
// road test uses for the same fixture.
const QUuid kFlanger(QStringLiteral("{0642D776-AA2E-4A3A-95D3-9F619A81186E}"));
// The tests write this address with 1 for a type shown with knobs and 16 for the type that embeds
// the fixture editor.
const QString kChorusType = QStringLiteral("00kMultiChorusParam16/kTypeIndex");

// Runs the GUI thread until the condition holds or a second has passed.
template <class Condition> bool waitFor(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    // The condition comes before the clock, so one that already holds returns without running the
    // event loop.
    while (!condition() && clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more after the loop, so a condition met in the last pass still counts as time
    // runs out. It must therefore bear being called repeatedly.
    return condition();
}

// A page shown as in the given mode without the instrument changing its mode.
class ModeShownMulti : public MultiCommonEffect
{
public:
    using MultiCommonEffect::MultiCommonEffect;
    // Setting the flag alone would leave the widgets as they were, so their visibility is worked
    // out again right after it.
    void showAs(bool voice)
    {
        this->voiceMode = voice;
        this->widgetShowHide();
    }
};

// The effect host is one instance shared by all tests here, so it is reset on both sides of each
// test to keep installed editors from carrying over. The harness is a member and thus new for each
// test.
class MultiEffectOnline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but googletest still runs TearDown, which
        // is why that asks for the rig again before it writes.
        ASSERT_TRUE(PageKit::OnlineRig::available());
        host().reset();
        host().attach(kit.api());
    }
    void TearDown() override
    {
        // Sets the chorus type back to 0, so a 16 left by one test does not greet the next.
        if (PageKit::OnlineRig::available())
            kit.write(kChorusType, 0, 0, 0);
        host().reset();
    }
    static FixtureEffectHost& host() { return FixtureEffectHost::instance(); }
    PageKit::PageHarness kit;
};

TEST_F(MultiEffectOnline, EveryAddressOfThePageAndItsPanelsResolvesAndEveryFontIsInstalled)
{
    auto* page = kit.open<MultiCommonEffect>(0, 0);
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page->chorusParam()));
    EXPECT_EQ(QStringList(), PageKit::unresolvedAddresses(kit.api(), page->reverbParam()));
    EXPECT_EQ(QStringList(), PageKit::unmappedFonts(page));
}

TEST_F(MultiEffectOnline, AChorusKnobWritesTheChorusBlocksFirstParameter)
{
    const QString parameter = QStringLiteral("00kMultiChorusParam16/kParameter1");
    // Type 1 and the value 20 are written before the page opens, so the knob starts visible and
    // from a known value.
    kit.write(kChorusType, 0, 0, 1);
    kit.write(parameter, 0, 0, 20);
    auto* page = kit.open<MultiCommonEffect>(0, 0);
    CPopupDial* knob = page->chorusParam()->dials[0];
    ASSERT_TRUE(waitFor([&] { return knob->isVisible(); }));
    EXPECT_EQ(parameter, knob->namedAddress());
    // Drops what the set-up sent, so the write expected below has to come from the drag.
    PageKit::OnlineRig::instance().clearSends();
    ASSERT_TRUE(kit.edit(knob, PageKit::Edit::drag(8)));
    // The new value is read back instead of calculated, so the test does not depend on how many
    // steps a drag of 8 makes.
    const int after = kit.editorValue(parameter, 0, 0);
    EXPECT_NE(20, after);
    EXPECT_TRUE(kit.expectWrite(parameter, 0, 0, after));
}

TEST_F(MultiEffectOnline, AChorusType16FromTheInstrumentEmbedsTheFlangerFixture)
{
    // Three entries are on offer, so finding sub id 2 below shows that the page chose it.
    host().install(kFlanger, {1, 2, 3}, QSize(185, 100));
    kit.write(kChorusType, 0, 0, 1);
    auto* page = kit.open<MultiCommonEffect>(0, 0);
    EffectParamChorus* panel = page->chorusParam();
    ASSERT_TRUE(waitFor([&] { return panel->isVisible(); }));
    EXPECT_EQ(nullptr, panel->addOnEditorWidget());

    ASSERT_TRUE(kit.fromInstrument(kChorusType, 0, 0, 16));
    ASSERT_TRUE(waitFor([&] { return panel->addOnEditorWidget() != nullptr; }));
    auto* editor = dynamic_cast<EffectTestKit::FixtureEditor*>(panel->addOnEditorWidget());
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(kFlanger, editor->classId);
    EXPECT_EQ(2, editor->subId);
    EXPECT_EQ(panel->effectAddOnBackground, editor->parentWidget());
    // Centred in the 375 x 180 frame: (375 - 185) / 2 = 95 and (180 - 100) / 2 = 40.
    EXPECT_EQ(QPoint(95, 40), editor->pos());
    EXPECT_FALSE(panel->effectParamBackground->isVisible());

    // Back to a plain type: the editor goes and the knobs are named again.
    QPointer<QWidget> gone = editor;
    ASSERT_TRUE(kit.fromInstrument(kChorusType, 0, 0, 1));
    ASSERT_TRUE(waitFor([&] { return panel->addOnEditorWidget() == nullptr; }));
    // QPointer turns null when its object is destroyed, so this shows the editor was deleted and
    // not merely taken out of the panel.
    EXPECT_FALSE(gone);
    EXPECT_TRUE(panel->effectParamBackground->isVisible());
}

TEST_F(MultiEffectOnline, ChorusTypesOutsideTheRangeFromTheModelLeaveThePageInKnobMode)
{
    host().install(kFlanger, {2}, QSize(185, 100));
    kit.write(kChorusType, 0, 0, 1);
    auto* page = kit.open<MultiCommonEffect>(0, 0);
    EffectParamChorus* panel = page->chorusParam();
    const int maximum = panel->effectType->maximum();
    // The limit comes from the selector itself, so the value stays too large if the list of types
    // grows.
    kit.write(kChorusType, 0, 0, maximum + 5);
    kit.settle();
    EXPECT_LE(kit.editorValue(kChorusType, 0, 0), maximum);
    page->effectSelect(static_cast<EffectSelect>(42));
    EXPECT_EQ(page->chorusParam(), page->stackEffectParam->currentWidget());
    EXPECT_EQ(nullptr, panel->addOnEditorWidget());
}

TEST_F(MultiEffectOnline, RendersInKnobModeAndWithAFixtureEditorInVoiceAndMultiMode)
{
    host().install(kFlanger, {2}, QSize(185, 100));
    for (const bool voice : {true, false})
    {
        for (const bool embedded : {false, true})
        {
            // Written before the page opens, so each of the four rounds starts with its type in
            // place.
            kit.write(kChorusType, 0, 0, embedded ? 16 : 1);
            auto* page = kit.open<ModeShownMulti>(0, 0);
            page->showAs(voice);
            EffectParamChorus* panel = page->chorusParam();
            // One condition serves both cases: with knobs it holds while there is no editor, with
            // type 16 it waits for one.
            ASSERT_TRUE(waitFor([&] { return (panel->addOnEditorWidget() != nullptr) == embedded; }));
            const QString name = QStringLiteral("effect_multi_common_%1_%2")
                                     .arg(embedded ? QStringLiteral("editor") : QStringLiteral("knobs"),
                                          voice ? QStringLiteral("voice") : QStringLiteral("multi"));
            const QString path = kit.render(page, name);
            ASSERT_FALSE(path.isEmpty());
            EXPECT_TRUE(QFile::exists(path));
            EXPECT_EQ(voice, page->insertionEffectSwBackground->isHidden());
        }
    }
}

} // namespace EffectPagesOnlineTest
