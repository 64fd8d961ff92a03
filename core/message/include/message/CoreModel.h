#pragma once

#include <memory>

#include "cma/MasterParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/RemoteParameterModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "cma/WaveParameterModel.h"
#include "cma/cma_export.h"
#include "message/TriggerUpdater.h"

namespace EvtSrv
{
class EventPort;
class EventPortManager;
} // namespace EvtSrv

namespace CMA
{

class AdditionalParameterModel;
class ArpeggioParameterModel;
class GeneralStateManagementTool;
class GroupIdManagementTool;
class InsertionUnitManagementTool;
class JobReceiver;

// CoreModelSpec: twenty 16-bit words that size the core's models.
struct CoreModelSpec
{
    MultiModelSpec multi;          // words 0-2: parts, audio-input parts, A/D insertion blocks
    VoiceModelSpec voice;          // words 3-5: part voices, insertion blocks, elements
    VoiceModelSpec metronome;      // words 6-8
    WaveformModelSpec waveform;    // words 9-11
    SystemModelSpec system;        // words 12-16
    MasterModelSpec master;        // word 17: zones (of a temporary set)
    RemoteModelSpec remote;        // word 18: controllers (of a temporary set)
    unsigned short serveInProcess; // word 19, low byte: nonzero serves the live models in process only
};
static_assert(sizeof(CoreModelSpec) == 40, "the core model spec is twenty words");

// The sizes the editor builds its core with.
inline constexpr CoreModelSpec editorCoreModelSpec{{16, 2, 2},      {16, 2, 73}, {1, 2, 1}, {1, 1, 1},
                                                   {0, 2, 2, 8, 3}, {4},         {12},      1};

// Names under which the live models are served.
inline constexpr const char* multiParameterModelName = "Model_MultiParameter";
inline constexpr const char* metronomeParameterModelName = "Model_MetronomeParameter";
inline constexpr const char* waveParameterModelName = "Model_WaveParameter";
inline constexpr const char* arpeggioParameterModelName = "Model_ArpeggioParameter";
inline constexpr const char* systemParameterModelName = "Model_SystemParameter";
inline constexpr const char* masterParameterModelName = "Model_MasterParameter";
inline constexpr const char* remoteParameterModelName = "Model_RemoteParameter";
inline constexpr const char* additionalParameterModelName = "Model_AdditionalParameter";

// CoreModel: the set of models of the instrument's memory areas as the rest of the core sees it, with the
// switches of the change and correction updaters and a current state.
// Threads: no lock; the core runs on its caller's thread, one call at a time.
class CMA_EXPORT CoreModel
{
public:
    virtual ~CoreModel();

    virtual MultiParameterModel* multi() = 0;
    virtual VoiceParameterModelMap* voice() = 0;
    // Part 16 is the metronome voice.
    virtual VoiceParameterModel* voice(unsigned short part) = 0;
    virtual VoiceParameterModel* metronome() = 0;
    virtual WaveParameterModel* waveform() = 0;
    virtual ArpeggioParameterModel* arpeggio() = 0;
    virtual SystemParameterModel* system() = 0;
    virtual MasterParameterModel* master() = 0;
    virtual RemoteParameterModel* remote() = 0;
    virtual AdditionalParameterModel* additional() = 0;
    virtual InsertionUnitManagementTool* insUnitTool() = 0;

    // Switches of the change and correction updaters; a switch whose updaters do not exist does nothing.
    virtual void enableRemoteChange(bool on);
    virtual void enableMasterChange(bool on);
    virtual void enableMasterProgramChange(bool on);
    virtual void enablePerfChange(bool on);
    virtual void enableMultiChange(bool on);
    virtual void enableDemoChange(bool on);
    virtual void enableProgramChange(bool on);
    virtual void enableWaveformChange(bool on);
    virtual void enableVoiceTypeChange(bool on) = 0;
    virtual void enableMetronomeChange(bool on);
    virtual void enableMultiCommonParamCorrect(bool on);
    virtual void enableMultiPartParamCorrect(bool on);
    virtual void enableVoiceCommonParamCorrect(bool on);
    virtual void enableVoiceElementParamCorrect(bool on);
    virtual void enableSystemParamCorrect(bool on);
    virtual void enableCurrentNumberParamCorrect(bool on);

    // Stores the state; the second argument is not used.
    virtual void changeState(unsigned int state, unsigned int argument) = 0;
    virtual unsigned int currentState() = 0;
};

// CoreModelServer: the live set of models, built once inside the assistant.
//
// Every model is published under its fixed name ("Model_MultiParameter", "Model_VoiceParameterPart1" to
// "Model_VoiceParameterPart16", "Model_MetronomeParameter", "Model_WaveParameter", "Model_ArpeggioParameter",
// "Model_SystemParameter", "Model_MasterParameter", "Model_RemoteParameter", "Model_AdditionalParameter"),
// as in-process servers when the CoreModelSpec asks for it. The metronome voice stands in the voice-model map
// as part 16. The insertion effect units are allotted in part order to the parts whose insertion switch
// starts on. The change and correction updaters are made on request; until then their switches do nothing.
// Ownership: the server owns its models, the insertion unit tool and its updaters.
// Threads: no lock; models and updaters run on the thread that changes a leaf.
class CMA_EXPORT CoreModelServer : public CoreModel
{
public:
    static constexpr unsigned short insertionUnitSum = 8;
    static constexpr unsigned short insertionUnitFree = 127;
    static constexpr unsigned short masterZoneSum = 4;
    static constexpr unsigned short remoteControllerSum = 12;

