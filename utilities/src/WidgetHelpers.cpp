/*
 * Helpers for widgets, pixmaps, text and folders. The questions about popups and modal widgets
 * first make sure that a QApplication exists, so they also have an answer in a program without
 * widgets. hideShowWidgets greys out a widget by laying a cover child over it, painted with the
 * pale picture from createDisabledImage, and finds that cover again by its object name, so nothing
 * has to be remembered outside the widget tree. The image functions work on 32-bit pixels, row by
 * row.
 */
#include "utilities/WidgetHelpers.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <algorithm>

#include "platform/paths/InstallPaths.h"
#include "utilities/Helpers.h"

namespace NS_Utilities
{

namespace widget_helpers
{

// This name is the only link between hiding and showing, so no other child may carry it.
const char* const kCoverName = "1976_disabled_widget_name_1965";

QApplication* widgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

int clampComponent(int value)
{
    return std::clamp(value, 0, 255);
}

} // namespace widget_helpers
using widget_helpers::clampComponent;
using widget_helpers::kCoverName;
using widget_helpers::widgetApplication;

// The result tells whether no popup is left. Without a QApplication there can be none; on another
// thread the answer is false and no widget is touched.
bool cancelPopupWidgets()
{
    if (!widgetApplication())
        return true;
    if (!mainThreadRunning())
        return false;
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Only the active popup was asked to close, so one that refused, or another still open beneath
    // it, gives false.
    return QApplication::activePopupWidget() == nullptr;
}

bool isActiveModalWidget()
{
    return widgetApplication() && QApplication::activeModalWidget() != nullptr;
}

Qt::KeyboardModifiers modifierState()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Qt::NoModifier;
    // Reads the keyboard as it is now, not as it was at the last event handled. Other modifiers,
    // such as the keypad flag, are masked out.
    return QGuiApplication::queryKeyboardModifiers() &
           (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
}

void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& pixmap, const QSize& grid,
                       const QPoint* at)
{
    const int columns = grid.width();
    const int rows = grid.height();
    // A row within 0 to rows - 1 also proves that rows is at least 1, so neither division below
    // can be by zero.
    if (cell.y() < 0 || cell.y() >= rows || columns < 1 || pixmap.isNull())
        return;
    // A pixmap of 120 by 40 with a grid of 4 by 2 has frames of 30 by 20, and cell (1, 1) starts
    // at (30, 20). Pixels left over by the division belong to no frame.
    const int frameWidth = pixmap.width() / columns;
    const int frameHeight = pixmap.height() / rows;
    const QRect source(cell.x() * frameWidth, cell.y() * frameHeight, frameWidth, frameHeight);
    painter.drawPixmap(at ? *at : QPoint(0, 0), pixmap, source);
}

QWidget* checkForSystemLimit(QWidget* widget, const char*, bool)
{
    return widget;
}

int numberOfWidgets(QWidget* root)
{
    // findChildren goes through the whole tree below root but leaves root out, hence the one
    // added.
    if (root)
        return static_cast<int>(root->findChildren<QWidget*>().size()) + 1;
    return widgetApplication() ? static_cast<int>(QApplication::allWidgets().size()) : 0;
}

void hideShowWidgets(bool hide, QWidget* widget, bool destroy)
{
    if (!widget)
        return;
    QWidget* cover = widget->findChild<QWidget*>(QLatin1String(kCoverName));
    // Listed before a new cover is made. A cover from an earlier call is in the list, which is why
    // the loops below compare with it.
    const QList<QWidget*> children = widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);

    if (destroy)
    {
        delete cover;
        // deleteLater lets the widget finish the event it may be handling, and the caller must not
        // use it once control is back in the event loop.
        if (hide)
            widget->deleteLater();
        else
            widget->show();
        return;
    }
    if (hide)
    {
        if (!cover)
        {
            cover = new QWidget(widget);
            cover->setObjectName(QLatin1String(kCoverName));
            // Kept hidden until the picture has been taken, so that the cover does not appear in
            // it.
            cover->hide();
        }
        // A shown cover means that the widget is already greyed out. Going on would take a picture
        // of the cover and make it paler still.
        if (!cover->isHidden())
            return;
        cover->setGeometry(0, 0, widget->width(), widget->height());
        QPixmap pale;
        // Has to run before the children are hidden below, or the picture would show an empty
        // widget.
        createDisabledImage(widget, &pale);
        QPalette palette = cover->palette();
        palette.setBrush(QPalette::Window, QBrush(pale));
        cover->setPalette(palette);
        cover->setAutoFillBackground(true);
        cover->show();
        for (QWidget* child : children)
            if (child != cover)
                child->hide();
        return;
    }
    if (cover)
        cover->hide();
    for (QWidget* child : children)
        if (child != cover)
            child->show();
}

