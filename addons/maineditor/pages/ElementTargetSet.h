#pragma once

#include <QEvent>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <initializer_list>

class CEqCurve;
class CGraphEdit;
class CPopupDial;
class CTextSlider;
class QObject;
class QWidget;

// A target set of an element page: one point graph and the controls tied to its handles. While the pointer
// rests on a registered control, or while the value pop-up of a registered dial is open, the graph shows the
// handle of that control highlighted (setSpotlight); the pop-up opened last wins over every hover, and among
// hovers the control entered last wins. The graph is told only when the highlighted handle really changes.
//
// The page owns its sets as plain members and does the Qt side through them: appendHandleTarget installs the
// page as the target's event filter and, for a dial, connects its "popupOpened" and "popupClosed" signals to
// the page's slots (whose names the page gives; a page with two sets has one pair of slots per set). The
// page's eventFilter hands every event to targetEvent of each set until one knows the widget, and its slots
// call targetPopupOpened and targetPopupClosed. Registration happens once; targets are never unregistered.
// The set does not own the graph or the targets (the page's form does); on destruction, which comes before
// the page's widgets go, it takes the page off the targets again so that no signal or event reaches a page
// that is half gone.
//
// The graph is a point graph (CGraphEdit) or an EQ curve (CEqCurve, whose handles are its bands). A page with
// a handle marker hooks it in with setHandleChanged: the hook runs after each change told to the graph.
//
// Events and signals of widgets that were never registered are ignored; a repeated enter or "opened" does
// not add a widget twice, a leave or "closed" without its counterpart changes nothing. GUI thread only.
class ElementTargetSet
{
public:
    // page: the filter and receiver of the targets' signals; graph: the marker sink (may be set later).
    explicit ElementTargetSet(QObject* page, CGraphEdit* graph = nullptr);
    ~ElementTargetSet();
    ElementTargetSet(const ElementTargetSet&) = delete;
    ElementTargetSet& operator=(const ElementTargetSet&) = delete;

    void setGraph(CGraphEdit* graph);
    CGraphEdit* graph() const { return m_graph; }
    // An EQ curve in place of a point graph.
    void setEqCurve(CEqCurve* curve);
    CEqCurve* eqCurve() const { return m_curve; }
    // Runs with the new handle (-1 none) after each change told to the graph or curve.
    void setHandleChanged(std::function<void(int)> hook);

    // Registers a dial with its handle index, installs the page as its event filter and connects its pop-up
    // signals to the page's slots openedSlot and closedSlot (SLOT() texts), as automatic connections.
    void appendHandleTarget(CPopupDial* dial, int index, const char* openedSlot, const char* closedSlot);
    // Registers a value field with its handle index and installs the page as its event filter.
    void appendHandleTarget(CTextSlider* field, int index);
    // Gives a registered widget another index; takes effect at the next update. Unregistered: nothing.
    void changeTargetHandle(QWidget* target, int index);

    // An event of a watched object: false when the object is no registered widget of this set; otherwise an
    // Enter or Leave is followed (and the highlight updated) and true is answered. Never consumes the event.
    bool targetEvent(QObject* watched, QEvent::Type type);
    // A registered dial's pop-up opened or closed.
    void targetPopupOpened(CPopupDial* dial);
    void targetPopupClosed(CPopupDial* dial);
    // Recomputes the wanted handle and tells the graph when it differs from the last one told.
    void updateTargetHandle();

    // State, for the page and its tests.
    int spotlightIndex() const { return m_spotlightIndex; }
    // How often the graph was told a handle (the graph is told only changes).
    int spotlightCallCount() const { return m_spotlightCalls; }
    bool contains(QWidget* target) const { return m_handleTargets.contains(target); }
    int handleIndex(QWidget* target) const { return m_handleTargets.value(target, -1); }
    const QHash<QWidget*, int>& handleTargets() const { return m_handleTargets; }
    const QList<QWidget*>& hoveredTargets() const { return m_hoveredTargets; }
    const QList<CPopupDial*>& openTargetPopups() const { return m_openTargetPopups; }

private:
    QObject* m_page;
    CGraphEdit* m_graph;
    CEqCurve* m_curve = nullptr;
    std::function<void(int)> m_handleChanged;
    int m_spotlightIndex = -1;
    int m_spotlightCalls = 0;
    QHash<QWidget*, int> m_handleTargets;
    QList<QWidget*> m_hoveredTargets;
    QList<CPopupDial*> m_openTargetPopups;
    // The targets as guarded pointers and the pop-up connections, for the detaching at the end.
    QList<QPointer<QWidget>> m_attached;
    QList<QMetaObject::Connection> m_connections;
};

// The body of an element page's eventFilter over its sets, in their order: the first set that knows the
// watched widget takes the event. Always false, so the target still receives every event.
bool filterTargetEvent(std::initializer_list<ElementTargetSet*> sets, QObject* watched, QEvent* event);
