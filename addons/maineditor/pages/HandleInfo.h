#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QSize>

// The record of one handle marker: the small solid square a page draws beside the controls of one handle of
// its graph, so that the user sees which handle the control under the pointer edits. A page keeps a table of
// these records, one per handle, and moves its one marker element to the record of the handle in focus.
//
// The picture is a QPixmap, which Qt allows only once the application exists: a table of records is built on
// its first use, never at library load (a program that links the add-on before it makes its application would
// be aborted). A default record stands for no handle. GUI thread only.
struct HandleInfo
{
    // No handle: position (0, 0), size 0 x 0, colour (0, 0, 0) with alpha 0, state -1, an empty picture.
    HandleInfo();
    // A marker of the size filled with the colour, for the handle (state) at the position.
    HandleInfo(const QPoint& point, const QSize& size, const QColor& color, int state);
    HandleInfo(const HandleInfo& other) = default;
    HandleInfo& operator=(const HandleInfo& other) = default;
    ~HandleInfo() = default;

    // Replaces the picture by one of the record's size filled completely with its colour.
    void createPixmap();

    QPoint point;   // top-left corner of the marker, in the coordinates of the page that draws it
    QSize size;     // width and height of the picture
    QColor color;   // fill colour
    int state = -1; // the handle the record stands for, as the page's graph numbers it; -1 none
    QPixmap pixmap; // the rendered marker
};
