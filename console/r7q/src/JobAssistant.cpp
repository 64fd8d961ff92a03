#include "r7q/JobAssistant.h"

#include <cassert>
#include <vector>

#include "assistant/Assistant.h"
#include "assistant/ClientInterface.h"
#include "assistant/EventTypes.h"
#include "assistant/JobReceiver.h"
#include "assistant/JobResult.h"
#include "cma/AdditionalModel.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Work.h"
#include "jobs/VoiceJobs.h"

namespace job_assistant
{

template <class Job> Job* firstReceiver(CMA::Assistant* core, unsigned int type)
{
    std::vector<CMA::JobReceiver*> receivers;
    if (core == nullptr || !core->getJobReceiver(type, receivers))
        return nullptr;
    for (CMA::JobReceiver* receiver : receivers)
    {
        if (auto* job = dynamic_cast<Job*>(receiver))
            return job;
    }
    return nullptr;
}

} // namespace job_assistant
using namespace job_assistant;

CR7QJobAssistant::CR7QJobAssistant(CMA::Assistant* core, ContSrv::Work* work,
                                   EvtSrv::EventPortManager* manager)
    : m_core(core), m_work(work), m_jobTools(core != nullptr ? core->getJobTools() : nullptr),
      m_model(std::make_unique<CMA::ModelInterface>(manager, nullptr))
{
    m_jobVoiceInitNormal = firstReceiver<CMA::JobVoiceInitNormal>(core, CMA::EvtTyp_JobVoiceInit_Normal);
    m_jobVoiceInitDrum = firstReceiver<CMA::JobVoiceInitDrum>(core, CMA::EvtTyp_JobVoiceInit_Drum);
    assert(m_jobVoiceInitNormal && "m_pJobVoiceInitNormal");
    assert(m_jobVoiceInitDrum && "m_pJobVoiceInitDrum");
}

CR7QJobAssistant::~CR7QJobAssistant() = default;

bool CR7QJobAssistant::reflectSongMulti(int multi)
{
    if (m_work != nullptr)
        (void)m_work->setCurrentMultiNumber(ContSrv::ContType_MultiTemplate,
                                            static_cast<unsigned int>(multi));
    if (m_core != nullptr)
    {
        if (CMA::AdditionalParameterModel* additional = m_core->getCoreModel().additional())
            (void)additional->multi.param8.set(static_cast<unsigned char>(multi), 0, false);
    }
    return m_model->reflectMulti(static_cast<unsigned char>(multi), true) == CMA::JOB::Result_Success;
}
