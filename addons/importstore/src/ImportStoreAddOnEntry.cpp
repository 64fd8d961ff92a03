// The one export of libvst_tarnlow_import_store_addon.
#include "importstore/ImportStoreAddOn.h"

extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* r7q_factory()
{
    return new ImportStoreAddOn;
}
