/*
 * Tests the edit controller from both sides: edits that it passes on to the host's handler, and
 * parameter queries that a host makes on it. RecordingHandler and TenthsParameter write each call
 * of interest to a log as text, so a test can compare content and order in one step. The fixture
 * builds a controller with two parameters, initializes it without a host context and gives it the
 * handler. The last test checks ParameterContainer on its own.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vst3lite/EditController.h"

namespace edit_controller_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Plays the host's side of editing: every call becomes one line in log and is answered with
// kResultOk.
class RecordingHandler : public FObject, public IComponentHandler
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        VST3LITE_QUERY_INTERFACE(iid, obj, IComponentHandler)
        return FObject::queryInterface(iid, obj);
    }
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API beginEdit(ParamID id) override { return record("begin " + std::to_string(id)); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        // std::to_string prints a double with six decimals, so 0.25 is logged as "0.250000".
        return record("perform " + std::to_string(id) + " " + std::to_string(value));
    }
    tresult PLUGIN_API endEdit(ParamID id) override { return record("end " + std::to_string(id)); }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        return record("restart " + std::to_string(flags));
    }

    std::vector<std::string> log;

private:
    tresult record(std::string entry)
    {
        log.push_back(std::move(entry));
        return kResultOk;
    }
};

// A parameter that shows and reads its value in tenths, and records that it was asked.
class TenthsParameter : public Parameter
{
public:
    // Keeps a reference to the log, which must therefore outlive the parameter. Through the
    // reference the const methods below can still add lines.
    TenthsParameter(std::vector<std::string>& log) : Parameter(u"Cutoff 1", 50053000), m_log(log) {}
    void toString(ParamValue valueNormalized, String128 string) const override
    {
        m_log.push_back("toString");
        // Adding 0.5 before the cut rounds to the nearest tenth: 0.7 gives 7.5 and then 7. Without
        // it a product just under 7 would show as 6.
        const std::string text = std::to_string(int(valueNormalized * 10 + 0.5));
        utf8ToUtf16(text.c_str(), string, 128);
    }
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override
    {
        m_log.push_back("fromString");
        const std::string text = utf16ToUtf8(string);
        // Checked before std::stoi, which would read "3x" as 3 and throw on a text without digits.
        // A failed conversion to UTF-8 also arrives here as an empty text.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        // Undoes the scaling of toString: "3" becomes 0.3.
        valueNormalized = std::stoi(text) / 10.0;
        return true;
    }

private:
    std::vector<std::string>& m_log;
};

class TestController : public EditController
{
public:
    // The order of these calls fixes the indices: 50012000 gets index 0 and 50053000 index 1. The
    // first has default 0.5 and unit 2, which the tests read back.
    explicit TestController(std::vector<std::string>& parameterLog)
    {
        parameters.addParameter(u"Volume 1", nullptr, 0, 0.5, ParameterInfo::kCanAutomate, 50012000, 2);
        parameters.addParameter(new TenthsParameter(parameterLog));
    }
};

class EditControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controller = new TestController(parameterLog);
        handler = new RecordingHandler;
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        ASSERT_EQ(controller->setComponentHandler(handler), kResultOk);
    }
    void TearDown() override
    {
        // TerminateDropsParametersAndHandler has already called terminate, so there this is a
        // second call, which has to be harmless.
        controller->terminate();
        controller->release();
        // The fixture's own reference goes last, after the controller has let go of the handler.
        handler->release();
    }

    // Declared here and not in the controller, so that it exists before the parameters and after
    // them.
    std::vector<std::string> parameterLog;
    TestController* controller = nullptr;
    RecordingHandler* handler = nullptr;
};

TEST_F(EditControllerTest, EditsReachTheHandlerInOrder)
{
    EXPECT_EQ(controller->beginEdit(50012000), kResultOk);
    EXPECT_EQ(controller->performEdit(50012000, 0.25), kResultOk);
    EXPECT_EQ(controller->endEdit(50012000), kResultOk);
    EXPECT_EQ(controller->restartComponent(kLatencyChanged), kResultOk);
    // One comparison covers number, order and arguments of the calls; kLatencyChanged appears as
    // its value, 8.
    EXPECT_EQ(handler->log, (std::vector<std::string>{"begin 50012000", "perform 50012000 0.250000",
                                                      "end 50012000", "restart 8"}));
}

TEST_F(EditControllerTest, WithoutAHandlerEditsAnswerFalse)
{
    // A null handler is accepted and removes the current one; the calls after it then fail without
    // reaching the old handler.
    EXPECT_EQ(controller->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(controller->beginEdit(50012000), kResultFalse);
    EXPECT_EQ(controller->restartComponent(8), kResultFalse);
    EXPECT_TRUE(handler->log.empty());
}

TEST_F(EditControllerTest, SetParamNormalizedStoresTheValue)
{
    // Calls go through the interface, as a host would make them.
    IEditController* host = controller;
    EXPECT_EQ(host->getParamNormalized(50012000), 0.5);
    EXPECT_EQ(host->setParamNormalized(50012000, 0.75), kResultOk);
    EXPECT_EQ(host->getParamNormalized(50012000), 0.75);
    // A value above the range is no error: 1.5 is stored as 1.0 and the call still succeeds. Only
    // the unknown ID below is refused.
    EXPECT_EQ(host->setParamNormalized(50012000, 1.5), kResultOk);
    EXPECT_EQ(host->getParamNormalized(50012000), 1.0);
    EXPECT_EQ(host->setParamNormalized(12345, 0.5), kResultFalse);
    EXPECT_TRUE(handler->log.empty()); // storing a value tells the host nothing
}

TEST_F(EditControllerTest, ParameterInfoKeepsTheCreationOrder)
{
    IEditController* host = controller;
    ASSERT_EQ(host->getParameterCount(), 2);
    ParameterInfo info{};
    ASSERT_EQ(host->getParameterInfo(0, info), kResultOk);
    EXPECT_EQ(info.id, 50012000u);
    EXPECT_EQ(std::u16string(info.title), u"Volume 1");
    EXPECT_EQ(info.unitId, 2);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    EXPECT_EQ(info.defaultNormalizedValue, 0.5);
    ASSERT_EQ(host->getParameterInfo(1, info), kResultOk);
    EXPECT_EQ(info.id, 50053000u);
    // With two parameters the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(host->getParameterInfo(2, info), kResultFalse);
}

TEST_F(EditControllerTest, StringConversionsReachTheParameter)
{
    IEditController* host = controller;
    String128 text{};
    ASSERT_EQ(host->getParamStringByValue(50053000, 0.7, text), kResultOk);
    EXPECT_EQ(std::u16string(text), u"7");
    ParamValue value = -1;
    TChar input[] = u"3";
    ASSERT_EQ(host->getParamValueByString(50053000, input, value), kResultOk);
    EXPECT_DOUBLE_EQ(value, 0.3);
    TChar bad[] = u"3x";
    EXPECT_EQ(host->getParamValueByString(50053000, bad, value), kResultFalse);
    // The refused "3x" is logged too, which shows that the parameter itself rejected it.
    EXPECT_EQ(parameterLog, (std::vector<std::string>{"toString", "fromString", "fromString"}));
    EXPECT_EQ(host->getParamStringByValue(99, 0.5, text), kResultFalse);

    // The plain parameter shows its value with four decimals.
    ASSERT_EQ(host->getParamStringByValue(50012000, 0.25, text), kResultOk);
    EXPECT_EQ(std::u16string(text), u"0.2500");
}

TEST_F(EditControllerTest, TerminateDropsParametersAndHandler)
{
    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 0);
    EXPECT_EQ(controller->getComponentHandler(), nullptr);
    // The one reference left is the fixture's, so the controller has given back its own.
    EXPECT_EQ(handler->getRefCount(), 1u);
}

TEST(ParameterContainerTest, DuplicateIdIsRefused)
{
    ParameterContainer container;
    ASSERT_NE(container.addParameter(u"A", nullptr, 0, 0, 0, 1), nullptr);
    // The ID alone decides: a different title doesn't help. The first parameter stays in place, as
    // the count and the title show.
    EXPECT_EQ(container.addParameter(u"B", nullptr, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(container.getParameterCount(), 1);
    // getParameter looks up by ID, here 1; the parameter's index would be 0.
    EXPECT_EQ(std::u16string(container.getParameter(1)->getInfo().title), u"A");
}

} // namespace
} // namespace edit_controller_test
