#pragma once
// The client of the core: asks "Port_CoreModelandAssistant" for jobs by typed events and mirrors the core's
// models as client copies whose leaf writes reach the live models.

#include <map>
#include <vector>

#include "cma/cma_export.h"
#include "evtsrv/EventPort.h"

namespace EvtSrv
{
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv

namespace CMA
{

class AdditionalParameterModel;
class ArpeggioParameterModel;
class MasterParameterModel;
class MultiParameterModel;
class RemoteParameterModel;
class SystemParameterModel;
class VoiceParameterModel;
class WaveParameterModel;

// ClientInterface: every request builds a fresh argument record (992 bytes, one 4-byte cell per field, the
// operation code first) and sends it to the core. Requests that wait read the job's result from the reply's
// first cell; the others answer the event service's result. Bank indexes go through the voice bank table
// (16 banks, 17 with the mixing-voice bank) or the performance bank table (4); an index past the table
// answers JOB::Result_ArgumentError and sends nothing.
//
// Client models: one per memory area, made on first use from the proxy another client of the same port
// manager already holds, or else as a new client of the served model, sized by the core's answer to a size
// query. A size query that fails builds nothing (the request answers the event service's result), so no
// mirror of the wrong shape is ever made.
//
// Ownership: the client owns the client models it holds (released, not deleted: proxies are shared).
// Threads: no lock; one client is used from one thread. With the in-process carrier the core's job runs
// inside the send, so a request that waits answers the finished job's result.
class CMA_EXPORT ClientInterface : public EvtSrv::EventPort
{
public:
    ClientInterface(EvtSrv::EventPortManager* manager, const char* portName);
    ~ClientInterface() override;

    unsigned int sendEvent(bool wait, unsigned int type, EvtSrv::MemoryHolder* argument);

    // Stores.
    unsigned int storeUtility();
    unsigned int storeMaster(unsigned char number, bool flag);
    unsigned int storeRemote(unsigned char number);
    unsigned int storePerf(unsigned char msb, unsigned char lsb, unsigned char program, bool flag);
    unsigned int storePerf(unsigned char bank, unsigned char program, bool flag);
    unsigned int storeMix(unsigned char number, bool flag);
    unsigned int storeMixVoice(unsigned short part, unsigned char msb, unsigned char lsb,
                               unsigned char program, bool flag);
    unsigned int storeMixVoice(unsigned short part, unsigned char bank, unsigned char program, bool flag);
    unsigned int storeVoice(unsigned char msb, unsigned char lsb, unsigned char program, bool flag);
    unsigned int storeVoice(unsigned char bank, unsigned char program, bool flag);

    // Reflects by event.
    unsigned int reflect(EvtSrv::MemoryHolder* pending);
    unsigned int reflectMulti(unsigned char number, bool wait);
    unsigned int reflectPresetMulti(unsigned short number, bool wait);
    unsigned int reflectInitialMulti(unsigned short number, bool wait);
    unsigned int reflectPerformanceCommon(unsigned char msb, unsigned char lsb, unsigned char program,
                                          bool flag, bool wait);
    unsigned int reflectPerformancePart(unsigned char part, bool flag, bool wait);
    unsigned int reflectMultiCommon(unsigned char number, bool flag, bool wait);
    unsigned int reflectMultiPart(unsigned char part, bool flag, bool wait);
    unsigned int reflectDemoCommon(unsigned char number, bool wait);
    unsigned int reflectDemoPart(unsigned char part, bool wait);

    // Comparisons and category searches.
    unsigned int changeComparisonOfMulti(unsigned char on, bool wait);
    unsigned int reflectMultiForComparison(unsigned char number);
    unsigned int beginComparisonOfVoice(unsigned short part);
    unsigned int endComparisonOfVoice(unsigned short part);
    unsigned int reflectVoiceForComparison(unsigned char msb, unsigned char lsb, unsigned char program,
                                           unsigned short part);
    unsigned int changeComparisonOfPerf(unsigned char on, bool wait);
    unsigned int reflectPerfForComparison(unsigned char msb, unsigned char lsb, unsigned char program);
    unsigned int beginCategorySearch(bool flag);
    unsigned int endCategorySearch(bool a, bool b);
    unsigned int beginCategorySearchOfPerf(bool flag);
    unsigned int endCategorySearchOfPerf(bool a, bool b);
    unsigned int beginCategorySearchOfPerfVoice(unsigned short part, unsigned char& reference,
                                                unsigned char a, unsigned char b);
    unsigned int endCategorySearchOfPerfVoice(bool a);
    unsigned int reflectPerfVoiceForCategorySearch(unsigned char a, unsigned char b, unsigned char c,
                                                   unsigned char d, unsigned char e);
    unsigned int beginCategorySearchOfMixVoice(unsigned short part, bool flag);
    unsigned int endCategorySearchOfMixVoice(unsigned short part, bool a, bool b);
    unsigned int reflectMixVoiceForCategorySearch(unsigned char msb, unsigned char lsb, unsigned char program,
                                                  unsigned short part);
    unsigned int getVoiceContentsNumber(unsigned char a, unsigned short b, unsigned int& reference);
    unsigned int changeLockStateOfMasterModel(bool lock, bool wait);
    unsigned int reloadUserWaveform();

