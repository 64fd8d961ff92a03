/*
 * Answers from the public fields a test sets and appends each recorded call to others, so a test
 * arranges and checks through the same object.
 */
#include "platform/testsupport/FakeHostView.h"

namespace TestSupport
{

// m_window is declared before m_container, so the parent exists when the container is made.
FakeHostView::FakeHostView() : m_window(std::make_unique<QWidget>()), m_container(new QWidget(m_window.get()))
{
    m_window->resize(1200, 800);
    m_container->setGeometry(0, 0, 1200, 800);
}

FakeHostView::~FakeHostView() = default;

QWidget* FakeHostView::containerWidget() const
{
    return m_container;
}

bool FakeHostView::hasWindow() const
{
    return windowPresent;
}

QString FakeHostView::windowTitle() const
{
    return title;
}

bool FakeHostView::setWindowTitle(const QString& text)
{
    // Recorded and stored even when windowPresent makes the answer false.
    titlesSet.push_back(text);
    title = text;
    return windowPresent;
}

void FakeHostView::display()
{
    ++displays;
}

void FakeHostView::setZoomButtonEnabled(bool enabled)
{
    zoomCalls.push_back(enabled);
}

} // namespace TestSupport
