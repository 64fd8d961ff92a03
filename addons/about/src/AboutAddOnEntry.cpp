// The one export of libvst_tarnlow_about_addon.
#include "aboutaddon/AboutAddOn.h"

extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface* r7q_factory()
{
    return new aboutAddOn;
}
