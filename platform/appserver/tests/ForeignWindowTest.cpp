/*
 * Checks that a CForeignWindowWrapper becomes a child of the container widget of the view whose
 * handle it gets, can leave that view for none and go on to another, and that a QtHostView acts on
 * the window around its container. In the wrapper tests a FakeHostView plays the host, and its
 * containerWidget is what the wrapper's parent is compared with. The views are declared before the
 * wrapper that uses them, so the wrapper is destroyed first.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <memory>

#include "platform/appserver/ForeignWindowWrapper.h"
#include "platform/appserver/HostView.h"
#include "platform/testsupport/FakeHostView.h"

namespace foreign_window_test
{

namespace
{

using TestSupport::FakeHostView;

TEST(ForeignWindowWrapper, ShowsItselfInTheViewAtThePositionAndSizeGiven)
{
    FakeHostView view;
    // A child widget counts as visible only while its ancestors are shown, so without this the
    // isVisible check below could not pass.
    view.window()->show();
    const QPoint position(10, 20);
    const QSize size(1014, 679);
    CForeignWindowWrapper wrapper(view.handle(), &position, &size);

    EXPECT_EQ(wrapper.parentWidget(), view.containerWidget());
    EXPECT_EQ(wrapper.geometry(), QRect(10, 20, 1014, 679));
    EXPECT_TRUE(wrapper.isVisible());
    EXPECT_FALSE(wrapper.isWindow());
    EXPECT_EQ(wrapper.nativeViewHandle(), view.handle());
    EXPECT_EQ(wrapper.hostView(), static_cast<INativeHostView*>(&view));
}

TEST(ForeignWindowWrapper, DetachesFromANullViewAndAttachesAgain)
{
    FakeHostView first;
    FakeHostView second;
    first.window()->show();
    second.window()->show();
    const QPoint position(10, 20);
    const QSize size(1014, 679);
    auto wrapper = std::make_unique<CForeignWindowWrapper>(first.handle(), &position, &size);

    // Handle 0 stands for no view: the wrapper must lose its parent, hide and report 0, and the
    // first container must keep no child.
    wrapper->mySetParent(0, nullptr, nullptr, false);
    EXPECT_EQ(wrapper->parentWidget(), nullptr);
    EXPECT_FALSE(wrapper->isVisible());
    EXPECT_EQ(wrapper->nativeViewHandle(), 0);
    EXPECT_TRUE(first.containerWidget()->children().isEmpty());

    // Position and size both differ from the first ones, so geometry kept from the first view
    // would be noticed.
    const QPoint moved(0, 0);
    const QSize larger(1024, 689);
    wrapper->mySetParent(second.handle(), &moved, &larger, true);
    EXPECT_EQ(wrapper->parentWidget(), second.containerWidget());
    EXPECT_EQ(wrapper->geometry(), QRect(0, 0, 1024, 689));
    EXPECT_TRUE(wrapper->isVisible());
    EXPECT_EQ(wrapper->nativeViewHandle(), second.handle());
}

TEST(ForeignWindowWrapper, IsFoundAmongAWidgetsParents)
{
    FakeHostView view;
    CForeignWindowWrapper wrapper(view.handle(), nullptr, nullptr);
    auto* central = new QWidget;
    // The main window takes ownership of the central widget, so the test does not delete it.
    wrapper.setCentralWidget(central);
    EXPECT_NE(dynamic_cast<CForeignWindowWrapper*>(central->parentWidget()), nullptr);
    EXPECT_NE(dynamic_cast<QMainWindow*>(central->parentWidget()), nullptr);
}

TEST(QtHostView, HandsTitleAndZoomToTheTopLevelWindow)
{
    QWidget window;
    auto* container = new QWidget(&window);
    window.show();
    QtHostView view(container);

    EXPECT_EQ(view.containerWidget(), container);
    EXPECT_TRUE(view.hasWindow());
    EXPECT_TRUE(view.setWindowTitle(QStringLiteral("Tarnlow A / Tarnlow B")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarnlow A / Tarnlow B"));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Tarnlow A / Tarnlow B"));

    // Qt's setWindowFlags hides a shown widget, hence the visibility check after the button has
    // changed.
    view.setZoomButtonEnabled(false);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.isVisible()) << "changing the buttons keeps the window shown";
    view.setZoomButtonEnabled(true);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);

    view.display();
    // The view outlives its container here: it must then answer null and false, and the window
    // must keep its earlier title.
    delete container;
    EXPECT_EQ(view.containerWidget(), nullptr);
    EXPECT_FALSE(view.hasWindow());
    EXPECT_FALSE(view.setWindowTitle(QStringLiteral("gone")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarnlow A / Tarnlow B"));
}

TEST(HostViewHandle, IsThePointerToTheView)
{
    FakeHostView view;
    const long handle = handleOfHostView(&view);
    EXPECT_EQ(hostViewFromHandle(handle), static_cast<INativeHostView*>(&view));
    EXPECT_EQ(hostViewFromHandle(0), nullptr);
}

} // namespace

} // namespace foreign_window_test
