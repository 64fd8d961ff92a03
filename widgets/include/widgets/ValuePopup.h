#pragma once

#include <QAbstractSlider>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "memapi/MemProxy.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/SpinButton.h"
#include "widgets/widgets_export.h"

class CVPopup;
class CVPopupPrivatePopup;
class QDataStream;
class QEnterEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWheelEvent;

// The spin part of a value popup: a spin button that lives in the field while the list is closed and moves
// into the list window, at the same place on screen, while it is open. It follows and writes the field's
// parameter (the field binds it), or, unbound, keeps the field's value in step. A copy through it copies the
// field's records. Its image has two columns: 0 closed, 1 open. GUI thread only.
class WIDGETS_EXPORT CVPopupPrivateSpin : public CSpinButton
{
    Q_OBJECT

public:
    explicit CVPopupPrivateSpin(CVPopup* field);
    ~CVPopupPrivateSpin() override;

    // Sets the list window's step direction (forward for n of 1 or more, backward otherwise) while the spin
    // part sits in it, then steps.
    void stepBy(int n) override;
    // Keeps the keyboard focus across a move into the list window: sets the keep-focus flag and starts the
    // 100 ms keep-focus timer when the spin part has the focus, else clears the flag.
    void keepFocus();
    bool keepsFocus() const { return m_keepFocus; }
    CVPopup* field() const { return m_field; }

public slots:
    // Operation 3 (copy) is the field's; every other one the spin button's.
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;

protected slots:
    void valueChange(int value) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class CVPopup;
    friend class CVPopupPrivatePopup;
    void keepFocusTimeout();
    // The list window the spin part sits in, or null while it sits in the field.
    CVPopupPrivatePopup* listWindow() const;

    QPointer<CVPopup> m_field;
    bool m_keepFocus = false;
    QPointer<NS_Widgets::CWidgetTimer> m_keepFocusTimer;
};

