#pragma once
// The strips and select buttons of the large mixer stand-ins, and the right-click filters those mixers put on
// them as the real mixers do: the audio-input strip (audio-input filter), the voice strip (voice filter, its
// strip as bar frame), the common frame (multi filter, the frame as bar frame) and the select buttons (one
// button filter on the audio-input or voice buttons, another on the common one). A select button selects its
// audio-input part or the multi common in the window when clicked. GUI thread only.

#include <QFrame>

class CVoiceMixerStandIn;
class CADzNetMixerStandIn;
class MainEditorIEditorExtensions;

// The audio-input strip of the large audio-input mixer: its index (only 0 is used) in "partNumber".
class MixerADzNetLBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int partNumber READ part)

public:
    MixerADzNetLBar(QWidget* parent, int index);
    void setPart(int index);
    int part() const { return m_index; }

private:
    int m_index = 0;
};

namespace StandInStrips
{

// Each builds the mixer's strips, common frame and select buttons and installs the mixer's filters (created
// with the window as target and the mixer as parent); without a window the filters are made but act on
// nothing.
void buildVoiceMixer(CVoiceMixerStandIn* mixer, MainEditorIEditorExtensions* window);
void buildADzNetMixer(CADzNetMixerStandIn* mixer, MainEditorIEditorExtensions* window);

} // namespace StandInStrips
