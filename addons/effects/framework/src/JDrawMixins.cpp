/*
 * Paints the parts of a control (background, line, text, knob, bitmap font, animation strip and
 * two-part bar) onto a JCanvas. Setters fill an info record and the Draw_ methods only read one,
 * so a part can be set up once and drawn repeatedly, and a disabled look can sit in its own
 * record. The kind field gates drawing: a record that is switched off, or that lacks a bitmap it
 * needs, leaves the canvas untouched. A position stored beside a bitmap is an offset into that
 * bitmap, which the glyph, frame and bar code shifts to select the part to show.
 */
#include "effectframework/JDrawMixins.h"

#include <cstring>

namespace jdrawmixins_detail
{

constexpr long kOff = 0;
constexpr long kOn = 1;
constexpr long kColor = 2;

JPoint Moved(const JPoint& p, long dx, long dy)
{
    return JPoint{p.x + dx, p.y + dy};
}

// The comparisons are strict, so a rectangle of zero width or height counts as empty, and so does
// an inverted one.
bool HasArea(const JRect& r)
{
    return r.right > r.left && r.bottom > r.top;
}

} // namespace jdrawmixins_detail

// Writes to whichever record the caller passes, unlike the colour setters below, which are tied to
// backInfo or disableBackInfo. The record's colour is left alone.
void JDrawBack::SetBackBitmap(JBitmap* bitmap, const JPoint& position, KVP_DrawBack_DrawInfo& info)
{
    info.kind = jdrawmixins_detail::kOn;
    info.bitmap = bitmap;
    info.position = position;
}

// Only kind and color change, so a bitmap set earlier stays in the record and DrawBackBitmap can
// bring it back.
void JDrawBack::SetBackColor(const JColor& color)
{
    backInfo.kind = jdrawmixins_detail::kColor;
    backInfo.color = color;
}

void JDrawBack::SetDisableBackColor(const JColor& color)
{
    disableBackInfo.kind = jdrawmixins_detail::kColor;
    disableBackInfo.color = color;
}

// Switching off touches nothing but kind. Bitmap, position and colour survive, so DrawBackBitmap
// or DrawBackColor restores the former look without setting it up again.
void JDrawBack::DrawBackOff()
{
    backInfo.kind = jdrawmixins_detail::kOff;
}

void JDrawBack::DrawBackBitmap()
{
    backInfo.kind = jdrawmixins_detail::kOn;
}

void JDrawBack::DrawBackColor()
{
    backInfo.kind = jdrawmixins_detail::kColor;
}

void JDrawBack::DisableDrawBackOff()
{
    disableBackInfo.kind = jdrawmixins_detail::kOff;
}

void JDrawBack::DisableDrawBackBitmap()
{
    disableBackInfo.kind = jdrawmixins_detail::kOn;
}

void JDrawBack::DisableDrawBackColor()
{
    disableBackInfo.kind = jdrawmixins_detail::kColor;
}

// Colour and bitmap exclude each other. A record of bitmap kind with a null bitmap draws nothing
// and does not fall back to its colour.
void JDrawBack::Draw_DrawBack(JCanvas* canvas, unsigned long, const JRect& r,
                              const KVP_DrawBack_DrawInfo& info)
{
    if (info.kind == jdrawmixins_detail::kColor)
    {
        canvas->SetColor(info.color);
        canvas->FillRect(r);
    }
    else if (info.kind == jdrawmixins_detail::kOn && info.bitmap != nullptr)
    {
        canvas->DrawBitmap(info.bitmap, r, info.position);
    }
}

void JDrawLine::Draw_DrawLine(JCanvas* canvas, unsigned long, const JPoint& from, const JPoint& to,
                              const KVP_DrawLine_DrawInfo& info)
{
    if (info.kind != jdrawmixins_detail::kOn)
        return;
    // Colour, width and style are canvas state that LineTo draws with, so they must be set before
    // it.
    canvas->SetColor(info.color);
    canvas->SetPenWidth(info.penWidth);
    canvas->SetPenStyle(info.penStyle);
    canvas->MoveTo(from);
    canvas->LineTo(to);
}

void JDrawText::Draw_DrawText(JCanvas* canvas, unsigned long, const JRect& r, const char* text,
                              const KVP_DrawText_DrawInfo& info)
{
    if (info.kind != jdrawmixins_detail::kOn)
        return;
    canvas->SetColor(info.color);
    canvas->SetFont(info.font1, info.font2);
    canvas->DrawText(text, r, info.textFlags);
}

