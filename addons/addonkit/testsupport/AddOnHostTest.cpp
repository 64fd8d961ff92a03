/*
 * Builds the host for one test and takes it down again. openHost stages the files, makes the
 * component and then the page that shows it; the lookups read the component's menu bar and editor
 * windows, so they need openHost to have run. The function that makes memory APIs sits in one
 * namespace variable, which allows one open host at a time.
 */
#include "AddOnHostTest.h"

#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "platform/com/InterfaceIds.h"

namespace AddOnHostTestDetail
{
// What the component's factory source (a plain function) makes memory APIs with, for the open host.
std::function<IMemAPI*()> makeMemAPI;

IUnknown* newFactory()
{
    return new GenericEditorTesting::MemAPIFactory(makeMemAPI);
}
} // namespace AddOnHostTestDetail

namespace AddOnTesting
{

void AddOnHostTest::openHost(const QString& stage, std::initializer_list<const char*> libraries,
                             std::function<IMemAPI*()> makeMemAPI)
{
    AddOnHostTestDetail::makeMemAPI = std::move(makeMemAPI);
    CompIMPInitialise::setMemAPIFactorySource(&AddOnHostTestDetail::newFactory);
    for (const char* library : libraries)
        m_tree.addFile(QString::fromLatin1(library), stage + QLatin1Char('/') + QString::fromLatin1(library));
    m_component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    m_component->createMemAPI();
    m_component->VST_MPConnect();
    m_page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
    m_page->VST_SetObjects(m_component);
    m_host.window()->show();
    void* handle = reinterpret_cast<void*>(m_host.handle());
    const tagRECT rect{0, 0, 1014, 679};
    // A failed assertion returns from openHost alone, so the test body goes on unless it checks
    // for fatal failures; TearDown still releases both objects, whose members are already set.
    ASSERT_EQ(S_OK, m_page->Activate(&handle, &rect, false));
    ASSERT_NE(nullptr, m_page->view());
    m_page->view()->show();
}

void AddOnHostTest::TearDown()
{
    if (m_page)
    {
        m_page->Deactivate();
        m_page->Release();
    }
    if (m_component)
        m_component->Release();
    // The source is withdrawn before the function it calls is emptied, since calling an empty
    // std::function throws.
    CompIMPInitialise::setMemAPIFactorySource(nullptr);
    AddOnHostTestDetail::makeMemAPI = nullptr;
    // The condition is never true, so the wait runs to its limit of 20.
    GenericEditorTesting::spinUntil([] { return false; }, 20);
}

QList<QAction*> AddOnHostTest::menuItems(const QString& title) const
{
    QList<QAction*> items;
    QMenuBar* bar = m_component->ui()->menuBar();
    if (!bar)
        return items;
    for (QAction* menuAction : bar->actions())
        if (menuAction->text() == title && menuAction->menu())
            for (QAction* item : menuAction->menu()->actions())
                if (!item->isSeparator())
                    items << item;
    return items;
}

QMap<QString, QAction*> AddOnHostTest::menuItemsByPath() const
{
    QMap<QString, QAction*> items;
    QMenuBar* bar = m_component->ui()->menuBar();
    if (!bar)
        return items;
    // Two items with the same path leave only the later one, and the map sorts by path, not by
    // menu order.
    for (QAction* menuAction : bar->actions())
        if (QMenu* menu = menuAction->menu())
            for (QAction* item : menu->actions())
                if (!item->isSeparator())
                    items[menuAction->text() + QLatin1Char('/') + item->text()] = item;
    return items;
}

QWidget* AddOnHostTest::openedEditor(const QUuid& classId, int entry) const
{
    QWidget* window = nullptr;
    // Zero means the editor is open; only then is the window pointer answered.
    return m_component->ui()->CS_isEditorOpened(classId, entry, &window) == 0 ? window : nullptr;
}

} // namespace AddOnTesting
