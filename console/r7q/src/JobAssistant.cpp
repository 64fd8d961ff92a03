/*
 * Carries out voice, multi and song operations and reduces their result codes to true or false.
 * Stored content goes through the job tools and the work object, addressed by numbers packed from
 * bank and slot, while changes to the live model go through the model interface and job objects.
 * The core, work and job tool pointers may be null, and the methods test them before use. Copying
 * a song passes through the live model, so it has to be loaded there before the destination is
 * removed and stored.
 */
#include "r7q/JobAssistant.h"

#include <cassert>
#include <vector>

#include "assistant/Assistant.h"
#include "assistant/ClientInterface.h"
#include "cma/AdditionalModel.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "contsrv/Work.h"
#include "jobs/JobTools.h"
#include "jobs/VoiceJobs.h"
#include "message/CoreModel.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"
#include "message/JobResult.h"

namespace r7q_jobs
{

// The drum initialisation passes this count along with the caller's key array, so that array needs
// at least 73 entries.
constexpr int kDrumKeys = 73;
// The voice of a part's own data file, for the voice reflect job.
constexpr unsigned int kPartVoiceFile = 0xFFFFFF;

// Bank select MSB and LSB of the seventeen banks, in bank order.
constexpr unsigned char kBankSelect[17][2] = {{63, 0}, {63, 1},  {63, 2},  {63, 3},  {63, 4},  {63, 5},
                                              {63, 6}, {63, 7},  {63, 8},  {63, 9},  {63, 10}, {63, 11},
                                              {0, 0},  {127, 0}, {63, 32}, {63, 40}, {63, 60}};

// Guards the index into kBankSelect. It relies on the banks being numbered without gaps in the
// order of that table, so a new bank needs a row there too.
bool validBank(VoiceBank::Bank bank)
{
    return bank >= VoiceBank::kNormalPreset1 && bank <= VoiceBank::kMixing;
}

bool jobDone(unsigned int result)
{
    return result == CMA::JOB::Result_Success;
}

// Finds the first receiver registered for the event type that really is a Job. A null core, a
// failed lookup and a list without such a receiver all give null.
template <class Job> Job* firstReceiver(CMA::Assistant* core, unsigned int type)
{
    std::vector<CMA::JobReceiver*> receivers;
    if (core == nullptr || !core->getJobReceiver(type, receivers))
        return nullptr;
    for (CMA::JobReceiver* receiver : receivers)
    {
        // Registration is by event type, not by class, so each receiver's class is tested before
        // it is used.
        if (auto* job = dynamic_cast<Job*>(receiver))
            return job;
    }
    return nullptr;
}

} // namespace r7q_jobs

using r7q_jobs::firstReceiver;
using r7q_jobs::jobDone;
using r7q_jobs::kBankSelect;
using r7q_jobs::kDrumKeys;
using r7q_jobs::kPartVoiceFile;
using r7q_jobs::validBank;

// Without a core there are no job tools and no init jobs; the object still exists, and the methods
// needing them return false.
CR7QJobAssistant::CR7QJobAssistant(CMA::Assistant* core, ContSrv::Work* work,
                                   EvtSrv::EventPortManager* manager)
    : m_core(core), m_work(work), m_jobTools(core != nullptr ? core->getJobTools() : nullptr),
      m_model(std::make_unique<CMA::ModelInterface>(manager, nullptr))
{
    m_jobVoiceInitNormal = firstReceiver<CMA::JobVoiceInitNormal>(core, CMA::EvtTyp_JobVoiceInit_Normal);
    m_jobVoiceInitDrum = firstReceiver<CMA::JobVoiceInitDrum>(core, CMA::EvtTyp_JobVoiceInit_Drum);
    // The asserts vanish when NDEBUG is defined, so voiceInitNormal and voiceInitDrum test the
    // pointers again.
    assert(m_jobVoiceInitNormal && "m_pJobVoiceInitNormal");
    assert(m_jobVoiceInitDrum && "m_pJobVoiceInitDrum");
}

CR7QJobAssistant::~CR7QJobAssistant() = default;

// Makes the multi current in the work object and in the additional model, then has the model
// interface load it. Only that last step decides the result. The number is cut to a byte, so 256
// would load multi 0.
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

// Gives a fixed size for the user banks listed and 0 for the others, so callers must treat 0 as
// having no buffer size.
unsigned int CR7QJobAssistant::getVoiceParamBufferSize(VoiceBank::Bank bank)
{
    switch (bank)
    {
    case VoiceBank::kNormalUser1:
    case VoiceBank::kNormalUser2:
    case VoiceBank::kNormalUser3:
        return 1640;
    case VoiceBank::kDrumUser:
        return 11000;
    default:
        return 0;
    }
}

unsigned int CR7QJobAssistant::getContNumber(VoiceBank::Bank bank, int number)
{
    if (!validBank(bank))
        return ContSrv::ContentNumber_Void;
    // MSB goes to bits 16 to 23 and LSB to bits 8 to 15: the row {63, 32} with number 5 gives
    // 0x3F2005.
    const unsigned int base = static_cast<unsigned int>(kBankSelect[bank][0]) << 16 |
                              static_cast<unsigned int>(kBankSelect[bank][1]) << 8;
    // The number is added unmasked, so it must be 0 to 255; 256 would carry into the LSB.
    return base + static_cast<unsigned int>(number);
}

