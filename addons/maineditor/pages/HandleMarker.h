#pragma once

#include <QList>
#include <QPointer>
#include <QSize>

#include "pages/HandleInfo.h"

class CExpress;
class QWidget;

// A page's table of marker records, one per handle in state order. The records hold pictures, which Qt allows
// only while a GUI application exists: the table is built by its builder on first use (not at library load,
// where a program that links the add-on before it makes its application would be aborted) and released when
// the application ends, to be built again for a later one. Asked while no GUI application exists it answers
// an empty table. Tables live at file scope of their page's source; GUI thread only.
class HandleTable
{
public:
    using Builder = QList<HandleInfo> (*)();

    explicit HandleTable(Builder builder);
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    const QList<HandleInfo>& records();
    bool isBuilt() const { return m_built; }

private:
    static void releaseAll();

    Builder m_builder;
    QList<HandleInfo> m_records;
    bool m_built = false;
};

// The marker of a page with a handle-marker table: one windowless element drawn into the page, hidden until a
// handle is in focus, then showing the picture of that handle's record at the record's position.
//
// The element is made at (0, 0) with the marker size and hidden; it keeps that size, whatever size a record
// has. The page owns the marker as a plain member; the element is a child of the page and is deleted with the
// marker. GUI thread only.
class HandleMarker
{
public:
    HandleMarker(QWidget* page, HandleTable& table, const QSize& size);
    ~HandleMarker();
    HandleMarker(const HandleMarker&) = delete;
    HandleMarker& operator=(const HandleMarker&) = delete;

    // Shows the marker at the record of the state, or hides it: a state outside 0 to N - 1 of a table of N
    // records (every negative state included) hides it; a state the table has no record for changes nothing.
    void showStateHandle(int state);

    CExpress* element() const;
    HandleTable& table() const { return m_table; }

private:
    HandleTable& m_table;
    QPointer<CExpress> m_element;
};
