/*
 * Drives a property page in a fake host window through page info, activation, move, show,
 * deactivation and reactivation, with some calls made from a worker thread. The fixture creates
 * and connects the component before handing it to the page, and a test that needs a view activates
 * the page itself. Showing the view and reopening its editor finish later on the event loop. The
 * tests therefore spin events until the editor's window is registered and visible, or for a fixed
 * span to prove that nothing more happens. The add-on's counters then tell what reached it.
 */
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "GenericEditorTestSupport.h"
#include "fixture/FixtureEditorAddOn.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/testsupport/FakeHostView.h"

namespace HostViewTest
{

using GenericEditorTesting::entryLine;
using GenericEditorTesting::spinUntil;

// Together with entry number 1 this id forms the key that editor() looks up; with an id the add-on
// does not use, editor() would stay null and the waits would run out.
const QString kClass = QStringLiteral("{95304b36-33f5-4803-b8d7-8dffc9e2c22b}");

// No length is passed, so the text must end with a zero unit.
QString text(const unsigned short* wide)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(wide));
}

// A connected component with one add-on whose default editor (entry 1) reopens by itself, and its view.
class HostViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tree.addFixture(QStringLiteral("editor.so"), entryLine(QStringLiteral("-"), 2200, 2200, 0x0041));
        m_component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
        m_component->createMemAPI();
        m_component->VST_MPConnect();
        m_page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
        m_page->VST_SetObjects(m_component);
        m_host.window()->show();
    }
    void TearDown() override
    {
        if (m_page)
        {
            m_page->Deactivate();
            // The predicate is never true, so this is a plain wait that lets events left by
            // Deactivate run while the page still exists.
            spinUntil([] { return false; }, 20);
            m_page->Release();
        }
        m_component->Release();
    }
    // Answers the page's own result unchanged, so that tests can expect refusals as well as S_OK.
    // The page gets the address of a local handle that is gone once this returns.
    HRESULT activate(const tagRECT& rect)
    {
        void* handle = reinterpret_cast<void*>(m_host.handle());
        return m_page->Activate(&handle, &rect, false);
    }
    FixtureEditorCounters* counters() { return GenericEditorTesting::counters(m_component, 0); }
    // Null until the editor's window is registered and again after it closes, so callers test the
    // pointer before asking whether it is visible.
    QWidget* editor() const
    {
        return m_component->ui()->registeredWindow(CUserInterfaceServer::makeUniqueEdKey(QUuid(kClass), 1));
    }

    // These three are built before SetUp and destroyed after TearDown, so the tree, the factory
    // and the host window outlive the component and the page that use them.
    GenericEditorTesting::AddOnTree m_tree;
    GenericEditorTesting::FakeFactoryScope m_factory;
    TestSupport::FakeHostView m_host;
    CompIMPInitialise* m_component = nullptr;
    CompIPropertyPage* m_page = nullptr;
};

TEST_F(HostViewTest, PageInfoNamesTheEditorAndItsSize)
{
    // No activation comes first: the title and size must be available before the page has a view.
    tagPROPPAGEINFO info{};
    EXPECT_EQ(static_cast<HRESULT>(0x80000003u), m_page->GetPageInfo(nullptr));
    ASSERT_EQ(S_OK, m_page->GetPageInfo(&info));
    EXPECT_EQ(48u, info.cb);
    EXPECT_EQ(QStringLiteral("Tarnlow A / Tarnlow B"), text(info.pszTitle));
    EXPECT_EQ(1014, info.size.cx);
    EXPECT_EQ(679, info.size.cy);
    EXPECT_EQ(QString(), text(info.pszDocString));
    // The strings belong to the caller and are released with free, which accepts a null pointer,
    // so none needs a check.
    std::free(info.pszTitle);
    std::free(info.pszDocString);
    std::free(info.pszHelpFile);
}

TEST_F(HostViewTest, MoveResizesTheViewInPlace)
{
    // Both rectangles measure 1014 x 679 (1019 - 5 by 686 - 7, then 1024 - 10 by 689 - 10) but
    // their corners differ. The view must keep the position it had and not follow the corner from
    // 5, 7 to 10, 10.
    ASSERT_EQ(S_OK, activate(tagRECT{5, 7, 1019, 686}));
    QWidget* view = m_page->view();
    ASSERT_NE(nullptr, view);
    const QPoint before = view->pos();
    const tagRECT moved{10, 10, 1024, 689};
    EXPECT_EQ(S_OK, m_page->Move(&moved));
    EXPECT_EQ(QSize(1014, 679), view->size());
    EXPECT_EQ(before, view->pos());
}

TEST_F(HostViewTest, AHideRightAfterActivateStillShowsTheViewAndReopensTheEditors)
{
    ASSERT_EQ(S_OK, activate(tagRECT{0, 0, 1014, 679}));
    EXPECT_EQ(S_OK, m_page->Show(0));
    // Nothing has spun the event loop yet, so a visible view together with an open editor would
    // mean that the work was not deferred.
    EXPECT_FALSE(m_page->view()->isVisible() && editor());
    ASSERT_TRUE(spinUntil([&] { return editor() && editor()->isVisible(); }));
    EXPECT_TRUE(m_page->view()->isVisible());
    EXPECT_TRUE(counters()->uiEvents.contains(2u));
}

