#include "widgets/Skins.h"

#include <QColor>
#include <QCoreApplication>
#include <QPixmap>
#include <QSet>

#include <mutex>

#include "utilities/FontAdjust.h"
#include "widgets/DeviceFonts.h"
#include "widgets/ProductFonts.h"

namespace skins
{

// Guards the set of the missing paths already reported (pages may load images from worker threads).
std::mutex& missingMutex()
{
    static std::mutex mutex;
    return mutex;
}

QSet<QString>& missingPaths()
{
    static QSet<QString> paths;
    return paths;
}

// Every program that loads the widgets renders the product's fonts with the same stand-in, drawn the same
// way wherever a device font is adjusted or painted (NS_Utilities::deviceFont): in its strikes at the sizes
// that have one.
void installFontsAtStart()
{
    NS_Widgets::installProductFonts();
    NS_Utilities::setDeviceFontDrawing(&NS_Widgets::drawnDeviceFont);
}

Q_COREAPP_STARTUP_FUNCTION(installFontsAtStart)

} // namespace skins

// The resource's registration is declared outside every namespace.
static void registerWidgetsSkins()
{
    Q_INIT_RESOURCE(widgets_skins);
}

void NS_Widgets::registerSkinImages()
{
    static std::once_flag once;
    std::call_once(once, registerWidgetsSkins);
}

QColor NS_Widgets::missingSkinColour()
{
    return QColor(255, 0, 255);
}

QPixmap NS_Widgets::skinPixmap(const QString& path, const QSize& declaredSize)
{
    QPixmap picture(path);
    if (!picture.isNull())
        return picture;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(skins::missingMutex());
        if (!skins::missingPaths().contains(path))
        {
            skins::missingPaths().insert(path);
            first = true;
        }
    }
    if (first)
        qWarning("missing skin image: %s (drawn as a %dx%d placeholder)", qPrintable(path),
                 declaredSize.width(), declaredSize.height());
    if (declaredSize.isEmpty())
        return QPixmap();
    QPixmap placeholder(declaredSize);
    placeholder.fill(missingSkinColour());
    return placeholder;
}

int NS_Widgets::missingSkinCount()
{
    std::lock_guard<std::mutex> lock(skins::missingMutex());
    return static_cast<int>(skins::missingPaths().size());
}
