// The controller's parameters and units: ids, units and flags as the host sees them, values between host and
// editor, the text parsers, and the 17 units.

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "vst3lite/EditController.h"
#include "vst3lite/Streams.h"
#include "vstplugin/EditorParameter.h"
#include "vstplugin/VstR7qController.h"

namespace parameter_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugin_test_support;

std::string utf8(const TChar* text)
{
    return utf16ToUtf8(text);
}

class ParameterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeServer::Script script = scriptWithRanges();
        // The script has to be complete before start, which hands it to the fake server before the
        // bundle is loaded. The three texts show the value less 64: 64 is "+0", 127 is "+63" and 0
        // is "-64".
        script.values[kCutoff] = 64;
        script.texts[{kCutoff, 64}] = "+0";
        script.texts[{kCutoff, 127}] = "+63";
        script.texts[{kCutoff, 0}] = "-64";
        ASSERT_TRUE(plugin.start(script)) << plugin.error();
        controller = plugin.plugin.controller();
    }

    PluginOnTestHost plugin;
    IEditController* controller = nullptr;
};

struct InfoRow
{
    int32 index;
    ParamID id;
    const char* title;
    UnitID unit;
    int32 flags;
    int32 stepCount;
};

TEST_F(ParameterTest, The225ParametersRunOverThePartsWithTheEditFlagLast)
{
    // 16 parts of 14 parameters make 224, and the edit flag is one more. So index 14 is the first
    // of part 2 and 223 the last of part 16. A part's unit is its number plus one, because unit 1
    // is Common.
    ASSERT_EQ(controller->getParameterCount(), 225);
    for (const InfoRow& row :
         {InfoRow{0, 50012000, "Volume 1", 2, 1, 0}, InfoRow{1, 50013000, "Pan 1", 2, 1, 0},
          InfoRow{10, 15001000, "Asgn Func 1-1", 2, 1, 5}, InfoRow{13, 50057000, "Asgn Knob 1-2", 2, 1, 0},
          InfoRow{14, 50012001, "Volume 2", 3, 1, 0}, InfoRow{223, 50057015, "Asgn Knob 16-2", 17, 1, 0},
          InfoRow{224, 219005000, "", -1, 0, 1}})
    {
        SCOPED_TRACE(row.index);
        ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(row.index, info), kResultOk);
        EXPECT_EQ(info.id, row.id);
        EXPECT_EQ(utf8(info.title), row.title);
        EXPECT_EQ(utf8(info.units), "");
        EXPECT_EQ(info.unitId, row.unit);
        // Flag 1 is kCanAutomate in VST 3, so the edit flag, with 0, is not offered to the host
        // for automation.
        EXPECT_EQ(info.flags, row.flags);
        // A VST 3 step count is one less than the number of values: 5 for Asgn Func's 0 to 5 and 1
        // for an on/off value, while 0 means continuous.
        EXPECT_EQ(info.stepCount, row.stepCount);
    }
    ParameterInfo info{};
    EXPECT_EQ(controller->getParameterInfo(225, info), kResultFalse);
}

// An id is the element times 1000000, plus the index times 1000, plus the channel: 50057015 is 50,
// 57 and 15. The same parameter in another part differs in the channel alone, which counts from 0.
TEST_F(ParameterTest, EachParameterHasItsObserverWithElementIndexChannelAndMode)
{
    ASSERT_EQ(plugin.control->observerCount(), 225);
    struct Row
    {
        int index;
        std::uint32_t id;
        std::int32_t element, observedIndex, channel;
        VstIObserver::ParamModeType mode;
    };
    for (const Row& row : {Row{0, 50012000, 50, 12, 0, VstIObserver::kAlways},
                           Row{10, 15001000, 15, 1, 0, VstIObserver::kAlways},
                           Row{14, 50012001, 50, 12, 1, VstIObserver::kOutsideVoiceMode},
                           Row{223, 50057015, 50, 57, 15, VstIObserver::kOutsideVoiceMode},
                           Row{224, 219005000, 219, 5, 0, VstIObserver::kAlways}})
    {
        SCOPED_TRACE(row.index);
        const FakeServer::ObserverInfo info = plugin.control->observer(row.index);
        EXPECT_EQ(info.parameterId, row.id);
        EXPECT_EQ(info.element, row.element);
        EXPECT_EQ(info.index, row.observedIndex);
        EXPECT_EQ(info.channel, row.channel);
        EXPECT_EQ(info.mode, row.mode);
        EXPECT_TRUE(info.alive);
    }
}

