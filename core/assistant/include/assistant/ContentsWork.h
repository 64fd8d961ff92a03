#pragma once

#include "cma/cma_export.h"
#include "contsrv/Work.h"
#include "modelsrv/ModelUpdater.h"

namespace CMA
{

class CoreModel;
class GeneralStateManagementTool;
class JobReceiver;

// ContentsWork: the core's client of the content service, the port "Port_CmsWork". It stores and loads the
// instrument's contents for the jobs, and answers the service's notices after a load or a store by bringing
// the models and the device state up to date. It also carries out the instrument's power-on mode and keeps
// the content service told of the current multi number.
//
// The objects it serves the notices with (the general state tool, the core model and three jobs) are not
// owned and start null; init takes each of them once. Its two updaters live inside it: they are subscribed to
// the additional "utility" and "multi" arrays while a core model is set, and never deleted by the arrays.
// Threads: as ContSrv::Work; the notices run on the thread that sends them, the updaters on the storing
// thread.
class CMA_EXPORT ContentsWork : public ContSrv::Work
{
public:
    // Runs the power-on mode when the additional utility's "Power On Mode Trigger" (leaf 4) is written.
    class CMA_EXPORT PowerOnModeProsecutor : public ModelSrv::ModelUpdater<unsigned char>
    {
    public:
        explicit PowerOnModeProsecutor(ContentsWork* owner) : owner_(owner) {}
        ~PowerOnModeProsecutor() override;
        using ModelSrv::ModelUpdater<unsigned char>::update;
        void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;

    private:
        ContentsWork* owner_;
    };

    // Tells the content service the additional multi's "Current Number" (leaf 1), in the Multi state only.
    class CMA_EXPORT CurrentMultiNumberSetter : public ModelSrv::ModelUpdater<unsigned char>
    {
    public:
        explicit CurrentMultiNumberSetter(ContentsWork* owner) : owner_(owner) {}
        ~CurrentMultiNumberSetter() override;
        using ModelSrv::ModelUpdater<unsigned char>::update;
        void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;

    private:
        ContentsWork* owner_;
    };

    explicit ContentsWork(EvtSrv::EventPortManager* manager);
    ~ContentsWork() override;

    // Takes each pointer only while its field is still null. Taking the core model subscribes the two
    // updaters.
    void init(GeneralStateManagementTool* generalState, CoreModel* coreModel, JobReceiver* systemReflect,
              JobReceiver* userWaveformReload, JobReceiver* mixStore);

    // The power-on mode of the system model's "Power on Mode": after a system load (afterLoad) or from the
    // trigger. Nothing without a core model and a general state tool.
    void execPowerOnMode(bool afterLoad);

    // --- content-service notices ---
    void postCopyVoiceInMultiStore() override;
    void postLoadSystem(const char* path, ContSrv::_LoadSystemType type) override;
    void postLoadWaveform() override;
    void postLoadArpeggio() override;

    GeneralStateManagementTool* generalStateTool() const { return generalState_; }
    CoreModel* coreModel() const { return coreModel_; }

protected:
    GeneralStateManagementTool* generalState_ = nullptr;
    CoreModel* coreModel_ = nullptr;
    JobReceiver* systemReflect_ = nullptr;
    JobReceiver* userWaveformReload_ = nullptr;
    JobReceiver* mixStore_ = nullptr;
    PowerOnModeProsecutor powerOnProsecutor_{this};
    CurrentMultiNumberSetter currentMultiSetter_{this};
};

} // namespace CMA
