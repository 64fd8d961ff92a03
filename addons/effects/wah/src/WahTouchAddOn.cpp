// The add-on object of libvst_tarnlow_pvxWahTouch_addon.
#include "effectaddon/PvxEffectAddOn.h"
#include "effectaddon/PvxEffectBindings.h"
#include "pvxwah/PvxWahEditors.h"

// Defines the touch wah's add-on object: its class id, name and entry count, and a createEntry
// that builds each of the two entries as a PvxWahTouchEditor widget, the class passing itself to
// its base so the base can reach these static members.
class PvxWahTouchEditorAddOn final : public PvxEffectAddOn<PvxWahTouchEditorAddOn>
{
public:
    static J_GUID guid;
    static constexpr const char* kName = "PVX_Wah_Touch";
    static constexpr int kEntryCount = 2;
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn)
    {
        return PvxCreateMeterEntry<PvxWahTouchEditor>(entry, addOn);
    }
    PVX_EFFECT_ADDON_STATICS(PvxWahTouchEditorAddOn)
};

// The class id, 6FF672DD-60B1-4C8C-90DB-BB79C1A33738
J_GUID PvxWahTouchEditorAddOn::guid(0x6FF672DD, 0x60B1, 0x4C8C, 0x90, 0xDB, 0xBB, 0x79, 0xC1, 0xA3, 0x37,
                                    0x38);

PVX_EFFECT_ADDON_FACTORY(PvxWahTouchEditorAddOn)
