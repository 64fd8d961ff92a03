/*
 * Puts the value-choosing widgets into fixed states offscreen and saves each through
 * saveGalleryCard, which appends the file name to written. Each render function builds new
 * widgets, gives them images, sizes and colours, brings them into the wanted state by setters or
 * simulated pointer input, and then saves the picture. The two value fields share setUpField,
 * whose list arrows come from arrowImage and triangle. QPixmap is used throughout, so a
 * QGuiApplication must exist before renderChoosers is called.
 */
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "Gallery.h"
#include "WidgetBench.h"
#include "widgets/NameEditor.h"
#include "widgets/PluralButtons.h"
#include "widgets/SpinButton.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

namespace widget_bench
{

namespace gallery_choosers
{

// The selected and lit looks do not come from this palette: they borrow kGalleryOn and
// kGalleryPressed from Gallery.h.
const QColor kPanel(0x1b, 0x1f, 0x24);
const QColor kField(0x26, 0x2c, 0x33);
const QColor kText(0xe6, 0xea, 0xee);
const QColor kDimText(0xa8, 0xb2, 0xbc);
const QColor kOddLine(0x23, 0x2a, 0x31);
const QColor kEvenLine(0x2c, 0x34, 0x3d);
const QColor kHover(0x3a, 0x4a, 0x5c);
const QColor kPartition(0x6a, 0x78, 0x86);
const QColor kCategorizeBackground(0x22, 0x38, 0x2a);
const QColor kArrow(0x9a, 0xa4, 0xae);

// A triangle pointing up or down inside a rectangle.
QPainterPath triangle(const QRectF& box, bool up)
{
    QPainterPath path;
    // The tip sits at the middle x in both directions; only the edge that carries the base
    // changes, bottom for up and top for down.
    const qreal middle = box.center().x();
    if (up)
    {
        path.moveTo(box.left(), box.bottom());
        path.lineTo(box.right(), box.bottom());
        path.lineTo(middle, box.top());
    }
    else
    {
        path.moveTo(box.left(), box.top());
        path.lineTo(box.right(), box.top());
        path.lineTo(middle, box.bottom());
    }
    path.closeSubpath();
    return path;
}

// An arrow image of the list: the upper half normal, the lower half lit.
QPixmap arrowImage(int width, int halfHeight, bool up)
{
    QPixmap image(width, 2 * halfHeight);
    // A new pixmap has undefined content, so it must be cleared before anything is painted on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int half = 0; half < 2; ++half)
    {
        // The box is centred and leaves one pixel free above and below in its half. For width 130
        // and halfHeight 8 both boxes start at x 57, are 16 wide and 6 high, and lie at y 1 and y
        // 9. A halfHeight of 2 or less leaves nothing to fill.
        const QRectF box(width / 2.0 - halfHeight, half * halfHeight + 1, 2.0 * halfHeight, halfHeight - 2);
        painter.fillPath(triangle(box, up), half == 0 ? kArrow : kGalleryPressed);
    }
    return image;
}

// A new button is made for each state, because the press is not released here and must not carry
// over into the next picture.
void renderSpin(const QString& folder, QStringList& written)
{
    // A negative x means that the button is not pressed. In the 17 pixel high button y 4 falls in
    // the upper half and y 13 in the lower.
    const struct
    {
        const char* name;
        QPoint press;
    } states[] = {
        {"spin_idle", QPoint(-1, -1)}, {"spin_up_lit", QPoint(8, 4)}, {"spin_down_lit", QPoint(8, 13)}};
    for (const auto& state : states)
    {
        // The value popups' spin picture of the forms: 17 x 17 cells, idle, up held, down held.
        CSpinButton spin;
        spin.resize(17, 17);
        spin.setRange(0, 127);
        spin.setValue(64);
        spin.setCombinedImage(QPixmap(QStringLiteral(":/img/common/frul_nsw_incdec.png")));
        // Polishing normally happens when a widget is first shown; asking for it here gets it done
        // before the press and the picture.
        spin.ensurePolished();
        if (state.press.x() >= 0)
            press(&spin, state.press);
        saveGalleryCard(spin, folder, QString::fromLatin1(state.name), written);
    }
}

// A field of 150 x 20 whose list shows popupItems rows of 20 pixels, with a category column when wide.
void setUpField(CVPopup& field, int popupItems, int categoryWidth)
{
    field.setGeometry(100, 120, 150, 20);
    field.setSelectRect(QRect(0, 0, 130, 20));
    // The spin picture leaves 3 pixels after the select rectangle and ends at 133 + 17 = 150, the
    // field's full width.
    field.setSpinRect(QRect(133, 1, 17, 17));
    field.setSpinImage(QPixmap(QStringLiteral(":/img/common/frul_nsw_incdec.png")));
    field.setTextOffset(QPoint(6, 0));
    field.setCategoryTextOffset(QPoint(6, 0));
    field.setForegroundColor(kText);
    field.setBackgroundColor(kField);
    field.setPopupItems(popupItems);
    field.setPopupItemVSpacer(1);
    field.setCategoryWidth(categoryWidth);
    // This gap of 4 is counted again as categoryWidth + 4 in left below, so the two must change
    // together.
    field.setCategoryHSpacer(categoryWidth > 0 ? 4 : 0);
    field.setCategorizeWidth(3);
    field.setPopupBackgroundColor(kPanel);
    field.setPopupForegroundColor(kDimText);
    field.setOddLineColor(kOddLine);
    field.setEvenLineColor(kEvenLine);
    field.setSelectBackgroundColor(kGalleryOn);
    field.setSelectForegroundColor(Qt::white);
    field.setFocusBackgroundColor(kHover);
    field.setFocusForegroundColor(Qt::white);
    field.setPartitionColor(kPartition);
    field.setCategorizeColor(kGalleryPressed);
    field.setCategorizeBackgroundColor(kCategorizeBackground);
    field.setCategorizeForegroundColor(kText);
    field.setItemUpImage(arrowImage(130, 8, true));
    field.setItemDownImage(arrowImage(130, 8, false));
    if (categoryWidth > 0)
    {
        field.setCategoryUpImage(arrowImage(categoryWidth, 8, true));
        field.setCategoryDownImage(arrowImage(categoryWidth, 8, false));
    }
    // Integer division: 9 rows leave 4 above the middle one, 8 rows leave 3.
    const int rowsAbove = (popupItems - 1) / 2;
    const int rowsHeight = (popupItems - 1) * 1 + popupItems * 20;
    const int left = -4 - (categoryWidth > 0 ? categoryWidth + 4 : 0);
    // A row takes 21 pixels, 20 plus the spacer of 1; 8 is the arrow height and 4 the edge. For 9
    // rows top is -4 * 21 - 12 = -96, so the middle row starts at -96 + 12 + 84 = 0, and the
    // height is 188 + 24 = 212.
    const int top = -rowsAbove * 21 - 8 - 4;
    // The right edge stays at 154 with or without categories: left -4 gives a width of 158, and a
    // category column of 70 gives left -78 and a width of 232.
    field.setPopupGeometry(QRect(left, top, 158 - left - 4, rowsHeight + 2 * (8 + 4)));
}

// Both fields are children of page, which deletes them at the end. A list is saved while it is
// open, and only if listWindow returns one; otherwise written gets no entry for it.
void renderValuePopup(const QString& folder, QStringList& written)
{
    QWidget page;
    page.resize(400, 400);
    {
        auto* field = new CVPopup(&page);
        setUpField(*field, 9, 0);
        field->setLabels(QStringLiteral("Sine;Triangle;Saw Up;Square;Noise"));
        field->setValue(2);
        field->ensurePolished();
        saveGalleryCard(*field, folder, QStringLiteral("vpopup_closed"), written);

        field->popupOpen(false, false);
        if (CVPopupPrivatePopup* list = field->listWindow())
            saveGalleryCard(*list, folder, QStringLiteral("vpopup_list5"), written);
        field->popupClose();
    }
    {
        auto* field = new CVPopup(&page);
        setUpField(*field, 9, 70);
        field->setCategorySplit(QStringLiteral(":"));
        QStringList labels;
        const struct
        {
            const char* category;
            QStringList items;
        } groups[] = {
            {"Piano", {"Grand", "Upright", "Electric", "Clav"}},
            {"Organ", {"Drawbar", "Pipe", "Reed"}},
            {"Strings", {"Ensemble", "Solo Violin", "Cello", "Pizzicato", "Slow Strings"}},
            {"Brass", {"Section", "Trumpet", "Horn"}},
            {"Synth", {"Saw Lead", "Square Lead", "Warm Pad", "Bass", "Sweep"}},
        };
        // Builds Piano:Grand, Piano:Upright and so on, 4 + 3 + 5 + 3 + 5 = 20 labels. The colon
        // must match setCategorySplit, and no name may hold a semicolon, which separates the
        // labels.
        for (const auto& group : groups)
            for (const QString& item : group.items)
                labels.append(QLatin1String(group.category) + QLatin1Char(':') + item);
        field->setLabels(labels.join(QLatin1Char(';')));
        field->setValue(10);
        field->ensurePolished();
        field->popupOpen(false, false);
        if (CVPopupPrivatePopup* list = field->listWindow())
        {
            // The pointer over the row below the current one.
            const QRect hovered = list->rowRect(list->rowsAbove() + 1);
            // No button is held, so this is a hover and not a drag.
            move(list, hovered.center(), Qt::NoButton);
            saveGalleryCard(*list, folder, QStringLiteral("vpopup_list20"), written);
        }
        field->popupClose();
    }
}

// The forms' small switch strip: cells of 21 x 9, off and on.
QPixmap buttonStrip()
{
    return QPixmap(QStringLiteral(":/img/common/frul_nsw_1_s.png"));
}

// The length of on gives the button count and, through it, the widget's size, so a row can be
// changed by editing its list alone.
void renderButtonRows(const QString& folder, QStringList& written)
{
    const struct
    {
        const char* name;
        bool vertical;
        int interval;
        QList<bool> on;
    } rows[] = {
        {"buttonrow_off", false, 26, {false, false, false, false, false, false, false, false}},
        {"buttonrow_on", false, 26, {true, false, true, true, false, false, true, false}},
        {"buttonrow_column", true, 4, {true, true, false, true}},
    };
    for (const auto& row : rows)
    {
        CPluralButtons buttons;
        buttons.setButtonImage(buttonStrip());
        buttons.setSubImages(2);
        buttons.setButtonCount(static_cast<int>(row.on.size()));
        buttons.setStartButtonPoint(QPoint(2, 2));
        buttons.setVertical(row.vertical);
        buttons.setButtonInterval(row.interval);
        const int count = static_cast<int>(row.on.size());
        // The interval counts differently in the two directions. Across it runs from one button's
        // left edge to the next, 4 + 7 * 26 + 21 = 207 for eight buttons; down it is the gap
        // between buttons, 4 + 4 * 9 + 3 * 4 = 52 for four. The 4 is the 2 pixel edge on both
        // sides.
        buttons.resize(row.vertical ? QSize(25, 4 + count * 9 + (count - 1) * row.interval)
                                    : QSize(4 + (count - 1) * row.interval + 21, 13));
        buttons.ensurePolished();
        // setOn takes the state first and the index second.
        for (int i = 0; i < count; ++i)
            buttons.setOn(row.on.at(i), i);
        saveGalleryCard(buttons, folder, QString::fromLatin1(row.name), written);
    }
}

void renderNameEditor(const QString& folder, QStringList& written)
{
    CNameEditor editor;
    editor.resize(160, 22);
    editor.setBaseColor(kField);
    editor.setTextColor(kText);
    editor.setTrancateMode(CNameEditor::TrancateBothSpaces);
    // The text has two spaces at each end, the part that the mode set just before is concerned
    // with.
    editor.setText(QStringLiteral("  Init Voice  "));
    saveGalleryCard(editor, folder, QStringLiteral("nameeditor_idle"), written);
}

} // namespace gallery_choosers

// The order of the calls is the order of the names in written; the four share no other state.
void renderChoosers(const QString& folder, QStringList& written)
{
    gallery_choosers::renderSpin(folder, written);
    gallery_choosers::renderValuePopup(folder, written);
    gallery_choosers::renderButtonRows(folder, written);
    gallery_choosers::renderNameEditor(folder, written);
}

} // namespace widget_bench
