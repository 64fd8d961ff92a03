/*
 * Holds the table of classes a plug-in offers and creates instances from it. Classes are added
 * with registerClass, a host lists them by index through the info getters, and createInstance then
 * finds one by id and calls its stored create function. The info constructors copy their texts
 * into fixed arrays, each copy bounded by the size of its array.
 */
#include "vst3lite/PluginFactory.h"

namespace Steinberg
{

PFactoryInfo::PFactoryInfo(const char8* vendorText, const char8* urlText, const char8* emailText,
                           int32 factoryFlags)
    : flags(factoryFlags)
{
    strncpy8(vendor, vendorText, kNameSize);
    strncpy8(url, urlText, kURLSize);
    strncpy8(email, emailText, kEmailSize);
}

PClassInfo::PClassInfo(const TUID classId, int32 classCardinality, const char8* categoryText,
                       const char8* nameText)
    : cardinality(classCardinality)
{
    std::memcpy(cid, classId, sizeof(TUID));
    strncpy8(category, categoryText, kCategorySize);
    strncpy8(name, nameText, kNameSize);
}

PClassInfo2::PClassInfo2(const TUID classId, int32 classCardinality, const char8* categoryText,
                         const char8* nameText, uint32 flags, const char8* subCategoriesText,
                         const char8* vendorText, const char8* versionText, const char8* sdkVersionText)
    : cardinality(classCardinality), classFlags(flags)
{
    std::memcpy(cid, classId, sizeof(TUID));
    strncpy8(category, categoryText, kCategorySize);
    strncpy8(name, nameText, kNameSize);
    strncpy8(subCategories, subCategoriesText, kSubCategoriesSize);
    strncpy8(vendor, vendorText, kVendorSize);
    strncpy8(version, versionText, kVersionSize);
    strncpy8(sdkVersion, sdkVersionText, kVersionSize);
}

CPluginFactory::CPluginFactory(const PFactoryInfo& info, CPluginFactory** owner)
    : m_info(info), m_owner(owner)
{
}

CPluginFactory::~CPluginFactory()
{
    // Clears the owner's pointer only if it still refers to this factory, so a newer one stored
    // there is not lost.
    if (m_owner && *m_owner == this)
        *m_owner = nullptr;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IPluginFactory)
    VST3LITE_QUERY_INTERFACE(iid, obj, IPluginFactory2)
    return FObject::queryInterface(iid, obj);
}

// Ids are not compared with those already present. If two entries share one, createInstance uses
// the first; isClassRegistered lets a caller check beforehand.
bool CPluginFactory::registerClass(const PClassInfo2& info, FactoryCreateFunction create, void* context)
{
    if (!create)
        return false;
    m_classes.push_back({info, create, context});
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const ClassEntry& entry : m_classes)
        if (iidEqual(entry.info.cid, cid.toTUID()))
            return true;
    return false;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = m_info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (!info)
        return kInvalidArgument;
    if (index < 0 || index >= countClasses())
        return kInvalidArgument;
    // The table stores only the longer PClassInfo2, so the short form is built from its four
    // shared fields on each call.
    const PClassInfo2& source = m_classes[std::size_t(index)].info;
    *info = PClassInfo(source.cid, source.cardinality, source.category, source.name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info)
        return kInvalidArgument;
    if (index < 0 || index >= countClasses())
        return kInvalidArgument;
    *info = m_classes[std::size_t(index)].info;
    return kResultOk;
}

// Both ids are raw 16-byte values passed as character pointers, not hex text. The first entry with
// a matching id decides the result, even when its creation or query fails.
tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    for (const ClassEntry& entry : m_classes)
    {
        if (!iidEqual(entry.info.cid, cid))
            continue;
        // The create function must return an object carrying one reference, because that reference
        // is released below.
        FUnknown* instance = entry.create(entry.context);
        if (!instance)
            return kOutOfMemory;
        const tresult result = instance->queryInterface(iid, obj);
        // On success the reference taken by queryInterface keeps the object alive for the caller.
        // On failure this release drops the creation reference, so an unwanted instance does not
        // leak.
        instance->release();
        if (result != kResultOk || !*obj)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

} // namespace Steinberg
