// The editor's view coming back: Activate (menus of 10 add-ons with 9 entries each) and the first Show until
// the 10 editor windows saved when the view was last removed are open again and visible.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>

#include <memory>

#include "GenericEditorTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"

// The font matching library keeps a pattern of the first text drawn until the process ends; the leak check of
// the sanitizer build is told so (the shared runtime finds this among the program's dynamic symbols).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace GenericEditorBench
{

constexpr int kAddOns = 10;

QString classId(int addOn)
{
    return QStringLiteral("{5e0c1a00-0000-4000-8000-%1}").arg(addOn, 12, 10, QLatin1Char('0'));
}

// Entry 1 the add-on's window (a default editor), entries 2 to 9 menu commands.
QString entries(int addOn)
{
    QString text = GenericEditorTesting::entryLine(QStringLiteral("-"), 2200, 2200, 0x0041, QString(), 0,
                                                   classId(addOn));
    for (int entry = 2; entry <= 9; ++entry)
        text +=
            GenericEditorTesting::entryLine(QStringLiteral("&Tools %1[/]Item %2").arg(addOn).arg(entry),
                                            300 + addOn, entry * 10, 0x0002, QString(), 0, classId(addOn));
    return text;
}

int visibleEditors(CUserInterfaceServer* server)
{
    int visible = 0;
    for (int addOn = 0; addOn < kAddOns; ++addOn)
        if (QWidget* window =
                server->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(classId(addOn)), 1)))
            visible += window->isVisible() ? 1 : 0;
    return visible;
}

void BM_ViewReturnsWithItsWindows(benchmark::State& state)
{
    CAppServer* server = CAppServer::Instance();
    GenericEditorTesting::AddOnTree tree;
    for (int addOn = 0; addOn < kAddOns; ++addOn)
        tree.addFixture(QStringLiteral("addon%1.so").arg(addOn), entries(addOn));
    GenericEditorTesting::FakeFactoryScope factory;
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    component->createMemAPI();
    component->VST_MPConnect();
    auto host = std::make_unique<TestSupport::FakeHostView>();
    host->window()->show();
    auto* page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
    const tagRECT rect{0, 0, 1014, 679};
    auto showView = [&]
    {
        page->VST_SetObjects(component);
        void* handle = reinterpret_cast<void*>(host->handle());
        page->Activate(&handle, &rect, false);
        page->Show(5);
        while (visibleEditors(component->ui()) < kAddOns)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    auto removeView = [&]
    {
        page->Deactivate();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    // The first showing opens the default editors; every later one reopens the saved windows.
    showView();
    removeView();
    for (auto _ : state)
    {
        showView();
        state.PauseTiming();
        removeView();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAddOns);
    page->Release();
    component->Release();
    QCoreApplication::sendPostedEvents();
    (void)server;
}
BENCHMARK(BM_ViewReturnsWithItsWindows)->Unit(benchmark::kMillisecond);

} // namespace GenericEditorBench