void createDisabledImage(QWidget* widget, QPixmap* out)
{
    if (!widget || !out)
        return;
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
        {
            int hue = 0;
            int saturation = 0;
            int value = 0;
            // Grey pixels come back with a hue of -1, which fromHsv accepts as no hue.
            QColor(line[x]).getHsv(&hue, &saturation, &value);
            // Colours keep about 15 percent of their saturation and move 65 percent of the way to
            // full brightness: a saturation of 200 becomes 30, and a value of 100 becomes 100 +
            // 100 = 200.
            saturation = clampComponent(saturation - static_cast<int>(saturation * 0.85f));
            value = clampComponent(value + static_cast<int>((255 - value) * 0.65f));
            line[x] = QColor::fromHsv(hue, saturation, value).rgb() | 0xFF000000u;
        }
    }
    *out = QPixmap::fromImage(image, Qt::AutoColor);
}

QImage applyGreyTransformation(const QPixmap& pixmap)
{
    QImage image = pixmap.toImage();
    if (image.isNull())
        return image;
    // Every pixel is read as 0xAARRGGBB with its true (not premultiplied) colour.
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.sizeInBytes() % 4 != 0)
        return image;
    for (int y = 0; y < image.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb pixel = line[x];
            // The weights add up to 100, so white stays 255. The floor of 50 keeps dark pixels
            // visible: pure blue gives 28 and is raised to 50.
            const int grey = std::max(50, (56 * qRed(pixel) + 33 * qGreen(pixel) + 11 * qBlue(pixel)) / 100);
            // qRgb sets full alpha, so transparent pixels come out opaque as well.
            line[x] = qRgb(grey, grey, grey);
        }
    }
    return image;
}

QPixmap loadPixmap(const QString& name)
{
    QPixmap pixmap;
    if (name.isEmpty())
        return pixmap;
    // The first place that has the picture wins: the resource root, the images folder in the
    // resources, then the installed images folder. A null pixmap means that none had it.
    if (pixmap.load(QLatin1Char(':') + name) || pixmap.load(QStringLiteral(":/images/") + name))
        return pixmap;
    const QString installed =
        QString::fromStdString(Platform::Paths::resourceFolder()) + QStringLiteral("images/");
    if (pixmap.load(installed + name))
        return pixmap;
    return QPixmap();
}

QString trimText(QPaintDevice* device, const QFont& font, const QString& text, int width,
                 const QString& ellipsis, Qt::Alignment alignment)
{
    // Text can be wider on one device than on another, so it is measured for the device it will be
    // drawn on.
    const QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;

    QString rest = text;
    while (!rest.isEmpty())
    {
        QString candidate;
        // The alignment decides where characters go: from the middle when centred, from the start
        // when left-aligned, otherwise from the end. Centred "abcdef" with "..." becomes
        // "abc...ef", then "ab...ef", until it fits.
        if (alignment & Qt::AlignHCenter)
        {
            const qsizetype cut = rest.size() / 2;
            rest.remove(cut, 1);
            candidate = rest.left(cut) + ellipsis + rest.mid(cut);
        }
        else if (alignment & Qt::AlignLeft)
        {
            rest.remove(0, 1);
            candidate = ellipsis + rest;
        }
        else
        {
            rest.chop(1);
            candidate = rest + ellipsis;
        }
        // Once no character is left, the ellipsis is returned alone, even if it is wider than the
        // width.
        if (rest.isEmpty() || metrics.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    return ellipsis;
}

// Paths are appended to what the list already holds, and the filter set on the caller's folder
// stays changed afterwards.
void enumDirectory(QDir& folder, QStringList& files, bool recurse)
{
    // Leaving out symbolic links keeps the recursion from running in a circle through a link to a
    // parent folder.
    folder.setFilter(QDir::Dirs | QDir::Files | QDir::NoSymLinks);
    const QString listed = folder.absolutePath();
    const QFileInfoList entries = folder.entryInfoList();
    for (const QFileInfo& entry : entries)
    {
        if (!entry.isDir())
        {
            files.append(entry.absoluteFilePath());
            continue;
        }
        if (!recurse || entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;
        const QString path = entry.absoluteFilePath();
        // Only a path longer than the listed folder's own can lie below it, so the recursion
        // always goes down.
        if (path.size() <= listed.size() || path == listed)
            continue;
        QDir subfolder(path + QLatin1Char('/'));
        // The sorting is handed on so that subfolders are listed in the caller's order; the filter
        // is set by the call itself.
        subfolder.setSorting(folder.sorting());
        enumDirectory(subfolder, files, true);
    }
}

} // namespace NS_Utilities
