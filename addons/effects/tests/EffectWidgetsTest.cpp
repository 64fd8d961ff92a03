// The editor widgets of the wahs and the compressor: meter scaling, the device slots each effect listens to,
// the compressor's meter restart, meter words reaching the panels' meters, and the instrument's own texts
// once bound. A product memory API double stands for the instrument's model.
#include <gtest/gtest.h>

#include "R7QTestSupport.h"
#include "effectframework/JVuBuffer.h"
#include "effectframeworkqt/PvxEditorIEditorExtensions.h"
#include "pvxcomp376/Comp376Tables.h"
#include "pvxcomp376/PvxComp376Editor.h"
#include "pvxwah/PvxWahEditors.h"

namespace effect_widgets_test
{

using r7q_test_support::BlockMemAPIHolder;

template <class Widget> using VoiceBinding = PvxInsertionEditorIEditorExtensionsWithMeter<Widget>;

constexpr const char* kVoiceTable = "FCkVoiceInsertionBlockParam16";

// Builds an editor bound to the memory API double. The widget keeps working with the API after
// this returns, so each test declares its holder first and thereby destroys it last.
template <class Widget> std::unique_ptr<VoiceBinding<Widget>> bound(BlockMemAPIHolder& api)
{
    // The block has to exist before EX_postInitialize binds the widget to its parameters and
    // meter.
    api->addBlock(QString::fromLatin1(kVoiceTable), 100, 3, QStringLiteral("FCkVoiceInsertionBlockMeter"),
                  101);
    auto widget = std::make_unique<VoiceBinding<Widget>>(nullptr, nullptr, Qt::WindowFlags(),
                                                         PvxEditor::kVoiceInsertion);
    widget->EX_postInitialize(api.api);
    // Traffic from the binding itself is dropped, so a test sees only the events it causes.
    api->clearLog();
    return widget;
}

QString slotAddress(int slot)
{
    // Slots count from 0 but the parameter names from 1, so slot 4 is
    // FCkVoiceInsertionBlockParam16/kParameter5.
    return QStringLiteral("%1/kParameter%2").arg(QLatin1String(kVoiceTable)).arg(slot + 1);
}

TEST(EffectMeterScale, WahsShowEightStepsAndTheCompressorThirtyOne)
{
    PvxWahTouchEditor touch(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    PvxWahPedalEditor pedal(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kADInsertion);
    PvxComp376Editor comp(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kMasterEffect);
    // A level is shown at the middle of its step, (level + 0.5) / steps: the wahs give 0.5 / 8 =
    // 0.0625 for level 0, the compressor 30.5 / 31 = 0.98387 for level 30. Levels from the step
    // count upwards give 1, and negative ones give 0.
    const struct
    {
        PvxEditor* widget;
        int level;
        float expected;
    } cases[] = {
        {&touch, 0, 0.0625f}, {&touch, 7, 0.9375f},     {&touch, 8, 1.0f},       {&pedal, 127, 1.0f},
        {&pedal, -1, 0.0f},   {&comp, 0, 0.016129032f}, {&comp, 30, 0.9838709f}, {&comp, 31, 1.0f},
        {&comp, 127, 1.0f},   {&comp, -1, 0.0f},        {&comp, -20, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.widget->R7QMeterToKVPMeter(c.level), c.expected, 1e-6f)
            << c.widget->metaObject()->className() << " " << c.level;
}

TEST(EffectWidgets, EachEffectListensToItsOwnDeviceSlots)
{
    PvxWahTouchEditor touch(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    PvxWahAutoEditor autoWah(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    PvxWahPedalEditor pedal(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    PvxComp376Editor comp(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    // The pedal's indexes lie one below its slots, and the touch wah's index 8 comes from slot 10,
    // not 8.
    const struct
    {
        PvxEditor* widget;
        int slot;
        // The two directions report a missing partner differently: slot to index gives -2, index
        // to slot gives -1 as checked below.
        long index; // -2: none
    } cases[] = {{&touch, 10, 8}, {&touch, 8, -2}, {&touch, 0, 0}, {&autoWah, 7, 7}, {&autoWah, 10, -2},
                 {&pedal, 0, -2}, {&pedal, 1, 0},  {&pedal, 7, 6}, {&comp, 5, 5},    {&comp, 6, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.widget->parameterStorage()->R7QIndexToKVPIndex(c.slot), c.index)
            << c.widget->metaObject()->className() << " slot " << c.slot;
    EXPECT_EQ(touch.parameterStorage()->KVPIndexToR7QIndex(9), -1); // "Midi" is the editor's own
    EXPECT_EQ(pedal.parameterStorage()->KVPIndexToR7QIndex(7), -1);
    EXPECT_EQ(comp.parameterStorage()->KVPIndexToR7QIndex(6), -1);
}

TEST(EffectWidgets, ThePedalWahIgnoresDeviceSlotZero)
{
    BlockMemAPIHolder api;
    auto widget = bound<PvxWahPedalEditor>(api);
    // All eight values are remembered, so a slot 0 write that lands on any parameter is noticed,
    // not just one on "Bottom".
    std::vector<float> before;
    for (long i = 0; i < 8; ++i)
        before.push_back(widget->effect()->DoGetParameter(i));
    api->setFromInstrument(slotAddress(0), 99);
    for (long i = 0; i < 8; ++i)
        EXPECT_EQ(widget->effect()->DoGetParameter(i), before[static_cast<std::size_t>(i)]) << i;
    // Slot 1 is "Bottom".
    api->setFromInstrument(slotAddress(1), 99);
    // The effect's value is scaled to 0 .. 1, so device value 99 arrives as 99 / 127, about 0.78.
    // This also shows that the silence after slot 0 wasn't a dead binding.
    EXPECT_FLOAT_EQ(widget->effect()->DoGetParameter(0), 99.0f / 127.0f);
}

TEST(EffectWidgets, TheTouchWahsAttackListensToSlotTen)
{
    BlockMemAPIHolder api;
    auto widget = bound<PvxWahTouchEditor>(api);
    // Bound, "Attack" takes the device's range 0 .. 127, so its JLib value is the device value.
    api->setFromInstrument(slotAddress(10), 69);
    EXPECT_FLOAT_EQ(widget->parameterStorage()->GetJLibValue(8), 69.0f);
    // Slot 8 has the same number as the parameter's index. Writing a different value there shows
    // that the two aren't mixed up.
    api->setFromInstrument(slotAddress(8), 5);
    EXPECT_FLOAT_EQ(widget->parameterStorage()->GetJLibValue(8), 69.0f);
}

TEST(EffectWidgets, TheCompressorRestartsItsMeterWhenTheDevicesMeterSettingChanges)
{
    BlockMemAPIHolder api;
    auto widget = bound<PvxComp376Editor>(api);
    int starts = 0;
    // Connected after binding, so a start signalled during the setup isn't counted.
    QObject::connect(widget.get(), &PvxEditor::startMeter, [&starts] { ++starts; });
    // A change of another bound slot must not restart the meter.
    api->setFromInstrument(slotAddress(4), 1);
    EXPECT_EQ(starts, 0) << "another slot";
    api->setFromInstrument(slotAddress(5), 1);
    EXPECT_EQ(starts, 1) << "the \"Meter\" slot";
    // The setting itself has to reach the parameter as well as trigger the restart.
    EXPECT_FLOAT_EQ(widget->parameterStorage()->GetJLibValue(5), 1.0f);
}

TEST(EffectWidgets, AMeterWordFeedsBothCompressorMetersAndTheWahsLed)
{
    PvxComp376Editor comp(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    // The low byte feeds the first channel and the high byte the second: 0x05 gives 5.5 / 31 and
    // 0x1E, which is 30, gives 30.5 / 31.
    QMetaObject::invokeMethod(&comp, "meterChanged", Q_ARG(int, 0x1E05)); // 5 and 30
    JVuBuffer* buffer = nullptr;
    ASSERT_TRUE(comp.effect()->GetEffectProperty(3, &buffer));
    ASSERT_EQ(buffer->GetNumVuChannels(), 2);
    EXPECT_NEAR(buffer->GetValue(0), 5.5f / 31.0f, 1e-6f);
    EXPECT_NEAR(buffer->GetValue(1), 30.5f / 31.0f, 1e-6f);

    PvxWahAutoEditor wah(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    // The wah has one channel and reads the low byte: 3 gives 3.5 / 8 = 0.4375, and the 0x7F above
    // it has no effect.
    QMetaObject::invokeMethod(&wah, "meterChanged", Q_ARG(int, 0x7F03));
    ASSERT_TRUE(wah.effect()->GetEffectProperty(3, &buffer));
    ASSERT_EQ(buffer->GetNumVuChannels(), 1);
    EXPECT_FLOAT_EQ(buffer->GetValue(0), 3.5f / 8.0f);
}

TEST(EffectWidgets, BoundValueTextsAreTheInstrumentsOwn)
{
    BlockMemAPIHolder api;
    auto widget = bound<PvxWahTouchEditor>(api);
    char text[256];
    // "Reso." is a device parameter: the memory API's text ("v<value>" in the double).
    widget->parameterStorage()->JLibToDisplay(3, 40.0f, text, 255);
    EXPECT_STREQ(text, "v40");
    // "Midi" is the editor's own: its item text.
    widget->parameterStorage()->JLibToDisplay(9, 11.0f, text, 255);
    EXPECT_STREQ(text, "Expression");

    PvxWahTouchEditor unbound(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    // The same parameter and value as above, so the binding alone accounts for the different text.
    unbound.parameterStorage()->JLibToDisplay(3, 40.0f, text, 255);
    EXPECT_STREQ(text, "-12.0") << "unbound, the effect's own formatter";
}

TEST(EffectWidgets, AnEditOnTheCompressorPanelGoesToItsSlot)
{
    BlockMemAPIHolder api;
    auto widget = bound<PvxComp376Editor>(api);
    // "Release time" (index 4, slot 4), bound to the device range 0 .. 127: the middle is item 64.
    widget->wrapper().KVP_SetEffectParameter(4, 0.5f);
    const std::vector<std::string> sets = api->events("set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], "set FCkVoiceInsertionBlockParam16/kParameter5=64");
    // "Midi " is the editor's own: nothing is sent.
    widget->wrapper().KVP_SetEffectParameter(6, 0.5f);
    // The log isn't cleared in between, so a size still at 1 means the second edit added nothing.
    EXPECT_EQ(api->events("set").size(), 1u);
}

} // namespace effect_widgets_test
