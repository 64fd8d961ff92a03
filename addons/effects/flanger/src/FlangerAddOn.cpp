// The add-on object of libvst_tarnlow_pvxFlanger_addon.
#include "effectaddon/PvxChorusBlockEntries.h"
#include "effectaddon/PvxEffectAddOn.h"
#include "pvxflanger/PvxFlangerEditor.h"

// Passes itself to its base template, so the base can use the static name, entry count and
// createEntry without an instance.
class PvxFlangerEditorAddOn final : public PvxEffectAddOn<PvxFlangerEditorAddOn>
{
public:
    static J_GUID guid;
    static constexpr const char* kName = "PVX_Flanger";
    static constexpr int kEntryCount = 3;
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn)
    {
        // The entry number is handed on unchanged; only the editor type is specific to the
        // flanger.
        return PvxCreateChorusBlockEntry<PvxFlangerEditor>(entry, addOn);
    }
    PVX_EFFECT_ADDON_STATICS(PvxFlangerEditorAddOn)
};

// The class id, 0642D776-AA2E-4A3A-95D3-9F619A81186E
J_GUID PvxFlangerEditorAddOn::guid(0x0642D776, 0xAA2E, 0x4A3A, 0x95, 0xD3, 0x9F, 0x61, 0x9A, 0x81, 0x18,
                                   0x6E);

PVX_EFFECT_ADDON_FACTORY(PvxFlangerEditorAddOn)
