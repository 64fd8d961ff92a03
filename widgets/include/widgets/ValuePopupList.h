#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "memapi/MemProxy.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class CVPopup;
class CVPopupPrivateSpin;
class QEnterEvent;
class QFocusEvent;
class QHideEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace NS_Widgets
{
class CWidgetTimer;
}

// The list window of a value popup: a frameless popup window laid over the page so that the current value's
// row lies exactly on the field's select rectangle, with rows of the neighbouring values above and below it,
// scroll arrows above and below the rows, and, when the value texts carry categories, a column of categories
// on the left that jumps to the first value of a category. A click on a row picks its value and closes the
// window; resting the pointer on an arrow scrolls (after 300 ms, then every 100 ms, one undo step for the
// whole scroll); the wheel steps; keys go to the field's spin part, which sits inside the window.
//
// Everything it shows is copied from the field when it opens (initialize). It belongs to its field, which
// makes it at the first opening and deletes it with itself. Hiding it in any way closes the field's list.
//
// The codes of its parts (hover, pressed, scroll target): 0 .. rows - 1 an item row, -1 nothing, -2 the item
// up arrow, -3 the item down arrow, -4 the category up arrow, -5 the category down arrow, -6 - i category
// row i. Items with higher indexes lie below; "forward" is towards them.
//
// GUI thread only; process re-posts itself from other threads.
class WIDGETS_EXPORT CVPopupPrivatePopup : public NS_Widgets::TDoubleBuffered<QWidget>, public TMemProxy
{
    Q_OBJECT

public:
    enum Code
    {
        kNothing = -1,
        kItemUp = -2,
        kItemDown = -3,
        kCategoryUp = -4,
        kCategoryDown = -5,
        kFirstCategoryRow = -6
    };
    enum Direction
    {
        kNoDirection = 0,
        kForward = 1,
        kBackward = 2
    };

    explicit CVPopupPrivatePopup(CVPopup* field);
    ~CVPopupPrivatePopup() override;

    // Lays the window out for one opening from the field's properties.
    void initialize(const QStringList& items, int current, CVPopupPrivateSpin* spin, bool openFromSpin,
                    bool containsSelectRect);
    // Binds the window's proxy to the field's parameter (it does not register as observer).
    void assignServer(IMemAPI* api, int channel, const IMemAPI::TSingleAddress& address,
                      const IMemAPI::TCompleteAddress& parsed);
    // Makes index the current item: the stripes keep their colour per item, the category column follows.
    void select(int index);
    // Makes the first item of a category entry the field's value.
    void categoryChange(int entry);
    // The next (stepUp) or previous (stepDown) item becomes the field's value, wrapping at the ends; the step
    // direction follows and the field emits selected.
    void stepUp();
    void stepDown();
    // Move the first category row by one while the category column can scroll.
    void stepUpCategory();
    void stepDownCategory();
    void stopScroll();
    // Clears the hover code and redraws.
    void focusRemove();

    // Binding: the window registers nothing; only copy (operation 3) answers, with the field's records.
    int connectMemAPI() override;

    // The double buffer.
    virtual void repaintScreenPrimitive(QPainter& painter);

    // The code of the part under a point (window coordinates).
    int hitTest(const QPoint& pos) const;
    // Whether an arrow (kItemUp .. kCategoryDown) is shown now.
    bool arrowShown(int code) const;
    // An item row's rectangle and the item it shows (-1 when the row stays empty).
    QRect rowRect(int row) const;
    int itemOfRow(int row) const;
    QRect categoryRowRect(int row) const;

    // What the layout gave, for the field and the tests.
    QStringList items() const { return m_items; }
    QStringList categories() const { return m_categories; }
    QList<int> itemCategories() const { return m_itemCategory; }
    QRect rowArea() const { return m_rowArea; }
    QRect itemUpArea() const { return m_itemUpArea; }
    QRect itemDownArea() const { return m_itemDownArea; }
    QRect categoryColumn() const { return m_categoryColumn; }
    QRect categoryUpArea() const { return m_categoryUpArea; }
    QRect categoryDownArea() const { return m_categoryDownArea; }
    QRect spinArea() const { return m_spinArea; }
    int rows() const { return m_rows; }
    int rowsAbove() const { return m_rowsAbove; }
    int rowsBelow() const { return m_rowsBelow; }
    int firstDrawnRow() const;
    int lastDrawnRow() const;
    int visibleCategories() const { return m_visibleCategories; }
    int firstCategory() const { return m_firstCategory; }
    int categoryOffset() const { return m_categoryOffset; }
    int rowHeight() const { return m_rowHeight; }
    int rowSpacer() const { return m_rowSpacer; }
    int current() const { return m_current; }
    int hover() const { return m_hover; }
    int pressedCode() const { return m_pressed; }
    int scrollTarget() const { return m_scrollTarget; }
    int stepDirection() const { return m_stepDirection; }
    void setStepDirection(int direction) { m_stepDirection = direction; }
    bool stripePhase() const { return m_stripePhase; }
    bool openedFromSpin() const { return m_openedFromSpin; }
    bool isInitialised() const { return m_initialised; }
    CVPopup* field() const;

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void redraw();
    // Stores a new hover code; answers whether it changed.
    bool updateHover(const QPoint& pos);
    // The arrow under the pointer when it can scroll, else kNothing.
    int scrollableTarget() const;
    bool canScroll(int code) const;
    void scrollTick();
    void highlightDone();
    // Makes an item the field's value and emits selected, with the step direction given.
    void pick(int index, int direction);
    void setFirstCategory(int first);
    void drawArrow(QPainter& painter, int code, const QRect& area, const QPixmap& image) const;
    void drawCategories(QPainter& painter) const;
    void drawRows(QPainter& painter) const;
    QColor colour(int which) const;

    QPointer<CVPopup> m_field;
    QPointer<CVPopupPrivateSpin> m_spin;
    QStringList m_items;
    QStringList m_categories;
    QList<int> m_itemCategory;
    QRect m_rowArea;
    QRect m_itemUpArea;
    QRect m_itemDownArea;
    QRect m_categoryColumn;
    QRect m_categoryUpArea;
    QRect m_categoryDownArea;
    QRect m_spinArea;
    QPoint m_textOffset;
    QPoint m_categoryTextOffset;
    QPixmap m_backgroundPicture;
    QList<QColor> m_colours;
    QPixmap m_itemUpImage;
    QPixmap m_itemDownImage;
    QPixmap m_categoryUpImage;
    QPixmap m_categoryDownImage;
    Qt::Alignment m_itemAlignment;
    Qt::Alignment m_categoryAlignment;
    bool m_initialised = false;
    bool m_autoRepeat = true;
    bool m_loop = false;
    bool m_firstScrollStep = false;
    bool m_openedFromSpin = false;
    bool m_stripePhase = false;
    int m_categorizeWidth = 0;
    int m_rows = 1;
    int m_visibleCategories = 0;
    int m_rowsAbove = 0;
    int m_rowsBelow = 0;
    int m_firstCategory = 0;
    int m_categoryOffset = 0;
    int m_rowSpacer = 0;
    int m_rowHeight = 0;
    int m_current = 0;
    int m_hover = kNothing;
    int m_pressed = kNothing;
    int m_scrollTarget = kNothing;
    QPointer<NS_Widgets::CWidgetTimer> m_highlightTimer;
    QPointer<NS_Widgets::CWidgetTimer> m_scrollTimer;
    int m_stepDirection = kNoDirection;
};
