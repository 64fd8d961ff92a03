/*
 * Joins the separately built parts of an effect editor and reports the size of the opened panel.
 * The wrapper is given the effect, storage and panel first; the effect then receives its tables,
 * meter buffer, MIDI event and core, and the panel opens last.
 */
#include "effectaddon/PvxEditorParts.h"

#include "effectframework/JEffect.h"
#include "effectframework/JGuiEditor.h"
#include "effectframeworkqt/JR7QWrapper.h"

void PvxAssembleEditor(JR7QWrapper& wrapper, JEffect* effect, JR7QParameterStorage* storage,
                       JGuiEditor* editor, const PvxEditorTables& tables,
                       const std::function<JPluginCore*()>& makeCore, long& width, long& height)
{
    storage->SetIndexInfoList(tables.indexList);
    storage->SetBitmapInfoList(tables.bitmapList);
    wrapper.SetEffect(effect);
    wrapper.SetParameterStorage(storage);
    wrapper.SetGuiEditor(editor);
    // The counts come in the opposite order to the pointers: programs first, then parameters.
    effect->DoSetParameterStorage(storage, tables.parameters.data(), tables.programs.data(),
                                  static_cast<long>(tables.programs.size()),
                                  static_cast<long>(tables.parameters.size()));
    effect->DoCreateVuBuffer(tables.meterChannels);
    effect->DoCreateMidiEvent();
    effect->DoSetPluginCore(makeCore());
    editor->DoOpen(kKVP_Point00);
    editor->GetSize(width, height);
}
