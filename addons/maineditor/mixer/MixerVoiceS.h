#pragma once
// MixerVoiceS: the narrow mixer of voice mode (805 x 522, shown 290 wide at first): the rows every voice
// mixer has (MixerVoiceBase.h), with the master level on the multi-common row and the voice's category and
// name, pan and level on the voice-part row.

#include "mixer/MixerVoiceBase.h"
#include "ui_MixerVoiceS.h"

class MixerVoiceS : public MixerVoiceBase, public Ui::MixerVoiceS
{
    Q_OBJECT

public:
    MixerVoiceS(QWidget* parent, MainEditorIEditorExtensions* editor);
};
