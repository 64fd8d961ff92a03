#pragma once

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

} // namespace CMA
