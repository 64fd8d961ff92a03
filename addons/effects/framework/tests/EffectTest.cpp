/*
 * Drives one effect through its host-facing calls and checks what reaches the plug-in core, the
 * wrapper and the editor. Each test builds on a fixture that joins a probe effect to a recording
 * wrapper, both feeding plain lists that are compared with the expected order. A test usually
 * fills a parameter table, installs a core, clears the lists so the set-up entries drop out, and
 * then performs the calls under test. The numbers expected for parameters follow from the table in
 * the support code, where parameter i defaults to 10 * i on a range of 0 to 127.
 */
#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "effectframework/JEffect.h"

namespace effect_test
{

using namespace effect_framework_test_support;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

class Effect : public testing::Test
{
protected:
    // The log and the wrapper come before the effect because the effect is constructed with both
    // and must be destroyed before them.
    CallLog calls;
    RecordingWrapper wrapper;
    ProbeEffect effect{&wrapper, calls};

    // Disposes while the table is still alive, since members are destroyed only after this body
    // has run. After the dispose test this is a second DoDispose on the same effect.
    ~Effect() override { effect.DoDispose(); }

    void Fill(long count)
    {
        // The effect receives raw pointers into the table's rows and bank, so the fixture keeps
        // the table instead of a local variable.
        table = std::make_unique<ParameterTable>(count);
        effect.DoSetParameterStorage(new JParameterStorageBase, table->rows.data(), &table->bank, 1, count);
    }

    // Installing a core logs its own set-up calls, so tests that look only at later calls clear
    // the log afterwards.
    ProbeCore* InstallCore()
    {
        ProbeCore* core = new ProbeCore(&effect, calls);
        effect.DoSetPluginCore(core);
        return core;
    }

    long ProgramChanges() const { return std::count(calls.begin(), calls.end(), "ProgramChange"); }

