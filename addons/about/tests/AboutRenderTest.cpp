// Pictures of the about box in the standalone program and in a host, left in the gallery for review; the
// labels' places and text colour are read from the form and from the render.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "SyncTestSupport.h"
#include "aboutaddon/AboutAddOn.h"
#include "widgets/Express.h"

namespace AboutRenderTest
{
using namespace SyncTestSupport;

QString galleryFile(const char* name)
{
    const QString gallery = QStringLiteral(FILE_ABOUT_GALLERY_DIR);
    (void)QDir().mkpath(gallery);
    return gallery + QLatin1Char('/') + QString::fromLatin1(name);
}

// Whether some pixel of the rectangle has the colour.
bool holdsColour(const QImage& image, const QRect& rect, QRgb colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu))
                return true;
    return false;
}

TEST(AboutRender, BothBoxesShowTheirTextsInGreyAtTheirPlaces)
{
    for (const VSTHostType::HostType host : {VSTHostType::kStandaloneHost, VSTHostType::kDAWHost})
    {
        MemAPIHolder api;
        api->hostType = host;
        aboutIEditorExtensions box(nullptr, nullptr);
        box.setAttribute(Qt::WA_DeleteOnClose, false);
        box.EX_postInitialize(api.api);
        EXPECT_EQ(box.labelVersion->geometry(), QRect(193, 361, 671, 11));
        EXPECT_EQ(box.labelCopyright->geometry(), QRect(193, 373, 671, 11));
        EXPECT_EQ(box.labelPlugInInfo->geometry(), QRect(193, 543, 637, 11));
        EXPECT_EQ(box.closeButton->geometry(), QRect(77, 60, 21, 21));
        EXPECT_EQ(box.labelVersion->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        EXPECT_EQ(box.labelPlugInInfo->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        const QImage image = box.grab().toImage();
        EXPECT_EQ(image.size(), QSize(1014, 655));
        const QRgb grey = qRgb(102, 102, 102);
        EXPECT_TRUE(holdsColour(image, QRect(193, 361, 671, 11), grey));
        EXPECT_TRUE(holdsColour(image, QRect(193, 373, 671, 11), grey));
        EXPECT_EQ(holdsColour(image, QRect(193, 543, 637, 11), grey), host != VSTHostType::kStandaloneHost);
        EXPECT_TRUE(image.save(
            galleryFile(host == VSTHostType::kStandaloneHost ? "about_standalone.png" : "about_plugin.png")));
    }
}

} // namespace AboutRenderTest
