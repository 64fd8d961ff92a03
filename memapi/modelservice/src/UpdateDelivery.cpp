/*
 * Brings value changes to the observers through the background task. A change is passed on at once
 * if nothing stands in its way; otherwise it joins m_pending, and a signal of the companion object
 * asks for one commit on the GUI thread. updateCommit() takes the whole list, turns the entries
 * into addresses and sends each through update(), which alerts the task directly or by a posted
 * event. The API lock guards the list and the flags m_updateRequested, m_committing and
 * m_updatesEnabled when they change here.
 */
#include <QThread>

#include "ServiceLock.h"
#include "memapi/MemAPITask.h"
#include "modelservice/ModelServiceIMemAPI.h"
#include "modelservice/ModelServiceQObject.h"
#include "platform/appserver/AppServer.h"
#include "utilities/Helpers.h"

using ModelService::ServiceLock;

namespace update_delivery
{

// An inside value's address packed into a pending entry's index: element in bits 20-31, param in 8-19,
// channel in 0-7.
std::int32_t packInside(short element, short param, short channel)
{
    // Element 3, param 5 and channel 1 give 0x300501. Only 12 bits of the element, 12 of the param
    // and 8 of the channel survive, so larger numbers would come back changed from
    // deliveryAddress().
    return static_cast<std::int32_t>(static_cast<quint32>(element) << 20 |
                                     (static_cast<quint32>(param) & 0xFFFu) << 8 |
                                     (static_cast<quint32>(channel) & 0xFFu));
}

} // namespace update_delivery
using update_delivery::packInside;

// Null if there is no own object or it has another type. Callers must handle that, since changes
// can also be delivered without one.
ModelServiceQObject* ModelServiceIMemAPI::companion() const
{
    return qobject_cast<ModelServiceQObject*>(MAPI_qself());
}

void updateLeaf(ModelServiceIMemAPI* api, void* node, int index)
{
    if (api)
        api->updateLeaf(node, index);
}

void initializeLeaves(ModelServiceIMemAPI* api, void* node)
{
    if (api)
        api->initializeLeaves(node);
}

// A change has to wait while updates are off, a commit is running or earlier entries are still
// waiting, since it would otherwise overtake them. Being off the main thread is a reason only if
// there is a companion to carry the request over.
bool ModelServiceIMemAPI::queueing() const
{
    return !m_updatesEnabled || !m_pending.empty() || m_committing ||
           (companion() && !NS_Utilities::mainThreadRunning());
}

void ModelServiceIMemAPI::updateLeaf(void* node, std::int32_t index)
{
    ServiceLock lock(apiMutex());
    const TMemLeaf leaf{static_cast<ModelSrv::ModelPart*>(node), index};
    if (!queueing())
    {
        TSingleBaseAddress found;
        // A leaf without an address has nobody to report to and is dropped silently.
        if (findAddress(leaf, found))
        {
            const TSingleBaseAddress address = addressFromLeaf(leaf);
            update(address.element, address.param, address.channel);
        }
        return;
    }
    // Changes to A, B and again A leave B, A in the list. The stored iterator stays valid when its
    // entry is moved, so m_pendingPositions needs no change then.
    auto position = m_pendingPositions.find(leaf);
    if (position != m_pendingPositions.end())
    {
        // Moves the entry to the end: the leaf is delivered once, in the place of its last change.
        m_pending.splice(m_pending.end(), m_pending, position->second);
    }
    else
    {
        m_pending.push_back(leaf);
        m_pendingPositions.emplace(leaf, std::prev(m_pending.end()));
    }
    requestCommit();
}

void ModelServiceIMemAPI::updateInside(short element, short param, short channel)
{
    ServiceLock lock(apiMutex());
    if (m_updatesEnabled && m_pending.empty() && !m_committing &&
        (!companion() || NS_Utilities::mainThreadRunning()))
    {
        update(element, param, channel);
        return;
    }
    // The null node marks the entry as an inside value, with the address in place of the index.
    // Such entries are not recorded in m_pendingPositions, so two queued changes of one inside
    // value are delivered twice.
    m_pending.push_back(TMemLeaf{nullptr, packInside(element, param, channel)});
    requestCommit();
}

// One request covers everything queued until updateCommit() clears the flag. While updates are off
// none is made; MAPI_setUpdatesEnabled() takes care of the waiting entries.
void ModelServiceIMemAPI::requestCommit()
{
    if (companion() && m_updatesEnabled && !m_updateRequested)
    {
        // Set before the signal goes out, so that a commit clearing the flag cannot be overwritten
        // afterwards.
        m_updateRequested = true;
        updateRequest();
    }
}

void ModelServiceIMemAPI::updateRequest()
{
    if (ModelServiceQObject* own = companion())
        emit own->updateRequest();
}

bool ModelServiceIMemAPI::deliveryAddress(const TMemLeaf& entry, TSingleBaseAddress& address) const
{
    if (entry.node)
    {
        TSingleBaseAddress found;
        if (!findAddress(entry, found))
            return false;
        address = addressFromLeaf(entry);
        return true;
    }
    // Reverses packInside(): 0x300501 gives element 3, param 5 and channel 1.
    const quint32 packed = static_cast<quint32>(entry.index);
    address.element = static_cast<short>(packed >> 20);
    address.param = static_cast<short>((packed >> 8) & 0xFFFu);
    address.channel = static_cast<short>(packed & 0xFFu);
    return true;
}

