// The one export of libvst_tarnlow_mainEditor_addon.
#include "maineditor/MainEditorAddOn.h"

extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* r7q_factory()
{
    return new mainEditorAddOn;
}
