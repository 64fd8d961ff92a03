#pragma once

// The skin generator's recipes: the manifest of every skin image the pages name, and one drawing recipe per
// layout kind. Shared by the build tool that writes the PNGs, the widget tests and the benchmark.

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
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

// Captions are drawn in the product's caption font at the largest pixel size, from a size that suits the
// cell's height down to kSmallestCaptionPixels, at which the text fits the cell less a margin on each side;
// where no line fits the cell's height, the largest at which the glyphs themselves do.
constexpr int kSmallestCaptionPixels = 7;
constexpr int kCaptionMargin = 2;
QFont fittedCaptionFont(const QRect& cell, const QString& text, int largestPixels = 0);

// A text an image carries and the box it is drawn in, in the image's coordinates.
struct DrawnText
{
    QString text;
    QRect box;
    QFont font;
};
// Every text the image of an entry carries: the captions of its cells and rows, the texts of a background.
QList<DrawnText> drawnTexts(const SkinEntry& entry);
// Whether a text fits its box: its advance within the box less the margins, its line's height (or, in a box
// lower than a line, its glyphs' height) within the box.
bool fits(const DrawnText& text);

// Reads the manifest; false with a message naming the first bad entry.
bool readManifest(const QByteArray& json, QList<SkinEntry>& entries, QString& error);

// The image of an entry: columns x cells wide, rows x cells high. An unknown kind draws the placeholder.
QImage drawSkin(const SkinEntry& entry);

// The file of an entry below the output folder: ":/img/common/a.png" -> "img/common/a.png".
QString fileOf(const SkinEntry& entry);

// The resource collection file listing every entry under its own path.
QByteArray resourceCollection(const QList<SkinEntry>& entries);

// Loads the device fonts' bitmap strikes (BDF files the build draws, "Tarnlow Device 7", "8" and "10") into
// the font database: the display pictures' words are drawn in them; without them, in the stand-in. False with
// a message naming the first file that does not load.
bool loadDeviceStrikes(const QStringList& files, QString& error);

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
