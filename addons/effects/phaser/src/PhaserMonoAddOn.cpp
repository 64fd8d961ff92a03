// The add-on object of libvst_tarnlow_pvxPhaserMono_addon.
#include "effectaddon/PvxChorusBlockEntries.h"
#include "effectaddon/PvxEffectAddOn.h"
#include "pvxphaser/PvxPhaserEditors.h"

// Describes the mono phaser to the add-on base through static members only. The base takes this
// class as its own template argument, so it can reach the id, name, entry count and createEntry
// without virtual calls. createEntry leaves the choice for an entry number to the chorus-block
// helper, fixed here to PvxPhaserMonoEditor.
class PvxPhaserMonoEditorAddOn final : public PvxEffectAddOn<PvxPhaserMonoEditorAddOn>
{
public:
    static J_GUID guid;
    static constexpr const char* kName = "PVX_Phaser_Mono";
    static constexpr int kEntryCount = 3;
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn)
    {
        return PvxCreateChorusBlockEntry<PvxPhaserMonoEditor>(entry, addOn);
    }
    PVX_EFFECT_ADDON_STATICS(PvxPhaserMonoEditorAddOn)
};

// The class id, 0B6364F7-5001-444B-A9DD-8CC020E12A3B
J_GUID PvxPhaserMonoEditorAddOn::guid(0x0B6364F7, 0x5001, 0x444B, 0xA9, 0xDD, 0x8C, 0xC0, 0x20, 0xE1, 0x2A,
                                      0x3B);

PVX_EFFECT_ADDON_FACTORY(PvxPhaserMonoEditorAddOn)
