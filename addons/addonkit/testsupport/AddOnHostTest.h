#pragma once
// The component host of the add-ons' tests: the component with its property page shown in a fake host view,
// over add-on libraries staged into a temporary install tree and memory APIs made by the test's own function
// (called for each memory API the component asks for). TearDown takes the page and the component down and
// runs the events they leave.

#include <gtest/gtest.h>

#include <QAction>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <functional>
#include <initializer_list>

#include "GenericEditorTestSupport.h"
#include "platform/testsupport/FakeHostView.h"

class CompIMPInitialise;
class CompIPropertyPage;
class IMemAPI;
class QWidget;

namespace AddOnTesting
{

class AddOnHostTest : public ::testing::Test
{
protected:
    // Stages each library (a file name in the stage folder) into the add-on folder, installs makeMemAPI as
    // the component's memory API factory and opens the view (a fatal failure when it does not open).
    void openHost(const QString& stage, std::initializer_list<const char*> libraries,
                  std::function<IMemAPI*()> makeMemAPI);
    void TearDown() override;

    // The items of the menu bar's menus with that title, separators left out, in menu order.
    QList<QAction*> menuItems(const QString& title) const;
    // Every item of the menu bar by "menu/item", separators left out.
    QMap<QString, QAction*> menuItemsByPath() const;
    // The open editor window of the class id and entry, null when there is none.
    QWidget* openedEditor(const QUuid& classId, int entry) const;

    GenericEditorTesting::AddOnTree m_tree;
    TestSupport::FakeHostView m_host;
    CompIMPInitialise* m_component = nullptr;
    CompIPropertyPage* m_page = nullptr;
};

} // namespace AddOnTesting
