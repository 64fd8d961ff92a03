// devicefontgen: draws the bitmap strike of one device font from the outline face that stands in for it, and
// writes it as a BDF font.
//   devicefontgen <face.ttf> <out.bdf> <family> <pixels> <width pixels>
// The face is scaled to <pixels> high and <width pixels> wide (the product's device fonts are narrow), fitted
// to the pixel grid by FreeType's autofitter and drawn in one bit per pixel: an outline placed at fractions
// of a pixel and drawn unsmoothed at 7 or 8 pixels loses its letters' shapes ("rn" as "m", no dot on the
// "i"), a strike made once for its size keeps them, as the product's own bitmaps do. Every letter keeps a
// column of background after its ink, so no two letters of a word touch; a mark over a letter (the dot of
// "i", the dots of "ä") keeps a row of background above it; the few figures whose fitted outline loses its
// shape in the 7-pixel strike's five rows, and the letters and figures the face draws alike at these sizes
// (I and l, O and 0), are drawn by hand. The same face gives byte-identical files on every run.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The characters the editor's texts use: Latin letters and signs, typographic punctuation, and the few
// symbols of its value texts (arrows, the minus sign, the trade mark, flat and sharp). Anything else falls
// back on the outline face.
constexpr std::pair<unsigned, unsigned> kRanges[] = {
    {0x0020, 0x007E}, {0x00A0, 0x017F}, {0x2010, 0x2027}, {0x2030, 0x203A}, {0x20AC, 0x20AC},
    {0x2122, 0x2122}, {0x2190, 0x2195}, {0x2212, 0x2212}, {0x221E, 0x221E}, {0x266D, 0x266F},
};

bool isLetter(unsigned cp)
{
    return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
           (cp >= 0x00C0 && cp <= 0x017F && cp != 0x00D7 && cp != 0x00F7);
}

// One bit per pixel, rows from the top; x and top place the box on the pen (pixels right of it, rows above
// the baseline).
struct Raster
{
    int x = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> ink; // width * height, row by row

    bool at(int column, int row) const { return ink[static_cast<size_t>(row * width + column)] != 0; }
};

// Draws the given contours of a fitted outline in one bit per pixel, keeping thin stems and dots that fall
// between pixel centres (FreeType's smart dropout control, stubs included).
Raster draw(FT_Library library, const FT_Outline& outline, const std::vector<int>& contours)
{
    int points = 0;
    for (int contour : contours)
        points += outline.contours[contour] - (contour == 0 ? -1 : outline.contours[contour - 1]);
    FT_Outline part;
    if (FT_Outline_New(library, static_cast<FT_UInt>(points), static_cast<FT_Int>(contours.size()), &part) !=
        0)
        return {};
    int next = 0;
    for (size_t index = 0; index < contours.size(); ++index)
    {
        const int contour = contours[index];
        const int first = contour == 0 ? 0 : outline.contours[contour - 1] + 1;
        for (int point = first; point <= outline.contours[contour]; ++point, ++next)
        {
            part.points[next] = outline.points[point];
            part.tags[next] = outline.tags[point];
        }
        part.contours[index] = static_cast<short>(next - 1);
    }
    part.flags =
        (outline.flags & ~FT_OUTLINE_IGNORE_DROPOUTS) | FT_OUTLINE_SMART_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS;

    FT_BBox box;
    FT_Outline_Get_CBox(&part, &box);
    const long left = box.xMin >> 6;
    const long bottom = box.yMin >> 6;
    const long right = (box.xMax + 63) >> 6;
    const long top = (box.yMax + 63) >> 6;
    Raster raster;
    raster.x = static_cast<int>(left);
    raster.top = static_cast<int>(top);
    raster.width = static_cast<int>(std::max(1L, right - left));
    raster.height = static_cast<int>(std::max(1L, top - bottom));
    std::vector<unsigned char> bits(static_cast<size_t>(((raster.width + 7) / 8) * raster.height), 0);
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(raster.height);
    bitmap.width = static_cast<unsigned>(raster.width);
    bitmap.pitch = (raster.width + 7) / 8;
    bitmap.buffer = bits.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.num_grays = 2;
    FT_Outline_Translate(&part, -left * 64, -bottom * 64);
    FT_Outline_Get_Bitmap(library, &part, &bitmap);
    FT_Outline_Done(library, &part);

    raster.ink.resize(static_cast<size_t>(raster.width * raster.height));
    for (int row = 0; row < raster.height; ++row)
        for (int column = 0; column < raster.width; ++column)
            raster.ink[static_cast<size_t>(row * raster.width + column)] =
                (bits[static_cast<size_t>(row * bitmap.pitch + column / 8)] >> (7 - column % 8)) & 1;
    return raster;
}

