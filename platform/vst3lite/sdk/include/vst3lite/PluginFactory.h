#pragma once
// The module's factory: its information, its classes, and the macros that give a module its three exports.
//
// A module exports exactly GetPluginFactory, ModuleEntry(void*) and ModuleExit() (standing for the bundle
// entry and exit): the macros below define them with default visibility, and vst3lite_module() in CMake hides
// everything else. The first GetPluginFactory creates the factory and registers the classes; every later call
// adds a reference to the same factory; the module's pointer is cleared when the last reference goes.
// ModuleEntry runs the module's InitModule at its first call, ModuleExit runs DeinitModule at its last.
//
// Hosts call the three exports on their main thread. Text fields are fixed buffers: a longer text is cut and
// always terminated.

#include <vector>

#include "vst3lite/FObject.h"

namespace Steinberg
{

struct PFactoryInfo
{
    enum FactoryFlags : int32
    {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4
    };
    static constexpr int32 kNameSize = 64;
    static constexpr int32 kURLSize = 256;
    static constexpr int32 kEmailSize = 128;

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;

    PFactoryInfo(const char8* vendor, const char8* url, const char8* email, int32 flags);
    PFactoryInfo() : vendor{}, url{}, email{}, flags(0) {}
};

struct PClassInfo
{
    enum ClassCardinality : int32
    {
        kManyInstances = 0x7FFFFFFF
    };
    static constexpr int32 kCategorySize = 32;
    static constexpr int32 kNameSize = 64;

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];

    PClassInfo(const TUID cid, int32 cardinality, const char8* category, const char8* name);
    PClassInfo() : cid{}, cardinality(0), category{}, name{} {}
};

struct PClassInfo2
{
    static constexpr int32 kCategorySize = 32;
    static constexpr int32 kNameSize = 64;
    static constexpr int32 kSubCategoriesSize = 128;
    static constexpr int32 kVendorSize = 64;
    static constexpr int32 kVersionSize = 64;

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];

    PClassInfo2(const TUID cid, int32 cardinality, const char8* category, const char8* name,
                uint32 classFlags, const char8* subCategories, const char8* vendor, const char8* version,
                const char8* sdkVersion);
    PClassInfo2()
        : cid{}, cardinality(0), category{}, name{},
          classFlags(0), subCategories{}, vendor{}, version{}, sdkVersion{}
    {
    }
};

class IPluginFactory : public FUnknown
{
public:
    virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 PLUGIN_API countClasses() = 0;
    virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;
    // Creates an instance of class `cid` and answers it as interface `iid` (16-byte ids).
    virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;

    static constexpr FUID iid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};
};

class IPluginFactory2 : public IPluginFactory
{
public:
    virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0;

    static constexpr FUID iid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};
};

// Creates one object with a reference count of one; the context is the class's registration context.
using FactoryCreateFunction = FUnknown* (*)(void* context);

class CPluginFactory : public FObject, public IPluginFactory2
{
public:
    // `owner`, when given, is cleared when the factory is destroyed (the module's factory pointer).
    CPluginFactory(const PFactoryInfo& info, CPluginFactory** owner = nullptr);
    ~CPluginFactory() override;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    bool registerClass(const PClassInfo2& info, FactoryCreateFunction create, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override { return static_cast<int32>(m_classes.size()); }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    // kNoInterface with a null object for an unknown class or an interface the object does not offer.
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override;

private:
    struct ClassEntry
    {
        PClassInfo2 info;
        FactoryCreateFunction create;
        void* context;
    };

    PFactoryInfo m_info;
    std::vector<ClassEntry> m_classes;
    CPluginFactory** m_owner;
};

} // namespace Steinberg

// The module's own start and end, run by ModuleEntry and ModuleExit; each answers success.
bool InitModule();
bool DeinitModule();
// The handle given to ModuleEntry, null before it and after the last ModuleExit.
void* vst3liteModuleHandle();

#define VST3LITE_EXPORT extern "C" __attribute__((visibility("default")))

// GetPluginFactory with the factory information; the classes follow with VST3LITE_FACTORY_CLASS.
#define VST3LITE_FACTORY_BEGIN(vendor, url, email, flags)                                                    \
    static ::Steinberg::CPluginFactory* vst3liteModuleFactory = nullptr;                                     \
    VST3LITE_EXPORT ::Steinberg::IPluginFactory* GetPluginFactory()                                          \
    {                                                                                                        \
        if (vst3liteModuleFactory)                                                                           \
        {                                                                                                    \
            vst3liteModuleFactory->addRef();                                                                 \
            return vst3liteModuleFactory;                                                                    \
        }                                                                                                    \
        vst3liteModuleFactory = new ::Steinberg::CPluginFactory(                                             \
            ::Steinberg::PFactoryInfo(vendor, url, email, flags), &vst3liteModuleFactory);

#define VST3LITE_FACTORY_CLASS(cid, cardinality, category, name, classFlags, subCategories, vendor, version, \
                               sdkVersion, createFunction)                                                   \
    vst3liteModuleFactory->registerClass(                                                                    \
        ::Steinberg::PClassInfo2(::Steinberg::FUID(cid).toTUID(), cardinality, category, name, classFlags,   \
                                 subCategories, vendor, version, sdkVersion),                                \
        createFunction);

#define VST3LITE_FACTORY_END                                                                                 \
    return vst3liteModuleFactory;                                                                            \
    }

// ModuleEntry(handle) and ModuleExit(). The handle is kept for the module (vst3liteModuleHandle()).
#define VST3LITE_MODULE_ENTRY                                                                                \
    static int vst3liteModuleCounter = 0;                                                                    \
    static void* vst3liteModuleHandlePtr = nullptr;                                                          \
    void* vst3liteModuleHandle()                                                                             \
    {                                                                                                        \
        return vst3liteModuleHandlePtr;                                                                      \
    }                                                                                                        \
    VST3LITE_EXPORT bool ModuleEntry(void* handle)                                                           \
    {                                                                                                        \
        if (++vst3liteModuleCounter == 1)                                                                    \
        {                                                                                                    \
            vst3liteModuleHandlePtr = handle;                                                                \
            return InitModule();                                                                             \
        }                                                                                                    \
        return true;                                                                                         \
    }                                                                                                        \
    VST3LITE_EXPORT bool ModuleExit()                                                                        \
    {                                                                                                        \
        if (vst3liteModuleCounter <= 0)                                                                      \
            return false;                                                                                    \
        if (--vst3liteModuleCounter == 0)                                                                    \
        {                                                                                                    \
            vst3liteModuleHandlePtr = nullptr;                                                               \
            return DeinitModule();                                                                           \
        }                                                                                                    \
        return true;                                                                                         \
    }
