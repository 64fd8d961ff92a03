#include "Gallery.h"

#include <QDir>
#include <QFrame>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "WidgetBench.h"
#include "widgets/BgFrame.h"
#include "widgets/Dial.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/TextSlider.h"

namespace widget_bench
{

namespace bench_gallery
{

const QColor kCaption(0xf0, 0xf0, 0xf0);

// A strip of one column whose rows have the given colours and, in cells wide enough, a caption each.
QPixmap captionStrip(QSize cell, const QList<QColor>& colours, const QStringList& captions)
{
    QPixmap strip = solidStrip(cell, 1, static_cast<int>(colours.size()),
                               [&colours](int, int row) { return colours.at(row); });
    if (cell.width() < 48)
        return strip;
    QPainter painter(&strip);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(kCaption);
    for (int row = 0; row < captions.size() && row < colours.size(); ++row)
        painter.drawText(QRect(QPoint(0, row * cell.height()), cell).adjusted(10, 0, 0, 0),
                         Qt::AlignVCenter | Qt::AlignLeft, captions.at(row));
    return strip;
}

// The widget on its card, saved as folder/name.png.
bool saveCard(QWidget& widget, const QString& folder, const QString& name, QStringList& written)
{
    widget.ensurePolished();
    QPixmap card(widget.size() + QSize(2 * kGalleryMargin, 2 * kGalleryMargin));
    card.fill(kGalleryCard);
    QPainter painter(&card);
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawRect(QRect(QPoint(kGalleryMargin - 1, kGalleryMargin - 1), widget.size() + QSize(1, 1)));
    // As the widget shows on a page: over what lies below it, without a window background of its own.
    widget.render(&painter, QPoint(kGalleryMargin, kGalleryMargin), QRegion(), QWidget::DrawChildren);
    painter.end();
    const QString file = name + QStringLiteral(".png");
    if (!card.save(QDir(folder).filePath(file), "PNG"))
        return false;
    written.append(file);
    return true;
}

using Prepare = std::function<void(QWidget&)>;

struct State
{
    const char* name;
    Prepare prepare;
};

void renderOnOff(const QString& folder, QStringList& written)
{
    const QSize cell(72, 28);
    const QPixmap strip = captionStrip(
        cell, {kGalleryOff, kGalleryOn, kGalleryPressed, kGalleryDisabled},
        {QStringLiteral("OFF"), QStringLiteral("ON"), QStringLiteral("PRESS"), QStringLiteral("---")});
    const State states[] = {
        {"off", [](QWidget&) {}},
        {"on", [](QWidget& w) { static_cast<COnOffButton&>(w).setChecked(true); }},
        {"pressed",
         [](QWidget& w)
         {
             auto& button = static_cast<COnOffButton&>(w);
             button.setClicked(true);
             button.updateErasePixmap();
         }},
        {"disabled", [](QWidget& w) { w.setEnabled(false); }},
    };
    for (const State& state : states)
    {
        COnOffButton button(nullptr, nullptr);
        button.resize(cell);
        button.setnSubImages(4);
        button.setCombinedImage(strip);
        button.ensurePolished();
        state.prepare(button);
        saveCard(button, folder, QStringLiteral("onoff_%1").arg(QLatin1String(state.name)), written);
    }

    // A picture smaller than its button, placed at its draw point.
    const QPixmap small = solidStrip(kGallerySmallPicture, 1, 2,
                                     [](int, int row) { return row == 0 ? kGalleryOff : kGalleryOn; });
    for (const bool on : {false, true})
    {
        COnOffButton button(nullptr, nullptr);
        button.resize(kGallerySmallButton);
        button.setWidgetPicDrawPoint(kGallerySmallDrawPoint);
        button.setnSubImages(2);
        button.setCombinedImage(small);
        button.ensurePolished();
        button.setChecked(on);
        saveCard(button, folder, on ? QStringLiteral("onoff_small_on") : QStringLiteral("onoff_small_off"),
                 written);
    }
}

void renderRadio(const QString& folder, QStringList& written)
{
    const QSize cell(24, 24);
    struct Strip
    {
        const char* name;
        QPixmap strip;
        int rows;
    };
    const Strip strips[] = {
        {"radio2", solidStrip(cell, 1, 2, [](int, int row) { return row == 0 ? kGalleryOff : kGalleryOn; }),
         2},
        {"radio3",
         solidStrip(cell, 1, 3,
                    [](int, int row) {
                        return row == 0 ? kGalleryOn : row == 1 ? kGalleryOff : kGalleryPressed;
                    }),
         3},
    };
    const State states[] = {
        {"off", [](QWidget&) {}},
        {"on", [](QWidget& w) { static_cast<CRadioButton&>(w).setChecked(true); }},
        {"pressed", [](QWidget& w) { press(&w, QPoint(6, 8)); }},
        {"disabled",
         [](QWidget& w)
         {
             static_cast<CRadioButton&>(w).setChecked(true);
             w.setEnabled(false);
         }},
    };
    for (const Strip& strip : strips)
        for (const State& state : states)
        {
            CRadioButton button(nullptr, nullptr);
            button.resize(100, 32);
            button.setnSubImages(strip.rows);
            button.setCombinedImage(strip.strip);
            button.ensurePolished();
            state.prepare(button);
            saveCard(button, folder,
                     QStringLiteral("%1_%2").arg(QLatin1String(strip.name), QLatin1String(state.name)),
                     written);
        }
}

void renderExpress(const QString& folder, QStringList& written)
{
    QFrame host;
    host.resize(240, 96);
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(0x26, 0x2b, 0x33));
    host.setPalette(palette);

