// The add-on object of libvst_tarnlow_pvxReverbHall_addon.
#include "effectaddon/PvxEffectAddOn.h"
#include "effectaddon/PvxEffectBindings.h"
#include "pvxreverb/PvxReverbEditors.h"

// Passing the class itself as the template argument gives the base compile-time access to the
// static members below.
class PvxReverbHallEditorAddOn final : public PvxEffectAddOn<PvxReverbHallEditorAddOn>
{
public:
    static J_GUID guid;
    static constexpr const char* kName = "PVX_Reverb_Hall";
    // Has to match createEntry, which answers entry 1 alone.
    static constexpr int kEntryCount = 1;
    // The reverb block of the current multi, without meter.
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn)
    {
        // Entries count from 1; any other number yields a null widget. The binding pairs the hall
        // editor with the reverb block.
        return entry == 1 ? PvxCreateBinding<PvxReverbEditorIEditorExtensions, PvxReverbHallEditor>(
                                addOn, PvxEditor::kReverb)
                          : nullptr;
    }
    PVX_EFFECT_ADDON_STATICS(PvxReverbHallEditorAddOn)
};

// The class id, B0C4803F-A6D3-4503-B7ED-5EA18B21EA4A
J_GUID PvxReverbHallEditorAddOn::guid(0xB0C4803F, 0xA6D3, 0x4503, 0xB7, 0xED, 0x5E, 0xA1, 0x8B, 0x21, 0xEA,
                                      0x4A);

PVX_EFFECT_ADDON_FACTORY(PvxReverbHallEditorAddOn)
