/*
 * Paints a JGuiEditor panel through the Qt back ends and checks single pixels of the result. The
 * wrapper generates the bitmaps as strips of solid frames whose colours encode the strip id and
 * the frame number, so one pixel tells which frame a control drew. Open places the controls, the
 * test then sets their values, and DoUpdate draws them onto an in-memory canvas that is read back
 * as an image. The wrapper is declared before the panel and so outlives it, together with the
 * strips and the directory of image files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <map>

#include "effectframework/JConvProcs.h"
#include "effectframework/JGuiEditor.h"
#include "effectframework/JMatrixMenu.h"
#include "effectframework/JRotarySwitch.h"
#include "effectframework/JSlider.h"
#include "effectframework/JTextEdit.h"
#include "effectframework/JToggleSwitch.h"
#include "effectframework/JVuMeter.h"
#include "effectframeworkqt/JR7QBackEnds.h"

namespace panel_through_qt_test
{

// Frame k of strip id: a solid colour of its own.
QRgb FrameColor(long id, long k)
{
    // Red carries the id, green and blue the frame: strip 3, frame 8 is (90, 120, 135). Ids up to
    // 8 and frames up to 17 keep the components within 0 to 255; beyond that colours would wrap
    // and could coincide.
    return qRgb(static_cast<int>(id * 30), static_cast<int>(k * 15), static_cast<int>(255 - k * 15));
}

// A wrapper whose images are strips written by the test: id to (cell width, cell height, frames).
class ImageWrapper : public JEditorWrapper
{
public:
    struct Strip
    {
        int width;
        // Height of one frame; the image is this times the number of frames.
        int height;
        int frames;
    };

    explicit ImageWrapper(std::map<long, Strip> strips) : strips(std::move(strips)) {}

    bool KVP_SetEffectProperty(long, const void*) override { return false; }
    bool KVP_GetEffectProperty(long, void*) override { return false; }
    void KVP_SetEffectParameter(long, float) override {}
    void KVP_SetSize(long, long) override {}
    void KVP_DoIdleStuff() override {}
    JBitmapImp* KVP_CreateBitmapImp(long id) override
    {
        auto it = strips.find(id);
        if (it == strips.end())
            return nullptr;
        const Strip& s = it->second;
        // Frames are stacked downwards, so frame k starts at row k * height: strip 3 is 10 x 256
        // and its frame 8 starts at row 128. PNG is lossless, which the exact colour comparisons
        // depend on.
        QImage image(s.width, s.height * s.frames, QImage::Format_RGB32);
        for (int k = 0; k < s.frames; ++k)
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x)
                    image.setPixel(x, k * s.height + y, FrameColor(id, k));
        const QString path = dir.filePath(QStringLiteral("strip%1.png").arg(id));
        image.save(path, "PNG");
        return new JR7QBitmapImp(id, path);
    }
    JMatrixMenuImp* KVP_CreateMatrixMenuImp() override { return nullptr; }
    JTextEditImp* KVP_CreateTextEditImp() override { return nullptr; }

private:
    std::map<long, Strip> strips;
    // Deletes the written strips when the wrapper is destroyed.
    QTemporaryDir dir;
};

// One control of each kind on a grey background, 200 x 100.
class Panel : public JGuiEditor
{
public:
    using JGuiEditor::JGuiEditor;

    void Open() override
    {
        // Added first so that the other controls are drawn over it.
        AddControl(JBitmapPicture::Create(this, JRect{0, 0, 200, 100}, -2, GetBitmap(1), kKVP_Point00));
        // The first rectangle is left, top, right, bottom and has the size of one frame of strip
        // 2, 10 x 50.
        slider = JAnimSlider::Create(this, JRect{10, 10, 20, 60}, JRect{0, 0, 10, 10}, 0, GetBitmap(2), 5, 50,
                                     kKVP_Point00, 10);
        AddControl(slider);
        meter = JAnimVuMeter::Create(this, JRect{30, 10, 40, 26}, 0, GetBitmap(3), 16, 16, kKVP_Point00);
        AddVuMeter(meter);
        toggle = JAnimToggleSwitch::Create(this, JRect{50, 10, 80, 20}, 1, GetBitmap(4), 3, 10, kKVP_Point00,
                                           1, 5, 10, 20);
        AddControl(toggle);
        rotary = JAnimRotarySwitch::Create(this, JRect{90, 10, 110, 30}, 2, GetBitmap(5), 4, 20, kKVP_Point00,
                                           4, 225, 315, 10, 10, nullptr, 0);
        AddControl(rotary);
        // A character's position in the string is its frame: '5' is frame 5, '.' frame 10 and '-'
        // frame 11. The string's 12 characters match the 12 frames of strip 6.
        field = JFontTextEdit::Create(this, JRect{120, 10, 180, 19}, 3, GetBitmap(6), "0123456789.-", 6, 9,
                                      4 | 32, kKVP_Point00, 0);
        AddControl(field);
        menu = JDrawMatrixMenu::Create(this, JRect{10, 70, 60, 80}, 4, kKVP_WhiteColor, JColor{0, 0, 200},
                                       1 | 8, 0, 0, 4, 4);
        AddControl(menu);
    }

    JAnimSlider* slider = nullptr;
    JAnimVuMeter* meter = nullptr;
    JAnimToggleSwitch* toggle = nullptr;
    JAnimRotarySwitch* rotary = nullptr;
    JFontTextEdit* field = nullptr;
    JDrawMatrixMenu* menu = nullptr;
};

TEST(PanelThroughQt, EveryControlShowsTheFrameOfItsValue)
{
    ImageWrapper wrapper({{1, {200, 100, 1}},
                          {2, {10, 50, 5}},
                          {3, {10, 16, 16}},
                          {4, {30, 10, 3}},
                          {5, {20, 20, 4}},
                          {6, {6, 9, 12}}});
    Panel panel(&wrapper);
    panel.DoOpen(kKVP_Point00);
    // The expected frame is 0.8 x 5 = 4. Scaling by the last frame index instead would give 3.2,
    // so this value tells the two rules apart.
    panel.slider->SetValue(0.8f);
    panel.meter->SetValueByTag(0, 64.0f / 127.0f);
    panel.toggle->SetResolution(0.5f);
    panel.toggle->SetValue(0.75f);
    // In steps of 0.25 the value 0.9 lies in the fourth step, 0.75 to 1, hence frame 3 below.
    panel.rotary->SetResolution(0.25f);
    panel.rotary->SetValue(0.9f);
    // The linear conversion over -10 to 10 makes 0.425 into -10 + 0.425 x 20 = -1.5, the number
    // the pixel checks spell out.
    panel.field->SetTextConvProc(Float2Str5_1);
    panel.field->SetJLibMinValue(-10.0f);
    panel.field->SetJLibMaxValue(10.0f);
    panel.field->SetNormalizedToJLibConvProc(LinearConvVSTtoJLIB);
    panel.field->SetValue(0.425f);
    panel.menu->AddItem("Hall");
    panel.menu->SetCurrentIndex(0);

    JR7QOnscreenCanvasImp screen(JRect{0, 0, 200, 100});
    {
        // The inner scope destroys the canvas before the pixmap is read.
        JOnscreenCanvas canvas(&screen);
        panel.DoUpdate(&canvas, 0, kKVP_Rect0000);
    }
    const QImage image = screen.Pixmap().toImage();
    EXPECT_EQ(image.pixel(15, 35), FrameColor(2, 4)) << "slider at 0.8 of 5 frames";
    EXPECT_EQ(image.pixel(35, 18), FrameColor(3, 8)) << "meter at 64 of 127, 16 frames";
    EXPECT_EQ(image.pixel(65, 15), FrameColor(4, 2)) << "toggle at item 1";
    EXPECT_EQ(image.pixel(100, 20), FrameColor(5, 3)) << "rotary switch at 0.9";
    // " -1.5" right-aligned in x 120 .. 180: the cells of '5', '.', '1', '-' end at 180, 174, 168, 162.
    EXPECT_EQ(image.pixel(177, 14), FrameColor(6, 5));
    EXPECT_EQ(image.pixel(171, 14), FrameColor(6, 10));
    EXPECT_EQ(image.pixel(165, 14), FrameColor(6, 1));
    EXPECT_EQ(image.pixel(159, 14), FrameColor(6, 11));
    EXPECT_EQ(image.pixel(153, 14), FrameColor(6, 0)) << "a space is not in the map: cell 0";
    // Right and bottom edges are exclusive: x 59 is the last column of the menu's 10 to 60, and x
    // 60 already shows the picture behind it.
    EXPECT_EQ(image.pixel(59, 79), qRgb(0, 0, 200)) << "the menu's background fills its frame, no further";
    EXPECT_EQ(image.pixel(60, 79), FrameColor(1, 0));
    EXPECT_EQ(image.pixel(195, 95), FrameColor(1, 0)) << "the background";

    // A picture to look at, beside the widget gallery.
    const QString gallery = QStringLiteral(EFFECT_FRAMEWORK_GALLERY_DIR);
    // Nothing is asserted here, so a directory that cannot be made only means no picture.
    if (QDir().mkpath(gallery))
        screen.Pixmap().scaled(600, 300).save(gallery + QStringLiteral("/effectframework_panel.png"), "PNG");
    panel.DoClose();
}

} // namespace panel_through_qt_test