TEST_F(ParameterTest, HostValuesBecomeEditorValuesOnlyWhenTheyChange)
{
    VstIControllerInterface* face = plugin.control->controller(0);
    ASSERT_NE(face, nullptr);
    // The server's value 64 of 0 to 127 was taken at start.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(kCutoff), 64.0 / 127.0);
    std::int32_t value = -1;
    // 63.5 + 0.5 truncated: the value held already.
    EXPECT_FALSE(face->isSetVSTValue(kCutoff, 0.5, value));
    // The output is overwritten even when the answer is false, here -1 with 0, so a caller must
    // look at the answer before using the value.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(face->isSetVSTValue(kCutoff, 1.0, value));
    EXPECT_EQ(value, 127);
    EXPECT_FALSE(face->isSetVSTValue(kCutoff, 1.0, value));
    EXPECT_TRUE(face->isSetVSTValue(kCutoff, 0.5, value));
    EXPECT_EQ(value, 64);
    EXPECT_FALSE(face->isSetVSTValue(12345678, 1.0, value));

    // The server sets 10 itself, so the host's 10/127 is the value already held and no change.
    // Nothing in this test may end in a call to the host, which would otherwise hear its own
    // values back.
    face->setVSTManageParameter(kVolume, 10);
    EXPECT_FALSE(face->isSetVSTValue(kVolume, 10.0 / 127.0, value));
    EXPECT_TRUE(plugin.host->componentHandler().calls().empty());
}

TEST_F(ParameterTest, EditorValuesReachTheHostOnlyWhenTheyChangeAndTheEditFlagOnlyWhenSet)
{
    plugin.control->fireValue(kCutoff, 64);
    plugin.control->fireValue(kEditFlag, 0);
    EXPECT_TRUE(plugin.host->componentHandler().calls().empty());

    // Three values are fired but two calls are expected: the cutoff goes from 64 to 0, the flag's
    // 1 passes, and its return to 0 is kept from the host.
    plugin.control->fireValue(kCutoff, 0);
    plugin.control->fireValue(kEditFlag, 1);
    plugin.control->fireValue(kEditFlag, 0);
    const std::vector<TestHost::ComponentHandler::Call> calls =
        plugin.host->componentHandler().calls("perform");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].id, kCutoff);
    EXPECT_DOUBLE_EQ(calls[0].value, 0.0);
    EXPECT_EQ(calls[1].id, kEditFlag);
    EXPECT_DOUBLE_EQ(calls[1].value, 1.0);
}

struct TextRow
{
    const char* name;
    ParamID id;
    const char16_t* text;
    bool parsed;
    double normalized;
};

// ParameterTest already derives from ::testing::Test, so the row comes in through
// WithParamInterface, without a second Test base.
class ParameterText : public ParameterTest, public ::testing::WithParamInterface<TextRow>
{
};

TEST_P(ParameterText, IsParsedByTheParametersParserWithItsOffset)
{
    const TextRow& row = GetParam();
    std::u16string text = row.text;
    // -1 lies outside 0 to 1, so a parser that reports success without writing a value fails the
    // check.
    ParamValue normalized = -1;
    const tresult result = controller->getParamValueByString(row.id, text.data(), normalized);
    EXPECT_EQ(result, row.parsed ? kResultOk : kResultFalse);
    if (row.parsed)
    {
        EXPECT_DOUBLE_EQ(normalized, row.normalized);
    }
}

// The cutoff adds 64 to the number: in "12a" the letter ends it, and 12 becomes 76, while "-65"
// becomes -1 and is out of range. Pan counts from 64: "l10" is 64 - 10 = 54, "C" is 64 and "r63"
// is 127. "L0" and "R0" are refused, the centre being written C, and "R64" would be 128. The slash
// in "L/1" comes just before 0 in ASCII, at the edge of the digits. Asgn Func and the edit flag
// refuse even a digit within their range.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParameterText,
    ::testing::Values(TextRow{"CutoffPlus63", kCutoff, u"+63", true, 1.0},
                      TextRow{"CutoffMinus64", kCutoff, u"-64", true, 0.0},
                      TextRow{"CutoffMinus65", kCutoff, u"-65", false, 0},
                      TextRow{"CutoffTrailingLetters", kCutoff, u"12a", true, 76.0 / 127.0},
                      TextRow{"CutoffLeadingBlank", kCutoff, u" 5", false, 0},
                      TextRow{"CutoffEmpty", kCutoff, u"", false, 0},
                      TextRow{"CutoffHugeNumber", kCutoff, u"4294967360", false, 0},
                      TextRow{"CutoffNotAscii", kCutoff, u"1\u00E9", false, 0},
                      TextRow{"VolumeNoOffset", kVolume, u"64", true, 64.0 / 127.0},
                      TextRow{"PanL64", kPan, u"L64", true, 0.0},
                      TextRow{"PanLowerL10", kPan, u"l10", true, 54.0 / 127.0},
                      TextRow{"PanCentre", kPan, u"C", true, 64.0 / 127.0},
                      TextRow{"PanR63", kPan, u"r63", true, 1.0}, TextRow{"PanL0", kPan, u"L0", false, 0},
                      TextRow{"PanR0", kPan, u"R0", false, 0}, TextRow{"PanR64", kPan, u"R64", false, 0},
                      TextRow{"PanX10", kPan, u"X10", false, 0}, TextRow{"PanLSlash", kPan, u"L/1", false, 0},
                      TextRow{"PanLOnly", kPan, u"L", false, 0},
                      TextRow{"AsgnFuncDigit", kAsgnFunc, u"1", false, 0},
                      TextRow{"EditFlagDigit", kEditFlag, u"1", false, 0}),
    [](const ::testing::TestParamInfo<TextRow>& info) { return info.param.name; });