// Cuts the rows and columns without ink off the box; an empty raster becomes an empty box.
Raster trimmed(const Raster& raster)
{
    int firstRow = raster.height, lastRow = -1, firstColumn = raster.width, lastColumn = -1;
    for (int row = 0; row < raster.height; ++row)
        for (int column = 0; column < raster.width; ++column)
            if (raster.at(column, row))
            {
                firstRow = std::min(firstRow, row);
                lastRow = std::max(lastRow, row);
                firstColumn = std::min(firstColumn, column);
                lastColumn = std::max(lastColumn, column);
            }
    Raster cut;
    if (lastRow < 0)
        return cut;
    cut.x = raster.x + firstColumn;
    cut.top = raster.top - firstRow;
    cut.width = lastColumn - firstColumn + 1;
    cut.height = lastRow - firstRow + 1;
    cut.ink.resize(static_cast<size_t>(cut.width * cut.height));
    for (int row = 0; row < cut.height; ++row)
        for (int column = 0; column < cut.width; ++column)
            cut.ink[static_cast<size_t>(row * cut.width + column)] =
                raster.at(firstColumn + column, firstRow + row);
    return cut;
}

// Lays one raster over another (both placed on the same pen), the second raised by `lift` rows.
Raster joined(const Raster& body, const Raster& mark, int lift)
{
    if (body.ink.empty())
        return mark;
    const int left = std::min(body.x, mark.x);
    const int right = std::max(body.x + body.width, mark.x + mark.width);
    const int top = std::max(body.top, mark.top + lift);
    const int bottom = std::min(body.top - body.height, mark.top + lift - mark.height);
    Raster both;
    both.x = left;
    both.top = top;
    both.width = right - left;
    both.height = top - bottom;
    both.ink.assign(static_cast<size_t>(both.width * both.height), 0);
    auto lay = [&](const Raster& raster, int raise)
    {
        for (int row = 0; row < raster.height; ++row)
            for (int column = 0; column < raster.width; ++column)
                if (raster.at(column, row))
                {
                    const int at =
                        (top - (raster.top + raise) + row) * both.width + (raster.x - left + column);
                    both.ink[static_cast<size_t>(at)] = 1;
                }
    };
    lay(body, 0);
    lay(mark, lift);
    return both;
}

// The figure one's flag, fitted into the top row beside the stem's top, makes a slab there and the figure
// reads as an "l": it is hung from the stem one row lower, as a pixel font draws it.
void hangFlag(Raster& raster)
{
    if (raster.height < 4)
        return;
    int stem = 0;
    int most = -1;
    for (int column = 0; column < raster.width; ++column)
    {
        int inked = 0;
        for (int row = 0; row < raster.height; ++row)
            inked += raster.at(column, row);
        if (inked > most)
        {
            most = inked;
            stem = column;
        }
    }
    bool flagOnTop = false;
    bool belowClear = true;
    for (int column = 0; column < stem; ++column)
    {
        flagOnTop = flagOnTop || raster.at(column, 0);
        belowClear = belowClear && !raster.at(column, 1);
    }
    if (!flagOnTop || !belowClear || !raster.at(stem, 0) || !raster.at(stem, 1))
        return;
    for (int column = 0; column < stem; ++column)
    {
        raster.ink[static_cast<size_t>(raster.width + column)] = raster.ink[static_cast<size_t>(column)];
        raster.ink[static_cast<size_t>(column)] = 0;
    }
}

// Shapes drawn by hand for a size in the style of the fitted ones: the pixel size, the character, and its
// rows from the top (as many as the fitted shape has). Two kinds: figures whose fitted outline loses its
// shape in the 7-pixel strike's five rows (the "5" its corner, the "8" its waist), and characters the
// stand-in draws alike at these sizes that a small screen must tell apart, drawn as screen fonts draw them:
// the capital I with bars (else it is the "l"), the T as wide as its neighbours (three pixels wide it reads
// as that I), the 4 open at its top (else it is the "d"), the zero with a slash (else a narrower "O", or at
// 10 pixels a "D").
struct DrawnShape
{
    int pixels;
    unsigned codePoint;
    std::array<const char*, 8> rows; // unused rows null
};

