/*
 * Builds tables of marker pictures on demand and moves one child element of a page to the record
 * of the handle in focus. showStateHandle asks the table for its records each time, so the first
 * call with an application running triggers the build. All built tables share one list, through
 * which releaseAll empties them when the application ends.
 */
#include "pages/HandleMarker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "widgets/Express.h"

namespace HandleMarker_cpp
{

// The tables built for the running application, released together when it ends. The list outlives every
// table (and is never destroyed), whatever the order in which the statics of the program end.
std::vector<HandleTable*>& builtTables()
{
    static auto* tables = new std::vector<HandleTable*>;
    return *tables;
}

} // namespace HandleMarker_cpp

HandleTable::HandleTable(Builder builder) : m_builder(builder) {}

HandleTable::~HandleTable()
{
    auto& tables = HandleMarker_cpp::builtTables();
    tables.erase(std::remove(tables.begin(), tables.end(), this), tables.end());
}

const QList<HandleInfo>& HandleTable::records()
{
    if (m_built)
        return m_records;
    static const QList<HandleInfo> none;
    // This answer is not remembered: m_built stays false, so a call made once the application
    // exists still builds the table.
    if (!m_builder || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return none;
    m_records = m_builder();
    m_built = true;
    auto& tables = HandleMarker_cpp::builtTables();
    // One routine serves all tables, so it is registered with the first entry of an empty list.
    if (tables.empty())
        qAddPostRoutine(&HandleTable::releaseAll);
    tables.push_back(this);
    return m_records;
}

void HandleTable::releaseAll()
{
    std::vector<HandleTable*> tables;
    // The swap leaves the shared list empty, so the next table built for a later application
    // registers the routine again.
    tables.swap(HandleMarker_cpp::builtTables());
    for (HandleTable* table : tables)
    {
        table->m_records.clear();
        table->m_built = false;
    }
}

HandleMarker::HandleMarker(QWidget* page, HandleTable& table, const QSize& size) : m_table(table)
{
    m_element = new CExpress(page);
    m_element->setGeometry(QRect(QPoint(0, 0), size));
    m_element->hide();
}

HandleMarker::~HandleMarker()
{
    delete m_element.data();
}

void HandleMarker::showStateHandle(int state)
{
    if (!m_element)
        return;
    const QList<HandleInfo>& records = m_table.records();
    const auto count = static_cast<unsigned int>(records.size());
    // The cast turns a negative state into a huge number, so one comparison covers both ends: with
    // 4 records, -1 and 4 both hide the marker.
    if (static_cast<unsigned int>(state) >= count)
    {
        m_element->hide();
        return;
    }
    HandleInfo found;
    for (const HandleInfo& record : records)
    {
        if (record.state == state)
        {
            found = record;
            break;
        }
    }
    // Without a match, found keeps its default state -1, which the cast again puts out of range,
    // and the marker stays as it was.
    if (static_cast<unsigned int>(found.state) >= count)
        return;
    m_element->setBackgroundPixmap(found.pixmap);
    QRect rect = m_element->geometry();
    // Only the corner moves; the size set in the constructor is kept.
    rect.moveTopLeft(found.point);
    m_element->setGeometry(rect);
    if (!m_element->isVisible())
        m_element->show();
}

CExpress* HandleMarker::element() const
{
    return m_element.data();
}
