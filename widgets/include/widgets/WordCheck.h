#pragma once

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "widgets/widgets_export.h"

class QWidget;

// The check of the words on a window as a person sees them: every visible text (value fields, value labels,
// selectors, windowless labels, captions, the words of buttons Qt draws) fits its box in its own font
// (QFontMetrics), every picture label (a label showing a skin picture that carries words) shows its whole
// picture, no two visible texts overlap, no two visible controls lie on each other, no caption or picture
// label covers a control, and every bound control has a caption within its cell. The windows' renders (the
// editor's contact sheets) run it on every window they draw. GUI thread only.
namespace NS_Widgets
{

struct ShownText
{
    QString text;
    QRect box; // the box the text is drawn in, in the root's coordinates
    QRect ink; // where the text's glyphs lie in it (its advance and height, aligned as drawn)
    QFont font;
    QString owner; // the object name of the widget or element that draws it
    bool caption = false;
    // Shortened by its owner to fit its box (with a trim label): it never overruns the box, it can still lie
    // on another text.
    bool trimmed = false;
    // A picture label: the size of the picture that carries the words, drawn at the box's top left corner
    // (empty for a text drawn in a font).
    QSize picture;
    // A caption standing on its own control (a word on a button's face).
    bool onControl = false;
};

// The words a picture carries when it is one of the skin's word pictures (a label of the skin manifest), and
// where their glyphs lie in it; empty words for any other picture.
struct PictureWords
{
    QString words;
    QRect ink;
};
WIDGETS_EXPORT PictureWords wordsOfPicture(const QPixmap& picture);

// Every visible text under the root.
WIDGETS_EXPORT QList<ShownText> shownTexts(QWidget* root);

// An intended exception: a problem whose text contains all of the words is not reported.
struct WordException
{
    QString match;
    QString reason;
};

// The problems, one line each naming the window, the texts or widgets and the boxes; none when all is well.
// The two rules below are checked apart (the windows' renders run all three).
WIDGETS_EXPORT QStringList wordProblems(QWidget* root, const QString& window,
                                        const QList<WordException>& exceptions);

// Each caption beside a control names that control: every pixel of its glyphs lies nearer to the control it
// names (with its value field) than to any other control (nearestToOwn). A title and a word on a control are
// not beside one. One line per caption and control it comes nearer to.
WIDGETS_EXPORT QStringList captionNearnessProblems(QWidget* root);

// The words at 1:1, as the root draws them now (read from its render):
// - no text is drawn in a font below kSmallestWordPixels, smoothed or not (a smaller face loses strokes, and
//   a bold one fills its letters: "e" becomes a block); the captions are drawn at that size;
// - every text, a picture's words too, stands out from what lies behind it by at least kLeastTextContrast,
//   as the Web Content Accessibility Guidelines measure contrast (contrastRatio) between the colour of the
//   text's glyphs and that of its ground, both read from the render where the text lies: the ground is the
//   colour most of that area shows, the glyphs' colour the one of those pixels that differs from it most.
//   4.5 is the guidelines' least for text of any size below their large print (level AA), which the
//   editor's 8 to 10 pixel words are far below. Words meant to look off are not measured: a disabled
//   control's, and those under a mask (a label without text laid over them: a compare or lock state dims
//   the controls it holds).
// One line per text and fault.
constexpr int kSmallestWordPixels = 8;
constexpr double kLeastTextContrast = 4.5;
WIDGETS_EXPORT QStringList legibilityProblems(QWidget* root);
// The contrast ratio of two colours: (L1 + 0.05) / (L2 + 0.05) of their relative luminances, the lighter
// above, from 1 (the same) to 21 (black and white).
WIDGETS_EXPORT double contrastRatio(const QColor& a, const QColor& b);

// Letters that read as another letter once they touch: "rn" and "rm" as "m" and "nn", "Io" and "lo" as "b",
// "ll" as one bar, "cl" as "d".
WIDGETS_EXPORT QStringList confusableLetterPairs();

// Whether the two letters, drawn side by side in the font as text is drawn at 1:1, touch: a pixel that one
// letter inks at least half lies on or next to (diagonals included) one that the other inks at least half.
WIDGETS_EXPORT bool lettersTouch(const QFont& font, QChar first, QChar second);

// The gaps between letters, as the root draws its words: no two letters of a word that read as another
// letter once they touch (confusableLetterPairs) touch in the font of the text that holds them; a name
// field, which takes any letters typed, is checked for every such pair in its font. One line per text and
// pair.
WIDGETS_EXPORT QStringList glyphGapProblems(QWidget* root);

} // namespace NS_Widgets
