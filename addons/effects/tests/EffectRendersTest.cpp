// Pictures of the four panels as their widgets paint them off screen, at program 0 and at full meter, left in
// the build tree (<build>/gallery/effect_<widget>_<state>.png) for review. Between the meter words 0 and
// 0x7F7F only the meters change.
#include <QDir>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pvxcomp376/PvxComp376Editor.h"
#include "pvxwah/PvxWahEditors.h"

namespace effect_renders_test
{

// One row drives the whole test. A new editor needs its name, its factory and a rectangle for each
// area that a meter word may repaint.
struct Panel
{
    // It becomes part of the picture file names and starts the failure messages, so it has to be
    // unique among the rows.
    const char* name;
    // A function pointer instead of a widget lets the table be built without creating one; the
    // test makes each widget when its turn comes.
    std::unique_ptr<PvxEditor> (*make)();
    std::vector<QRect> meters; // the meter areas in panel pixels
};

template <class Widget> std::unique_ptr<PvxEditor> make()
{
    return std::make_unique<Widget>(nullptr, nullptr, Qt::WindowFlags(), PvxEditor::kVoiceInsertion);
}

const std::vector<Panel>& panels()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<Panel> list{
        {"PvxWahTouchEditor", make<PvxWahTouchEditor>, {QRect(60, 64, 9, 9)}},
        {"PvxWahAutoEditor", make<PvxWahAutoEditor>, {QRect(86, 64, 9, 9)}},
        {"PvxWahPedalEditor", make<PvxWahPedalEditor>, {QRect(58, 48, 9, 9)}},
        {"PvxComp376Editor", make<PvxComp376Editor>, {QRect(200, 49, 82, 34), QRect(200, 102, 82, 34)}},
    };
    return list;
}

QImage paintWithMeter(PvxEditor& widget, int word)
{
    // The slot is found by name at run time, so renaming it still compiles; the pictures would
    // then stay equal and the "did not move" check would fail. Called on the widget's own thread
    // it runs at once, before the grab below.
    QMetaObject::invokeMethod(&widget, "meterChanged", Q_ARG(int, word));
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void keep(const QImage& image, const char* name, const char* state)
{
    const QString folder = QStringLiteral(EFFECT_EDITORS_GALLERY_DIR);
    // QImage::save creates no folders, so the path has to exist first.
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(
        QStringLiteral("%1/effect_%2_%3.png").arg(folder, QLatin1String(name), QLatin1String(state))));
    // The editor at program 0 is also the editor's contact sheet beside the other windows'.
    if (qstrcmp(state, "program0") == 0)
    {
        QDir().mkpath(QStringLiteral(EFFECT_EDITORS_SNAPSHOT_DIR));
        EXPECT_TRUE(image.save(QStringLiteral("%1/sheet_effect_%2.png")
                                   .arg(QStringLiteral(EFFECT_EDITORS_SNAPSHOT_DIR), QLatin1String(name))));
    }
}

TEST(EffectRenders, EachPanelAtProgramZeroAndAtFullMeterDiffersOnlyInItsMeters)
{
    for (const Panel& panel : panels())
    {
        std::unique_ptr<PvxEditor> widget = panel.make();
        const QImage quiet = paintWithMeter(*widget, 0);
        const QImage full = paintWithMeter(*widget, 0x7F7F);
        // Both pictures are written before any check, so a failing panel still leaves them to look
        // at.
        keep(quiet, panel.name, "program0");
        keep(full, panel.name, "fullmeter");
        // The loops below read fixed coordinates up to 311,165, so a picture of another size must
        // stop the test here.
        ASSERT_EQ(quiet.size(), QSize(312, 166)) << panel.name;
        ASSERT_EQ(full.size(), QSize(312, 166)) << panel.name;

        // Counting per meter keeps one moving compressor meter from hiding a dead second one.
        std::vector<int> changedPerMeter(panel.meters.size(), 0);
        for (int y = 0; y < 166; ++y)
            for (int x = 0; x < 312; ++x)
            {
                if (quiet.pixel(x, y) == full.pixel(x, y))
                    continue;
                bool inMeter = false;
                // A 9 by 9 area at 60,64 contains x 60 to 68 and y 64 to 72.
                for (std::size_t m = 0; m < panel.meters.size(); ++m)
                    if (panel.meters[m].contains(x, y))
                    {
                        ++changedPerMeter[m];
                        inMeter = true;
                    }
                if (!inMeter)
                {
                    // The first stray pixel ends the whole test, since a wrong repaint could
                    // otherwise report up to 51792 pixels.
                    ADD_FAILURE() << panel.name << ": pixel " << x << "," << y
                                  << " changed outside the meters";
                    return;
                }
            }
        for (std::size_t m = 0; m < panel.meters.size(); ++m)
            EXPECT_GT(changedPerMeter[m], 0) << panel.name << " meter " << m << " did not move";

        // Back to silence, the picture is the first one again.
        const QImage again = paintWithMeter(*widget, 0);
        // The increment sits behind the pixel comparison, so it counts only differing pixels. The
        // first five are reported one by one, and the rest just add to the total checked below.
        int differing = 0;
        for (int y = 0; y < 166; ++y)
            for (int x = 0; x < 312; ++x)
                if (again.pixel(x, y) != quiet.pixel(x, y) && differing++ < 5)
                    ADD_FAILURE() << panel.name << ": pixel " << x << "," << y
                                  << " differs from the first picture";
        EXPECT_EQ(differing, 0) << panel.name;
    }
}

} // namespace effect_renders_test
