#pragma once

#include "cma/cma_export.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelLeaves.h"
#include "modelsrv/ModelRoot.h"
#include "modelsrv/ModelUpdater.h"

namespace EvtSrv
{
class EventPortManager;
}

namespace CMA
{

// Minimum, maximum and initial value of the two kernel event switches.
CMA_EXPORT extern const unsigned char kernelEventParam8limit[2][3];
// "Model_KernelEvent".
CMA_EXPORT extern const char* const KernelEventModelName;

// KernelEventModel: two 8-bit switches ("param8", clamped to 0..1) published under a fixed name so
// that one part of the system can tell others about an event through the model framework.
class CMA_EXPORT KernelEventModel : public ModelSrv::ModelRoot
{
public:
    explicit KernelEventModel(EvtSrv::EventPortManager* manager);
    ~KernelEventModel() override;

    ModelSrv::ModelLeavesLimit<unsigned char, 2, kernelEventParam8limit> param8;
};

// KernelEventModelInterface: serves the kernel event model (server true) or connects to it. A
// connecting interface takes the in-process model of that name when there is one, else builds a
// client of its own. The model is shared through the framework's use count and released, never
// deleted, by the interface. Threads: none of its own.
class CMA_EXPORT KernelEventModelInterface
{
public:
    KernelEventModelInterface(EvtSrv::EventPortManager* manager, bool server);
    virtual ~KernelEventModelInterface();
    KernelEventModelInterface(const KernelEventModelInterface&) = delete;
    KernelEventModelInterface& operator=(const KernelEventModelInterface&) = delete;

    // Writes a switch (clamped to 0..1), forced; answers the framework's result.
    unsigned int setParam8(unsigned short index, unsigned char value);
    KernelEventModel* getModel() const { return model; }

protected:
    KernelEventModel* model = nullptr;
};

// KernelEventReceiver: a connecting interface that turns every change of a switch into a call of
// param8Update, which a subclass overrides (on the thread that delivers the change).
class CMA_EXPORT KernelEventReceiver : public KernelEventModelInterface
{
public:
    class CMA_EXPORT Param8Updater : public ModelSrv::ModelUpdater<unsigned char>
    {
    public:
        explicit Param8Updater(KernelEventReceiver* receiver) : owner(receiver) {}
        ~Param8Updater() override;
        void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
        using ModelSrv::ModelUpdater<unsigned char>::update;

    private:
        KernelEventReceiver* owner;
    };

    explicit KernelEventReceiver(EvtSrv::EventPortManager* manager);
    ~KernelEventReceiver() override;
    virtual void param8Update(unsigned short index, unsigned char value);

private:
    Param8Updater* updater = nullptr;
};

} // namespace CMA
