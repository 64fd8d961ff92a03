/*
 * Builds the narrow voice mixer by giving the base both sets of row widgets once setupUi has
 * created them.
 */
#include "mixer/MixerVoiceS.h"
#include "widgets/Captions.h"

MixerVoiceS::MixerVoiceS(QWidget* parent, MainEditorIEditorExtensions* window)
    : MixerVoiceBase(parent, window, false)
{
    setupUi(this);
    buildRows(rowsOf(*this, {backgroundOP, backgroundS}, {selectMultiOP, selectMultiS},
                     {selectVoiceOP, selectVoiceS}));
    NS_Widgets::CCaptionLayer::install(this);
}
