#pragma once

// The product's own font families, named by the page forms, are not shipped: each maps to a Debian font
// that the set-up script installs (fonts-dejavu-extra), so text in skins and widgets renders the same on
// every machine. The product's fonts are narrow device fonts drawn for boxes of a few pixels: the condensed
// face keeps their texts inside the boxes the forms give them. The product's faces are bitmaps made for
// their sizes, each letter a pixel apart from the next; the stand-in is an outline face, which placed at
// fractions of a pixel loses its letters' shapes at those sizes ("rn" drawn as "m", "Io" as one shape).
// Where the widgets draw it (value texts, lists, the name fields' 10 pixels) it is drawn with full hinting,
// its outlines and advances fitted to whole pixels, so that each letter keeps a gap to the next
// (wholePixelDeviceFont). The
// captions' 8 pixels lose more so (the "r" its arm, "l" and "o" share a corner): there it is drawn smoothed,
// fitted only vertically, with a third of a pixel added between letters, the gap the bitmaps keep
// (legibleDeviceFont).
// Header-only: the skin generator installs the same mapping without the widget library.

#include <QFont>
#include <QFontInfo>
#include <QString>
#include <QStringList>

namespace NS_Widgets
{

// The Debian family that stands in for the product's families.
inline QString productFontStandIn()
{
    return QStringLiteral("DejaVu Sans Condensed");
}

// The normal-width face of the same family, for lines of running text with room around them (the about
// box): the condensed face's letters stand too close there to be read apart at its sizes.
inline QString productTextStandIn()
{
    return QStringLiteral("DejaVu Sans");
}

inline QStringList productFontFamilies()
{
    return {QStringLiteral("Ferrule font 7 Bold"), QStringLiteral("Ferrule font 7 Reg"),
            QStringLiteral("Ferrule font 8"), QStringLiteral("Ferrule font 10"),
            QStringLiteral("Ferrule font Zezez 8")};
}

// Maps every product family to the stand-in (the first substitute Qt tries). Idempotent.
inline void installProductFonts()
{
    for (const QString& family : productFontFamilies())
        if (QFont::substitute(family).compare(productFontStandIn(), Qt::CaseInsensitive) != 0)
            QFont::insertSubstitution(family, productFontStandIn());
}

// Whether a family is one of the product's, or the stand-in drawn in its place.
inline bool isProductFontFamily(const QString& family)
{
    return productFontFamilies().contains(family) ||
           family.compare(productFontStandIn(), Qt::CaseInsensitive) == 0 ||
           family.compare(productTextStandIn(), Qt::CaseInsensitive) == 0;
}

// The font as the widgets' own texts draw the stand-in (value texts, names, lists, the windowless elements:
// the drawing NS_Utilities::deviceFont applies, after it turned the smoothing off): with full hinting at
// every size, its smoothing as it is. At 8 pixels, unsmoothed, this still loses some letters' shapes;
// smoothed there, the forms' orange and red values fall below the least contrast. Any other family is
// returned unchanged.
inline QFont wholePixelDeviceFont(QFont font)
{
    if (isProductFontFamily(font.family()))
        font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// The pixel size at which the stand-in is drawn smoothed (that of the fonts named "8"), and what it adds
// between its letters there (in pixels).
constexpr int kSmoothedDevicePixels = 8;
constexpr qreal kSmallDeviceLetterSpacing = 0.35;

// The font as the stand-in is drawn for a device font. At 8 pixels: smoothed, fitted to whole pixels only
// vertically (its horizontal strokes sharp, its letters placed at fractions of a pixel), a third of a pixel
// more between letters. At other sizes: with full hinting (the outlines fitted to whole pixels and every
// advance a whole number of pixels, so that no two letters share a column of pixels they half ink), its
// smoothing as it is. Any other family is returned unchanged.
inline QFont legibleDeviceFont(QFont font)
{
    if (!isProductFontFamily(font.family()))
        return font;
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    if (pixels != kSmoothedDevicePixels)
        return wholePixelDeviceFont(font);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>((font.styleStrategy() & ~QFont::NoAntialias) |
                                                            QFont::PreferAntialias));
    font.setLetterSpacing(QFont::AbsoluteSpacing, kSmallDeviceLetterSpacing);
    return font;
}

// The value texts of the memory API are written for the product's fonts, which draw a few marks in place of
// Latin-1 letters: an insertion's connect type comes as "ins A", the masculine ordinal, "B", and the product
// font draws an arrow there. The stand-in draws the letter itself, so a text shown in it takes the
// character the mark means.
inline QString standInText(QString text)
{
    text.replace(QChar(0x00BA), QChar(0x2192));
    return text;
}

} // namespace NS_Widgets
