// The bundle's entry: its three exports, with the factory of the processor and the controller classes.

#include "vst3lite/PluginFactory.h"
#include "vstplugin/ModuleConstants.h"
#include "vstplugin/VstR7q.h"
#include "vstplugin/VstR7qController.h"

using Steinberg::CPluginFactory;
using Steinberg::FUID;
using Steinberg::IPluginFactory;
using Steinberg::PClassInfo;
using Steinberg::PClassInfo2;
using Steinberg::PFactoryInfo;
using VstR7qModule::kControllerName;
using VstR7qModule::kProcessorName;
using VstR7qModule::kProcessorSubCategories;
using VstR7qModule::kSdkVersion;
using VstR7qModule::kVendor;
using VstR7qModule::kVersion;
using VstR7qModule::Vstr7qControllerUid;
using VstR7qModule::Vstr7qUid;

bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}

VST3LITE_MODULE_ENTRY

VST3LITE_FACTORY_BEGIN(kVendor, "", "", PFactoryInfo::kNoFlags)
// The processor comes first: the standalone program takes the first class of its category.
VST3LITE_FACTORY_CLASS(Vstr7qUid, PClassInfo::kManyInstances, "Audio Module Class", kProcessorName, 2,
                       kProcessorSubCategories, "", kVersion, kSdkVersion, VstR7q::createInstance)
VST3LITE_FACTORY_CLASS(Vstr7qControllerUid, PClassInfo::kManyInstances, "Component Controller Class",
                       kControllerName, 0, "", "", kVersion, kSdkVersion, VstR7qController::createInstance)
VST3LITE_FACTORY_END
