#pragma once
// The conformance check of a mixer form: each row of a table typed by hand names one object of the form (its
// object name, meta-object class, parent object, geometry, named address, undo address list and the skin
// images it carries), and check() compares the built form with it. Every image of a row must also be one of
// the compiled-in skin images, with the row's cell size and number of stacked states.
//
// A row finds its object by name under its parent, so equal names in a mixer and in its strips (sliderLevel,
// selectL) stay apart: the parent is the table's top object (empty parent) or the one object of that name
// below it. Widgets and windowless elements (CExpress) are both found; their geometry is the rectangle in
// the parent.
//
// check() answers one line per difference (empty when the form conforms), so a test prints them all:
//     EXPECT_EQ(QStringList(), MixerFormTable::check(mixer, rows));

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QObject;

namespace MixerFormTable
{

// A skin image a widget carries in one of its QPixmap properties (backgroundPixmap, combinedImage,
// stripPixmap, spinImage, popupImage, ...): the resource path, the size of one state and how many states
// the image holds (stacked in rows and columns of that size). A cell width of 0 takes the image's whole
// width (states stacked in one column); no states (0) checks only that the image exists, for images whose
// size the layout leaves open.
struct Image
{
    const char* property;
    const char* path;
    int cellWidth = 0;
    int cellHeight = 0;
    int states = 0;
};

struct Row
{
    const char* name;
    const char* className; // the meta-object class, "QFrame" for a plain frame
    const char* parent;    // the parent's object name; "" for the table's top object
    QRect geometry;
    const char* address = ""; // the namedAddress property ("" for none: the property must be empty)
    const char* undo = "";    // the undoNamedAddressList property ("" for none)
    std::vector<Image> images = {};
};

// Every difference between the form below top and the rows, one line each; empty when they agree.
QStringList check(const QObject& top, const std::vector<Row>& rows);

// The differences of one image with what it should be: a compiled-in resource whose size splits into whole
// cells of the given size, exactly `states` of them (a cell width of 0: the image's width; no states: any
// size); empty when it conforms.
QStringList checkImage(const QString& path, const QSize& cell, int states);

// "prefix1;prefix2;...;prefixN" for the numbers first..last: the way the forms join numbered addresses.
QString numbered(const char* prefix, int first, int last);

} // namespace MixerFormTable