// The value selector of the editor's pages: a field showing the current value's text, a spin part beside it,
// and a list window that a click opens with the neighbouring values above and below the current one (and,
// when the value texts carry categories, a column of categories to jump through). The texts come from a
// fixed list of labels or, for a bound parameter whose range differs from the labels, from the memory API's
// value texts. Picking an item, Return, Escape or a click outside closes the list; only Escape restores the
// values the parameter and its undo companions had when the list opened (one write each).
//
// The field owns its spin part and its list window (made at the first opening and kept); both are bound to
// the field's parameter when the field is. Property setters only store their value, except setLabels and
// setUndoNamedAddressList. GUI thread only; process re-posts itself from other threads.
class WIDGETS_EXPORT CVPopup : public NS_Widgets::TDoubleBuffered<QAbstractSlider>,
                               public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(Qt::Alignment itemAlignment READ itemAlignment WRITE setItemAlignment)
    Q_PROPERTY(Qt::Alignment categoryAlignment READ categoryAlignment WRITE setCategoryAlignment)
    Q_PROPERTY(Qt::Alignment trimAlignment READ trimAlignment WRITE setTrimAlignment)
    Q_PROPERTY(bool autoRepeat READ autoRepeat WRITE setAutoRepeat)
    Q_PROPERTY(bool loop READ loop WRITE setLoop)
    Q_PROPERTY(bool trim READ trim WRITE setTrim)
    Q_PROPERTY(double popupOpacity READ popupOpacity WRITE setPopupOpacity)
    Q_PROPERTY(QPixmap spinImage READ spinImage WRITE setSpinImage)
    Q_PROPERTY(QRect selectRect READ selectRect WRITE setSelectRect)
    Q_PROPERTY(QRect spinRect READ spinRect WRITE setSpinRect)
    Q_PROPERTY(QPoint textOffset READ textOffset WRITE setTextOffset)
    Q_PROPERTY(QPoint categoryTextOffset READ categoryTextOffset WRITE setCategoryTextOffset)
    Q_PROPERTY(QRect popupGeometry READ popupGeometry WRITE setPopupGeometry)
    Q_PROPERTY(int popupItems READ popupItems WRITE setPopupItems)
    Q_PROPERTY(int popupItemVSpacer READ popupItemVSpacer WRITE setPopupItemVSpacer)
    Q_PROPERTY(int categoryWidth READ categoryWidth WRITE setCategoryWidth)
    Q_PROPERTY(int categoryHSpacer READ categoryHSpacer WRITE setCategoryHSpacer)
    Q_PROPERTY(int categorizeWidth READ categorizeWidth WRITE setCategorizeWidth)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QPixmap popupBackgroundPixmap READ popupBackgroundPixmap WRITE setPopupBackgroundPixmap)
    Q_PROPERTY(QColor popupForegroundColor READ popupForegroundColor WRITE setPopupForegroundColor)
    Q_PROPERTY(QColor popupBackgroundColor READ popupBackgroundColor WRITE setPopupBackgroundColor)
    Q_PROPERTY(QColor oddLineColor READ oddLineColor WRITE setOddLineColor)
    Q_PROPERTY(QColor evenLineColor READ evenLineColor WRITE setEvenLineColor)
    Q_PROPERTY(QColor selectForegroundColor READ selectForegroundColor WRITE setSelectForegroundColor)
    Q_PROPERTY(QColor selectBackgroundColor READ selectBackgroundColor WRITE setSelectBackgroundColor)
    Q_PROPERTY(QColor focusForegroundColor READ focusForegroundColor WRITE setFocusForegroundColor)
    Q_PROPERTY(QColor focusBackgroundColor READ focusBackgroundColor WRITE setFocusBackgroundColor)
    Q_PROPERTY(QColor partitionColor READ partitionColor WRITE setPartitionColor)
    Q_PROPERTY(QColor categorizeColor READ categorizeColor WRITE setCategorizeColor)
    Q_PROPERTY(
        QColor categorizeForegroundColor READ categorizeForegroundColor WRITE setCategorizeForegroundColor)
    Q_PROPERTY(
        QColor categorizeBackgroundColor READ categorizeBackgroundColor WRITE setCategorizeBackgroundColor)
    Q_PROPERTY(QString labels READ labels WRITE setLabels)
    Q_PROPERTY(QString categorySplit READ categorySplit WRITE setCategorySplit)
    Q_PROPERTY(QString trimLabel READ trimLabel WRITE setTrimLabel)
    Q_PROPERTY(QPixmap itemUpImage READ itemUpImage WRITE setItemUpImage)
    Q_PROPERTY(QPixmap itemDownImage READ itemDownImage WRITE setItemDownImage)
    Q_PROPERTY(QPixmap categoryUpImage READ categoryUpImage WRITE setCategoryUpImage)
    Q_PROPERTY(QPixmap categoryDownImage READ categoryDownImage WRITE setCategoryDownImage)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // The list colours, in the order the list window copies them.
    enum ListColour
    {
        kPopupForeground,
        kPopupBackground,
        kOddLine,
        kEvenLine,
        kSelectForeground,
        kSelectBackground,
        kFocusForeground,
        kFocusBackground,
        kPartition,
        kCategorize,
        kCategorizeForeground,
        kCategorizeBackground,
        kListColourCount
    };

    explicit CVPopup(QWidget* parent = nullptr);
    ~CVPopup() override;

    // Opens the list window: its items, its layout for this opening, the spin part moved into it, the
    // keyboard focus; saves the values a cancel restores. containsSelectRect marks the current row under the
    // pointer at once.
    virtual void popupOpen(bool openFromSpin, bool containsSelectRect);
    // Closes the list window: the spin part goes back into the field, the scroll stops, the window hides.
    virtual void popupClose();

    // Binding (the memory proxy's operations).
    int connectMemAPI() override;

    // The double buffer.
    virtual void polish();
    // Fills the select rectangle and draws the shown text in it.
    virtual void repaintScreenPrimitive(QPainter& painter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The labels, joined by ";" (empty parts kept); unbound, they give the range 0 .. count - 1.
    void setLabels(const QString& text);
    QString labels() const { return m_labels; }
    QStringList labelList() const { return m_labelList; }
    // Splits a value text at the category separator: the first part is the category, the rest the item.
    // Without the separator (or without a separator set) the whole text is the item and category is left as
    // it was given.
    void splitCategory(const QString& text, QString& category, QString& item) const;
    // Shows an item text, shortened to the select rectangle when trim is on.
    void setText(const QString& item);
    QString shownText() const { return m_shownText; }
    // The value text of a value: the label when the labels cover the range, else the memory API's text.
    QString valueText(int value) const;
    // Emits selected with the value; with an index, first sets the value to minimum + index.
    void popupSelected();
    void popupSelected(int index);
    // The list window's step direction (forward, backward), when it exists.
    void setUpward();
    void setDownward();
    bool isOpen() const { return m_open; }
    CVPopupPrivateSpin* spinPart() const { return m_spin; }
    CVPopupPrivatePopup* listWindow() const;
    // The current label index of an unbound field.
    int currentLabelIndex() const { return m_currentLabel; }
    // The values a cancel restores, by proxy (the field and its companions).
    QHash<TMemProxy*, int> savedValues() const { return m_saved; }
    QList<QPointer<CSimpleNotifier>> companions() const { return m_companions.companions(); }
    // One copy record per bound companion, with its current value.
    void writeCompanionRecords(QDataStream& stream) const { m_companions.writeRecords(stream); }

    // Marks the buffer out of date.

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment value) { m_alignment = value; }
    Qt::Alignment itemAlignment() const { return m_itemAlignment; }
    void setItemAlignment(Qt::Alignment value) { m_itemAlignment = value; }
    Qt::Alignment categoryAlignment() const { return m_categoryAlignment; }
    void setCategoryAlignment(Qt::Alignment value) { m_categoryAlignment = value; }
    Qt::Alignment trimAlignment() const { return m_trimAlignment; }
    void setTrimAlignment(Qt::Alignment value) { m_trimAlignment = value; }
    bool autoRepeat() const { return m_autoRepeat; }
    void setAutoRepeat(bool value) { m_autoRepeat = value; }
    bool loop() const { return m_loop; }
    void setLoop(bool value) { m_loop = value; }
    bool trim() const { return m_trim; }
    void setTrim(bool value) { m_trim = value; }
    double popupOpacity() const { return m_popupOpacity; }
    void setPopupOpacity(double value) { m_popupOpacity = value; }
    QPixmap spinImage() const { return m_spinImage; }
    void setSpinImage(const QPixmap& value) { m_spinImage = value; }
    QRect selectRect() const { return m_selectRect; }
    void setSelectRect(const QRect& value) { m_selectRect = value; }
    QRect spinRect() const { return m_spinRect; }
    void setSpinRect(const QRect& value) { m_spinRect = value; }
    QPoint textOffset() const { return m_textOffset; }
    void setTextOffset(const QPoint& value) { m_textOffset = value; }
    QPoint categoryTextOffset() const { return m_categoryTextOffset; }
    void setCategoryTextOffset(const QPoint& value) { m_categoryTextOffset = value; }
    QRect popupGeometry() const { return m_popupGeometry; }
    void setPopupGeometry(const QRect& value) { m_popupGeometry = value; }
    int popupItems() const { return m_popupItems; }
    void setPopupItems(int value) { m_popupItems = value; }
    int popupItemVSpacer() const { return m_popupItemVSpacer; }
    void setPopupItemVSpacer(int value) { m_popupItemVSpacer = value; }
    int categoryWidth() const { return m_categoryWidth; }
    void setCategoryWidth(int value) { m_categoryWidth = value; }
    int categoryHSpacer() const { return m_categoryHSpacer; }
    void setCategoryHSpacer(int value) { m_categoryHSpacer = value; }
    int categorizeWidth() const { return m_categorizeWidth; }
    void setCategorizeWidth(int value) { m_categorizeWidth = value; }
    QColor foregroundColor() const { return m_foreground; }
    void setForegroundColor(const QColor& value) { m_foreground = value; }
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& value) { m_background = value; }
    QPixmap popupBackgroundPixmap() const { return m_popupBackgroundPixmap; }
    void setPopupBackgroundPixmap(const QPixmap& value) { m_popupBackgroundPixmap = value; }
    QColor listColour(ListColour which) const { return m_listColours[which]; }
    QColor popupForegroundColor() const { return m_listColours[kPopupForeground]; }
    void setPopupForegroundColor(const QColor& value) { m_listColours[kPopupForeground] = value; }
    QColor popupBackgroundColor() const { return m_listColours[kPopupBackground]; }
    void setPopupBackgroundColor(const QColor& value) { m_listColours[kPopupBackground] = value; }
    QColor oddLineColor() const { return m_listColours[kOddLine]; }
    void setOddLineColor(const QColor& value) { m_listColours[kOddLine] = value; }
    QColor evenLineColor() const { return m_listColours[kEvenLine]; }
    void setEvenLineColor(const QColor& value) { m_listColours[kEvenLine] = value; }
    QColor selectForegroundColor() const { return m_listColours[kSelectForeground]; }
    void setSelectForegroundColor(const QColor& value) { m_listColours[kSelectForeground] = value; }
    QColor selectBackgroundColor() const { return m_listColours[kSelectBackground]; }
    void setSelectBackgroundColor(const QColor& value) { m_listColours[kSelectBackground] = value; }
    QColor focusForegroundColor() const { return m_listColours[kFocusForeground]; }
    void setFocusForegroundColor(const QColor& value) { m_listColours[kFocusForeground] = value; }
    QColor focusBackgroundColor() const { return m_listColours[kFocusBackground]; }
    void setFocusBackgroundColor(const QColor& value) { m_listColours[kFocusBackground] = value; }
    QColor partitionColor() const { return m_listColours[kPartition]; }
    void setPartitionColor(const QColor& value) { m_listColours[kPartition] = value; }
    QColor categorizeColor() const { return m_listColours[kCategorize]; }
    void setCategorizeColor(const QColor& value) { m_listColours[kCategorize] = value; }
    QColor categorizeForegroundColor() const { return m_listColours[kCategorizeForeground]; }
    void setCategorizeForegroundColor(const QColor& value) { m_listColours[kCategorizeForeground] = value; }
    QColor categorizeBackgroundColor() const { return m_listColours[kCategorizeBackground]; }
    void setCategorizeBackgroundColor(const QColor& value) { m_listColours[kCategorizeBackground] = value; }
    QString categorySplit() const { return m_categorySplit; }
    void setCategorySplit(const QString& value) { m_categorySplit = value; }
    QString trimLabel() const { return m_trimLabel; }
    void setTrimLabel(const QString& value) { m_trimLabel = value; }
    QPixmap itemUpImage() const { return m_itemUpImage; }
    void setItemUpImage(const QPixmap& value) { m_itemUpImage = value; }
    QPixmap itemDownImage() const { return m_itemDownImage; }
    void setItemDownImage(const QPixmap& value) { m_itemDownImage = value; }
    QPixmap categoryUpImage() const { return m_categoryUpImage; }
    void setCategoryUpImage(const QPixmap& value) { m_categoryUpImage = value; }
    QPixmap categoryDownImage() const { return m_categoryDownImage; }
    void setCategoryDownImage(const QPixmap& value) { m_categoryDownImage = value; }
    int tableId() const { return m_tableId; }
    void setTableId(int value) { m_tableId = value; }
    QString undoNamedAddressList() const { return m_companions.text(); }
    // Makes one undo companion per ";"-separated address; they are bound with the page.
    void setUndoNamedAddressList(const QString& list);

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Writes the value of a bound field when it came from the user; shows the label of an unbound one; keeps
    // an unbound spin part in step.
    void valueChange(int value);
    // Stops the scroll and writes back every value saved when the list opened.
    void selectCancel();