void ModelServiceIMemAPI::updateCommit()
{
    std::vector<TSingleBaseAddress> addresses;
    {
        ServiceLock lock(apiMutex());
        // Cleared even if the commit returns at once below; otherwise no later change could
        // request another one.
        m_updateRequested = false;
        if (!m_updatesEnabled || m_committing)
            return;
        // The batch is taken out before it is delivered: a change made while it is delivered (an observer
        // that writes) waits for the next commit, which its own request asks for.
        PendingList batch;
        batch.swap(m_pending);
        // The positions point at entries that now belong to the batch and die with it, so none may
        // remain.
        m_pendingPositions.clear();
        addresses.reserve(batch.size());
        for (const TMemLeaf& entry : batch)
        {
            TSingleBaseAddress address{};
            if (deliveryAddress(entry, address))
                addresses.push_back(address);
        }
        // Set before the lock is released, so changes arriving during the delivery are queued and
        // cannot mix with the batch.
        m_committing = true;
    }
    // The observers are reached outside the API mutex: one that waits for a lock whose holder waits for the
    // API mutex cannot hold the two up for good.
    for (const TSingleBaseAddress& address : addresses)
        update(address.element, address.param, address.channel);
    ServiceLock lock(apiMutex());
    m_committing = false;
}

// Returns kFailure if the state is already the requested one. Entries collected while updates were
// off are committed directly on the main thread and by request from any other.
int ModelServiceIMemAPI::MAPI_setUpdatesEnabled(bool on)
{
    bool commitNow = false;
    {
        ServiceLock lock(apiMutex());
        if (on == m_updatesEnabled)
            return kFailure;
        m_updatesEnabled = on;
        if (!m_pending.empty())
        {
            if (NS_Utilities::mainThreadRunning())
                commitNow = true;
            else
                requestCommit();
        }
    }
    // Called after the lock scope has ended, because updateCommit() must reach the observers
    // without the API mutex held.
    if (commitNow)
        updateCommit();
    return kSuccess;
}

bool ModelServiceIMemAPI::MAPI_isUpdatesEnabled() const
{
    return m_updatesEnabled;
}

// Counts only what still waits; a batch already taken by updateCommit() is no longer included.
int ModelServiceIMemAPI::pendingUpdateCount() const
{
    ServiceLock lock(apiMutex());
    return static_cast<int>(m_pending.size());
}

bool ModelServiceIMemAPI::updateRequested() const
{
    ServiceLock lock(apiMutex());
    return m_updateRequested;
}

// Alerts the task directly only on the main thread and when MAPI_suspended() does not answer
// kSuccess. Otherwise an event carries the address to triggerMemAPITask_bridge() for later.
void ModelServiceIMemAPI::update(short element, short param, short channel) const
{
    if (MAPI_suspended() != kSuccess && NS_Utilities::mainThreadRunning())
    {
        triggerMemAPITask(element, param, channel);
        return;
    }
    ServiceLock lock(apiMutex());
    (void)CAppServer::postMarshallEvent(
        new TMarshallEvent(companion(), &triggerMemAPITask_bridge, element, param, channel));
}

void ModelServiceIMemAPI::triggerMemAPITask(short element, short param, short channel) const
{
    // Checked before the task is fetched, because fetching would create and start one if none
    // exists.
    if (MAPI_closingDown(false) == kSuccess)
        return;
    if (MemAPITask* running = MAPI_memApiTaskObject(nullptr))
        running->alertProxy(element, param, channel);
}

void triggerMemAPITask_bridge(QObject* object, int element, int param, int channel)
{
    auto* own = qobject_cast<ModelServiceQObject*>(object);
    // The event may find no usable companion or one without an API; the change is then dropped.
    if (!own || !own->memAPI())
        return;
    own->memAPI()->triggerMemAPITask(static_cast<short>(element), static_cast<short>(param),
                                     static_cast<short>(channel));
}

int ModelServiceIMemAPI::MAPI_showInformation(TMemProxy* proxy)
{
    ModelServiceQObject* own = companion();
    // kSuccess here means that intermediate changes are to be ignored, so no signal is emitted and
    // the caller gets kFailure.
    if (!own || MAPI_ignoreIntermediateChanges() == kSuccess)
        return kFailure;
    emit own->showInformation(proxy);
    return kSuccess;
}

int ModelServiceIMemAPI::MAPI_hideInformation(TMemProxy* proxy)
{
    ModelServiceQObject* own = companion();
    if (!own || MAPI_ignoreIntermediateChanges() == kSuccess)
        return kFailure;
    emit own->hideInformation(proxy);
    return kSuccess;
}

int ModelServiceIMemAPI::MAPI_hideInformation()
{
    ModelServiceQObject* own = companion();
    if (!own || MAPI_ignoreIntermediateChanges() == kSuccess)
        return kFailure;
    emit own->hideInformation();
    return kSuccess;
}
