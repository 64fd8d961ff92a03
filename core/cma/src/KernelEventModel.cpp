/*
 * Shares a small array of 8-bit values through a model with a fixed name. The server side creates
 * the model and writes the start values; a client looks the model up by name and starts a client
 * model of its own if none is found. Values are set through the interface, and a receiver hears of
 * changes by subscribing an updater that calls param8Update.
 */
#include "cma/KernelEventModel.h"

#include "evtsrv/EventPort.h"

namespace CMA
{

constexpr unsigned char kernelEventParam8limit[2][3] = {{0, 1, 0}, {0, 1, 0}};
const char* const KernelEventModelName = "Model_KernelEvent";

KernelEventModel::KernelEventModel(EvtSrv::EventPortManager* manager)
    : ModelSrv::ModelRoot(manager), param8(this, "param8", ModelSrv::ModelLimitPolicy_Limit)
{
}

KernelEventModel::~KernelEventModel() = default;

KernelEventModelInterface::KernelEventModelInterface(EvtSrv::EventPortManager* manager, bool server)
{
    if (server)
    {
        model = new KernelEventModel(manager);
        (void)model->startAsServer(KernelEventModelName, true, nullptr);
        // The third entry of each limit row is the start value, and the bound 2 must match the
        // number of rows.
        for (unsigned short i = 0; i < 2; ++i)
        {
            model->param8.currentElement = i;
            (void)model->param8.set(kernelEventParam8limit[i][2], i, true);
        }
        return;
    }
    model = dynamic_cast<KernelEventModel*>(
        ModelSrv::ModelRoot::getModelClientProxy(manager, KernelEventModelName));
    // The cast also gives null for a model of another class under this name, so both cases lead to
    // a new client.
    if (model == nullptr)
    {
        model = new KernelEventModel(manager);
        (void)model->startAsClient(KernelEventModelName, ModelSrv::ModelRoot::CachePeriod_Stop,
                                   EvtSrv::ConBehave_Void);
    }
}

KernelEventModelInterface::~KernelEventModelInterface()
{
    ModelSrv::ModelRoot::releaseModel(model);
}

unsigned int KernelEventModelInterface::setParam8(unsigned short index, unsigned char value)
{
    if (model == nullptr)
        return ModelSrv::ModelRes_StructureFailed;
    model->param8.currentElement = index;
    return model->param8.set(value, index, true);
}

KernelEventReceiver::Param8Updater::~Param8Updater() = default;

void KernelEventReceiver::Param8Updater::update(ModelSrv::ModelPart*, const unsigned char& value,
                                                unsigned short index)
{
    if (owner != nullptr)
        owner->param8Update(index, value);
}

KernelEventReceiver::KernelEventReceiver(EvtSrv::EventPortManager* manager)
    : KernelEventModelInterface(manager, false)
{
    if (model != nullptr)
    {
        updater = new Param8Updater(this);
        (void)model->param8.subscribe(updater, false, ModelSrv::ModelPartIndex_All);
    }
}

// Runs before the base destructor, so the updater is detached before the model is released.
KernelEventReceiver::~KernelEventReceiver()
{
    if (model != nullptr && updater != nullptr)
        (void)model->param8.unsubscribe(updater, true);
}

// Empty, so a plain receiver ignores changes.
void KernelEventReceiver::param8Update(unsigned short, unsigned char) {}

} // namespace CMA
