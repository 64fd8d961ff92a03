#pragma once
// The base of a mixer stand-in (every mixer of the window is the real one of mixer/ now): a labelled frame
// that records the family operations it receives. The window gives it its geometry; stretch records the
// layout.

#include <QMap>

#include "mixer/MixerFamily.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartS.h"
#include "standins/StandInPanel.h"

class QPushButton;

class CMixerStandIn : public CStandInPanel, public IMixerFamily
{
    Q_OBJECT

public:
    CMixerStandIn(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label, bool wide);

    QWidget* mixerWidget() override { return this; }
    void initialize(R7QIMemAPI* memApi) override { CStandInPanel::initialize(memApi); }

    void stretch(bool wide);
    void setFocusSelect();
    void multiCompareMode(bool on);
    void refresh();

    bool isStretched() const override { return m_stretched; }

protected:
    bool m_stretched = false;
};
