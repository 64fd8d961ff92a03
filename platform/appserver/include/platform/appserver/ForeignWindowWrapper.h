#pragma once

#include <QMainWindow>

#include "platform/qtoptserver_export.h"

class INativeHostView;
class QPoint;
class QSize;

// The editor's window inside the host's view: a QMainWindow (menu bar and central widget) placed as a child
// in the view's container widget, at a position and size. The native view handle is a pointer to the host's
// INativeHostView (0 for none); the wrapper keeps it, and the main window reads it back.
//
// GUI thread only.
class QTOPTSERVER_EXPORT CForeignWindowWrapper : public QMainWindow
{
    Q_OBJECT

public:
    // Shows the wrapper inside the view at the position and size given (either may be null: unchanged).
    CForeignWindowWrapper(long nativeView, const QPoint* position, const QSize* size);
    ~CForeignWindowWrapper() override;

    // Moves the wrapper into another view at the position and size given, shown when show is true. A null
    // handle, or a view without a container, detaches it: hidden, without parent, handle 0.
    void mySetParent(long nativeView, const QPoint* position, const QSize* size, bool show);

    long nativeViewHandle() const { return m_nativeView; }
    INativeHostView* hostView() const;

private:
    long m_nativeView = 0;
};
