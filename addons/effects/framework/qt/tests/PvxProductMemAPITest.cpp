// The test effect's window bound to the product memory API over the running core, as an effect page binds it:
// the block's named addresses resolve for the part and block it is assigned to, an edit reaches the model
// with an undo step, and the value texts are the model's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "R7QTestSupport.h"
#include "effectframeworkqt/PvxEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/AppServer.h"

namespace pvx_product_memapi_test
{

using namespace r7q_test_support;

// The touch wah's place in the insertion effect table.
constexpr int kTouchWah = 36;

class ProductMemAPI : public testing::Test
{
protected:
    using Window = PvxInsertionEditorIEditorExtensionsWithMeter<TestFxEditor>;

    static void SetUpTestSuite()
    {
        s_server = CAppServer::Instance();
        R7QFactory* factory = MemAPI_Factory();
        void* out = nullptr;
        if (factory->QueryInterface(IID_IMemAPI, &out) == 0)
            s_api = dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out));
        factory->Release();
    }
    static void TearDownTestSuite()
    {
        if (s_api != nullptr)
            s_api->Release();
        s_api = nullptr;
        if (s_server != nullptr)
            s_server->release();
    }
    void SetUp() override { ASSERT_NE(s_api, nullptr); }

    static R7QIMemAPI* s_api;
    static CAppServer* s_server;
};

R7QIMemAPI* ProductMemAPI::s_api = nullptr;
CAppServer* ProductMemAPI::s_server = nullptr;

TEST_F(ProductMemAPI, AnEditOnThePanelReachesTheModelWithOneUndoStep)
{
    Window window(nullptr, "fx", Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
    ASSERT_EQ(window.EX_postInitialize(s_api), 0);
    // The block's effect type, bound as an effect page binds its type selector, picks an effect whose first
    // parameter has a range.
    CSimpleNotifier* type = CSimpleNotifier::Create(
        *s_api, &window, QStringLiteral("FCkVoiceInsertionBlockParam16/kTypeIndex"), 0, nullptr);
    ASSERT_EQ(s_api->MAPI_assignServerPartBlock(&window, 0, 0), 0);
    type->setValue(kTouchWah);
    ASSERT_EQ(type->getValue(), kTouchWah);

    CSimpleNotifier* notifier = window.notifierAt(0);
    ASSERT_NE(notifier, nullptr);
    ASSERT_TRUE(notifier->memAPIReady()) << "the placeholder channel is resolved for the part";
    const int before =
        s_api->MAPI_getIndParam(notifier->element, notifier->param, notifier->channel, false, nullptr);
    const int max =
        s_api->MAPI_getIndParamMax(notifier->element, notifier->param, notifier->channel, nullptr);
    const int min =
        s_api->MAPI_getIndParamMin(notifier->element, notifier->param, notifier->channel, nullptr);
    ASSERT_LT(min, max);
    const int target = before < max ? before + 1 : before - 1;
    const int undoBefore = s_api->undoDepth(true);

    window.parameterNotifier(0, target);
    EXPECT_EQ(s_api->MAPI_getIndParam(notifier->element, notifier->param, notifier->channel, false, nullptr),
              target);
    EXPECT_EQ(s_api->undoDepth(true), undoBefore + 1);
    window.parameterNotifier(0, target);
    EXPECT_EQ(s_api->undoDepth(true), undoBefore + 1) << "the same value again sends nothing";

    EXPECT_FLOAT_EQ(window.storage()->GetJLibMinValue(0), static_cast<float>(min));
    EXPECT_FLOAT_EQ(window.storage()->GetJLibMaxValue(0), static_cast<float>(max));
    EXPECT_FLOAT_EQ(window.storage()->GetJLibValue(0), static_cast<float>(target)) << "reported back";

    std::string modelText;
    ASSERT_EQ(s_api->MAPI_getRawStringForValue(notifier->element, notifier->param, notifier->channel, target,
                                               &modelText),
              0);
    char shown[64];
    window.storage()->JLibToDisplay(0, static_cast<float>(target) + 0.5f, shown, 63);
    EXPECT_EQ(std::string(shown), modelText);
}

} // namespace pvx_product_memapi_test
