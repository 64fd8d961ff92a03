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
#include "vstapi/ServerTypes.h"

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
class Data;
class Work;
} // namespace ContSrv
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

    // The bytes of one voice of a bank (1640 for the normal user banks 8-10, 11000 for the drum user bank
    // 15, 0 for every other bank) and its content number (bank select MSB << 16 | LSB << 8 | program).
    static unsigned int getVoiceParamBufferSize(VoiceBank::Bank bank);
    static unsigned int getContNumber(VoiceBank::Bank bank, int number);
    // The core's bank index a store takes: banks 8-11 keep theirs, 15 is 13, 16 (mixing voices only) is 16;
    // -1 for a bank that cannot be stored into.
    static int storeBankIndex(VoiceBank::Bank bank, bool mixingVoice);
    // The masks a job gets: bit i of the part mask for parts[i] (16), bit i of the flag byte for flags[i].
    static unsigned short partMask(const bool* parts);
    static unsigned char flagByte(const bool* flags, int count);

    // The raw data of one voice into out's payload; an empty slot answers true and leaves out as it was.
    bool getVoiceParam(ContSrv::Data& out, VoiceBank::Bank bank, int number);
    // Writes the voice (in's payload) under the name, or removes it when in holds only its header (for bank
    // 16 as a mixing voice); a removal answers true whatever it found.
    bool setVoiceParam(const char* name, ContSrv::Data& in, VoiceBank::Bank bank, int number);
    // Stores the edited voice (banks 8-11 and 15) or a part's mixing voice (those and 16).
    bool storeVoice(VoiceBank::Bank bank, int number);
    bool storeMixVoice(int part, VoiceBank::Bank bank, int number);
    bool setUserArpContentName(int number, const char* name);
    bool setUserMultiContentName(int number, const char* name);
    // The initialisation jobs: parts (16) and flags (2) of a multi, flags (8) or keys (73) of a voice.
    bool mixInit(bool a, bool b, bool c, const bool* parts, const bool* flags);
    bool voiceInitNormal(int part, bool a, bool b, bool c, const bool* flags);
    bool voiceInitDrum(int part, bool a, bool b, bool c, const bool* keys);
    bool reflectInitialMulti(int number, bool wait);
    // Copies a stored multi to another number: the source is applied to the live model first and the
    // destination is removed only then, just before the live multi is stored under its number.
    bool copySong(int source, int destination);
    // Applies the voice placed in the temporary content (the voice data file, content 0xFFFFFF) to part 0-15
    // through a voice reflect job on the live core's models (its system node's controller reset and its
    // additional voice node); false without job tools or such a core, or when the job fails (a temporary
    // content that cannot be read is not replaced by an initial voice).
    bool reflectVoiceFile(int part);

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
