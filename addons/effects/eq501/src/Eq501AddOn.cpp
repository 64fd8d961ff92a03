// The add-on object of libvst_tarnlow_pvxEq501_addon.
#include "effectaddon/PvxEffectAddOn.h"
#include "effectaddon/PvxEffectBindings.h"
#include "pvxeq501/PvxEq501Editor.h"

// Offers the equaliser as two entries that open the same editor widget. They differ in the
// extensions class and in the block constant, and these two must be changed together.
class PvxEq501EditorAddOn final : public PvxEffectAddOn<PvxEq501EditorAddOn>
{
public:
    static J_GUID guid;
    static constexpr const char* kName = "PVX_EQ501";
    // Matches cases 1 and 2 of createEntry; entries are numbered from 1, not 0.
    static constexpr int kEntryCount = 2;
    // 1 the voice insertion, 2 the A/D insertion; neither with meter.
    static QWidget* createEntry(int entry, IGenericEditorPluginInterface* addOn)
    {
        switch (entry)
        {
        case 1:
            return PvxCreateBinding<PvxInsertionEditorIEditorExtensions, PvxEq501Editor>(
                addOn, PvxEditor::kVoiceInsertion);
        case 2:
            return PvxCreateBinding<PvxAdInsertionEditorIEditorExtensions, PvxEq501Editor>(
                addOn, PvxEditor::kADInsertion);
        // Entry 0 and numbers above 2 yield no widget, so a caller must be ready for null.
        default:
            return nullptr;
        }
    }
    PVX_EFFECT_ADDON_STATICS(PvxEq501EditorAddOn)
};

// The class id, 6CF6426E-4B07-453C-AF0D-F36444049E2F
J_GUID PvxEq501EditorAddOn::guid(0x6CF6426E, 0x4B07, 0x453C, 0xAF, 0x0D, 0xF3, 0x64, 0x44, 0x04, 0x9E, 0x2F);

PVX_EFFECT_ADDON_FACTORY(PvxEq501EditorAddOn)
