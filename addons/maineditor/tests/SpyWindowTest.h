#pragma once
// The main editor's window fixture: the main window on the spy memory API offline (no dialogs), made and
// post-initialised with the test kit's recording client services, the application server held meanwhile.
// Tests that derive from it add what they look at in their own SetUp after this one's; each test has a spy of
// its own, made in SetUp and released in TearDown.

#include <gtest/gtest.h>

#include <memory>

#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QQObject.h"

namespace MainEditorTesting
{

class SpyWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = CAppServer::Instance();
        api = new PagesTestSupport::SpyMemAPI();
        if (R7QQObject* editor = api->editorObject())
            editor->setShowDialogs(false);
        window.reset(new MainEditorIEditorExtensions(false, nullptr, &services, nullptr, nullptr, {}));
        window->EX_postInitialize(api);
        PagesTestSupport::settle();
    }
    void TearDown() override
    {
        window.reset();
        api->Release();
        PagesTestSupport::settle();
        server->release();
    }

    CAppServer* server = nullptr;
    PagesTestSupport::SpyMemAPI* api = nullptr;
    RecordingServices services;
    std::unique_ptr<MainEditorIEditorExtensions> window;
};

} // namespace MainEditorTesting