void JDrawKnob::Draw_DrawKnob(JCanvas* canvas, unsigned long, const JRect& r,
                              const KVP_DrawKnob_DrawInfo& info)
{
    if (info.kind != jdrawmixins_detail::kOn || info.bitmap == nullptr)
        return;
    canvas->DrawBitmap(info.bitmap, r, info.position);
}

void JDrawFont::Draw_DrawFont(JCanvas* canvas, unsigned long, const JRect& r, const char* text,
                              const KVP_DrawFont_DrawInfo& info)
{
    if (info.kind != jdrawmixins_detail::kOn || info.bitmap == nullptr || text == nullptr)
        return;
    const long w = info.characterWidth;
    const long h = info.characterHeight;
    const long n = static_cast<long>(std::strlen(text));
    // Right alignment is the default when neither horizontal flag is set, and left wins if both
    // are. With r from 0 to 100 and three characters 10 wide, x is 70 for right, 0 for left and (0
    // - 30 + 100) / 2 = 35 for centred. Text wider than r is not clipped here: right-aligned text
    // then starts left of r.
    long x = r.right - n * w;
    if (info.alignment & kKVP_TextAlignLeft)
        x = r.left;
    else if (info.alignment & kKVP_TextAlignHCenter)
        x = (r.left - n * w + r.right) / 2;
    // Bottom is the vertical default, and top wins over centred, mirroring the horizontal choice.
    long y = r.bottom - h;
    if (info.alignment & kKVP_TextAlignTop)
        y = r.top;
    else if (info.alignment & kKVP_TextAlignVCenter)
        y = (r.bottom + r.top - h) / 2;
    JRect glyph{x, y, x + w, y + h};
    for (const char* c = text; *c != '\0'; ++c)
    {
        // A character's place in characterSet is its glyph number, so the set must list characters
        // in the order the glyphs are stacked in the bitmap. A character missing from the set
        // falls back to glyph 0. The loop stops at the terminator, so strchr is never asked to
        // find it.
        const char* found = std::strchr(info.characterSet, *c);
        const long index = found != nullptr ? static_cast<long>(found - info.characterSet) : 0;
        // Glyphs lie one below another: with h = 12, the character at index 3 is read 36 below
        // info.position.
        canvas->DrawBitmap(info.bitmap, glyph, jdrawmixins_detail::Moved(info.position, 0, index * h));
        glyph.left += w;
        glyph.right += w;
    }
}

// A strip without frames has no frame to show: it draws nothing rather than reading above the strip.
void JDrawAnim::Draw_DrawAnim(JCanvas* canvas, unsigned long, const JRect& r, long frame,
                              const KVP_DrawAnim_DrawInfo& info)
{
    if (info.kind != jdrawmixins_detail::kOn || info.bitmap == nullptr || info.frameCount < 1)
        return;
    // Out-of-range frames stick to the nearest end: with frameCount 5, frame -2 shows frame 0 and
    // frame 7 shows frame 4. The earlier frameCount check guarantees that the upper limit is at
    // least 0.
    long f = frame < 0 ? 0 : frame;
    if (f > info.frameCount - 1)
        f = info.frameCount - 1;
    // A frameHeight of 0 means that each frame is as tall as the target rectangle, so resizing r
    // then also changes the step between frames.
    const long h = info.frameHeight != 0 ? info.frameHeight : r.bottom - r.top;
    canvas->DrawBitmap(info.bitmap, r, jdrawmixins_detail::Moved(info.position, 0, f * h));
}

