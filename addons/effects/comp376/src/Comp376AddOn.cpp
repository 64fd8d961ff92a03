// The add-on object of libvst_tarnlow_pvxComp376_addon.
#include "effectaddon/PvxEffectAddOn.h"
#include "effectaddon/PvxEffectBindings.h"
#include "pvxcomp376/PvxComp376Editor.h"

// The class passes itself to its base template, which lets the base use these static members
// without virtual calls.
class PvxComp376EditorAddOn final : public PvxEffectAddOn<PvxComp376EditorAddOn>
{
public:
    static J_GUID guid;
    static constexpr const char* kName = "PVX_Comp376";
    // Stands beside createEntry and has to be kept in step with the entries that function can
    // serve.
    static constexpr int kEntryCount = 3;
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn)
    {
        // The entry number passes through unchanged, so PvxCreateMeterEntry decides what each
        // number yields.
        return PvxCreateMeterEntry<PvxComp376Editor>(entry, addOn);
    }
    PVX_EFFECT_ADDON_STATICS(PvxComp376EditorAddOn)
};

// The class id, 571AC43B-F1E4-483F-B516-3DBB619A467F
J_GUID PvxComp376EditorAddOn::guid(0x571AC43B, 0xF1E4, 0x483F, 0xB5, 0x16, 0x3D, 0xBB, 0x61, 0x9A, 0x46,
                                   0x7F);

PVX_EFFECT_ADDON_FACTORY(PvxComp376EditorAddOn)
