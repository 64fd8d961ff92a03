#pragma once
// Stand-in of the mixer not built yet: the wide part mixer (the other mixers are the real ones of mixer/).
// The window gives it its geometry; stretch switches its content between wide and narrow.

#include <QMap>

#include "mixer/MixerFamily.h"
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

// The part mixers: sixteen part strips and the multi common strip.
class CPartMixerStandIn : public CMixerStandIn
{
    Q_OBJECT

public:
    CPartMixerStandIn(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label, bool wide);

    void setPart(int part);
    void setMultiCommon();
    void voiceCompareMode(bool on);
    void updateNoteOn(int part, bool on);
    void noteStatusClear(int part);
    void voiceLibraryOpen(int part, bool open);
    void multiLibraryOpen(bool open);

    // The checked select button: 0 to 15 a part, -1 the common one.
    int checkedPart() const { return m_checkedPart; }
    // The library markers shown.
    bool voiceLibraryMarker(int part) const { return m_voiceMarkers.value(part, false); }
    bool multiLibraryMarker() const { return m_multiMarker; }

    QPushButton* buttonMuteAll = nullptr;
    QPushButton* selectADzNet = nullptr;

private:
    int m_checkedPart = -1;
    QMap<int, bool> m_voiceMarkers;
    bool m_multiMarker = false;
};

class MixerPartL : public CPartMixerStandIn
{
    Q_OBJECT

public:
    MixerPartL(QWidget* parent, MainEditorIEditorExtensions* window);
};