TEST_F(HostViewTest, DeactivatingBeforeTheDeferredShowKeepsEverythingHidden)
{
    ASSERT_EQ(S_OK, activate(tagRECT{0, 0, 1014, 679}));
    // A QPointer turns null when its widget is destroyed, so the check below proves that the view
    // is gone and not merely hidden.
    QPointer<QWidget> view = m_page->view();
    m_page->Show(5);
    m_page->Deactivate();
    // Gives a show still queued from before Deactivate the time to run; if it did, it would create
    // an editor and the count would no longer be 0.
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(view);
    EXPECT_EQ(0, counters()->creates);
}

TEST_F(HostViewTest, AHostViewWithoutWindowIsRefused)
{
    m_host.windowPresent = false;
    EXPECT_EQ(static_cast<HRESULT>(0x80000008u), activate(tagRECT{0, 0, 1014, 679}));
    EXPECT_EQ(nullptr, m_page->view());
    // This page has neither a component nor an activation. It lives on the stack, so the test does
    // not release it.
    CompIPropertyPage unbound(nullptr, IID_IUnknown, false);
    EXPECT_EQ(static_cast<HRESULT>(0x80000008u), unbound.Show(5));
}

TEST_F(HostViewTest, CallsFromAWorkerAnswerAtOnceAndRunOnTheGuiThread)
{
    // Starting at -1 makes sure that an S_OK below was really returned by the call.
    HRESULT activated = -1, shown = -1;
    std::thread host(
        [&]
        {
            void* handle = reinterpret_cast<void*>(m_host.handle());
            const tagRECT rect{0, 0, 1014, 679};
            activated = m_page->Activate(&handle, &rect, false);
            shown = m_page->Show(5);
        });
    // The test thread runs no events while it joins, so both calls have to return without waiting
    // for it. Joining also makes the two results safe to read.
    host.join();
    EXPECT_EQ(S_OK, activated);
    EXPECT_EQ(S_OK, shown);
    ASSERT_TRUE(spinUntil([&] { return editor() && editor()->isVisible(); }));
    EXPECT_TRUE(m_page->view()->isVisible());
}

TEST_F(HostViewTest, ASecondShowFromAWorkerWhileOneIsPendingIsCarriedOver)
{
    ASSERT_EQ(S_OK, activate(tagRECT{0, 0, 1014, 679}));
    m_page->Show(5);
    HRESULT shown = -1;
    std::thread host([&] { shown = m_page->Show(1); });
    host.join();
    EXPECT_EQ(S_OK, shown);
    ASSERT_TRUE(spinUntil([&] { return editor() && editor()->isVisible(); }));
    // The editor is already visible here; the extra spin lets a second reopening happen, if one is
    // queued, before the count is taken.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(1, counters()->creates);
}

TEST_F(HostViewTest, RemovalSavesClosesAndTellsTheAddOnsThenTheViewReturnsWithTheWindow)
{
    ASSERT_EQ(S_OK, activate(tagRECT{0, 0, 1014, 679}));
    m_page->Show(5);
    ASSERT_TRUE(spinUntil([&] { return editor() && editor()->isVisible(); }));
    QPointer<QWidget> first = editor();
    EXPECT_EQ(S_OK, m_page->Deactivate());
    // The editor need not be destroyed by the time Deactivate returns, so its end is awaited and
    // not checked at once.
    ASSERT_TRUE(spinUntil([&] { return !first; }));
    EXPECT_EQ(nullptr, m_page->view());
    EXPECT_TRUE(counters()->uiEvents.contains(1u));

    // Emptied so that the positions checked below count from the second opening, not from the
    // first one.
    counters()->log.clear();
    // The page is given its component again before it is activated a second time.
    m_page->VST_SetObjects(m_component);
    ASSERT_EQ(S_OK, activate(tagRECT{0, 0, 1014, 679}));
    m_page->Show(5);
    ASSERT_TRUE(spinUntil([&] { return editor() && editor()->isVisible(); }));
    // Reopened from the saved state: its private data came back before it was shown.
    ASSERT_GE(counters()->log.size(), 3);
    EXPECT_EQ(QStringLiteral("load fixture editor 1"), counters()->log[1]);
}

TEST(HostViewNoAddOnTest, AnEmptyViewNamesTheAddOnFolder)
{
    GenericEditorTesting::AddOnTree tree;
    GenericEditorTesting::FakeFactoryScope factory;
    testing::internal::CaptureStderr();
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    // Ends the capture begun before the constructor and drops the text, which keeps what the
    // component prints to stderr while it is made out of the test output.
    testing::internal::GetCapturedStderr();
    component->createMemAPI();
    component->VST_MPConnect();
    TestSupport::FakeHostView host;
    auto* page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
    page->VST_SetObjects(component);
    void* handle = reinterpret_cast<void*>(host.handle());
    const tagRECT rect{0, 0, 1014, 679};
    ASSERT_EQ(S_OK, page->Activate(&handle, &rect, false));
    auto* notice = component->ui()->mainWidget()->findChild<QLabel*>(QStringLiteral("noAddOnNotice"));
    ASSERT_NE(nullptr, notice);
    // The last character of the folder path is cut off before the comparison, so the notice may
    // name the folder without it.
    EXPECT_TRUE(notice->text().contains(tree.plugins().chopped(1)));
    page->Deactivate();
    page->Release();
    component->Release();
}

} // namespace HostViewTest