constexpr DrawnShape kDrawnShapes[] = {
    {7, '5', {"###", "#..", "##.", "..#", "##."}},
    {7, '6', {".##", "#..", "##.", "#.#", ".#."}},
    {7, '8', {".#.", "#.#", ".#.", "#.#", ".#."}},
    {7, '9', {".#.", "#.#", ".##", "..#", "##."}},
    {7, 'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {7, 'T', {"#####", "..#..", "..#..", "..#..", "..#.."}},
    {7, '4', {"#.#", "#.#", "###", "..#", "..#"}},
    {7, '0', {".##.", "#..#", "#.##", "##.#", ".##."}},
    {8, 'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {8, 'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {8, '0', {".##.", "#..#", "#.##", "#..#", "##.#", "#..#", ".##."}},
    {10, 'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {10, '0', {".##.", "#..#", "#..#", "#.##", "##.#", "#..#", "#..#", ".##."}},
};

// Puts the hand-drawn shape in place of the fitted one, at its place, when the fitted one stands as high.
void drawByHand(Raster& raster, int pixels, unsigned codePoint)
{
    for (const DrawnShape& shape : kDrawnShapes)
    {
        if (shape.pixels != pixels || shape.codePoint != codePoint)
            continue;
        const int height =
            static_cast<int>(std::find(shape.rows.begin(), shape.rows.end(), nullptr) - shape.rows.begin());
        if (raster.height != height)
            return;
        const int width = static_cast<int>(std::char_traits<char>::length(shape.rows[0]));
        raster.width = width;
        raster.ink.assign(static_cast<size_t>(width * height), 0);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                raster.ink[static_cast<size_t>(row * width + column)] = shape.rows[row][column] == '#';
        return;
    }
}

struct Glyph
{
    unsigned codePoint = 0;
    int advance = 0;
    Raster raster;
};

// The glyph of a character as the strike draws it; false when the face has none.
bool drawGlyph(FT_Library library, FT_Face face, unsigned codePoint, int xHeightTop, Glyph& glyph)
{
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const FT_Outline& outline = face->glyph->outline;
    glyph.codePoint = codePoint;
    const int designAdvance = static_cast<int>(std::lround(face->glyph->linearHoriAdvance / 65536.0));

    // A letter's contours wholly above the top of the "x" are marks (dots, accents); the others its body.
    std::vector<int> body, marks, all;
    for (int contour = 0; contour < outline.n_contours; ++contour)
    {
        all.push_back(contour);
        const int first = contour == 0 ? 0 : outline.contours[contour - 1] + 1;
        FT_Pos lowest = outline.points[first].y;
        for (int point = first; point <= outline.contours[contour]; ++point)
            lowest = std::min(lowest, outline.points[point].y);
        (isLetter(codePoint) && lowest >= xHeightTop * 64 - 16 ? marks : body).push_back(contour);
    }
    Raster raster;
    if (!body.empty() && !marks.empty())
    {
        const Raster below = trimmed(draw(library, outline, body));
        const Raster above = trimmed(draw(library, outline, marks));
        // A mark that touches its letter (or shares its top row) is raised until a row of background parts
        // them.
        const int gap = below.ink.empty() || above.ink.empty() ? 1 : above.top - above.height - below.top;
        raster = joined(below, above, gap >= 1 ? 0 : 1 - gap);
    }
    else if (!all.empty())
        raster = trimmed(draw(library, outline, all));

    if (codePoint == '1')
        hangFlag(raster);
    drawByHand(raster, static_cast<int>(face->size->metrics.y_ppem), codePoint);
    if (raster.ink.empty())
    {
        glyph.raster = Raster{};
        glyph.advance = std::max(2, designAdvance);
        return true;
    }
    // At most one column before the ink, always one after it.
    raster.x = std::clamp(raster.x, 0, 1);
    glyph.raster = raster;
    glyph.advance = std::max(designAdvance, raster.x + raster.width + 1);
    return true;
}

void writeBdf(FILE* out, const std::string& family, int pixels, int ascent, int descent,
              const std::vector<Glyph>& glyphs)
{
    int widest = 1;
    for (const Glyph& glyph : glyphs)
        widest = std::max(widest, glyph.raster.x + glyph.raster.width);
    std::fprintf(out, "STARTFONT 2.1\n");
    std::fprintf(out, "FONT -tarnlow-%s-medium-r-normal--%d-%d-75-75-p-%d-iso10646-1\n", family.c_str(),
                 pixels, pixels * 10, pixels * 5);
    std::fprintf(out, "SIZE %d 75 75\n", pixels);
    std::fprintf(out, "FONTBOUNDINGBOX %d %d 0 %d\n", widest, ascent + descent, -descent);
    std::fprintf(out, "STARTPROPERTIES 10\n");
    std::fprintf(out, "FAMILY_NAME \"%s\"\nFOUNDRY \"tarnlow\"\nWEIGHT_NAME \"Medium\"\nSLANT \"R\"\n",
                 family.c_str());
    std::fprintf(out, "SPACING \"P\"\nPIXEL_SIZE %d\nFONT_ASCENT %d\nFONT_DESCENT %d\n", pixels, ascent,
                 descent);
    std::fprintf(out, "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n");
    std::fprintf(out, "CHARS %zu\n", glyphs.size());
    for (const Glyph& glyph : glyphs)
    {
        const Raster& raster = glyph.raster;
        std::fprintf(out, "STARTCHAR U+%04X\nENCODING %u\n", glyph.codePoint, glyph.codePoint);
        std::fprintf(out, "SWIDTH %d 0\nDWIDTH %d 0\n", glyph.advance * 1000 / pixels, glyph.advance);
        std::fprintf(out, "BBX %d %d %d %d\nBITMAP\n", raster.width, raster.height, raster.x,
                     raster.top - raster.height);
        for (int row = 0; row < raster.height; ++row)
        {
            for (int byte = 0; byte < (raster.width + 7) / 8; ++byte)
            {
                unsigned value = 0;
                for (int bit = 0; bit < 8; ++bit)
                {
                    const int column = byte * 8 + bit;
                    if (column < raster.width && raster.at(column, row))
                        value |= 0x80u >> bit;
                }
                std::fprintf(out, "%02X", value);
            }
            std::fprintf(out, "\n");
        }
        std::fprintf(out, "ENDCHAR\n");
    }
    std::fprintf(out, "ENDFONT\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: devicefontgen <face.ttf> <out.bdf> <family> <pixels> <width pixels>\n");
        return 2;
    }
    const std::string facePath = argv[1];
    const std::string outPath = argv[2];
    const std::string family = argv[3];
    const int pixels = std::atoi(argv[4]);
    const double widthPixels = std::atof(argv[5]);
    if (pixels < 4 || pixels > 64 || widthPixels < 2 || widthPixels > 64)
    {
        std::fprintf(stderr, "devicefontgen: a size of %s by %s pixels is not one a strike is drawn at\n",
                     argv[4], argv[5]);
        return 2;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        std::fprintf(stderr, "devicefontgen: FreeType could not start\n");
        return 1;
    }
    if (FT_New_Face(library, facePath.c_str(), 0, &face) != 0 || !FT_IS_SCALABLE(face))
    {
        std::fprintf(stderr, "devicefontgen: %s is not an outline font FreeType reads\n", facePath.c_str());
        FT_Done_FreeType(library);
        return 1;
    }
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(widthPixels * 64)), pixels * 64, 72, 72);
    // The line's ascent and descent as the outline face gives them at this size, to the nearest pixel (the
    // size's own metrics are rounded up).
    const double yScale = face->size->metrics.y_scale / 65536.0 / 64.0;
    const int ascent = static_cast<int>(std::lround(face->ascender * yScale));
    const int descent = static_cast<int>(std::lround(-face->descender * yScale));

    int xHeightTop = pixels;
    if (FT_Load_Char(face, 'x', FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT) == 0)
    {
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        xHeightTop = static_cast<int>((box.yMax + 32) >> 6);
    }

    std::vector<Glyph> glyphs;
    for (const auto& [first, last] : kRanges)
        for (unsigned codePoint = first; codePoint <= last; ++codePoint)
        {
            Glyph glyph;
            if (drawGlyph(library, face, codePoint, xHeightTop, glyph))
                glyphs.push_back(std::move(glyph));
        }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const std::string partPath = outPath + ".part";
    FILE* out = std::fopen(partPath.c_str(), "w");
    if (!out)
    {
        std::fprintf(stderr, "devicefontgen: cannot write %s\n", partPath.c_str());
        return 1;
    }
    writeBdf(out, family, pixels, ascent, descent, glyphs);
    const bool written = std::ferror(out) == 0;
    if (std::fclose(out) != 0 || !written || std::rename(partPath.c_str(), outPath.c_str()) != 0)
    {
        std::fprintf(stderr, "devicefontgen: cannot write %s\n", outPath.c_str());
        std::remove(partPath.c_str());
        return 1;
    }
    return 0;
}
