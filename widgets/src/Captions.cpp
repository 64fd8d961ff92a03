#include "widgets/Captions.h"

#include <QAbstractButton>

#include <QEvent>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "utilities/FontAdjust.h"
#include "widgets/DeviceFonts.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/ProductFonts.h"
#include "widgets/RadioButton.h"
#include "widgets/ValuePopup.h"
#include "widgets/WordCheck.h"

namespace Captions_cpp
{

constexpr int kGap = 1;
constexpr int kMargin = 1;
// The clear pixels a caption keeps from the form's left and right edges, and between two captions on a line
// (with the margins of both boxes, more than two spaces of the caption font).
constexpr int kEdge = 3;
constexpr int kWordSpace = 3;

// Words a caption may shorten, in the order they are tried.
const char* const kAbbreviations[][2] = {
    {"Velocity", "Vel"},    {"Sensitivity", "Sens"}, {"Frequency", "Freq"}, {"Resonance", "Reso"},
    {"Controller", "Ctrl"}, {"Destination", "Dest"}, {"Source", "Src"},     {"Element", "Elem"},
    {"Assignable", "Asgn"}, {"Portamento", "Porta"}, {"Center", "Ctr"},     {"Number", "No."},
    {"Switch", "Sw"},       {"Select", "Sel"},       {"Follow", "Flw"},     {"Offset", "Ofs"},
    {"Release", "Rel"},     {"Attack", "Atk"},       {"Decay", "Dcy"},      {"Level", "Lvl"},
    {"Amplitude", "Amp"},   {"Modulation", "Mod"},   {"Insertion", "Ins"},  {"Receive", "Rcv"},
    {"Transmit", "Trm"},    {"Channel", "Ch"},       {"Coarse", "Crs"},     {"Scaling", "Scl"},
    {"Break Point", "BP"},  {"Sustain", "Sus"},      {"Segment", "Seg"},    {"Random", "Rnd"},
    {"Distance", "Dist"},   {"Reverb", "Rev"},       {"Chorus", "Cho"},     {"Program", "Prg"},
    {"Position", "Pos"},    {"Parameter", "Prm"},    {"Tempo", "Tmp"},      {"Depth", "Dpt"}};

// What is no control: frames and plain widgets that hold others, a widget with a visible child (a strip of a
// mixer, a panel), and a label without text (a mask, a picture).
bool isContainer(const QWidget* widget)
{
    const char* name = widget->metaObject()->className();
    if (qstrcmp(name, "QFrame") == 0 || qstrcmp(name, "CBgFrame") == 0 || qstrcmp(name, "QWidget") == 0 ||
        qstrcmp(name, "QStackedWidget") == 0 || qstrcmp(name, "NS_Widgets::CCaptionLayer") == 0)
        return true;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        if (label->text().isEmpty() && widget->property("namedAddress").toString().isEmpty())
            return true;
    // A bound widget is a control, whatever it holds (a selector with its spin buttons).
    if (!widget->property("namedAddress").toString().trimmed().isEmpty() ||
        qobject_cast<const CVPopup*>(widget))
        return false;
    for (const QObject* child : widget->children())
        if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisibleTo(widget) &&
            !static_cast<const QWidget*>(child)->isWindow())
            return true;
    return false;
}

QString addressOf(const QWidget* widget)
{
    return widget->property("namedAddress").toString().trimmed();
}

QRect rectIn(const QWidget* widget, const QWidget* form)
{
    return QRect(widget->mapTo(form, QPoint(0, 0)), widget->size());
}

// An object a caption may name or stand by: a widget, or a windowless element through its host.
struct Anchor
{
    QWidget* widget = nullptr; // the widget, or the element's host
    CExpress* element = nullptr;
    QRect rect; // in the form's coordinates
    bool shown = false;
};

Anchor anchorOf(QObject* object, const QWidget* form)
{
    Anchor anchor;
    if (auto* widget = qobject_cast<QWidget*>(object))
    {
        anchor.widget = widget;
        anchor.rect = rectIn(widget, form);
        anchor.shown = widget == form || widget->isVisibleTo(form);
    }
    else if (auto* element = qobject_cast<CExpress*>(object); element && element->host())
    {
        anchor.widget = element->host();
        anchor.element = element;
        anchor.rect = element->geometry().translated(element->host()->mapTo(form, QPoint(0, 0)));
        anchor.shown =
            !element->isHidden() && (element->host() == form || element->host()->isVisibleTo(form));
    }
    return anchor;
}

