#pragma once
// The two sides of the framework's change subscription: controls broadcast, the GUI editor listens.
//
// Every link is held on both sides, so destroying either side unlinks it from all partners. Delivery is a
// synchronous virtual call on the caller's thread (the GUI thread); nothing is locked. A listener's callback
// must not add or remove listeners of the broadcaster that is calling it, nor destroy that broadcaster. The
// two scope guards switch sending or receiving off for a block and restore the previous state; a guard ends
// before the object it guards.

#include <vector>

class JListener;

class JBroadcaster
{
public:
    JBroadcaster() = default;
    JBroadcaster(const JBroadcaster&) = delete;
    JBroadcaster& operator=(const JBroadcaster&) = delete;
    // Unlinks every listener, last first.
    virtual ~JBroadcaster();

    // Links l on both sides; false for null or for a listener already linked.
    virtual bool AddListener(JListener* l);
    // Unlinks l on both sides; false for null or for a listener not linked.
    virtual bool RemoveListener(JListener* l);
    virtual bool HasListener(const JListener* l) const;
    virtual void SetBroadcasting(bool on) { broadcasting = on; }
    virtual bool IsBroadcasting() const { return broadcasting; }
    // While broadcasting: ListenToValueChanged on every linked listener that is listening, in link order.
    virtual void BroadcastValueChanged(long index, float value);
    // While broadcasting: ListenToMessage on every linked listener that is listening, in link order.
    virtual void BroadcastMessage(long message, void* data);

private:
    std::vector<JListener*> listeners;
    bool broadcasting = true;
};

class JListener
{
public:
    JListener() = default;
    JListener(const JListener&) = delete;
    JListener& operator=(const JListener&) = delete;
    // Unlinks every broadcaster, last first.
    virtual ~JListener();

    virtual bool AddBroadcaster(JBroadcaster* b);
    virtual bool RemoveBroadcaster(JBroadcaster* b);
    virtual bool HasBroadcaster(const JBroadcaster* b) const;
    virtual void SetListening(bool on) { listening = on; }
    virtual bool IsListening() const { return listening; }
    // Receivers override these two; the base ignores what it is told.
    virtual void ListenToValueChanged(long index, float value);
    virtual void ListenToMessage(long message, void* data);

private:
    std::vector<JBroadcaster*> broadcasters;
    bool listening = true;
};

// Saves a broadcaster's broadcasting flag (and sets it, in the two-argument form); restores it when
// destroyed.
class JBroadcastingStateSt
{
public:
    explicit JBroadcastingStateSt(JBroadcaster* b);
    JBroadcastingStateSt(JBroadcaster* b, bool on);
    ~JBroadcastingStateSt();
    JBroadcastingStateSt(const JBroadcastingStateSt&) = delete;
    JBroadcastingStateSt& operator=(const JBroadcastingStateSt&) = delete;

private:
    JBroadcaster* broadcaster;
    bool saved;
};

// Saves a listener's listening flag (and sets it, in the two-argument form); restores it when destroyed.
class JListeningStateSt
{
public:
    explicit JListeningStateSt(JListener* l);
    JListeningStateSt(JListener* l, bool on);
    ~JListeningStateSt();
    JListeningStateSt(const JListeningStateSt&) = delete;
    JListeningStateSt& operator=(const JListeningStateSt&) = delete;

private:
    JListener* listener;
    bool saved;
};
