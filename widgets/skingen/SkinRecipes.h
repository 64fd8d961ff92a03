#pragma once

// The skin generator's recipes: the manifest of every skin image the pages name, and one drawing recipe per
// layout kind. Shared by the build tool that writes the PNGs, the widget tests and the benchmark.

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace NS_SkinGen
{

struct SkinEntry
{
    QString path; // the resource path, ":/img/..."
    QString kind; // the drawing recipe
    int cellWidth = 0;
    int cellHeight = 0;
    int rows = 1;
    int columns = 1;
    QStringList rowMeaning;
    QString caption;
    QJsonObject extra; // recipe-specific data (the keyboard of a key panel, an arrow's direction, ...)
    bool sizesFromForm = false;

    int width() const { return cellWidth * columns; }
    int height() const { return cellHeight * rows; }
};

// Reads the manifest; false with a message naming the first bad entry.
bool readManifest(const QByteArray& json, QList<SkinEntry>& entries, QString& error);

// The image of an entry: columns x cells wide, rows x cells high. An unknown kind draws the placeholder.
QImage drawSkin(const SkinEntry& entry);

// The file of an entry below the output folder: ":/img/common/a.png" -> "img/common/a.png".
QString fileOf(const SkinEntry& entry);

// The resource collection file listing every entry under its own path.
QByteArray resourceCollection(const QList<SkinEntry>& entries);

// Draws and writes every entry below the folder, and the collection as skins.qrc; false with a message.
bool writeSkins(const QList<SkinEntry>& entries, const QString& folder, QString& error);

// The indicator angle of a dial cell in degrees clockwise from straight up: -135 at row 0 to +135 at the
// last row, rising with the row.
double dialAngle(int row, int rows);

// The bits of a 16-cell cross cursor: which arrows a cell shows.
enum CursorArrow
{
    kArrowDown = 1,
    kArrowRight = 2,
    kArrowLeft = 4,
    kArrowUp = 8
};

// The colours of the five EQ bands' handles.
QColor bandColour(int band);

} // namespace NS_SkinGen
