#include "effectframework/JBroadcaster.h"

#include <algorithm>

namespace jbroadcaster_detail
{

template <class T> bool Contains(const std::vector<T*>& list, const T* p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}

template <class T> void Erase(std::vector<T*>& list, const T* p)
{
    list.erase(std::find(list.begin(), list.end(), p));
}

} // namespace jbroadcaster_detail

JBroadcaster::~JBroadcaster()
{
    while (!listeners.empty())
        JBroadcaster::RemoveListener(listeners.back());
}

bool JBroadcaster::AddListener(JListener* l)
{
    if (l == nullptr || jbroadcaster_detail::Contains(listeners, l))
        return false;
    listeners.push_back(l);
    l->AddBroadcaster(this);
    return true;
}

bool JBroadcaster::RemoveListener(JListener* l)
{
    if (l == nullptr || !jbroadcaster_detail::Contains(listeners, l))
        return false;
    jbroadcaster_detail::Erase(listeners, l);
    l->RemoveBroadcaster(this);
    return true;
}

bool JBroadcaster::HasListener(const JListener* l) const
{
    return l != nullptr && jbroadcaster_detail::Contains(listeners, l);
}

void JBroadcaster::SetBroadcasting(bool on)
{
    broadcasting = on;
}

bool JBroadcaster::IsBroadcasting() const
{
    return broadcasting;
}

void JBroadcaster::BroadcastValueChanged(long index, float value)
{
    if (!broadcasting)
        return;
    // The list is walked by position: a callback that breaks the rule and unlinks cannot make this read freed
    // memory.
    for (std::size_t i = 0; i < listeners.size(); ++i)
        if (listeners[i]->IsListening())
            listeners[i]->ListenToValueChanged(index, value);
}

void JBroadcaster::BroadcastMessage(long message, void* data)
{
    if (!broadcasting)
        return;
    for (std::size_t i = 0; i < listeners.size(); ++i)
        if (listeners[i]->IsListening())
            listeners[i]->ListenToMessage(message, data);
}

JListener::~JListener()
{
    while (!broadcasters.empty())
        JListener::RemoveBroadcaster(broadcasters.back());
}

bool JListener::AddBroadcaster(JBroadcaster* b)
{
    if (b == nullptr || jbroadcaster_detail::Contains(broadcasters, b))
        return false;
    broadcasters.push_back(b);
    b->AddListener(this);
    return true;
}

bool JListener::RemoveBroadcaster(JBroadcaster* b)
{
    if (b == nullptr || !jbroadcaster_detail::Contains(broadcasters, b))
        return false;
    jbroadcaster_detail::Erase(broadcasters, b);
    b->RemoveListener(this);
    return true;
}

bool JListener::HasBroadcaster(const JBroadcaster* b) const
{
    return b != nullptr && jbroadcaster_detail::Contains(broadcasters, b);
}

void JListener::SetListening(bool on)
{
    listening = on;
}

bool JListener::IsListening() const
{
    return listening;
}

void JListener::ListenToValueChanged(long, float) {}

void JListener::ListenToMessage(long, void*) {}

JBroadcastingStateSt::JBroadcastingStateSt(JBroadcaster* b) : broadcaster(b), saved(b->IsBroadcasting()) {}

JBroadcastingStateSt::JBroadcastingStateSt(JBroadcaster* b, bool on)
    : broadcaster(b), saved(b->IsBroadcasting())
{
    b->SetBroadcasting(on);
}

JBroadcastingStateSt::~JBroadcastingStateSt()
{
    broadcaster->SetBroadcasting(saved);
}

JListeningStateSt::JListeningStateSt(JListener* l) : listener(l), saved(l->IsListening()) {}

JListeningStateSt::JListeningStateSt(JListener* l, bool on) : listener(l), saved(l->IsListening())
{
    l->SetListening(on);
}

JListeningStateSt::~JListeningStateSt()
{
    listener->SetListening(saved);
}
