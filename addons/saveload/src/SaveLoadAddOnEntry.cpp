// The one export of libvst_tarnlow_saveload_addon.
#include "saveloadaddon/SaveLoadAddOn.h"

extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* r7q_factory()
{
    return new SaveLoadAddOn;
}
