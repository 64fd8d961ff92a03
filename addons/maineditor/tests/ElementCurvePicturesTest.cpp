// The curve pictures of the element pages (the pitch envelope's, the amplitude's and the filter envelope's
// velocity curves): on the simulated instrument, for each of the five curves the picture shown is the one
// whose number is the value the field beside it shows.

#include <QFile>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>

#include "PageHarness.h"
#include "SkinRecipes.h"
#include "pages/ElementAmplitudeLevelPanAEG.h"
#include "pages/ElementFilterTypeFEG.h"
#include "pages/ElementOscillatorPitch.h"
#include "widgets/PixmapSlider.h"
#include "widgets/TextSlider.h"

namespace ElementCurvePicturesTest
{

// The number the skin's picture strip draws on each of its pictures, top to bottom.
QStringList pictureNumbers(const QString& strip)
{
    QFile file(QStringLiteral(":/skins/manifest.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<NS_SkinGen::SkinEntry> entries;
    QString error;
    if (!NS_SkinGen::readManifest(file.readAll(), entries, error))
        return {};
    QStringList numbers;
    for (const NS_SkinGen::SkinEntry& entry : entries)
        if (entry.path == strip)
            for (const NS_SkinGen::DrawnText& text : NS_SkinGen::drawnTexts(entry))
                numbers << text.text;
    return numbers;
}

// Which picture of its strip the slider shows: the one whose pixels it draws; -1 for none.
int shownPicture(CPixmapSlider* picture)
{
    const QImage shown = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage strip = picture->combinedImage().toImage().convertToFormat(QImage::Format_RGB32);
    for (int k = 0; k < picture->nSubImages(); ++k)
        if (strip.copy(0, k * shown.height(), shown.width(), shown.height()) == shown)
            return k;
    return -1;
}

struct CurveCase
{
    const char* name;
    const char* address;
    // Opens the page on the harness and answers its picture and the value field beside it.
    std::function<std::pair<CPixmapSlider*, CTextSlider*>(PageKit::PageHarness&)> open;
};

class CurvePictures : public ::testing::TestWithParam<CurveCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(PageKit::OnlineRig::available()); }
    PageKit::PageHarness kit;
};

// The curves are values 0 to 4 shown as their plain numbers; the picture of value v is the strip's picture v.
TEST_P(CurvePictures, ThePictureShownIsNumberedAsTheValueBesideIt)
{
    const CurveCase& c = GetParam();
    const QStringList numbers = pictureNumbers(QStringLiteral(":/img/editor/frul_txt_curve.png"));
    ASSERT_EQ(numbers.size(), 5) << "the curve strip's five numbers";
    const auto [picture, field] = c.open(kit);
    ASSERT_TRUE(picture->isVisible() && field->isVisible());
    for (int value = 0; value <= 4; ++value)
    {
        ASSERT_TRUE(kit.fromInstrument(QString::fromLatin1(c.address), 3, 2, value));
        const int shown = shownPicture(picture);
        ASSERT_GE(shown, 0) << "value " << value << ": no picture of the strip is drawn";
        EXPECT_EQ(field->displayText(), QString::number(value));
        EXPECT_EQ(numbers.at(shown), field->displayText()) << "value " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ElementPages, CurvePictures,
    ::testing::Values(CurveCase{"PitchEnvelope", "FCkVoiceElementParam8/kPegLevelSensVelocityCurve",
                                [](PageKit::PageHarness& kit)
                                {
                                    auto* page = kit.open<ElementOscillatorPitch>(3, 2);
                                    return std::make_pair(page->pixmapPegLevelSensVelocityCurve,
                                                          page->textPegLevelSensVelocityCurve);
                                }},
                      CurveCase{"Amplitude", "FCkVoiceElementParam8/kLevelSensKeyCurve",
                                [](PageKit::PageHarness& kit)
                                {
                                    auto* page = kit.open<ElementAmplitudeLevelPanAEG>(3, 2);
                                    return std::make_pair(page->pixmapAmpCurve, page->textAmpVelocityCurve);
                                }},
                      CurveCase{"FilterEnvelope", "FCkVoiceElementParam8/kFegLevelVelocityCurbe",
                                [](PageKit::PageHarness& kit)
                                {
                                    auto* page = kit.open<ElementFilterTypeFEG>(3, 2);
                                    return std::make_pair(page->pixmapFegLevelVelocityCurve,
                                                          page->textFegLevelSensVelocityCurve);
                                }}),
    [](const ::testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

} // namespace ElementCurvePicturesTest
