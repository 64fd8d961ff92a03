/*
 * Puts widgets into the skin's device fonts at their one pixel size, without antialiasing.
 * adjustFont walks a widget tree and passes the fonts it finds in a listed family through
 * deviceFont, which may hand them on to a drawing function installed at run time; fonts of other
 * families only lose their antialiasing. The two screen functions turn a numeric handle into a
 * host view and do without it when the lookup gives null.
 */
#include "utilities/FontAdjust.h"

#include <QFont>
#include <QWidget>

#include <atomic>
#include <iterator>

#include "platform/appserver/HostView.h"

namespace NS_Utilities
{

namespace font_adjust
{

struct DeviceFont
{
    const char* family;
    int pixelSize;
};

// The skin's device fonts exist at one pixel size each.
constexpr DeviceFont kDeviceFonts[] = {
    {"Ferrule font 7 Bold", 7}, {"Ferrule font 7 Reg", 7},   {"Ferrule font 8", 8},
    {"Ferrule font 10", 10},    {"Ferrule font Zezez 8", 8},
};

// Written once when the widget library loads, read by every deviceFont: atomic, no lock.
std::atomic<DeviceFontDrawing> drawing{nullptr};

QFont withoutAntialias(QFont font)
{
    // PreferAntialias is cleared first because it contradicts NoAntialias; the remaining strategy
    // flags are kept.
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>((font.styleStrategy() & ~QFont::PreferAntialias) |
                                                            QFont::NoAntialias));
    return font;
}

} // namespace font_adjust
using font_adjust::DeviceFont;
using font_adjust::kDeviceFonts;

void setDeviceFontDrawing(DeviceFontDrawing drawing)
{
    font_adjust::drawing.store(drawing);
}

int devicePixelSize(const QString& family)
{
    // The match is exact and case-sensitive, and 0 tells the callers that the family is no device
    // font.
    for (const DeviceFont& device : kDeviceFonts)
        if (family == QLatin1String(device.family))
            return device.pixelSize;
    return 0;
}

QFont deviceFont(QFont font)
{
    const int pixels = devicePixelSize(font.family());
    if (pixels == 0)
        return font;
    // A font sized in points reports a pixel size of -1 and takes the table's size; a positive
    // pixel size stays.
    if (font.pixelSize() <= 0)
        font.setPixelSize(pixels);
    font = font_adjust::withoutAntialias(font);
    const DeviceFontDrawing standIn = font_adjust::drawing.load();
    return standIn ? standIn(font) : font;
}

void adjustFont(QWidget* widget)
{
    if (!widget)
        return;
    // Children come before the check below, so a widget without a font of its own still has its
    // descendants adjusted.
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            adjustFont(static_cast<QWidget*>(child));
    if (!widget->testAttribute(Qt::WA_SetFont))
        return;

    QFont font = widget->font();
    if (const int pixels = devicePixelSize(font.family()))
    {
        // The form's size, in points, would follow the screen's resolution: the device font has one size.
        font.setPixelSize(pixels);
        font = deviceFont(font);
    }
    else
        font = font_adjust::withoutAntialias(font);
    widget->setFont(font);
}

void flushScreen(long view)
{
    if (INativeHostView* hostView = hostViewFromHandle(view))
        hostView->display();
}

bool setWindowTitle(long view, const QString& title)
{
    INativeHostView* hostView = hostViewFromHandle(view);
    if (!hostView || !hostView->hasWindow())
        return false;
    return hostView->setWindowTitle(title);
}

} // namespace NS_Utilities