    // Jobs.
    unsigned int jobVoiceInitNormal();
    unsigned int jobVoiceInitNormal(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6, bool b7, bool b8,
                                    bool b9, bool b10);
    unsigned int jobVoiceInitDrum();
    unsigned int jobVoiceInitDrum(bool b1, bool b2, bool b3, unsigned char d);
    unsigned int jobVoiceRecall();
    unsigned int jobMixInit();
    // b[0..17] stand for the eighteen selections b1 to b18.
    unsigned int jobMixInit(const bool (&b)[18]);
    unsigned int jobMixRecall();
    unsigned int beginComparisonOfMixCopyPart();
    unsigned int endComparisonOfMixCopyPart();
    unsigned int jobMixCopyPart(unsigned char a, unsigned char b, unsigned char c, unsigned char d);
    unsigned int beginComparisonOfMixCopyVoice();
    unsigned int endComparisonOfMixCopyVoice();
    unsigned int jobMixCopyVoice(unsigned char a, unsigned char b, bool f1, bool f2, bool f3, bool f4);
    unsigned int beginComparisonOfMixCopyPerf();
    unsigned int endComparisonOfMixCopyPerf();
    // f[0..5] stand for f1 to f6.
    unsigned int jobMixCopyPerf(unsigned char a, unsigned char b, const bool (&f)[6], unsigned short c);
    unsigned int jobPerfInit();
    unsigned int jobPerfInit(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6);
    unsigned int jobPerfRecall();
    unsigned int beginComparisonOfPerfCopyPart();
    unsigned int endComparisonOfPerfCopyPart();
    unsigned int jobPerfCopyPartCurrent(unsigned char a, unsigned char b);
    unsigned int jobPerfCopyPartUser(unsigned char msb, unsigned char lsb, unsigned char program,
                                     unsigned char a, unsigned char b);
    unsigned int jobPerfCopyPartUser(unsigned char bank, unsigned char program, unsigned char a,
                                     unsigned char b);
    unsigned int beginComparisonOfPerfCopyVoice();
    unsigned int endComparisonOfPerfCopyVoice();
    unsigned int jobPerfCopyVoice(unsigned char msb, unsigned char lsb, unsigned char program, bool f1,
                                  bool f2, bool f3, bool f4);
    unsigned int jobPerfCopyVoice(unsigned char bank, unsigned char program, bool f1, bool f2, bool f3,
                                  bool f4);
    unsigned int jobMasterInit();
    unsigned int jobMasterInit(bool b1, bool b2, unsigned char c, unsigned char d, unsigned char e,
                               unsigned char f);
    unsigned int jobMixBulk();
    unsigned int jobVoiceBulk();
    unsigned int jobPerfBulk();
    unsigned int jobMasterBulk();
    unsigned int jobAllBulk();

    // Client models. The reference forms answer 1 when an existing proxy was taken, 2 (unsized models) or 0
    // (sized ones) when a new client was made, or the failed size query's event result (model left null).
    unsigned int createClientAdditionalParameterModel(AdditionalParameterModel*& model);
    unsigned int createClientArpeggioParameterModel(ArpeggioParameterModel*& model);
    unsigned int createClientSystemParameterModel(SystemParameterModel*& model);
    unsigned int createClientMasterParameterModel(MasterParameterModel*& model);
    unsigned int createClientRemoteParameterModel(RemoteParameterModel*& model);
    unsigned int createClientMultiParameterModel(MultiParameterModel*& model);
    unsigned int createClientVoiceParameterModel(unsigned short part, VoiceParameterModel*& model);
    unsigned int createClientWaveParameterModel(WaveParameterModel*& model);
    AdditionalParameterModel* createClientAdditionalParameterModel();
    ArpeggioParameterModel* createClientArpeggioParameterModel();
    SystemParameterModel* createClientSystemParameterModel();
    MasterParameterModel* createClientMasterParameterModel();
    RemoteParameterModel* createClientRemoteParameterModel();
    MultiParameterModel* createClientMultiParameterModel();
    VoiceParameterModel* createClientVoiceParameterModel(unsigned short part);
    WaveParameterModel* createClientWaveParameterModel();
    VoiceParameterModel* createClientMetronomeParameterModel();
    // Releases what the vector holds, then appends the models of parts 0 to count - 1 (at most 16); answers
    // the number appended.
    unsigned int createClientVoiceParameterModel(std::vector<VoiceParameterModel*>& models,
                                                 unsigned short count);
    void destroyClientVoiceParameterModel(std::vector<VoiceParameterModel*>& models);

