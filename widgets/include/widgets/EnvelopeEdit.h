#pragma once

#include <QPointer>

#include "widgets/GraphEdit.h"
#include "widgets/widgets_export.h"

// The envelope graph of an element: each handle binds a time on x and, where the segment has one, a level
// on y; the segments follow one another, and a fixed sustain stretch of 45 pixels separates decay 2 from the
// release.
//
// Types and their address lists (namedAddress, ";"-joined):
// - 0 and 3, pitch or filter: hold time, hold level, attack time, attack level, decay 1 time and level,
//   decay 2 time and level, release time and level; one handle per pair.
// - 1 and 2, amplitude: initial level, attack time and level, decay 1 time and level, decay 2 time and level,
//   release time, sustain time, then the half-damper switch. The switch gets a notifier of its own and
//   chooses between 1 (off: five handles) and 2 (on: a sixth, half-damper handle and a shaded triangle).
// - 4, drum amplitude: at least six addresses; handles on addresses 1, 3 and 4, and 5.
// Set envelopeType before namedAddress: only then is the last address taken as the half-damper switch.
// GUI thread only.
class WIDGETS_EXPORT CEnvelopeEdit : public CGraphEdit
{
    Q_OBJECT
    Q_PROPERTY(EnvType envelopeType READ envelopeType WRITE setEnvelopeType)
    Q_PROPERTY(int alpha READ alpha WRITE setAlpha)

public:
    enum EnvType
    {
        kPitchFilter = 0,
        kAmplitude = 1,
        kAmplitudeHalfDamper = 2,
        kPitchFilterDefault = 3,
        kDrumAmplitude = 4
    };
    Q_ENUM(EnvType)

    // The pixels a time spans at its maximum, and the sustain stretch.
    static constexpr int kPitchSegment = 50;
    static constexpr int kAmplitudeSegment = 62;
    static constexpr int kSustain = 45;

    explicit CEnvelopeEdit(QWidget* parent = nullptr, const char* name = nullptr);
    ~CEnvelopeEdit() override;

    EnvType envelopeType() const { return m_type; }
    // With a half-damper notifier, 1 and 2 both mean "as the switch says". Rebuilds when the type changes.
    void setEnvelopeType(EnvType type);
    int alpha() const { return m_alpha; }
    void setAlpha(int alpha) { m_alpha = alpha; }
    CSimpleNotifier* amplitudeKindNotifier() const { return m_kind; }

    // Rebuilds the handles for the type and reads their values.
    void readyGraph(EnvType type);
    void pitchFilterInitGraph();
    void amplitudeInitGraph();
    void drumAmplitudeInitGraph();

    void polish() override;
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

public slots:
    void setAmplituedKind(int kind);
    void setNamedAddress(const QString& text) override;
    void UpdatePoints(PointList& list) override;
    void DrawLines(QPainter& painter, PointList& list) override;

private:
    // A handle on notifiers x and y (-1: no parameter on that axis); nothing when a notifier is missing.
    bool addHandle(int x, int y);
    bool isAmplitude() const { return m_type == kAmplitude || m_type == kAmplitudeHalfDamper; }

    EnvType m_type = kPitchFilterDefault;
    int m_alpha = 0;
    QPointer<CSimpleNotifier> m_kind;
};
