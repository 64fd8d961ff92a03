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
const QColor kKnobPressed(0xe4, 0xe8, 0xec);
const QColor kKnobLine(0x1a, 0x1d, 0x21);
const QColor kDisabled(0x6a, 0x6e, 0x72);
const QColor kLevel(0x2e, 0xb8, 0x4c);
const QColor kDigit(0xf5, 0xc8, 0x1b);
const QColor kArrow(0x9a, 0xa4, 0xae);
const QColor kArrowHeld(0x1f, 0x5f, 0xa8);

// A fader's background: the panel, a groove down the middle and a scale beside it.
QPixmap faderBackground(QSize size, int knobLength)
{
    QPixmap picture(size);
    picture.fill(kPanel);
    QPainter painter(&picture);
    const int middle = size.width() / 2;
    painter.fillRect(QRect(middle - 2, knobLength / 2, 4, size.height() - knobLength), kGroove);
    for (int tick = 0; tick <= 10; ++tick)
    {
        const int y = knobLength / 2 + tick * (size.height() - knobLength - 1) / 10;
        painter.fillRect(QRect(1, y, tick % 5 == 0 ? 6 : 4, 1), kScale);
        painter.fillRect(QRect(size.width() - (tick % 5 == 0 ? 7 : 5), y, tick % 5 == 0 ? 6 : 4, 1), kScale);
    }
    return picture;
}

// A knob strip of three frames: enabled, pressed, disabled; a line across the middle marks the position.
QPixmap faderThumb(QSize knob)
{
    QPixmap strip(knob.width(), knob.height() * 3);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    const QColor bodies[] = {kKnobBody, kKnobPressed, kDisabled};
    for (int frame = 0; frame < 3; ++frame)
    {
        const QRect cell(0, frame * knob.height(), knob.width(), knob.height());
        painter.fillRect(cell.adjusted(1, 1, -1, -1), bodies[frame]);
        painter.fillRect(QRect(cell.left() + 1, cell.center().y(), cell.width() - 2, 2), kKnobLine);
    }
    return strip;
}

void renderFaders(const QString& folder, QStringList& written)
{
    const QSize size(28, 140);
    const QSize knob(28, 16);
    struct State
    {
        const char* name;
        int value;
        bool enabled;
    };
    const State states[] = {
        {"minimum", 0, true}, {"centre", 512, true}, {"maximum", 1023, true}, {"disabled", 700, false}};
    for (const State& state : states)
    {
        CFader fader;
        fader.resize(size);
        fader.setFlipValues(true);
        fader.setnSubImages(3);
        fader.setThumbImage(faderThumb(knob));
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
        fader.setEntireSliderSize(QRect(1, 3, 52, 9));
        fader.setKnobSlider(QRect(0, 0, 9, 9));
        fader.setStripPixmap(QPixmap(QStringLiteral(":/img/common/frul_sld_level_all.png")));
        fader.setValue(state.value);
        fader.setEnabled(state.enabled);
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
    const State states[] = {{"minimum", 0, 0, true},
                            {"centre", 40, 88, true},
                            {"maximum", 127, 127, true},
                            {"disabled", 30, 100, false},
                            {"wrapped", 100, 30, true}};
    QPixmap knob(14, 18);
    knob.fill(Qt::transparent);
    {
        QPainter painter(&knob);
        painter.fillRect(QRect(1, 0, 12, 18), kKnobBody);
        painter.fillRect(QRect(6, 2, 2, 14), kKnobLine);
    }
    QPixmap track(kGalleryTwinSize.width(), 18);
    track.fill(kPanel);
    {
        QPainter painter(&track);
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
        slider.setRange(0, 16);
        slider.setValue(state.value);
        slider.setEnabled(state.enabled);
        slider.updateErasePixmap();
        saveGalleryCard(slider, folder, QStringLiteral("pixmapslider_%1").arg(QLatin1String(state.name)),
                        written);
    }
}

// An arrow picture: the released frame above the held one, a triangle on each.
QPixmap arrowPicture(QSize frame, bool up)
{
    QPixmap picture(frame.width(), frame.height() * 2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (int row = 0; row < 2; ++row)
    {
        const QRect cell(0, row * frame.height(), frame.width(), frame.height());
        painter.fillRect(cell, row == 0 ? kGroove : kArrowHeld);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kArrow);
        const int middle = cell.center().x();
        const QPoint tip(middle, up ? cell.top() + 4 : cell.bottom() - 4);
        const int base = up ? cell.bottom() - 4 : cell.top() + 4;
        const QPoint points[] = {tip, QPoint(cell.left() + 3, base), QPoint(cell.right() - 3, base)};
        painter.drawPolygon(points, 3);
    }
    return picture;
}

QPixmap solidPicture(QSize size, const QColor& colour)
{
    QPixmap picture(size);
    picture.fill(colour);
    return picture;
}

void renderScrollBars(const QString& folder, QStringList& written)
{
    const QSize size(14, 160);
    struct State
    {
        const char* name;
        int value;
        bool enabled;
        bool held;
    };
    const State states[] = {{"minimum", 0, true, false},
                            {"centre", 50, true, false},
                            {"maximum", 100, true, false},
                            {"disabled", 30, false, false},
                            {"down_held", 40, true, true}};
    for (const State& state : states)
    {
        CScrollBar bar;
        bar.resize(size);
        bar.setScrollUpImage(arrowPicture(QSize(14, 14), true));
        bar.setScrollDownImage(arrowPicture(QSize(14, 14), false));
        bar.setHandleUpperImage(solidPicture(QSize(14, 3), kKnobPressed));
        bar.setHandleLowerImage(solidPicture(QSize(14, 3), kDisabled));
        bar.setHandleCenterImage(solidPicture(QSize(14, 4), kKnobLine));
        bar.setHandleGapImage(solidPicture(QSize(14, 1), kKnobBody));
        bar.ensurePolished();
        bar.setRange(0, 100);
        bar.setPageStep(25);
        bar.setValue(state.value);
        bar.setEnabled(state.enabled);
        if (state.held)
            press(&bar, QPoint(7, size.height() - 5));
        saveGalleryCard(bar, folder, QStringLiteral("scrollbar_%1").arg(QLatin1String(state.name)), written);
        if (state.held)
            release(&bar, QPoint(7, size.height() - 5));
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
