#include "utilities/FontAdjust.h"

#include <QFont>
#include <QWidget>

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

} // namespace font_adjust
using font_adjust::DeviceFont;
using font_adjust::kDeviceFonts;

void adjustFont(QWidget* widget)
{
    if (!widget)
        return;
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            adjustFont(static_cast<QWidget*>(child));
    if (!widget->testAttribute(Qt::WA_SetFont))
        return;

    QFont font = widget->font();
    const QString family = font.family();
    bool deviceFont = false;
    for (const DeviceFont& device : kDeviceFonts)
        if (family == QLatin1String(device.family))
        {
            font.setPixelSize(device.pixelSize);
            deviceFont = true;
        }
    // The device fonts are drawn by an outline face standing in for the product's bitmaps, which placed at
    // fractions of a pixel loses its letters' shapes at these sizes: it is fitted to whole pixels, so that
    // each letter keeps its gap to the next.
    if (deviceFont)
        font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>((font.styleStrategy() & ~QFont::PreferAntialias) |
                                                            QFont::NoAntialias));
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
