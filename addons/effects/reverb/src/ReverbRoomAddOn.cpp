// The add-on object of libvst_tarnlow_pvxReverbRoom_addon.
#include "effectaddon/PvxEffectAddOn.h"
#include "effectaddon/PvxEffectBindings.h"
#include "pvxreverb/PvxReverbEditors.h"

// Supplies the add-on base with its identity (guid, name, entry count) and the one step that
// differs between effects, the widget for an entry.
class PvxReverbRoomEditorAddOn final : public PvxEffectAddOn<PvxReverbRoomEditorAddOn>
{
public:
    // Declared here and defined below the class, because a non-inline static member needs one
    // definition outside it.
    static J_GUID guid;
    static constexpr const char* kName = "PVX_Reverb_Room";
    static constexpr int kEntryCount = 1;
    // The reverb block of the current multi, without meter.
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn)
    {
        // Entries count from 1, so with a count of 1 the numbers 0, 2 and -1 give nullptr.
        return entry == 1 ? PvxCreateBinding<PvxReverbEditorIEditorExtensions, PvxReverbRoomEditor>(
                                addOn, PvxEditor::kReverb)
                          : nullptr;
    }
    PVX_EFFECT_ADDON_STATICS(PvxReverbRoomEditorAddOn)
};

// The class id, FE6DE772-986C-4181-AEC5-9773AA39EA08
J_GUID PvxReverbRoomEditorAddOn::guid(0xFE6DE772, 0x986C, 0x4181, 0xAE, 0xC5, 0x97, 0x73, 0xAA, 0x39, 0xEA,
                                      0x08);

PVX_EFFECT_ADDON_FACTORY(PvxReverbRoomEditorAddOn)
