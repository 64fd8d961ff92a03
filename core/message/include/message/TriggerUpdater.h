#pragma once

#include <cstring>
#include <vector>

#include "modelsrv/ModelParameters.h"
#include "modelsrv/ModelUpdater.h"

namespace EvtSrv
{
class EventPort;
}

namespace CMA
{

// TriggerUpdater: the family of updaters through which the core reacts to leaf changes by running a job,
// changing a device state or correcting another leaf, whoever made the change. update hands the change to
// exec while the updater is enabled; the core model server's switches enable and disable it, and a disabled
// updater misses the changes for good.
// Threads: runs on the thread that changed the leaf.
template <class T> class TriggerUpdater : public ModelSrv::ModelUpdater<T>
{
public:
    ~TriggerUpdater() override = default;

    void update(ModelSrv::ModelPart* part, const T& value, unsigned short index) override
    {
        if (enabled != 0)
            exec(part, value, index);
    }
    using ModelSrv::ModelUpdater<T>::update;

    // The updater's rule: part is the leaf array that changed, value its new value, index the leaf.
    virtual void exec(ModelSrv::ModelPart* part, const T& value, unsigned short index) = 0;

    void enable(bool on) { enabled = on ? 1 : 0; }
    bool isEnabled() const { return enabled != 0; }

protected:
    unsigned char enabled = 1;
};

// A trigger updater that forwards its work to the client "Port_CmaToMms" once that client is known.
class ClientPortTriggerUpdater : public TriggerUpdater<unsigned char>
{
public:
    void initMmsEventPort(EvtSrv::EventPort* port, unsigned int clientIndex)
    {
        clientPort = port;
        clientPortIndex = clientIndex;
    }

protected:
    EvtSrv::EventPort* clientPort = nullptr;
    unsigned int clientPortIndex = 0;
};

// A trigger updater that watches leaf arrays: it subscribes to each one it is given (all leaves, no initial
// delivery) and unsubscribes from exactly those, without the arrays' delete, when it goes.
template <class T, class Base = TriggerUpdater<T>> class WatchingUpdater : public Base
{
public:
    ~WatchingUpdater() override
    {
        for (ModelSrv::ModelParameters<T>* leaves : watched_)
            (void)leaves->unsubscribe(this, false);
    }

    // Adds one more array (the voice type updater takes new voice models this way).
    void watch(ModelSrv::ModelParameters<T>& leaves)
    {
        watched_.push_back(&leaves);
        (void)leaves.subscribe(this, false);
    }

private:
    std::vector<ModelSrv::ModelParameters<T>*> watched_;
};

// Stores a leaf without telling its updaters: the value passes the leaf's range rule and is written into the
// array's memory. Answers false when the array has no memory.
template <class T> bool setWithoutNotice(ModelSrv::ModelParameters<T>& leaves, unsigned short index, T value)
{
    void* at = leaves.getMemory(index);
    if (at == nullptr)
        return false;
    leaves.currentElement = index;
    (void)leaves.correctMemoryChild(&value, index);
    std::memcpy(at, &value, sizeof(T));
    return true;
}

} // namespace CMA
