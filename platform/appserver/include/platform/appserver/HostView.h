#pragma once

#include <QPointer>
#include <QString>

#include "platform/qtoptserver_export.h"

class QWidget;

// The host's view in which the editor shows itself. A native view handle (the long the editor's view calls
// pass around) is a pointer to this interface; hostViewFromHandle and handleOfHostView convert. The
// standalone program and the test host implement it over a Qt widget (QtHostView); tests record calls with a
// fake.
//
// GUI thread only, as every widget.
class QTOPTSERVER_EXPORT INativeHostView
{
public:
    virtual ~INativeHostView();

    // The widget the editor's window is placed in; null once it has gone.
    virtual QWidget* containerWidget() const = 0;
    // Whether the view sits in a window.
    virtual bool hasWindow() const = 0;
    // The title of the view's window, and setting it; false when there is no window.
    virtual QString windowTitle() const = 0;
    virtual bool setWindowTitle(const QString& title) = 0;
    // Redraws the view at once.
    virtual void display() = 0;
    // Enables or disables the window's zoom (maximize) button.
    virtual void setZoomButtonEnabled(bool enabled) = 0;
};

QTOPTSERVER_EXPORT INativeHostView* hostViewFromHandle(long handle);
QTOPTSERVER_EXPORT long handleOfHostView(INativeHostView* view);

// A host view over a Qt widget: the widget is the container, its top-level widget the window.
class QTOPTSERVER_EXPORT QtHostView final : public INativeHostView
{
public:
    explicit QtHostView(QWidget* container);
    ~QtHostView() override;

    QWidget* containerWidget() const override;
    bool hasWindow() const override;
    QString windowTitle() const override;
    bool setWindowTitle(const QString& title) override;
    void display() override;
    void setZoomButtonEnabled(bool enabled) override;

private:
    QPointer<QWidget> m_container;
};
