/*
 * Keeps one level record per meter channel and passes calls on to a single record or to all of
 * them. The number of channels is fixed at construction, and a count of zero or less gives an
 * empty buffer. Calls for a channel out of range do nothing.
 */
#include "effectframework/JVuBuffer.h"

JVuBuffer::JVuBuffer(long count, float resetValue) : channels(count > 0 ? static_cast<std::size_t>(count) : 0)
{
    ResetAllValue(resetValue);
}

JVuBuffer::~JVuBuffer() = default;

JTemplateVuBufferInfo<float>* JVuBuffer::At(long channel)
{
    // The negative test has to come first, because the cast would turn -1 into a huge index.
    if (channel < 0 || static_cast<unsigned long>(channel) >= channels.size())
        return nullptr;
    return &channels[static_cast<std::size_t>(channel)];
}

const JTemplateVuBufferInfo<float>* JVuBuffer::Channel(long channel) const
{
    if (channel < 0 || static_cast<unsigned long>(channel) >= channels.size())
        return nullptr;
    return &channels[static_cast<std::size_t>(channel)];
}

void JVuBuffer::SetValue(long channel, float value, long frame)
{
    if (JTemplateVuBufferInfo<float>* c = At(channel))
        c->SetValue(value, frame);
}

float JVuBuffer::GetValue(long channel) const
{
    // Stays 0 for a channel that does not exist.
    float value = 0.0f;
    if (const JTemplateVuBufferInfo<float>* c = Channel(channel))
        c->GetCurValue(value);
    return value;
}

void JVuBuffer::SetOffsetFrame(long frames)
{
    for (JTemplateVuBufferInfo<float>& c : channels)
        c.SetOffsetFrame(frames);
}

void JVuBuffer::DecFrame(long frames)
{
    for (JTemplateVuBufferInfo<float>& c : channels)
    {
        // The update follows within the same pass, so no record is left moved on but not yet
        // updated.
        c.DecFrame(frames);
        c.Update();
    }
}

void JVuBuffer::Update()
{
    for (JTemplateVuBufferInfo<float>& c : channels)
        c.Update();
}

void JVuBuffer::ResetValue(long channel, float value)
{
    if (JTemplateVuBufferInfo<float>* c = At(channel))
        c->Initialize(value);
}

void JVuBuffer::ResetAllValue(float value)
{
    for (JTemplateVuBufferInfo<float>& c : channels)
        c.Initialize(value);
}

long JVuBuffer::GetNumVuChannels() const
{
    return static_cast<long>(channels.size());
}
