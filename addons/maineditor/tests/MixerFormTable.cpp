/*
 * Compares a built form with a hand-typed table and gathers every difference as a line of text
 * instead of stopping at the first. For each row check() resolves the parent, then the one object
 * of that name directly under it, and compares class, geometry, addresses and pictures. Each
 * picture is compared with its resource, and checkImage() tests that resource's cell grid on its
 * own. A row whose parent or object is missing or ambiguous yields one line and is skipped, as
 * nothing else about it could be compared. No state is kept between calls.
 */
#include "MixerFormTable.h"

#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include "widgets/Express.h"

namespace MixerFormTableDetail
{

// The objects named `name` whose parent is `parent`, searched below top.
QList<QObject*> namedUnder(const QObject& top, const QObject* parent, const QString& name)
{
    // findChildren() searches all levels, so the parent test is what separates a mixer's
    // sliderLevel from the one in its strip.
    QList<QObject*> found;
    for (QObject* object : top.findChildren<QObject*>(name))
        if (object->parent() == parent)
            found << object;
    return found;
}

// The parent object a row names: the top for "", else the one object of that name below the top.
const QObject* parentOf(const QObject& top, const QString& parentName, QStringList* problems,
                        const QString& rowName)
{
    if (parentName.isEmpty())
        return &top;
    const QList<QObject*> parents = top.findChildren<QObject*>(parentName);
    // None and several are both refused: with two parents of the same name the row could silently
    // be checked against the wrong one. The null result tells check() to skip the row.
    if (parents.size() != 1)
    {
        *problems
            << QStringLiteral("%1: parent %2 found %3 times").arg(rowName, parentName).arg(parents.size());
        return nullptr;
    }
    return parents.first();
}

QRect geometryOf(const QObject* object)
{
    if (const auto* widget = qobject_cast<const QWidget*>(object))
        return widget->geometry();
    if (const auto* element = qobject_cast<const CExpress*>(object))
        return element->geometry();
    return QRect();
}

QString rectText(const QRect& rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// QImage treats images of different pixel formats as unequal, so both sides are brought to one
// format and only size and pixels count.
QImage argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The picture a property holds, as an image (a property may hold a QPixmap or a QImage).
QImage pictureOf(const QObject* object, const char* property)
{
    const QVariant value = object->property(property);
    // The exact type is asked for as well, because canConvert() alone also accepts other types
    // that Qt can turn into a pixmap. An unknown property gives an invalid variant and ends in the
    // null image, which check() reports as no picture.
    if (value.canConvert<QPixmap>() && value.metaType() == QMetaType::fromType<QPixmap>())
        return value.value<QPixmap>().toImage();
    if (value.metaType() == QMetaType::fromType<QImage>())
        return value.value<QImage>();
    return QImage();
}

} // namespace MixerFormTableDetail

namespace MixerFormTable
{

QStringList checkImage(const QString& path, const QSize& declaredCell, int states)
{
    QStringList problems;
    const QImage image(path);
    if (image.isNull())
        return {QStringLiteral("%1: no such image").arg(path)};
    // Without a state count only the existence of the image is tested, so the cell size is not
    // looked at.
    if (states <= 0)
        return problems;
    // Only the width has a default: 0 means one column as wide as the image. A height of 0 makes
    // the cell empty and is reported, which also keeps the divisions below from dividing by zero.
    const QSize cell(declaredCell.width() > 0 ? declaredCell.width() : image.width(), declaredCell.height());
    if (cell.isEmpty())
        return {QStringLiteral("%1: no cell height declared").arg(path)};
    if (image.width() % cell.width() != 0 || image.height() % cell.height() != 0)
        return {QStringLiteral("%1: %2 x %3 is not a grid of %4 x %5 cells")
                    .arg(path)
                    .arg(image.width())
                    .arg(image.height())
                    .arg(cell.width())
                    .arg(cell.height())};
    // Rows and columns both count: an image of 60 x 80 with cells of 20 x 20 has 3 * 4 = 12
    // states. The remainders were ruled out above, so nothing is rounded off.
    const int cells = (image.width() / cell.width()) * (image.height() / cell.height());
    if (cells != states)
        problems << QStringLiteral("%1: %2 states of %3 x %4, not %5")
                        .arg(path)
                        .arg(cells)
                        .arg(cell.width())
                        .arg(cell.height())
                        .arg(states);
    return problems;
}

QStringList check(const QObject& top, const std::vector<Row>& rows)
{
    using namespace MixerFormTableDetail;
    QStringList problems;
    for (const Row& row : rows)
    {
        const QString name = QString::fromLatin1(row.name);
        const QObject* parent = parentOf(top, QString::fromLatin1(row.parent), &problems, name);
        if (!parent)
            continue;
        const QList<QObject*> objects = namedUnder(top, parent, name);
        if (objects.size() != 1)
        {
            problems << QStringLiteral("%1: found %2 times under %3")
                            .arg(name)
                            .arg(objects.size())
                            .arg(parent->objectName());
            continue;
        }
        const QObject* object = objects.first();

        // This is the exact meta-object class, not a base class, so a row that names QFrame
        // rejects an object of a QFrame subclass with its own Q_OBJECT.
        const QString className = QString::fromLatin1(object->metaObject()->className());
        if (className != QLatin1String(row.className))
            problems
                << QStringLiteral("%1: class %2, not %3").arg(name, className, QLatin1String(row.className));

        const QRect geometry = geometryOf(object);
        if (geometry != row.geometry)
            problems << QStringLiteral("%1: geometry %2, not %3")
                            .arg(name, rectText(geometry), rectText(row.geometry));

        // An object without this property gives an empty string, which equals the row's default
        // "". Rows that leave the address out thus demand that there is none.
        const QString address = object->property("namedAddress").toString();
        if (address != QLatin1String(row.address))
            problems << QStringLiteral("%1: address \"%2\", not \"%3\"")
                            .arg(name, address, QLatin1String(row.address));

        const QString undo = object->property("undoNamedAddressList").toString();
        if (undo != QLatin1String(row.undo))
            problems << QStringLiteral("%1: undo list \"%2\", not \"%3\"")
                            .arg(name, undo, QLatin1String(row.undo));

        for (const Image& image : row.images)
        {
            const QString path = QString::fromLatin1(image.path);
            const QImage shown = pictureOf(object, image.property);
            if (shown.isNull())
                problems << QStringLiteral("%1: no picture in %2").arg(name, QLatin1String(image.property));
            else if (argb(shown) != argb(QImage(path)))
                problems << QStringLiteral("%1: %2 is not %3").arg(name, QLatin1String(image.property), path);
            // Runs even when the object shows no picture or a different one, so a wrong form and a
            // wrong resource are reported separately.
            for (const QString& problem :
                 checkImage(path, QSize(image.cellWidth, image.cellHeight), image.states))
                problems << QStringLiteral("%1: %2").arg(name, problem);
        }
    }
    return problems;
}

// Both ends are included and no separator follows the last: prefix "p" from 1 to 3 gives
// "p1;p2;p3". If first is greater than last, the result is empty.
QString numbered(const char* prefix, int first, int last)
{
    QStringList parts;
    for (int number = first; number <= last; ++number)
        parts << QString::fromLatin1(prefix) + QString::number(number);
    return parts.join(QLatin1Char(';'));
}

} // namespace MixerFormTable
