#pragma once
// The level-meter buffer of an effect: one channel per meter, each with the level shown now and a queue of
// levels that become current at later sample frames.
//
// A level is queued with the frame at which it should show (plus the channel's offset, the effect's output
// latency); the effect's processing moves the frames forward block by block (DecFrame) and applies the levels
// whose time has come. The editor's meter path queues at frame 0 and applies at once with Update. At most 255
// levels fit in a channel's queue before they are applied. A channel out of range is ignored (reads give
// 0.0). No lock.

#include <vector>

template <class T, long Size = 256> class JTemplateVuBufferInfo
{
public:
    struct Entry
    {
        T value{};
        long frame = 0;
    };

    JTemplateVuBufferInfo() = default;
    virtual ~JTemplateVuBufferInfo() = default;

    // The current level becomes value and the queue is dropped; the offset stays.
    virtual void Initialize(const T& value)
    {
        curValue = value;
        readPos = writePos = 0;
    }
    virtual void SetValue(const T& value, long frame)
    {
        entries[writePos] = Entry{value, frame + offsetFrame};
        writePos = Next(writePos);
    }
    virtual void GetCurValue(T& out) const { out = curValue; }
    // The level that will be current at frame; nothing is consumed.
    virtual void GetValueByFrame(T& out, long frame) const
    {
        out = curValue;
        for (long pos = readPos; pos != writePos && entries[pos].frame <= frame; pos = Next(pos))
            out = entries[pos].value;
    }
    virtual void SetOffsetFrame(long frames) { offsetFrame = frames; }
    virtual void DecFrame(long frames)
    {
        for (long pos = readPos; pos != writePos; pos = Next(pos))
            entries[pos].frame -= frames;
    }
    // Makes current every queued level whose frame is 0 or less, oldest first.
    virtual void Update()
    {
        while (readPos != writePos && entries[readPos].frame <= 0)
        {
            curValue = entries[readPos].value;
            readPos = Next(readPos);
        }
    }

private:
    static long Next(long pos) { return pos + 1 < Size ? pos + 1 : 0; }

    Entry entries[Size];
    T curValue{};
    long offsetFrame = 0;
    long readPos = 0;
    long writePos = 0;
};

class JVuBuffer
{
public:
    // channels channels (none for a count below 1), each initialised with resetValue.
    JVuBuffer(long channels, float resetValue);
    virtual ~JVuBuffer();
    JVuBuffer(const JVuBuffer&) = delete;
    JVuBuffer& operator=(const JVuBuffer&) = delete;

    virtual void SetValue(long channel, float value, long frame);
    virtual float GetValue(long channel) const;
    virtual void SetOffsetFrame(long frames);
    // Every channel's DecFrame, then its Update.
    virtual void DecFrame(long frames);
    virtual void Update();
    virtual void ResetValue(long channel, float value);
    virtual void ResetAllValue(float value);
    virtual long GetNumVuChannels() const;

    // The channel's queue, or null out of range.
    const JTemplateVuBufferInfo<float>* Channel(long channel) const;

private:
    JTemplateVuBufferInfo<float>* At(long channel);

    std::vector<JTemplateVuBufferInfo<float>> channels;
};
