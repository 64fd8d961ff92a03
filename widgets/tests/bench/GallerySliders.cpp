/*
 * Draws the gallery cards of the slider widgets, one card per named state. Each render function
 * holds a small table of states, builds a fresh widget for each row, gives it geometry and
 * pictures, then value and enabled flag, and passes it to saveGalleryCard with a name made from
 * the widget kind and the state. Because nothing is reused between rows, one state cannot leak
 * into the next. Backgrounds and knobs come from the resources or are painted here in solid
 * colours.
 */
#include <QPainter>
#include <QWidget>

#include "Gallery.h"
#include "WidgetBench.h"
#include "widgets/Fader.h"
#include "widgets/PixmapSlider.h"
#include "widgets/ScrollBar.h"
#include "widgets/TwinSlider.h"

namespace widget_bench
{

// Solid colours only: gradients are painted on Qt's own thread pool, out of the thread sanitizer's sight.
namespace gallery_sliders
{

const QColor kPanel(0x1b, 0x1f, 0x24);
const QColor kGroove(0x0b, 0x0d, 0x10);
const QColor kScale(0x4a, 0x55, 0x60);
const QColor kKnobBody(0xc4, 0xc9, 0xcf);
const QColor kKnobLine(0x1a, 0x1d, 0x21);
const QColor kLevel(0x2e, 0xb8, 0x4c);
const QColor kDigit(0xf5, 0xc8, 0x1b);

// A fader's background: the panel, a groove down the middle and a scale beside it.
QPixmap faderBackground(QSize size, int knobLength)
{
    QPixmap picture(size);
    picture.fill(kPanel);
    QPainter painter(&picture);
    const int middle = size.width() / 2;
    // The groove starts half a knob from the top and is one knob length shorter than the picture.
    // For 17 x 95 and a knob of 7 it covers columns 6 to 9 and rows 3 to 90.
    painter.fillRect(QRect(middle - 2, knobLength / 2, 4, size.height() - knobLength), kGroove);
    for (int tick = 0; tick <= 10; ++tick)
    {
        // Multiplying before dividing spreads the rounding, and the extra 1 puts the last tick on
        // the groove's last row: with 95 and 7, tick 0 is at 3, tick 5 at 46 and tick 10 at 90.
        const int y = knobLength / 2 + tick * (size.height() - knobLength - 1) / 10;
        painter.fillRect(QRect(1, y, tick % 5 == 0 ? 6 : 4, 1), kScale);
        // Mirrors the left marks with one free column at the edge: at width 17 a long mark covers
        // columns 10 to 15 against 1 to 6 on the left, a short one 12 to 15 against 1 to 4.
        painter.fillRect(QRect(size.width() - (tick % 5 == 0 ? 7 : 5), y, tick % 5 == 0 ? 6 : 4, 1), kScale);
    }
    return picture;
}

void renderFaders(const QString& folder, QStringList& written)
{
    // The forms' vertical sensitivity fader: 17 x 95, travel (3, 6) 11 x 83, drawn in (3, 3) 11 x 89, values
    // flipped, the small fader knob (11 x 7).
    const QSize size(17, 95);
    const QSize knob(11, 7);
    struct State
    {
        const char* name;
        int value;
        bool enabled;
    };
    // No range is set on these faders, so the values are read against the range a new CFader
    // starts with.
    const State states[] = {
        {"minimum", 0, true}, {"centre", 512, true}, {"maximum", 1023, true}, {"disabled", 700, false}};
    for (const State& state : states)
    {
        CFader fader;
        fader.resize(size);
        fader.setFlipValues(true);
        // The travel is 3 pixels shorter at each end than the drawn area set next, rows 6 to 88
        // inside rows 3 to 91. That is half the 7 pixel knob, rounded down, so the two rectangles
        // have to change together.
        fader.setSlideRange(QRect(3, 6, 11, 83));
        fader.setEntireSliderSize(QRect(3, 3, 11, 89));
        fader.setThumbImage(QPixmap(QStringLiteral(":/img/common/frul_fkb_s.png")));
        fader.setPixmap(faderBackground(size, knob.height()));
        fader.setValue(state.value);
        fader.setEnabled(state.enabled);
        saveGalleryCard(fader, folder, QStringLiteral("fader_%1").arg(QLatin1String(state.name)), written);
    }
}

void renderStripFaders(const QString& folder, QStringList& written)
{
    // The mixers' level fader: 54 x 15, drawn in 52 x 9 at (1, 3) from the forms' strip of 128 levels.
    struct State
    {
        const char* name;
        int value;
        bool enabled;
    };
    const State states[] = {
        {"minimum", 0, true}, {"centre", 512, true}, {"maximum", 1023, true}, {"disabled", 300, false}};
    for (const State& state : states)
    {
        CFader fader;
        fader.setOrientation(Qt::Horizontal);
        fader.resize(54, 15);
        // Centred in the 54 x 15 widget: one pixel is free on the left and right, three above and
        // below.
        fader.setEntireSliderSize(QRect(1, 3, 52, 9));
        fader.setKnobSlider(QRect(0, 0, 9, 9));
        fader.setStripPixmap(QPixmap(QStringLiteral(":/img/common/frul_sld_level_all.png")));
        fader.setValue(state.value);
        fader.setEnabled(state.enabled);
        // Called once size, strip, value and enabled flag are set, so that it works from the final
        // state.
        fader.updateErasePixmap();
        saveGalleryCard(fader, folder, QStringLiteral("faderstrip_%1").arg(QLatin1String(state.name)),
                        written);
    }
}

void renderTwinSliders(const QString& folder, QStringList& written)
{
    struct State
    {
        const char* name;
        int low;
        int high;
        bool enabled;
    };
    // The last row puts the low value above the high one, 100 against 30, to show how a reversed
    // pair is drawn. The minimum and maximum rows put both halves on the same value.
    const State states[] = {{"minimum", 0, 0, true},
                            {"centre", 40, 88, true},
                            {"maximum", 127, 127, true},
                            {"disabled", 30, 100, false},
                            {"wrapped", 100, 30, true}};
    QPixmap knob(14, 18);
    knob.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed on; the track below is
        // painted the same way.
        QPainter painter(&knob);
        // One transparent column stays free on each side of the body, and the line at columns 6
        // and 7 is the middle of the 14 pixel knob.
        painter.fillRect(QRect(1, 0, 12, 18), kKnobBody);
        painter.fillRect(QRect(6, 2, 2, 14), kKnobLine);
    }
    QPixmap track(kGalleryTwinSize.width(), 18);
    track.fill(kPanel);
    {
        QPainter painter(&track);
        // The groove is inset by 7 pixels, half the knob's width, at both ends. Its 4 rows start
        // at 7, leaving 7 above and 7 below in the 18 pixel track.
        painter.fillRect(QRect(7, 7, kGalleryTwinSize.width() - 14, 4), kGroove);
    }
    for (const State& state : states)
    {
        CTwinSlider twin;
        twin.resize(kGalleryTwinSize);
        twin.setSliderImage(knob);
        twin.setSliderBackImage(track);
        twin.setMoveDomain(QRect(0, 0, kGalleryTwinSize.width(), 18));
        twin.setEntireSliderSize(QRect(0, 0, kGalleryTwinSize.width(), 18));
        twin.setFillColor(kLevel);
        twin.setFillColorAlpha(90);
        twin.setFillRect(QRect(0, 0, 1, 18));
        for (CSliderChild* half : {twin.lowSlider(), twin.highSlider()})
            half->setRange(0, 127);
        // The range is set on both halves first, so that values up to 127 already lie inside it
        // when they arrive here.
        twin.lowSlider()->setValue(state.low);
        twin.highSlider()->setValue(state.high);
        twin.setEnabled(state.enabled);
        saveGalleryCard(twin, folder, QStringLiteral("twinslider_%1").arg(QLatin1String(state.name)),
                        written);
    }
}

void renderPixmapSliders(const QString& folder, QStringList& written)
{
    // The tempo picture selector of the oscillator page: 17 pictures of 59 x 31.
    const QSize cell(59, 31);
    struct State
    {
        const char* name;
        int value;
        bool enabled;
    };
    const State states[] = {
        {"minimum", 0, true}, {"centre", 8, true}, {"maximum", 16, true}, {"disabled", 3, false}};
    for (const State& state : states)
    {
        CPixmapSlider slider;
        slider.resize(cell);
        slider.setnSubImages(17);
        slider.setCombinedImage(QPixmap(QStringLiteral(":/img/editor/frul_txt_tempo_osc.png")));
        // One value for each of the 17 pictures, 0 to 16, which makes 8 the middle one. This range
        // and the picture count above must agree.
        slider.setRange(0, 16);
        slider.setValue(state.value);
        slider.setEnabled(state.enabled);
        slider.updateErasePixmap();
        saveGalleryCard(slider, folder, QStringLiteral("pixmapslider_%1").arg(QLatin1String(state.name)),
                        written);
    }
}

void renderScrollBars(const QString& folder, QStringList& written)
{
    const QSize size(13, 160);
    struct State
    {
        const char* name;
        int value;
        bool enabled;
        bool held;
    };
    // The held row stands at 40, away from both ends, so the bar still has room to move while its
    // lower button is pressed.
    const State states[] = {{"minimum", 0, true, false},
                            {"centre", 50, true, false},
                            {"maximum", 100, true, false},
                            {"disabled", 30, false, false},
                            {"down_held", 40, true, true}};
    for (const State& state : states)
    {
        CScrollBar bar;
        bar.resize(size);
        // The library window's scroll bar pictures.
        bar.setScrollUpImage(QPixmap(QStringLiteral(":/img/common/frul_nsw_scr_up_1.png")));
        bar.setScrollDownImage(QPixmap(QStringLiteral(":/img/common/frul_nsw_scr_dow_1.png")));
        bar.setHandleUpperImage(QPixmap(QStringLiteral(":/img/common/frul_skb_up.png")));
        bar.setHandleLowerImage(QPixmap(QStringLiteral(":/img/common/frul_skb_dow.png")));
        bar.setHandleCenterImage(QPixmap(QStringLiteral(":/img/common/frul_skb_mid.png")));
        bar.setHandleGapImage(QPixmap(QStringLiteral(":/img/common/frul_skb_gap.png")));
        bar.ensurePolished();
        bar.setRange(0, 100);
        bar.setPageStep(25);
        bar.setValue(state.value);
        bar.setEnabled(state.enabled);
        // The press lands at (6, 155), the middle column and five pixels above the bottom edge. It
        // comes before the card is saved, so the picture shows the bar with the button down.
        if (state.held)
            press(&bar, QPoint(6, size.height() - 5));
        saveGalleryCard(bar, folder, QStringLiteral("scrollbar_%1").arg(QLatin1String(state.name)), written);
        // The release follows the picture and comes before the bar is destroyed at the end of this
        // round, so the press does not stay open.
        if (state.held)
            release(&bar, QPoint(6, size.height() - 5));
    }
}

} // namespace gallery_sliders

void renderSliders(const QString& folder, QStringList& written)
{
    gallery_sliders::renderFaders(folder, written);
    gallery_sliders::renderStripFaders(folder, written);
    gallery_sliders::renderTwinSliders(folder, written);
    gallery_sliders::renderPixmapSliders(folder, written);
    gallery_sliders::renderScrollBars(folder, written);
}

} // namespace widget_bench