// The length is held to the rectangle's extent, and an area left empty is not drawn.
void JDrawPile::Draw_DrawPile(JCanvas* canvas, unsigned long, const JRect& r, long mode, long length,
                              const KVP_DrawPile_DrawInfo& info)
{
    if (info.kind != jdrawmixins_detail::kOn || info.firstBitmap == nullptr || info.secondBitmap == nullptr)
        return;
    // Bit 1 of mode selects the horizontal axis and bit 8 makes the bar grow from the right or
    // bottom edge. Other bits are ignored.
    const bool horizontal = (mode & 1) != 0;
    const bool fromEnd = (mode & 8) != 0;
    const long extent = horizontal ? r.right - r.left : r.bottom - r.top;
    long L = length < 0 ? 0 : length;
    if (L > extent)
        L = extent;
    // The second bitmap covers L units from the starting edge and the first covers the rest. Both
    // start as r and are cut at one shared edge, so they neither overlap nor leave a gap.
    JRect first = r;
    JRect second = r;
    JPoint firstFrom = info.firstPosition;
    JPoint secondFrom = info.secondPosition;
    if (horizontal && !fromEnd)
    {
        // With r from 10 to 110 and L = 30, second spans 10 to 40 and first 40 to 110. The source
        // of first moves by the same 30, so its picture stays fixed while the boundary slides over
        // it.
        second.right = r.left + L;
        first.left = r.left + L;
        firstFrom = jdrawmixins_detail::Moved(firstFrom, L, 0);
    }
    else if (horizontal)
    {
        // Here second is the part whose left edge moves, so its source is shifted instead. For the
        // same r and L it spans 80 to 110 and is read from 110 - 30 - 10 = 70 into its bitmap.
        second.left = r.right - L;
        first.right = r.right - L;
        secondFrom = jdrawmixins_detail::Moved(secondFrom, r.right - L - r.left, 0);
    }
    else if (!fromEnd)
    {
        second.bottom = r.top + L;
        first.top = r.top + L;
        firstFrom = jdrawmixins_detail::Moved(firstFrom, 0, L);
    }
    else
    {
        second.top = r.bottom - L;
        first.bottom = r.bottom - L;
        secondFrom = jdrawmixins_detail::Moved(secondFrom, 0, r.bottom - L - r.top);
    }
    // At length 0 the second part is empty, and at full extent the first is, so usually both are
    // drawn but at the ends just one.
    if (jdrawmixins_detail::HasArea(first))
        canvas->DrawBitmap(info.firstBitmap, first, firstFrom);
    if (jdrawmixins_detail::HasArea(second))
        canvas->DrawBitmap(info.secondBitmap, second, secondFrom);
}

// Filling a record also switches it on: the 1 stored in kind here and in the setters below equals
// kOn, which the Draw_ methods test.
void JDrawLine::SetLineInfo(const JColor& color, long penWidth, long penStyle, KVP_DrawLine_DrawInfo& info)
{
    info.kind = 1;
    info.color = color;
    info.penWidth = penWidth;
    info.penStyle = penStyle;
}

void JDrawText::SetTextInfo(const JColor& color, long textFlags, long font1, long font2,
                            KVP_DrawText_DrawInfo& info)
{
    info.kind = 1;
    info.color = color;
    info.textFlags = textFlags;
    info.font1 = font1;
    info.font2 = font2;
}

void JDrawKnob::SetKnobBitmap(JBitmap* bitmap, const JPoint& position, KVP_DrawKnob_DrawInfo& info)
{
    info.kind = 1;
    info.bitmap = bitmap;
    info.position = position;
}

void JDrawFont::SetFontBitmap(JBitmap* bitmap, const char* characterSet, long characterWidth,
                              long characterHeight, long alignment, const JPoint& position,
                              KVP_DrawFont_DrawInfo& info)
{
    info.kind = 1;
    info.bitmap = bitmap;
    // characterSet is an array within the record, so its size is passed along as the limit for the
    // text.
    KVP_CopyText(info.characterSet, sizeof info.characterSet, characterSet);
    info.characterWidth = characterWidth;
    info.characterHeight = characterHeight;
    info.alignment = alignment;
    info.position = position;
}

void JDrawFont::SetDisableFontBitmap(JBitmap* bitmap, const char* characterSet, long characterWidth,
                                     long characterHeight, long alignment, const JPoint& position)
{
    SetFontBitmap(bitmap, characterSet, characterWidth, characterHeight, alignment, position,
                  disableFontInfo);
}

// frameCount and frameHeight are stored unchecked; Draw_DrawAnim deals with a count below 1 and a
// height of 0.
void JDrawAnim::SetAnimBitmap(JBitmap* bitmap, long frameCount, long frameHeight, const JPoint& position,
                              KVP_DrawAnim_DrawInfo& info)
{
    info.kind = 1;
    info.bitmap = bitmap;
    info.frameCount = frameCount;
    info.frameHeight = frameHeight;
    info.position = position;
}

void JDrawPile::SetPileBitmap(JBitmap* firstBitmap, const JPoint& firstPosition, JBitmap* secondBitmap,
                              const JPoint& secondPosition, KVP_DrawPile_DrawInfo& info)
{
    info.kind = 1;
    info.firstBitmap = firstBitmap;
    info.firstPosition = firstPosition;
    info.secondBitmap = secondBitmap;
    info.secondPosition = secondPosition;
}
