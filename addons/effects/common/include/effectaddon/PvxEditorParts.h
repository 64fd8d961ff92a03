#pragma once
// How every modelled-effect editor widget (effectframeworkqt/PvxEditor.h) puts together the effect, the
// parameter storage and the GUI editor it has just made.

#include <functional>
#include <vector>

#include "effectframework/JParameterStorage.h"
#include "effectframeworkqt/JR7QParameterStorage.h"

class JEffect;
class JGuiEditor;
class JPluginCore;
class JR7QWrapper;

// What a widget loads into its new parts: the storage's slot and picture lists, the effect's parameter and
// program definitions (PvxEffectTables.h: PvxParameterDefines, PvxBankDefines) and the channels of its VU
// buffer (0 none).
struct PvxEditorTables
{
    const KVP_R7QIndexInfo* indexList = nullptr;
    const KVP_R7QBitmapInfo* bitmapList = nullptr;
    std::vector<KVP_ParameterDefine> parameters;
    std::vector<KVP_BankDefine> programs;
    long meterChannels = 0;
};

// In the order every effect widget does it: the storage takes the lists; the wrapper takes the effect, the
// storage and the GUI editor; the effect takes the storage with the definitions, its VU buffer, its MIDI
// event and the core makeCore makes then; the GUI editor opens at (0, 0) and answers its size.
void PvxAssembleEditor(JR7QWrapper& wrapper, JEffect* effect, JR7QParameterStorage* storage,
                       JGuiEditor* editor, const PvxEditorTables& tables,
                       const std::function<JPluginCore*()>& makeCore, long& width, long& height);
