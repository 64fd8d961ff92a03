// The assistant bundle's entry: its three exports, with the factory of the service and the getter classes.

#include "vst3lite/PluginFactory.h"
#include "vstassistant/VSTEditorHelper.h"

using Steinberg::CPluginFactory;
using Steinberg::FUID;
using Steinberg::IPluginFactory;
using Steinberg::kServiceCategory;
using Steinberg::kServiceClassUID;
using Steinberg::kServiceGetter_Category;
using Steinberg::kServiceGetter_ClassName;
using Steinberg::kServiceGetterClassUID;
using Steinberg::PClassInfo2;
using Steinberg::PFactoryInfo;

// Nothing is set up at module load: the server library is opened later, by the service's
// RegisterPlugin, so loading the bundle creates no server.
bool InitModule()
{
    return true;
}

// Nothing to undo: the service closes the server library in its own terminate.
bool DeinitModule()
{
    return true;
}

// The service is listed first and the getter second; the factory test reads the two classes by
// that index.
VST3LITE_MODULE_ENTRY

VST3LITE_FACTORY_BEGIN("Korvel Corporation", "", "", PFactoryInfo::kNoFlags)
VST3LITE_FACTORY_CLASS(kServiceClassUID, 1, kServiceCategory,
                       "Korvel Tarnlow A / Tarnlow B Editor VST Assistant", 0, "", "", "1.6.6", "",
                       VSTEditorHelper_SKI::createInstance)
VST3LITE_FACTORY_CLASS(kServiceGetterClassUID, 1, kServiceGetter_Category, kServiceGetter_ClassName, 0, "",
                       "", "", "", CServiceGetter::createInstance)
VST3LITE_FACTORY_END
