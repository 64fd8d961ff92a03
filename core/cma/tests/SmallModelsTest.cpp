// The wave, arpeggio, master, remote, kernel event and message models.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CmaTestSupport.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/KernelEventModel.h"
#include "cma/MasterParameterModel.h"
#include "cma/MessageModel.h"
#include "cma/RemoteParameterModel.h"
#include "cma/WaveParameterModel.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"

namespace small_models_test
{

namespace
{

// Reads one leaf and returns it, so the read can stand inside an EXPECT. T cannot be deduced and
// must be named by the caller to match the leaf's type. A failed get is recorded without ending
// the test; v starts at zero, so it is never compared uninitialized.
template <typename T, typename Array> T read(Array& array, unsigned short index)
{
    T v{};
    EXPECT_EQ(array.get(v, index, false), ModelSrv::ModelRes_Success);
    return v;
}

// ---------------------------------------------------------------------------------------------
// Wave

class WaveModelTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs against a model that
    // did not start. TearDown still runs in that case.
    void SetUp() override { ASSERT_EQ(model.startAsLocalServer("", true), ModelSrv::ModelRes_Success); }
    void TearDown() override { model.stop(true); }
    // Declared before the model, because the model is constructed with its address. Members are
    // destroyed in reverse order, so the manager also outlives the model.
    EvtSrv::EventPortManager manager;
    // One part, one element and one keybank, which makes 0 the only valid index in each dimension
    // and 1 the first index out of range.
    CMA::WaveParameterModel model{&manager, CMA::WaveformModelSpec{1, 1, 1}};
};

// Pins the smallest tree: the sums, the size of each parameter array and the order of the child
// names. An index past the end yields a null pointer, so callers must check the result of
// element() and keybank() before using it.
TEST_F(WaveModelTest, OnePartOneElementOneKeybank)
{
    EXPECT_EQ(model.getPartSum(), 1);
    EXPECT_EQ(model.getElementSum(), 1);
    EXPECT_EQ(model.getKeybankSum(), 1);
    ASSERT_NE(model.element(0, 0), nullptr);
    EXPECT_EQ(model.element(1, 0), nullptr);
    EXPECT_EQ(model.element(0, 0)->common.param16.getElementSum(), 2);
    auto* bank = model.keybank(0, 0, 0);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->param8.getElementSum(), 19);
    EXPECT_EQ(bank->param16.getElementSum(), 6);
    EXPECT_EQ(bank->param32.getElementSum(), 9);
    EXPECT_EQ(model.keybank(0, 0, 1), nullptr);
    std::vector<std::string> names;
    model.getChildNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"parts", "currentPart", "currentElement", "currentKeybank"}));
}

// The part and element selectors keep only the low eight bits: 300 - 256 = 44 and 257 - 256 = 1.
// The keybank selector is wider and keeps 300. None of them is checked against the model's size,
// since 44 is accepted although there is one part, and each setter still reports success.
TEST_F(WaveModelTest, SelectorsKeepTheirWidth)
{
    EXPECT_EQ(model.setCurrentPart(300), ModelSrv::ModelRes_Success);
    EXPECT_EQ(model.getCurrentPart(), 44);
    EXPECT_EQ(model.setCurrentElement(257), ModelSrv::ModelRes_Success);
    EXPECT_EQ(model.getCurrentElement(), 1);
    EXPECT_EQ(model.setCurrentKeybank(300), ModelSrv::ModelRes_Success);
    EXPECT_EQ(model.getCurrentKeybank(), 300);
}