// A host hands the controller the state its processor has just loaded: the parameters take the editor's
// values and the host, which has not read them since, is asked to read them again, so that it does not send
// the values from before the load back over the loaded document; asked at the timer's next tick, once the
// host's call has returned.
TEST_F(ParameterTest, AComponentStateGivesTheEditorsValuesAndAsksTheHostToReadThemAgain)
{
    // A changed copy of the running script, so that its ranges stay in it: the new 100 is still
    // divided by 127. The stream below is empty, so the values expected can come from the script
    // alone.
    FakeServer::Script script = plugin.control->script();
    script.values[kCutoff] = 100;
    script.values[kVolume] = 0;
    plugin.control->setScript(script);
    plugin.host->componentHandler().clear();

    MemoryStream state;
    EXPECT_EQ(controller->setComponentState(&state), kResultOk);
    // Read through the plug-in's own class, since getParamNormalized is how a host reads values,
    // and the request to read again depends on the host not having done so.
    auto* own = static_cast<VstR7qController*>(controller);
    EXPECT_DOUBLE_EQ(own->getParameter(kCutoff)->normalized(), 100.0 / 127);
    EXPECT_DOUBLE_EQ(own->getParameter(kVolume)->normalized(), 0.0);
    EXPECT_TRUE(plugin.host->componentHandler().calls().empty());
    plugin.host->pump(50);
    const std::vector<TestHost::ComponentHandler::Call> calls = plugin.host->componentHandler().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "restart");
    EXPECT_EQ(calls[0].flags, kParamValuesChanged);
}

TEST_F(ParameterTest, ValuesAreShownByTheServersTextsOrAsANumber)
{
    String128 text{};
    ASSERT_EQ(controller->getParamStringByValue(kCutoff, 0.5, text), kResultOk);
    EXPECT_EQ(utf8(text), "+0");
    ASSERT_EQ(controller->getParamStringByValue(kCutoff, 1.0, text), kResultOk);
    EXPECT_EQ(utf8(text), "+63");
    ASSERT_EQ(controller->getParamStringByValue(kCutoff, 0.0, text), kResultOk);
    EXPECT_EQ(utf8(text), "-64");
    ASSERT_EQ(controller->getParamStringByValue(kEditFlag, 1.0, text), kResultOk);
    // The script has no text for the edit flag, so the normalized value is printed with four
    // decimals. The 0.25 below shows that it is not first rounded to the flag's 0 or 1.
    EXPECT_EQ(utf8(text), "1.0000");
    ASSERT_EQ(controller->getParamStringByValue(kEditFlag, 0.25, text), kResultOk);
    EXPECT_EQ(utf8(text), "0.2500");
}

TEST_F(ParameterTest, SeventeenUnitsAndNoProgramLists)
{
    IPtr<IUnitInfo> units = queryAs<IUnitInfo>(controller);
    ASSERT_TRUE(units);
    EXPECT_EQ(units->getUnitCount(), 17);
    struct Row
    {
        int32 index;
        UnitID id;
        const char* name;
    };
    for (const Row& row :
         {Row{0, 1, "Common"}, Row{1, 2, "Part1 / Voice"}, Row{2, 3, "Part2"}, Row{16, 17, "Part16"}})
    {
        SCOPED_TRACE(row.index);
        UnitInfo info{};
        ASSERT_EQ(units->getUnitInfo(row.index, info), kResultOk);
        EXPECT_EQ(info.id, row.id);
        // Parent 0 is the root unit of VST 3. It is not among the 17, so the ids begin at 1, one
        // above the index.
        EXPECT_EQ(info.parentUnitId, 0);
        EXPECT_EQ(utf8(info.name), row.name);
        EXPECT_EQ(info.programListId, row.id);
    }
    UnitInfo untouched{};
    // The 99 shows that a refused index leaves the caller's struct as it was. The answer differs
    // from getParameterInfo, which gives kResultFalse past its end.
    untouched.id = 99;
    EXPECT_EQ(units->getUnitInfo(17, untouched), kInvalidArgument);
    EXPECT_EQ(units->getUnitInfo(-1, untouched), kInvalidArgument);
    EXPECT_EQ(untouched.id, 99);

    EXPECT_EQ(units->getProgramListCount(), 0);
    EXPECT_EQ(units->getSelectedUnit(), 0);
    ProgramListInfo list{};
    list.id = 7;
    // The answer is kResultOk although the count is 0, and the 7 stays in place, so success here
    // does not mean that a list was filled in.
    EXPECT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, 7);
    UnitID unit = 42;
    EXPECT_EQ(units->getUnitByBus(kEvent, kInput, 0, 0, unit), kResultOk);
    EXPECT_EQ(unit, 42);
}

} // namespace
} // namespace parameter_test
