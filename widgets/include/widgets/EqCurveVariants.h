#pragma once

#include <QList>
#include <QString>

#include "widgets/EqCurve.h"
#include "widgets/widgets_export.h"

// The three EQ curves of the pages. Each decides which parameters a band has, how its namedAddress list is
// split into band notifiers, how a parameter value becomes a band value (gain: value x 100 - 6400, so 64 is
// 0 dB; Q: through the variant's conversion table) and which bands may be dragged in Q. Every list is looked
// up with its length checked: a list shorter than bandCount leaves the missing bands without notifiers (read
// as 0, never written). GUI thread only.

namespace NS_EqCurve
{

// Q codes of the master EQ's Q parameter (values 1 .. 120): the code whose Q is nearest value / 10. Values
// outside 1 .. 120 take the nearest end.
WIDGETS_EXPORT int masterQCode(int value);
// Q codes of the part and element EQs' Q parameter (values 0 .. 31, Q 0.7 to 10); clamped the same way.
WIDGETS_EXPORT int channelQCode(int value);
// A gain parameter value as a band gain in hundredths of a decibel.
inline int bandGain(int value)
{
    return value * 100 - 6400;
}

// The notifiers of a curve whose bands have a frequency and a gain and share one Q parameter: the list holds
// the Q address first, then frequency; gain per band. Every part gets a notifier, empty or not; a trailing
// single part belongs to no band.
class WIDGETS_EXPORT TSharedQNotifiers
{
public:
    struct Band
    {
        CSimpleNotifier* freq = nullptr;
        CSimpleNotifier* gain = nullptr;
    };

    // Forgets the current notifiers (they stay children of the widget) and makes the new ones; answers the
    // first part.
    QString set(CEqCurve* widget, const QString& text);
    // Deletes the current notifiers.
    void clear();
    const Band* band(int band) const;
    CSimpleNotifier* q() const { return m_q; }
    // The Q notifier, then frequency and gain of every band.
    QList<CSimpleNotifier*> all() const;
    int size() const { return static_cast<int>(m_bands.size()); }

private:
    QList<Band> m_bands;
    CSimpleNotifier* m_q = nullptr;
};

} // namespace NS_EqCurve

// The master EQ: five bands with frequency, gain, Q and shape each (namedAddress: gain; frequency; Q; shape
// per band, an empty part giving no notifier, a trailing incomplete group dropped). The first and last band
// are a low or high shelf (shape 0) or peaking (shape 1); the middle bands are peaking.
class WIDGETS_EXPORT CMasterEqCurve : public CEqCurve
{
    Q_OBJECT

public:
    struct SINMPE_NOTIFIER
    {
        CSimpleNotifier* freq = nullptr;
        CSimpleNotifier* gain = nullptr;
        CSimpleNotifier* q = nullptr;
        CSimpleNotifier* shape = nullptr;
    };

    CMasterEqCurve(QWidget* parent = nullptr, const char* name = nullptr);
    ~CMasterEqCurve() override;

    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    CSimpleNotifier* getGainIndex(int band) const override;
    CSimpleNotifier* getFreqIndex(int band) const override;
    CSimpleNotifier* getQIndex(int band) const override;
    CSimpleNotifier* getShaIndex(int band) const;
    QList<CSimpleNotifier*> getSimpleList() const override;
    // The shape of band 0 or 4; 0 for other bands, without a memory API or a shape notifier.
    int getShaParameter(int band) const;
    // Shape 0 or 1 of band 0 (low shelf or peaking) or 4 (high shelf or peaking).
    void setShape(unsigned char shape, EQBand band);
    void setGain(unsigned char value, EQBand band) override;
    void setQ(unsigned char value, EQBand band) override;
    void setLinesColor() override;
    void setBandDefaultParameter() override;
    bool isSetShaParameter(int band) override;
    bool isSetQParameter(const QPoint& point) override;
    bool isQCursor() override;
    void polish() override;
    int bandRecordCount() const { return static_cast<int>(m_records.size()); }

public slots:
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }

private:
    const SINMPE_NOTIFIER* record(int band) const;
    // Band 0 or 4 of the curve with a shape notifier whose shape is peaking.
    bool peakingEnd(int band) const;
    bool middle(int band) const;

    QList<SINMPE_NOTIFIER> m_records;
};

// A 3-band EQ: a low shelf, a peaking middle band (the only one with a Q) and a high shelf.
class WIDGETS_EXPORT C3BandEqCurve : public CEqCurve
{
    Q_OBJECT

public:
    C3BandEqCurve(QWidget* parent = nullptr, const char* name = nullptr);
    ~C3BandEqCurve() override;

    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    CSimpleNotifier* getGainIndex(int band) const override;
    CSimpleNotifier* getFreqIndex(int band) const override;
    CSimpleNotifier* getQIndex(int band) const override;
    QList<CSimpleNotifier*> getSimpleList() const override;
    void setGain(unsigned char value, EQBand band) override;
    void setQ(unsigned char value, EQBand band) override;
    void setLinesColor() override;
    void setBandDefaultParameter() override;
    void polish() override;

public slots:
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }

private:
    NS_EqCurve::TSharedQNotifiers m_notifiers;
};

// The element EQ: two bands sharing one Q, shaped by a type value the page gives: 0 two shelves, 1 one
// peaking band, 2 to 4 a flat boost line of 16, 32 or 48 gain steps, 5 a flat line, anything else nothing.
class WIDGETS_EXPORT C2BandEqCurve : public CEqCurve
{
    Q_OBJECT

public:
    C2BandEqCurve(QWidget* parent = nullptr, const char* name = nullptr);
    ~C2BandEqCurve() override;

    QList<IMemAPI::TSingleAddress*> getAddressList() override;

    CSimpleNotifier* getGainIndex(int band) const override;
    CSimpleNotifier* getFreqIndex(int band) const override;
    CSimpleNotifier* getQIndex(int band) const override;
    QList<CSimpleNotifier*> getSimpleList() const override;
    int getFreqMinParameter(int band) const override;
    int getFreqMaxParameter(int band) const override;
    void setGain(unsigned char value, EQBand band) override;
    void setQ(unsigned char value, EQBand band) override;
    void setLinesColor() override;
    void setBandDefaultParameter() override;
    bool isSetTypeParameter() override;
    bool isDrawEqLine() const override;
    bool isDrawHandle(int band) const override;
    bool isSetQParameter(const QPoint& point) override;
    bool isQCursor() override;
    void drawBoostLine(QPainter& painter) override;
    void polish() override;

    int getTypeParameter() const { return m_type; }
    // Sets the band types and on flags for a type value (the stored one is left alone).
    void setType(unsigned char type);
    // With on, band 0's frequency range for dragging and the cursor cells becomes minimum .. maximum; with
    // off the parameter's own range applies again.
    void setCustomMinMax(bool on, int minimum, int maximum);

public slots:
    void setNamedAddress(const QString& text) override;
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    void setTypeParameter(int type);

private:
    NS_EqCurve::TSharedQNotifiers m_notifiers;
    int m_type = 0;
    bool m_customRange = false;
    int m_customMaximum = 0;
    int m_customMinimum = 0;
};
