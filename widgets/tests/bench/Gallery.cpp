#include "Gallery.h"

#include <QDir>
#include <QFrame>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <functional>
#include <memory>

#include "WidgetBench.h"
#include "widgets/BgFrame.h"
#include "widgets/Express.h"
#include "widgets/OnOffButton.h"
#include "widgets/RadioButton.h"

namespace widget_bench
{

namespace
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

} // namespace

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
    renderChoosers(folder, written);
    return written;
}

} // namespace widget_bench
