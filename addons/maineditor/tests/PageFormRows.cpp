/*
 * Gtest checks that compare built editor pages with tables of expected rows and with fixed looks
 * for common controls. The tree check looks up each row's widget by object name, compares its
 * class, parent, geometry and address, then walks the page again to compare widget order. The
 * other checks each take one page or control and read its properties back, sharing one picture
 * comparison. They keep no state between calls and report through gtest's current test. A fatal
 * assertion leaves just the helper it is in, so the calling test carries on.
 */
#include "PageFormRows.h"

#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include "memapi/Notifiers.h"
#include "widgets/EnvelopeEdit.h"
#include "widgets/Fader.h"
#include "widgets/GraphEdit.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"
#include "widgets/ValuePopup.h"
#include "widgets/ValuePopupList.h"

namespace PageFormRows
{

// Walks depth first and adds a widget before its own descendants: if A holds B and C follows A,
// the result is A, B, C. Qt keeps children in creation order until one is raised or lowered, so
// this order also reflects stacking.
void collectInOrder(const QWidget& parent, const QSet<QString>& names, QStringList& order)
{
    for (QObject* child : parent.children())
    {
        auto* widget = qobject_cast<QWidget*>(child);
        // Layouts, notifiers and other plain QObjects are children too, but have no place in the
        // widget order.
        if (!widget)
            continue;
        if (names.contains(widget->objectName()))
            order << widget->objectName();
        // Descends even when the widget's name is not wanted, so a listed widget inside an
        // unlisted container is still found.
        collectInOrder(*widget, names, order);
    }
}

// Rows must be listed in the order of the depth-first walk, parents before their children. A name
// listed twice passes the lookup but fails the final order check, because the walk meets that
// widget once.
void expectTree(const QWidget& page, const std::vector<Row>& rows, const char* prefix)
{
    QSet<QString> names;
    QStringList expectedOrder;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        names.insert(QString::fromLatin1(row.name));
        expectedOrder << QString::fromLatin1(row.name);
        const QList<QWidget*> found = page.findChildren<QWidget*>(QString::fromLatin1(row.name));
        // The search covers all descendants, so a name must be unique in the whole page. A missing
        // or repeated name ends the function here, skipping later rows and the order check.
        ASSERT_EQ(1, found.size());
        QWidget* w = found.front();
        EXPECT_STREQ(row.className, w->metaObject()->className());
        // "page" in a row stands for the page itself, whatever its object name is.
        const QString parent = QString::fromLatin1(row.parent) == QLatin1String("page")
                                   ? page.objectName()
                                   : QString::fromLatin1(row.parent);
        ASSERT_NE(nullptr, w->parentWidget());
        EXPECT_EQ(parent, w->parentWidget()->objectName());
        EXPECT_EQ(QRect(row.x, row.y, row.width, row.height), w->geometry());
        // Each key gets the prefix separately: with prefix "p/", "a;b" becomes "p/a;p/b". An empty
        // address gives no keys, so the widget must then have an empty or unset namedAddress.
        QStringList keys = QString::fromLatin1(row.address).split(u';', Qt::SkipEmptyParts);
        for (QString& key : keys)
            key.prepend(QString::fromLatin1(prefix));
        // An amplitude envelope keeps its last address, the half-damper switch, as a notifier of its own.
        QString given = w->property("namedAddress").toString();
        if (auto* envelope = qobject_cast<CEnvelopeEdit*>(w); envelope && envelope->amplitudeKindNotifier())
            given += u';' + envelope->amplitudeKindNotifier()->namedAddress();
        EXPECT_EQ(keys.join(u';').toStdString(), given.toStdString());
    }
    QStringList order;
    collectInOrder(page, names, order);
    EXPECT_EQ(expectedOrder.join(u' ').toStdString(), order.join(u' ').toStdString());
}

void expectPage(const QWidget& page, const char* name, const char* background)
{
    EXPECT_EQ(QString::fromLatin1(name), page.objectName());
    EXPECT_EQ(QSize(515, 540), page.size());
    const QFont font = page.font();
    EXPECT_EQ(QStringList{QStringLiteral("Ferrule font 8")}, font.families());
    EXPECT_EQ(6, font.pointSize());
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_FALSE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_EQ(Qt::ClickFocus, page.focusPolicy());
    // Read through the property system, so the page's concrete class need not be known here. An
    // absent property yields a null pixmap, which fails the comparison.
    EXPECT_TRUE(samePicture(page.property("backgroundPixmap").value<QPixmap>(), background));
}

