#pragma once

#include <QColor>
#include <QCursor>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/EqResponse.h"
#include "widgets/widgets_export.h"

class QFocusEvent;
class QMouseEvent;
class QPainter;

// The base of the EQ response graphs of the master, part and element EQ pages: the frequency response of a
// set of EQ bands drawn over a background picture (one thin curve per band, the summed curve on top) with one
// draggable handle per band at the band's frequency and gain. Dragging a handle writes the band's frequency
// and gain (with Shift only the one the drag starts along; with Option its Q); a Command-click resets the
// band under the pointer, or every band elsewhere.
//
// One curve stands for many parameters: one notifier child per band parameter, and the widget's own proxy
// observes all of them, bound to the first address of the list. The variants decide which parameters a band
// has, how the list is split and how a parameter value becomes a band value (the pure virtual operations).
//
// Geometry: graphArea is the plotting rectangle, one response column per pixel (at most 571); frequency
// indices 0 .. 254 span its width; gainMin .. gainMax (gain steps around the band's default gain, 512
// response units each) span its height. Mouse positions are taken 1 pixel left and 3 up. A zero gain span
// draws flat. GUI thread only; notifications from other threads are re-posted to it.
class WIDGETS_EXPORT CEqCurve : public NS_Widgets::TDoubleBuffered<QWidget>, public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddressList WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(QPixmap pixmap READ pixmap WRITE setPixmap)
    Q_PROPERTY(QPixmap handleImage READ handleImage WRITE setHandleImage)
    Q_PROPERTY(int nHandleImages READ nHandleImages WRITE setnHandleImages)
    Q_PROPERTY(QPixmap crossLrCursorPixmap READ crossLrCursorPixmap WRITE setCrossLrCursorPixmap)
    Q_PROPERTY(QPixmap crossUpDownCursorPixmap READ crossUpDownCursorPixmap WRITE setCrossUpDownCursorPixmap)
    Q_PROPERTY(QPixmap upDownCursorPixmap READ upDownCursorPixmap WRITE setUpDownCursorPixmap)
    Q_PROPERTY(QPixmap crossCursorPixmap READ crossCursorPixmap WRITE setCrossCursorPixmap)
    Q_PROPERTY(int crossLrCursorPixmapCount READ crossLrCursorPixmapCount WRITE setCrossLrCursorPixmapCount)
    Q_PROPERTY(int crossUpDownCursorPixmapCount READ crossUpDownCursorPixmapCount WRITE
                   setCrossUpDownCursorPixmapCount)
    Q_PROPERTY(int upDownCursorPixmapCount READ upDownCursorPixmapCount WRITE setUpDownCursorPixmapCount)
    Q_PROPERTY(int crossCursorPixmapCount READ crossCursorPixmapCount WRITE setCrossCursorPixmapCount)
    Q_PROPERTY(int bandCount READ bandCount WRITE setBandCount)
    Q_PROPERTY(int gainMin READ gainMin WRITE setGainMin)
    Q_PROPERTY(int gainMax READ gainMax WRITE setGainMax)
    Q_PROPERTY(int realgainMin READ realgainMin WRITE setRealgainMin)
    Q_PROPERTY(int realgainMax READ realgainMax WRITE setRealgainMax)
    Q_PROPERTY(QRect graphArea READ graphArea WRITE setGraphArea)
    Q_PROPERTY(double ratioValue READ ratioValue WRITE setRatioValue)

