// A host's process blocks allocate nothing once the first block has set up its containers. This file counts
// the process's allocations, so it is kept out of the unity batches.
#include <gtest/gtest.h>

#include <vector>

#include "platform/testsupport/AllocationCount.h"
#include "vst3lite/Processor.h"

namespace process_allocation_test
{

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 kFrames = 512;
constexpr int32 kParameters = 16;

// Reads every point and event it is given, writes its output to the buffers, and answers one point per
// parameter and one event, as a plug-in's process does.
struct Plugin
{
    int32 points = 0;
    int32 events = 0;
    ParamValue lastValue = 0;

    void process(ProcessData& data)
    {
        IParameterChanges& in = *data.inputParameterChanges;
        for (int32 q = 0; q < in.getParameterCount(); ++q)
        {
            IParamValueQueue* queue = in.getParameterData(q);
            for (int32 p = 0; p < queue->getPointCount(); ++p)
            {
                int32 offset = 0;
                queue->getPoint(p, offset, lastValue);
                ++points;
            }
            int32 index = 0;
            IParamValueQueue* answer =
                data.outputParameterChanges->addParameterData(queue->getParameterId(), index);
            answer->addPoint(kFrames - 1, lastValue, index);
        }
        for (int32 e = 0; e < data.inputEvents->getEventCount(); ++e)
        {
            Event event{};
            data.inputEvents->getEvent(e, event);
            ++events;
        }
        Event out{};
        out.type = Event::kNoteOffEvent;
        data.outputEvents->addEvent(out);
        for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
            for (int32 i = 0; i < data.numSamples; ++i)
                data.outputs[0].channelBuffers32[c][i] = 0.0f;
    }
};

TEST(ProcessAllocation, BlocksOf512FramesWith16ParametersAllocateNothingAfterTheFirst)
{
    auto* inputChanges = new ParameterChanges;
    auto* outputChanges = new ParameterChanges;
    auto* inputEvents = new EventList;
    auto* outputEvents = new EventList;
    std::vector<float> left(kFrames);
    std::vector<float> right(kFrames);
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    ProcessData data;
    data.numSamples = kFrames;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = inputChanges;
    data.outputParameterChanges = outputChanges;
    data.inputEvents = inputEvents;
    data.outputEvents = outputEvents;
    Plugin plugin;

    // One block as a host fills it: every parameter with a point each 64 frames, a note on and a note off.
    auto block = [&](int number)
    {
        inputChanges->clear();
        outputChanges->clear();
        inputEvents->clear();
        outputEvents->clear();
        for (int32 parameter = 0; parameter < kParameters; ++parameter)
        {
            int32 index = 0;
            IParamValueQueue* queue =
                inputChanges->addParameterData(ParamID(50000000 + parameter * 1000), index);
            for (int32 offset = 0; offset < kFrames; offset += 64)
                queue->addPoint(offset, number / 100.0, index);
        }
        Event note{};
        note.type = Event::kNoteOnEvent;
        note.noteOn.pitch = 60;
        inputEvents->addEvent(note);
        note.type = Event::kNoteOffEvent;
        note.sampleOffset = 256;
        inputEvents->addEvent(note);
        plugin.process(data);
    };

    block(0);
    TestSupport::AllocationCount::start();
    for (int number = 1; number <= 100; ++number)
        block(number);
    const unsigned long allocations = TestSupport::AllocationCount::stop();

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(plugin.points, 101 * 16 * 8);
    EXPECT_EQ(plugin.events, 101 * 2);
    EXPECT_EQ(plugin.lastValue, 1.0);
    EXPECT_EQ(outputChanges->getParameterCount(), 16);
    EXPECT_EQ(outputEvents->getEventCount(), 1);

    inputChanges->release();
    outputChanges->release();
    inputEvents->release();
    outputEvents->release();
}

} // namespace

} // namespace process_allocation_test
