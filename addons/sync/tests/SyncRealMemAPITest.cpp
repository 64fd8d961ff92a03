// The initialise dialogs over the editor's own memory API (the core and its factory content behind it, no
// instrument): the listed templates, the part's voice-type notifier, and pieces bound to no parameter.
#include <gtest/gtest.h>

#include "SyncTestSupport.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "syncaddon/SyncInitIEditorExtensions.h"

namespace SyncRealMemAPITest
{

QAction* shortcutActionOf(QWidget& dialog, const char* keys)
{
    return SyncTestSupport::shortcutAction(&dialog, QString::fromLatin1(keys));
}

class SyncOverTheRealMemAPI : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = CAppServer::Instance();
        api = AddOnTesting::makeProductMemAPI();
    }
    static void TearDownTestSuite()
    {
        if (api)
            api->Release();
        api = nullptr;
        QCoreApplication::processEvents();
        if (server)
            server->release();
    }
    static inline R7QIMemAPI* api = nullptr;
    static inline CAppServer* server = nullptr;
};

TEST_F(SyncOverTheRealMemAPI, TheMixingDialogListsTheContentsTemplatesAndKeepsItsPiecesLocal)
{
    ASSERT_NE(api, nullptr);
    QMap<unsigned int, QString> templates;
    api->MAPI_getInitializeList(templates);
    SyncInitIEditorExtensions<InitMixing> dialog(nullptr, nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.EX_postInitialize(api);
    const QStringList labels = dialog.lstTemplate->labels().split(QLatin1Char(';'));
    // The factory content lists the instrument's initialise templates.
    EXPECT_FALSE(templates.isEmpty());
    ASSERT_EQ(labels.size(), 2 + templates.size());
    EXPECT_EQ(labels.mid(0, 2), (QStringList{QStringLiteral("Normal"), QStringLiteral("GM")}));
    int index = 2;
    for (auto it = templates.cbegin(); it != templates.cend(); ++it, ++index)
    {
        EXPECT_EQ(labels.at(index), it.value());
        EXPECT_EQ(dialog.templateKeys().value(index), it.key());
    }
    // The pieces are bound to no parameter: they keep their own states after the binding.
    EXPECT_FALSE(dialog.btnsPart->isConnected());
    dialog.btnsPart->setOn(false, 3);
    EXPECT_FALSE(dialog.btnsPart->states().at(3));

    // Start runs the memory API's initialisation of the chosen pieces and closes the dialog.
    dialog.show();
    dialog.btnStart->click();
    EXPECT_TRUE(dialog.isHidden());
}

TEST_F(SyncOverTheRealMemAPI, ThePartDialogFollowsThePartsVoiceType)
{
    ASSERT_NE(api, nullptr);
    const int part = api->MAPI_getIndParam(220, 9, 0, false, nullptr);
    const int type = api->MAPI_getIndParam(61, 2, static_cast<short>(part), false, nullptr);
    SyncInitIEditorExtensions<InitPart> dialog(nullptr, nullptr);
    dialog.EX_postInitialize(api);
    ASSERT_NE(dialog.voiceTypeNotifier(), nullptr);
    EXPECT_TRUE(dialog.voiceTypeNotifier()->isConnected());
    EXPECT_EQ(dialog.voiceType(), type);
    EXPECT_EQ(dialog.drumkeyBackground->isHidden(), type == 0);
    EXPECT_FALSE(dialog.btnStart->isHidden());
    EXPECT_FALSE(dialog.drumkeySelectKeyboard->isConnected());
    EXPECT_FALSE(dialog.btnsElement->isConnected());

    dialog.show();
    shortcutActionOf(dialog, "Return")->trigger();
    EXPECT_TRUE(dialog.isHidden());
}

} // namespace SyncRealMemAPITest
