// The road from an effect page to a modelled-effect editor through the real component host: the component
// loads the main editor add-on and a fixture add-on under the modelled flanger's class id with three editor
// entries; a chorus type 16 on the multi common effect page asks the host for entry 2, which the fixture
// makes, the host binds, and the panel embeds in its add-on frame.

#include <QApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

#include "GenericEditorTestSupport.h"
#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "effects/EffectParamSystem.h"
#include "effects/MultiCommonEffect.h"
#include "fixture/FixtureEditorAddOn.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "widgets/ValuePopup.h"

namespace EffectHostRoadTest
{

const QString kStagedAddOn =
    QStringLiteral(MAINEDITOR_ADDON_STAGE) + QStringLiteral("/libvst_tarnlow_mainEditor_addon.so");
const QUuid kMainEditorClass(QStringLiteral("{95304b36-33f5-4803-b8d7-8dffc9e2c22b}"));
const QString kFlangerClass = QStringLiteral("{0642d776-aa2e-4a3a-95d3-9f619a81186e}");

class EffectHostRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        tree = std::make_unique<GenericEditorTesting::AddOnTree>();
        tree->addFile(QStringLiteral("libvst_tarnlow_mainEditor_addon.so"), kStagedAddOn);
        // Entries 1 to 3: part insertion, chorus block, audio-input insertion; no menu item, reusable.
        QString entries;
        for (int entry = 1; entry <= 3; ++entry)
            entries +=
                GenericEditorTesting::entryLine(QString(), 2200, 2200 + entry, 0x0001, {}, 0, kFlangerClass);
        tree->addFixture(QStringLiteral("flanger.so"), entries);
        component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
        ASSERT_EQ(component->createMemAPI(), 0);
        api = dynamic_cast<R7QIMemAPI*>(component->memApi());
        ASSERT_NE(api, nullptr);
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        api->MAPI_setVSTConnectInterface(&connection);
        ASSERT_EQ(component->VST_MPConnect(), 0);
        propertyPage = new CompIPropertyPage(nullptr, IID_IUnknown, false);
        propertyPage->VST_SetObjects(component);
        host.window()->show();
        void* handle = reinterpret_cast<void*>(host.handle());
        const tagRECT rect{0, 0, 1014, 679};
        ASSERT_EQ(propertyPage->Activate(&handle, &rect, false), 0);
        QWidget* opened = nullptr;
        ASSERT_EQ(component->ui()->CS_isEditorOpened(kMainEditorClass, 1, &opened), 0);
        if (!opened)
            ASSERT_EQ(component->ui()->CS_openEditor(kMainEditorClass, 1, &opened, nullptr, true), 0);
        ASSERT_NE(opened, nullptr);
        opened->show();
        settle();
    }
    void TearDown() override
    {
        effectPage.reset();
        if (propertyPage)
        {
            propertyPage->Deactivate();
            propertyPage->Release();
        }
        if (api)
            api->MAPI_setVSTConnectInterface(nullptr);
        if (component)
            component->Release();
        QCoreApplication::processEvents();
        tree.reset();
        if (server)
            server->release();
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QTest::qWait(30);
        QCoreApplication::processEvents();
    }
    // The fixture's record (the main editor add-on keeps none).
    FixtureEditorCounters* flangerCounters() const
    {
        for (int index = 0; index < component->modules().size(); ++index)
            if (FixtureEditorCounters* counters = GenericEditorTesting::counters(component, index))
                return counters;
        return nullptr;
    }
    void setChorusType(EffectParamChorus* panel, int type)
    {
        (void)api->MAPI_setIndParam(panel->effectType->element, panel->effectType->param,
                                    panel->effectType->channel, type, api->MAPI_dirtyAllFlags(nullptr),
                                    IMemAPI::ePostUpdate);
    }

    std::unique_ptr<GenericEditorTesting::AddOnTree> tree;
    MainEditorTesting::HostConnection connection;
    TestSupport::FakeHostView host;
    CompIMPInitialise* component = nullptr;
    CompIPropertyPage* propertyPage = nullptr;
    R7QIMemAPI* api = nullptr;
    PagesTestSupport::FakePageHost pageHost;
    std::unique_ptr<MultiCommonEffect> effectPage;
    CAppServer* server = nullptr;
};

TEST_F(EffectHostRoad, AChorusType16OpensTheFlangersChorusEditorThroughTheHostAndEmbedsIt)
{
    ASSERT_NE(nullptr, api->MAPI_cs());
    FixtureEditorCounters* counters = flangerCounters();
    ASSERT_NE(nullptr, counters);
    effectPage = std::make_unique<MultiCommonEffect>(&pageHost);
    effectPage->initialize(api);
    effectPage->show();
    EffectParamChorus* panel = effectPage->chorusParam();
    setChorusType(panel, 1);
    settle();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(nullptr, panel->addOnEditorWidget());

    const int creates = counters->creates;
    setChorusType(panel, 16);
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return panel->addOnEditorWidget() != nullptr; }));
    QWidget* editor = panel->addOnEditorWidget();
    EXPECT_EQ(creates + 1, counters->creates);
    EXPECT_EQ(QStringLiteral("create 2"), counters->log.filter(QStringLiteral("create")).last());
    EXPECT_GE(counters->postInitializes, 1);
    EXPECT_EQ(panel->effectAddOnBackground, editor->parentWidget());
    EXPECT_FALSE(editor->isWindow());
    // The fixture's editor is 200 x 150: (375 - 200) / 2, (180 - 150) / 2.
    EXPECT_EQ(QPoint(87, 15), editor->pos());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(panel->effectParamBackground->isVisible());

    // The type evaluated again: the host hands back the open editor of the reusable entry, which stays.
    panel->typeChange();
    EXPECT_EQ(editor, panel->addOnEditorWidget());
    EXPECT_EQ(creates + 1, counters->creates);
    EXPECT_EQ(QPoint(87, 15), editor->pos());

    // The reverb shown instead: the chorus panel is hidden and its editor goes.
    QPointer<QWidget> gone = editor;
    effectPage->effectSelect(kEffectSelectReverb);
    settle();
    EXPECT_FALSE(gone);
    EXPECT_EQ(nullptr, panel->addOnEditorWidget());
}

} // namespace EffectHostRoadTest