    CoreModelServer(EvtSrv::EventPortManager* manager, const CoreModelSpec& spec);
    ~CoreModelServer() override;
    CoreModelServer(const CoreModelServer&) = delete;
    CoreModelServer& operator=(const CoreModelServer&) = delete;

    MultiParameterModel* multi() override { return multi_; }
    VoiceParameterModelMap* voice() override { return voices_.get(); }
    VoiceParameterModel* voice(unsigned short part) override { return voices_->parts(part); }
    VoiceParameterModel* metronome() override { return metronome_; }
    WaveParameterModel* waveform() override { return waveform_; }
    ArpeggioParameterModel* arpeggio() override { return arpeggio_; }
    SystemParameterModel* system() override { return system_; }
    MasterParameterModel* master() override { return master_; }
    RemoteParameterModel* remote() override { return remote_; }
    AdditionalParameterModel* additional() override { return additional_; }
    InsertionUnitManagementTool* insUnitTool() override { return insUnitTool_.get(); }

    void enableRemoteChange(bool on) override;
    void enableMasterChange(bool on) override;
    void enableMasterProgramChange(bool on) override;
    void enablePerfChange(bool on) override;
    void enableMultiChange(bool on) override;
    void enableDemoChange(bool on) override;
    void enableProgramChange(bool on) override;
    void enableWaveformChange(bool on) override;
    void enableVoiceTypeChange(bool on) override;
    void enableMetronomeChange(bool on) override;
    void enableMultiCommonParamCorrect(bool on) override;
    void enableMultiPartParamCorrect(bool on) override;
    void enableVoiceCommonParamCorrect(bool on) override;
    void enableVoiceElementParamCorrect(bool on) override;
    void enableSystemParamCorrect(bool on) override;
    void enableCurrentNumberParamCorrect(bool on) override;

    void changeState(unsigned int state, unsigned int argument) override;
    unsigned int currentState() override { return state_; }

    // The change and correction updaters: each operation makes its updaters once (a second call keeps the
    // first ones and their jobs). The jobs and tools are held, not owned, and must outlive the server's
    // updaters. Program change: the job is the voice reflect; wave select and number: the waveform reflect;
    // metronome: the metronome reflect; master and remote: their reflect jobs.
    void initParameterCorrect(GeneralStateManagementTool& state, GroupIdManagementTool& groupId);
    void initRemoteChange(JobReceiver& job, GeneralStateManagementTool& state);
    void initMasterChange(JobReceiver& job, GeneralStateManagementTool& state);
    void initPerfChange(JobReceiver& job, GeneralStateManagementTool& state);
    void initMultiChange(JobReceiver& job, GeneralStateManagementTool& state);
    void initDemoChange(JobReceiver& job, GeneralStateManagementTool& state);
    void initProgramChange(JobReceiver& job, GeneralStateManagementTool& state);
    void initWaveSelectChange(JobReceiver& job);
    void initWaveNumberChange(JobReceiver& job);
    void initMetronomeChange(JobReceiver& job);

    // Hands the client port "Port_CmaToMms" to the program change updaters, once they exist.
    void initMmsEventPort(EvtSrv::EventPort* port, unsigned int clientIndex);

protected:
    using Trigger8 = std::unique_ptr<TriggerUpdater<unsigned char>>;
    using ClientTrigger = std::unique_ptr<ClientPortTriggerUpdater>;

    // Change updaters.
    Trigger8 remoteChange;
    Trigger8 masterChange;
    ClientTrigger masterProgramChange;
    Trigger8 perfChange;
    Trigger8 multiChange;
    Trigger8 demoChange;
    ClientTrigger programChange;
    ClientTrigger partProgramChange;
    Trigger8 waveSelectChange;
    std::unique_ptr<TriggerUpdater<unsigned short>> waveNumberChange;
    Trigger8 voiceTypeChange;
    Trigger8 metronomeChange;
    // Correction updaters.
    Trigger8 voiceCommonCorrect;
    Trigger8 voiceElementCorrect;
    Trigger8 multiCommonCorrect;
    Trigger8 multiPartCorrect;
    Trigger8 masterEqCorrect;
    Trigger8 systemCorrect;
    Trigger8 addVoiceCorrect;
    Trigger8 addMultiCorrect;
    Trigger8 addPerfCorrect;
    Trigger8 addMasterCorrect;

private:
    void deleteUpdaters();

    MultiParameterModel* multi_ = nullptr;
    std::unique_ptr<VoiceParameterModelMap> voices_;
    VoiceParameterModel* metronome_ = nullptr; // owned by the voice-model map as part 16
    WaveParameterModel* waveform_ = nullptr;
    ArpeggioParameterModel* arpeggio_ = nullptr;
    SystemParameterModel* system_ = nullptr;
    MasterParameterModel* master_ = nullptr;
    RemoteParameterModel* remote_ = nullptr;
    AdditionalParameterModel* additional_ = nullptr;
    std::unique_ptr<InsertionUnitManagementTool> insUnitTool_;
    unsigned int state_;
};

} // namespace CMA