// Translates a bank to the index the store jobs take, or -1 for a bank that cannot be stored to.
// The drum bank is sent as a fixed 13, not as its enum value.
int CR7QJobAssistant::storeBankIndex(VoiceBank::Bank bank, bool mixingVoice)
{
    switch (bank)
    {
    case VoiceBank::kNormalUser1:
    case VoiceBank::kNormalUser2:
    case VoiceBank::kNormalUser3:
    case VoiceBank::kNormalUser4:
        return static_cast<int>(bank);
    case VoiceBank::kDrumUser:
        return 13;
    case VoiceBank::kMixing:
        // Allowed for storeMixVoice alone; storeVoice passes false and is refused here.
        return mixingVoice ? 16 : -1;
    default:
        return -1;
    }
}

// Bit i stands for part i, so parts 0 and 3 give 1 + 8 = 9. A null array gives 0; any other must
// have 16 entries.
unsigned short CR7QJobAssistant::partMask(const bool* parts)
{
    unsigned short mask = 0;
    for (int i = 0; parts != nullptr && i < 16; ++i)
        if (parts[i])
            mask = static_cast<unsigned short>(mask | (1u << i));
    return mask;
}

// Packs at most eight flags, the first in bit 0. With flags 0 and 2 set, a count of 3 gives 5 and
// a count of 2 gives 1. Null gives 0.
unsigned char CR7QJobAssistant::flagByte(const bool* flags, int count)
{
    unsigned char byte = 0;
    for (int i = 0; flags != nullptr && i < count && i < 8; ++i)
        if (flags[i])
            byte = static_cast<unsigned char>(byte | (1u << i));
    return byte;
}

// Copies a stored voice to the start of the output. True may also mean an empty slot, in which
// case the output is left untouched.
bool CR7QJobAssistant::getVoiceParam(ContSrv::Data& out, VoiceBank::Bank bank, int number)
{
    if (m_jobTools == nullptr || !validBank(bank))
        return false;
    ContSrv::DataFile* file = m_jobTools->openContentDataFile(
        ContSrv::ContType_Voice, getContNumber(bank, number), ContSrv::OpenMode_Read);
    if (file == nullptr)
        return true; // an empty slot
    ContSrv::Data* data = m_jobTools->catchContentData(file);
    if (data == nullptr)
    {
        // No data was caught, so there is none to release and only the file is closed.
        m_jobTools->closeContentDataFile(file);
        return false;
    }
    (void)out.seekPayload(0);
    const unsigned int size = data->payloadSize();
    // The bytes are copied before the data goes back to the file, and the outcome is kept so that
    // both are given back even after a short write.
    const bool complete = out.write(data->payloadBytes(), size) == size;
    (void)m_jobTools->releaseContentData(file, data);
    m_jobTools->closeContentDataFile(file);
    return complete;
}

// Stores the given bytes as the voice of a slot and then names it. Empty input clears the slot
// instead.
bool CR7QJobAssistant::setVoiceParam(const char* name, ContSrv::Data& in, VoiceBank::Bank bank, int number)
{
    if (!validBank(bank))
        return false;
    const unsigned int content = getContNumber(bank, number);
    if (in.payloadSize() == 0)
    {
        if (m_work != nullptr)
        {
            // Mixing voices are removed by their own call, here always from multi 0. Removal
            // results are ignored, so clearing reports success even for a slot that was already
            // empty.
            if (bank == VoiceBank::kMixing)
                (void)m_work->removeMixingVoice(ContSrv::ContType_MultiTemplate, 0,
                                                static_cast<unsigned int>(number));
            else
                (void)m_work->removeContent(ContSrv::ContType_Voice, content);
        }
        return true;
    }
    if (m_jobTools == nullptr || m_work == nullptr)
        return false;
    // This method owns the buffer until releaseContentData takes it; every exit before that has to
    // delete it.
    auto* buffer = new ContSrv::Data(ContSrv::OpenMode_Write, in.payloadSize());
    const bool copied = buffer->write(in.payloadBytes(), in.payloadSize()) == in.payloadSize();
    // The file is opened for writing only after the copy is complete, so a failed copy never
    // touches the stored voice.
    ContSrv::DataFile* file =
        copied ? m_jobTools->openContentDataFile(ContSrv::ContType_Voice, content, ContSrv::OpenMode_Write)
               : nullptr;
    if (file == nullptr)
    {
        delete buffer;
        return false;
    }
    // The file takes the buffer over; a write it could not make is a failure, not a stored voice.
    const unsigned int written = m_jobTools->releaseContentData(file, buffer);
    // Closing comes before the test of the result, so a failed write does not leave the file open.
    // The name is set only after a successful write.
    m_jobTools->closeContentDataFile(file);
    if (written != ContSrv::ContRes_Success)
        return false;
    (void)m_work->setContentName(ContSrv::ContType_Voice, content, name != nullptr ? name : "", false);
    return true;
}