    void destroyClientAdditionalParameterModel(AdditionalParameterModel* model);
    void destroyClientSystemParameterModel(SystemParameterModel* model);
    void destroyClientMultiParameterModel(MultiParameterModel* model);
    void destroyClientArpeggioParameterModel(ArpeggioParameterModel* model);
    void destroyClientRemoteParameterModel(RemoteParameterModel* model);
    void destroyClientMasterParameterModel(MasterParameterModel* model);
    void destroyClientWaveParameterModel(WaveParameterModel* model);
    void destroyClientMetronomeParameterModel(VoiceParameterModel* model);
    void destroyClientVoiceParameterModel(VoiceParameterModel* model, unsigned short part);

    // The held models, made on first use; null when one cannot be made.
    AdditionalParameterModel* getAddModel();
    SystemParameterModel* getSysModel();
    MultiParameterModel* getMltModel();
    ArpeggioParameterModel* getArpModel();
    MasterParameterModel* getMstModel();
    RemoteParameterModel* getRmtModel();
    WaveParameterModel* getWvfModel();
    VoiceParameterModel* getMtrModel();
    VoiceParameterModel* getVceModel(unsigned short part);

    // Requests through leaves.
    unsigned int reflectVoice(unsigned char msb, unsigned char lsb, unsigned char program);
    unsigned int reflectVoice(unsigned char bank, unsigned char program);
    unsigned int reflectMix(unsigned char number);
    unsigned int reflectMixVoice(unsigned short part, unsigned char msb, unsigned char lsb,
                                 unsigned char program);
    unsigned int reflectMixVoice(unsigned short part, unsigned char bank, unsigned char program);
    unsigned int reflectPerf(unsigned char msb, unsigned char lsb, unsigned char program);
    unsigned int reflectPerf(unsigned char bank, unsigned char program);
    unsigned int reflectPerfVoice(unsigned short part, unsigned char msb, unsigned char lsb,
                                  unsigned char program);
    unsigned int reflectPerfVoice(unsigned short part, unsigned char bank, unsigned char program);
    unsigned int reflectMaster(unsigned char number);
    unsigned int reflectRemote(unsigned char number);
    unsigned int reflectUtility();
    unsigned int beginComparisonOfMulti();
    unsigned int endComparisonOfMulti();
    unsigned int beginComparisonOfPerf();
    unsigned int endComparisonOfPerf();
    bool checkModeCompare();
    bool checkSequencerPlay();

protected:
    EvtSrv::EventPortManager* manager_;

private:
    // Sends a size query; on success fills `counts` with the u16 cells after the result.
    unsigned int querySizes(unsigned int type, unsigned short* counts, unsigned int n);
    unsigned int setComparison(bool perf, unsigned char from, unsigned char to);

    AdditionalParameterModel* additional_ = nullptr;
    SystemParameterModel* system_ = nullptr;
    MultiParameterModel* multi_ = nullptr;
    ArpeggioParameterModel* arpeggio_ = nullptr;
    MasterParameterModel* master_ = nullptr;
    RemoteParameterModel* remote_ = nullptr;
    WaveParameterModel* waveform_ = nullptr;
    VoiceParameterModel* metronome_ = nullptr;
    std::map<unsigned short, VoiceParameterModel*> voices_;
};

// ModelInterface: the console library's client, with the selection forms of three jobs.
class CMA_EXPORT ModelInterface : public ClientInterface
{
public:
    using ClientInterface::ClientInterface;
    using ClientInterface::jobMixInit;
    using ClientInterface::jobVoiceInitDrum;
    using ClientInterface::jobVoiceInitNormal;

    unsigned int jobVoiceInitNormal(unsigned char all, unsigned char a, unsigned char b, unsigned char mask);
    unsigned int jobVoiceInitDrum(unsigned char all, unsigned char a, unsigned char b, unsigned char c,
                                  unsigned char d);
    // Sends without waiting, as the console expects; in process the job has run when this returns.
    unsigned int jobMixInit(unsigned char a, unsigned char b, unsigned char c, unsigned short d,
                            unsigned char e);
};

} // namespace CMA