    auto* plain = new CExpress(&host);
    plain->setGeometry(QRect(8, 8, 100, 24));
    plain->setBackgroundColor(QColor(0x1f, 0x5f, 0xa8));
    plain->setForegroundColor(Qt::white);
    plain->setText(QStringLiteral("Cutoff"));

    auto* trimmed = new CExpress(&host);
    trimmed->setGeometry(QRect(116, 8, 116, 24));
    trimmed->setBackgroundColor(QColor(0x3a, 0x3a, 0x3a));
    trimmed->setForegroundColor(QColor(0xff, 0xd2, 0x4a));
    trimmed->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    trimmed->setTrim(true);
    trimmed->setTrimLabel(QStringLiteral(".."));
    trimmed->setText(QStringLiteral("Resonance frequency"));

    const QColor stack[] = {QColor(0xd9, 0x4b, 0x4b), QColor(0x4b, 0xd9, 0x6a), QColor(0x4b, 0x8a, 0xd9)};
    for (int i = 0; i < 3; ++i)
    {
        auto* box = new CExpress(&host);
        box->setGeometry(QRect(8 + 24 * i, 40 + 8 * i, 56, 32));
        box->setBackgroundColor(stack[i]);
        box->setForegroundColor(Qt::white);
        box->setText(QString::number(i + 1));
    }
    saveCard(host, folder, QStringLiteral("express_labels"), written);
    plain->hide();
    saveCard(host, folder, QStringLiteral("express_hidden"), written);
}

void renderBgFrame(const QString& folder, QStringList& written)
{
    QPixmap background(160, 80);
    QPainter painter(&background);
    QLinearGradient gradient(0, 0, 160, 80);
    gradient.setColorAt(0, QColor(0x4a, 0x55, 0x66));
    gradient.setColorAt(1, QColor(0x1c, 0x20, 0x26));
    painter.fillRect(background.rect(), gradient);
    painter.setPen(QColor(0xc0, 0xc8, 0xd0));
    painter.drawText(background.rect(), Qt::AlignCenter, QStringLiteral("background"));
    painter.end();

    CBgFrame frame(nullptr, nullptr);
    frame.resize(160, 80);
    frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    frame.setBackgroundPixmap(background);
    saveCard(frame, folder, QStringLiteral("bgframe_background"), written);
}

} // namespace bench_gallery
using namespace bench_gallery;

