// The add-on object of libvst_tarnlow_pvxWahAuto_addon.
#include "effectaddon/PvxEffectAddOn.h"
#include "effectaddon/PvxEffectBindings.h"
#include "pvxwah/PvxWahEditors.h"

// The class passes itself to its base template, which can thus reach the id, name, entry count and
// createEntry without virtual calls.
class PvxWahAutoEditorAddOn final : public PvxEffectAddOn<PvxWahAutoEditorAddOn>
{
public:
    static J_GUID guid;
    static constexpr const char* kName = "PVX_Wah_Auto";
    static constexpr int kEntryCount = 2;
    // The entry number goes on unchanged; this add-on only fixes the widget type to
    // PvxWahAutoEditor.
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn)
    {
        return PvxCreateMeterEntry<PvxWahAutoEditor>(entry, addOn);
    }
    PVX_EFFECT_ADDON_STATICS(PvxWahAutoEditorAddOn)
};

// The class id, 92CFD0B7-155C-4524-8EBC-0384BCA441A8
J_GUID PvxWahAutoEditorAddOn::guid(0x92CFD0B7, 0x155C, 0x4524, 0x8E, 0xBC, 0x03, 0x84, 0xBC, 0xA4, 0x41,
                                   0xA8);

PVX_EFFECT_ADDON_FACTORY(PvxWahAutoEditorAddOn)
