#pragma once
// Stand-ins of the mixers not built yet: the wide voice mixer and the wide audio-input mixer (the small
// mixers and the wide part mixer are the real ones of mixer/). The window gives them their geometry; stretch
// switches their content between wide and narrow.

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