// Compares pixel contents, so two separately loaded copies of a picture match.
bool samePicture(const QPixmap& picture, const char* resource)
{
    const QPixmap expected(QString::fromLatin1(resource));
    // Two null images compare equal, so without the null check a mistyped resource path would pass
    // against a control with no picture.
    return !expected.isNull() && picture.toImage() == expected.toImage();
}

// The strip is the one expectation callers choose; the rest is fixed for every dial checked here.
// The pointer must not be null.
void expectDial(CPopupDial* dial, const char* strip)
{
    SCOPED_TRACE(dial->objectName().toStdString());
    EXPECT_EQ(QSize(31, 31), dial->size());
    EXPECT_EQ(QStringList{QStringLiteral("Ferrule font 7 Bold")}, dial->font().families());
    EXPECT_EQ(5, dial->font().pointSize());
    EXPECT_EQ(Qt::ClickFocus, dial->focusPolicy());
    EXPECT_EQ(Qt::Horizontal, dial->orientation());
    EXPECT_TRUE(samePicture(dial->combinedImage(), strip));
    EXPECT_EQ(121, dial->nSubImages());
    EXPECT_EQ(-1, dial->disabledImageIndex());
    EXPECT_EQ(5, dial->tableId());
    EXPECT_TRUE(samePicture(dial->popupImage(), ":/img/common/frul_knb_pop_up.png"));
    EXPECT_EQ(QRect(22, 76, 51, 12), dial->popupLabelRect());
    EXPECT_EQ(QColor(255, 187, 51), dial->popupLabelColor());
}

void expectValueField(CTextSlider* field, bool noteName)
{
    EXPECT_EQ(Qt::Horizontal, field->orientation());
    EXPECT_TRUE(field->editable());
    EXPECT_EQ(QColor(255, 153, 0), field->foregroundColor());
    EXPECT_EQ(Qt::AlignHCenter | Qt::AlignVCenter, field->alignment());
    if (noteName)
    {
        EXPECT_EQ(CTextSlider::editString, field->editType());
        EXPECT_EQ(Qt::CaseInsensitive, field->caseSensitivity());
        // As a regular expression this is a set of single characters: "C#-1" fits, "C9" does not.
        // It does not enforce their order, so "4C" fits as well.
        EXPECT_EQ(QStringLiteral("[A-G# \\-0-8]*"), field->editStrRule());
        EXPECT_EQ(QStringLiteral("[ ]"), field->evaluateRemove());
        EXPECT_TRUE(field->formatLabel().isEmpty());
    }
    else
    {
        EXPECT_EQ(CTextSlider::editNumber, field->editType());
        // In printf terms this shows no decimals, so 63.7 reads as 64.
        EXPECT_EQ(QStringLiteral("%.0f"), field->formatLabel());
    }
}

void expectValuePopup(CVPopup* popup)
{
    SCOPED_TRACE(popup->objectName().toStdString());
    EXPECT_EQ(QSize(94, 17), popup->size());
    EXPECT_EQ(Qt::ClickFocus, popup->focusPolicy());
    EXPECT_DOUBLE_EQ(1.0, popup->popupOpacity());
    EXPECT_TRUE(samePicture(popup->spinImage(), ":/img/common/frul_nsw_incdec.png"));
    EXPECT_TRUE(samePicture(popup->itemUpImage(), ":/img/common/frul_pdm_arw_up_m.png"));
    EXPECT_TRUE(samePicture(popup->itemDownImage(), ":/img/common/frul_pdm_arw_dow_m.png"));
    // The two areas meet without overlap: 77 wide for the text plus 17 for the spin button fills
    // the 94 pixel width.
    EXPECT_EQ(QRect(0, 3, 77, 11), popup->selectRect());
    EXPECT_EQ(QRect(77, 0, 17, 17), popup->spinRect());
    EXPECT_EQ(QPoint(8, 1), popup->textOffset());
    // Runs from y -78 to 95, so its middle, 8.5, is half the control's 17 pixel height.
    EXPECT_EQ(QRect(-2, -78, 99, 173), popup->popupGeometry());
    EXPECT_EQ(QColor(255, 153, 0), popup->foregroundColor());
    EXPECT_TRUE(samePicture(popup->popupBackgroundPixmap(), ":/img/common/frul_pdm_m.png"));
    EXPECT_EQ(QColor(153, 153, 153), popup->popupForegroundColor());
    EXPECT_EQ(QColor(31, 31, 31), popup->oddLineColor());
    EXPECT_EQ(QColor(58, 58, 58), popup->evenLineColor());
    EXPECT_EQ(QColor(255, 255, 255), popup->selectForegroundColor());
    EXPECT_EQ(QColor(225, 102, 0), popup->selectBackgroundColor());
    EXPECT_EQ(QColor(255, 255, 255), popup->focusForegroundColor());
    EXPECT_EQ(QColor(113, 36, 36), popup->focusBackgroundColor());
}

