#pragma once
// CR7QJobAssistant: runs the core's jobs for the editor through the content client (names, removals), the
// core's job tools (content data files) and a model interface on the event port manager (the jobs the core
// assistant executes).
//
// Ownership: the content client and the job tools belong to the core; the model interface is owned. The
// product assistant makes one job assistant with the core and deletes it before the core.
// Threads: the jobs run synchronously on the calling thread through the in-process event ports.

#include <memory>

#include "console/console_export.h"

namespace CMA
{
class Assistant;
class JobTools;
class JobVoiceInitDrum;
class JobVoiceInitNormal;
class ModelInterface;
} // namespace CMA
namespace ContSrv
{
class Work;
}
namespace EvtSrv
{
class EventPortManager;
}

class CONSOLE_EXPORT CR7QJobAssistant
{
public:
    // Keeps the content client, takes the job tools from the core, makes the model interface and finds the
    // core's receivers of the two voice initialisation jobs, which every core registers.
    CR7QJobAssistant(CMA::Assistant* core, ContSrv::Work* work, EvtSrv::EventPortManager* manager);
    ~CR7QJobAssistant();
    CR7QJobAssistant(const CR7QJobAssistant&) = delete;
    CR7QJobAssistant& operator=(const CR7QJobAssistant&) = delete;

    // Makes the multi current in the content service and in the additional model's "multi" node, then
    // applies the stored multi to the live model; true when the job succeeds.
    bool reflectSongMulti(int multi);

    CMA::JobTools* jobTools() const { return m_jobTools; }
    CMA::JobVoiceInitNormal* voiceInitNormalJob() const { return m_jobVoiceInitNormal; }
    CMA::JobVoiceInitDrum* voiceInitDrumJob() const { return m_jobVoiceInitDrum; }

private:
    CMA::Assistant* m_core;
    ContSrv::Work* m_work;
    CMA::JobTools* m_jobTools;
    std::unique_ptr<CMA::ModelInterface> m_model;
    CMA::JobVoiceInitNormal* m_jobVoiceInitNormal = nullptr;
    CMA::JobVoiceInitDrum* m_jobVoiceInitDrum = nullptr;
};
