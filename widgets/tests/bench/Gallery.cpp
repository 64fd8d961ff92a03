/*
 * Draws widgets in chosen states without a visible window and saves each one as a PNG in a folder.
 * A render function builds a widget, brings it into a state and hands it to saveCard, which paints
 * it on a bordered card and adds the file name to a shared list. renderGallery creates the folder
 * first, then runs the render functions in a fixed order, all of them appending to that one list.
 * The skin sheet is the exception within this scheme, as it composes and saves its own picture.
 */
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

#include "SkinRecipes.h"
#include "WidgetBench.h"
#include "widgets/BgFrame.h"
#include "widgets/Dial.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/Skins.h"
#include "widgets/TextSlider.h"

namespace widget_bench
{

namespace bench_gallery
{

// The widget on its card, saved as folder/name.png.
bool saveCard(QWidget& widget, const QString& folder, const QString& name, QStringList& written)
{
    widget.ensurePolished();
    // The card is larger than the widget by one margin on each side, which leaves room for the
    // outline.
    QPixmap card(widget.size() + QSize(2 * kGalleryMargin, 2 * kGalleryMargin));
    card.fill(kGalleryCard);
    QPainter painter(&card);
    painter.setPen(QColor(0x90, 0x90, 0x90));
    // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and height.
    // For a widget 100 wide the rectangle is 101 wide and marks 102 columns, so the line runs just
    // outside the widget and hides none of its edge.
    painter.drawRect(QRect(QPoint(kGalleryMargin - 1, kGalleryMargin - 1), widget.size() + QSize(1, 1)));
    // As the widget shows on a page: over what lies below it, without a window background of its own.
    widget.render(&painter, QPoint(kGalleryMargin, kGalleryMargin), QRegion(), QWidget::DrawChildren);
    // Painting has to finish before the pixmap is saved.
    painter.end();
    const QString file = name + QStringLiteral(".png");
    // A failed save returns false and adds nothing to the list. The render functions here ignore
    // the result, so a failure shows only as a name absent from the list.
    if (!card.save(QDir(folder).filePath(file), "PNG"))
        return false;
    // The bare file name is recorded, relative to the folder.
    written.append(file);
    return true;
}

using Prepare = std::function<void(QWidget&)>;

// One look of a button: the suffix of its file name and the step that brings a freshly built
// button into that look.
struct State
{
    const char* name;
    Prepare prepare;
};

void renderOnOff(const QString& folder, QStringList& written)
{
    // The switch of the set-up pages: two cells, off and on; disabled shows the off cell, pressed the on
    // cell.
    const QPixmap strip(QString::fromLatin1(kGallerySwitchSkin));
    // The casts hold only because this table is applied to COnOffButton objects alone; the radio
    // buttons have a table of their own.
    const State states[] = {
        {"off", [](QWidget&) {}},
        {"on", [](QWidget& w) { static_cast<COnOffButton&>(w).setChecked(true); }},
        {"pressed",
         [](QWidget& w)
         {
             // The pressed look is set directly on the button, without a mouse event, and the
             // erase pixmap is then brought up to date by hand.
             auto& button = static_cast<COnOffButton&>(w);
             button.setClicked(true);
             button.updateErasePixmap();
         }},
        {"disabled", [](QWidget& w) { w.setEnabled(false); }},
    };
    for (const State& state : states)
    {
        // A new button for each state, so that nothing set by one prepare step carries over into
        // the next card.
        COnOffButton button(nullptr, nullptr);
        button.resize(kGallerySwitchCell);
        button.setnSubImages(2);
        button.setCombinedImage(strip);
        button.ensurePolished();
        state.prepare(button);
        saveCard(button, folder, QStringLiteral("onoff_%1").arg(QLatin1String(state.name)), written);
    }

    // Missing art: a path with no image shows the placeholder at the declared size (and is named once in the
    // error output).
    {
        COnOffButton button(nullptr, nullptr);
        button.resize(kGallerySwitchCell);
        button.setnSubImages(2);
        // The size passed is that of the whole strip, one cell wide and two cells high, so that
        // the placeholder divides into the two sub-images set above.
        button.setCombinedImage(
            NS_Widgets::skinPixmap(QStringLiteral(":/img/gallery/frul_nsw_not_drawn.png"),
                                   QSize(kGallerySwitchCell.width(), 2 * kGallerySwitchCell.height())));
        button.ensurePolished();
        saveCard(button, folder, QStringLiteral("onoff_missing_art"), written);
    }

    // A picture smaller than its button, placed at its draw point.
    const QPixmap small(QString::fromLatin1(kGallerySmallSkin));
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
    // The forms' two-cell radio strip (off, on), and a three-cell one (on, off, pressed) drawn by the skin
    // recipe, as no form uses one.
    NS_SkinGen::SkinEntry three;
    // A column of three cells of 24 x 24; the row count here must agree with the sub-image count
    // given in the strips table below.
    three.kind = QStringLiteral("radio");
    three.cellWidth = cell.width();
    three.cellHeight = cell.height();
    three.rows = 3;
    const Strip strips[] = {
        {"radio2", QPixmap(QString::fromLatin1(kGalleryRadioSkin)), 2},
        {"radio3", QPixmap::fromImage(NS_SkinGen::drawSkin(three)), 3},
    };
    const State states[] = {
        {"off", [](QWidget&) {}},
        {"on", [](QWidget& w) { static_cast<CRadioButton&>(w).setChecked(true); }},
        {"pressed", [](QWidget& w) { press(&w, QPoint(6, 8)); }},
        {"disabled",
         [](QWidget& w)
         {
             // Checked as well as disabled, unlike the disabled on/off button, which is left
             // unchecked.
             static_cast<CRadioButton&>(w).setChecked(true);
             w.setEnabled(false);
         }},
    };
    // Two strips with four states each give eight cards, named for example radio3_pressed.
    for (const Strip& strip : strips)
        for (const State& state : states)
        {
            CRadioButton button(nullptr, nullptr);
            // The button is larger than its 24 x 24 cell, so the card also shows where the cell is
            // placed within it.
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
    // The labels are children of this host, which owns them and deletes them when the function
    // returns. They are drawn together on one card because the overlap and the hidden state only
    // mean something next to their siblings.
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

    // A long text in a 116 pixel field with trimming switched on and two dots as the trim label.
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
        // Each box lies 24 pixels right of and 8 below the one before. At 56 x 32 pixels,
        // neighbours overlap by 32 x 24. Later children are stacked above earlier ones, so the
        // number 3 box is on top.
        box->setGeometry(QRect(8 + 24 * i, 40 + 8 * i, 56, 32));
        box->setBackgroundColor(stack[i]);
        box->setForegroundColor(Qt::white);
        box->setText(QString::number(i + 1));
    }
    saveCard(host, folder, QStringLiteral("express_labels"), written);
    // The second card reuses the same host, so it differs from the first only by the missing
    // label.
    plain->hide();
    saveCard(host, folder, QStringLiteral("express_hidden"), written);
}

void renderBgFrame(const QString& folder, QStringList& written)
{
    // The picture has exactly the size of the frame below, so the two sizes should be changed
    // together.
    QPixmap background(160, 80);
    QPainter painter(&background);
    QLinearGradient gradient(0, 0, 160, 80);
    gradient.setColorAt(0, QColor(0x4a, 0x55, 0x66));
    gradient.setColorAt(1, QColor(0x1c, 0x20, 0x26));
    painter.fillRect(background.rect(), gradient);
    painter.setPen(QColor(0xc0, 0xc8, 0xd0));
    painter.drawText(background.rect(), Qt::AlignCenter, QStringLiteral("background"));
    // The painter is ended before the pixmap is handed to the frame.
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

const QColor kFieldGround(0x1d, 0x2a, 0x3a);
const QColor kFieldText(0xff, 0xd2, 0x4a);
const QColor kPageGround(0x26, 0x2b, 0x33);

// One value card: the suffix of its file name, the value to set and whether the widget is enabled.
struct ValueState
{
    const char* name;
    int value;
    bool enabled;
};

// The disabled entry repeats the middle value, so those two cards differ by the enabled state and
// not by the position. The values fit the range 0 .. 127 that the dials and text sliders set.
const ValueState kValueStates[] = {
    {"minimum", 0, true}, {"middle", 64, true}, {"maximum", 127, true}, {"disabled", 64, false}};

// A page of the dark ground the dials sit on.
void darkGround(QWidget& host)
{
    // saveCard renders without the option that draws a window background, so the host's colour
    // reaches the card only because auto-fill is on.
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, kPageGround);
    host.setPalette(palette);
}

void renderDials(const QString& folder, QStringList& written)
{
    // The forms' large knob: 121 positions, the disabled dial drawn from its row in grey.
    const QPixmap strip(QString::fromLatin1(kGalleryDialSkin));
    for (const ValueState& state : kValueStates)
    {
        QWidget host;
        // Sixteen more than the dial leaves 8 pixels of ground on each side.
        host.resize(kGalleryDialSize + 16, kGalleryDialSize + 16);
        darkGround(host);
        auto* dial = new CDial(&host);
        dial->setGeometry(8, 8, kGalleryDialSize, kGalleryDialSize);
        dial->setnSubImages(121);
        dial->setDisabledImageIndex(-1);
        dial->setCombinedImage(strip);
        // The range holds 128 values but the strip only 121 positions, so some neighbouring values
        // have to share a picture. The range is set before the value so that 127 already lies
        // inside it.
        dial->setRange(0, 127);
        dial->setValue(state.value);
        dial->setEnabled(state.enabled);
        saveCard(host, folder, QStringLiteral("dial_%1").arg(QLatin1String(state.name)), written);
    }

    // The number tip under a dial, as entering the dial shows it.
    QWidget host;
    // The extra room is 24 pixels to the left and right and 32 below the dial, for the tip to be
    // drawn in.
    host.resize(kGalleryDialSize + 48, kGalleryDialSize + 40);
    darkGround(host);
    auto* dial = new CDial(&host);
    dial->setGeometry(24, 8, kGalleryDialSize, kGalleryDialSize);
    dial->setnSubImages(121);
    dial->setDisabledImageIndex(-1);
    dial->setCombinedImage(strip);
    dial->setRange(0, 127);
    dial->setValue(96);
    dial->setNumberToolTip(true);
    // The tip's text is given by hand, not worked out from the dial: +32 is the value 96 counted
    // from the middle, 64.
    dial->numberTip()->setTipText(QStringLiteral("+32"));
    dial->numberTip()->show();
    saveCard(host, folder, QStringLiteral("dial_tip"), written);
}

// Builds the popup dial shared by the closed and the open cards. The host owns the result, so the
// pointer is valid only as long as the host lives; the caller sets the value afterwards.
CPopupDial* popupDial(QWidget& host)
{
    auto* dial = new CPopupDial(&host);
    dial->setGeometry(kGalleryPopupDialRect);
    // As the mixers' pan knob: the small knob with its enlarged popup strip, both 121 positions.
    dial->setnSubImages(121);
    dial->setDisabledImageIndex(-1);
    dial->setCombinedImage(QPixmap(QString::fromLatin1(kGalleryPopupDialSkin)));
    dial->setPopupImage(QPixmap(QString::fromLatin1(kGalleryPopupSkin)));
    dial->setPopupLabelRect(kGalleryPopupLabelRect);
    dial->setPopupLabelColor(QColor(255, 187, 51));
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
    // Matched to kValueStates by position, so a state added there needs a text here, or the index
    // runs past the end. The texts are the values counted from 64: 0 gives -64, 64 gives 0 and 127
    // gives +63.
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
    // Taller than the single-line field, to make room for the second line.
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
        // No text is set directly, unlike on the labels above: the field receives a match label, a
        // number format and its value.
        slider.setMatchLabel(QStringLiteral("Off"));
        slider.setFormatLabel(QStringLiteral("%.0f Hz"));
        slider.setValue(state.value);
        slider.setEnabled(state.enabled);
        slider.ensurePolished();
        saveCard(slider, folder, QStringLiteral("textslider_%1").arg(QLatin1String(state.name)), written);
    }
}

// A sheet of generated skins, twice their size, for a person to judge the recipes: each image's first cells
// (at most four rows) side by side, with the key panel across the bottom.
void renderSkinSamples(const QString& folder, QStringList& written)
{
    // The cell height and row count are stated by hand and not checked against the image. Source
    // rectangles are computed from them, so a wrong entry cuts cells at the wrong places.
    struct Sample
    {
        const char* path;
        int cellHeight;
        int rows;
    };
    const Sample samples[] = {
        {":/img/common/frul_knb_l_center.png", 31, 121},
        {":/img/common/frul_knb_s_left.png", 23, 121},
        {":/img/common/frul_knb_l_indicator_off.png", 31, 121},
        {":/img/frul_nsw_set_ok.png", 17, 2},
        {":/img/common/frul_nsw_incdec.png", 17, 3},
        {":/img/lower/frul_nsw_quickset_1.png", 11, 2},
        {":/img/center/frul_txt_inf_amp_off.png", 17, 2},
        {":/img/editor/frul_cur_crs_scale.png", 21, 16},
        {":/img/editor/frul_cur_l_r.png", 21, 3},
        {":/img/editor/frul_mkr_eq_5.png", 11, 10},
        {":/img/common/frul_pdm_arw_up_m.png", 8, 2},
        {":/img/common/frul_sld_level_all.png", 9, 128},
        {":/img/comn_lsw_1.png", 40, 6},
        {":/img/lower/frul_led_key.png", 6, 2},
    };
    const int shownRows = 4;
    // Starts with the left margin of 8; each sample then adds its own width and a gap of 8.
    int width = 8;
    int height = 0;
    for (const Sample& sample : samples)
    {
        const QPixmap picture(QString::fromLatin1(sample.path));
        width += picture.width() + 8;
        // The tallest stack decides the height. With this table it is the 40 pixel cell with six
        // rows, of which four are shown, giving 160.
        height = std::max(height, sample.cellHeight * std::min(shownRows, sample.rows));
    }
    const QPixmap panel(QStringLiteral(":/img/lower/frul_bak_key.png"));
    // Wide enough for either the row of samples or half the panel with 8 pixels on each side. The
    // height adds 8 above the samples, 8 between them and the panel, and 8 below it.
    QPixmap sheet(std::max(width, panel.width() / 2 + 16), height + 16 + panel.height() + 8);
    sheet.fill(QColor(0x26, 0x2b, 0x33));
    QPainter painter(&sheet);
    int x = 8;
    for (const Sample& sample : samples)
    {
        const QPixmap picture(QString::fromLatin1(sample.path));
        // Cells spread over the strip: the first, a third, two thirds and the last row.
        for (int i = 0; i < std::min(shownRows, sample.rows); ++i)
        {
            // Multiplying before dividing keeps the steps even in whole numbers and makes the last
            // one land exactly on the final row. For 121 rows the result is 0, 40, 80 and 120; for
            // 6 rows it is 0, 1, 3 and 5. Strips of four rows or fewer are shown row by row.
            const int row = sample.rows <= shownRows ? i : (i * (sample.rows - 1)) / (shownRows - 1);
            painter.drawPixmap(QPoint(x, 8 + i * sample.cellHeight), picture,
                               QRect(0, row * sample.cellHeight, picture.width(), sample.cellHeight));
        }
        x += picture.width() + 8;
    }
    // The key panel's keyboard half, at its own size.
    painter.drawPixmap(QPoint(8, height + 16), panel,
                       QRect(panel.width() / 2, 0, panel.width() / 2, panel.height()));
    painter.end();
    // The default scaling does no smoothing, so each pixel becomes a sharp 2 x 2 block and the
    // drawing can be judged pixel by pixel.
    const QPixmap scaled = sheet.scaled(sheet.size() * 2);
    const QString file = QStringLiteral("skins_sample.png");
    // As with the cards, the name is listed only once the file has been saved.
    if (scaled.save(QDir(folder).filePath(file), "PNG"))
        written.append(file);
}

} // namespace gallery_values

// Offers saveCard to other renderers with the same card, outline and list handling, and passes its
// success result on.
bool saveGalleryCard(QWidget& widget, const QString& folder, const QString& name, QStringList& written)
{
    return saveCard(widget, folder, name, written);
}

// Returns the names of the files that were saved, in drawing order. The list is empty if the
// folder cannot be created; a folder that already exists is accepted, and files of the same names
// in it are overwritten.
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
    gallery_values::renderSkinSamples(folder, written);
    return written;
}

} // namespace widget_bench