// The texts a form draws itself (windowless labels and labels bound to nothing, in words or in a skin picture
// that carries words), in the form's coordinates: a caption stands clear of them, and one next to a control
// names it.
struct FormText
{
    QRect rect;
    QString text;
};

QList<FormText> formTexts(const QWidget* form, const QWidget* layer)
{
    QList<FormText> texts;
    for (CExpress* element : form->findChildren<CExpress*>())
    {
        const Anchor anchor = anchorOf(element, form);
        if (!anchor.shown || anchor.rect.isEmpty())
            continue;
        const QString words = element->text().trimmed().isEmpty()
                                  ? NS_Widgets::wordsOfPicture(element->backgroundPixmap()).words
                                  : element->text();
        if (!words.isEmpty())
            texts.append({anchor.rect, words});
    }
    for (QLabel* label : form->findChildren<QLabel*>())
    {
        if (label == layer || !label->isVisibleTo(form) ||
            !label->property("namedAddress").toString().isEmpty())
            continue;
        const QString words = label->text().trimmed().isEmpty()
                                  ? NS_Widgets::wordsOfPicture(label->pixmap()).words
                                  : label->text();
        if (!words.isEmpty())
            texts.append({rectIn(label, form), words});
    }
    return texts;
}

// A form's own text that names the cell: just above it (a few pixels at most) and over it, just left of it
// and level with it, or on it (a selector's name at its right end, before its arrows).
const FormText* namingText(const QList<FormText>& texts, const QRect& cell)
{
    constexpr int kNear = 5;
    for (const FormText& t : texts)
    {
        const bool overlapsX = t.rect.left() <= cell.right() && t.rect.right() >= cell.left();
        const bool overlapsY = t.rect.top() <= cell.bottom() && t.rect.bottom() >= cell.top();
        const int above = cell.top() - t.rect.bottom() - 1;
        const int left = cell.left() - t.rect.right() - 1;
        const bool on = overlapsX && t.rect.width() <= cell.width() && t.rect.center().y() >= cell.top() &&
                        t.rect.center().y() <= cell.bottom();
        if ((overlapsX && above >= 0 && above <= kNear) || (overlapsY && left >= 0 && left <= kNear) || on)
            return &t;
    }
    return nullptr;
}

QHash<QString, NS_Widgets::CaptionTable>& compiledTables()
{
    static QHash<QString, NS_Widgets::CaptionTable> tables = []
    {
        QHash<QString, NS_Widgets::CaptionTable> read;
        QFile file(QStringLiteral(":/captions/captions.json"));
        QString error;
        if (!file.open(QIODevice::ReadOnly) || !NS_Widgets::parseCaptionTables(file.readAll(), read, error))
            qWarning("captions: the caption table cannot be read: %s", qPrintable(error));
        return read;
    }();
    return tables;
}

NS_Widgets::CaptionSide sideOf(const QString& text, bool* ok)
{
    *ok = true;
    if (text.isEmpty() || text == QLatin1String("above"))
        return NS_Widgets::CaptionSide::Above;
    if (text == QLatin1String("left"))
        return NS_Widgets::CaptionSide::Left;
    if (text == QLatin1String("right"))
        return NS_Widgets::CaptionSide::Right;
    if (text == QLatin1String("below"))
        return NS_Widgets::CaptionSide::Below;
    if (text == QLatin1String("on"))
        return NS_Widgets::CaptionSide::On;
    if (text == QLatin1String("inside"))
        return NS_Widgets::CaptionSide::Inside;
    *ok = false;
    return NS_Widgets::CaptionSide::Above;
}