// An out-of-range write is moved to the nearest limit of its own row and still returns success.
// Writing 0 to rows 2 and 5 stores 1, their lower limit, and writing 3 to row 11 stores 2, its
// upper limit.
TEST_F(WaveModelTest, KeybankValuesAreClampedToTheirRows)
{
    auto& bank = *model.keybank(0, 0, 0);
    ASSERT_EQ(bank.param8.set(0, 2, false), ModelSrv::ModelRes_Success); // VELOCITY LIMIT LOW
    EXPECT_EQ(read<unsigned char>(bank.param8, 2), 1);
    ASSERT_EQ(bank.param8.set(0, 5, false), ModelSrv::ModelRes_Success); // PAN
    EXPECT_EQ(read<unsigned char>(bank.param8, 5), 1);
    ASSERT_EQ(bank.param8.set(3, 11, false), ModelSrv::ModelRes_Success); // SAMPLE BLOCK COUNT
    EXPECT_EQ(read<unsigned char>(bank.param8, 11), 2);
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so this fails if the value
    // passes through a signed type on its way.
    ASSERT_EQ(bank.param32.set(4000000000u, 1, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(read<unsigned int>(bank.param32, 1), 4000000000u);
}

// Switching updates off makes parameter writes do nothing while they still return success, so a
// caller cannot tell from the result that the value was dropped. The current-part selector does
// not obey the switch and still moves to 3.
TEST_F(WaveModelTest, UpdateOffFreezesValuesButNotSelectors)
{
    auto& bank = *model.keybank(0, 0, 0);
    ASSERT_EQ(bank.param8.set(20, 0, false), ModelSrv::ModelRes_Success);
    model.enableUpdate(false);
    EXPECT_EQ(bank.param8.set(30, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(model.element(0, 0)->common.param16.set(9, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(read<unsigned char>(bank.param8, 0), 20);
    EXPECT_EQ(read<unsigned short>(model.element(0, 0)->common.param16, 0), 0);
    EXPECT_EQ(model.setCurrentPart(3), ModelSrv::ModelRes_Success);
    EXPECT_EQ(model.getCurrentPart(), 3);
    // Updates are still off, so initialize() is ignored for this leaf as well and the 20 written
    // earlier survives.
    model.initialize();
    EXPECT_EQ(read<unsigned char>(bank.param8, 0), 20);
}

// ---------------------------------------------------------------------------------------------
// Arpeggio

class ArpeggioModelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(model.startAsLocalServer("", true), ModelSrv::ModelRes_Success); }
    void TearDown() override { model.stop(true); }
    // Element 1 of the common flags holds the number of parts switched on. The model adjusts it
    // when a part switch really changes, so the tests compare it with the switches they set.
    unsigned char counter() { return read<unsigned char>(model.commonFlag.param8, 1); }
    unsigned char partSwitch(unsigned short p) { return read<unsigned char>(model.part(p).param8, 0); }
    // The ASSERT covers only the return code, which is success even when the model refuses the
    // switch. Callers have to read partSwitch() or counter() back to learn what happened.
    void setSwitch(unsigned short p, unsigned char v)
    {
        ASSERT_EQ(model.part(p).param8.set(v, 0, false), ModelSrv::ModelRes_Success);
    }

    EvtSrv::EventPortManager manager;
    CMA::ArpeggioParameterModel model{&manager};
};

// The first argument of initialize decides whether part 9 gets its own arpeggio number. With true
// it reads 3822 while the other parts read 615; with false part 9 reads 615 too.
TEST_F(ArpeggioModelTest, InitializeGivesTheInitialArpeggioState)
{
    model.initialize(true, true, true);
    EXPECT_EQ(read<unsigned short>(model.common.param16, 0), 90);
    EXPECT_EQ(counter(), 0);
    for (unsigned short p = 0; p < 16; ++p)
    {
        EXPECT_EQ(partSwitch(p), 0) << p;
        EXPECT_EQ(read<unsigned char>(model.part(p).param8, 2), p) << p; // MIDI Out Channel
        EXPECT_EQ(read<unsigned short>(model.part(p).param16, 0), p == 9 ? 3822 : 615) << p;
        EXPECT_EQ(read<unsigned short>(model.part(p).param16, 4), 0) << p;
        EXPECT_EQ(read<unsigned char>(model.partFlag(p).param8, 0), 0) << p;
        EXPECT_EQ(read<unsigned char>(model.partFlag(p).param8, 1), 1) << p;
    }
    EXPECT_EQ(read<unsigned char>(model.part(3).param8, 7), 127);
    EXPECT_EQ(read<unsigned char>(model.part(3).param8, 13), 3);
    // The channel is stored from zero and shown from one, so the stored 3 is named "4".
    EXPECT_STREQ(model.part(3).spec8.nameFromValue(2, 255, ModelSrv::StringFormat_Void, 3), "4");

    // Runs on the same model without a restart, so it also proves that a second initialize
    // replaces the 3822 left by the first.
    model.initialize(false, true, true);
    EXPECT_EQ(read<unsigned short>(model.part(9).param16, 0), 615);
}

// With the last argument false, the part flags and element 0 of the common flags keep their
// values. The counter lives in that same common array but is reset to 0 anyway, because the
// switches it counts are reset with the parts.
TEST_F(ArpeggioModelTest, InitializeWithoutFlagsKeepsThePartFlags)
{
    model.initialize(false, true, true);
    ASSERT_EQ(model.partFlag(5).param8.set(1, 0, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(model.commonFlag.param8.set(1, 0, false), ModelSrv::ModelRes_Success);
    setSwitch(0, 1);
    EXPECT_EQ(counter(), 1);
    model.initialize(false, true, false);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(read<unsigned char>(model.partFlag(5).param8, 0), 1);
    EXPECT_EQ(read<unsigned char>(model.commonFlag.param8, 0), 1);
}

// Traces the limit of four. With parts 0 to 3 on, the counter is 4 and part 4 is refused;
// switching part 2 off lowers it to 3, and the same request for part 4 then succeeds and brings it
// back to 4. Writing a switch the value it already has must not move the counter, or it would
// drift away from the real number of active parts.
TEST_F(ArpeggioModelTest, AtMostFourPartsSwitchOn)
{
    model.initialize(false, true, true);
    for (unsigned short p = 0; p < 4; ++p)
        setSwitch(p, 1);
    EXPECT_EQ(counter(), 4);
    setSwitch(4, 1);
    EXPECT_EQ(partSwitch(4), 0);
    EXPECT_EQ(counter(), 4);
    setSwitch(2, 0);
    EXPECT_EQ(counter(), 3);
    setSwitch(4, 1);
    EXPECT_EQ(partSwitch(4), 1);
    EXPECT_EQ(counter(), 4);
    setSwitch(4, 1); // already on: unchanged
    EXPECT_EQ(counter(), 4);
    setSwitch(7, 0); // already off: unchanged
    EXPECT_EQ(counter(), 4);
}

// Writes the counter by hand so that it disagrees with the switches. At 4, part 1 is refused
// although no part is on.
TEST_F(ArpeggioModelTest, CounterDecidesWhetherAPartMaySwitchOn)
{
    model.initialize(false, true, true);
    // The counter, not the switches themselves, decides whether one more part may switch on.
    ASSERT_EQ(model.commonFlag.param8.set(4, 1, false), ModelSrv::ModelRes_Success);
    setSwitch(1, 1);
    EXPECT_EQ(partSwitch(1), 0);
    // With 3 in the counter there is room for one more, so part 1 switches on and the counter
    // becomes 4 although a single switch is set. The model adds to the stored number and does not
    // recount the parts.
    ASSERT_EQ(model.commonFlag.param8.set(3, 1, false), ModelSrv::ModelRes_Success);
    setSwitch(1, 1);
    EXPECT_EQ(partSwitch(1), 1);
    EXPECT_EQ(counter(), 4);
}

// With updates off, the tempo-like write of 120 is dropped and 90 stays. The edit flag is checked
// separately: writing 5 returns success, yet the flag reads 1 and not 5.
TEST_F(ArpeggioModelTest, UpdateOffLeavesTheEditFlagAlone)
{
    model.initialize(false, true, true);
    model.enableUpdate(false);
    EXPECT_EQ(model.common.param16.set(120, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(read<unsigned short>(model.common.param16, 0), 90);
    EXPECT_EQ(model.editFlag.set(5, false), ModelSrv::ModelRes_Success);
    unsigned char flag = 0;
    ASSERT_EQ(model.editFlag.get(flag, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(flag, 1);
}

// ---------------------------------------------------------------------------------------------
// Master

class MasterModelTest : public ::testing::Test
{
protected:
    // The tests compare against initial values, so the model is initialized once the server runs.
    // Passing true forces every leaf to be written and reported, even where its value is
    // unchanged.
    void SetUp() override
    {
        ASSERT_EQ(model.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
        model.initialize(true);
    }
    void TearDown() override { model.stop(true); }
    unsigned char zone(unsigned short z, unsigned short i)
    {
        return read<unsigned char>(model.zoneNode(z).param8, i);
    }
    unsigned char common(unsigned short i) { return read<unsigned char>(model.common.param8, i); }

    EvtSrv::EventPortManager manager;
    // Four zones, so the zone indexes used below run from 0 to 3.
    CMA::MasterParameterModel model{&manager, CMA::MasterModelSpec{4}};
};

// Elements 1 and 2 are the ones that differ between zones: they are 1 in zone 0 and 0 in the
// others. The remaining elements checked here start out the same in all four zones.
TEST_F(MasterModelTest, OnlyTheFirstZoneSendsAfterInitialize)
{
    EXPECT_EQ(model.getZoneSum(), 4);
    EXPECT_EQ(zone(0, 1), 1);
    EXPECT_EQ(zone(0, 2), 1);
    for (unsigned short z = 1; z < 4; ++z)
    {
        EXPECT_EQ(zone(z, 1), 0) << z;
        EXPECT_EQ(zone(z, 2), 0) << z;
    }
    for (unsigned short z = 0; z < 4; ++z)
    {
        EXPECT_EQ(zone(z, 0), 0);
        EXPECT_EQ(zone(z, 5), 0);
        EXPECT_EQ(zone(z, 6), 127);
        EXPECT_EQ(zone(z, 7), 100);
        EXPECT_EQ(zone(z, 8), 64);
        EXPECT_EQ(zone(z, 31), 7);
        EXPECT_EQ(zone(z, 32), 10);
    }
    // Names are compared character by character, so the two blanks between the note letter and the
    // octave are part of the expected text.
    EXPECT_STREQ(model.zoneNode(0).spec8.nameFromValue(6, 255, ModelSrv::StringFormat_Void, 127), "G  8");
    EXPECT_STREQ(model.zoneNode(0).spec8.nameFromValue(8, 255, ModelSrv::StringFormat_Void, 64), "C");
}

TEST_F(MasterModelTest, CommonAfterInitialize)
{
    char name[21];
    ASSERT_EQ(model.common.nameLeaf.getText(name, false), ModelSrv::ModelRes_Success);
    EXPECT_STREQ(name, "Initialized Master");
    EXPECT_EQ(common(0), 0);
    EXPECT_EQ(common(1), 63);
    EXPECT_EQ(common(2), 0);
    EXPECT_EQ(common(3), 0);
    EXPECT_EQ(common(7), 1);
    EXPECT_STREQ(model.common.spec8.nameFromValue(0, 255, ModelSrv::StringFormat_Void, 0), "voice");
    // Another value stored from zero and displayed from one, here padded to three digits: 0 is
    // shown as "001".
    EXPECT_STREQ(model.common.spec8.nameFromValue(3, 255, ModelSrv::StringFormat_Void, 0), "001");
}

// This element accepts the list 0, 1, 3. A value outside it is refused and the old one stays,
// unlike a range, which would clamp 9 to the top. Stepping follows the list: inc goes from 1 to 3
// and then stays at 3, and dec goes back through 1 to 0.
TEST_F(MasterModelTest, ModeChangeTakesOnlyListedValues)
{
    ASSERT_EQ(model.common.param8.set(1, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(model.common.param8.set(2, 0, false), ModelSrv::ModelRes_Success); // refused, yet success
    EXPECT_EQ(common(0), 1);
    EXPECT_EQ(model.common.param8.set(9, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(common(0), 1);
    ASSERT_EQ(model.common.param8.inc(0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(common(0), 3);
    ASSERT_EQ(model.common.param8.inc(0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(common(0), 3);
    ASSERT_EQ(model.common.param8.dec(0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(common(0), 1);
    ASSERT_EQ(model.common.param8.dec(0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(common(0), 0);
}

// While updates are off, neither numbers nor text change and the subscriber hears nothing,
// although each set returns success. Repeating the same write after enabling updates stores 33 and
// produces exactly one report, so the dropped write was not queued for later.
TEST_F(MasterModelTest, UpdateOffFreezesEveryLeaf)
{
    CmaTest::UpdateLog<unsigned char> log;
    model.zoneNode(2).param8.subscribe(new CmaTest::RecordingUpdater<unsigned char>(log), false);
    model.enableUpdate(false);
    EXPECT_EQ(model.zoneNode(2).param8.set(33, 7, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(model.common.nameLeaf.setText("Other", false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(zone(2, 7), 100);
    EXPECT_TRUE(log.updates.empty());
    char name[21];
    ASSERT_EQ(model.common.nameLeaf.getText(name, false), ModelSrv::ModelRes_Success);
    EXPECT_STREQ(name, "Initialized Master");
    model.enableUpdate(true);
    EXPECT_EQ(model.zoneNode(2).param8.set(33, 7, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(zone(2, 7), 33);
    EXPECT_EQ(log.updates.size(), 1u);
}

// A zone has 33 leaves in this array. A forced initialize reports all 33 even though they already
// hold their initial values, while an unforced one reports only leaves whose value it changes.
TEST_F(MasterModelTest, ForcedInitializeReportsEveryLeafUnforcedOnlyChanges)
{
    CmaTest::UpdateLog<unsigned char> log;
    model.zoneNode(1).param8.subscribe(new CmaTest::RecordingUpdater<unsigned char>(log), false);
    model.initialize(true);
    EXPECT_EQ(log.updates.size(), 33u);
    log.clear();
    ASSERT_EQ(model.zoneNode(1).param8.set(5, 0, false), ModelSrv::ModelRes_Success);
    // Drops the report caused by writing 5, so that what follows counts only the work of
    // initialize(false). That is one entry, index 0 going back to value 0.
    log.clear();
    model.initialize(false);
    ASSERT_EQ(log.updates.size(), 1u);
    EXPECT_EQ(log.updates[0].first, 0);
    EXPECT_EQ(log.updates[0].second, 0);
}

// Saves the whole model in both formats and loads each into a separate model. The values written
// first differ from the initial ones, for example 77 where element 8 starts at 64, so a load that
// merely left initial values in place would be noticed.
TEST_F(MasterModelTest, WholeModelRoundTripsAsPayloadAndText)
{
    ASSERT_EQ(model.common.nameLeaf.setText("Stage Left", false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(model.common.param8.set(3, 0, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(model.zoneNode(3).param8.set(77, 8, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(model.zoneNode(2).param8.set(60, 5, false), ModelSrv::ModelRes_Success);

    EvtSrv::MemoryHolder payload(1024);
    ASSERT_EQ(model.serialize(payload, ModelSrv::ModelPartIndex_All), ModelSrv::ModelRes_Success);
    std::ostringstream text;
    ASSERT_EQ(model.serialize(text, ModelSrv::ModelPartIndex_All), ModelSrv::ModelRes_Success);

    // Form 0 loads the binary payload and form 1 the text. Each pass has its own manager and a new
    // copy, so nothing can carry over from the source model or from the previous pass. The form
    // number is printed on failure to tell the two apart.
    for (int form = 0; form < 2; ++form)
    {
        EvtSrv::EventPortManager otherManager;
        CMA::MasterParameterModel copy(&otherManager, CMA::MasterModelSpec{4});
        ASSERT_EQ(copy.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
        if (form == 0)
        {
            // Serializing leaves the holder positioned after the written data, so it is moved back
            // to the first byte behind the header before reading.
            ASSERT_EQ(payload.seek(EvtSrv::MemoryHolder::HeaderSize, 0), 0);
            EXPECT_EQ(copy.deserialize(payload, ModelSrv::ModelPartIndex_All, &copy, false),
                      ModelSrv::ModelRes_Success);
        }
        else
        {
            std::istringstream in(text.str());
            EXPECT_EQ(copy.deserialize(in, ModelSrv::ModelPartIndex_All, &copy, false),
                      ModelSrv::ModelRes_Success);
        }
        char name[21];
        ASSERT_EQ(copy.common.nameLeaf.getText(name, false), ModelSrv::ModelRes_Success);
        EXPECT_STREQ(name, "Stage Left") << form;
        for (unsigned short i = 0; i < 8; ++i)
            EXPECT_EQ(read<unsigned char>(copy.common.param8, i), common(i)) << form;
        for (unsigned short z = 0; z < 4; ++z)
        {
            for (unsigned short i = 0; i < 33; ++i)
            {
                EXPECT_EQ(read<unsigned char>(copy.zoneNode(z).param8, i), zone(z, i))
                    << form << " " << z << " " << i;
            }
        }
        // The fixture's TearDown stops only its own model, so the copy is stopped here, before it
        // and its manager go out of scope.
        copy.stop(true);
    }
}

// Checks that the switch of part 6 and the counter arrive together. After loading, the counter
// must be 1: a load that counted the part twice, or not at all, would shift the limit of four for
// later switches.
TEST_F(ArpeggioModelTest, WholeModelRoundTripsAsText)
{
    model.initialize(true, true, true);
    ASSERT_EQ(model.common.param8.set(4, 1, false), ModelSrv::ModelRes_Success); // "$'160"
    ASSERT_EQ(model.part(6).param8.set(2, 13, false), ModelSrv::ModelRes_Success);
    setSwitch(6, 1);
    std::ostringstream text;
    ASSERT_EQ(model.serialize(text, ModelSrv::ModelPartIndex_All), ModelSrv::ModelRes_Success);

    EvtSrv::EventPortManager otherManager;
    // The copy is started but not initialized by the test, and the later reads compare it with the
    // values saved from the source.
    CMA::ArpeggioParameterModel copy(&otherManager);
    ASSERT_EQ(copy.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
    std::istringstream in(text.str());
    EXPECT_EQ(copy.deserialize(in, ModelSrv::ModelPartIndex_All, &copy, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(read<unsigned char>(copy.common.param8, 1), 4);
    EXPECT_EQ(read<unsigned char>(copy.part(6).param8, 13), 2);
    EXPECT_EQ(read<unsigned char>(copy.part(6).param8, 0), 1);
    EXPECT_EQ(read<unsigned char>(copy.commonFlag.param8, 1), 1);
    EXPECT_EQ(read<unsigned short>(copy.part(9).param16, 0), 3822);
    EXPECT_EQ(read<unsigned short>(copy.common.param16, 0), 90);
    copy.stop(true);
}

// ---------------------------------------------------------------------------------------------
// Remote

TEST(RemoteModel, InitializeGivesTheInitTemplate)
{
    EvtSrv::EventPortManager manager;
    CMA::RemoteParameterModel model(&manager, CMA::RemoteModelSpec{12});
    ASSERT_EQ(model.startAsLocalServer("", true), ModelSrv::ModelRes_Success);
    model.initialize(true);
    EXPECT_EQ(model.getControllerSum(), 12);
    // The buffers have to hold the text and its terminator: "init template" is 13 characters and
    // needs 14 bytes, and the controller id "200000000" is 9 characters and needs 10.
    char templateName[14];
    char vsti[13];
    ASSERT_EQ(model.common.templateName.getText(templateName, false), ModelSrv::ModelRes_Success);
    ASSERT_EQ(model.common.vstiName.getText(vsti, false), ModelSrv::ModelRes_Success);
    EXPECT_STREQ(templateName, "init template");
    EXPECT_STREQ(vsti, "");
    EXPECT_EQ(read<unsigned char>(model.common.param8, 0), 0);
    EXPECT_STREQ(model.common.spec8.nameFromValue(0, 255, ModelSrv::StringFormat_Void, 0), "Remote");
    EXPECT_STREQ(model.common.spec8.nameFromValue(1, 255, ModelSrv::StringFormat_Void, 0), "normal");
    for (unsigned short c = 0; c < 12; ++c)
    {
        char name[16];
        char id[10];
        ASSERT_EQ(model.controller(c).parameterName.getText(name, false), ModelSrv::ModelRes_Success);
        ASSERT_EQ(model.controller(c).parameterId.getText(id, false), ModelSrv::ModelRes_Success);
        EXPECT_STREQ(name, "init");
        EXPECT_STREQ(id, "200000000");
        EXPECT_EQ(read<unsigned char>(model.controller(c).param8, 0), 0);
        EXPECT_EQ(read<unsigned char>(model.controller(c).param8, 1), 0);
    }
    // Values above 127 are clamped, not refused: 200 is stored as 127.
    ASSERT_EQ(model.controller(3).param8.set(200, 0, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(read<unsigned char>(model.controller(3).param8, 0), 127);
    model.stop(true);
}

// ---------------------------------------------------------------------------------------------
// Kernel event and message models

class CountingMessageReceiver : public CMA::MessageReceiver
{
public:
    using CMA::MessageReceiver::MessageReceiver;
    // Records every call in order, repeats included, so a test can see how many notifications
    // arrived and not just the last value.
    void updateMessageId(unsigned short id) override { ids.push_back(id); }
    std::vector<unsigned short> ids;
};

class CountingKernelReceiver : public CMA::KernelEventReceiver
{
public:
    using CMA::KernelEventReceiver::KernelEventReceiver;
    // Stores index and value as a pair, which lets the test check which switch was reported as
    // well as what it was set to.
    void param8Update(unsigned short index, unsigned char value) override { seen.emplace_back(index, value); }
    std::vector<std::pair<unsigned short, unsigned char>> seen;
};

// The switches hold 0 or 1, so a write of 5 ends up as 1 and a write of 0 stays 0.
TEST(KernelEventModel, SwitchesAreClampedToOnOff)
{
    EvtSrv::EventPortManager manager;
    CMA::KernelEventModelInterface server(&manager, true);
    ASSERT_NE(server.getModel(), nullptr);
    EXPECT_EQ(server.setParam8(0, 5), ModelSrv::ModelRes_Success);
    EXPECT_EQ(read<unsigned char>(server.getModel()->param8, 0), 1);
    EXPECT_EQ(server.setParam8(1, 0), ModelSrv::ModelRes_Success);
    EXPECT_EQ(read<unsigned char>(server.getModel()->param8, 1), 0);
}

// The second write repeats the same value and must still be reported, because the receiver treats
// writes as events and not as changes of state. Dropping equal values would lose the second one.
TEST(KernelEventModel, ReceiverHearsEverySwitchWrite)
{
    EvtSrv::EventPortManager manager;
    CMA::KernelEventModelInterface server(&manager, true);
    CountingKernelReceiver receiver(&manager);
    // The receiver shares the server's model object and has no copy of its own. That works because
    // both use the same manager and the server was created first.
    EXPECT_EQ(receiver.getModel(), server.getModel());
    EXPECT_EQ(server.setParam8(1, 1), ModelSrv::ModelRes_Success);
    EXPECT_EQ(server.setParam8(1, 1), ModelSrv::ModelRes_Success);
    ASSERT_EQ(receiver.seen.size(), 2u);
    EXPECT_EQ(receiver.seen[0].first, 1);
    EXPECT_EQ(receiver.seen[0].second, 1);
    EXPECT_STREQ(CMA::KernelEventModelName, "Model_KernelEvent");
}

// A receiver is connected by manager and model name. Sending the same id twice must deliver it
// twice, since a repeated message is a new event even though the stored id does not change.
TEST(MessageModel, EverySetReachesAReceiverOfTheSameName)
{
    EvtSrv::EventPortManager manager;
    CMA::MessageModelInterface server(&manager, CMA::BDA::ModelName, true);
    CountingMessageReceiver receiver(&manager, CMA::BDA::ModelName);
    EXPECT_EQ(receiver.getModel(), server.getModel());
    EXPECT_EQ(server.setId(7), ModelSrv::ModelRes_Success);
    EXPECT_EQ(server.setId(7), ModelSrv::ModelRes_Success);
    EXPECT_EQ(receiver.ids, (std::vector<unsigned short>{7, 7}));
}

// A client created when no server of that name exists still gets a usable model of its own, so
// setId works and 3 can be read back. A server created afterwards does not take that model over
// and starts with id 0.
TEST(MessageModel, ClientWithoutServerKeepsAPrivateModel)
{
    EvtSrv::EventPortManager manager;
    CMA::MessageModelInterface client(&manager, CMA::SMP::ModelName, false);
    ASSERT_NE(client.getModel(), nullptr);
    EXPECT_EQ(client.setId(3), ModelSrv::ModelRes_Success);
    unsigned short id = 0;
    ASSERT_EQ(client.getModel()->messageId.get(id, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(id, 3);
    CMA::MessageModelInterface server(&manager, CMA::SMP::ModelName, true);
    EXPECT_NE(server.getModel(), client.getModel());
    // Starts at 99 so that the expected 0 must come from the model and not from a variable that
    // get left untouched.
    unsigned short served = 99;
    ASSERT_EQ(server.getModel()->messageId.get(served, false), ModelSrv::ModelRes_Success);
    EXPECT_EQ(served, 0);
}

} // namespace

} // namespace small_models_test
