#pragma once
// The host assistant's interfaces and classes: a plug-in asks the host to create the getter class (by its id
// as text, attribute "UID"), takes the service from it, and registers; the service then hands the plug-in its
// editor server through IExternalPlugin.

#include "vst3lite/FUnknown.h"

// The editor server's connection interface, declared by the server's public headers.
class VstIEditorConnect;

class IExternalPlugin;

class IExtensionVSTService : public Steinberg::FUnknown
{
public:
    // 1: kResultOk when the server was lent (setPluginInfo called), kResultFalse otherwise.
    virtual Steinberg::tresult PLUGIN_API RegisterPlugin(IExternalPlugin* plugin) = 0;
    virtual Steinberg::tresult PLUGIN_API UnregisterPlugin(IExternalPlugin* plugin) = 0; // 2
    // 3: 1 while the server is free, 0 while a plug-in holds it.
    virtual Steinberg::int32 PLUGIN_API IsUsingInstance() = 0;

    static constexpr Steinberg::FUID iid{0x1EDCD042, 0xBBFB433C, 0xA7AE5FA2, 0x43E51AF3};
};

class IExtensionVSTServiceGetter : public Steinberg::FUnknown
{
public:
    // 1: the process's service, or null; no reference is added.
    virtual IExtensionVSTService* PLUGIN_API GetExtensionVSTService() = 0;

    static constexpr Steinberg::FUID iid{0x2758ADE5, 0x29814F68, 0xB7CC7A65, 0xD8DAC9DF};
};

// Implemented by the plug-in's controller.
class IExternalPlugin : public Steinberg::FUnknown
{
public:
    // 1 (table slot 3): the lent server and the handle of its library.
    virtual Steinberg::tresult PLUGIN_API setPluginInfo(VstIEditorConnect* server, void* libraryHandle) = 0;

    static constexpr Steinberg::FUID iid{0x6F2BFACA, 0xD6FA42DE, 0xACA3F73F, 0x6B317EB2};
};

namespace Steinberg
{

// The assistant's two classes.
constexpr FUID kServiceClassUID{0x60EB0A43, 0xDC8741A2, 0x84B3C249, 0xCAED3C0F};
constexpr FUID kServiceGetterClassUID{0x424D96E1, 0xB8B44843, 0xB2B44792, 0x4189471A};
constexpr const char8* kServiceCategory = "Service";
constexpr const char8* kServiceGetter_Category = "--------";
constexpr const char8* kServiceGetter_ClassName = "Korvel Stagelink";
// The attribute by which a host's component factory finds the getter class.
constexpr const char8* kServiceGetterAttribute = "UID";

} // namespace Steinberg
