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

bool HasArea(const JRect& r)
{
    return r.right > r.left && r.bottom > r.top;
}

} // namespace jdrawmixins_detail

void JDrawBack::SetBackBitmap(JBitmap* bitmap, const JPoint& position, KVP_DrawBack_DrawInfo& info)
{
    info.kind = jdrawmixins_detail::kOn;
    info.bitmap = bitmap;
    info.position = position;
}

void JDrawBack::SetBackBitmap(JBitmap* bitmap, const JPoint& position)
{
    SetBackBitmap(bitmap, position, backInfo);
}

void JDrawBack::SetDisableBackBitmap(JBitmap* bitmap, const JPoint& position)
{
    SetBackBitmap(bitmap, position, disableBackInfo);
}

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

void JDrawBack::SetBackDrawInfo(const KVP_DrawBack_DrawInfo& info)
{
    backInfo = info;
}

void JDrawBack::SetDisableBackDrawInfo(const KVP_DrawBack_DrawInfo& info)
{
    disableBackInfo = info;
}

void JDrawBack::GetBackDrawInfo(KVP_DrawBack_DrawInfo& info)
{
    info = backInfo;
}

void JDrawBack::GetDisableBackDrawInfo(KVP_DrawBack_DrawInfo& info)
{
    info = disableBackInfo;
}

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

void JDrawBack::Draw_DrawBack(JCanvas* canvas, unsigned long time, const JRect& r)
{
    Draw_DrawBack(canvas, time, r, backInfo);
}

void JDrawBack::DisableDraw_DrawBack(JCanvas* canvas, unsigned long time, const JRect& r)
{
    Draw_DrawBack(canvas, time, r, disableBackInfo);
}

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
    long x = r.right - n * w;
    if (info.alignment & kKVP_TextAlignLeft)
        x = r.left;
    else if (info.alignment & kKVP_TextAlignHCenter)
        x = (r.left - n * w + r.right) / 2;
    long y = r.bottom - h;
    if (info.alignment & kKVP_TextAlignTop)
        y = r.top;
    else if (info.alignment & kKVP_TextAlignVCenter)
        y = (r.bottom + r.top - h) / 2;
    JRect glyph{x, y, x + w, y + h};
    for (const char* c = text; *c != '\0'; ++c)
    {
        const char* found = std::strchr(info.characterSet, *c);
        const long index = found != nullptr ? static_cast<long>(found - info.characterSet) : 0;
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
    long f = frame < 0 ? 0 : frame;
    if (f > info.frameCount - 1)
        f = info.frameCount - 1;
    const long h = info.frameHeight != 0 ? info.frameHeight : r.bottom - r.top;
    canvas->DrawBitmap(info.bitmap, r, jdrawmixins_detail::Moved(info.position, 0, f * h));
}

