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
WIDGETS_EXPORT QStringList wordProblems(QWidget* root, const QString& window,
                                        const QList<WordException>& exceptions);

} // namespace NS_Widgets
