#pragma once

#include <QColor>
#include <QList>
#include <QPolygon>

#include <array>

#include "widgets/GraphEdit.h"
#include "widgets/widgets_export.h"

namespace NS_Widgets
{
class CWidgetTimer;
}

// The LFO graph: a few cycles of the LFO wave under an amplitude envelope of delay, fade in, hold and fade
// out, whose handles edit those times (handle i bound on x to the i-th address of namedAddress). The wave
// itself is not bound: the page tells the graph the wave kind, phase, speed, play mode and, for the user
// wave, the step values, step count and slope through the slots.
//
// With three or four handles, a hold at its maximum (hold forever) drops the fade-out handle and the wave
// runs to the right edge; below the maximum the fourth handle comes back. Step values from userValues are
// repainted once per 10 ms however many arrive. GUI thread only.
class WIDGETS_EXPORT CCommonLFO : public CGraphEdit
{
    Q_OBJECT
    Q_PROPERTY(HANDLEMODE handleCount READ handleCount WRITE setHandleCount)
    Q_PROPERTY(QColor lfoLineColor READ lfoLineColor WRITE setLfoLineColor)

public:
    enum HANDLEMODE
    {
        k2Handle = 2,
        k3Handle = 3,
        k4Handle = 4
    };
    Q_ENUM(HANDLEMODE)

    // The wave kinds: the tables 0 .. 11, 13 and 14, and 12 the user wave built from the step values.
    enum WaveKind
    {
        kTriangle = 0,
        kTriangleHalf,
        kSawUp,
        kSawDown,
        kSquare14,
        kSquare13,
        kSquare,
        kSquare23,
        kSquare34,
        kTrapezoid,
        kRandom1,
        kRandom2,
        kUser,
        kElementSaw,
        kElementTriangle,
        kFlat // no table: a flat line at the centre
    };

    using Wave = std::array<int, 256>;

    static const QColor defaultLfoLineColor;
    static const QString holdString;
    static constexpr int kHalfHeight = 20;
    static constexpr int kUserUpdateDelay = 10;

    explicit CCommonLFO(QWidget* parent = nullptr, const char* name = nullptr);
    ~CCommonLFO() override;

    HANDLEMODE handleCount() const { return m_handleCount; }
    // Stores the number; the handles follow at the next polish or InitGraph.
    void setHandleCount(HANDLEMODE count) { m_handleCount = count; }
    QColor lfoLineColor() const { return m_lfoLineColor; }
    void setLfoLineColor(const QColor& colour) { m_lfoLineColor = colour; }

    // Builds n handles, one per address while there are addresses, and reads their values.
    void InitGraph(HANDLEMODE n);
    int getHeightCenter() const { return graphHeight() / 2; }
    double getGraphYLengthHalf() const { return 20.0; }

    // The table of a wave kind (the user table for 12); null outside the tables.
    static const Wave* waveTable(int kind);
    // The user table from the current step count, slope and values.
    Wave createUserTable() const;
    // The samples drawn, from the table and the phase offset.
    Wave waveSamples() const;
    // The wave as drawn: the raw wave with the envelope of the handles applied.
    QPolygon waveLine();
    // The raw wave before the envelope.
    QPolygon rawWave();

    int waveKind() const { return m_kind; }
    int phaseOffset() const { return m_phase; }
    float interval() const { return m_interval; }
    int userStepCount() const { return m_userSteps; }
    int userSlope() const { return m_userSlope; }
    const std::array<int, 16>& userLevels() const { return m_user; }
    int playMode() const { return m_playMode; }
    int tempoIndex() const { return m_tempoIndex; }
    bool updatePending() const { return m_pending; }

    void polish() override;
    void checkHandleValue() override;
    void UpdatePoints(PointList& list) override;
    void DrawLines(QPainter& painter, PointList& list) override;
    // The notifier of the hovered handle, else of the dragged one.
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    static bool isRandomWave(int kind) { return kind == kRandom1 || kind == kRandom2; }
    static bool isSQUWave(int kind) { return kind >= kSquare14 && kind <= kSquare34; }
    static int isFirstLast(int kind)
    {
        return kind == kTriangle || kind == kTriangleHalf || kind == kTrapezoid ? 0 : 255;
    }
    static int refNextArrayNo(int i) { return i >= 255 ? 0 : i + 1; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void changeWave(int wave);
    void changeInterval(int interval);
    void changePhase(int phase);
    void changePlaymode(int mode);
    void userValues(QList<int>& values);
    void userSlope(int slope);
    void userStep(int step);
    void graphUpdate();
    void changeSpeed(bool tempo);
    void changeTempoSpeed(int index);

protected:
    void createValueText(const GraphPoint& point, QString& text) override;
    QRect valueTextRect(const GraphPoint& point, QSize text) const override;

private:
    void pointCalculation(QPolygon& polygon, int x, int sample) const;
    bool isExtreme(int sample) const;
    void calculationGraphDraw(const QPolygon& raw, const PointList& handles, QPolygon& out) const;
    PointList envelopeHandles() const;

    int m_kind = kFlat;
    int m_phase = 0;
    int m_userSteps = 0;
    int m_userSlope = 0;
    HANDLEMODE m_handleCount = k4Handle;
    QColor m_lfoLineColor = defaultLfoLineColor;
    float m_interval = 1.0f;
    std::array<int, 16> m_user{};
    int m_playMode = 0;
    int m_tempoIndex = 0;
    bool m_pending = false;
    // While a reset rewrites the times, the handles stay as they are until every default is written.
    bool m_holdCheckSuspended = false;
    NS_Widgets::CWidgetTimer* m_timer = nullptr;
};