// The length is held to the rectangle's extent, and an area left empty is not drawn.
void JDrawPile::Draw_DrawPile(JCanvas* canvas, unsigned long, const JRect& r, long mode, long length,
                              const KVP_DrawPile_DrawInfo& info)
{
    if (info.kind != jdrawmixins_detail::kOn || info.firstBitmap == nullptr || info.secondBitmap == nullptr)
        return;
    const bool horizontal = (mode & 1) != 0;
    const bool fromEnd = (mode & 8) != 0;
    const long extent = horizontal ? r.right - r.left : r.bottom - r.top;
    long L = length < 0 ? 0 : length;
    if (L > extent)
        L = extent;
    JRect first = r;
    JRect second = r;
    JPoint firstFrom = info.firstPosition;
    JPoint secondFrom = info.secondPosition;
    if (horizontal && !fromEnd)
    {
        second.right = r.left + L;
        first.left = r.left + L;
        firstFrom = jdrawmixins_detail::Moved(firstFrom, L, 0);
    }
    else if (horizontal)
    {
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
    if (jdrawmixins_detail::HasArea(first))
        canvas->DrawBitmap(info.firstBitmap, first, firstFrom);
    if (jdrawmixins_detail::HasArea(second))
        canvas->DrawBitmap(info.secondBitmap, second, secondFrom);
}

void JDrawLine::SetLineInfo(const JColor& color, long penWidth, long penStyle, KVP_DrawLine_DrawInfo& info)
{
    info.kind = 1;
    info.color = color;
    info.penWidth = penWidth;
    info.penStyle = penStyle;
}

void JDrawLine::SetLineInfo(const JColor& color, long penWidth, long penStyle)
{
    SetLineInfo(color, penWidth, penStyle, lineInfo);
}

void JDrawLine::SetDisableLineInfo(const JColor& color, long penWidth, long penStyle)
{
    SetLineInfo(color, penWidth, penStyle, disableLineInfo);
}

void JDrawLine::SetLineDrawInfo(const KVP_DrawLine_DrawInfo& info)
{
    lineInfo = info;
}

void JDrawLine::SetDisableLineDrawInfo(const KVP_DrawLine_DrawInfo& info)
{
    disableLineInfo = info;
}

void JDrawLine::GetLineDrawInfo(KVP_DrawLine_DrawInfo& info)
{
    info = lineInfo;
}

void JDrawLine::GetDisableLineDrawInfo(KVP_DrawLine_DrawInfo& info)
{
    info = disableLineInfo;
}

void JDrawLine::DrawLineOff()
{
    lineInfo.kind = 0;
}

void JDrawLine::DrawLineOn()
{
    lineInfo.kind = 1;
}

void JDrawLine::DisableDrawLineOff()
{
    disableLineInfo.kind = 0;
}

void JDrawLine::DisableDrawLineOn()
{
    disableLineInfo.kind = 1;
}

void JDrawLine::Draw_DrawLine(JCanvas* canvas, unsigned long time, const JPoint& from, const JPoint& to)
{
    Draw_DrawLine(canvas, time, from, to, lineInfo);
}

void JDrawLine::DisableDraw_DrawLine(JCanvas* canvas, unsigned long time, const JPoint& from,
                                     const JPoint& to)
{
    Draw_DrawLine(canvas, time, from, to, disableLineInfo);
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

void JDrawText::SetTextInfo(const JColor& color, long textFlags, long font1, long font2)
{
    SetTextInfo(color, textFlags, font1, font2, textInfo);
}

void JDrawText::SetDisableTextInfo(const JColor& color, long textFlags, long font1, long font2)
{
    SetTextInfo(color, textFlags, font1, font2, disableTextInfo);
}

void JDrawText::SetTextDrawInfo(const KVP_DrawText_DrawInfo& info)
{
    textInfo = info;
}

void JDrawText::SetDisableTextDrawInfo(const KVP_DrawText_DrawInfo& info)
{
    disableTextInfo = info;
}

void JDrawText::GetTextDrawInfo(KVP_DrawText_DrawInfo& info)
{
    info = textInfo;
}

void JDrawText::GetDisableTextDrawInfo(KVP_DrawText_DrawInfo& info)
{
    info = disableTextInfo;
}

void JDrawText::DrawTextOff()
{
    textInfo.kind = 0;
}

void JDrawText::DrawTextOn()
{
    textInfo.kind = 1;
}

void JDrawText::DisableDrawTextOff()
{
    disableTextInfo.kind = 0;
}

void JDrawText::DisableDrawTextOn()
{
    disableTextInfo.kind = 1;
}

void JDrawText::Draw_DrawText(JCanvas* canvas, unsigned long time, const JRect& r, const char* text)
{
    Draw_DrawText(canvas, time, r, text, textInfo);
}

void JDrawText::DisableDraw_DrawText(JCanvas* canvas, unsigned long time, const JRect& r, const char* text)
{
    Draw_DrawText(canvas, time, r, text, disableTextInfo);
}

void JDrawKnob::SetKnobBitmap(JBitmap* bitmap, const JPoint& position, KVP_DrawKnob_DrawInfo& info)
{
    info.kind = 1;
    info.bitmap = bitmap;
    info.position = position;
}

void JDrawKnob::SetKnobBitmap(JBitmap* bitmap, const JPoint& position)
{
    SetKnobBitmap(bitmap, position, knobInfo);
}

void JDrawKnob::SetDisableKnobBitmap(JBitmap* bitmap, const JPoint& position)
{
    SetKnobBitmap(bitmap, position, disableKnobInfo);
}

void JDrawKnob::SetKnobDrawInfo(const KVP_DrawKnob_DrawInfo& info)
{
    knobInfo = info;
}

void JDrawKnob::SetDisableKnobDrawInfo(const KVP_DrawKnob_DrawInfo& info)
{
    disableKnobInfo = info;
}

void JDrawKnob::GetKnobDrawInfo(KVP_DrawKnob_DrawInfo& info)
{
    info = knobInfo;
}

void JDrawKnob::GetDisableKnobDrawInfo(KVP_DrawKnob_DrawInfo& info)
{
    info = disableKnobInfo;
}

void JDrawKnob::DrawKnobOff()
{
    knobInfo.kind = 0;
}

void JDrawKnob::DrawKnobOn()
{
    knobInfo.kind = 1;
}

void JDrawKnob::DisableDrawKnobOff()
{
    disableKnobInfo.kind = 0;
}

void JDrawKnob::DisableDrawKnobOn()
{
    disableKnobInfo.kind = 1;
}

void JDrawKnob::Draw_DrawKnob(JCanvas* canvas, unsigned long time, const JRect& r)
{
    Draw_DrawKnob(canvas, time, r, knobInfo);
}

void JDrawKnob::DisableDraw_DrawKnob(JCanvas* canvas, unsigned long time, const JRect& r)
{
    Draw_DrawKnob(canvas, time, r, disableKnobInfo);
}

void JDrawFont::SetFontBitmap(JBitmap* bitmap, const char* characterSet, long characterWidth,
                              long characterHeight, long alignment, const JPoint& position,
                              KVP_DrawFont_DrawInfo& info)
{
    info.kind = 1;
    info.bitmap = bitmap;
    KVP_CopyText(info.characterSet, sizeof info.characterSet, characterSet);
    info.characterWidth = characterWidth;
    info.characterHeight = characterHeight;
    info.alignment = alignment;
    info.position = position;
}

void JDrawFont::SetFontBitmap(JBitmap* bitmap, const char* characterSet, long characterWidth,
                              long characterHeight, long alignment, const JPoint& position)
{
    SetFontBitmap(bitmap, characterSet, characterWidth, characterHeight, alignment, position, fontInfo);
}

void JDrawFont::SetDisableFontBitmap(JBitmap* bitmap, const char* characterSet, long characterWidth,
                                     long characterHeight, long alignment, const JPoint& position)
{
    SetFontBitmap(bitmap, characterSet, characterWidth, characterHeight, alignment, position,
                  disableFontInfo);
}

void JDrawFont::SetFontDrawInfo(const KVP_DrawFont_DrawInfo& info)
{
    fontInfo = info;
}

void JDrawFont::SetDisableFontDrawInfo(const KVP_DrawFont_DrawInfo& info)
{
    disableFontInfo = info;
}

void JDrawFont::GetFontDrawInfo(KVP_DrawFont_DrawInfo& info)
{
    info = fontInfo;
}

void JDrawFont::GetDisableFontDrawInfo(KVP_DrawFont_DrawInfo& info)
{
    info = disableFontInfo;
}

void JDrawFont::DrawFontOff()
{
    fontInfo.kind = 0;
}

void JDrawFont::DrawFontOn()
{
    fontInfo.kind = 1;
}

void JDrawFont::DisableDrawFontOff()
{
    disableFontInfo.kind = 0;
}

void JDrawFont::DisableDrawFontOn()
{
    disableFontInfo.kind = 1;
}

void JDrawFont::Draw_DrawFont(JCanvas* canvas, unsigned long time, const JRect& r, const char* text)
{
    Draw_DrawFont(canvas, time, r, text, fontInfo);
}

void JDrawFont::DisableDraw_DrawFont(JCanvas* canvas, unsigned long time, const JRect& r, const char* text)
{
    Draw_DrawFont(canvas, time, r, text, disableFontInfo);
}

void JDrawAnim::SetAnimBitmap(JBitmap* bitmap, long frameCount, long frameHeight, const JPoint& position,
                              KVP_DrawAnim_DrawInfo& info)
{
    info.kind = 1;
    info.bitmap = bitmap;
    info.frameCount = frameCount;
    info.frameHeight = frameHeight;
    info.position = position;
}

void JDrawAnim::SetAnimBitmap(JBitmap* bitmap, long frameCount, long frameHeight, const JPoint& position)
{
    SetAnimBitmap(bitmap, frameCount, frameHeight, position, animInfo);
}

void JDrawAnim::SetDisableAnimBitmap(JBitmap* bitmap, long frameCount, long frameHeight,
                                     const JPoint& position)
{
    SetAnimBitmap(bitmap, frameCount, frameHeight, position, disableAnimInfo);
}

void JDrawAnim::SetAnimDrawInfo(const KVP_DrawAnim_DrawInfo& info)
{
    animInfo = info;
}

void JDrawAnim::SetDisableAnimDrawInfo(const KVP_DrawAnim_DrawInfo& info)
{
    disableAnimInfo = info;
}

void JDrawAnim::GetAnimDrawInfo(KVP_DrawAnim_DrawInfo& info)
{
    info = animInfo;
}

void JDrawAnim::GetDisableAnimDrawInfo(KVP_DrawAnim_DrawInfo& info)
{
    info = disableAnimInfo;
}

void JDrawAnim::DrawAnimOff()
{
    animInfo.kind = 0;
}

void JDrawAnim::DrawAnimOn()
{
    animInfo.kind = 1;
}

void JDrawAnim::DisableDrawAnimOff()
{
    disableAnimInfo.kind = 0;
}

void JDrawAnim::DisableDrawAnimOn()
{
    disableAnimInfo.kind = 1;
}

void JDrawAnim::Draw_DrawAnim(JCanvas* canvas, unsigned long time, const JRect& r, long frame)
{
    Draw_DrawAnim(canvas, time, r, frame, animInfo);
}

void JDrawAnim::DisableDraw_DrawAnim(JCanvas* canvas, unsigned long time, const JRect& r, long frame)
{
    Draw_DrawAnim(canvas, time, r, frame, disableAnimInfo);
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

void JDrawPile::SetPileBitmap(JBitmap* firstBitmap, const JPoint& firstPosition, JBitmap* secondBitmap,
                              const JPoint& secondPosition)
{
    SetPileBitmap(firstBitmap, firstPosition, secondBitmap, secondPosition, pileInfo);
}

void JDrawPile::SetDisablePileBitmap(JBitmap* firstBitmap, const JPoint& firstPosition, JBitmap* secondBitmap,
                                     const JPoint& secondPosition)
{
    SetPileBitmap(firstBitmap, firstPosition, secondBitmap, secondPosition, disablePileInfo);
}

void JDrawPile::SetPileDrawInfo(const KVP_DrawPile_DrawInfo& info)
{
    pileInfo = info;
}

void JDrawPile::SetDisablePileDrawInfo(const KVP_DrawPile_DrawInfo& info)
{
    disablePileInfo = info;
}

void JDrawPile::GetPileDrawInfo(KVP_DrawPile_DrawInfo& info)
{
    info = pileInfo;
}

void JDrawPile::GetDisablePileDrawInfo(KVP_DrawPile_DrawInfo& info)
{
    info = disablePileInfo;
}

void JDrawPile::DrawPileOff()
{
    pileInfo.kind = 0;
}

void JDrawPile::DrawPileOn()
{
    pileInfo.kind = 1;
}

void JDrawPile::DisableDrawPileOff()
{
    disablePileInfo.kind = 0;
}

void JDrawPile::DisableDrawPileOn()
{
    disablePileInfo.kind = 1;
}

void JDrawPile::Draw_DrawPile(JCanvas* canvas, unsigned long time, const JRect& r, long mode, long length)
{
    Draw_DrawPile(canvas, time, r, mode, length, pileInfo);
}

void JDrawPile::DisableDraw_DrawPile(JCanvas* canvas, unsigned long time, const JRect& r, long mode,
                                     long length)
{
    Draw_DrawPile(canvas, time, r, mode, length, disablePileInfo);
}
