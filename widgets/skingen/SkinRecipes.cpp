/*
 * Turns the entries of a JSON manifest into PNG skin pictures and a resource collection that names
 * them. readManifest parses and checks the entries, drawSkin picks a recipe by the entry's kind
 * string, and writeSkins saves each picture and then the collection. Apart from the kinds drawn as
 * one whole picture, an entry is a grid of cells in which the row tells the recipe which state to
 * draw. drawnTexts works out words, boxes and fonts again without painting, through the same
 * helpers the recipes use, so a change to how a recipe places its words has to be made there too.
 * loadDeviceStrikes has to run before any display picture is drawn, because lcdFont falls back to
 * another family when a strike is not loaded.
 */
#include "SkinRecipes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

#include "widgets/KeyGeometry.h"
#include "widgets/ProductFonts.h"

namespace skinrecipes
{

// The palette the recipes share: a change here shows in every picture whose recipe uses the
// colour. Accent marks what is lit, set or filled, and the off and track colours mark what is not.
const QColor kPanel(38, 38, 38);
const QColor kPanelEdge(72, 72, 72);
const QColor kAccent(255, 153, 0);
const QColor kAccentDark(170, 90, 0);
const QColor kText(220, 220, 220);
const QColor kPlate(236, 236, 236);
const QColor kOff(58, 58, 58);
const QColor kOffEdge(96, 96, 96);
const QColor kKnob(66, 66, 66);
const QColor kKnobRim(120, 120, 120);
const QColor kIndicator(255, 255, 255);
const QColor kTrack(25, 25, 25);

// The base caption font for a cell of the given height. fittedCaptionFont takes it as its starting
// point and then shrinks it to the width of the words, which this function does not look at.
QFont captionFont(int cellHeight)
{
    // Called on each request for a font, before the family is named: with the family not
    // registered, Qt would quietly substitute another one and the measured widths would change
    // with it.
    NS_Widgets::installProductFonts();
    QFont font(QStringLiteral("Ferrule font 8"));
    // Five pixels of the height are left for the line's ascent, descent and frame, so a cell 15
    // high asks for 10 pixels. A cell 30 high would ask for 25 and is held at 11.
    font.setPixelSize(std::clamp(cellHeight - 5, NS_SkinGen::kSmallestCaptionPixels, 11));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Writes one line centred in the cell, in the font fittedCaptionFont finds for it. Empty words and
// cells lower than 7 pixels draw nothing; drawnTexts skips the same cells, so the two limits have
// to stay equal.
void caption(QPainter& painter, const QRect& cell, const QString& text, const QColor& colour)
{
    if (text.isEmpty() || cell.height() < 7)
        return;
    // The font and pen set below are undone at the end, so the caller goes on with its own.
    painter.save();
    const QFont font = NS_SkinGen::fittedCaptionFont(cell, text);
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetrics metrics(font);
    // When ascent and descent fit the cell, Qt's own centring is good enough. Otherwise it would
    // centre the whole line, with the empty room for descenders, and push capitals off centre.
    if (metrics.ascent() + metrics.descent() <= cell.height())
        painter.drawText(cell.adjusted(NS_SkinGen::kCaptionMargin, 0, -NS_SkinGen::kCaptionMargin, 0),
                         Qt::AlignCenter | Qt::TextSingleLine, text);
    else
    {
        // A cell lower than a line: the glyphs themselves are centred (capitals fill the cell).
        const QRect ink = metrics.tightBoundingRect(text);
        // This drawText takes the baseline, and ink.top() is negative because the glyphs stand
        // above it. With a cell at top 0 and 8 high and ink at top -7 and 7 high, the baseline is
        // 0 + 0 + 7 = 7, and the glyphs cover rows 0 to 6.
        painter.drawText(QPoint(cell.left() + (cell.width() - metrics.horizontalAdvance(text)) / 2,
                                cell.top() + (cell.height() - ink.height()) / 2 - ink.top()),
                         text);
    }
    painter.restore();
}

// The close square of a window: a cross from corner to corner, inside a margin of a quarter of the side.
void closeCross(QPainter& painter, const QRect& cell, const QColor& colour)
{
    // The margin never drops below 3 pixels: a 20 by 16 cell gives 16 / 4 = 4, while an 8 by 8 one
    // would give 2 and gets 3.
    const double inset = std::max(3.0, std::min(cell.width(), cell.height()) / 4.0);
    const QRectF area = QRectF(cell).adjusted(inset, inset, -inset, -inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(area.topLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomLeft());
    painter.restore();
}

// A framed box; lit boxes are filled with the accent.
void box(QPainter& painter, const QRect& cell, const QColor& fill, const QColor& edge)
{
    // A one pixel outline drawn by drawRect covers one column and one row more than its rectangle.
    // For a 20 by 10 cell the rectangle is 19 by 9 and the frame then ends exactly on the cell's
    // last pixels, not in the neighbouring cell.
    const QRect r = cell.adjusted(0, 0, -1, -1);
    painter.fillRect(r, fill);
    // The pen and brush stay set after the call, since there is no save here; a caller that draws
    // on has to set its own.
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}

// The corners of an arrowhead centred in the area, with a base of 2 * s and a depth of s. In a 12
// by 12 area s is 12 / 2 - 1 = 5, so "up" gives a triangle 10 wide and 5 high.
QPolygonF triangle(const QRectF& area, const QString& direction)
{
    const double cx = area.center().x();
    const double cy = area.center().y();
    // The shorter side sets the size, so the head keeps its shape in a long area; the least of 2
    // keeps it visible in tiny ones, where it may reach past the area.
    const double s = std::max(2.0, std::min(area.width(), area.height()) / 2.0 - 1.0);
    if (direction == QLatin1String("up"))
        return QPolygonF({QPointF(cx - s, cy + s / 2), QPointF(cx + s, cy + s / 2), QPointF(cx, cy - s / 2)});
    if (direction == QLatin1String("down"))
        return QPolygonF({QPointF(cx - s, cy - s / 2), QPointF(cx + s, cy - s / 2), QPointF(cx, cy + s / 2)});
    if (direction == QLatin1String("left"))
        return QPolygonF({QPointF(cx + s / 2, cy - s), QPointF(cx + s / 2, cy + s), QPointF(cx - s / 2, cy)});
    // "right" ends here, and so does any direction that is not one of the three tested above.
    return QPolygonF({QPointF(cx - s / 2, cy - s), QPointF(cx - s / 2, cy + s), QPointF(cx + s / 2, cy)});
}

// Paints the head with smoothing and without an outline, since a pen would make it grow past the
// corners that triangle worked out.
void fillTriangle(QPainter& painter, const QRectF& area, const QString& direction, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(triangle(area, direction));
    painter.restore();
}

// A warning sign (an amber triangle with an exclamation mark) just before a caption centred in the cell, for
// the labels that say why something cannot be done ("warning": true).
void warningSign(QPainter& painter, const QRect& cell, const QString& text)
{
    // Measured in the very font caption uses for the same cell and words; with another font the
    // sign would lie over the words or stand away from them.
    const QFontMetrics metrics(NS_SkinGen::fittedCaptionFont(cell, text));
    const int side = cell.height() - 4;
    // Half the words' width left of the middle, less the sign and a gap of 4. In a 100 by 20 cell
    // at 0 the side is 16 and the centre 49, so words 40 wide put the sign at 49 - 20 - 16 - 4 =
    // 9.
    const int left = cell.center().x() - metrics.horizontalAdvance(text) / 2 - side - 4;
    // The sign is left out rather than squeezed in: with words 60 wide the example above gives -1,
    // which is outside the cell's frame, and the caption then stands alone.
    if (side < 6 || left < cell.left() + 1)
        return;
    const QRectF sign(left, cell.top() + 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawPolygon(
        QPolygonF({QPointF(sign.center().x(), sign.top()), sign.bottomRight(), sign.bottomLeft()}));
    // The exclamation mark is drawn in the panel's colour, so it looks cut out of the triangle.
    painter.setPen(QPen(kPanel, 1.5));
    painter.drawLine(QPointF(sign.center().x(), sign.top() + side * 0.35),
                     QPointF(sign.center().x(), sign.top() + side * 0.7));
    painter.drawPoint(QPointF(sign.center().x(), sign.bottom() - 1.5));
    painter.restore();
}

// The caption of a button's row: "OFF/ON" gives one caption per row; strips of more than four rows name each
// row by its meaning.
QString buttonCaption(const NS_SkinGen::SkinEntry& entry, int row)
{
    QString text = entry.caption;
    if (text.contains(QLatin1Char('/')))
    {
        // A row past the last part repeats that part, so "OFF/ON" on three rows reads OFF, ON, ON,
        // and the index stays in range.
        const QStringList parts = text.split(QLatin1Char('/'));
        text = parts.at(std::min(row, static_cast<int>(parts.size()) - 1));
    }
    // Replaces whatever the caption gave, but only for rows that have a meaning; a longer strip
    // with too few meanings keeps the caption for the rest.
    if (entry.rows > 4 && !entry.rowMeaning.isEmpty() && row < entry.rowMeaning.size())
        text = entry.rowMeaning.at(row);
    return text;
}

// The caption of a label strip's row; a picture strip's row is named by its meaning (the curve pictures by
// the value that selects them, as the value beside them shows it), else numbered from 1.
QString labelCaption(const NS_SkinGen::SkinEntry& entry, int row)
{
    // A row's own meaning comes first for labels and pictures alike. Rows beyond the list fall
    // through to the number or the shared caption.
    if (row < entry.rowMeaning.size())
        return entry.rowMeaning.at(row);
    return entry.kind == QLatin1String("pictures") ? QString::number(row + 1) : entry.caption;
}

// The texts a background carries ("texts": text, x, y, w, h, align left, center or right, the largest pixel
// size, and "title" for the accent colour of a heading).
struct BackgroundText
{
    QString text;
    QRect box;
    // The horizontal part comes from the manifest; backgroundTexts adds the vertical centring.
    Qt::Alignment align;
    // Where fittedCaptionFont starts its search. A value of zero or less would let the height of
    // the box decide instead.
    int largest;
    bool title;
};

// A text's "align" of the manifest (left, center or right; the default when it names none) as Qt's.
Qt::Alignment alignmentOf(const QJsonObject& o, const QString& fallback)
{
    // The fallback stands in only when "align" is absent or not a string. Any word other than
    // "center" and "right" means left, whatever the fallback is.
    const QString align = o.value(QStringLiteral("align")).toString(fallback);
    if (align == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (align == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Reads the entry's "texts" in manifest order. Both drawBackgroundTexts and drawnTexts take their
// list from here, which keeps the drawn and the reported words the same; an entry without the key
// gives an empty list.
QList<BackgroundText> backgroundTexts(const NS_SkinGen::SkinEntry& entry)
{
    QList<BackgroundText> texts;
    for (const QJsonValue& value : entry.extra.value(QStringLiteral("texts")).toArray())
    {
        const QJsonObject o = value.toObject();
        const Qt::Alignment a = alignmentOf(o, QStringLiteral("left"));
        const bool title = o.value(QStringLiteral("title")).toBool();
        // A text that names no size starts at 12 pixels when it is a title and at 10 when it is
        // not; fitting may still make it smaller.
        texts.append({o.value(QStringLiteral("text")).toString(),
                      QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                            o.value(QStringLiteral("w")).toInt(), o.value(QStringLiteral("h")).toInt()),
                      a | Qt::AlignVCenter, o.value(QStringLiteral("size")).toInt(title ? 12 : 10), title});
    }
    return texts;
}

// Runs after backgroundImage, so that the words lie on top of the panel, its grid and its plates.
void drawBackgroundTexts(QPainter& painter, const NS_SkinGen::SkinEntry& entry)
{
    for (const BackgroundText& t : backgroundTexts(entry))
    {
        painter.save();
        QFont font = NS_SkinGen::fittedCaptionFont(t.box, t.text, t.largest);
        // Bold is set after the size has been fitted, and drawnTexts does it in the same order, so
        // fits measures the font that is really drawn. Change both together.
        font.setBold(t.title);
        painter.setFont(font);
        painter.setPen(t.title ? kAccent : kText);
        painter.drawText(t.box.adjusted(NS_SkinGen::kCaptionMargin, 0, -NS_SkinGen::kCaptionMargin, 0),
                         static_cast<int>(t.align | Qt::TextSingleLine), t.text);
        painter.restore();
    }
}

// A check mark for a box that is ticked.
void tick(QPainter& painter, const QRect& cell, const QColor& colour)
{
    // The mark runs from the middle of the left side to the bottom a third of the way across, then
    // to the top right corner. In a 14 by 14 cell at 0 that is (2, 7), (5.33, 12), (12, 2).
    const QRectF r = QRectF(cell).adjusted(2, 2, -2, -2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(
        QPolygonF({QPointF(r.left(), r.center().y()), QPointF(r.left() + r.width() / 3, r.bottom()),
                   QPointF(r.right(), r.top())}));
    painter.restore();
}

// An LFO wave's picture on its button: one period and a half of the shape ("wave" of the entry) across the
// cell inside a margin of 3 pixels.
void waveGlyph(QPainter& painter, const QRect& cell, const QString& wave, const QColor& colour)
{
    // The half pixels put the highest and lowest level of the shape on pixel centres, where a thin
    // smoothed line stays sharp instead of spreading over two rows.
    const QRectF r = QRectF(cell).adjusted(3.5, 4.5, -3.5, -4.5);
    const double top = r.top();
    const double bottom = r.bottom();
    // The shape as points over one period from 0 to 1 (x) and 0 top to 1 bottom (y).
    QList<QPointF> period;
    // A pulse that rises at the start of the period and falls after the duty's share of it: 0.25
    // keeps it high for the first quarter. The doubled x values at 0 and at the duty make the
    // upright edges.
    const auto square = [&](double duty) { period = {{0, 1}, {0, 0}, {duty, 0}, {duty, 1}, {1, 1}}; };
    if (wave == QLatin1String("tri"))
        period = {{0, 0.5}, {0.25, 0}, {0.75, 1}, {1, 0.5}};
    else if (wave == QLatin1String("tri+"))
        period = {{0, 0.5}, {0.15, 0}, {0.35, 0}, {0.65, 1}, {0.85, 1}, {1, 0.5}};
    else if (wave == QLatin1String("sawUp"))
        period = {{0, 1}, {1, 0}, {1, 1}};
    else if (wave == QLatin1String("sawDown"))
        period = {{0, 0}, {1, 1}, {1, 0}};
    else if (wave == QLatin1String("squ14"))
        square(0.25);
    else if (wave == QLatin1String("squ13"))
        square(1.0 / 3.0);
    else if (wave == QLatin1String("squ"))
        square(0.5);
    else if (wave == QLatin1String("squ23"))
        square(2.0 / 3.0);
    else if (wave == QLatin1String("squ34"))
        square(0.75);
    else if (wave == QLatin1String("trapezoid"))
        period = {{0, 1}, {0.15, 0}, {0.45, 0}, {0.6, 1}, {1, 1}};
    else if (wave == QLatin1String("sh1"))
        period = {{0, 0.7},   {0.25, 0.7}, {0.25, 0.1}, {0.5, 0.1},
                  {0.5, 0.9}, {0.75, 0.9}, {0.75, 0.4}, {1, 0.4}};
    else if (wave == QLatin1String("sh2"))
        period = {{0, 0.3}, {0.2, 0.9}, {0.4, 0.2}, {0.6, 0.6}, {0.8, 0.0}, {1, 0.8}};
    // An unknown wave name draws no line; the button keeps its face and whatever caption it has.
    if (period.isEmpty())
        return;
    QPolygonF line;
    // The width of one period: a drawing area 30 pixels wide gives 20, so one and a half periods
    // fill it.
    const double width = r.width() / 1.5;
    for (int turn = 0; turn < 2; ++turn)
        for (const QPointF& p : std::as_const(period))
        {
            // The turn shifts the same points by whole periods. With a period of 20, the point at
            // 0.25 falls at 5 in the first turn and at 25 in the second.
            const double x = r.left() + (turn + p.x()) * width;
            // The points of a period are sorted by x, so the first one past the right edge ends
            // the turn. The small tolerance keeps a corner that lies on the edge itself, such as
            // the fall of "squ" at one and a half periods, from being lost to rounding.
            if (x > r.right() + 0.01)
                break;
            line << QPointF(x, top + p.y() * (bottom - top));
        }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPolyline(line);
    painter.restore();
}

// Buttons, switches and lamps: the row says the state. Two rows are off, on; three rows (radio buttons) on,
// off, pressed; a fourth row is the disabled picture. A second column is the selected category, outlined.
void buttonCell(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell, int row, int column)
{
    // The three flags are worked out first and the colours follow from them. Only a radio entry
    // with exactly three rows has its lit row first; a radio entry with another count is read like
    // a button.
    bool lit = false;
    bool pressed = false;
    bool disabled = false;
    if (entry.kind == QLatin1String("radio") && entry.rows == 3)
    {
        lit = row == 0;
        pressed = row == 2;
    }
    else if (entry.rows == 4 && row == 3)
        disabled = true;
    else
        lit = row >= 1;
    if (entry.rows > 4)
        lit = row > 0;
    QColor fill = lit ? kAccent : kOff;
    if (pressed)
        fill = kAccentDark;
    if (disabled)
        fill = QColor(45, 45, 45);
    // Strips of more than four rows show a level, so the lit colour brightens row by row. With 8
    // rows, row 1 has the brightness 80 + 175 / 7 = 105, row 4 has 180 and row 7 the full 255; the
    // start of 80 sets the first step apart from off.
    if (entry.rows > 4 && row > 0)
        fill = QColor::fromHsv(30, 255, 80 + (175 * row) / (entry.rows - 1));
    // The white outline of the second column wins over the edge of the state, so a selected
    // category shows whether it is lit or not.
    box(painter, cell, fill, column > 0 ? kIndicator : (lit ? kAccentDark : kOffEdge));
    const QString text = buttonCaption(entry, row);
    // Lit faces are bright, so their words and glyphs are black; the disabled ones use the grey of
    // the edge to look faint.
    const QColor ink = lit ? QColor(0, 0, 0) : (disabled ? kOffEdge : kText);
    const QString glyph = entry.extra.value(QStringLiteral("glyph")).toString();
    // The glyph is painted first and the caption over it. An entry with an empty caption shows the
    // glyph alone, because caption returns at once for empty words; a tick is left out while the
    // button is off.
    if (glyph == QLatin1String("cross"))
        closeCross(painter, cell, ink);
    else if (glyph == QLatin1String("tick") && lit)
        tick(painter, cell, ink);
    else if (glyph == QLatin1String("wave"))
        waveGlyph(painter, cell, entry.extra.value(QStringLiteral("wave")).toString(), ink);
    caption(painter, cell, text, ink);
}

// Fades a lamp from a dark brown to the accent over its rows. With two rows, row 0 is (60, 30, 0)
// and row 1 (255, 153, 0); with three, row 1 has level 127 and becomes (157, 91, 0).
void lampCell(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell, int row)
{
    // A lamp with a single row is fully lit, which also avoids dividing by zero rows.
    const int level = entry.rows > 1 ? (255 * row) / (entry.rows - 1) : 255;
    const QColor colour =
        entry.rows > 1 ? QColor(60 + (195 * level) / 255, 30 + (123 * level) / 255, 0) : kAccent;
    painter.save();
    // Up to 4 pixels wide a circle would be a blur, so the cell is filled edge to edge without
    // smoothing.
    painter.setRenderHint(QPainter::Antialiasing, cell.width() > 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    if (cell.width() > 4)
        painter.drawEllipse(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5));
    else
        painter.fillRect(cell, colour);
    painter.restore();
}

// Draws a dial at the angle of its row: the dark track, the lit arc, the knob and its pointer, in
// that order, so the knob covers the inner edge of the arcs. The popup form uses fixed offsets
// that need a cell of at least 82 by 88 pixels (13 + 69 across, 76 + 12 down); in a smaller one it
// would reach into the next cell.
void dialCell(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell, int row, bool popup)
{
    const QString origin = entry.extra.value(QStringLiteral("origin")).toString(QStringLiteral("left"));
    const int rows = entry.rows;
    const double angle = NS_SkinGen::dialAngle(row, rows);
    // Without "disabledRow" the value is -1, which equals no row, so no row is drawn grey.
    const bool disabled = entry.extra.value(QStringLiteral("disabledRow")).toInt(-1) == row;
    // A popup dial keeps its label area below the knob clear.
    const QRectF area = popup ? QRectF(cell.x() + 13, cell.y() + 4, 69, 69) : QRectF(cell);
    const QPointF centre = area.center();
    // The ring's radius stays 1.5 pixels inside the cell and the knob's body is smaller by a
    // quarter of it, at least 2. A 40 by 40 cell gives 18.5 for the ring and 13.875 for the body.
    const double ring = std::min(area.width(), area.height()) / 2.0 - 1.5;
    const double body = ring - std::max(2.0, ring / 4.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kTrack, std::max(1.5, ring / 5.0), Qt::SolidLine, Qt::FlatCap));
    const QRectF arcBox(centre.x() - ring + 1, centre.y() - ring + 1, 2 * ring - 2, 2 * ring - 2);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. Starting at -45
    // degrees and turning 270 leaves the gap of 90 degrees at the bottom.
    painter.drawArc(arcBox, (90 - 135) * 16, 270 * 16);
    const QColor accent = disabled ? QColor(128, 128, 128) : kAccent;
    if (origin != QLatin1String("none"))
    {
        // The lit arc begins at the top for a dial centred on its middle value, otherwise at the
        // left end of the track. The "none" origin draws no lit arc at all.
        const double from = origin == QLatin1String("center") ? 0.0 : -135.0;
        painter.setPen(QPen(accent, std::max(1.5, ring / 5.0), Qt::SolidLine, Qt::FlatCap));
        // dialAngle counts clockwise from the top, drawArc anticlockwise from the right, hence 90
        // minus the angle and a negated span. From the left end to the middle, -135 to 0, this
        // gives a start of 225 * 16 = 3600 and a span of -2160.
        const int start = static_cast<int>(std::lround((90.0 - from) * 16.0));
        const int span = static_cast<int>(std::lround(-(angle - from) * 16.0));
        if (span != 0)
            painter.drawArc(arcBox, start, span);
    }
    painter.setPen(QPen(kKnobRim, 1.0));
    painter.setBrush(kKnob);
    painter.drawEllipse(centre, body, body);
    // The angle is measured from the top, so the sine gives x and the negated cosine gives y,
    // which grows downwards. At 90 degrees the pointer lies to the right of the centre.
    const double radians = angle * M_PI / 180.0;
    const QPointF tip(centre.x() + std::sin(radians) * (body - 1.0),
                      centre.y() - std::cos(radians) * (body - 1.0));
    const QPointF inner(centre.x() + std::sin(radians) * body * 0.35,
                        centre.y() - std::cos(radians) * body * 0.35);
    // A dial without a lit arc has a greyer pointer; the disabled row has its own grey, whatever
    // the origin is.
    const QColor indicator = origin == QLatin1String("none") ? QColor(150, 150, 150) : kIndicator;
    painter.setPen(QPen(disabled ? QColor(160, 160, 160) : indicator, std::max(1.5, body / 4.0),
                        Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(inner, tip);
    painter.restore();
    if (popup)
    {
        // The number lies in the label area: nothing of the knob may show there.
        painter.save();
        // Clear mode really erases. In the normal mode, painting with a transparent colour would
        // leave the pixels as they were.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRect(cell.x() + 22, cell.y() + 76, 51, 12), Qt::transparent);
        painter.restore();
    }
}

// One framed cell with two arrow heads. Row 0 is at rest, row 1 lights the first head (up or left)
// and row 2 the second (down or right).
void spinCell(QPainter& painter, const QRect& cell, int row)
{
    box(painter, cell, kOff, kOffEdge);
    // The heads stand side by side only when the cell is wider than one and a half times its
    // height: 31 by 20 does, 30 by 20 still stacks them.
    const bool across = cell.width() > cell.height() * 3 / 2;
    const QRectF first = across ? QRectF(cell.x(), cell.y(), cell.width() / 2.0, cell.height())
                                : QRectF(cell.x(), cell.y(), cell.width(), cell.height() / 2.0);
    const QRectF second =
        across ? first.translated(cell.width() / 2.0, 0) : first.translated(0, cell.height() / 2.0);
    fillTriangle(painter, first.adjusted(2, 2, -2, -1),
                 across ? QStringLiteral("left") : QStringLiteral("up"), row == 1 ? kAccent : kText);
    fillTriangle(painter, second.adjusted(2, 1, -2, -2),
                 across ? QStringLiteral("right") : QStringLiteral("down"), row == 2 ? kAccent : kText);
}

// Draws an arrow toward the entry's "direction", up when it names none, in the accent on row 1.
// The boxed form adds a button's face and always uses the plain head, however long the cell is.
void arrowCell(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell, int row, bool boxed)
{
    if (boxed)
        box(painter, cell, kOff, kOffEdge);
    const QString direction = entry.extra.value(QStringLiteral("direction")).toString(QStringLiteral("up"));
    const QColor colour = row == 1 ? kAccent : kText;
    // A long flat cell pointing along its length: a shaft across the cell and a head as high as the cell.
    const bool across = direction == QLatin1String("left") || direction == QLatin1String("right");
    if (!boxed && across && cell.width() >= 2 * cell.height())
    {
        const bool right = direction == QLatin1String("right");
        const int head = cell.height();
        const int mid = cell.top() + cell.height() / 2;
        // The shaft runs one pixel into the head so that no gap shows. In a 30 by 8 cell pointing
        // right it covers columns 1 to 22 and the head starts at 22; its two rows lie on both
        // sides of the line through the tip.
        const QRect shaft = right ? QRect(cell.left() + 1, mid - 1, cell.width() - head, 2)
                                  : QRect(cell.left() + head - 1, mid - 1, cell.width() - head, 2);
        painter.fillRect(shaft, colour);
        const QRectF tip = right ? QRectF(cell.right() + 1 - head, cell.top(), head, cell.height())
                                 : QRectF(cell.left(), cell.top(), head, cell.height());
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(
            right ? QPolygonF({tip.topLeft(), tip.bottomLeft(), QPointF(tip.right(), tip.center().y())})
                  : QPolygonF({tip.topRight(), tip.bottomRight(), QPointF(tip.left(), tip.center().y())}));
        painter.restore();
        return;
    }
    const double side = std::min(cell.width(), cell.height());
    // QRect::center names a pixel, so half a pixel is added to reach the middle of it. The area is
    // as wide as the shorter side, which keeps the head centred across a wide cell.
    const QRectF area(cell.center().x() + 0.5 - side / 2.0, cell.y(), side, cell.height());
    fillTriangle(painter, area.adjusted(1, 1, -1, -1), direction, colour);
}

// The body fills the cell but for one clear column at each side. "up" adds a light top line, "dow"
// a dark bottom line and "mid" dark grip lines on every other row; any other piece is the plain
// body.
void scrollPiece(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell)
{
    const QString piece = entry.extra.value(QStringLiteral("piece")).toString();
    painter.fillRect(cell.adjusted(1, 0, -1, 0), kKnobRim);
    if (piece == QLatin1String("up"))
        painter.fillRect(QRect(cell.left() + 1, cell.top(), cell.width() - 2, 1), kText);
    else if (piece == QLatin1String("dow"))
        painter.fillRect(QRect(cell.left() + 1, cell.bottom(), cell.width() - 2, 1), kPanelEdge);
    else if (piece == QLatin1String("mid"))
        for (int y = cell.top() + 1; y < cell.bottom(); y += 2)
            painter.fillRect(QRect(cell.left() + 3, y, cell.width() - 6, 1), kPanelEdge);
}

// Cursor cells: a centre dot and an arrow (shaft and head) toward each free direction, white with a dark
// outline. Each arrow stays in its own third of the cell: up in the top middle, left in the middle left...
void cursorCell(QPainter& painter, const QRect& cell, int arrows)
{
    const QRectF c(cell);
    const QPointF centre = c.center();
    // The arrows end one pixel inside the cell. A 32 by 32 cell gives a reach of 15 and a head of
    // 6, so each shaft runs from 15 / 3 + 1 = 6 to 15 - 6 = 9 pixels from the centre.
    const double reach = std::min(c.width(), c.height()) / 2.0 - 1.0;
    const double head = std::max(2.0, reach / 2.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Draws one arrow. dx and dy are a unit step along one axis, with y growing downwards, so (0,
    // -1) points up.
    const auto arrow = [&](double dx, double dy)
    {
        const QPointF from(centre.x() + dx * (reach / 3.0 + 1.0), centre.y() + dy * (reach / 3.0 + 1.0));
        const QPointF tip(centre.x() + dx * reach, centre.y() + dy * reach);
        const QPointF base(tip.x() - dx * head, tip.y() - dy * head);
        // Swapping dx and dy gives a vector at right angles to the arrow. This holds only for
        // steps along an axis; a slanted direction would need a sign change as well.
        const QPointF side(dy * head * 0.8, dx * head * 0.8);
        QPainterPath path;
        path.moveTo(tip);
        path.lineTo(base + side);
        path.lineTo(base - side);
        path.closeSubpath();
        // The outline is a wide black line with a thin white one over it: 3.0 against 1.2 leaves
        // 0.9 pixels of black on each side. The order matters, since the black line would hide the
        // white one.
        painter.setPen(QPen(QColor(0, 0, 0), 3.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(from, base);
        painter.setPen(QPen(kIndicator, 1.2, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(from, base);
        painter.setPen(QPen(QColor(0, 0, 0), 1.0));
        painter.setBrush(kIndicator);
        painter.drawPath(path);
    };
    // The arrows are independent bits, so any mix of the four can show. With none set, only the
    // dot in the middle is left.
    if (arrows & NS_SkinGen::kArrowUp)
        arrow(0, -1);
    if (arrows & NS_SkinGen::kArrowDown)
        arrow(0, 1);
    if (arrows & NS_SkinGen::kArrowLeft)
        arrow(-1, 0);
    if (arrows & NS_SkinGen::kArrowRight)
        arrow(1, 0);
    // The dot comes last so that it lies over anything near the centre.
    painter.setPen(QPen(QColor(0, 0, 0), 1.0));
    painter.setBrush(kIndicator);
    painter.drawEllipse(centre, 1.8, 1.8);
    painter.restore();
}

// Gives the arrow bits for a cursor strip's row. The kinds other than the cross and the left and
// right strip count as vertical.
int cursorArrows(const NS_SkinGen::SkinEntry& entry, int row)
{
    // For the cross the row number is itself the set of bits: row 0 has no arrows and row 15 has
    // all four. Only the low four bits count, so a row 16 would repeat row 0.
    if (entry.kind == QLatin1String("cursorCross"))
        return row & 15;
    const bool horizontal = entry.kind == QLatin1String("cursorLeftRight");
    const int first = horizontal ? NS_SkinGen::kArrowLeft : NS_SkinGen::kArrowDown;
    const int second = horizontal ? NS_SkinGen::kArrowRight : NS_SkinGen::kArrowUp;
    // Cell 0 moves both ways; cell 1 stands at the maximum (only back), cell 2 at the minimum (only on).
    return row == 0 ? (first | second) : (row == 1 ? first : second);
}

// Rows come in pairs, one pair per band: the even row is the plain handle, the odd one the
// highlighted handle with a white edge. Row 5 is band 2 highlighted.
void eqHandleCell(QPainter& painter, const QRect& cell, int row)
{
    const QColor colour = NS_SkinGen::bandColour(row / 2);
    const bool highlighted = row % 2 == 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(highlighted ? kIndicator : colour.darker(160), highlighted ? 1.5 : 1.0));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5));
    painter.restore();
}

// The bar grows from the left with the row and is empty at row 0. A 100 pixel cell with 5 rows
// gives 25 more pixels per row; a strip with a single row is drawn full.
void faderCell(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell, int row)
{
    painter.fillRect(cell, kTrack);
    const int length = entry.rows > 1 ? (cell.width() * row) / (entry.rows - 1) : cell.width();
    if (length > 0)
        painter.fillRect(QRect(cell.left(), cell.top() + 1, length, cell.height() - 2), kAccent);
}

// The bar grows upwards inside a frame, with a clear pixel between bar and frame at both ends. A
// cell 24 high with 11 rows has 20 pixels to fill, so row 5 covers 10 of them, from 12 to 21. A
// strip with a single row stays empty.
void meterCell(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell, int row)
{
    box(painter, cell, kTrack, kPanelEdge);
    const int height = entry.rows > 1 ? ((cell.height() - 4) * row) / (entry.rows - 1) : 0;
    if (height > 0)
        painter.fillRect(QRect(cell.left() + 3, cell.bottom() - 1 - height, cell.width() - 6, height),
                         kAccent);
}

// A handle that moves over its rows, to the right in a wide cell and upwards in a tall one, where
// row 0 is at the bottom. A square cell counts as wide.
void leverCell(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell, int row)
{
    box(painter, cell, kPanel, kPanelEdge);
    const bool across = cell.width() >= cell.height();
    // At least one step, so that a strip with a single row does not divide by zero below.
    const int steps = std::max(1, entry.rows - 1);
    // The handle shrinks as the rows grow, down to 3 pixels. A 60 pixel wide cell with 5 rows
    // gives a handle of 60 / 6 = 10 and a travel of 46, so it starts at 2 in row 0 and at 48 in
    // row 4, just inside the frame.
    const int knob = std::max(3, (across ? cell.width() : cell.height()) / (entry.rows + 1));
    const int travel = (across ? cell.width() : cell.height()) - knob - 4;
    const int at = 2 + (travel * row) / steps;
    const QRect handle = across
                             ? QRect(cell.left() + at, cell.top() + 2, knob, cell.height() - 4)
                             : QRect(cell.left() + 2, cell.bottom() - 1 - at - knob, cell.width() - 4, knob);
    painter.fillRect(handle, kKnobRim);
    painter.fillRect(handle.adjusted(1, 1, -1, -1), kText);
}

// A light handle with a dark line along its longer side. The line stops one pixel short of each
// end so that the rim stays closed; a square cell gets an upright line.
void thumbCell(QPainter& painter, const QRect& cell)
{
    painter.fillRect(cell, kKnobRim);
    painter.fillRect(cell.adjusted(1, 1, -1, -1), kText);
    const bool across = cell.width() > cell.height();
    if (across)
        painter.fillRect(QRect(cell.left() + 1, cell.center().y(), cell.width() - 2, 1), kPanel);
    else
        painter.fillRect(QRect(cell.center().x(), cell.top() + 1, 1, cell.height() - 2), kPanel);
}

// One glyph per row: the entry's "characters" in order when it names them, else digits and units.
void glyphCell(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell, int row)
{
    QString glyphs = entry.extra.value(QStringLiteral("characters")).toString();
    // An empty or absent list takes the default, so the size is never zero in the remainder below.
    if (glyphs.isEmpty())
        glyphs = QStringLiteral("0123456789.-+%dBk");
    // Rows beyond the list start over: the default has 17 characters, so row 17 would draw the
    // first one again.
    const QChar glyph = glyphs.at(row % glyphs.size());
    painter.save();
    // Only the family and hinting of the caption font are wanted. Its size is replaced at once by
    // the full height of the cell, since a digit needs no room for a frame.
    QFont font = captionFont(cell.height() + 3);
    font.setPixelSize(cell.height());
    painter.setFont(font);
    painter.setPen(kAccent);
    painter.drawText(cell, Qt::AlignCenter, QString(glyph));
    painter.restore();
}

// A knob drawn on magenta-keyed art leaves its corners clear.
void clearCorners(QPainter& painter, const QRect& cell)
{
    painter.save();
    // The one pixel corners have to become transparent, and only this mode takes paint away.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QPoint& corner : {cell.topLeft(), cell.topRight(), cell.bottomLeft(), cell.bottomRight()})
        painter.fillRect(QRect(corner, QSize(1, 1)), Qt::transparent);
    painter.restore();
}

// A frame of a progress bar's caption strip: the outline, transparent inside so that the fill painted under
// it shows through, and the row's caption ("captions" of the entry) when it has one.
void progressCell(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell, int row)
{
    painter.save();
    painter.setPen(kPanelEdge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    painter.restore();
    const QJsonArray captions = entry.extra.value(QStringLiteral("captions")).toArray();
    // Rows past the end of "captions" keep the bare frame; an empty caption has the same effect.
    if (row < captions.size())
        caption(painter, cell, captions.at(row).toString(), kText);
}

// An alert in place of a bar: opaque, a warning sign at the left and the caption in red.
void alertCell(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& cell)
{
    const QColor red(230, 40, 40);
    painter.fillRect(cell, QColor(20, 20, 20));
    // The sign keeps 4 pixels clear above and below it, so a bar 24 high gets one of 16. The
    // caption is centred in the whole cell and takes no account of the sign, so its words need to
    // stay clear of the left end.
    const int side = cell.height() - 8;
    const QRectF sign(cell.left() + 8, cell.top() + 4, side, side);
    fillTriangle(painter, sign, QStringLiteral("up"), red);
    caption(painter, cell, entry.caption, red);
}

// Paints from the ground up: panel and edge, grid, plates, then switches, each over the one
// before. The words of "texts" are not drawn here; drawSkin adds them afterwards for the kinds
// that have them.
void backgroundImage(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& all)
{
    painter.fillRect(all, kPanel);
    // A picture of one or two pixels is all edge, so it keeps the plain panel colour.
    if (all.width() > 2 && all.height() > 2)
    {
        painter.setPen(kPanelEdge);
        painter.drawRect(all.adjusted(0, 0, -1, -1));
    }
    // Large panels get a faint grid so that widget placement can be judged on the pictures.
    if (all.width() >= 100 && all.height() >= 100)
    {
        painter.setPen(QColor(44, 44, 44));
        // The grid starts at 16 and its lines end one pixel inside the picture, so they do not cut
        // the edge drawn before.
        for (int x = 16; x < all.width() - 1; x += 16)
            painter.drawLine(x, 1, x, all.height() - 2);
        for (int y = 16; y < all.height() - 1; y += 16)
            painter.drawLine(1, y, all.width() - 2, y);
    }
    // Light plates under texts a form draws in a dark colour ("plates": x, y, w, h, and white where the
    // words are a middle grey), edged like the panel.
    for (const QJsonValue& value : entry.extra.value(QStringLiteral("plates")).toArray())
    {
        // Missing numbers read as zero, so a plate without a size covers nothing to speak of; the
        // coordinates count from the picture's top left corner.
        const QJsonObject o = value.toObject();
        const QRect plate(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                          o.value(QStringLiteral("w")).toInt(), o.value(QStringLiteral("h")).toInt());
        // A white plate under grey words that must stand out by more than the light grey one gives them.
        painter.fillRect(plate, o.value(QStringLiteral("white")).toBool() ? QColor(255, 255, 255) : kPlate);
        painter.setPen(kPanelEdge);
        painter.drawRect(plate.adjusted(0, 0, -1, -1));
    }
    // Switches on the panel where its form lays a click zone that draws nothing ("switches": x, y, w, h,
    // text, lit): a button's face with its word, lit for the one in use, so the zone is seen and named.
    for (const QJsonValue& value : entry.extra.value(QStringLiteral("switches")).toArray())
    {
        const QJsonObject o = value.toObject();
        const QRect face(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                         o.value(QStringLiteral("w")).toInt(), o.value(QStringLiteral("h")).toInt());
        const bool lit = o.value(QStringLiteral("lit")).toBool();
        // The same face and ink as a two row button, so these switches look like the real ones.
        // drawnTexts reports their words from the same fields.
        box(painter, face, lit ? kAccent : kOff, lit ? kAccentDark : kOffEdge);
        caption(painter, face, o.value(QStringLiteral("text")).toString(), lit ? QColor(0, 0, 0) : kText);
    }
}

// A background with a keyboard painted on it by the widgets library's own paintKeyPanel, from the
// geometry the entry's "keyboard" gives.
void keyPanelImage(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& all)
{
    backgroundImage(painter, entry, all);
    const QJsonObject k = entry.extra.value(QStringLiteral("keyboard")).toObject();
    const QJsonArray white = k.value(QStringLiteral("whiteKey")).toArray();
    const QJsonArray black = k.value(QStringLiteral("blackKey")).toArray();
    // The values are given by position: lowest note, highest note, octave width, then the sizes of
    // the white and black keys, each an array of width and height. The order has to follow the
    // fields of KeyLayout.
    const NS_Widgets::KeyLayout layout{
        k.value(QStringLiteral("noteNumMin")).toInt(), k.value(QStringLiteral("noteNumMax")).toInt(),
        k.value(QStringLiteral("octaveWidth")).toInt(), QSize(white.at(0).toInt(), white.at(1).toInt()),
        QSize(black.at(0).toInt(), black.at(1).toInt())};
    painter.save();
    // Moves the origin to the keyboard's place, since the layout itself holds no position; the
    // restore below brings it back.
    painter.translate(k.value(QStringLiteral("x")).toInt(), k.value(QStringLiteral("y")).toInt());
    NS_Widgets::paintKeyPanel(painter, layout, QColor(236, 236, 236), QColor(20, 20, 20), QColor(90, 90, 90));
    painter.restore();
}

// The routing diagram's pictures, in the look of the instrument's display: light line art on a dark ground,
// with no antialiasing, so that an overlay's pixels are either clear or opaque. The wiring is data of the
// entry: "lines" (polylines of axis-parallel segments; "colour" thru, insA or insB for the three routes an
// element's output arrow chooses), "heads" (an arrowhead whose tip is at the point), "blocks" (a framed
// box named by its words) and "labels"; "ground" false leaves the picture clear under the art (an overlay),
// "dim" draws it unlit (a label coloured "dim" alone is unlit).
const QColor kLcdGround(16, 20, 24);
// The ink of lines and words that name no colour of their own.
const QColor kLcdInk(205, 210, 200);
// Stands in for every colour when an entry is dim, and for a single item that names it.
const QColor kLcdDim(92, 96, 92);

// An item's colour by name. An absent or unknown name gives the ink, and a dim entry overrules any
// name, so a coloured route is unlit there too.
QColor lcdColour(const QJsonObject& o, bool dim)
{
    const QString name = o.value(QStringLiteral("colour")).toString();
    QColor colour = kLcdInk;
    if (name == QLatin1String("thru"))
        colour = QColor(255, 102, 0);
    else if (name == QLatin1String("insA"))
        colour = QColor(15, 164, 71);
    else if (name == QLatin1String("insB"))
        colour = QColor(51, 113, 255);
    else if (name == QLatin1String("dim"))
        colour = kLcdDim;
    return dim ? kLcdDim : colour;
}

// The display's words are drawn in the device font's strike of their size where one is loaded (the build
// loads them into skingen, NS_SkinGen::loadDeviceStrikes): the stand-in's outlines placed at fractions of a
// pixel run a small word's letters together ("RTN" under one bar, "PAN" as "RAN") and draw a "B" as an "8".
QFont lcdFont(int pixels)
{
    NS_Widgets::installProductFonts();
    // Each strike is a family of its own, named by the prefix and the pixel size, so asking for 8
    // pixels looks for the prefix followed by 8. A size with no strike loaded takes the outline
    // font.
    const QString strike = NS_Widgets::deviceStrikeFamilyPrefix() + QString::number(pixels);
    QFont font(QFontDatabase::hasFamily(strike) ? strike : QStringLiteral("Ferrule font 7 Reg"));
    font.setPixelSize(pixels);
    // Smoothed glyphs would leave half transparent pixels at their edges, which a clear overlay
    // must not have.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// A missing number reads as zero, so an item without a width or height gives an empty box.
QRect rectOf(const QJsonObject& o)
{
    return QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                 o.value(QStringLiteral("w")).toInt(), o.value(QStringLiteral("h")).toInt());
}

// A block's or label's words: the font at the largest pixel size up to 8 at which they fit the box less its
// frame.
struct LcdText
{
    QString text;
    QRect box;
    Qt::Alignment align;
    // True for blocks, which get an outline and lose one more pixel of height at the top and
    // bottom to it.
    bool framed;
    QColor colour;
};

// Blocks come first and labels after them, and lcdImage draws in this order, so a block's ground
// cannot wipe out a label. drawnTexts reads the same list.
QList<LcdText> lcdTexts(const NS_SkinGen::SkinEntry& entry)
{
    const bool dim = entry.extra.value(QStringLiteral("dim")).toBool();
    QList<LcdText> texts;
    for (const QJsonValue& value : entry.extra.value(QStringLiteral("blocks")).toArray())
    {
        const QJsonObject o = value.toObject();
        texts.append({o.value(QStringLiteral("text")).toString(), rectOf(o), Qt::AlignCenter, true,
                      lcdColour(o, dim)});
    }
    for (const QJsonValue& value : entry.extra.value(QStringLiteral("labels")).toArray())
    {
        const QJsonObject o = value.toObject();
        const Qt::Alignment a = alignmentOf(o, QStringLiteral("center"));
        texts.append({o.value(QStringLiteral("text")).toString(), rectOf(o), a | Qt::AlignVCenter, false,
                      lcdColour(o, dim)});
    }
    return texts;
}

QFont lcdTextFont(const LcdText& t)
{
    // The frame and a little air are taken off: a framed box of 24 by 10 leaves 20 by 8 for the
    // words. lcdImage draws into the same inset, so change the two together.
    const QRect inner = t.framed ? t.box.adjusted(2, 1, -2, -1) : t.box.adjusted(2, 0, -2, 0);
    for (int pixels = 8; pixels > 6; --pixels)
    {
        const QFont font = lcdFont(pixels);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(t.text) <= inner.width() &&
            metrics.ascent() + metrics.descent() <= inner.height())
            return font;
    }
    // Six pixels is the floor and is returned without measuring, so words that are too long even
    // then run past the box.
    return lcdFont(6);
}

// An arrowhead of three lines of 1, 3 and 5 pixels, growing away from the tip. Pointing right with
// the tip at (10, 5), it fills column 10 at row 5, column 9 from 4 to 6 and column 8 from 3 to 7.
// Any direction other than right, left and down points up.
void lcdHead(QPainter& painter, const QPoint& tip, const QString& direction, const QColor& colour)
{
    for (int step = 0; step < 3; ++step)
    {
        if (direction == QLatin1String("right"))
            painter.fillRect(QRect(tip.x() - step, tip.y() - step, 1, 2 * step + 1), colour);
        else if (direction == QLatin1String("left"))
            painter.fillRect(QRect(tip.x() + step, tip.y() - step, 1, 2 * step + 1), colour);
        else if (direction == QLatin1String("down"))
            painter.fillRect(QRect(tip.x() - step, tip.y() - step, 2 * step + 1, 1), colour);
        else
            painter.fillRect(QRect(tip.x() - step, tip.y() + step, 2 * step + 1, 1), colour);
    }
}

// Draws the wiring first, then the heads, then the blocks and labels, so that a block with a
// ground hides the lines that run under it.
void lcdImage(QPainter& painter, const NS_SkinGen::SkinEntry& entry, const QRect& all)
{
    const bool dim = entry.extra.value(QStringLiteral("dim")).toBool();
    // The ground is painted unless the entry says false; an overlay then keeps the transparent
    // pixels drawSkin began with.
    if (entry.extra.value(QStringLiteral("ground")).toBool(true))
        painter.fillRect(all, kLcdGround);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    for (const QJsonValue& value : entry.extra.value(QStringLiteral("lines")).toArray())
    {
        const QJsonObject o = value.toObject();
        const QJsonArray p = o.value(QStringLiteral("p")).toArray();
        const QColor colour = lcdColour(o, dim);
        // "p" is a flat list of x and y, and each step of two makes the end of one segment the
        // start of the next. For 0, 5, 10, 5, 10, 9 the segments are (0, 5) to (10, 5) and (10, 5)
        // to (10, 9); one point alone draws nothing.
        for (int i = 0; i + 3 < p.size(); i += 2)
        {
            const QPoint a(p.at(i).toInt(), p.at(i + 1).toInt());
            const QPoint b(p.at(i + 2).toInt(), p.at(i + 3).toInt());
            // A rectangle made from two corner points includes both, so a straight segment becomes
            // a line one pixel thick. The smaller values have to come first, or a segment running
            // left or up would give an invalid rectangle. A slanted segment would fill its whole
            // box.
            painter.fillRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                   QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                             colour);
        }
    }
    for (const QJsonValue& value : entry.extra.value(QStringLiteral("heads")).toArray())
    {
        const QJsonObject o = value.toObject();
        lcdHead(painter, QPoint(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt()),
                o.value(QStringLiteral("to")).toString(), lcdColour(o, dim));
    }
    for (const LcdText& t : lcdTexts(entry))
    {
        if (t.framed)
        {
            // Clears the inside of the block of the lines below it. An overlay leaves it clear, so
            // that what lies behind shows through.
            if (entry.extra.value(QStringLiteral("ground")).toBool(true))
                painter.fillRect(t.box, kLcdGround);
            painter.setPen(t.colour);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(t.box.adjusted(0, 0, -1, -1));
        }
        painter.setFont(lcdTextFont(t));
        painter.setPen(t.colour);
        painter.drawText(t.framed ? t.box.adjusted(2, 1, -2, -1) : t.box.adjusted(2, 0, -2, 0),
                         static_cast<int>(t.align | Qt::TextSingleLine), t.text);
    }
}

// An output arrow of the diagram: the same right-pointing shape in both halves (only the lower one is shown),
// in the entry's colour, lit or dimmed.
void lcdArrowImage(QPainter& painter, const NS_SkinGen::SkinEntry& entry)
{
    // The colour name sits on the entry itself here, not on an item in a list. It is asked for
    // undimmed, because "lit" decides the dimming below.
    QColor colour = lcdColour(entry.extra, false);
    // Two fifths of each channel: the orange (255, 102, 0) becomes (102, 40, 0).
    if (!entry.extra.value(QStringLiteral("lit")).toBool())
        colour = QColor(colour.red() * 2 / 5, colour.green() * 2 / 5, colour.blue() * 2 / 5);
    for (int half = 0; half < entry.rows; ++half)
    {
        const int top = half * entry.cellHeight;
        const int mid = top + entry.cellHeight / 2;
        // A shaft three pixels thick that stops where the head begins. In a cell 20 wide it covers
        // columns 0 to 15, and the head's four columns, 16 to 19, shrink from 7 pixels to 1 at the
        // tip.
        painter.fillRect(QRect(0, mid - 1, entry.cellWidth - 4, 3), colour);
        for (int step = 0; step < 4; ++step)
            painter.fillRect(QRect(entry.cellWidth - 1 - step, mid - step, 1, 2 * step + 1), colour);
    }
}

// The diagram's two-state switch: an empty frame (off) above a frame with a filled centre (on), opaque.
void lcdSwitchImage(QPainter& painter, const NS_SkinGen::SkinEntry& entry)
{
    for (int half = 0; half < entry.rows; ++half)
    {
        // The halves are stacked by cell height, so the second one, the on state, starts right
        // below the first.
        const QRect cell(0, half * entry.cellHeight, entry.cellWidth, entry.cellHeight);
        painter.fillRect(cell, kLcdGround);
        painter.setPen(kLcdInk);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        // The filled centre keeps a one pixel ring of ground inside the frame, so that on and off
        // differ without the frame changing.
        if (half == 1)
            painter.fillRect(cell.adjusted(2, 2, -2, -2), QColor(255, 102, 0));
    }
}

// Paints the whole picture magenta, so that an entry of an unknown kind stands out. It also covers
// any cell drawn before.
void placeholder(QImage& image)
{
    image.fill(QColor(255, 0, 255));
}

} // namespace skinrecipes

// Reads and checks the manifest. On false, error says why; the list then keeps its old content if
// the JSON did not parse, and holds the entries before the bad one if an entry failed. A document
// without "entries" gives an empty list and true.
bool NS_SkinGen::readManifest(const QByteArray& json, QList<SkinEntry>& entries, QString& error)
{
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (document.isNull())
    {
        error = QStringLiteral("manifest: %1 at offset %2").arg(parse.errorString()).arg(parse.offset);
        return false;
    }
    const QJsonArray list = document.object().value(QStringLiteral("entries")).toArray();
    entries.clear();
    for (const QJsonValue& value : list)
    {
        const QJsonObject o = value.toObject();
        SkinEntry e;
        e.path = o.value(QStringLiteral("path")).toString();
        e.kind = o.value(QStringLiteral("kind")).toString();
        e.cellWidth = o.value(QStringLiteral("cellWidth")).toInt();
        e.cellHeight = o.value(QStringLiteral("cellHeight")).toInt();
        // Rows and columns may be left out and count as one; the cell sizes may not, as their
        // default of zero is refused below.
        e.rows = o.value(QStringLiteral("rows")).toInt(1);
        e.columns = o.value(QStringLiteral("columns")).toInt(1);
        for (const QJsonValue& meaning : o.value(QStringLiteral("rowMeaning")).toArray())
            e.rowMeaning << meaning.toString();
        e.caption = o.value(QStringLiteral("caption")).toString();
        e.sizesFromForm = o.value(QStringLiteral("sizes")).toString() == QLatin1String("form");
        // The whole object is kept, because the recipes read the keys of their own kind from it
        // while drawing. Those keys are not checked here.
        e.extra = o;
        // fileOf drops the first two characters and writeSkins joins the rest to the output
        // folder, so the fixed start and the ban on ".." keep each picture under that folder's img
        // directory.
        if (!e.path.startsWith(QLatin1String(":/img/")) || !e.path.endsWith(QLatin1String(".png")) ||
            e.path.contains(QLatin1String("..")))
        {
            error = QStringLiteral("manifest: bad path \"%1\"").arg(e.path);
            return false;
        }
        // The recipes count on at least one row, one column and one pixel. The upper limits bound
        // the memory a single picture can take.
        if (e.cellWidth < 1 || e.cellHeight < 1 || e.rows < 1 || e.columns < 1 || e.width() > 4096 ||
            e.height() > 32768)
        {
            error = QStringLiteral("manifest: bad size of %1").arg(e.path);
            return false;
        }
        entries << e;
    }
    return true;
}

// Spreads the rows evenly over 270 degrees, from -135 to 135, with 0 at the top. Row 3 of 5 is at
// -135 + 270 * 3 / 4 = 67.5. Fewer than two rows would divide by zero and give 0.
double NS_SkinGen::dialAngle(int row, int rows)
{
    if (rows < 2)
        return 0.0;
    return -135.0 + 270.0 * static_cast<double>(row) / static_cast<double>(rows - 1);
}

QColor NS_SkinGen::bandColour(int band)
{
    static const QColor kBands[] = {QColor(255, 80, 80), QColor(255, 170, 0), QColor(230, 230, 60),
                                    QColor(80, 210, 90), QColor(80, 160, 255)};
    // The remainder of a negative number is negative or zero in C++, so 5 is added before a second
    // remainder. Band -1 gives 4, the last colour, and band 5 starts over at 0.
    return kBands[((band % 5) + 5) % 5];
}

// Draws one entry's picture. Kinds made as a whole return early; the others go through the grid
// cell by cell, each at its column and row times the cell size.
QImage NS_SkinGen::drawSkin(const SkinEntry& entry)
{
    QImage image(entry.width(), entry.height(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The fill makes those the recipes do not touch
    // transparent and the output the same on each run.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QString& kind = entry.kind;
    const QRect all(0, 0, entry.width(), entry.height());
    if (kind == QLatin1String("background") || kind == QLatin1String("popupList"))
    {
        skinrecipes::backgroundImage(painter, entry, all);
        skinrecipes::drawBackgroundTexts(painter, entry);
        return image;
    }
    if (kind == QLatin1String("keyPanel"))
    {
        skinrecipes::keyPanelImage(painter, entry, all);
        return image;
    }
    if (kind == QLatin1String("lcd"))
    {
        skinrecipes::lcdImage(painter, entry, all);
        return image;
    }
    if (kind == QLatin1String("lcdArrow"))
    {
        skinrecipes::lcdArrowImage(painter, entry);
        return image;
    }
    if (kind == QLatin1String("lcdSwitch"))
    {
        skinrecipes::lcdSwitchImage(painter, entry);
        return image;
    }
    // The row is handed to the recipe as the state, and the column matters only to the button
    // recipe; for the others each column repeats the same cell.
    for (int row = 0; row < entry.rows; ++row)
        for (int column = 0; column < entry.columns; ++column)
        {
            const QRect cell(column * entry.cellWidth, row * entry.cellHeight, entry.cellWidth,
                             entry.cellHeight);
            if (kind == QLatin1String("button") || kind == QLatin1String("radio") ||
                kind == QLatin1String("tabs"))
                skinrecipes::buttonCell(painter, entry, cell, row, column);
            else if (kind == QLatin1String("label") || kind == QLatin1String("pictures"))
            {
                skinrecipes::box(painter, cell, skinrecipes::kPanel, skinrecipes::kPanelEdge);
                skinrecipes::caption(painter, cell, skinrecipes::labelCaption(entry, row),
                                     skinrecipes::kText);
                // The sign asks for the same words as the caption, since its place is worked out
                // from their width.
                if (entry.extra.value(QStringLiteral("warning")).toBool())
                    skinrecipes::warningSign(painter, cell, skinrecipes::labelCaption(entry, row));
            }
            else if (kind == QLatin1String("bar"))
            {
                // A see-through fill with an opaque frame, so that what lies behind the bar stays
                // visible.
                painter.fillRect(cell, QColor(255, 102, 0, 70));
                painter.setPen(QColor(255, 102, 0));
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
            }
            else if (kind == QLatin1String("lamp"))
                skinrecipes::lampCell(painter, entry, cell, row);
            else if (kind == QLatin1String("dial"))
                skinrecipes::dialCell(painter, entry, cell, row, false);
            else if (kind == QLatin1String("dialPopup"))
                skinrecipes::dialCell(painter, entry, cell, row, true);
            else if (kind == QLatin1String("spin"))
                skinrecipes::spinCell(painter, cell, row);
            else if (kind == QLatin1String("arrow"))
                skinrecipes::arrowCell(painter, entry, cell, row, false);
            else if (kind == QLatin1String("scrollArrow"))
                skinrecipes::arrowCell(painter, entry, cell, row, true);
            else if (kind == QLatin1String("scrollPiece"))
                skinrecipes::scrollPiece(painter, entry, cell);
            else if (kind.startsWith(QLatin1String("cursor")))
                skinrecipes::cursorCell(painter, cell, skinrecipes::cursorArrows(entry, row));
            else if (kind == QLatin1String("eqHandles"))
                skinrecipes::eqHandleCell(painter, cell, row);
            else if (kind == QLatin1String("faderStrip"))
                skinrecipes::faderCell(painter, entry, cell, row);
            else if (kind == QLatin1String("meter"))
                skinrecipes::meterCell(painter, entry, cell, row);
            else if (kind == QLatin1String("lever"))
                skinrecipes::leverCell(painter, entry, cell, row);
            else if (kind == QLatin1String("thumb"))
            {
                skinrecipes::thumbCell(painter, cell);
                // Only after the thumb is drawn, as it takes pixels out of the finished cell.
                if (entry.extra.value(QStringLiteral("magentaKey")).toBool())
                    skinrecipes::clearCorners(painter, cell);
            }
            else if (kind == QLatin1String("glyphs"))
                skinrecipes::glyphCell(painter, entry, cell, row);
            else if (kind == QLatin1String("progress"))
                skinrecipes::progressCell(painter, entry, cell, row);
            else if (kind == QLatin1String("alert"))
                skinrecipes::alertCell(painter, entry, cell);
            else if (kind == QLatin1String("icons"))
                skinrecipes::buttonCell(painter, entry, cell, row > 0 ? 1 : 0, column);
            else
            {
                // The painter is closed first because placeholder fills the image directly, not
                // through the painter. One unknown kind ends the whole picture, not just the cell.
                painter.end();
                skinrecipes::placeholder(image);
                return image;
            }
        }
    return image;
}

// Finds the largest font at which the words fit the cell, less the margin on both sides. The first
// pass wants a whole line to fit; the second accepts that only the glyphs fit. A positive
// largestPixels replaces the size that would follow from the height of the cell.
QFont NS_SkinGen::fittedCaptionFont(const QRect& cell, const QString& text, int largestPixels)
{
    QFont font = skinrecipes::captionFont(cell.height());
    // When this already equals the smallest size, the loop does not run and the second pass
    // decides.
    int pixels = largestPixels > 0 ? largestPixels : font.pixelSize();
    for (; pixels > kSmallestCaptionPixels; --pixels)
    {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(text) <= cell.width() - 2 * kCaptionMargin &&
            metrics.ascent() + metrics.descent() <= cell.height())
            return font;
    }
    // No line fits: the largest size whose glyphs fit (words in capitals in a cell lower than a line).
    for (pixels = largestPixels > 0 ? largestPixels : skinrecipes::captionFont(cell.height()).pixelSize() + 3;
         pixels > kSmallestCaptionPixels; --pixels)
    {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(text) <= cell.width() - 2 * kCaptionMargin &&
            metrics.tightBoundingRect(text).height() <= cell.height())
            return font;
    }
    // Nothing above the smallest size fitted, so that size is returned unmeasured. Words may still
    // be too wide here, which is what fits finds out.
    font.setPixelSize(kSmallestCaptionPixels);
    return font;
}

// Lists the words an entry's picture carries, with the box and font each is drawn in. It follows
// the branches of drawSkin, so a new kind that draws words needs a branch here as well.
QList<NS_SkinGen::DrawnText> NS_SkinGen::drawnTexts(const SkinEntry& entry)
{
    QList<DrawnText> texts;
    const QString& kind = entry.kind;
    // Drops empty words, so the branches below need not test for them.
    const auto add = [&](const QString& text, const QRect& box, const QFont& font)
    {
        if (!text.isEmpty())
            texts.append({text, box, font});
    };
    if (kind == QLatin1String("background") || kind == QLatin1String("popupList"))
    {
        for (const skinrecipes::BackgroundText& t : skinrecipes::backgroundTexts(entry))
        {
            QFont font = fittedCaptionFont(t.box, t.text, t.largest);
            font.setBold(t.title);
            add(t.text, t.box, font);
        }
        for (const QJsonValue& value : entry.extra.value(QStringLiteral("switches")).toArray())
        {
            const QJsonObject o = value.toObject();
            const QRect face(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                             o.value(QStringLiteral("w")).toInt(), o.value(QStringLiteral("h")).toInt());
            const QString text = o.value(QStringLiteral("text")).toString();
            add(text, face, fittedCaptionFont(face, text));
        }
        return texts;
    }
    if (kind == QLatin1String("lcd"))
    {
        for (const skinrecipes::LcdText& t : skinrecipes::lcdTexts(entry))
            add(t.text, t.box, skinrecipes::lcdTextFont(t));
        return texts;
    }
    for (int row = 0; row < entry.rows; ++row)
        for (int column = 0; column < entry.columns; ++column)
        {
            const QRect cell(column * entry.cellWidth, row * entry.cellHeight, entry.cellWidth,
                             entry.cellHeight);
            // caption draws nothing in cells this low, so nothing is reported for them either.
            if (cell.height() < 7)
                continue;
            QString text;
            if (kind == QLatin1String("button") || kind == QLatin1String("radio") ||
                kind == QLatin1String("tabs"))
                text = skinrecipes::buttonCaption(entry, row);
            else if (kind == QLatin1String("icons"))
                text = skinrecipes::buttonCaption(entry, row > 0 ? 1 : 0);
            else if (kind == QLatin1String("label") || kind == QLatin1String("pictures"))
                text = skinrecipes::labelCaption(entry, row);
            else if (kind == QLatin1String("progress"))
            {
                const QJsonArray captions = entry.extra.value(QStringLiteral("captions")).toArray();
                text = row < captions.size() ? captions.at(row).toString() : QString();
            }
            else if (kind == QLatin1String("alert"))
                text = entry.caption;
            // Kinds without a branch above reach this with empty words, and add ignores them.
            add(text, cell, fittedCaptionFont(cell, text));
        }
    return texts;
}

// Whether words stay inside their box, by the same two measures fittedCaptionFont uses: the width
// less both margins, and the height of either the line or the glyphs alone. It is false for a text
// that ended at the smallest size and is still too wide.
bool NS_SkinGen::fits(const DrawnText& text)
{
    const QFontMetrics metrics(text.font);
    return metrics.horizontalAdvance(text.text) <= text.box.width() - 2 * kCaptionMargin &&
           (metrics.ascent() + metrics.descent() <= text.box.height() ||
            metrics.tightBoundingRect(text.text).height() <= text.box.height());
}

QString NS_SkinGen::fileOf(const SkinEntry& entry)
{
    // Takes off the ":/" of the resource path, so ":/img/a.png" becomes "img/a.png". This works
    // only for paths with the start readManifest asks for.
    return entry.path.mid(2);
}

// The root prefix and the relative names together give back the manifest's own paths: "img/a.png"
// is found as ":/img/a.png" again. The files are listed in the order of the entries, so the same
// manifest gives the same bytes.
QByteArray NS_SkinGen::resourceCollection(const QList<SkinEntry>& entries)
{
    QByteArray qrc("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n");
    for (const SkinEntry& e : entries)
        qrc += "  <file>" + fileOf(e).toUtf8() + "</file>\n";
    qrc += "</qresource>\n</RCC>\n";
    return qrc;
}

// Registers the strike files with Qt's font database, which needs a running QGuiApplication. It
// stops at the first bad file, with the earlier ones still registered; an empty list succeeds, and
// lcdFont then uses its fallback.
bool NS_SkinGen::loadDeviceStrikes(const QStringList& files, QString& error)
{
    for (const QString& file : files)
    {
        // The id is -1 when Qt cannot read the file. A readable font whose family lacks the prefix
        // is refused too, as lcdFont would never find it by name.
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty() || !families.first().startsWith(NS_Widgets::deviceStrikeFamilyPrefix()))
        {
            error = QStringLiteral("%1 is no device font strike the font database reads").arg(file);
            return false;
        }
    }
    return true;
}

// Writes the pictures and then the collection. It stops at the first failure, and the pictures
// written until then stay on disk.
bool NS_SkinGen::writeSkins(const QList<SkinEntry>& entries, const QString& folder, QString& error)
{
    const QDir root(folder);
    for (const SkinEntry& e : entries)
    {
        const QString file = root.filePath(fileOf(e));
        // mkpath also succeeds when the folder is already there, so entries that share one are no
        // problem.
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        {
            error = QStringLiteral("cannot make the folder of %1").arg(file);
            return false;
        }
        // QSaveFile writes beside the target and replaces it only on commit, so a failure halfway
        // leaves an earlier picture as it was.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || !drawSkin(e).save(&out, "PNG") || !out.commit())
        {
            error = QStringLiteral("cannot write %1").arg(file);
            return false;
        }
    }
    // Comes last, so the collection is renewed only once all the files it names have been written.
    QSaveFile qrc(root.filePath(QStringLiteral("skins.qrc")));
    if (!qrc.open(QIODevice::WriteOnly) || qrc.write(resourceCollection(entries)) < 0 || !qrc.commit())
    {
        error = QStringLiteral("cannot write the resource collection");
        return false;
    }
    return true;
}
