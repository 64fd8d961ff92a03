#pragma once
// A host's block for process made once and reused, as a real-time host keeps its containers: parameter
// queues, input events and an output event list in fixed arrays, so that neither filling nor reading them
// allocates, and silent buffers for the two stereo outputs. Shared by the audio-thread test and the
// benchmark. The containers are owned by the block (their reference counts are not used).

#include <array>
#include <cstddef>

#include "vst3lite/Processor.h"

namespace process_block
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// FUnknown for an object that lives as long as its owner.
#define PROCESS_BLOCK_UNKNOWN(I)                                                                             \
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override                                   \
    {                                                                                                        \
        if (iidEqual(iid, I::iid) || iidEqual(iid, FUnknown::iid))                                           \
        {                                                                                                    \
            *obj = static_cast<I*>(this);                                                                    \
            return kResultOk;                                                                                \
        }                                                                                                    \
        *obj = nullptr;                                                                                      \
        return kNoInterface;                                                                                 \
    }                                                                                                        \
    uint32 PLUGIN_API addRef() override                                                                      \
    {                                                                                                        \
        return 1;                                                                                            \
    }                                                                                                        \
    uint32 PLUGIN_API release() override                                                                     \
    {                                                                                                        \
        return 1;                                                                                            \
    }

class Queue final : public IParamValueQueue
{
public:
    static constexpr int32 kPoints = 16;
    PROCESS_BLOCK_UNKNOWN(IParamValueQueue)

    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        offset = offsets[std::size_t(index)];
        value = values[std::size_t(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override
    {
        if (count == kPoints)
            return kResultFalse;
        offsets[std::size_t(count)] = offset;
        values[std::size_t(count)] = value;
        index = count++;
        return kResultOk;
    }

    ParamID id = 0;
    int32 count = 0;
    std::array<int32, kPoints> offsets{};
    std::array<ParamValue, kPoints> values{};
};

class Changes final : public IParameterChanges
{
public:
    static constexpr int32 kQueues = 32;
    PROCESS_BLOCK_UNKNOWN(IParameterChanges)

    int32 PLUGIN_API getParameterCount() override { return count; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < count ? &queues[std::size_t(index)] : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override
    {
        if (count == kQueues)
            return nullptr;
        index = count++;
        queues[std::size_t(index)].id = id;
        queues[std::size_t(index)].count = 0;
        return &queues[std::size_t(index)];
    }

    int32 count = 0;
    std::array<Queue, kQueues> queues;
};

class Events final : public IEventList
{
public:
    static constexpr int32 kEvents = 256;
    PROCESS_BLOCK_UNKNOWN(IEventList)

    int32 PLUGIN_API getEventCount() override { return count; }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        e = events[std::size_t(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Event& e) override
    {
        if (count == kEvents)
            return kResultFalse;
        events[std::size_t(count++)] = e;
        return kResultOk;
    }

    int32 count = 0;
    std::array<Event, kEvents> events{};
};

#undef PROCESS_BLOCK_UNKNOWN

// One block: `queues` parameter queues of `points` points each (ids from `firstId` on) and `notes` note-ons.
// The values of every point and note can be set again before each call (setValues); the output list is
// emptied by clearOutput.
class Block
{
public:
    Block(int32 samples, int32 queueCount, int32 points, int32 notes, ParamID firstId)
    {
        for (int32 q = 0; q < queueCount; ++q)
        {
            int32 index = 0;
            IParamValueQueue* queue = changes.addParameterData(firstId + ParamID(q) * 1000, index);
            for (int32 p = 0; p < points; ++p)
                queue->addPoint(p * (samples / points), 0.0, index);
        }
        for (int32 n = 0; n < notes; ++n)
        {
            Event e{};
            e.sampleOffset = n * (samples / (notes > 0 ? notes : 1));
            e.type = Event::kNoteOnEvent;
            e.noteOn.channel = int16(n % 16);
            e.noteOn.pitch = int16(36 + n);
            e.noteOn.velocity = 0.8f;
            e.noteOn.noteId = -1;
            input.addEvent(e);
        }
        for (std::size_t c = 0; c < pointers.size(); ++c)
            pointers[c] = channels[c].data();
        busses[0] = {2, 0, {}};
        busses[0].channelBuffers32 = &pointers[0];
        busses[1] = {2, 0, {}};
        busses[1].channelBuffers32 = &pointers[2];
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = samples;
        data.numInputs = 0;
        data.numOutputs = 2;
        data.outputs = busses.data();
        data.inputParameterChanges = &changes;
        data.inputEvents = &input;
        data.outputEvents = &output;
    }

    // Every point of a queue and its last value: `base` plus the point's number / 100; every note's pitch
    // from `pitch` on.
    void setValues(double base, int16 pitch)
    {
        for (int32 q = 0; q < changes.count; ++q)
        {
            Queue& queue = changes.queues[std::size_t(q)];
            for (int32 p = 0; p < queue.count; ++p)
                queue.values[std::size_t(p)] = base + p / 100.0;
        }
        for (int32 n = 0; n < input.count; ++n)
            input.events[std::size_t(n)].noteOn.pitch = int16(pitch + n);
    }
    void clearOutput() { output.count = 0; }

    Changes changes;
    Events input;
    Events output;
    ProcessData data;

private:
    static constexpr int32 kMaxSamples = 1024;
    std::array<std::array<float, kMaxSamples>, 4> channels{};
    std::array<float*, 4> pointers{};
    std::array<AudioBusBuffers, 2> busses{};
};

} // namespace process_block
