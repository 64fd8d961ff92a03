#pragma once

// The product's own font families, named by the page forms, are not shipped: each maps to a Debian font
// that the set-up script installs (fonts-dejavu-extra), so text in skins and widgets renders the same on
// every machine. The product's fonts are narrow device fonts drawn for boxes of a few pixels: the condensed
// face keeps their texts inside the boxes the forms give them. The product's faces are bitmaps made for
// their sizes, each letter a pixel apart from the next; the stand-in is an outline face, which placed at
// fractions of a pixel loses its letters' shapes at those sizes ("rn" drawn as "m", "Io" as one shape).
// At other sizes the widgets draw it with full hinting, its outlines and advances fitted to whole pixels, so
// that each letter keeps a gap to the next (wholePixelDeviceFont); at 7, 8 and 10 pixels (the name fields),
// where that still loses letters or draws a "0" as a "D", in bitmap strikes made from it for those sizes
// (widgets/DeviceFonts.h).
// Header-only: the skin generator installs the same mapping without the widget library.

#include <QFont>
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

// The families of the bitmap strikes drawn from the stand-in, one per pixel size ("Tarnlow Device 8").
inline QString deviceStrikeFamilyPrefix()
{
    return QStringLiteral("Tarnlow Device ");
}

// Whether a family is one of the product's, or the stand-in (or a strike of it) drawn in its place.
inline bool isProductFontFamily(const QString& family)
{
    return productFontFamilies().contains(family) ||
           family.compare(productFontStandIn(), Qt::CaseInsensitive) == 0 ||
           family.compare(productTextStandIn(), Qt::CaseInsensitive) == 0 ||
           family.startsWith(deviceStrikeFamilyPrefix());
}

// The stand-in fitted to whole pixels: full hinting at every size, its smoothing as it is. At 7, 8 and 10
// pixels, unsmoothed, this still loses some letters' shapes: the widgets draw their strikes there
// (NS_Widgets::drawnDeviceFont). Any other family is returned unchanged.
inline QFont wholePixelDeviceFont(QFont font)
{
    if (isProductFontFamily(font.family()))
        font.setHintingPreference(QFont::PreferFullHinting);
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
