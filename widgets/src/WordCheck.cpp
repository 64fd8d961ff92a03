#include "widgets/WordCheck.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "widgets/Captions.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/ProductFonts.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"

namespace WordCheck_cpp
{

QRect rectIn(const QWidget* widget, const QWidget* root)
{
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

// Where the glyphs of a single line lie in the box, aligned as Qt draws it.
QRect inkOf(const QString& text, const QRect& box, const QFont& font, Qt::Alignment alignment)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.ascent() + metrics.descent();
    int x = box.left();
    if (alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    else if (alignment & Qt::AlignRight)
        x = box.right() + 1 - width;
    const int y = box.top() + (box.height() - height) / 2;
    return QRect(x, y, width, height);
}

QString pathOf(const QObject* object, const QWidget* root)
{
    QStringList names;
    for (const QObject* o = object; o && o != root; o = o->parent())
        names.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                : o->objectName());
    return names.join(QLatin1Char('/'));
}

QString boxText(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool shown(const QWidget* widget, const QWidget* root)
{
    return widget == root || widget->isVisibleTo(root);
}

// The part of a widget a person sees, in the root's coordinates: clipped by its parents and without what
// opaque widgets above it hide (the page over the right half of a small mixer's strips); the whole rectangle
// while the window is not shown.
QRect seenRect(const QWidget* widget, const QWidget* root)
{
    const QRect whole = rectIn(widget, root);
    if (!widget->isVisible())
        return whole;
    return widget->visibleRegion().boundingRect().translated(whole.topLeft());
}

// A button that draws nothing (no picture, no words, bound to nothing): a click zone laid over other
// controls, which a person does not see.
bool isClickZone(const QWidget* widget)
{
    const auto* button = qobject_cast<const COnOffButton*>(widget);
    return button && button->combinedImage().isNull() && button->text().isEmpty() &&
           button->namedAddress().isEmpty();
}

// A skin picture that carries words: its image as the screen holds it, and the words.
struct WordPicture
{
    QImage image;
    QString words;
    QRect ink;
};

// Where the words lie in a label picture: the pixels inside its frame that differ from its ground (the colour
// just inside the frame at the left end).
QRect inkOfWords(const QImage& image)
{
    if (image.width() < 3 || image.height() < 3)
        return image.rect();
    const QRgb ground = image.pixel(1, image.height() / 2);
    QRect ink;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixel(x, y) != ground)
                ink |= QRect(x, y, 1, 1);
    return ink.isEmpty() ? image.rect() : ink;
}

// The label pictures of the skin manifest, read once.
const QList<WordPicture>& wordPictures()
{
    static const QList<WordPicture> pictures = []
    {
        QList<WordPicture> found;
        NS_Widgets::registerSkinImages();
        QFile file(QStringLiteral(":/skins/manifest.json"));
        if (!file.open(QIODevice::ReadOnly))
            return found;
        const QJsonArray entries =
            QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
        for (const QJsonValue& value : entries)
        {
            const QJsonObject entry = value.toObject();
            const QString words = entry.value(QStringLiteral("caption")).toString();
            if (entry.value(QStringLiteral("kind")).toString() != QLatin1String("label") ||
                words.trimmed().isEmpty())
                continue;
            const QImage image(entry.value(QStringLiteral("path")).toString());
            if (!image.isNull())
            {
                const QImage shown = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                found.append({shown, words, inkOfWords(shown)});
            }
        }
        return found;
    }();
    return pictures;
}

// A button Qt's style draws with its words: a Qt button class itself, not one of the skinned buttons, which
// paint their pictures only.
bool drawsItsWords(const QAbstractButton* button)
{
    return button->metaObject()->className()[0] == 'Q' && !button->text().trimmed().isEmpty();
}

// A button's words as drawn: "&&" shows one ampersand, a single one marks the next letter.
QString buttonWords(const QString& text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i)
    {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

// Where the style draws a button's words, in the button's coordinates, and how they are aligned.
QRect buttonWordsRect(const QAbstractButton* button, Qt::Alignment* alignment)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    *alignment = Qt::AlignCenter;
    if (qobject_cast<const QCheckBox*>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        element = QStyle::SE_RadioButtonContents;
    if (element != QStyle::SE_PushButtonContents)
        *alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return button->style()->subElementRect(element, &option, button);
}

// The colours of a text as the render shows them where its glyphs lie: the ground is the colour most of the
// area has; the glyphs' colour is the one that at least two of its pixels reach in contrast with the ground
// (one stray pixel is no stroke). Smoothed glyphs shade their strokes in many greys, seldom two pixels alike:
// the second pixel of the highest contrast counts, whatever its neighbours' exact colours. A ratio of 0 where
// the area shows one colour.
struct Contrast
{
    QColor glyphs;
    QColor ground;
    double ratio = 0;
};

Contrast contrastIn(const QImage& render, const QRect& area)
{
    const QRect inside = area & render.rect();
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[render.pixel(x, y) | 0xFF000000u];
    Contrast seen;
    int most = 0;
    for (auto c = counts.cbegin(); c != counts.cend(); ++c)
        if (c.value() > most)
        {
            most = c.value();
            seen.ground = QColor::fromRgb(c.key());
        }
    // The colours by their contrast, the highest first; the glyphs' is where the second pixel falls (the
    // only one where a single pixel differs from the ground).
    QList<std::pair<double, QRgb>> colours;
    for (auto c = counts.cbegin(); c != counts.cend(); ++c)
        if (QColor::fromRgb(c.key()) != seen.ground)
            colours.append({NS_Widgets::contrastRatio(QColor::fromRgb(c.key()), seen.ground), c.key()});
    std::sort(colours.begin(), colours.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    int pixels = 0;
    for (const auto& [ratio, colour] : std::as_const(colours))
    {
        seen.ratio = ratio;
        seen.glyphs = QColor::fromRgb(colour);
        pixels += counts.value(colour);
        if (pixels >= 2)
            break;
    }
    return seen;
}

} // namespace WordCheck_cpp
using WordCheck_cpp::buttonWords;
using WordCheck_cpp::buttonWordsRect;
using WordCheck_cpp::drawsItsWords;
using WordCheck_cpp::WordPicture;
using WordCheck_cpp::wordPictures;

NS_Widgets::PictureWords NS_Widgets::wordsOfPicture(const QPixmap& picture)
{
    if (picture.isNull())
        return {};
    QImage shown;
    for (const WordPicture& known : wordPictures())
    {
        if (known.image.size() != picture.size())
            continue;
        if (shown.isNull())
            shown = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (shown == known.image)
            return {known.words, known.ink};
    }
    return {};
}

QList<NS_Widgets::ShownText> NS_Widgets::shownTexts(QWidget* root)
{
    QList<ShownText> texts;
    const auto add = [&](const QString& text, const QRect& box, const QFont& font, Qt::Alignment alignment,
                         const QString& owner, bool caption = false, bool trimmed = false, bool on = false)
    {
        if (text.trimmed().isEmpty() || box.isEmpty())
            return;
        QRect ink = WordCheck_cpp::inkOf(text, box, font, alignment);
        if (trimmed)
            ink &= box;
        texts.append({text, box, ink, font, owner, caption, trimmed, QSize(), on});
    };
    // A picture label: the picture's words lie in the part of the picture its box shows.
    const auto addPicture = [&](const QPixmap& picture, const QRect& box, const QString& owner)
    {
        const PictureWords words = wordsOfPicture(picture);
        if (words.words.isEmpty() || box.isEmpty())
            return;
        const QRect ink = words.ink.translated(box.topLeft()) & box;
        texts.append({words.words, box, ink, QFont(), owner, false, false, picture.size()});
    };
    // The windowless elements a widget hosts.
    const auto addElements = [&](QWidget* host, const QPoint& at)
    {
        for (CExpress* element : host->findChildren<CExpress*>(QString(), Qt::FindDirectChildrenOnly))
            if (element->isVisible() && element->host() == host)
            {
                const QRect box = element->geometry().translated(at);
                add(element->text(), box, element->shownFont(), element->alignment(),
                    WordCheck_cpp::pathOf(element, root), false, element->trim());
                if (element->text().trimmed().isEmpty())
                    addPicture(element->backgroundPixmap(), box, WordCheck_cpp::pathOf(element, root));
            }
    };
    addElements(root, QPoint(0, 0));
    for (QWidget* widget : root->findChildren<QWidget*>())
    {
        if (!WordCheck_cpp::shown(widget, root) || widget->isWindow() || isCovered(widget, root))
            continue;
        const QRect r = WordCheck_cpp::rectIn(widget, root);
        const QString owner = WordCheck_cpp::pathOf(widget, root);
        if (auto* field = qobject_cast<CTextSlider*>(widget))
        {
            add(field->displayText(), r, field->font(), field->alignment(), owner, false, field->trim());
        }
        else if (auto* label = qobject_cast<CLabelDisplay*>(widget))
        {
            if (label->lineSpace() == 0 && label->pixmap().isNull())
                add(label->text(), r, label->font(), label->alignment(), owner, false, label->trim());
            if (label->shownText().trimmed().isEmpty())
                addPicture(label->bgPixmap(), r, owner);
        }
        else if (auto* popup = qobject_cast<CVPopup*>(widget))
        {
            const QRect select = popup->selectRect();
            const QRect box(select.topLeft() + popup->textOffset(), select.bottomRight());
            add(popup->shownText(), box.translated(r.topLeft()), popup->font(),
                popup->alignment() | Qt::AlignVCenter, owner, false, popup->trim());
        }
        else if (auto* plain = qobject_cast<QLabel*>(widget))
        {
            if (plain->pixmap().isNull() && !plain->wordWrap() && !plain->text().contains(QLatin1Char('\n')))
                add(plain->text(), r, plain->font(), plain->alignment(), owner);
            else
                addPicture(plain->pixmap(), r, owner);
        }
        else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && drawsItsWords(button))
        {
            Qt::Alignment alignment;
            const QRect box = buttonWordsRect(button, &alignment).translated(r.topLeft());
            add(buttonWords(button->text()), box, button->font(), alignment, owner);
        }
        else if (auto* layer = qobject_cast<CCaptionLayer*>(widget))
        {
            for (const CCaptionLayer::Placed& p : layer->placed())
                if (!p.own && CCaptionLayer::isShown(p, root))
                    add(p.text, p.box.translated(r.topLeft()), p.font, Qt::AlignCenter,
                        owner + QLatin1Char('/') +
                            (p.element ? p.element->objectName() : p.target->objectName()),
                        true, false, p.on);
        }
        addElements(widget, r.topLeft());
    }
    return texts;
}

QStringList NS_Widgets::wordProblems(QWidget* root, const QString& window,
                                     const QList<WordException>& exceptions)
{
    QStringList problems;
    const auto report = [&](const QString& problem)
    {
        for (const WordException& e : exceptions)
        {
            bool all = true;
            for (const QString& word : e.match.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                all = all && problem.contains(word);
            if (all)
                return;
        }
        problems << window + QStringLiteral(": ") + problem;
    };

    const QList<ShownText> texts = shownTexts(root);
    for (const ShownText& t : texts)
    {
        if (t.trimmed)
            continue;
        if (!t.picture.isEmpty())
        {
            if (t.picture.width() > t.box.width() || t.picture.height() > t.box.height())
                report(QStringLiteral("the picture of \"%1\" of %2 does not fit: %3 x %4 in %5")
                           .arg(t.text, t.owner)
                           .arg(t.picture.width())
                           .arg(t.picture.height())
                           .arg(WordCheck_cpp::boxText(t.box)));
            continue;
        }
        // The stand-in's outlines drawn without smoothing below 8 pixels lose strokes ("Editor" reads
        // "Edicor"): such a text cannot be read. A strike drawn for its size keeps them.
        if ((t.font.styleStrategy() & QFont::NoAntialias) && QFontInfo(t.font).pixelSize() < 8 &&
            !QFontInfo(t.font).family().startsWith(NS_Widgets::deviceStrikeFamilyPrefix()))
            report(QStringLiteral("\"%1\" of %2 is drawn at %3 pixels without smoothing, too small to read")
                       .arg(t.text, t.owner)
                       .arg(QFontInfo(t.font).pixelSize()));
        const QFontMetrics metrics(t.font);
        if (metrics.horizontalAdvance(t.text) > t.box.width() ||
            metrics.ascent() + metrics.descent() > t.box.height() + 1)
            report(QStringLiteral("\"%1\" of %2 does not fit: %3 x %4 in %5")
                       .arg(t.text, t.owner)
                       .arg(metrics.horizontalAdvance(t.text))
                       .arg(metrics.ascent() + metrics.descent())
                       .arg(WordCheck_cpp::boxText(t.box)));
    }
    // Two captions on one line need more than two spaces between them, or they read as one name ("AEG
    // Sustain Level AEG Release Time").
    const auto runTogether = [](const ShownText& a, const ShownText& b)
    {
        if (!a.caption || !b.caption || a.ink.bottom() < b.ink.top() || b.ink.bottom() < a.ink.top())
            return false;
        const int gap = std::max(a.ink.left() - b.ink.right(), b.ink.left() - a.ink.right()) - 1;
        const int space = std::max(QFontMetrics(a.font).horizontalAdvance(QLatin1Char(' ')),
                                   QFontMetrics(b.font).horizontalAdvance(QLatin1Char(' ')));
        return gap <= 2 * space;
    };
    // Two captions one above the other need half a line between them, or they read as one block of lines
    // ("ARP Note Mute" over "Portamento Mode"). The lines of one caption are one block; a word on its own
    // control is parted from the words above and below by the control's frame.
    const auto stackTogether = [](const ShownText& a, const ShownText& b)
    {
        if (!a.caption || !b.caption || a.onControl || b.onControl || a.owner == b.owner ||
            a.ink.right() < b.ink.left() || b.ink.right() < a.ink.left())
            return false;
        const int gap = std::max(a.ink.top() - b.ink.bottom(), b.ink.top() - a.ink.bottom()) - 1;
        return gap >= 0 && 2 * gap < std::max(a.ink.height(), b.ink.height());
    };
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j)
            if (texts.at(i).ink.intersects(texts.at(j).ink))
                report(QStringLiteral("\"%1\" of %2 %3 overlaps \"%4\" of %5 %6")
                           .arg(texts.at(i).text, texts.at(i).owner, WordCheck_cpp::boxText(texts.at(i).ink),
                                texts.at(j).text, texts.at(j).owner,
                                WordCheck_cpp::boxText(texts.at(j).ink)));
            else if (runTogether(texts.at(i), texts.at(j)))
                report(QStringLiteral("\"%1\" of %2 %3 runs into \"%4\" of %5 %6")
                           .arg(texts.at(i).text, texts.at(i).owner, WordCheck_cpp::boxText(texts.at(i).ink),
                                texts.at(j).text, texts.at(j).owner,
                                WordCheck_cpp::boxText(texts.at(j).ink)));
            else if (stackTogether(texts.at(i), texts.at(j)))
                report(QStringLiteral("\"%1\" of %2 %3 stands on \"%4\" of %5 %6 as one block")
                           .arg(texts.at(i).text, texts.at(i).owner, WordCheck_cpp::boxText(texts.at(i).ink),
                                texts.at(j).text, texts.at(j).owner,
                                WordCheck_cpp::boxText(texts.at(j).ink)));

    // Captions lie beside controls, never on one (unless the table puts the word on its own button).
    QList<QWidget*> controls;
    for (QWidget* widget : root->findChildren<QWidget*>())
    {
        if (!WordCheck_cpp::shown(widget, root) || widget->isWindow() || !isCaptionedControl(widget) ||
            isCovered(widget, root))
            continue;
        controls << widget;
    }
    // Two controls on each other: one hides a part of the other (alternatives that share a place are shown
    // one at a time). A knob and its value field, bound to the same address, are one control.
    const auto addressOf = [](const QWidget* widget)
    { return widget->property("namedAddress").toString().trimmed(); };
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
        {
            QWidget* a = controls.at(i);
            QWidget* b = controls.at(j);
            // Labels are texts: their glyphs are checked above, their boxes may overlap. Click zones lie on
            // controls by design.
            if (qobject_cast<QLabel*>(a) || qobject_cast<QLabel*>(b) || WordCheck_cpp::isClickZone(a) ||
                WordCheck_cpp::isClickZone(b))
                continue;
            const QRect ra = WordCheck_cpp::seenRect(a, root);
            const QRect rb = WordCheck_cpp::seenRect(b, root);
            const bool oneControl = !addressOf(a).isEmpty() && addressOf(a) == addressOf(b) &&
                                    a->parentWidget() == b->parentWidget();
            if (ra.intersects(rb) && !oneControl && !a->isAncestorOf(b) && !b->isAncestorOf(a))
                report(QStringLiteral("control %1 %2 lies on control %3 %4")
                           .arg(WordCheck_cpp::pathOf(a, root), WordCheck_cpp::boxText(ra),
                                WordCheck_cpp::pathOf(b, root), WordCheck_cpp::boxText(rb)));
        }

    // A radio button shows one row of its picture whole: a row wider or higher than the button is cut.
    for (QWidget* control : std::as_const(controls))
        if (const auto* radio = qobject_cast<const CRadioButton*>(control);
            radio && !radio->combinedImage().isNull() && !radio->rect().contains(radio->pictureRect()))
            report(QStringLiteral("the picture of %1 %2 is cut by the button %3")
                       .arg(WordCheck_cpp::pathOf(control, root),
                            WordCheck_cpp::boxText(radio->pictureRect()),
                            WordCheck_cpp::boxText(radio->rect())));

    // A picture label lies beside controls too.
    for (const ShownText& t : texts)
    {
        if (t.picture.isEmpty())
            continue;
        // A button laid exactly over a picture label shows the label as its face.
        for (QWidget* control : std::as_const(controls))
            if (!qobject_cast<QLabel*>(control) && WordCheck_cpp::rectIn(control, root) != t.box &&
                WordCheck_cpp::seenRect(control, root).intersects(t.ink))
                report(QStringLiteral("picture label \"%1\" of %2 %3 covers %4 %5")
                           .arg(t.text, t.owner, WordCheck_cpp::boxText(t.ink),
                                WordCheck_cpp::pathOf(control, root),
                                WordCheck_cpp::boxText(WordCheck_cpp::seenRect(control, root))));
    }

    for (QWidget* widget : root->findChildren<QWidget*>())
    {
        auto* layer = qobject_cast<CCaptionLayer*>(widget);
        if (!layer || !WordCheck_cpp::shown(layer, root))
            continue;
        const QPoint at = WordCheck_cpp::rectIn(layer, root).topLeft();
        // The layer draws what it placed at its last layout: a layout still to come would draw other words
        // than those measured here.
        if (layer->relayoutPending())
            report(QStringLiteral("the captions of %1 are measured before their layout")
                       .arg(WordCheck_cpp::pathOf(layer->parentWidget(), root)));
        // The part of the form a person sees: a caption beyond it is cut at the form's edge.
        const QRect seenForm =
            layer->parentWidget() ? WordCheck_cpp::seenRect(layer->parentWidget(), root) : QRect();
        QHash<QString, QString> namedOnce;
        for (const CCaptionLayer::Placed& p : layer->placed())
        {
            if (p.own || !CCaptionLayer::isShown(p, root))
                continue;
            const QRect glyphs = glyphsInBox(p.text, p.box.translated(at), p.font, Qt::AlignCenter);
            if (p.on && p.target && !p.element)
            {
                // A word on a control must stand whole inside its face.
                const QRect face =
                    captionFace(p.target).translated(WordCheck_cpp::rectIn(p.target, root).topLeft());
                if (!face.contains(glyphs))
                    report(QStringLiteral("caption \"%1\" %2 is cut by the face of %3 %4")
                               .arg(p.text, WordCheck_cpp::boxText(glyphs),
                                    WordCheck_cpp::pathOf(p.target, root), WordCheck_cpp::boxText(face)));
                continue;
            }
            if (p.on)
                continue;
            // Glyphs touching the form's left or right edge read as cut by it.
            if (!seenForm.isEmpty() && !seenForm.adjusted(2, 0, -2, 0).contains(glyphs))
                report(QStringLiteral("caption \"%1\" %2 runs to the edge of %3 %4")
                           .arg(p.text, WordCheck_cpp::boxText(glyphs),
                                WordCheck_cpp::pathOf(layer->parentWidget(), root),
                                WordCheck_cpp::boxText(seenForm)));
            // One name read twice on a form for one parameter: the second stands over other controls of it.
            const QString address =
                p.target ? p.target->property("namedAddress").toString().trimmed() : QString();
            if (!address.isEmpty() && !p.title)
            {
                const QString key = address + QLatin1Char('|') + p.text;
                if (namedOnce.contains(key))
                    report(QStringLiteral("caption \"%1\" names %2 of %3 a second time (first %4)")
                               .arg(p.text, p.target->objectName(),
                                    WordCheck_cpp::pathOf(layer->parentWidget(), root),
                                    namedOnce.value(key)));
                else
                    namedOnce.insert(key, p.target->objectName());
            }
            const QRect box = p.box.translated(at);
            for (QWidget* control : std::as_const(controls))
                if (control != p.target && !control->isAncestorOf(p.target) &&
                    WordCheck_cpp::seenRect(control, root).intersects(box))
                    report(QStringLiteral("caption \"%1\" %2 covers %3 %4")
                               .arg(p.text, WordCheck_cpp::boxText(box), WordCheck_cpp::pathOf(control, root),
                                    WordCheck_cpp::boxText(WordCheck_cpp::seenRect(control, root))));
        }
        for (const QString& name : layer->unplaced())
            report(QStringLiteral("no free place for the caption of %1/%2")
                       .arg(WordCheck_cpp::pathOf(layer->parentWidget(), root), name));
    }

    // Every bound control (a widget with a named address; graphs of many addresses name themselves) has a
    // caption whose cell holds it.
    for (QWidget* control : std::as_const(controls))
    {
        const QString address = control->property("namedAddress").toString().trimmed();
        if (address.isEmpty() || address.contains(QLatin1Char(';')))
            continue;
        bool named = false;
        for (QWidget* form = control->parentWidget(); form && !named; form = form->parentWidget())
            if (CCaptionLayer* layer = CCaptionLayer::of(form))
                for (const CCaptionLayer::Placed& p : layer->placed())
                    if (p.target == control ||
                        p.cell.contains(QRect(control->mapTo(form, QPoint(0, 0)), control->size())))
                    {
                        named = true;
                        break;
                    }
        if (!named)
            report(QStringLiteral("no caption names %1 (%2)")
                       .arg(WordCheck_cpp::pathOf(control, root), address));
    }
    return problems;
}

QStringList NS_Widgets::captionNearnessProblems(QWidget* root)
{
    // A title, a column heading and a word on a control stand by no single control.
    QStringList problems;
    QList<QWidget*> controls;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (WordCheck_cpp::shown(widget, root) && !widget->isWindow() && isCaptionedControl(widget) &&
            !isCovered(widget, root))
            controls << widget;
    for (QWidget* widget : root->findChildren<QWidget*>())
    {
        auto* layer = qobject_cast<CCaptionLayer*>(widget);
        if (!layer || !WordCheck_cpp::shown(layer, root))
            continue;
        const QPoint at = WordCheck_cpp::rectIn(layer, root).topLeft();
        for (const CCaptionLayer::Placed& p : layer->placed())
        {
            if (p.own || p.on || p.title || p.heading || !p.target || !CCaptionLayer::isShown(p, root))
                continue;
            const QRect glyphs = glyphsInBox(p.text, p.box.translated(at), p.font, Qt::AlignCenter);
            const QRect cell = p.cell.translated(at);
            // Its own controls: the one named, what it holds, and those the caption names with it (inside its
            // cell); a windowless element is its cell.
            QList<QRect> own;
            QList<QWidget*> others;
            if (p.element)
                own << cell;
            // The controls of the caption's form: a panel beside it has its own captions.
            for (QWidget* control : std::as_const(controls))
            {
                if (!layer->parentWidget()->isAncestorOf(control))
                    continue;
                const QRect r = WordCheck_cpp::rectIn(control, root);
                if (!p.element &&
                    (control == p.target || p.target->isAncestorOf(control) || cell.contains(r)))
                    own << r;
                else if (!control->isAncestorOf(p.target) && !WordCheck_cpp::isClickZone(control) &&
                         !(qobject_cast<QLabel*>(control) &&
                           control->property("namedAddress").toString().trimmed().isEmpty()))
                    others << control;
            }
            for (QWidget* other : std::as_const(others))
            {
                const QRect r = WordCheck_cpp::rectIn(other, root);
                if (!nearestToOwn(glyphs, own, {r}))
                    problems << QStringLiteral(
                                    "caption \"%1\" %2 of %3 lies nearer to %4 %5 than to its own control")
                                    .arg(p.text, WordCheck_cpp::boxText(glyphs),
                                         WordCheck_cpp::pathOf(p.element
                                                                   ? static_cast<QObject*>(p.element.data())
                                                                   : p.target.data(),
                                                               root),
                                         WordCheck_cpp::pathOf(other, root), WordCheck_cpp::boxText(r));
            }
        }
    }
    return problems;
}

double NS_Widgets::contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c)
    {
        const auto linear = [](double channel)
        { return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList NS_Widgets::legibilityProblems(QWidget* root)
{
    QStringList problems;
    QList<ShownText> texts = shownTexts(root);
    // The name fields: a line edit draws its text in its own font.
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
    {
        if (!WordCheck_cpp::shown(edit, root) || edit->isWindow() || isCovered(edit, root) ||
            edit->displayText().trimmed().isEmpty())
            continue;
        const QRect box = WordCheck_cpp::rectIn(edit, root);
        const QRect inner = edit->contentsRect().translated(box.topLeft());
        ShownText t;
        t.text = edit->displayText();
        t.box = box;
        t.ink = WordCheck_cpp::inkOf(t.text, inner, edit->font(), edit->alignment()) & box;
        t.font = edit->font();
        t.owner = WordCheck_cpp::pathOf(edit, root);
        texts << t;
    }
    // A disabled control's words, and those under a mask, are meant to look off. The widgets in the order
    // they are painted (each before what it holds, siblings from the lowest up), to tell what lies under
    // a mask.
    QList<QRect> disabled;
    const QList<QWidget*> painted = root->findChildren<QWidget*>();
    QHash<QString, qsizetype> paintedAt;
    QList<qsizetype> masks;
    for (qsizetype i = 0; i < painted.size(); ++i)
    {
        QWidget* widget = painted.at(i);
        paintedAt.insert(WordCheck_cpp::pathOf(widget, root), i);
        if (!WordCheck_cpp::shown(widget, root) || widget->isWindow())
            continue;
        if (!widget->isEnabled())
            disabled << WordCheck_cpp::rectIn(widget, root);
        // A plain label over other widgets, and the overlay that dims a dialog's choices while it runs (they
        // are off then, as a disabled control's).
        if (const auto* label = qobject_cast<const QLabel*>(widget);
            (label && label->text().isEmpty()) || widget->property(kDimmingOverlayProperty).toBool())
            masks << i;
    }
    const auto underAMask = [&](const ShownText& t)
    {
        // The owner is the widget of the longest leading part of the path (a windowless element's host).
        QString path = t.owner;
        qsizetype at = -1;
        while (!path.isEmpty() && at < 0)
        {
            at = paintedAt.value(path, -1);
            path = path.section(QLatin1Char('/'), 0, -2);
        }
        // A smoothed word's edge may shade a pixel column beyond its advance: the mask holds the word when
        // it holds all of it but such a column at either end.
        const QRect inner = t.ink.width() > 2 ? t.ink.adjusted(1, 0, -1, 0) : t.ink;
        for (const qsizetype mask : std::as_const(masks))
            if (mask > at && WordCheck_cpp::rectIn(painted.at(mask), root).contains(inner) &&
                !painted.at(mask)->isAncestorOf(at >= 0 ? painted.at(at) : nullptr))
                return true;
        return false;
    };
    const QImage render = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const ShownText& t : std::as_const(texts))
    {
        if (t.picture.isEmpty() && QFontInfo(t.font).pixelSize() < kSmallestWordPixels)
            problems << QStringLiteral("\"%1\" of %2 is drawn at %3 pixels, below %4")
                            .arg(t.text, t.owner)
                            .arg(QFontInfo(t.font).pixelSize())
                            .arg(kSmallestWordPixels);
        if (std::any_of(disabled.begin(), disabled.end(),
                        [&](const QRect& r) { return r.contains(t.ink); }) ||
            underAMask(t))
            continue;
        const WordCheck_cpp::Contrast seen = WordCheck_cpp::contrastIn(render, t.ink);
        if (seen.ratio > 0 && seen.ratio < kLeastTextContrast)
            problems << QStringLiteral("\"%1\" of %2 %3 stands out from its ground by %4, below %5 "
                                       "(glyphs %6, ground %7)")
                            .arg(t.text, t.owner, WordCheck_cpp::boxText(t.ink))
                            .arg(seen.ratio, 0, 'f', 2)
                            .arg(kLeastTextContrast, 0, 'f', 1)
                            .arg(seen.glyphs.name(), seen.ground.name());
    }
    return problems;
}

QStringList NS_Widgets::confusableLetterPairs()
{
    return {QStringLiteral("rn"), QStringLiteral("rm"), QStringLiteral("Io"),
            QStringLiteral("lo"), QStringLiteral("ll"), QStringLiteral("cl")};
}

bool NS_Widgets::lettersTouch(const QFont& font, QChar first, QChar second)
{
    // Each letter alone, white on black, where it stands beside the other (the pair's advance less the
    // second letter's own, kerning and letter spacing included); its ink is the pixels it covers at least
    // half. In a word a letter starts at any fraction of a pixel, and a smoothed letter's pixels change with
    // it: the pair is drawn from four starts a quarter of a pixel apart, and touches if it touches at one.
    const QFontMetricsF metrics(font);
    const QString pair = QString(first) + second;
    const qreal secondAt = metrics.horizontalAdvance(pair) - metrics.horizontalAdvance(QString(second));
    const QSize size(static_cast<int>(metrics.horizontalAdvance(pair)) + 12,
                     static_cast<int>(metrics.height()) + 8);
    const auto inkOf = [&](QChar letter, qreal x)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(x, 4 + metrics.ascent()), QString(letter));
        painter.end();
        return picture;
    };
    const auto inked = [](const QImage& picture, int x, int y)
    { return picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) >= 128; };
    for (const qreal start : {6.0, 6.25, 6.5, 6.75})
    {
        const QImage a = inkOf(first, start);
        const QImage b = inkOf(second, start + secondAt);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
            {
                if (!inked(a, x, y))
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (inked(b, x + dx, y + dy))
                            return true;
            }
    }
    return false;
}

QStringList NS_Widgets::glyphGapProblems(QWidget* root)
{
    QStringList problems;
    const QStringList pairs = confusableLetterPairs();
    const auto check = [&](const QString& text, const QFont& font, const QString& owner, bool anyLetters)
    {
        for (const QString& pair : pairs)
            if ((anyLetters || text.contains(pair)) && lettersTouch(font, pair.at(0), pair.at(1)))
                problems << QStringLiteral("\"%1\" of %2: \"%3\" is drawn as one shape (%4, %5 pixels)")
                                .arg(text, owner, pair, QFontInfo(font).family())
                                .arg(QFontInfo(font).pixelSize());
    };
    for (const ShownText& t : shownTexts(root))
        if (t.picture.isEmpty())
            check(t.text, t.font, t.owner, false);
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        if (WordCheck_cpp::shown(edit, root) && !edit->isWindow() && !isCovered(edit, root) &&
            !edit->isReadOnly())
            check(edit->displayText(), edit->font(), WordCheck_cpp::pathOf(edit, root), true);
    return problems;
}