// The dials and value fields: each at its minimum, middle and maximum value and disabled, and the popup dial
// open over its page.
namespace gallery_values
{

const QColor kKnobBody(0x2b, 0x30, 0x38);
const QColor kKnobRim(0x5d, 0x66, 0x73);
const QColor kKnobTrack(0x44, 0x4a, 0x54);
const QColor kKnobValue(0xf0, 0x9a, 0x2a);
const QColor kKnobPointer(0xf4, 0xf4, 0xf4);
const QColor kFieldGround(0x1d, 0x2a, 0x3a);
const QColor kFieldText(0xff, 0xd2, 0x4a);
const QColor kPageGround(0x26, 0x2b, 0x33);

// One knob picture per row: the track of the arc minimumDegree .. maximumDegree (clockwise from straight up),
// the stretch up to the row's angle lit, a body and a pointer. With a disabled row, row 0 is a knob without
// pointer or light.
QPixmap knobStrip(int size, int positions, bool disabledRow)
{
    const int rows = positions + (disabledRow ? 1 : 0);
    QImage image(size, size * rows, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double ring = size / 10.0;
    for (int row = 0; row < rows; ++row)
    {
        const bool disabled = disabledRow && row == 0;
        const int position = disabledRow ? row - 1 : row;
        const QRectF cell(0, row * size, size, size);
        const QRectF arc = cell.adjusted(ring, ring, -ring, -ring);
        const double angle = -150.0 + 300.0 * position / std::max(1, positions - 1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kKnobTrack, ring, Qt::SolidLine, Qt::FlatCap));
        // Qt's arcs: 16ths of a degree, counter-clockwise from three o'clock.
        painter.drawArc(arc, (90 + 150) * 16, -300 * 16);
        if (!disabled)
        {
            painter.setPen(QPen(kKnobValue, ring, Qt::SolidLine, Qt::FlatCap));
            painter.drawArc(arc, (90 + 150) * 16, static_cast<int>(-(angle + 150.0) * 16));
        }
        // Solid colours only: Qt paints gradients on its own thread pool, which the thread sanitizer cannot
        // see into (Debian's Qt is not built for it).
        const QRectF body = cell.adjusted(2.2 * ring, 2.2 * ring, -2.2 * ring, -2.2 * ring);
        painter.setPen(QPen(QColor(0x12, 0x14, 0x18), 1));
        painter.setBrush(disabled ? QColor(0x48, 0x48, 0x48) : kKnobBody);
        painter.drawEllipse(body);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disabled ? QColor(0x60, 0x60, 0x60) : kKnobRim);
        const double inset = body.width() / 8;
        painter.drawEllipse(body.adjusted(inset, inset, -2.5 * inset, -2.5 * inset));
        if (disabled)
            continue;
        const double radians = angle * std::numbers::pi / 180.0;
        const QPointF centre = body.center();
        const double reach = body.width() / 2 - 2;
        painter.setPen(QPen(kKnobPointer, std::max(1.5, ring / 1.5), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre +
                             QPointF(reach * 0.35 * std::sin(radians), -reach * 0.35 * std::cos(radians)),
                         centre + QPointF(reach * std::sin(radians), -reach * std::cos(radians)));
    }
    painter.end();
    return QPixmap::fromImage(image);
}

struct ValueState
{
    const char* name;
    int value;
    bool enabled;
};

const ValueState kValueStates[] = {
    {"minimum", 0, true}, {"middle", 64, true}, {"maximum", 127, true}, {"disabled", 64, false}};

// A page of the dark ground the dials sit on.
void darkGround(QWidget& host)
{
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, kPageGround);
    host.setPalette(palette);
}

void renderDials(const QString& folder, QStringList& written)
{
    // 128 positions and the disabled picture in row 0.
    const QPixmap strip = knobStrip(kGalleryDialSize, 128, true);
    for (const ValueState& state : kValueStates)
    {
        QWidget host;
        host.resize(kGalleryDialSize + 16, kGalleryDialSize + 16);
        darkGround(host);
        auto* dial = new CDial(&host);
        dial->setGeometry(8, 8, kGalleryDialSize, kGalleryDialSize);
        dial->setnSubImages(129);
        dial->setDisabledImageIndex(0);
        dial->setCombinedImage(strip);
        dial->setRange(0, 127);
        dial->setValue(state.value);
        dial->setEnabled(state.enabled);
        saveCard(host, folder, QStringLiteral("dial_%1").arg(QLatin1String(state.name)), written);
    }

    // The number tip under a dial, as entering the dial shows it.
    QWidget host;
    host.resize(kGalleryDialSize + 48, kGalleryDialSize + 40);
    darkGround(host);
    auto* dial = new CDial(&host);
    dial->setGeometry(24, 8, kGalleryDialSize, kGalleryDialSize);
    dial->setnSubImages(129);
    dial->setDisabledImageIndex(0);
    dial->setCombinedImage(strip);
    dial->setRange(0, 127);
    dial->setValue(96);
    dial->setNumberToolTip(true);
    dial->numberTip()->setTipText(QStringLiteral("+32"));
    dial->numberTip()->show();
    saveCard(host, folder, QStringLiteral("dial_tip"), written);
}

