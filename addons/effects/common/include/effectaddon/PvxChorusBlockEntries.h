#pragma once
// The entries of the effects that the instrument runs on the insertion and the chorus blocks (the phasers
// and the flanger): 1 the voice insertion, 2 the chorus, 3 the A/D insertion, none with a meter.

#include "effectaddon/PvxEffectBindings.h"

template <class Widget> QWidget* PvxCreateChorusBlockEntry(int entry, IGenericEditorPluginInterface* addOn)
{
    switch (entry)
    {
    case 1:
        return PvxCreateBinding<PvxInsertionEditorIEditorExtensions, Widget>(addOn,
                                                                             PvxEditor::kVoiceInsertion);
    case 2:
        return PvxCreateBinding<PvxChorusEditorIEditorExtensions, Widget>(addOn, PvxEditor::kChorus);
    case 3:
        return PvxCreateBinding<PvxAdInsertionEditorIEditorExtensions, Widget>(addOn,
                                                                               PvxEditor::kADInsertion);
    default:
        return nullptr;
    }
}