void expectVerticalFader(CFader* fader)
{
    SCOPED_TRACE(fader->objectName().toStdString());
    EXPECT_EQ(QSize(17, 95), fader->size());
    EXPECT_EQ(Qt::ClickFocus, fader->focusPolicy());
    EXPECT_EQ(Qt::Vertical, fader->orientation());
    // The slide range sits 3 pixels inside the entire slider at both ends, 6 to 89 within 3 to 92,
    // and the slider sits 3 pixels inside the 95 pixel height.
    EXPECT_EQ(QRect(3, 6, 11, 83), fader->slideRange());
    EXPECT_EQ(QRect(3, 3, 11, 89), fader->entireSliderSize());
    EXPECT_TRUE(samePicture(fader->thumbImage(), ":/img/common/frul_fkb_s.png"));
    EXPECT_TRUE(fader->flipValues());
}

void expectHorizontalFader(CFader* fader)
{
    SCOPED_TRACE(fader->objectName().toStdString());
    EXPECT_EQ(QSize(131, 17), fader->size());
    EXPECT_EQ(Qt::ClickFocus, fader->focusPolicy());
    EXPECT_EQ(Qt::Horizontal, fader->orientation());
    // Same margins as the vertical fader, turned sideways: 6 to 125 within 3 to 128, in a width of
    // 131.
    EXPECT_EQ(QRect(6, 3, 119, 11), fader->slideRange());
    EXPECT_EQ(QRect(3, 3, 125, 11), fader->entireSliderSize());
    EXPECT_TRUE(samePicture(fader->thumbImage(), ":/img/common/frul_skb_s.png"));
    EXPECT_FALSE(fader->flipValues());
}

void expectGraph(const GraphRow& row)
{
    CGraphEdit* g = row.graph;
    SCOPED_TRACE(g->objectName().toStdString());
    EXPECT_EQ(QSize(301, 80), g->size());
    EXPECT_EQ(Qt::ClickFocus, g->focusPolicy());
    EXPECT_TRUE(g->isAntialiasing());
    EXPECT_EQ(row.graphRect, g->graphRect());
    EXPECT_TRUE(samePicture(g->crossCursorPixmap(), ":/img/editor/frul_cur_crs_scale.png"));
    EXPECT_EQ(16, g->crossCursorPixmapCount());
    // Without this flag the drag cursors are left unchecked, not required to be absent.
    if (row.dragCursors)
    {
        EXPECT_TRUE(samePicture(g->lrCursorPixmap(), ":/img/editor/frul_cur_l_r.png"));
        EXPECT_EQ(3, g->lrCursorPixmapCount());
        EXPECT_TRUE(samePicture(g->upDownCursorPixmap(), ":/img/editor/frul_cur_up_dow.png"));
        EXPECT_EQ(3, g->upDownCursorPixmapCount());
    }
    // Two different getters with similar names: handles that are always shown need
    // isShowHideHandle() false and showHideHandle() true, and other graphs need the reverse.
    EXPECT_EQ(!row.handlesAlwaysShown, g->isShowHideHandle());
    if (row.handlesAlwaysShown)
        EXPECT_TRUE(g->showHideHandle());
    else
        EXPECT_FALSE(g->showHideHandle());
    EXPECT_EQ(row.handle, g->handleColor());
    EXPECT_EQ(row.line, g->lineColor());
    // QColor equality already covers alpha; this adds the plain number to the failure output.
    EXPECT_EQ(row.line.alpha(), g->lineColor().alpha());
    EXPECT_EQ(row.text, g->textColor());
    // A negative type marks a graph that is not an envelope, and the row's alpha is then ignored.
    if (row.envelopeType >= 0)
    {
        auto* envelope = qobject_cast<CEnvelopeEdit*>(g);
        ASSERT_NE(nullptr, envelope);
        EXPECT_EQ(row.envelopeType, static_cast<int>(envelope->envelopeType()));
        EXPECT_EQ(row.alpha, envelope->alpha());
    }
}

} // namespace PageFormRows