public:
    // What a drag changes.
    enum Drag_State
    {
        kDragFrequency = 0,
        kDragGain = 1,
        kDragQ = 2,
        kDragFrequencyAndGain = 3
    };

    // A band number, 0 being the first band.
    using EQBand = int;

    // A band's current values and ranges; 0 where its notifier is missing.
    struct BAND_DATA
    {
        int freq = 0;
        int gain = 0;
        int q = 0;
        int freqMin = 0;
        int freqMax = 0;
        int gainMin = 0;
        int gainMax = 0;
        int qMin = 0;
        int qMax = 0;
    };

    CEqCurve(QWidget* parent = nullptr, const char* name = nullptr);
    ~CEqCurve() override;

    // Binding: the own proxy is bound to the first address and observes every band notifier.
    int connectMemAPI() override;
    int disconnectMemAPI() override;
    // The whole address list as the form gave it (namedAddress answers the own proxy's first address).
    QString namedAddressList() const { return m_addressList; }

    // Highlights a band (its handle shows the highlighted cell), or none with -1.
    void setSpotlight(int band);
    int spotlight() const { return m_spotlight; }

    // Builds the response of the graph area and a band table of count bands (at most 16) into data: each band
    // its own group, peaking, gain 0, frequency 0, Q code 40, second-order, full parallel contribution, on.
    // Whatever data held before is freed. A null data is ignored.
    void init(SEqData* data, int count);
    // Replace the EQ data or the one-band scratch data (null is ignored); the widget frees what it holds at
    // the end, and does not free what is replaced.
    void setEqData(SEqData* data);
    void setTempEqData(SEqData* data);
    SEqData* eqData() const { return m_eqData; }
    void setRectArray(const QRect& rect) { m_handleRects.append(rect); }
    void setOnColorList(const QColor& colour) { m_onColors.append(colour); }
    void setOffColorList(const QColor& colour) { m_offColors.append(colour); }
    QList<QColor> onColorList() const { return m_onColors; }
    QList<QColor> offColorList() const { return m_offColors; }
    QList<QRect> handleRects() const { return m_handleRects; }

    // Band parameters through the band's notifiers; 0 (or nothing written) without a memory API, an address
    // or the band's notifier.
    int getGainParameter(int band) const;
    int getFreqParameter(int band) const;
    int getQParameter(int band) const;
    int getGainMinParameter(int band) const;
    int getGainMaxParameter(int band) const;
    int getQMinParameter(int band) const;
    int getQMaxParameter(int band) const;
    virtual int getFreqMinParameter(int band) const;
    virtual int getFreqMaxParameter(int band) const;
    int getGainDefaultParameter(int band) const;
    void setGainParameter(int band, int value);
    void setFreqParameter(int band, int value);
    void setQParameter(int band, int value);
    // Writes the notifier's default value; null is ignored.
    void setDefaultParameter(CSimpleNotifier* notifier);
    // Stores a frequency index into the band's record.
    void setFreq(unsigned char value, EQBand band);

    // Geometry of the graph area.
    int FreqMemToXPos(int index) const;
    int XPosToFreqMem(int x) const;
    int GainMemToYPos(int value, int band) const;
    int YPosToGainMem(int y, int band) const;
    // The Q at the press and the pointer's height above the centre line then.
    void setValueBase(int q, int y);
    // The Q a pointer position asks for during a Q drag: two pixels a step, up raising it, within the active
    // band's range.
    int valueFromPoint(const QPoint& point) const;
    void getBandData(BAND_DATA& data, int band) const;
    // The centre line's y.
    int centreLine() const;
    // The number of response columns: the graph area's width.
    int responseLength() const;
    // The frequency index a band's frequency value stands for (kept in 8 bits).
    quint8 frequencyIndex(int value) const;

    // Drawing.
    void drawEQLine(SEqData* data, const QColor& colour, QPainter* painter);
    void drawHandles(QPainter& painter, int band, int x, int y);
    void readyDrawEQLine(const QList<QColor>& colours, QPainter* painter, int band);
    void polishEx();

    // The cursor.
    void mouseCursorKind();
    void setMouseStatus(const QPixmap& strip, int count, Drag_State state);
    int getCursorPixmapIndex(Drag_State state) const;
    int getCrossLrCursorPixmapIndex() const { return getCursorPixmapIndex(kDragFrequency); }
    int getCrossUpDownCursorPixmapIndex() const { return getCursorPixmapIndex(kDragGain); }
    int getUpDownCursorPixmapIndex() const { return getCursorPixmapIndex(kDragQ); }
    int getCrossCursorPixmapIndex() const { return getCursorPixmapIndex(kDragFrequencyAndGain); }
    QCursor widgetCursor() const { return m_cursor; }
    int cursorCell() const { return m_cursorCell; }

    // Interaction state.
    int activeBand() const { return m_activeBand; }
    bool isPressed() const { return m_pressed; }
    Drag_State dragState() const { return m_dragState; }

    // The double buffer.
    virtual void polish();
    virtual void repaintScreenPrimitive(QPainter& painter);

    // Hooks of the variants.
    virtual void drawBoostLine(QPainter& painter);
    virtual bool isDrawEqLine() const;
    virtual bool isDrawHandle(int band) const;
    virtual bool isSetTypeParameter();
    virtual bool isSetShaParameter(int band);
    virtual bool isSetQParameter(const QPoint& point);
    virtual bool isQCursor();
    virtual CSimpleNotifier* getGainIndex(int band) const = 0;
    virtual CSimpleNotifier* getFreqIndex(int band) const = 0;
    virtual CSimpleNotifier* getQIndex(int band) const = 0;
    virtual QList<CSimpleNotifier*> getSimpleList() const = 0;
    virtual void setGain(unsigned char value, EQBand band) = 0;
    virtual void setQ(unsigned char value, EQBand band) = 0;
    virtual void setLinesColor() = 0;
    virtual void setBandDefaultParameter() = 0;

    QSize sizeHint() const override;

    QPixmap pixmap() const { return m_pixmap; }
    void setPixmap(const QPixmap& pixmap) { m_pixmap = pixmap; }
    QPixmap handleImage() const { return m_handleImage; }
    void setHandleImage(const QPixmap& image) { m_handleImage = image; }
    int nHandleImages() const { return m_handleImages; }
    void setnHandleImages(int count) { m_handleImages = count; }
    QPixmap crossLrCursorPixmap() const { return m_crossLr; }
    void setCrossLrCursorPixmap(const QPixmap& strip) { m_crossLr = strip; }
    QPixmap crossUpDownCursorPixmap() const { return m_crossUpDown; }
    void setCrossUpDownCursorPixmap(const QPixmap& strip) { m_crossUpDown = strip; }
    QPixmap upDownCursorPixmap() const { return m_upDown; }
    void setUpDownCursorPixmap(const QPixmap& strip) { m_upDown = strip; }
    QPixmap crossCursorPixmap() const { return m_cross; }
    void setCrossCursorPixmap(const QPixmap& strip) { m_cross = strip; }
    int crossLrCursorPixmapCount() const { return m_crossLrCount; }
    void setCrossLrCursorPixmapCount(int count) { m_crossLrCount = count; }
    int crossUpDownCursorPixmapCount() const { return m_crossUpDownCount; }
    void setCrossUpDownCursorPixmapCount(int count) { m_crossUpDownCount = count; }
    int upDownCursorPixmapCount() const { return m_upDownCount; }
    void setUpDownCursorPixmapCount(int count) { m_upDownCount = count; }
    int crossCursorPixmapCount() const { return m_crossCount; }
    void setCrossCursorPixmapCount(int count) { m_crossCount = count; }
    int bandCount() const { return m_bandCount; }
    void setBandCount(int count) { m_bandCount = count; }
    int gainMin() const { return m_gainMin; }
    void setGainMin(int value) { m_gainMin = value; }
    int gainMax() const { return m_gainMax; }
    void setGainMax(int value) { m_gainMax = value; }
    int realgainMin() const { return m_realGainMin; }
    void setRealgainMin(int value) { m_realGainMin = value; }
    int realgainMax() const { return m_realGainMax; }
    void setRealgainMax(int value) { m_realGainMax = value; }
    QRect graphArea() const { return m_graphArea; }
    void setGraphArea(const QRect& area) { m_graphArea = area; }
    double ratioValue() const { return m_ratio; }
    void setRatioValue(double ratio) { m_ratio = ratio; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void memapiChangeEvent(int value);
    void forceUpdateRecalc();

signals:
    void requestUpdateRecalc();
    void mouseOnHandle(int band);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // The band count of the EQ data (0 without data): the bands that exist in the band table.
    int dataBandCount() const;
    // The band's record in the EQ data; null when the band does not exist.
    SEqBand* bandRecord(int band) const;
    // A notifier the widget may read and write: non-null and bound to a complete address.
    bool usable(const CSimpleNotifier* notifier) const;
    int readNotifier(const CSimpleNotifier* notifier) const;
    void writeNotifier(CSimpleNotifier* notifier, int value);
    int notifierDefault(const CSimpleNotifier* notifier) const;
    // The parameter's minimum and maximum: 0 for a notifier that is not usable.
    int notifierMin(const CSimpleNotifier* notifier) const;
    int notifierMax(const CSimpleNotifier* notifier) const;
    bool ready() const;
    // The gain default of a band: 0 without a gain notifier.
    int gainDefault(int band) const;
    void redraw();
    void setAddressListText(const QString& text) { m_addressList = text; }
    void setArrowCursor() { m_cursor = QCursor(Qt::ArrowCursor); }

private:
    // The first band whose handle rectangle holds the point, else -1.
    int bandAt(const QPoint& point) const;
    // The handle's position of a band, from its current frequency and gain.
    QPoint handlePosition(int band) const;
    // Puts the widget's cursor up as the application's override cursor (restoring the one before).
    void applyOverrideCursor(bool onlyWhenDifferent);
    bool validLength() const;
    void computeAndDraw(SEqData* data, const QColor& colour, QPainter& painter);

    QString m_addressList;
    QPixmap m_pixmap;
    QPixmap m_handleImage;
    int m_handleImages = 1;
    QPixmap m_crossLr;
    QPixmap m_crossUpDown;
    QPixmap m_upDown;
    QPixmap m_cross;
    int m_crossLrCount = 0;
    int m_crossUpDownCount = 0;
    int m_upDownCount = 0;
    int m_crossCount = 0;
    int m_bandCount = 0;
    int m_gainMin = 0;
    int m_gainMax = 0;
    int m_realGainMin = 0;
    int m_realGainMax = 0;
    QRect m_graphArea;
    double m_ratio = 1.0;

    SEqData* m_eqData = nullptr;
    SEqData* m_tempEqData = nullptr;
    QList<QColor> m_onColors;
    QList<QColor> m_offColors;
    QList<QRect> m_handleRects;
    QList<CSimpleNotifier*> m_simpleList;
    int m_activeBand = -1;
    int m_spotlight = -1;
    bool m_pressed = false;
    QPoint m_pressPoint{-1, -1};
    QPoint m_grabOffset{-100, -100};
    bool m_firstMovePending = false;
    bool m_shiftAtPress = false;
    bool m_optionAtPress = false;
    Drag_State m_dragState = kDragFrequencyAndGain;
    int m_qAtPress = 0;
    int m_qReference = 0;
    QCursor m_cursor{Qt::ArrowCursor};
    int m_cursorCell = 0;
    bool m_recalcPending = false;
};

// Frees EQ data made by CEqCurve::init: its response values, response, band table and the data itself.
WIDGETS_EXPORT void freeEqData(SEqData* data);
