// Pictures of the about box in the standalone program and in a host, left in the gallery for review; the
// labels' places and text colour are read from the form and from the render.
#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>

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

// The colour most pixels of the rectangle have: the ground a text is drawn on.
QRgb groundOf(const QImage& image, const QRect& rect)
{
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFFu];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
        {
            ground = it.key();
            most = it.value();
        }
    return ground;
}

// The contrast ratio of two colours as readers of small text need it (relative luminance, 1 to 21).
double contrast(QRgb a, QRgb b)
{
    auto luminance = [](QRgb c)
    {
        auto channel = [](int v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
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
        // The grey reads: the ground under every text shown contrasts with it as small text needs (4.5:1).
        QList<QRect> shown{QRect(193, 361, 671, 11), QRect(193, 373, 671, 11)};
        if (host != VSTHostType::kStandaloneHost)
            shown << QRect(193, 543, 637, 11);
        for (const QRect& text : std::as_const(shown))
            EXPECT_GE(contrast(groundOf(image, text), grey), 4.5) << "text at y " << text.y();
        EXPECT_TRUE(image.save(
            galleryFile(host == VSTHostType::kStandaloneHost ? "about_standalone.png" : "about_plugin.png")));
    }
}

} // namespace AboutRenderTest