// The places a caption of the size may take beside the cell, in the order a person looks: above (centred,
// then from the left edge, then to the right edge), left, right (centred, then level with the top), below.
QList<QRect> candidates(const QRect& cell, const QSize& size, NS_Widgets::CaptionSide side, bool any)
{
    const int w = size.width();
    const int h = size.height();
    const int midY = cell.center().y() - h / 2 + 1;
    QList<QRect> boxes;
    const auto above = [&]
    {
        const int y = cell.top() - kGap - h;
        boxes << QRect(cell.center().x() - w / 2 + 1, y, w, h) << QRect(cell.left(), y, w, h)
              << QRect(cell.right() + 1 - w, y, w, h);
    };
    const auto below = [&]
    {
        const int y = cell.bottom() + 1 + kGap;
        boxes << QRect(cell.center().x() - w / 2 + 1, y, w, h) << QRect(cell.left(), y, w, h)
              << QRect(cell.right() + 1 - w, y, w, h);
    };
    // Beside the cell: centred on it, else level with its top (a title taller than its close square).
    const auto left = [&] {
        boxes << QRect(cell.left() - kGap - w, midY, w, h) << QRect(cell.left() - kGap - w, cell.top(), w, h);
    };
    const auto right = [&] {
        boxes << QRect(cell.right() + 1 + kGap, midY, w, h)
              << QRect(cell.right() + 1 + kGap, cell.top(), w, h);
    };
    switch (side)
    {
    case NS_Widgets::CaptionSide::Above:
        above();
        break;
    case NS_Widgets::CaptionSide::Left:
        left();
        break;
    case NS_Widgets::CaptionSide::Right:
        right();
        break;
    case NS_Widgets::CaptionSide::Below:
        below();
        break;
    case NS_Widgets::CaptionSide::On:
        boxes << QRect(cell.center().x() - w / 2 + 1, cell.center().y() - h / 2 + 1, w, h);
        break;
    case NS_Widgets::CaptionSide::Inside:
        boxes << QRect(cell.right() - cell.height() - w, cell.center().y() - h / 2 + 1, w, h);
        break;
    }
    if (any)
    {
        boxes.clear();
        above();
        left();
        right();
        below();
    }
    return boxes;
}

QSize textSize(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(text) + 2 * kMargin, metrics.ascent() + metrics.descent());
}

// Where a button draws its picture, in the button's coordinates.
QRect pictureRect(const QAbstractButton* button)
{
    if (const auto* onOff = qobject_cast<const COnOffButton*>(button))
        return onOff->getMouseJudgeRect();
    if (const auto* radio = qobject_cast<const CRadioButton*>(button))
        return radio->pictureRect();
    return button->rect();
}

// The squared distance of a pixel to the nearest pixel of a rectangle.
int distanceSquared(const QPoint& p, const QRect& r)
{
    const int dx = std::max({r.left() - p.x(), 0, p.x() - r.right()});
    const int dy = std::max({r.top() - p.y(), 0, p.y() - r.bottom()});
    return dx * dx + dy * dy;
}