    std::unique_ptr<ParameterTable> table;
};

TEST_F(Effect, ANewEffectAnswersItsInitialProperties)
{
    // Each variable starts at a value other than the expected one, so a call that returned true
    // without writing would be caught.
    double rate = 0.0;
    long size = 0;
    long latency = -1;
    bool bypass = true;
    EXPECT_TRUE(effect.GetEffectProperty(kKVP_PropertySampleRate, &rate));
    EXPECT_EQ(rate, 44100.0);
    EXPECT_TRUE(effect.GetEffectProperty(kKVP_PropertyBlockSize, &size));
    EXPECT_EQ(size, 1024);
    EXPECT_TRUE(effect.GetEffectProperty(kKVP_PropertyOutputLatencyFrame, &latency));
    EXPECT_EQ(latency, 0);
    EXPECT_TRUE(effect.GetEffectProperty(kKVP_PropertyBypass, &bypass));
    EXPECT_FALSE(bypass);
    JEffect* self = nullptr;
    EXPECT_TRUE(effect.GetEffectProperty(kKVP_PropertyEffect, &self));
    EXPECT_EQ(self, &effect);
    long unused = 0;
    for (long id : {7L, 8L, 12L, 13L, -1L})
        EXPECT_FALSE(effect.GetEffectProperty(id, &unused)) << "id " << id;
    // A null destination must be refused for each id from 0 to 12, including those answered above.
    for (long id = 0; id <= 12; ++id)
        EXPECT_FALSE(effect.GetEffectProperty(id, nullptr)) << "id " << id;
    EXPECT_FALSE(effect.SetEffectProperty(kKVP_PropertySampleRate, &rate));
}

// The report comes with the last index of a run 0, 1, 2, 3, 4; the check inside the loop proves
// that it does not come earlier.
TEST_F(Effect, AnUnbrokenRunOfEveryParameterEndsWithOneProgramChange)
{
    Fill(5);
    calls.clear();
    for (long i = 0; i < 5; ++i)
    {
        EXPECT_EQ(ProgramChanges(), 0) << "before parameter " << i;
        effect.DoSetParameter(i, 0.5f);
    }
    EXPECT_THAT(calls, ElementsAre("ProgramChange"));
}

TEST_F(Effect, ABrokenRunReportsNothingAndARestartAtZeroCounts)
{
    Fill(5);
    calls.clear();
    // The step from 1 to 3 breaks the run, so reaching the last index 4 reports nothing.
    for (long i : {0L, 1L, 3L, 4L})
        effect.DoSetParameter(i, 0.5f);
    EXPECT_EQ(ProgramChanges(), 0);
    // The second 0 abandons the run 0, 1, 2 and starts a new one, which goes through to 4 and
    // gives the single report.
    for (long i : {0L, 1L, 2L, 0L, 1L, 2L, 3L, 4L})
        effect.DoSetParameter(i, 0.5f);
    EXPECT_EQ(ProgramChanges(), 1);
}

// With one parameter, index 0 is both first and last, so each ordinary change would look like a
// full run.
TEST_F(Effect, ASingleParameterNeverReportsAProgramChange)
{
    Fill(1);
    calls.clear();
    effect.DoSetParameter(0, 0.1f);
    effect.DoSetParameter(0, 0.2f);
    EXPECT_EQ(ProgramChanges(), 0);
}

// The core hears of the program before its values, and the effect's own hook runs last, after the
// ProgramChange report.
TEST_F(Effect, LoadingAProgramTellsTheCoreSetsEveryValueThenReportsOnce)
{
    Fill(10);
    InstallCore();
    calls.clear();
    effect.DoSetProgram(0);
    EXPECT_THAT(
        calls, ElementsAreArray({"core SetProgram 0", "core SetParameter 0 0", "core SetParameter 1 10",
                                 "core SetParameter 2 20", "core SetParameter 3 30", "core SetParameter 4 40",
                                 "core SetParameter 5 50", "core SetParameter 6 60", "core SetParameter 7 70",
                                 "core SetParameter 8 80", "core SetParameter 9 90", "ProgramChange",
                                 "hook SetProgram 0"}));
}

TEST_F(Effect, TheSetUpOrderBringsTheCoreUpToDate)
{
    Fill(2);
    // The buffers are made before the core, so installing the core has to hand over parts that
    // already exist.
    effect.DoCreateVuBuffer(1);
    effect.DoCreateMidiEvent();
    calls.clear();
    ProbeCore* core = InstallCore();
    EXPECT_THAT(calls, ElementsAre("core SetVuBuffer", "core SetMidiEvent", "core SetChannels 1 1",
                                   "core SetSampleRate 44100", "core SetBlockSize 1024", "core Resume",
                                   "core SetProgram 0", "core SetParameter 0 0", "core SetParameter 1 10"));
    // This list was not cleared, so it also holds the storage, meter and MIDI notices from the
    // steps before the core.
    EXPECT_THAT(wrapper.editorProperties, ElementsAre(kKVP_PropertyParameterStorage, kKVP_PropertyVuBuffer,
                                                      kKVP_PropertyMidiEvent, kKVP_PropertyPluginCore));
    EXPECT_NE(core->Vu(), nullptr);
    EXPECT_NE(core->Midi(), nullptr);
}

// Itemized, boolean, direct and normalized setters must all arrive in the parameter's own range.
// Normalized 0.5 on 0 to 127 becomes 63.5, while item 2 and true arrive as 2 and 1.
TEST_F(Effect, TheCoreIsAlwaysGivenJLibValues)
{
    Fill(3);
    InstallCore();
    calls.clear();
    effect.SetParamItemizedValue(0, 2);
    effect.SetParamBoolValue(1, true);
    effect.SetParamJLibValue(2, 42.0f);
    effect.SetParamNormalizedValue(2, 0.5f);
    EXPECT_THAT(calls, ElementsAre("core SetParameter 0 2", "core SetParameter 1 1", "core SetParameter 2 42",
                                   "core SetParameter 2 63.5"));
}

// Reinstalling the same pointer must not take the replacement path, which deletes the held core
// and would leave the effect with a dead one.
TEST_F(Effect, InstallingTheHeldCoreAgainChangesNothing)
{
    Fill(2);
    ProbeCore* core = InstallCore();
    wrapper.editorProperties.clear();
    calls.clear();
    effect.DoSetPluginCore(core);
    effect.SetPluginCore(core);
    EXPECT_THAT(wrapper.editorProperties, IsEmpty());
    EXPECT_THAT(calls, IsEmpty());
}

TEST_F(Effect, ReplacingACoreDeletesTheOldOne)
{
    Fill(1);
    InstallCore();
    calls.clear();
    InstallCore();
    // The deletion has to come ahead of every call that sets up the new core.
    EXPECT_EQ(calls.front(), "core deleted");
}

TEST_F(Effect, ChannelCountsReachTheCoreOnlyWhenTheyChange)
{
    InstallCore();
    calls.clear();
    // One in and one out is what the core was given at installation, so this repeats the current
    // state.
    effect.SetChannels(1, 1);
    EXPECT_THAT(calls, IsEmpty());
    effect.SetChannels(2, 1);
    effect.SetChannels(2, 1);
    EXPECT_THAT(calls, ElementsAre("core SetChannels 2 1"));
}

TEST_F(Effect, SettingsGoToTheCoreAndToTheEditor)
{
    InstallCore();
    calls.clear();
    wrapper.editorProperties.clear();
    effect.SetSampleRate(48000.0);
    effect.SetBlockSize(256);
    effect.SetBypass(true);
    effect.StartProcess();
    // Latency adds neither a core call nor an editor notice to the lists below; it shows only when
    // the property is read back.
    effect.SetOutputLatencyFrame(64);
    EXPECT_THAT(calls, ElementsAre("core SetSampleRate 48000", "core SetBlockSize 256", "core Suspend",
                                   "core StartProcess"));
    EXPECT_THAT(wrapper.editorProperties, ElementsAre(kKVP_PropertySampleRate, kKVP_PropertyBlockSize,
                                                      kKVP_PropertyBypass, kKVP_PropertyStartProcess));
    long latency = 0;
    effect.GetEffectProperty(kKVP_PropertyOutputLatencyFrame, &latency);
    EXPECT_EQ(latency, 64);
}

TEST_F(Effect, ProcessingPassesTheOutputLatencyToTheMeterBuffer)
{
    effect.DoCreateVuBuffer(1);
    InstallCore();
    JVuBuffer* vu = nullptr;
    effect.GetEffectProperty(kKVP_PropertyVuBuffer, &vu);
    ASSERT_NE(vu, nullptr);
    effect.SetOutputLatencyFrame(300);
    // A block of zero frames carries the new latency to the meter buffer before a value is written
    // to it. The null audio pointers are fine because the probe core ignores them.
    effect.DoProcess(nullptr, nullptr, 0);
    vu->SetValue(0, 0.5f, 0);
    // The value waits 300 frames: after this block 300 - 256 = 44 remain, and the next block of
    // 256 uses them up.
    effect.DoProcess(nullptr, nullptr, 256);
    EXPECT_EQ(vu->GetValue(0), 0.0f) << "44 frames of latency are left";
    effect.DoProcess(nullptr, nullptr, 256);
    EXPECT_EQ(vu->GetValue(0), 0.5f);
    EXPECT_THAT(calls, Contains("core DoProcess 256"));
}

TEST_F(Effect, ADefinitionChangeIsToldToTheWrapperAndTheEditor)
{
    wrapper.editorProperties.clear();
    effect.ParameterInfoChanged(3);
    EXPECT_THAT(wrapper.parameterInfoChanges, ElementsAre(3));
    EXPECT_THAT(wrapper.editorProperties, ElementsAre(kKVP_PropertyParameterInfoChanged));
    KVP_TimeInfo info;
    // The 9 is a marker: reading 0 afterwards shows that the wrapper replaced the whole structure
    // rather than only setting word 13.
    info.words[0] = 9;
    EXPECT_TRUE(effect.GetEffectProperty(kKVP_PropertyTimeInfo, &info));
    EXPECT_EQ(info.words[0], 0);
    EXPECT_EQ(info.words[13], 2);
}

TEST_F(Effect, DisposeRunsTheHookThenReleasesEveryPartInOrder)
{
    Fill(1);
    effect.DoCreateVuBuffer(1);
    effect.DoCreateMidiEvent();
    InstallCore();
    calls.clear();
    wrapper.editorProperties.clear();
    effect.DoDispose();
    // The hook runs while the core still exists, so an override can still use it.
    EXPECT_THAT(calls, ElementsAre("Dispose", "core deleted"));
    EXPECT_THAT(wrapper.editorProperties, ElementsAre(kKVP_PropertyPluginCore, kKVP_PropertyParameterStorage,
                                                      kKVP_PropertyVuBuffer, kKVP_PropertyMidiEvent));
    JParameterStorageBase other;
    // Starts as a non-null pointer so that the null read back must have been written by the
    // effect.
    JParameterStorageBase* storage = &other;
    EXPECT_TRUE(effect.GetEffectProperty(kKVP_PropertyParameterStorage, &storage));
    EXPECT_EQ(storage, nullptr);
}

// Without a storage there is no program to load and no range to convert with, so setters leave the
// core alone and reads give 0.
TEST_F(Effect, ACoreInstalledBeforeAStorageGetsNoValuesAndNoValueReachesIt)
{
    InstallCore();
    EXPECT_THAT(calls, Not(Contains("core SetProgram 0")));
    calls.clear();
    effect.DoSetParameter(0, 0.5f);
    effect.SetParamNormalizedValue(1, 0.25f);
    EXPECT_THAT(calls, IsEmpty());
    EXPECT_EQ(effect.DoGetParameter(0), 0.0f);
}

TEST_F(Effect, ValuesSetFromOutsideLandInTheStorage)
{
    Fill(3);
    effect.DoSetParameter(2, 0.75f);
    EXPECT_EQ(effect.DoGetParameter(2), 0.75f);
    // Index 7 lies outside the three parameters: the write is dropped and the read gives 0.
    effect.DoSetParameter(7, 0.75f);
    EXPECT_EQ(effect.DoGetParameter(7), 0.0f);
}

} // namespace effect_test
