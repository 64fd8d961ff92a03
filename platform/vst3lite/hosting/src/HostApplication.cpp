/*
 * Implements the host object that a plug-in queries: it gives the host's name, creates messages
 * and attribute lists, and passes on a run loop when it was given one.
 */
#include "vst3lite/hosting/HostApplication.h"

namespace Steinberg::Vst
{

HostApplication::HostApplication(std::u16string name, IRunLoop* runLoop)
    : m_name(std::move(name)), m_runLoop(runLoop)
{
}

HostApplication::~HostApplication() = default;

tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IHostApplication)
    if (m_runLoop && iidEqual(iid, IRunLoop::iid))
        return m_runLoop->queryInterface(iid, obj);
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API HostApplication::getName(String128 name)
{
    if (!name)
        return kInvalidArgument;
    // The 128 units include the terminator, so a name of 200 units arrives as its first 127.
    strncpy16(name, m_name.c_str(), 128);
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance(TUID cid, TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    // The output is already null here, so refused ids leave no stale pointer with the caller.
    if (!cid || !iid)
        return kInvalidArgument;
    return createMessageOrAttributeList(cid, iid, obj);
}

} // namespace Steinberg::Vst
