#include "mixer/MixerVoiceS.h"

MixerVoiceS::MixerVoiceS(QWidget* parent, MainEditorIEditorExtensions* window)
    : MixerVoiceBase(parent, window, false)
{
    setupUi(this);
    buildRows(rowsOf(*this, {backgroundOP, backgroundS}, {selectMultiOP, selectMultiS},
                     {selectVoiceOP, selectVoiceS}));
}