// Stores to a normal or drum user bank. Other banks get index -1 and no job is started.
bool CR7QJobAssistant::storeVoice(VoiceBank::Bank bank, int number)
{
    const int index = storeBankIndex(bank, false);
    if (index < 0)
        return false;
    return jobDone(
        m_model->storeVoice(static_cast<unsigned char>(index), static_cast<unsigned char>(number), true));
}

// Differs from storeVoice in naming the part and in accepting the mixing bank, which becomes index
// 16.
bool CR7QJobAssistant::storeMixVoice(int part, VoiceBank::Bank bank, int number)
{
    const int index = storeBankIndex(bank, true);
    if (index < 0)
        return false;
    return jobDone(m_model->storeMixVoice(static_cast<unsigned short>(part),
                                          static_cast<unsigned char>(index),
                                          static_cast<unsigned char>(number), true));
}

// A null name is refused here, whereas setVoiceParam replaces it with an empty one.
bool CR7QJobAssistant::setUserArpContentName(int number, const char* name)
{
    return m_work != nullptr && name != nullptr &&
           m_work->setContentName(ContSrv::ContType_Arpeggio, static_cast<unsigned int>(number), name,
                                  false) == ContSrv::ContRes_Success;
}

bool CR7QJobAssistant::setUserMultiContentName(int number, const char* name)
{
    return m_work != nullptr && name != nullptr &&
           m_work->setContentName(ContSrv::ContType_MultiTemplate, static_cast<unsigned int>(number), name,
                                  false) == ContSrv::ContRes_Success;
}

// Reads two entries from flags and sixteen from parts; a null array counts as nothing selected.
bool CR7QJobAssistant::mixInit(bool a, bool b, bool c, const bool* parts, const bool* flags)
{
    return jobDone(m_model->jobMixInit(a, b, c, partMask(parts), flagByte(flags, 2)));
}

bool CR7QJobAssistant::voiceInitNormal(int part, bool a, bool b, bool c, const bool* flags)
{
    if (m_jobVoiceInitNormal == nullptr)
        return false;
    // Reads eight entries from flags unless it is null, which gives 0.
    return jobDone(
        m_jobVoiceInitNormal->initialize(static_cast<unsigned short>(part), a, b, c, flagByte(flags, 8)));
}

bool CR7QJobAssistant::voiceInitDrum(int part, bool a, bool b, bool c, const bool* keys)
{
    // The key array is handed on as it is and not packed into bits, so null cannot stand for no
    // keys and is refused.
    if (m_jobVoiceInitDrum == nullptr || keys == nullptr)
        return false;
    return jobDone(m_jobVoiceInitDrum->initialize(static_cast<unsigned short>(part), a, b, c,
                                                  static_cast<unsigned char>(kDrumKeys), keys));
}

bool CR7QJobAssistant::reflectInitialMulti(int number, bool wait)
{
    return jobDone(m_model->reflectInitialMulti(static_cast<unsigned short>(number), wait));
}

// Uses the live model as the carrier: load the source, remove the destination, store the live mix
// there. Afterwards the live model holds the source, even when a later step fails. Since the load
// comes first, source and destination may be the same.
bool CR7QJobAssistant::copySong(int source, int destination)
{
    // The source goes to the live model first: a source that cannot be applied leaves the destination
    // as it was.
    if (!reflectSongMulti(source))
        return false;
    if (m_work != nullptr)
    {
        const unsigned int removed =
            m_work->removeContent(ContSrv::ContType_MultiTemplate, static_cast<unsigned int>(destination));
        // A destination that was already empty is as good as a removed one; any other result stops
        // before the store.
        if (removed != ContSrv::ContRes_Success && removed != ContSrv::ContRes_EmptyContent &&
            removed != ContSrv::ContRes_DoNothing)
            return false;
    }
    const unsigned int stored = m_model->storeMix(static_cast<unsigned char>(destination), true);
    // Result_Void also counts as stored here, which jobDone would reject.
    return stored == CMA::JOB::Result_Success || stored == CMA::JOB::Result_Void;
}

// Loads the voice from the part's own data file into the live model, for parts 0 to 15.
bool CR7QJobAssistant::reflectVoiceFile(int part)
{
    if (m_jobTools == nullptr || part < 0 || part > 15)
        return false;
    // The job reads "Controller Reset" of the system model's "system" node and the voice-mode selection of
    // the additional model's "voice" node through its tools' core model: that must be the live core's, with
    // both models, or the job would load the voice without its controller reset.
    CMA::CoreModel* model = m_jobTools->getCoreModel();
    if (model == nullptr || model->system() == nullptr || model->additional() == nullptr ||
        (m_core != nullptr && model != &m_core->getCoreModel()))
        return false;
    CMA::VoiceReflect job(m_jobTools, CMA::EvtTyp_ReflectOfVoice);
    // The constant takes the place of a number from getContNumber. It cannot clash with a bank
    // voice, because the largest MSB in kBankSelect is 127 and this one would need 255.
    return jobDone(job.reflectVoiceContents(kPartVoiceFile, static_cast<unsigned short>(part), true));
}
