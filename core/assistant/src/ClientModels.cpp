// The client's mirrored models of the core and the requests that work by writing their leaves.

#include "assistant/Assistant.h"
#include "assistant/ClientInterface.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MasterParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/MultiModelTables.h"
#include "cma/RemoteParameterModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "cma/WaveParameterModel.h"
#include "evtsrv/EvtResult.h"
#include "evtsrv/EvtTypes.h"
#include "evtsrv/MemoryHolder.h"
#include "message/CoreModel.h"
#include "message/EventTypes.h"
#include "message/JobResult.h"
#include "modelsrv/ModelRoot.h"

namespace CMA
{

namespace client_models
{

// Leaves of the additional model that the requests read or write.
constexpr unsigned short commonCurrentSelectPart = 0;
// Beginning a comparison requires 0 in this leaf and ending one requires 1; setComparison() and
// checkModeCompare() both read it.
constexpr unsigned short commonCompareStateFlag = 6;
// These three indices serve the voice and performance selections of the additional model and also
// the voice node of a multi part, so changing one of them moves the writes in all three places.
constexpr unsigned short selectBankMsb = 0;
constexpr unsigned short selectBankLsb = 1;
constexpr unsigned short selectProgram = 2;
// Only the performance selection uses this leaf: reflectPerf() writes the program number here as
// well as to selectProgram.
constexpr unsigned short perfCurrentNumber = 3;
constexpr unsigned short multiProgram = 0;
constexpr unsigned short multiMidiOutNumber = 2;
constexpr unsigned short multiSequencerPlayMode = 3;
constexpr unsigned short multiSequencerPlayStop = 4;
constexpr unsigned char sequencerStopped = 0xFC;

// Codes of the creation calls that return a number: an existing proxy was taken, a mirror was made
// after asking the server for its sizes, or one was made without asking. A failed size query hands
// its event result back through the same number, so test the model pointer, which stays null on
// failure, and not the code alone.
constexpr unsigned int codeFound = 1;
constexpr unsigned int codeMadeSized = 0;
constexpr unsigned int codeMadePlain = 2;

// The proxy another client of the manager already holds under the name, taken (its use count raised) when it
// is of the wanted kind.
template <typename M> M* existingProxy(EvtSrv::EventPortManager* manager, const char* name)
{
    // A successful lookup counts as one use of the proxy. From here on that use is either passed
    // to the caller, who must release it later, or given back before returning.
    ModelSrv::ModelRoot* root = ModelSrv::ModelRoot::getModelClientProxy(manager, name);
    if (root == nullptr)
        return nullptr;
    // The lookup goes by name alone and yields the base type, so the kind is checked at run time.
    if (M* model = dynamic_cast<M*>(root))
        return model;
    // A model of another kind is not handed out. Its use is returned here, otherwise the count
    // would stay raised with nobody left to lower it, and the caller carries on as if the name had
    // not been found.
    ModelSrv::ModelRoot::releaseModel(root);
    return nullptr;
}

// The creation calls below start their new mirrors through this one function, so a change of cache
// period or connection behaviour here applies to all of them. An existing proxy does not pass
// through it again.
template <typename M> void startClient(M* model, const char* name)
{
    (void)model->startAsClient(name, ModelSrv::ModelRoot::CachePeriod_Stop, EvtSrv::ConBehave_Void);
}

// Null is accepted, so callers can pass members whose getter was never called or whose creation
// failed.
void release(ModelSrv::ModelRoot* model)
{
    if (model != nullptr)
        ModelSrv::ModelRoot::releaseModel(model);
}

} // namespace client_models

// Returns the use that each getter took for the mirror it cached. Models obtained directly from a
// creation call are not tracked here and must go back through the matching destroy call. The port
// is disconnected last, after the mirrors have been let go.
ClientInterface::~ClientInterface()
{
    client_models::release(additional_);
    client_models::release(system_);
    client_models::release(multi_);
    client_models::release(arpeggio_);
    client_models::release(remote_);
    client_models::release(master_);
    client_models::release(waveform_);
    client_models::release(metronome_);
    // The map holds only models that were really made or found, one use per part, so each entry is
    // released exactly once.
    for (auto& [part, voice] : voices_)
        client_models::release(voice);
    voices_.clear();
    (void)disconnect(CmaEventPortName, nullptr);
}

// Asks the server for the dimensions of one model and fills counts with n values. The local buffer
// has room for three, so n must not exceed 3, and counts must have space for n. On any failure
// counts is left untouched and the result differs from EvtRes_Success.
unsigned int ClientInterface::querySizes(unsigned int type, unsigned short* counts, unsigned int n)
{
    JOB::ArgumentMemory record;
    (void)record.writeU8(JOB::Operation_Execute);
    // Writing moved the position past the operation byte; the record goes out from its start
    // again.
    record.rewind();
    EvtSrv::MemoryHolder reply(JOB::ArgumentMemory::DefaultSize);
    const unsigned int result = sendServerPort(type, &record, &reply, EvtSrv::EvtBehave_BypassSuspend);
    if (result != EvtSrv::EvtRes_Success)
        return result;
    // The payload begins after the message header. It is laid out as a 32-bit job result followed
    // by the 16-bit counts, and must be read in that order.
    if (reply.seek(EvtSrv::MemoryHolder::HeaderSize, 0) != 0)
        return EvtSrv::EvtRes_UnknownError;
    // Reading the job result also moves the position on to the first count.
    std::uint32_t jobResult = 0;
    if (!reply.readU32(jobResult))
        return EvtSrv::EvtRes_UnknownError;
    // Every count or none: a half-read answer must not shape a mirror.
    unsigned short read[3] = {};
    for (unsigned int i = 0; i < n; ++i)
        if (!reply.readU16(read[i]))
            return EvtSrv::EvtRes_UnknownError;
    for (unsigned int i = 0; i < n; ++i)
        counts[i] = read[i];
    return EvtSrv::EvtRes_Success;
}

// --- creation ---

unsigned int ClientInterface::createClientAdditionalParameterModel(AdditionalParameterModel*& model)
{
    // The additional and arpeggio models have a fixed shape as far as the client is concerned, so
    // they are made without a size query, and creation does not depend on an answer from the
    // server.
    model = client_models::existingProxy<AdditionalParameterModel>(manager_, additionalParameterModelName);
    if (model != nullptr)
        return client_models::codeFound;
    model = new AdditionalParameterModel(manager_);
    client_models::startClient(model, additionalParameterModelName);
    return client_models::codeMadePlain;
}

unsigned int ClientInterface::createClientArpeggioParameterModel(ArpeggioParameterModel*& model)
{
    model = client_models::existingProxy<ArpeggioParameterModel>(manager_, arpeggioParameterModelName);
    if (model != nullptr)
        return client_models::codeFound;
    model = new ArpeggioParameterModel(manager_);
    client_models::startClient(model, arpeggioParameterModelName);
    return client_models::codeMadePlain;
}

unsigned int ClientInterface::createClientSystemParameterModel(SystemParameterModel*& model)
{
    // The proxy is looked for before the sizes are asked, so a mirror already in use costs no
    // request and keeps the shape it was made with.
    model = client_models::existingProxy<SystemParameterModel>(manager_, systemParameterModelName);
    if (model != nullptr)
        return client_models::codeFound;
    // The query replaces three of these fields by name; whatever it does not cover keeps the value
    // given here.
    SystemModelSpec spec{1, 1, 2, 1, 1};
    unsigned short counts[3] = {};
    const unsigned int result = querySizes(EvtTyp_GetInfoFromSystemModel, counts, 3);
    // The model pointer is still null from the failed lookup, which is how the pointer-returning
    // overload reports the error.
    if (result != EvtSrv::EvtRes_Success)
        return result;
    spec.audioInputPartSum = counts[0];
    spec.microTuningSum = counts[1];
    spec.quickSetupSum = counts[2];
    model = new SystemParameterModel(manager_, spec);
    client_models::startClient(model, systemParameterModelName);
    return client_models::codeMadeSized;
}

unsigned int ClientInterface::createClientMasterParameterModel(MasterParameterModel*& model)
{
    model = client_models::existingProxy<MasterParameterModel>(manager_, masterParameterModelName);
    if (model != nullptr)
        return client_models::codeFound;
    // The master model is shaped by a single count, so only one value is read from the reply.
    unsigned short counts[1] = {};
    const unsigned int result = querySizes(EvtTyp_GetInfoFromMasterModel, counts, 1);
    if (result != EvtSrv::EvtRes_Success)
        return result;
    model = new MasterParameterModel(manager_, MasterModelSpec{counts[0]});
    client_models::startClient(model, masterParameterModelName);
    return client_models::codeMadeSized;
}

unsigned int ClientInterface::createClientRemoteParameterModel(RemoteParameterModel*& model)
{
    model = client_models::existingProxy<RemoteParameterModel>(manager_, remoteParameterModelName);
    if (model != nullptr)
        return client_models::codeFound;
    // As with the master model, one count is enough to shape this mirror.
    unsigned short counts[1] = {};
    const unsigned int result = querySizes(EvtTyp_GetInfoFromRemoteModel, counts, 1);
    if (result != EvtSrv::EvtRes_Success)
        return result;
    model = new RemoteParameterModel(manager_, RemoteModelSpec{counts[0]});
    client_models::startClient(model, remoteParameterModelName);
    return client_models::codeMadeSized;
}

unsigned int ClientInterface::createClientMultiParameterModel(MultiParameterModel*& model)
{
    model = client_models::existingProxy<MultiParameterModel>(manager_, multiParameterModelName);
    if (model != nullptr)
        return client_models::codeFound;
    unsigned short counts[3] = {};
    const unsigned int result = querySizes(EvtTyp_GetInfoFromMultiModel, counts, 3);
    if (result != EvtSrv::EvtRes_Success)
        return result;
    // The three counts enter the spec in the order of the answer, unlike those of the voice model,
    // where two of them change places.
    model = new MultiParameterModel(manager_, MultiModelSpec{counts[0], counts[1], counts[2]});
    client_models::startClient(model, multiParameterModelName);
    return client_models::codeMadeSized;
}

unsigned int ClientInterface::createClientVoiceParameterModel(unsigned short part,
                                                              VoiceParameterModel*& model)
{
    // Cleared before the range check, so a rejected part also leaves the caller with null and not
    // with an old pointer.
    model = nullptr;
    // The part indexes the table of model names, so only 0 to 15 may get past this point.
    if (part >= 16)
        return JOB::Result_ArgumentError;
    model = client_models::existingProxy<VoiceParameterModel>(manager_, voiceParameterModelsName[part]);
    if (model != nullptr)
        return client_models::codeFound;
    // The spec wants insertion blocks ahead of elements, the reverse of the answer. A reply of 1,
    // 8, 2 therefore becomes the spec {1, 2, 8}: one voice, two insertion blocks, eight elements.
    unsigned short counts[3] = {};
    const unsigned int result = querySizes(EvtTyp_GetInfoFromVoiceModel, counts, 3);
    if (result != EvtSrv::EvtRes_Success)
        return result;
    // The answer lists voices, elements, insertion blocks.
    model = new VoiceParameterModel(manager_, part, VoiceModelSpec{counts[0], counts[2], counts[1]});
    client_models::startClient(model, voiceParameterModelsName[part]);
    return client_models::codeMadeSized;
}

unsigned int ClientInterface::createClientWaveParameterModel(WaveParameterModel*& model)
{
    model = client_models::existingProxy<WaveParameterModel>(manager_, waveParameterModelName);
    if (model != nullptr)
        return client_models::codeFound;
    unsigned short counts[3] = {};
    const unsigned int result = querySizes(EvtTyp_GetInfoFromWaveModel, counts, 3);
    if (result != EvtSrv::EvtRes_Success)
        return result;
    // The counts are passed on in the order in which the server lists them.
    model = new WaveParameterModel(manager_, WaveformModelSpec{counts[0], counts[1], counts[2]});
    client_models::startClient(model, waveParameterModelName);
    return client_models::codeMadeSized;
}

// The overloads without a reference parameter drop the code and return just the model. The caller
// owns one use of it, whether it was found or newly made.
AdditionalParameterModel* ClientInterface::createClientAdditionalParameterModel()
{
    AdditionalParameterModel* model = nullptr;
    (void)createClientAdditionalParameterModel(model);
    return model;
}

ArpeggioParameterModel* ClientInterface::createClientArpeggioParameterModel()
{
    ArpeggioParameterModel* model = nullptr;
    (void)createClientArpeggioParameterModel(model);
    return model;
}

// Null means that no proxy existed and the size query failed; the reason is not passed on.
SystemParameterModel* ClientInterface::createClientSystemParameterModel()
{
    SystemParameterModel* model = nullptr;
    (void)createClientSystemParameterModel(model);
    return model;
}

MasterParameterModel* ClientInterface::createClientMasterParameterModel()
{
    MasterParameterModel* model = nullptr;
    (void)createClientMasterParameterModel(model);
    return model;
}

RemoteParameterModel* ClientInterface::createClientRemoteParameterModel()
{
    RemoteParameterModel* model = nullptr;
    (void)createClientRemoteParameterModel(model);
    return model;
}

MultiParameterModel* ClientInterface::createClientMultiParameterModel()
{
    MultiParameterModel* model = nullptr;
    (void)createClientMultiParameterModel(model);
    return model;
}

// Null covers both a part of 16 or more and a failed size query.
VoiceParameterModel* ClientInterface::createClientVoiceParameterModel(unsigned short part)
{
    VoiceParameterModel* model = nullptr;
    (void)createClientVoiceParameterModel(part, model);
    return model;
}

WaveParameterModel* ClientInterface::createClientWaveParameterModel()
{
    WaveParameterModel* model = nullptr;
    (void)createClientWaveParameterModel(model);
    return model;
}

// The metronome is mirrored by a voice model under a name and part number of its own, so it does
// not collide with the sixteen voice parts.
VoiceParameterModel* ClientInterface::createClientMetronomeParameterModel()
{
    if (auto* model =
            client_models::existingProxy<VoiceParameterModel>(manager_, metronomeParameterModelName))
        return model;
    // No query is made for this one: the shape is fixed at one voice, two insertion blocks and
    // eight elements, in the order the spec expects.
    auto* model =
        new VoiceParameterModel(manager_, VoiceParameterModelMap::metronomePart, VoiceModelSpec{1, 2, 8});
    client_models::startClient(model, metronomeParameterModelName);
    return model;
}

// Refills the list with the mirrors of parts 0 up to count and returns how many it holds. Since
// the loop either adds a part or stops, entry i is always part i. The caller gives the uses back
// with the matching destroy call on the same list.
unsigned int ClientInterface::createClientVoiceParameterModel(std::vector<VoiceParameterModel*>& models,
                                                              unsigned short count)
{
    // Whatever the list held is released first, so it must contain only valid, still owned models
    // on entry. With count 0 this is all that happens.
    destroyClientVoiceParameterModel(models);
    if (count == 0)
        return 0;
    // There are names for sixteen parts, so a count of 20 is cut to 16.
    const unsigned short last = count < 16 ? count : 16;
    // The sizes are the same for all parts, so they are asked once, at the first part without a
    // proxy, and not at all when every part already has one.
    bool queried = false;
    VoiceModelSpec spec{};
    for (unsigned short part = 0; part < last; ++part)
    {
        if (auto* model =
                client_models::existingProxy<VoiceParameterModel>(manager_, voiceParameterModelsName[part]))
        {
            models.push_back(model);
            continue;
        }
        if (!queried)
        {
            unsigned short counts[3] = {};
            // The models gathered so far are kept. If parts 0 and 1 had proxies and the query
            // fails at part 2, the list holds two entries and 2 is returned.
            if (querySizes(EvtTyp_GetInfoFromVoiceModel, counts, 3) != EvtSrv::EvtRes_Success)
                break; // no sizes: no mirror of the wrong shape
            // The same exchange of the last two counts as in the creation of a single part.
            spec = VoiceModelSpec{counts[0], counts[2], counts[1]};
            queried = true;
        }
        auto* model = new VoiceParameterModel(manager_, part, spec);
        client_models::startClient(model, voiceParameterModelsName[part]);
        models.push_back(model);
    }
    return static_cast<unsigned int>(models.size());
}

// The list is emptied after the releases, so calling this twice on the same list does not release
// a model twice.
void ClientInterface::destroyClientVoiceParameterModel(std::vector<VoiceParameterModel*>& models)
{
    for (VoiceParameterModel* model : models)
        client_models::release(model);
    models.clear();
}

// The destroy calls give back one use taken by a creation call. They do not clear the cached
// members, so a pointer that came only from a getter must not be passed here: the destructor still
// releases it.
void ClientInterface::destroyClientAdditionalParameterModel(AdditionalParameterModel* model)
{
    client_models::release(model);
}
void ClientInterface::destroyClientSystemParameterModel(SystemParameterModel* model)
{
    client_models::release(model);
}
void ClientInterface::destroyClientMultiParameterModel(MultiParameterModel* model)
{
    client_models::release(model);
}
void ClientInterface::destroyClientArpeggioParameterModel(ArpeggioParameterModel* model)
{
    client_models::release(model);
}
void ClientInterface::destroyClientRemoteParameterModel(RemoteParameterModel* model)
{
    client_models::release(model);
}
void ClientInterface::destroyClientMasterParameterModel(MasterParameterModel* model)
{
    client_models::release(model);
}
void ClientInterface::destroyClientWaveParameterModel(WaveParameterModel* model)
{
    client_models::release(model);
}
void ClientInterface::destroyClientMetronomeParameterModel(VoiceParameterModel* model)
{
    client_models::release(model);
}
// The part number is not needed, since the pointer alone identifies the model. An entry in voices_
// for that part stays as it is.
void ClientInterface::destroyClientVoiceParameterModel(VoiceParameterModel* model, unsigned short)
{
    client_models::release(model);
}

// --- getters ---

AdditionalParameterModel* ClientInterface::getAddModel()
{
    // Fetched at the first call and then kept, so later calls return the same pointer without
    // raising the use count again. The use belongs to this object until its destructor runs.
    if (additional_ == nullptr)
        additional_ = createClientAdditionalParameterModel();
    return additional_;
}

// A failed size query leaves the member null, so the next call asks the server again. Callers must
// therefore be ready for null each time until one call has succeeded.
SystemParameterModel* ClientInterface::getSysModel()
{
    if (system_ == nullptr)
        system_ = createClientSystemParameterModel();
    return system_;
}

MultiParameterModel* ClientInterface::getMltModel()
{
    if (multi_ == nullptr)
        multi_ = createClientMultiParameterModel();
    return multi_;
}

ArpeggioParameterModel* ClientInterface::getArpModel()
{
    if (arpeggio_ == nullptr)
        arpeggio_ = createClientArpeggioParameterModel();
    return arpeggio_;
}

MasterParameterModel* ClientInterface::getMstModel()
{
    if (master_ == nullptr)
        master_ = createClientMasterParameterModel();
    return master_;
}

RemoteParameterModel* ClientInterface::getRmtModel()
{
    if (remote_ == nullptr)
        remote_ = createClientRemoteParameterModel();
    return remote_;
}

WaveParameterModel* ClientInterface::getWvfModel()
{
    if (waveform_ == nullptr)
        waveform_ = createClientWaveParameterModel();
    return waveform_;
}

// Cached apart from voices_, so the metronome is never found through getVceModel().
VoiceParameterModel* ClientInterface::getMtrModel()
{
    if (metronome_ == nullptr)
        metronome_ = createClientMetronomeParameterModel();
    return metronome_;
}

VoiceParameterModel* ClientInterface::getVceModel(unsigned short part)
{
    auto found = voices_.find(part);
    if (found != voices_.end())
        return found->second;
    VoiceParameterModel* model = createClientVoiceParameterModel(part);
    // A failure is not stored. A null entry would be found by the lookup above and returned from
    // then on, with no further attempt for that part.
    if (model != nullptr)
        voices_.emplace(part, model);
    return model;
}

// --- requests through leaves ---

unsigned int ClientInterface::reflectVoice(unsigned char msb, unsigned char lsb, unsigned char program)
{
    // The bank is written before the program, so the new bank is in place by the time the program
    // leaf changes. The writes are forced, and the result says only that the model was available,
    // not how each write went.
    AdditionalParameterModel* model = getAddModel();
    if (model == nullptr)
        return JOB::Result_UnknownError;
    (void)model->voice.param8.set(msb, client_models::selectBankMsb, true);
    (void)model->voice.param8.set(lsb, client_models::selectBankLsb, true);
    (void)model->voice.param8.set(program, client_models::selectProgram, true);
    return JOB::Result_Success;
}

// Turns a bank index into its MSB and LSB. The limit here is the count without mix banks, although
// reflectMixVoice() reads the same table up to voiceBankSelCount.
unsigned int ClientInterface::reflectVoice(unsigned char bank, unsigned char program)
{
    if (bank >= voiceBankSelCountNoMix)
        return JOB::Result_ArgumentError;
    return reflectVoice(voiceBankSelTable[bank].msb, voiceBankSelTable[bank].lsb, program);
}

// One number goes to two leaves of the multi node, the program and the MIDI output number, so both
// always show the same choice after this call.
unsigned int ClientInterface::reflectMix(unsigned char number)
{
    AdditionalParameterModel* model = getAddModel();
    if (model == nullptr)
        return JOB::Result_UnknownError;
    (void)model->multi.param8.set(number, client_models::multiProgram, true);
    (void)model->multi.param8.set(number, client_models::multiMidiOutNumber, true);
    return JOB::Result_Success;
}

unsigned int ClientInterface::reflectMixVoice(unsigned short part, unsigned char msb, unsigned char lsb,
                                              unsigned char program)
{
    // A missing mirror and a part the model does not have are reported alike, as an argument
    // error. Nothing is written in either case.
    MultiParameterModel* model = getMltModel();
    MultiParameterModel::PartNode* node = model != nullptr ? model->part(part) : nullptr;
    if (node == nullptr)
        return JOB::Result_ArgumentError;
    (void)node->voice.set(msb, client_models::selectBankMsb, true);
    (void)node->voice.set(lsb, client_models::selectBankLsb, true);
    (void)node->voice.set(program, client_models::selectProgram, true);
    return JOB::Result_Success;
}

unsigned int ClientInterface::reflectMixVoice(unsigned short part, unsigned char bank, unsigned char program)
{
    // Mix banks are allowed here, hence the larger table range than for a plain voice.
    if (bank >= voiceBankSelCount)
        return JOB::Result_ArgumentError;
    return reflectMixVoice(part, voiceBankSelTable[bank].msb, voiceBankSelTable[bank].lsb, program);
}

// Works like the voice selection, but stores the program number a second time in the
// current-number leaf. That leaf receives the program alone, without the bank.
unsigned int ClientInterface::reflectPerf(unsigned char msb, unsigned char lsb, unsigned char program)
{
    AdditionalParameterModel* model = getAddModel();
    if (model == nullptr)
        return JOB::Result_UnknownError;
    (void)model->performance.param8.set(msb, client_models::selectBankMsb, true);
    (void)model->performance.param8.set(lsb, client_models::selectBankLsb, true);
    (void)model->performance.param8.set(program, client_models::selectProgram, true);
    (void)model->performance.param8.set(program, client_models::perfCurrentNumber, true);
    return JOB::Result_Success;
}

unsigned int ClientInterface::reflectPerf(unsigned char bank, unsigned char program)
{
    // Performance banks have a table and a count of their own; an index for voice banks does not
    // carry over.
    if (bank >= multiBankSelCount)
        return JOB::Result_ArgumentError;
    return reflectPerf(multiBankSelTable[bank].msb, multiBankSelTable[bank].lsb, program);
}

// The parts of a performance are reached through the multi model, so selecting a voice there is
// the same write as for a mix part.
unsigned int ClientInterface::reflectPerfVoice(unsigned short part, unsigned char msb, unsigned char lsb,
                                               unsigned char program)
{
    return reflectMixVoice(part, msb, lsb, program);
}

// Differs from the mix variant only in the range: banks from voiceBankSelCountNoMix upwards are
// refused.
unsigned int ClientInterface::reflectPerfVoice(unsigned short part, unsigned char bank, unsigned char program)
{
    if (bank >= voiceBankSelCountNoMix)
        return JOB::Result_ArgumentError;
    return reflectMixVoice(part, voiceBankSelTable[bank].msb, voiceBankSelTable[bank].lsb, program);
}

unsigned int ClientInterface::reflectMaster(unsigned char number)
{
    AdditionalParameterModel* model = getAddModel();
    if (model == nullptr)
        return JOB::Result_UnknownError;
    (void)model->master.param8.set(number, 0, true);
    return JOB::Result_Success;
}

unsigned int ClientInterface::reflectRemote(unsigned char number)
{
    AdditionalParameterModel* model = getAddModel();
    if (model == nullptr)
        return JOB::Result_UnknownError;
    (void)model->remote.param8.set(number, 0, true);
    return JOB::Result_Success;
}

// Writes no leaf and answers Result_Void, so callers must not wait for Result_Success here.
unsigned int ClientInterface::reflectUtility()
{
    return JOB::Result_Void;
}

// Moves the comparison from one state to the other, but only if it is in the expected one.
// Beginning passes 0 and 1: with the flag at 0 the value 1 is written, with the flag at 1 nothing
// is written and Result_DoNothing comes back. The request goes to tryComparison; the flag itself
// is only read.
unsigned int ClientInterface::setComparison(bool perf, unsigned char from, unsigned char to)
{
    AdditionalParameterModel* model = getAddModel();
    if (model == nullptr)
        return JOB::Result_UnknownError;
    // Starts at a value that is neither 0 nor 1, so a read that leaves it untouched matches no
    // expected state and ends in Result_DoNothing.
    unsigned char flag = 0xFF;
    (void)model->common.param8.get(flag, client_models::commonCompareStateFlag, true);
    if (flag != from)
        return JOB::Result_DoNothing;
    if (perf)
        (void)model->performance.tryComparison.set(to, false);
    else
        (void)model->multi.tryComparison.set(to, false);
    return JOB::Result_Success;
}

unsigned int ClientInterface::beginComparisonOfMulti()
{
    return setComparison(false, 0, 1);
}

unsigned int ClientInterface::endComparisonOfMulti()
{
    return setComparison(false, 1, 0);
}

unsigned int ClientInterface::beginComparisonOfPerf()
{
    return setComparison(true, 0, 1);
}

unsigned int ClientInterface::endComparisonOfPerf()
{
    return setComparison(true, 1, 0);
}

// Answers true only for a successful read of exactly 1; a missing model or a failed read counts as
// not comparing.
bool ClientInterface::checkModeCompare()
{
    AdditionalParameterModel* model = getAddModel();
    unsigned char flag = 0;
    if (model == nullptr || model->common.param8.get(flag, client_models::commonCompareStateFlag, false) !=
                                ModelSrv::ModelRes_Success)
        return false;
    return flag == 1;
}

// Returns true if the play mode leaf is 0, or else if the play/stop leaf holds sequencerStopped.
// Any other play/stop value gives false, as does a missing model.
bool ClientInterface::checkSequencerPlay()
{
    AdditionalParameterModel* model = getAddModel();
    if (model == nullptr)
        return false;
    unsigned char enabled = 0;
    (void)model->multi.param8.get(enabled, client_models::multiSequencerPlayMode, false);
    if (enabled == 0)
        return true;
    unsigned char playStop = 0;
    (void)model->multi.param8.get(playStop, client_models::multiSequencerPlayStop, false);
    return playStop == client_models::sequencerStopped;
}

// Sends the request with the reference as it came in, then overwrites the reference with the
// currently selected part. The returned number is the event result if sending failed, otherwise
// the job result found in the reply.
unsigned int ClientInterface::beginCategorySearchOfPerfVoice(unsigned short part, unsigned char& reference,
                                                             unsigned char a, unsigned char b)
{
    // The fields are read back by position, so their order and widths are part of the request. The
    // second byte is derived from b: 0 when b is 1, and 1 for every other value.
    JOB::ArgumentMemory record;
    (void)record.writeU8(JOB::Operation_Escape);
    (void)record.writeU8(b != 1 ? 1 : 0);
    (void)record.writeU16(part);
    (void)record.writeU8(a);
    (void)record.writeU8(b);
    (void)record.writeU8(reference);
    record.rewind();
    EvtSrv::MemoryHolder reply(JOB::ArgumentMemory::DefaultSize);
    unsigned int result =
        sendServerPort(EvtTyp_TryComparisonOfPerfVceCtgrySrch, &record, &reply, EvtSrv::EvtBehave_Void);
    if (result == EvtSrv::EvtRes_Success)
    {
        std::uint32_t jobResult = JOB::Result_UnknownError;
        // A reply too short to hold a job result counts as an unknown error, even though the
        // sending itself succeeded.
        if (reply.seek(EvtSrv::MemoryHolder::HeaderSize, 0) != 0 || !reply.readU32(jobResult))
            jobResult = JOB::Result_UnknownError;
        result = jobResult;
    }
    // Done whatever the result was, so the caller's reference follows the model even after a
    // failed request. It keeps its old value if there is no model.
    if (AdditionalParameterModel* model = getAddModel())
    {
        // If the first way of reading fails, the leaf is read once more with the last argument
        // false.
        if (model->common.param8.get(reference, client_models::commonCurrentSelectPart, true) !=
            ModelSrv::ModelRes_Success)
            (void)model->common.param8.get(reference, client_models::commonCurrentSelectPart, false);
    }
    return result;
}

} // namespace CMA
