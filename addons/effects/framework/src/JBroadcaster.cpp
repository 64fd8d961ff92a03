#include "effectframework/JBroadcaster.h"

#include <algorithm>

namespace jbroadcaster_detail
{

template <class T> bool Contains(const std::vector<T*>& list, const T* p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}

// One end of a two-way link: puts other on this end's list and has the other end link back to self (which
// returns here and stops, other being on the list by then). False for a null or an existing link.
template <class T, class Self>
bool Link(std::vector<T*>& list, T* other, Self* self, bool (T::*linkBack)(Self*))
{
    if (other == nullptr || Contains(list, other))
        return false;
    list.push_back(other);
    (other->*linkBack)(self);
    return true;
}

// The reverse of Link: takes other off this end's list and has the other end unlink self. False when there
// was no such link.
template <class T, class Self>
bool Unlink(std::vector<T*>& list, T* other, Self* self, bool (T::*unlinkBack)(Self*))
{
    if (other == nullptr || !Contains(list, other))
        return false;
    list.erase(std::find(list.begin(), list.end(), other));
    (other->*unlinkBack)(self);
    return true;
}

} // namespace jbroadcaster_detail

JBroadcaster::~JBroadcaster()
{
    while (!listeners.empty())
        JBroadcaster::RemoveListener(listeners.back());
}

bool JBroadcaster::AddListener(JListener* l)
{
    return jbroadcaster_detail::Link(listeners, l, this, &JListener::AddBroadcaster);
}

bool JBroadcaster::RemoveListener(JListener* l)
{
    return jbroadcaster_detail::Unlink(listeners, l, this, &JListener::RemoveBroadcaster);
}

bool JBroadcaster::HasListener(const JListener* l) const
{
    return l != nullptr && jbroadcaster_detail::Contains(listeners, l);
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
    return jbroadcaster_detail::Link(broadcasters, b, this, &JBroadcaster::AddListener);
}

bool JListener::RemoveBroadcaster(JBroadcaster* b)
{
    return jbroadcaster_detail::Unlink(broadcasters, b, this, &JBroadcaster::RemoveListener);
}

bool JListener::HasBroadcaster(const JBroadcaster* b) const
{
    return b != nullptr && jbroadcaster_detail::Contains(broadcasters, b);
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