CPopupDial* popupDial(QWidget& host)
{
    auto* dial = new CPopupDial(&host);
    dial->setGeometry(kGalleryPopupDialRect);
    dial->setnSubImages(129);
    dial->setDisabledImageIndex(0);
    dial->setCombinedImage(knobStrip(kGalleryPopupDialRect.width(), 128, true));
    dial->setPopupImage(knobStrip(kGalleryPopupCell, 129, false));
    dial->setPopupLabelRect(QRect(0, kGalleryPopupCell - 18, kGalleryPopupCell, 16));
    dial->setPopupLabelColor(kFieldText);
    dial->setRange(0, 127);
    return dial;
}

void renderPopupDials(const QString& folder, QStringList& written)
{
    for (const ValueState& state : kValueStates)
    {
        QWidget host;
        host.resize(kGalleryPopupHost);
        darkGround(host);
        CPopupDial* dial = popupDial(host);
        dial->setValue(state.value);
        dial->setEnabled(state.enabled);
        saveCard(host, folder, QStringLiteral("popupdial_%1").arg(QLatin1String(state.name)), written);
    }

    // Open: the enlarged dial centred on the small one, its animation run to the end on the test's clock.
    FakeSeams seams;
    QWidget host;
    host.resize(kGalleryPopupHost);
    darkGround(host);
    CPopupDial* dial = popupDial(host);
    dial->setValue(90);
    dial->setPopupLabelText(QStringLiteral("Cutoff 90"));
    dial->popupAction(true);
    seams.timers.advance(210);
    saveCard(host, folder, QStringLiteral("popupdial_open"), written);
}

void renderLabels(const QString& folder, QStringList& written)
{
    // Row 0 the ground, row 1 the disabled ground.
    const QPixmap ground =
        solidStrip(kGalleryFieldSize, 1, 2,
                   [](int, int row) { return row == 0 ? kFieldGround : QColor(0x55, 0x55, 0x55); });
    const QString texts[] = {QStringLiteral("-64 st"), QStringLiteral("0 st"), QStringLiteral("+63 st"),
                             QStringLiteral("0 st")};
    int index = 0;
    for (const ValueState& state : kValueStates)
    {
        CLabelDisplay label(nullptr, "value");
        label.resize(kGalleryFieldSize);
        label.setnSubImages(2);
        label.setcombinedImage(ground);
        label.setForegroundColor(kFieldText);
        label.setText(texts[index++]);
        label.setEnabled(state.enabled);
        saveCard(label, folder, QStringLiteral("label_%1").arg(QLatin1String(state.name)), written);
    }

    // Two lines, split at the braces, 2 pixels apart.
    CLabelDisplay lines(nullptr, "lines");
    lines.resize(kGalleryFieldSize.width(), 40);
    lines.setBackgroundColor(kFieldGround);
    lines.setForegroundColor(kFieldText);
    lines.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lines.setLineSpace(2);
    lines.setText(QStringLiteral("Cutoff{Frequency}"));
    saveCard(lines, folder, QStringLiteral("label_lines"), written);
}

void renderTextSliders(const QString& folder, QStringList& written)
{
    for (const ValueState& state : kValueStates)
    {
        CTextSlider slider(nullptr, "value");
        slider.resize(kGalleryFieldSize);
        slider.setRange(0, 127);
        // The field has no look of its own for the disabled state.
        slider.setBackgroundColor(kFieldGround);
        slider.setForegroundColor(kFieldText);
        slider.setAlignment(Qt::AlignCenter);
        slider.setMatchLabel(QStringLiteral("Off"));
        slider.setFormatLabel(QStringLiteral("%.0f Hz"));
        slider.setValue(state.value);
        slider.setEnabled(state.enabled);
        slider.ensurePolished();
        saveCard(slider, folder, QStringLiteral("textslider_%1").arg(QLatin1String(state.name)), written);
    }
}

} // namespace gallery_values

bool saveGalleryCard(QWidget& widget, const QString& folder, const QString& name, QStringList& written)
{
    return saveCard(widget, folder, name, written);
}

QStringList renderGallery(const QString& folder)
{
    QStringList written;
    if (!QDir().mkpath(folder))
        return written;
    renderOnOff(folder, written);
    renderRadio(folder, written);
    renderExpress(folder, written);
    renderBgFrame(folder, written);
    gallery_values::renderDials(folder, written);
    gallery_values::renderPopupDials(folder, written);
    gallery_values::renderLabels(folder, written);
    gallery_values::renderTextSliders(folder, written);
    renderChoosers(folder, written);
    renderSliders(folder, written);
    renderEqCurves(folder, written);
    renderGraphs(folder, written);
    renderKeyboards(folder, written);
    return written;
}

} // namespace widget_bench
