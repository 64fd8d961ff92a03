/*
 * Containers for what a host and a processor exchange per block: parameter changes and events.
 * Each changed parameter has a queue of points sorted by sample offset. ParameterChanges keeps a
 * pool of queues of which the first m_used are active, so queues and their storage can be used
 * again without new allocations.
 */
#include "vst3lite/Processor.h"

#include <algorithm>

namespace Steinberg::Vst
{

ParameterValueQueue::ParameterValueQueue(ParamID id) : m_id(id)
{
    m_points.reserve(kReservedPoints);
}

void ParameterValueQueue::reset(ParamID id)
{
    m_id = id;
    // Clearing a vector keeps its capacity, so a reused queue can take as many points as before
    // without allocating.
    m_points.clear();
}

tresult PLUGIN_API ParameterValueQueue::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IParamValueQueue)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = m_points[std::size_t(index)].sampleOffset;
    value = m_points[std::size_t(index)].value;
    return kResultOk;
}

// Keeps offsets sorted and unique. With points at 0 and 64, adding 32 inserts it at index 1;
// adding 64 again only replaces that point's value.
tresult PLUGIN_API ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    const auto at = std::lower_bound(m_points.begin(), m_points.end(), sampleOffset,
                                     [](const Point& p, int32 offset) { return p.sampleOffset < offset; });
    if (at != m_points.end() && at->sampleOffset == sampleOffset)
        at->value = value;
    else
        m_points.insert(at, Point{sampleOffset, value});
    // Searches again because the insertion may have moved the storage and made the first iterator
    // invalid.
    const auto found = std::lower_bound(m_points.begin(), m_points.end(), sampleOffset,
                                        [](const Point& p, int32 offset) { return p.sampleOffset < offset; });
    index = static_cast<int32>(found - m_points.begin());
    return kResultOk;
}

ParameterChanges::ParameterChanges(int32 reservedQueues)
{
    reserve(reservedQueues);
}

ParameterChanges::~ParameterChanges()
{
    // Covers the whole pool, including queues that are not in use.
    for (ParameterValueQueue* queue : m_queues)
        queue->release();
}

void ParameterChanges::reserve(int32 queues)
{
    if (queues <= 0)
        return;
    m_queues.reserve(std::size_t(queues));
    // Pool queues start with the placeholder id 0 and get their real one from reset() when handed
    // out. The pool is never shrunk here.
    while (m_queues.size() < std::size_t(queues))
        m_queues.push_back(new ParameterValueQueue(0));
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IParameterChanges)
    return FObject::queryInterface(iid, obj);
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    // Pool queues past m_used are hidden. The pointer comes without an added reference, so the
    // caller must not release it.
    return index >= 0 && std::size_t(index) < m_used ? m_queues[std::size_t(index)] : nullptr;
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // A parameter has at most one active queue, so asking again for the same id returns the
    // existing queue with its points.
    for (std::size_t i = 0; i < m_used; ++i)
    {
        if (m_queues[i]->getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return m_queues[i];
        }
    }
    if (m_used == m_queues.size())
        m_queues.push_back(new ParameterValueQueue(id));
    ParameterValueQueue* queue = m_queues[m_used];
    // A pooled queue may still hold an old id and old points, which must go before it is used for
    // this parameter.
    queue->reset(id);
    index = static_cast<int32>(m_used++);
    return queue;
}

tresult PLUGIN_API EventList::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IEventList)
    return FObject::queryInterface(iid, obj);
}

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= getEventCount())
        return kResultFalse;
    e = m_events[std::size_t(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Event& e)
{
    // Events stay in the order they were added; they are not sorted by time.
    m_events.push_back(e);
    return kResultOk;
}

} // namespace Steinberg::Vst
