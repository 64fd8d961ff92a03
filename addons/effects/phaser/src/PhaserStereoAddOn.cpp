// The add-on object of libvst_tarnlow_pvxPhaserStereo_addon.
#include "effectaddon/PvxChorusBlockEntries.h"
#include "effectaddon/PvxEffectAddOn.h"
#include "pvxphaser/PvxPhaserEditors.h"

// Gives the shared add-on template the stereo phaser's id, name, entry count and widget type. A
// request for an entry passes from the static createEntry to the chorus-block helper, instantiated
// for PvxPhaserStereoEditor, so the class needs no object state of its own.
class PvxPhaserStereoEditorAddOn final : public PvxEffectAddOn<PvxPhaserStereoEditorAddOn>
{
public:
    static J_GUID guid;
    static constexpr const char* kName = "PVX_Phaser_Stereo";
    static constexpr int kEntryCount = 3;
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn)
    {
        return PvxCreateChorusBlockEntry<PvxPhaserStereoEditor>(entry, addOn);
    }
    PVX_EFFECT_ADDON_STATICS(PvxPhaserStereoEditorAddOn)
};

// The class id, D577377B-3003-49BB-B0EC-5C01694FBDA7
J_GUID PvxPhaserStereoEditorAddOn::guid(0xD577377B, 0x3003, 0x49BB, 0xB0, 0xEC, 0x5C, 0x01, 0x69, 0x4F, 0xBD,
                                        0xA7);

PVX_EFFECT_ADDON_FACTORY(PvxPhaserStereoEditorAddOn)
