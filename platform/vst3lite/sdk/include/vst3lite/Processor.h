#pragma once
// The component and audio-processor side: busses, processing set-up and data, parameter changes and events.
//
// The interfaces are the plug-in's; ParameterValueQueue, ParameterChanges and EventList are the host's
// containers that a host (or a test) fills before `process` and reads after it. Containers are used by one
// thread at a time. A host keeps its containers from block to block and clears them before each: clearing
// keeps the queues, the points' room and the events' room, so once a block has been as large as the blocks
// that follow, filling and processing allocate nothing (real-time safe).

#include <vector>

#include "vst3lite/FObject.h"
#include "vst3lite/Streams.h"

namespace Steinberg::Vst
{

using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using Sample32 = float;
using Sample64 = double;
using TQuarterNotes = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;

enum MediaTypes : MediaType
{
    kAudio = 0,
    kEvent = 1
};

enum BusDirections : BusDirection
{
    kInput = 0,
    kOutput = 1
};

enum BusTypes : BusType
{
    kMain = 0,
    kAux = 1
};

namespace SpeakerArr
{
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = 1ull << 19;
constexpr SpeakerArrangement kStereo = (1ull << 0) | (1ull << 1); // left, right
// The number of channels: one per speaker bit.
inline int32 getChannelCount(SpeakerArrangement arrangement)
{
    return __builtin_popcountll(arrangement);
}
} // namespace SpeakerArr

struct BusInfo
{
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;

    enum BusFlags : uint32
    {
        kDefaultActive = 1 << 0
    };
};

struct RoutingInfo
{
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

class IComponent : public IPluginBase
{
public:
    virtual tresult PLUGIN_API getControllerClassId(TUID classId) = 0;
    virtual tresult PLUGIN_API setIoMode(IoMode mode) = 0;
    virtual int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult PLUGIN_API setActive(TBool state) = 0;
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;

    static constexpr FUID iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
};

// --- parameter changes

class IParamValueQueue : public FUnknown
{
public:
    virtual ParamID PLUGIN_API getParameterId() = 0;
    virtual int32 PLUGIN_API getPointCount() = 0;
    virtual tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

    static constexpr FUID iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};
};

class IParameterChanges : public FUnknown
{
public:
    virtual int32 PLUGIN_API getParameterCount() = 0;
    virtual IParamValueQueue* PLUGIN_API getParameterData(int32 index) = 0;
    virtual IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) = 0;

    static constexpr FUID iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};
};

// --- events

struct NoteOnEvent
{
    int16 channel;
    int16 pitch;
    float tuning;
    float velocity;
    int32 length;
    int32 noteId;
};

struct NoteOffEvent
{
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

struct DataEvent
{
    uint32 size;
    uint32 type;
    const uint8* bytes;
};

struct PolyPressureEvent
{
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};

struct Event
{
    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
    };

    enum EventTypes : uint16
    {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3
    };
    enum EventFlags : uint16
    {
        kIsLive = 1 << 0
    };
};

class IEventList : public FUnknown
{
public:
    virtual int32 PLUGIN_API getEventCount() = 0;
    virtual tresult PLUGIN_API getEvent(int32 index, Event& e) = 0;
    virtual tresult PLUGIN_API addEvent(Event& e) = 0;

    static constexpr FUID iid{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};
};

// --- processing

enum ProcessModes : int32
{
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2
};

enum SymbolicSampleSizes : int32
{
    kSample32 = 0,
    kSample64 = 1
};

struct ProcessSetup
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers
{
    int32 numChannels;
    uint64 silenceFlags;
    union
    {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

// Transport state; this system neither sets nor reads it.
struct ProcessContext;

struct ProcessData
{
    int32 processMode = kRealtime;
    int32 symbolicSampleSize = kSample32;
    int32 numSamples = 0;
    int32 numInputs = 0;
    int32 numOutputs = 0;
    AudioBusBuffers* inputs = nullptr;
    AudioBusBuffers* outputs = nullptr;
    IParameterChanges* inputParameterChanges = nullptr;
    IParameterChanges* outputParameterChanges = nullptr;
    IEventList* inputEvents = nullptr;
    IEventList* outputEvents = nullptr;
    ProcessContext* processContext = nullptr;
};

class IAudioProcessor : public FUnknown
{
public:
    virtual tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 PLUGIN_API getLatencySamples() = 0;
    virtual tresult PLUGIN_API setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult PLUGIN_API setProcessing(TBool state) = 0;
    virtual tresult PLUGIN_API process(ProcessData& data) = 0;
    virtual uint32 PLUGIN_API getTailSamples() = 0;

    static constexpr FUID iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
};

// --- the host's containers

class ParameterValueQueue : public FObject, public IParamValueQueue
{
public:
    // Points a queue has room for from the start.
    static constexpr int32 kReservedPoints = 16;

    explicit ParameterValueQueue(ParamID id);

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    ParamID PLUGIN_API getParameterId() override { return m_id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(m_points.size()); }
    // kResultFalse for an index outside the points; the outputs are then unchanged.
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    // Keeps the points ordered by sample offset; a point at an offset already held replaces its value.
    tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    // Empties the queue for another parameter; its room stays.
    void reset(ParamID id);

private:
    struct Point
    {
        int32 sampleOffset;
        ParamValue value;
    };
    ParamID m_id;
    std::vector<Point> m_points;
};

class ParameterChanges : public FObject, public IParameterChanges
{
public:
    // Makes room for that many queues at once.
    explicit ParameterChanges(int32 reservedQueues = 0);
    ~ParameterChanges() override;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(m_used); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
    // The queue of the id, added at the end when it is new: a queue kept from before when there is one, else
    // a new one.
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override;

    // Empties the changes; the queues are kept for the next block.
    void clear() { m_used = 0; }
    // Makes room for at least that many queues.
    void reserve(int32 queues);

private:
    std::vector<ParameterValueQueue*> m_queues; // owned; the first m_used are in use
    std::size_t m_used = 0;
};

class EventList : public FObject, public IEventList
{
public:
    // Events a list has room for from the start.
    static constexpr int32 kReservedEvents = 128;

    EventList() { m_events.reserve(kReservedEvents); }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(m_events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override;
    tresult PLUGIN_API addEvent(Event& e) override;

    // Empties the list; its room stays.
    void clear() { m_events.clear(); }

private:
    std::vector<Event> m_events;
};

} // namespace Steinberg::Vst
