// The one export of libvst_tarnlow_sync_addon.
#include "syncaddon/SyncInitAddOn.h"

extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* r7q_factory()
{
    return new SyncInitAddOn;
}
