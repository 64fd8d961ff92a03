#pragma once
// Stand-ins of the mixers not built yet: the wide part mixer, the wide voice mixer and the wide audio-input
// mixer (the small mixers are the real ones of mixer/). The window gives them their geometry; stretch
// switches their content between wide and narrow.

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

// The voice mixers: the one part of voice mode.
class CVoiceMixerStandIn : public CMixerStandIn
{
    Q_OBJECT

public:
    CVoiceMixerStandIn(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label, bool wide);

    void setVoicePart();
    void setMultiCommon();
    void voiceCompareMode(bool on);
    void updateNoteOn(bool on);
    void noteStatusClear();
    void voiceLibraryOpen(bool open);

    bool voiceLibraryMarker() const { return m_voiceMarker; }

    QPushButton* selectADzNet = nullptr;

private:
    bool m_voiceMarker = false;
};

class MixerVoiceL : public CVoiceMixerStandIn
{
    Q_OBJECT

public:
    MixerVoiceL(QWidget* parent, MainEditorIEditorExtensions* window);
};

// The audio-input mixers.
class CADzNetMixerStandIn : public CMixerStandIn
{
    Q_OBJECT

public:
    CADzNetMixerStandIn(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label,
                        bool wide);

    void setPart(int part);
    void setMultiCommon();
    void voiceMode(bool on);

    QPushButton* selectPart = nullptr;
};

class MixerADzNetL : public CADzNetMixerStandIn
{
    Q_OBJECT

public:
    MixerADzNetL(QWidget* parent, MainEditorIEditorExtensions* window);
};
