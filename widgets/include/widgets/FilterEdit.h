#pragma once

#include <QtGlobal>

#include <vector>

#include "widgets/GraphEdit.h"
#include "widgets/widgets_export.h"

// The gains of a filter response, one per pixel: dB x 512, over frequency steps first .. last (a step is
// 5/128 of an octave).
struct WIDGETS_EXPORT T_GAINGRAPH_AREA_R7Q
{
    std::vector<qint32> gains;
    qint16 first = -2;
    qint16 last = 258;

    int count() const { return static_cast<int>(gains.size()); }
};

// The filter graph of an element: the magnitude response of the current filter type, cutoff, resonance and
// distance (the spacing of the dual filters' second cutoff), with a cutoff-and-resonance handle and, for the
// dual types, a distance handle. namedAddress gives resonance; cutoff; distance. The page calls setType with
// the filter-type parameter. Each filter type is modelled with digital state-variable sections whose transfer
// functions are evaluated at every pixel of a logarithmic frequency axis; 120 dB span the graph's height,
// 0 dB on its centre line. Set graphRect: the curve is clipped to a rectangle of its size at the origin.
// GUI thread only.
class WIDGETS_EXPORT CFilterEdit : public CGraphEdit
{
    Q_OBJECT
    Q_PROPERTY(QString graphCalculateAddress READ graphCalculateAddress WRITE setGraphCalculateAddress)

public:
    enum EFilterType
    {
        kLpf24D = 0,
        kLpf24A,
        kLpf18,
        kLpf18S,
        kLpf12,
        kLpf6,
        kHpf24D,
        kHpf12A,
        kBpf12D,
        kBpfw,
        kBpf6,
        kBef12,
        kBef6,
        kDualLPF,
        kDualHPF,
        kDualBPF,
        kDualBEF,
        kLpf12_Bpf6,
        kThru
    };

    // The values setReso, setFreq and setDistance re-read.
    enum CALCULATE_VALUE
    {
        kResonance = 0,
        kCutoff = 1,
        kDistance = 2
    };

    explicit CFilterEdit(QWidget* parent = nullptr, const char* name = nullptr);
    ~CFilterEdit() override;

    // The name of a type id ("Lpf24D" ... "Thru"); empty for ids outside the table.
    static QString typeName(int id);
    // The response of a filter into every element of the area; ids outside the table give 0 dB.
    static void Calc_EQGain_R7Q(T_GAINGRAPH_AREA_R7Q& area, int type, int cutoff, int resonance,
                                int distance);
    // The first and second cutoff in Hz as the response uses them.
    static double firstCutoff(int type, int cutoff, int resonance);
    static double secondCutoff(int type, int cutoff, int resonance, int distance);
    // The damping of a resonance.
    static double damping(int resonance);

    int type() const { return m_type; }
    int cutoff() const { return m_cutoff; }
    int resonance() const { return m_resonance; }
    int distance() const { return m_distance; }
    const T_GAINGRAPH_AREA_R7Q* gainArea() const { return m_area.gains.empty() ? nullptr : &m_area; }
    QString graphCalculateAddress() const { return m_calculateAddress; }
    void setGraphCalculateAddress(const QString& address) { m_calculateAddress = address; }

    void getCalcValue(CALCULATE_VALUE which);
    // Computes the response and draws it as a polyline (nothing before polish).
    void draw(QPainter& painter);

    void polish() override;
    void UpdatePoints(PointList& list) override;
    void DrawLines(QPainter& painter, PointList& list) override;
    // The base's look; a type without handles ("Thru", unknown ids) still draws its flat curve.
    void repaintScreenPrimitive(QPainter& painter) override;
    // The hovered handle's parameters, else the dragged one's: cutoff and resonance, or distance.
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

public slots:
    void setType(int type);
    void setFreq(int cutoff);
    void setReso(int resonance);
    void setDistance(int distance);
    void setNamedAddress(const QString& text) override;

private:
    CSimpleNotifier* notifierAt(int index) const;

    int m_type = 0;
    quint16 m_cutoff = 0;
    quint8 m_resonance = 0;
    quint8 m_distance = 0;
    T_GAINGRAPH_AREA_R7Q m_area;
    bool m_polished = false;
    QString m_calculateAddress;
};
