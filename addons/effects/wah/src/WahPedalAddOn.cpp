// The add-on object of libvst_tarnlow_pvxWahPedal_addon.
#include "effectaddon/PvxEffectAddOn.h"
#include "effectaddon/PvxEffectBindings.h"
#include "pvxwah/PvxWahEditors.h"

// Defines the pedal wah's add-on object: its class id, name and entry count, and a createEntry
// that builds each of the two entries as a PvxWahPedalEditor widget, the class passing itself to
// its base so the base can reach these static members.
class PvxWahPedalEditorAddOn final : public PvxEffectAddOn<PvxWahPedalEditorAddOn>
{
public:
    static J_GUID guid;
    static constexpr const char* kName = "PVX_Wah_Pedal";
    static constexpr int kEntryCount = 2;
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn)
    {
        return PvxCreateMeterEntry<PvxWahPedalEditor>(entry, addOn);
    }
    PVX_EFFECT_ADDON_STATICS(PvxWahPedalEditorAddOn)
};

// The class id, 6F3D7A35-134B-4086-93BA-5FB9E9C0B658
J_GUID PvxWahPedalEditorAddOn::guid(0x6F3D7A35, 0x134B, 0x4086, 0x93, 0xBA, 0x5F, 0xB9, 0xE9, 0xC0, 0xB6,
                                    0x58);

PVX_EFFECT_ADDON_FACTORY(PvxWahPedalEditorAddOn)