signals:
    void valueChanged(const QString& text);
    void categoryChanged(const QString& text);
    void selected(int value);

protected slots:
    // Opens the list unless it is open already; forms connect a button's clicked() here.
    void openConfirm(bool openFromSpin = false, bool containsSelectRect = false);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void redraw();
    bool listVisible() const;

    QPointer<CVPopupPrivateSpin> m_spin;
    QPointer<CVPopupPrivatePopup> m_window;
    QString m_shownText;
    QPixmap m_spinImage;
    QPixmap m_itemUpImage;
    QPixmap m_itemDownImage;
    QPixmap m_categoryUpImage;
    QPixmap m_categoryDownImage;
    QRect m_selectRect;
    QRect m_spinRect;
    QPoint m_textOffset;
    QPoint m_categoryTextOffset;
    QRect m_popupGeometry;
    QColor m_foreground;
    QColor m_background;
    QPixmap m_popupBackgroundPixmap;
    QColor m_listColours[kListColourCount];
    QString m_categorySplit;
    QString m_trimLabel = QStringLiteral("...");
    QString m_labels;
    QStringList m_labelList;
    NS_Widgets::TUndoCompanions m_companions;
    QHash<TMemProxy*, int> m_saved;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment m_itemAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment m_categoryAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment m_trimAlignment = Qt::AlignRight;
    bool m_autoRepeat = true;
    bool m_loop = false;
    bool m_trim = false;
    bool m_open = false;
    bool m_closing = false;
    int m_currentLabel = 0;
    int m_popupItemVSpacer = 1;
    int m_popupItems = 13;
    int m_categoryWidth = 0;
    int m_categoryHSpacer = 0;
    int m_categorizeWidth = 0;
    int m_tableId = 0;
    double m_popupOpacity = 1.0;
};
