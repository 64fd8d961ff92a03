/*
 * Works out which graph handle to highlight from two ordered lists, the hovered widgets and the
 * dials with an open pop-up. Pointer events reach the first list through filterTargetEvent and
 * targetEvent, pop-up signals reach the second through the page's slots, and each change to a list
 * ends in updateTargetHandle. A widget must be registered first, because the handle hash decides
 * what may enter either list.
 */
#include "pages/ElementTargetSet.h"

#include <QWidget>

#include <utility>

#include "widgets/EqCurve.h"
#include "widgets/GraphEdit.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"

ElementTargetSet::ElementTargetSet(QObject* page, CGraphEdit* graph) : m_page(page), m_graph(graph) {}

ElementTargetSet::~ElementTargetSet()
{
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    // A guarded pointer turns null when its widget is deleted, so targets that went before the set
    // are skipped.
    for (const QPointer<QWidget>& target : m_attached)
    {
        if (target)
            target->removeEventFilter(m_page);
    }
}

void ElementTargetSet::setGraph(CGraphEdit* graph)
{
    m_graph = graph;
}

void ElementTargetSet::setEqCurve(CEqCurve* curve)
{
    m_curve = curve;
}

void ElementTargetSet::setHandleChanged(std::function<void(int)> hook)
{
    m_handleChanged = std::move(hook);
}

void ElementTargetSet::appendHandleTarget(CPopupDial* dial, int index, const char* openedSlot,
                                          const char* closedSlot)
{
    if (!dial)
        return;
    // Registering a dial again replaces its index below but must not list it twice for detaching.
    if (!m_handleTargets.contains(dial))
        m_attached.append(dial);
    m_handleTargets.insert(dial, index);
    dial->installEventFilter(m_page);
    if (m_page && openedSlot)
        m_connections.append(QObject::connect(dial, SIGNAL(popupOpened(CPopupDial*)), m_page, openedSlot));
    if (m_page && closedSlot)
        m_connections.append(QObject::connect(dial, SIGNAL(popupClosed(CPopupDial*)), m_page, closedSlot));
}

void ElementTargetSet::appendHandleTarget(CTextSlider* field, int index)
{
    if (!field)
        return;
    if (!m_handleTargets.contains(field))
        m_attached.append(field);
    m_handleTargets.insert(field, index);
    field->installEventFilter(m_page);
}

void ElementTargetSet::changeTargetHandle(QWidget* target, int index)
{
    auto found = m_handleTargets.find(target);
    if (found != m_handleTargets.end())
        found.value() = index;
}

bool ElementTargetSet::targetEvent(QObject* watched, QEvent::Type type)
{
    // The type check is what makes the downcast below valid.
    if (!watched || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!m_handleTargets.contains(widget))
        return false;
    if (type == QEvent::Enter)
    {
        if (!m_hoveredTargets.contains(widget))
        {
            m_hoveredTargets.append(widget);
            updateTargetHandle();
        }
    }
    else if (type == QEvent::Leave)
    {
        // removeAll returns the number removed, so a Leave without an earlier Enter causes no
        // update.
        if (m_hoveredTargets.removeAll(widget) > 0)
            updateTargetHandle();
    }
    // Other event types of a known widget also answer true, which ends the search in
    // filterTargetEvent.
    return true;
}

void ElementTargetSet::targetPopupOpened(CPopupDial* dial)
{
    if (!dial || !m_handleTargets.contains(dial) || m_openTargetPopups.contains(dial))
        return;
    m_openTargetPopups.append(dial);
    updateTargetHandle();
}

void ElementTargetSet::targetPopupClosed(CPopupDial* dial)
{
    if (!dial || !m_handleTargets.contains(dial) || !m_openTargetPopups.contains(dial))
        return;
    m_openTargetPopups.removeAll(dial);
    updateTargetHandle();
}

void ElementTargetSet::updateTargetHandle()
{
    int wanted = -1;
    // With a dial of index 2 open and a field of index 5 hovered, wanted is 2; it becomes 5 when
    // the pop-up closes and -1 when the pointer leaves the field.
    if (!m_openTargetPopups.isEmpty())
        wanted = m_handleTargets.value(m_openTargetPopups.last(), -1);
    else if (!m_hoveredTargets.isEmpty())
        wanted = m_handleTargets.value(m_hoveredTargets.last(), -1);
    if (wanted == m_spotlightIndex)
        return;
    // Stored before the graph, curve and hook are called, so a nested call that wants the same
    // handle returns at the check above.
    m_spotlightIndex = wanted;
    if (m_graph || m_curve)
        ++m_spotlightCalls;
    if (m_graph)
        m_graph->setSpotlight(wanted);
    if (m_curve)
        m_curve->setSpotlight(wanted);
    if (m_handleChanged)
        m_handleChanged(wanted);
}

bool filterTargetEvent(std::initializer_list<ElementTargetSet*> sets, QObject* watched, QEvent* event)
{
    if (!event)
        return false;
    for (ElementTargetSet* set : sets)
    {
        if (set && set->targetEvent(watched, event->type()))
            break;
    }
    return false;
}
