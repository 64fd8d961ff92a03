#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/appserver/HostView.h"

namespace TestSupport
{

// A host view for tests: a top-level window with a container widget in it, and a record of every call. What
// hasWindow and windowTitle answer is set by the test.
class FakeHostView final : public INativeHostView
{
public:
    FakeHostView();
    ~FakeHostView() override;

    QWidget* containerWidget() const override;
    bool hasWindow() const override;
    QString windowTitle() const override;
    bool setWindowTitle(const QString& title) override;
    void display() override;
    void setZoomButtonEnabled(bool enabled) override;

    long handle() { return handleOfHostView(this); }
    QWidget* window() const { return m_window.get(); }

    bool windowPresent = true;
    QString title = QStringLiteral("Host");
    std::vector<QString> titlesSet;
    int displays = 0;
    std::vector<bool> zoomCalls;

private:
    std::unique_ptr<QWidget> m_window;
    QWidget* m_container; // child of m_window
};

} // namespace TestSupport