// The squared distance between the nearest pixels of two rectangles.
int distanceSquared(const QRect& a, const QRect& b)
{
    const int dx = std::max({b.left() - a.right(), 0, a.left() - b.right()});
    const int dy = std::max({b.top() - a.bottom(), 0, a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

// A control a caption can be taken to name: not a text bound to nothing (a label of the form's own, a
// clickable name area) and not a click zone, which draws nothing.
bool isNamedControl(const QWidget* widget)
{
    if (qobject_cast<const QLabel*>(widget) && addressOf(widget).isEmpty())
        return false;
    const auto* zone = qobject_cast<const COnOffButton*>(widget);
    return !(zone && zone->combinedImage().isNull() && zone->text().isEmpty() && addressOf(widget).isEmpty());
}

} // namespace Captions_cpp
using Captions_cpp::kEdge;
using Captions_cpp::kWordSpace;

bool NS_Widgets::nearestToOwn(const QRect& glyphs, const QList<QRect>& own, const QList<QRect>& others)
{
    if (glyphs.isEmpty() || own.isEmpty())
        return true;
    const auto ownDistance = [&](const QPoint& p)
    {
        int nearest = std::numeric_limits<int>::max();
        for (const QRect& r : own)
            nearest = std::min(nearest, Captions_cpp::distanceSquared(p, r));
        return nearest;
    };
    // Only a rectangle nearer to the glyphs than their farthest pixel is from its own control can come
    // nearer to some pixel.
    int farthest = 0;
    for (int y = glyphs.top(); y <= glyphs.bottom(); ++y)
        for (int x = glyphs.left(); x <= glyphs.right(); ++x)
            farthest = std::max(farthest, ownDistance(QPoint(x, y)));
    QList<QRect> near;
    for (const QRect& r : others)
        if (!r.isEmpty() && Captions_cpp::distanceSquared(glyphs, r) <= farthest)
            near << r;
    if (near.isEmpty())
        return true;
    for (int y = glyphs.top(); y <= glyphs.bottom(); ++y)
        for (int x = glyphs.left(); x <= glyphs.right(); ++x)
        {
            const QPoint p(x, y);
            const int mine = ownDistance(p);
            for (const QRect& r : std::as_const(near))
                if (Captions_cpp::distanceSquared(p, r) <= mine)
                    return false;
        }
    return true;
}

QStringList NS_Widgets::twoLines(const QString& text, const QFont& font)
{
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return {};
    const QFontMetrics metrics(font);
    QStringList best;
    int narrowest = std::numeric_limits<int>::max();
    for (qsizetype cut = 1; cut < words.size(); ++cut)
    {
        const QString first = words.mid(0, cut).join(QLatin1Char(' '));
        const QString second = words.mid(cut).join(QLatin1Char(' '));
        const int width = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (width < narrowest)
        {
            narrowest = width;
            best = QStringList{first, second};
        }
    }
    return best;
}

QRect NS_Widgets::captionFace(const QWidget* control)
{
    // A picture beside the middle of the button (a check box's square) leaves the word on the button's
    // ground; one under its middle carries the word.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
    {
        const QRect picture = Captions_cpp::pictureRect(button) & button->rect();
        return picture.contains(button->rect().center()) ? picture : button->rect();
    }
    return control ? control->rect() : QRect();
}

QRect NS_Widgets::glyphsInBox(const QString& text, const QRect& box, const QFont& font,
                              Qt::Alignment alignment)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    int x = box.left();
    if (alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    else if (alignment & Qt::AlignRight)
        x = box.right() + 1 - width;
    int baseline = box.top() + metrics.ascent();
    if (alignment & Qt::AlignVCenter)
        baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    else if (alignment & Qt::AlignBottom)
        baseline = box.bottom() + 1 - metrics.descent();
    const QRect tight = metrics.tightBoundingRect(text);
    return QRect(x + tight.left(), baseline + tight.top(), tight.width(), tight.height());
}

QFont NS_Widgets::onCaptionFont(const QFont& font, const QString& text, const QRect& face)
{
    QFont fitted = font;
    const int largest = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    for (int pixels = largest; pixels >= 6; --pixels)
    {
        fitted.setPixelSize(pixels);
        // A device font is drawn at each size as that size is drawn (a strike holds one size).
        fitted = drawnDeviceFont(fitted);
        const QSize size = Captions_cpp::textSize(fitted, text);
        const QRect box(face.center().x() - size.width() / 2 + 1, face.center().y() - size.height() / 2 + 1,
                        size.width(), size.height());
        if (face.contains(glyphsInBox(text, box, fitted, Qt::AlignCenter)))
            return fitted;
    }
    return fitted;
}

bool NS_Widgets::parseCaptionTables(const QByteArray& json, QHash<QString, CaptionTable>& tables,
                                    QString& error)
{
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (document.isNull())
    {
        error = QStringLiteral("%1 at offset %2").arg(parse.errorString()).arg(parse.offset);
        return false;
    }
    const QJsonObject forms = document.object().value(QStringLiteral("forms")).toObject();
    tables.clear();
    for (auto form = forms.begin(); form != forms.end(); ++form)
    {
        const QJsonObject o = form.value().toObject();
        CaptionTable table;
        table.automatic = o.value(QStringLiteral("automatic")).toBool();
        for (const QJsonValue& skip : o.value(QStringLiteral("skip")).toArray())
            table.skip << skip.toObject().value(QStringLiteral("widget")).toString();
        for (const QJsonValue& value : o.value(QStringLiteral("captions")).toArray())
        {
            const QJsonObject c = value.toObject();
            CaptionSpec spec;
            spec.widget = c.value(QStringLiteral("widget")).toString();
            spec.text = c.value(QStringLiteral("text")).toString();
            spec.title = c.value(QStringLiteral("title")).toBool();
            spec.row = c.value(QStringLiteral("row")).toString();
            for (const QJsonValue& with : c.value(QStringLiteral("with")).toArray())
                spec.with << with.toString();
            bool ok = false;
            spec.side = Captions_cpp::sideOf(c.value(QStringLiteral("side")).toString(), &ok);
            if (spec.widget.isEmpty() || spec.text.isEmpty() || !ok)
            {
                error = QStringLiteral("form %1: a caption needs a widget, a text and a known side")
                            .arg(form.key());
                return false;
            }
            table.captions << spec;
        }
        tables.insert(form.key(), table);
    }
    return true;
}

NS_Widgets::CaptionTable NS_Widgets::captionTable(const QString& form)
{
    return Captions_cpp::compiledTables().value(form);
}

QFont NS_Widgets::captionFont()
{
    installProductFonts();
    QFont font(QStringLiteral("Ferrule font 8"));
    font.setPixelSize(8);
    return NS_Utilities::deviceFont(font);
}

QFont NS_Widgets::captionTitleFont()
{
    installProductFonts();
    QFont font(QStringLiteral("Ferrule font 8"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

QColor NS_Widgets::captionColor()
{
    return QColor(179, 179, 179);
}

QStringList NS_Widgets::shortenedNames(const QString& name)
{
    QStringList names;
    QString text = name.simplified();
    if (text.isEmpty())
        return names;
    names << text;
    for (const auto& pair : Captions_cpp::kAbbreviations)
    {
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QLatin1String(pair[0])));
        if (!text.contains(word))
            continue;
        text.replace(word, QLatin1String(pair[1]));
        if (names.last() != text)
            names << text;
    }
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (words.size() > 1)
    {
        words.removeFirst();
        names << words.join(QLatin1Char(' '));
    }
    return names;
}

bool NS_Widgets::isCaptionedControl(const QWidget* widget)
{
    return !Captions_cpp::isContainer(widget);
}

bool NS_Widgets::isCovered(const QWidget* widget, const QWidget* root)
{
    const QRect own = Captions_cpp::rectIn(widget, root);
    for (const QWidget* at = widget; at && at != root && at->parentWidget(); at = at->parentWidget())
    {
        const QObjectList& siblings = at->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(at)) + 1; i < siblings.size(); ++i)
        {
            const auto* above = qobject_cast<const QWidget*>(siblings.at(i));
            if (!above || above->isWindow() || !above->isVisibleTo(root) ||
                above->testAttribute(Qt::WA_TransparentForMouseEvents) ||
                above->property(kDimmingOverlayProperty).toBool())
                continue;
            if (const auto* label = qobject_cast<const QLabel*>(above); label && label->text().isEmpty())
                continue;
            // A click zone draws nothing: it hides nothing.
            if (const auto* zone = qobject_cast<const COnOffButton*>(above);
                zone && zone->combinedImage().isNull() && zone->text().isEmpty())
                continue;
            if (Captions_cpp::rectIn(above, root).contains(own))
                return true;
        }
    }
    return false;
}

QObject* NS_Widgets::findCaptionTarget(const QWidget* form, const QString& path)
{
    const QObject* at = form;
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    {
        at = at ? at->findChild<QObject*>(name) : nullptr;
        if (!at)
            return nullptr;
    }
    return at == form ? nullptr : const_cast<QObject*>(at);
}

QString NS_Widgets::nameOfAddress(const QString& namedAddress)
{
    QString first = namedAddress.section(QLatin1Char(';'), 0, 0);
    first = first.section(QLatin1Char('/'), -1);
    if (first.startsWith(QLatin1Char('k')) && first.size() > 1 && first.at(1).isUpper())
        first.remove(0, 1);
    static const QRegularExpression boundary(
        QStringLiteral("(?<=[a-z0-9])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])"));
    return first.split(boundary, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

// --- the layer ------------------------------------------------------------------------------------------

NS_Widgets::CCaptionLayer::CCaptionLayer(QWidget* form, Namer namer)
    : QWidget(form), m_form(form), m_namer(std::move(namer))
{
    setObjectName(QStringLiteral("captionLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

NS_Widgets::CCaptionLayer* NS_Widgets::CCaptionLayer::of(const QWidget* form)
{
    return form ? form->findChild<CCaptionLayer*>(QStringLiteral("captionLayer"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

NS_Widgets::CCaptionLayer* NS_Widgets::CCaptionLayer::install(QWidget* form, Namer namer)
{
    return form ? install(form, captionTable(form->objectName()), std::move(namer)) : nullptr;
}

NS_Widgets::CCaptionLayer* NS_Widgets::CCaptionLayer::install(QWidget* form, const CaptionTable& table,
                                                              Namer namer)
{
    if (!form)
        return nullptr;
    CCaptionLayer* layer = of(form);
    // A form the table does not name gets no layer: an empty one would only cost its parent a paint.
    if (!layer && table.captions.isEmpty() && !table.automatic)
        return nullptr;
    if (!layer)
    {
        layer = new CCaptionLayer(form, std::move(namer));
        form->installEventFilter(layer);
        for (QWidget* widget : form->findChildren<QWidget*>())
            layer->watch(widget);
    }
    else if (namer)
        layer->m_namer = std::move(namer);
    layer->m_table = table;
    layer->setGeometry(form->rect());
    layer->raise();
    layer->show();
    layer->relayout();
    return layer;
}

void NS_Widgets::CCaptionLayer::watch(QWidget* widget)
{
    if (!widget || widget == this)
        return;
    widget->installEventFilter(this);
    m_watched << widget;
}

bool NS_Widgets::CCaptionLayer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type())
    {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == m_form && event->type() == QEvent::Resize)
            setGeometry(m_form->rect());
        scheduleRelayout();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void NS_Widgets::CCaptionLayer::scheduleRelayout()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this]
        {
            m_pending = false;
            relayout();
        },
        Qt::QueuedConnection);
}

bool NS_Widgets::CCaptionLayer::isShown(const Placed& placed, const QWidget* ancestor)
{
    const QWidget* shown = placed.target;
    if (placed.title && shown && !placed.element && shown->isHidden() && shown->parentWidget())
        shown = shown->parentWidget();
    if (!shown || !(shown == ancestor || shown->isVisibleTo(ancestor)))
        return false;
    return !placed.element || !placed.element->isHidden();
}

void NS_Widgets::CCaptionLayer::relayout()
{
    m_placed.clear();
    m_unplaced.clear();
    const QRect area = m_form->rect();
    // What a caption must not cover: every visible control of the form, and the texts it draws itself.
    struct Occupant
    {
        QWidget* widget;
        QRect rect;
    };
    QList<Occupant> occupied;
    QList<QWidget*> controls;
    for (QWidget* widget : m_form->findChildren<QWidget*>())
    {
        if (widget == this || isAncestorOf(widget) || !widget->isVisibleTo(m_form) ||
            Captions_cpp::isContainer(widget) || widget->isWindow())
            continue;
        occupied.append({widget, Captions_cpp::rectIn(widget, m_form)});
        // A control under an overlay gets no caption: its words would stand on the overlay.
        if (!isCovered(widget, m_form))
            controls << widget;
    }
    const QList<Captions_cpp::FormText> texts = Captions_cpp::formTexts(m_form, this);
    for (const Captions_cpp::FormText& t : texts)
        occupied.append({nullptr, t.rect});
    // A caption keeps clear of the form's edges (a word touching the edge reads as cut by it), leaves a
    // word's space to the next caption on its line and half a line to a caption above or below it (closer,
    // the two read as one block of lines).
    const QRect inner = area.adjusted(kEdge, 0, -kEdge, 0);
    const auto freeAt = [&](const QRect& box, const QList<QWidget*>& own)
    {
        if (!inner.contains(box))
            return false;
        for (const Occupant& o : occupied)
            if ((!o.widget || !own.contains(o.widget)) && o.rect.intersects(box))
                return false;
        for (const Placed& p : std::as_const(m_placed))
        {
            const int halfLine = (std::max(p.box.height(), box.height()) + 1) / 2;
            if (!p.on && !p.own &&
                p.box.adjusted(-kWordSpace, -halfLine, kWordSpace, halfLine).intersects(box))
                return false;
        }
        return true;
    };

    // A caption reads as naming its own controls: its glyphs lie nearer to them (and to what they hold, a
    // selector's arrows) than to any other control of the form.
    const auto readsAsOwn = [&](const QString& text, const QRect& box, const QFont& font,
                                const QList<QWidget*>& own, const QRect& ownCell)
    {
        QList<QRect> mine;
        QList<QRect> others;
        if (own.isEmpty())
            mine << ownCell;
        for (QWidget* control : std::as_const(controls))
        {
            const bool isOwn = std::any_of(
                own.begin(), own.end(), [&](QWidget* o) { return o == control || o->isAncestorOf(control); });
            if (isOwn)
                mine << Captions_cpp::rectIn(control, m_form);
            else if (Captions_cpp::isNamedControl(control) &&
                     std::none_of(own.begin(), own.end(),
                                  [&](QWidget* o) { return control->isAncestorOf(o); }))
                others << Captions_cpp::rectIn(control, m_form);
        }
        return nearestToOwn(glyphsInBox(text, box, font, Qt::AlignCenter), mine, others);
    };

    // The panel a control lies in: its parent, unless that is the form (then the whole form).
    const auto panelOf = [&](const QWidget* widget)
    {
        const QWidget* parent = widget ? widget->parentWidget() : nullptr;
        return parent && parent != m_form ? Captions_cpp::rectIn(parent, m_form) : area;
    };

    QSet<QWidget*> named;
    for (const CaptionSpec& spec : std::as_const(m_table.captions))
    {
        Captions_cpp::Anchor target = Captions_cpp::anchorOf(findCaptionTarget(m_form, spec.widget), m_form);
        // A title stays while the close square it stands by hides (a dialog that runs).
        if (spec.title && target.widget && !target.element && !target.shown)
        {
            const QWidget* parent = target.widget->parentWidget();
            target.shown = parent && (parent == m_form || parent->isVisibleTo(m_form));
        }
        if (!target.widget || !target.shown || (!target.element && isCovered(target.widget, m_form)))
            continue;
        if (!target.element)
            named.insert(target.widget);
        Placed placed;
        placed.text = spec.text;
        placed.font = spec.title ? captionTitleFont() : captionFont();
        placed.color = spec.title ? QColor(255, 153, 0) : captionColor();
        placed.target = target.widget;
        placed.element = target.element;
        placed.cell = target.rect;
        QList<QWidget*> own = target.element ? QList<QWidget*>() : QList<QWidget*>{target.widget};
        for (const QString& path : spec.with)
        {
            const Captions_cpp::Anchor also = Captions_cpp::anchorOf(findCaptionTarget(m_form, path), m_form);
            if (!also.widget || !also.shown)
                continue;
            placed.cell = placed.cell.united(also.rect);
            if (!also.element)
            {
                own << also.widget;
                named.insert(also.widget);
            }
        }
        placed.title = spec.title;
        placed.heading = !spec.row.isEmpty();
        placed.on = spec.side == CaptionSide::On || spec.side == CaptionSide::Inside;
        // A word on a control stands inside its face, in a size whose glyphs the face holds whole.
        if (spec.side == CaptionSide::On && !target.element)
        {
            const QRect face =
                captionFace(target.widget).translated(Captions_cpp::rectIn(target.widget, m_form).topLeft());
            placed.font = onCaptionFont(placed.font, spec.text, face);
            const QSize size = Captions_cpp::textSize(placed.font, spec.text);
            placed.box = QRect(face.center().x() - size.width() / 2 + 1,
                               face.center().y() - size.height() / 2 + 1, size.width(), size.height());
            m_placed << placed;
            continue;
        }
        // Where the form's own words name the control in this state (the mixing store's name picture over
        // the name field), they are its caption.
        if (!placed.title && !placed.on && spec.row.isEmpty())
            if (const Captions_cpp::FormText* own = Captions_cpp::namingText(texts, placed.cell))
            {
                placed.text = own->text;
                placed.box = own->rect;
                placed.own = true;
                m_placed << placed;
                continue;
            }
        // A heading stands above its row, over its target's column.
        QRect anchor = placed.cell;
        const Captions_cpp::Anchor row =
            spec.row.isEmpty() ? Captions_cpp::Anchor()
                               : Captions_cpp::anchorOf(findCaptionTarget(m_form, spec.row), m_form);
        if (row.widget)
            anchor.moveTop(row.rect.top());
        const QList<QRect> boxes = Captions_cpp::candidates(
            anchor, Captions_cpp::textSize(placed.font, spec.text), spec.side, false);
        placed.box = boxes.first();
        // Inside the panel that holds the target when it can, else anywhere free.
        const QRect panel = panelOf(target.element ? nullptr : target.widget);
        bool found = false;
        for (const bool near : {true, false})
            for (const bool inside : {true, false})
                for (const QRect& box : boxes)
                    if (!found &&
                        (placed.on || (freeAt(box, own) && (!inside || panel.contains(box)) &&
                                       (!near || readsAsOwn(spec.text, box, placed.font, own, placed.cell)))))
                    {
                        placed.box = box;
                        found = true;
                    }
        m_placed << placed;
        // A heading names its column: the controls at the same place in the rows below (the strips of a
        // mixer, built from one form, are siblings of one class).
        if (row.widget && !row.element && row.widget->parentWidget())
            for (QObject* object : row.widget->parentWidget()->children())
            {
                auto* other = qobject_cast<QWidget*>(object);
                if (!other || other == row.widget || !other->isVisibleTo(m_form) ||
                    qstrcmp(other->metaObject()->className(), row.widget->metaObject()->className()) != 0)
                    continue;
                const QPoint shift = Captions_cpp::rectIn(other, m_form).topLeft() - row.rect.topLeft();
                for (QWidget* head : std::as_const(own))
                    for (QWidget* below : other->findChildren<QWidget*>())
                    {
                        const QRect at = Captions_cpp::rectIn(below, m_form);
                        if (at != Captions_cpp::rectIn(head, m_form).translated(shift) ||
                            !below->isVisibleTo(m_form))
                            continue;
                        named.insert(below);
                        Placed column;
                        column.text = spec.text;
                        column.box = placed.box;
                        column.font = placed.font;
                        column.color = placed.color;
                        column.target = below;
                        column.cell = at;
                        column.own = true;
                        m_placed << column;
                    }
            }
    }

    if (m_table.automatic)
    {
        QSet<QString> done;
        for (QWidget* widget : std::as_const(controls))
        {
            const QString address = Captions_cpp::addressOf(widget);
            if (address.isEmpty() || address.contains(QLatin1Char(';')) || named.contains(widget) ||
                m_table.skip.contains(widget->objectName()))
                continue;
            const QString groupKey = QString::number(reinterpret_cast<quintptr>(widget->parentWidget())) +
                                     QLatin1Char('|') + address;
            if (done.contains(groupKey))
                continue;
            done.insert(groupKey);
            QList<QWidget*> group;
            QRect cell;
            for (QWidget* other : std::as_const(controls))
                if (other->parentWidget() == widget->parentWidget() &&
                    Captions_cpp::addressOf(other) == address)
                {
                    group << other;
                    cell = cell.united(Captions_cpp::rectIn(other, m_form));
                }
            if (std::any_of(group.begin(), group.end(), [&](QWidget* w) { return named.contains(w); }))
                continue;
            // The form names the control itself (an effect's parameter titles above its knobs).
            if (const Captions_cpp::FormText* own = Captions_cpp::namingText(texts, cell))
            {
                Placed placed;
                placed.text = own->text;
                placed.box = own->rect;
                placed.font = captionFont();
                placed.color = captionColor();
                placed.target = widget;
                placed.cell = cell;
                placed.own = true;
                m_placed << placed;
                continue;
            }
            const QString name = m_namer ? m_namer(widget) : nameOfAddress(address);
            const QRect panel = panelOf(widget);
            const QFont font = captionFont();
            // The whole name on one line, else on two; then shortened, on one line and on two. Each stands
            // where it is free and reads as its own control's, inside the control's panel when it can, else
            // over its edge.
            bool found = false;
            for (const QString& text : shortenedNames(name))
            {
                for (const QStringList& lines : {QStringList{text}, twoLines(text, font)})
                {
                    if (lines.isEmpty() || found)
                        continue;
                    QSize size(0, 0);
                    for (const QString& line : lines)
                    {
                        const QSize one = Captions_cpp::textSize(font, line);
                        size = QSize(std::max(size.width(), one.width()), size.height() + one.height());
                    }
                    QList<QRect> boxes = Captions_cpp::candidates(cell, size, CaptionSide::Above, true);
                    std::stable_partition(boxes.begin(), boxes.end(),
                                          [&](const QRect& box) { return panel.contains(box); });
                    const int lineHeight = size.height() / static_cast<int>(lines.size());
                    const auto lineBox = [&](const QRect& block, qsizetype line) {
                        return QRect(block.left(), block.top() + static_cast<int>(line) * lineHeight,
                                     block.width(), lineHeight);
                    };
                    for (const QRect& block : std::as_const(boxes))
                    {
                        bool own = freeAt(block, group);
                        for (qsizetype line = 0; own && line < lines.size(); ++line)
                            own = readsAsOwn(lines.at(line), lineBox(block, line), font, group, cell);
                        if (!own)
                            continue;
                        for (qsizetype line = 0; line < lines.size(); ++line)
                        {
                            Placed placed;
                            placed.text = lines.at(line);
                            placed.box = lineBox(block, line);
                            placed.font = font;
                            placed.color = captionColor();
                            placed.target = widget;
                            placed.cell = cell;
                            m_placed << placed;
                        }
                        found = true;
                        break;
                    }
                }
                if (found)
                    break;
            }
            if (!found)
                m_unplaced << widget->objectName();
        }
    }
    update();
}

void NS_Widgets::CCaptionLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const Placed& p : std::as_const(m_placed))
    {
        if (p.own || !isShown(p, m_form))
            continue;
        painter.setFont(p.font);
        QColor color = p.color;
        // A word on a lit button reads dark; one beside a button's smaller picture (a check box with its word
        // to its right) stands on the ground and reads light.
        if (p.on)
            if (auto* button = qobject_cast<QAbstractButton*>(p.target.data()))
                color = button->isChecked() && Captions_cpp::pictureRect(button)
                                                   .translated(button->mapTo(m_form, QPoint(0, 0)))
                                                   .contains(p.box.center())
                            ? QColor(0, 0, 0)
                            : QColor(220, 220, 220);
        painter.setPen(color);
        painter.drawText(p.box, Qt::AlignCenter | Qt::TextSingleLine, p.text);
    }
}
