#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QVariant>

#include <memory>

#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/PictureCache.h"
#include "widgets/widgets_export.h"

class COnOffButton_PD;
class QEnterEvent;
class QMouseEvent;
class QPainter;

// The skinned switch of the editor: a checkable push button that shows and sets one parameter, its look cut
// from one picture strip (columns: picture categories; rows: off, on, tracking, disabled).
//
// Value mapping: the on value is boolClipValue - 1 when boolClipValue is not 0, else 1. The button is on when
// (parameter = on value) XOR invertedLogic; switched on it writes the on value and switched off 0 (exchanged
// by invertedLogic). A selector button (boolClipValue set, hasOffState false) that is on cannot be clicked
// off. It writes only on user input or a non-refresh operation of process, through its memory proxy, and
// rebuilds its look at once on every change. A picture smaller than the button is placed at
// widgetPicDrawPoint and takes clicks only there (after moving the pointer 1 pixel left and 3 up).
//
// GUI thread only; process re-posts itself from other threads.
class WIDGETS_EXPORT COnOffButton : public NS_Widgets::TDoubleBuffered<QPushButton>,
                                    public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(bool invertedLogic READ invertedLogic WRITE setInvertedLogic)
    Q_PROPERTY(int boolClipValue READ boolClipValue WRITE setBoolClipValue)
    Q_PROPERTY(bool hasOffState READ hasOffState WRITE setHasOffState)
    Q_PROPERTY(bool disabledUI READ disabledUI WRITE setDisabledUI)
    Q_PROPERTY(bool disableAutoHide READ disableAutoHide WRITE setDisableAutoHide)
    Q_PROPERTY(bool hasDisableImage READ hasDisableImage WRITE setHasDisableImage)
    Q_PROPERTY(bool useTrackingImage READ useTrackingImage WRITE setUseTrackingImage)
    Q_PROPERTY(TOnOffStateTrigger offStateTrigger READ offStateTrigger WRITE setOffStateTrigger)
    Q_PROPERTY(TOnOffStateTrigger onStateTrigger READ onStateTrigger WRITE setOnStateTrigger)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(bool imagesSwapped READ imagesSwapped WRITE setimagesSwapped)
    Q_PROPERTY(QPoint widgetPicDrawPoint READ widgetPicDrawPoint WRITE setWidgetPicDrawPoint)

public:
    enum TOnOffStateTrigger
    {
        buttonRelease = 0,
        buttonPush = 1
    };
    Q_ENUM(TOnOffStateTrigger)

    COnOffButton(QWidget* parent = nullptr, const char* name = nullptr);
    ~COnOffButton() override;

    bool disableAutoHide() const override;
    virtual TOnOffStateTrigger onStateTrigger() const;
    virtual TOnOffStateTrigger offStateTrigger() const;

    // The double buffer.
    virtual void polish();
    // Draws staticPixmap() at (0, 0).
    virtual void repaintScreenPrimitive(QPainter& painter);
    // The picture for the current state.
    virtual QPixmap staticPixmap() const;
    // False here: a subclass that answers true shows the memory API's blink state while not pressed.
    virtual bool blinkingMode() const;

    bool invertedLogic() const;
    int boolClipValue() const;
    bool hasOffState() const;
    bool hasDisableImage() const;
    bool useTrackingImage() const;
    QPixmap combinedImage() const;
    int nSubImages() const;
    int nImageCategories() const;
    QColor focusColor() const { return QColor(); }
    bool imagesSwapped() const;
    QPoint widgetPicDrawPoint() const;
    void setWidgetPicDrawPoint(const QPoint& point);
    int currentImage() const { return m_category; }
    // The value written when switched on (before invertedLogic).
    int onValue() const;

    // Where clicks are taken: the picture's rectangle at widgetPicDrawPoint when the picture (one cell of the
    // strip) is not the button's size, else the whole button.
    QRect getMouseJudgeRect() const;
    // True when the button's size differs from its picture's.
    bool isUseMacOffset() const;
    bool isPressed() const { return m_pressed; }
    void setClicked(bool pressed);
    // Toggling no longer writes (toggled is disconnected from handleStateChanged).
    void disconnectAutomaticObserver();
    // Marks the look out of date and rebuilds it at once.
    void updateErasePixmap();
    // The cell on a transparent picture of the button's size, at widgetPicDrawPoint.
    QPixmap createPixmap(const QPixmap& cell) const;
    CSimpleNotifier* selectionObject() const { return m_selection; }
    // The private block (shared when taken from a picture cache).
    const COnOffButton_PD* privateData() const { return m_pd.get(); }
    bool takenFromCache() const { return m_fromCache; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    virtual void handleStateChanged(bool on);
    void setDisabledUI(bool disabled) override;
    void setInvertedLogic(bool inverted);
    void setBoolClipValue(int clip);
    void setHasOffState(bool hasOffState);
    void setDisableAutoHide(bool disable);
    void setOnStateTrigger(TOnOffStateTrigger trigger);
    void setOffStateTrigger(TOnOffStateTrigger trigger);
    void setCombinedImage(const QPixmap& strip);
    void setnSubImages(int rows);
    void setnImageCategories(int columns);
    void setFocusColor(const QColor& color);
    void setHasDisableImage(bool has);
    void setUseTrackingImage(bool use);
    void setimagesSwapped(bool swapped);
    // Cuts the pictures of the current category from the strip.
    void reloadImage();
    // Takes the state for v as a notification would, and writes the mapped value when the state changes.
    void setNonBoolValue(int value);
    void setSelectionObject(CSimpleNotifier* notifier);
    // Selects a picture category (a column of the strip); ids outside the categories are ignored.
    void setCurrentImage(int id);
    void updateErasePixmapSlot();

signals:
    void valueChanged(int value);

protected slots:
    void clickDelayDone();

protected:
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPoint correctedPosition(const QPoint& pos) const;
    bool pushTriggered() const;
    int currentValue() const;
    void showPicture(const QPixmap& picture);

    std::shared_ptr<COnOffButton_PD> m_pd;
    bool m_fromCache = false;
    bool m_pressed = false;
    qint16 m_category = 0;
    QPointer<CSimpleNotifier> m_selection;
};

// The on/off button's private block: its settings and the pictures cut from its strip. Shared between the
// buttons of one key under a picture cache; owned by the button otherwise.
class WIDGETS_EXPORT COnOffButton_PD : public TCachedData
{
public:
    explicit COnOffButton_PD(const QString& key);
    ~COnOffButton_PD() override;

    COnOffButton::TOnOffStateTrigger onStateTrigger = COnOffButton::buttonRelease;
    COnOffButton::TOnOffStateTrigger offStateTrigger = COnOffButton::buttonRelease;
    int boolClipValue = 0;
    QPixmap combinedImage;
    QPixmap offPicture;
    QPixmap onPicture;
    QPixmap trackingPicture;
    QPixmap disabledPicture;
    bool invertedLogic = false;
    bool disableAutoHide = false;
    bool hasDisableImage = false;
    bool useTrackingImage = true;
    bool imagesSwapped = false;
    bool hasOffState = false;
    quint8 nSubImages = 0;
    quint8 nImageCategories = 1;
    QPoint widgetPicDrawPoint;
    // The size of one cell of the strip as last cut: the picture's own size.
    QSize cellSize;
};
