#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cma/cma_export.h"
#include "contsrv/ContentTypes.h"

namespace ContSrv
{
class Data;
class DataFile;
class WaveformData;
class WaveformFile;
class Work;
} // namespace ContSrv

namespace EvtSrv
{
class EventPort;
class EventPortManager;
class MemoryHolder;
} // namespace EvtSrv

namespace CMA
{

class ActionStateManagementTool;
class ArpeggioParameterModel;
class CoreModel;
class GeneralStateManagementTool;
class GroupIdManagementTool;
class MasterParameterModel;
class MultiParameterModel;
class RecevedMidiCtrlManagementTool;
class RemoteParameterModel;
class SendMessageTools;
class SystemParameterModel;
class TemporaryCoreModel;
class VoiceParameterModel;
class VoiceParameterModelMap;
class WaveParameterModel;

// JobTools: the one tool box that every job of the core and the bulk dump engine works through. It reaches
// the live models, the send tools, the state, action and group-id tools and the content service, and it
// knows the byte format in which multis, voices, masters and remotes travel as content data.
//
// Content data blocks are fixed sequences of node records (a big-endian u32 length, then the node's memory
// image) and big-endian u32 count words, after the 32-byte header of their holder:
//   multi:  common, reverb, chorus, insertion, master EQ, master effect, count P, P parts, audio-input parts
//           0 and 1, arpeggio common, P arpeggio parts (P = 16 for a multi, 4 for a performance);
//   voice:  common, insertion, reverb, chorus, count E, E elements, part EQ, arpeggio common, arpeggio part,
//           audition (the audition record may be missing);
//   master: common, count Z, Z zones;   remote: common, count N, N controllers.
// Readers walk a whole block, checking every length against the bytes left, before they apply any record:
// a block that is cut short is refused with JOB::Result_OpenContentsError and changes nothing. A count above
// the model's loads the model's count and passes over the rest. The metronome voice (part 16) has no multi
// part and no arpeggio part of its own: its voice block carries empty records (length 0) in their places, and
// a reader for part 16 passes over whatever stands there.
//
// Ownership: the tool box borrows everything it points to; a temporary model it creates belongs to whoever
// asked for it and goes back through destroyTemporaryModel. Every local content data block it makes is
// released before the operation returns.
// Threads: none of its own and no lock. It runs on the thread of the assistant's job handling or of the bulk
// engine's reception, one call at a time: the record-length word is shared by every record operation, and so
// are the kept records of the initial multi blocks.
// Failures: job result codes (message/JobResult.h); nothing throws.
class CMA_EXPORT JobTools
{
public:
    // Records of a multi or voice block, as the search operations name them.
    enum SearchPos : unsigned int
    {
        SearchPos_Common = 0,
        SearchPos_Reverb = 1,
        SearchPos_Chorus = 2,
        SearchPos_Insertion = 3,
        SearchPos_PartEq = 4,
        SearchPos_MasterEq = 5,
        SearchPos_MasterEffect = 6,
        SearchPos_Part = 7,
        SearchPos_AudioInputPart = 8,
        SearchPos_ArpeggioCommon = 9,
        SearchPos_ArpeggioPart = 10,
        SearchPos_Element = 11,
    };

    // Payload capacity of the local content data blocks.
    static constexpr unsigned int LocalBlockSize = 992;
    // The part number of the metronome voice.
    static constexpr unsigned short MetronomePart = 16;

    JobTools(CoreModel* coreModel, SendMessageTools* sendTools, GeneralStateManagementTool* generalState,
             ActionStateManagementTool* actionState, GroupIdManagementTool* groupId,
             RecevedMidiCtrlManagementTool* receivedMidiCtrl, ContSrv::Work* work,
             EvtSrv::EventPortManager* manager);
    virtual ~JobTools();
    JobTools(const JobTools&) = delete;
    JobTools& operator=(const JobTools&) = delete;

    // --- what the tool box points to ---
    CoreModel* getCoreModel() const { return coreModel_; }
    SendMessageTools* getSendTools() const { return sendTools_; }
    GeneralStateManagementTool* getGeneralStateTool() const { return generalState_; }
    ActionStateManagementTool* getActionStateTool() const { return actionState_; }
    GroupIdManagementTool* getGroupIdTool() const { return groupId_; }
    RecevedMidiCtrlManagementTool* getReceivedMidiCtrlTool() const { return receivedMidiCtrl_; }
    ContSrv::Work* getWork() const { return work_; }
    EvtSrv::EventPortManager* getEventPortManager() const { return manager_; }

    // --- state ---
    bool isStateVoice() const;
    bool isStatePerformance() const;
    bool isStateMulti() const;
    bool isStateDemo() const;
    bool isStateMaster() const;
    bool isStateRemote() const;
    unsigned int currentState() const;
    unsigned short currentGroupId() const;

    // --- content data files: open, catch, work on the block, release, close ---
    // ReadWrite opens the file itself (a missing file is made); other modes go through the work client. A
    // content without a data file path opens nothing (null).
    virtual ContSrv::DataFile* openContentDataFile(const char* path, unsigned int mode);
    virtual ContSrv::DataFile* openContentDataFile(ContSrv::_ContType type, unsigned int number,
                                                   unsigned int mode);
    // The file's whole data block, or null.
    virtual ContSrv::Data* catchContentData(ContSrv::DataFile* file);
    // Gives the block back; a file opened for writing takes its payload as its whole content.
    virtual unsigned int releaseContentData(ContSrv::DataFile* file, ContSrv::Data* data);
    // Closes the file without touching a catalogue; null is ignored.
    virtual void closeContentDataFile(ContSrv::DataFile* file);
    ContSrv::WaveformFile* openWaveformDataFile(unsigned int number, unsigned int mode);
    void closeWaveformDataFile(ContSrv::WaveformFile* file);
    ContSrv::WaveformData* catchWaveformData(ContSrv::WaveformFile* file);
    unsigned int releaseWaveformData(ContSrv::WaveformFile* file, ContSrv::WaveformData* data);

    // --- content numbers ---
    // (msb << 16) | (lsb << 8) | program.
    static unsigned int getVoiceContentNumber(unsigned char msb, unsigned char lsb, unsigned char program);
    // By voice bank index (0 to 16); an index past the bank table answers ContentNumber_Void.
    static unsigned int getVoiceContentNumber(unsigned short bankIndex, unsigned char program);
    // Performance banks 3F/40 to 3F/43: ((lsb - 0x40) << 7) + program (0 to 511); any other bank answers
    // ContentNumber_Temporary.
    static unsigned int getPerfContentNumber(unsigned char msb, unsigned char lsb, unsigned char program);
    // By performance bank index (0 to 3); an index past the bank table answers ContentNumber_Temporary.
    static unsigned int getPerfContentNumber(unsigned short bankIndex, unsigned char program);

    // --- content names (an empty content still answers Result_Success) ---
    unsigned int getVoiceContentName(unsigned int number, std::string& name);
    // user 0 preset waveform, 1 user waveform; any other value: Result_ArgumentError, nothing asked.
    unsigned int getWaveformContentName(unsigned int number, unsigned char user, std::string& name);
    // Below 8192 a preset arpeggio, from 8192 on user arpeggio number - 8192.
    unsigned int getArpeggioContentName(unsigned int number, std::string& name);
    unsigned int getArpeggioContentName(unsigned int number, unsigned char user, std::string& name);
    unsigned int getLastSampleVoiceNumber(unsigned int& number);
    // A null name takes the name and the two categories of the part's live voice. The last two arguments
    // have no effect.
    unsigned int setVoiceContentName(unsigned int number, unsigned short part, const char* name,
                                     unsigned int main, unsigned int sub, unsigned char x = 0,
                                     unsigned char y = 0);
    unsigned int setPerformanceContentName(unsigned int number, const char* name, unsigned int main,
                                           unsigned int sub);
    unsigned int setTemplateName(unsigned int number, const char* name);
    unsigned int setMasterContentName(unsigned int number, const char* name);
    // 13 bytes of template name and 12 of VSTi name (null: the live remote's), zero bytes turned to blanks.
    unsigned int setRemoteContentName(unsigned int number, const char* templateName, const char* vstiName);
    unsigned int setRelatedWaveformFile(unsigned int number, std::vector<unsigned int>& files);

    // --- mixing voices ---
    unsigned int copyMixingVoice(ContSrv::_ContType sourceType, unsigned int sourceNumber,
                                 unsigned int sourceVoice, ContSrv::_ContType destinationType,
                                 unsigned int destinationNumber, unsigned int destinationVoice);
    // Virtual: tests watch the multi jobs' copies and removals there.
    virtual unsigned int copyMixingVoiceAll(ContSrv::_ContType sourceType, unsigned int sourceNumber,
                                            ContSrv::_ContType destinationType,
                                            unsigned int destinationNumber);
    virtual unsigned int removeMixingVoice(ContSrv::_ContType type, unsigned int number, unsigned int voice);
    unsigned int checkMixingVoiceStoreSpace(bool popup);
    unsigned int checkPresenceOfMixVoiceContent(unsigned int number);
    unsigned int setCurrentMultiNumber(unsigned int number);
    unsigned int checkCopyVoiceInMultiStore();

    // --- node records on the live models ---
    // Writers answer 1 (the length word was taken) or the block's refusal; readers and skippers answer
    // JOB::Result_Success, or JOB::Result_OpenContentsError (nothing applied) for a record cut short.
    unsigned int serializeDataFromMultiCommonNode(ContSrv::Data* data);
    unsigned int serializeDataFromMultiReverbNode(ContSrv::Data* data);
    unsigned int serializeDataFromMultiChorusNode(ContSrv::Data* data);
    unsigned int serializeDataFormMultiInsertionNode(ContSrv::Data* data);
    unsigned int serializeDataFromMultiMasterEqNode(ContSrv::Data* data);
    unsigned int serializeDataFromMultiMasterEffectNode(ContSrv::Data* data);
    unsigned int serializeDataFromMultiPartEqNode(ContSrv::Data* data, unsigned short part);
    unsigned int serializeDataFromMultiPartNode(ContSrv::Data* data, unsigned short part);
    unsigned int serializeDataFromMultiAudioInputPartNode(ContSrv::Data* data, unsigned short index);
    unsigned int serializeDataFromVoiceCommonNode(ContSrv::Data* data, unsigned short part);
    // The count word only: "Number of Element" of the part's voice.
    unsigned int serializeDataFromVoiceElementSum(ContSrv::Data* data, unsigned short part);
    unsigned int serializeDataFromVoiceElementNode(ContSrv::Data* data, unsigned short part,
                                                   unsigned short element);
    unsigned int serializeDataFromVoiceInsertionNode(ContSrv::Data* data, unsigned short part);
    unsigned int serializeDataFromVoiceAuditionNode(ContSrv::Data* data, unsigned short part);
    unsigned int serializeDataFromArpeggioCommonNode(ContSrv::Data* data);
    unsigned int serializeDataFromArpeggioPartNode(ContSrv::Data* data, unsigned short part);
    unsigned int serializeDataFromSystemNode(ContSrv::Data* data);
    unsigned int serializeDataFromSystemMasterEqNode(ContSrv::Data* data);
    unsigned int serializeDataFromSystemMasterEffectNode(ContSrv::Data* data);

    unsigned int deserializeDataToMultiCommonNode(ContSrv::Data* data);
    unsigned int deserializeDataToMultiReverbNode(ContSrv::Data* data, unsigned short part);
    unsigned int deserializeDataToMultiChorusNode(ContSrv::Data* data, unsigned short part);
    unsigned int deserializeDataToMultiInsertionNode(ContSrv::Data* data);
    unsigned int deserializeDataToMultiMasterEqNode(ContSrv::Data* data);
    unsigned int deserializeDataToMultiMasterEffectNode(ContSrv::Data* data);
    unsigned int deserializeDataToMultiPartEqNode(ContSrv::Data* data, unsigned short part);
    unsigned int deserializeDataToMultiPartNode(ContSrv::Data* data, unsigned short part);
    unsigned int deserializeDataToMultiAudioInputPartNode(ContSrv::Data* data, unsigned short index);

    // A voice's insertion record into its insertion node (a stored effect type keeps the stored parameters),
    // announced afresh, then the insertion category to the tone generator.
    unsigned int deserializeDataToVoiceInsertionNode(ContSrv::Data* data, unsigned short part);
    // An element record into element e of the part's voice, with the element corrections and the waveform
    // change off meanwhile, then the voice category to the tone generator.
    unsigned int deserializeDataToVoiceElementNode(ContSrv::Data* data, unsigned short part,
                                                   unsigned short element);

    // Pass over the stored record (none for null data) and announce the live node's values to its
    // updaters, as if it had been loaded.
    unsigned int skipDataToMultiReverbNode(ContSrv::Data* data, unsigned short part);
    unsigned int skipDataToMultiChorusNode(ContSrv::Data* data, unsigned short part);
    unsigned int skipDataToVoiceCommonNode(ContSrv::Data* data, unsigned short part);
    unsigned int skipDataToVoiceInsertionNode(ContSrv::Data* data, unsigned short part);
    unsigned int skipDataToVoiceElementNode(ContSrv::Data* data, unsigned short part, unsigned short element);

    // Reset one live node to its initial values and bring the tone generator up to date.
    void initializeDataToMultiReverbNode(unsigned short part);
    void initializeDataToMultiChorusNode(unsigned short part);
    void initializeDataToVoiceCommonNode(unsigned short part, unsigned char type);
    void initializeDataToVoiceInsertionNode(unsigned short part);
    // withWave false keeps "Wave Select" and "Wave Number" as they are.
    void initializeDataToVoiceElementNode(unsigned short part, unsigned short element, bool withWave);

    // Rewind the block to its payload and walk to a record; false (offset after the last record passed)
    // when the block has no such record.
    bool multiSearchHead(ContSrv::Data* data, SearchPos position, unsigned short index);
    bool voiceSearchHead(ContSrv::Data* data, SearchPos position, unsigned short index);

    // --- temporary models ---
    // A temporary set with the live models' counts; the caller destroys it.
    TemporaryCoreModel* createTemporaryModel();
    void destroyTemporaryModel(TemporaryCoreModel* model);

    MultiParameterModel* getTemporaryMultiModel(TemporaryCoreModel* model);
    VoiceParameterModelMap* getTemporaryVoiceModels(TemporaryCoreModel* model);
    // Parts 0 to 15, 16 the metronome voice, null above.
    VoiceParameterModel* getTemporaryVoiceModel(TemporaryCoreModel* model, unsigned short part);
    VoiceParameterModel* getTemporaryMetronomeModel(TemporaryCoreModel* model);
    WaveParameterModel* getTemporaryWaveformModel(TemporaryCoreModel* model);
    ArpeggioParameterModel* getTemporaryArpeggioModel(TemporaryCoreModel* model);
    SystemParameterModel* getTemporarySystemModel(TemporaryCoreModel* model);
    MasterParameterModel* getTemporaryMasterModel(TemporaryCoreModel* model);
    RemoteParameterModel* getTemporaryRemoteModel(TemporaryCoreModel* model);

    // Voice state: only part 0's insertion (and audio-input part 0's) on; Performance state: parts 4 up off.
    MultiParameterModel* initTemporaryMultiModel(TemporaryCoreModel* model, unsigned int state);
    VoiceParameterModel* initTemporaryVoiceModel(TemporaryCoreModel* model, unsigned short part, bool normal);
    VoiceParameterModelMap* initTemporaryVoiceModels(TemporaryCoreModel* model);
    VoiceParameterModel* initTemporaryMetronomeModel(TemporaryCoreModel* model);
    WaveParameterModel* initTemporaryWaveformModel(TemporaryCoreModel* model);
    ArpeggioParameterModel* initTemporaryArpeggioModel(TemporaryCoreModel* model);
    ArpeggioParameterModel* initTemporaryArpeggioModel(TemporaryCoreModel* model, bool single,
                                                       unsigned short part, bool normal);
    SystemParameterModel* initTemporarySystemModel(TemporaryCoreModel* model);
    MasterParameterModel* initTemporaryMasterModel(TemporaryCoreModel* model);
    RemoteParameterModel* initTemporaryRemoteModel(TemporaryCoreModel* model);

    // Blocks between a temporary model and a content data block. Writers leave the offset at 32; readers
    // read from the current offset. JOB::Result_UnknownError for a null model or block.
    unsigned int serializeMultiDataFromTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data,
                                                      unsigned int partCount);
    // The block of the initial multi and arpeggio for a general state, written as
    // serializeMultiDataFromTemporaryModel writes it from a temporary set initialised for that state
    // (initTemporaryMultiModel, initTemporaryArpeggioModel). Only the state's kind counts (Voice,
    // Performance, any other): each kind's records are made once, kept, and written again word for word.
    unsigned int writeInitialMultiData(ContSrv::Data* data, unsigned int state, unsigned int partCount);
    unsigned int serializeVoiceDataFromTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data,
                                                      unsigned short part);
    unsigned int serializeMasterDataFromTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data);
    unsigned int serializeRemoteDataFromTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data);
    // partCount receives the block's part count.
    unsigned int deserializeMultiDataToTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data,
                                                      unsigned int& partCount);
    unsigned int deserializeVoiceDataToTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data,
                                                      unsigned short part);
    unsigned int deserializeMasterDataToTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data);
    unsigned int deserializeRemoteDataToTemporaryModel(TemporaryCoreModel* model, ContSrv::Data* data);

    // Store a temporary model as content and name the content. The old content is replaced only once the
    // new block is complete: a file that cannot be opened or whose data cannot be caught answers
    // JOB::Result_OpenContentsError with the old content and the model as they were.
    unsigned int storeMultiFromTemporaryModel(TemporaryCoreModel* model, ContSrv::_ContType type,
                                              unsigned int number, unsigned int partCount);
    unsigned int storeVoiceFromTemporaryModel(TemporaryCoreModel* model, unsigned int number,
                                              unsigned short part);
    unsigned int storeMasterFromTemporaryModel(TemporaryCoreModel* model, unsigned int number);
    unsigned int storeRemoteFromTemporaryModel(TemporaryCoreModel* model, unsigned int number);

    // Reflect a temporary multi (partCount parts: 4 a performance, 16 a multi) into the live models: every
    // insertion and arpeggio switch off, the record loaded, each loaded part's voice following its bank and
    // program, and the additional "Mode Edit/Compare" 1. A voice: the part's voice loaded with its
    // waveforms and the part's "Mode Edit/Compare" 1.
    unsigned int reflectMultiFromTemporaryModel(TemporaryCoreModel* model, unsigned int partCount);
    unsigned int reflectVoiceFromTemporaryModel(TemporaryCoreModel* model, unsigned short part);
    // Load a stored multi (types 1, 3, 23) or voice into a temporary model; a content that does not exist,
    // or whose record is not whole, loads the initial multi or voice. A voice always lands in part 0.
    unsigned int loadMultiFromTemporaryModel(TemporaryCoreModel* model, ContSrv::_ContType type,
                                             unsigned int number);
    unsigned int loadVoiceFromTemporaryModel(TemporaryCoreModel* model, unsigned int number,
                                             unsigned short part);

    // Reflect a temporary master or remote into the live model, as a recall of stored content would: the
    // master's mode or program takes effect (one forced change notice of "Mode Change" when the recall
    // changed it, else of "Program Number"), and the master's or remote's "Mode Edit" becomes 1.
    unsigned int reflectMasterFromTemporaryModel(TemporaryCoreModel* model);
    unsigned int reflectRemoteFromTemporaryModel(TemporaryCoreModel* model);
    // Load stored content into a temporary model; a content that does not exist, or whose data does not
    // hold a whole block, loads the initial master or remote.
    unsigned int loadMasterFromTemporaryModel(TemporaryCoreModel* model, unsigned int number);
    unsigned int loadRemoteFromTemporaryModel(TemporaryCoreModel* model, unsigned int number);

    // Replaces a content's data by the payload of a complete block: JOB::Result_Success, or
    // JOB::Result_OpenContentsError with the old content as it was when the file cannot be opened, its data
    // cannot be caught or the write fails.
    unsigned int storeBlock(ContSrv::_ContType type, unsigned int number, const ContSrv::Data& block);

    // --- part parameters on a voice change or a voice store ---
    // Sends the voice to the tone generator, then brings the part's parameters in line with it; false when
    // the tone generator takes no voice (no part parameter is touched then). The bool has no effect.
    bool storeTgBulkVoice(unsigned short part, unsigned char voiceType, bool flag);
    // The voice type read from the part's voice.
    bool storeTgBulkVoice(unsigned short part, bool flag);
    void initPartParameterWithNormalVoiceChange(unsigned short part);
    void initPartParameterWithDrumVoiceChange(unsigned short part);
    void rewritePartParamWithNormalVoiceChange(unsigned short part);
    void rewritePartParamWithDrumVoiceChange(unsigned short part);
    void copyPartParamWithNormalVoiceChange(unsigned short part);
    void copyPartParamWithDrumVoiceChange(unsigned short part);
    void copyPartParamWithNormalVoiceStore(unsigned short part);
    void copyPartParamWithDrumVoiceStore(unsigned short part);
    void initPhysicalControllerForVoiceMode(unsigned short part);
    void initPhysicalControllerForMultiMode(unsigned short ignored);
    unsigned char getPartChorusSendLevel(unsigned short part);
    unsigned char getPartReverbSendLevel(unsigned short part);

    // --- performance switches ---
    void turnoffAllInsertionSwitch();
    void turnoffAllArpeggioSwitch();
    void turnoffMultiMuteSoloSwitch();
    void turnoffVoiceMuteSoloSwitch(unsigned short part);
    void turnoffAssignableFuncSwitch(unsigned short part);
    // Parts 0 to 4 only.
    void turnoffAssignableFuncSwitch();

    // --- controller reset ---
    // Under group id 40: announces "Controller Reset" 1, resets the part's channel and its assignable
    // switches; with restore, announces the current "Controller Reset" again.
    void changeoverControllerReset(unsigned short part, bool restore);
    // All channels and parts 0 to 4, under the current group id.
    void changeoverControllerReset(bool restore);

    // --- MIDI output hold: each suspend is matched by one resume ---
    void suspendOutputMidi();
    void suspendOutputMidi(unsigned short groupId);
    void resumeOutputMidi();

    // --- tone-generator commands, forwarded to the send tools ---
    void storeTgBulkWaveform(unsigned short a, unsigned short b);
    void storeTgPresetWaveform(unsigned short a, unsigned short b, unsigned short c);
    void storeTgUserWaveform(unsigned short a, unsigned short b, unsigned short c);
    void sendTgBulkWaveform(unsigned short number);
    void sendTgBulkUserWaveform(unsigned short a, unsigned short b, unsigned char* data);
    void sendBulkTriggerToNormalVoice(unsigned short part);
    void sendBulkTriggerToDrumVoice(unsigned short part);

    // --- action status ---
    void changeStatusSendTgiType(bool on);
    void changeStatusSendTgiTypeToWaveform(bool on);
    void changeStatusReflectMultiExecut(bool on);
    void changeStatusReflectVoiceExecut(bool on);
    void changeStatusReflectWaveformExecut(bool on);
    void changeStatusReflectMasterExecut(bool on);
    void changeStatusReflectRemoteExecut(bool on);
    bool isStatusSendTgiType() const;
    bool isStatusSendTgiTypeToWaveform() const;
    bool isStatusReflectMultiExecut() const;
    bool isStatusReflectVoiceExecut() const;
    bool isStatusReflectWaveformExecut() const;
    bool isStatusReflectMasterExecut() const;

    // --- edit and compare flags of the additional model ---
    void setEditFlagToMulti();
    void clearEditFlagToMulti();
    void setEditFlagToVoice(unsigned short part);
    void clearEditFlagToVoice(unsigned short part);
    void setEditFlagToMaster();
    void clearEditFlagToMaster();
    void setEditFlagToRemote();
    void clearEditFlagToRemote();
    bool setCompareStateFlag(bool on);

    // --- automatic reactions of the core model ---
    void enableRemoteChangeFromParamUpdate(bool on);
    void enablePerfChangeFromParamUpdate(bool on);
    void enableMetronomeChangeFromParamUpdate(bool on);
    void enableMasterProgramChangeFromParamUpdate(bool on);
    void enableCurrentNumberParamCorrect(bool on);
    void enableProgramChangeFromParamUpdate(unsigned short part, bool on);
    void enableWaveformChangeFromParamUpdate(unsigned short part, unsigned short element, bool on);
    void enableMasterChangeFromParamUpdate(bool on);
    void enableMultiChangeFromParamUpdate(bool on);
    void enableExecMultiPartVoiceConvertUpdater(bool on);

    // --- general-operate messages; each answers whether it was handed to the send tools ---
    // Only while the current group id is 38 (the user's own edits).
    bool sendSysExGeneralOperateStoreInformationMessage(unsigned char a, unsigned char b, unsigned char c);
    bool sendSysExGeneralOperateStoreSystem();
    bool sendSysExGeneralOperateStoreMultiCurrent();
    bool sendSysExGeneralOperateStoreMultiNumber(unsigned char number);
    bool sendSysExGeneralOperateCopyMixVoice(unsigned char number);
    // Each only in its own mode; the multi message in Multi mode, the demo message in Demo mode.
    bool sendSysExGeneralOperateChangeVoice();
    bool sendSysExGeneralOperateChangePerf();
    bool sendSysExGeneralOperateChangeMulti();
    bool sendSysExGeneralOperateChangeDemo();
    bool sendSysExGeneralOperateChangeMaster();

    // --- events to the client "Port_CmaToMms" ---
    void initMmsEventPort(EvtSrv::EventPort* port, unsigned int clientIndex);
    bool isConnectMmsEventPort() const { return clientPort_ != nullptr; }
    // Nothing before a client is known. With reply the event waits for the client's answer (not read).
    void sendMmsEventPortStopAllPlay(bool reply, EvtSrv::MemoryHolder* arguments);
    void sendMmsEventPortStopArpeggio(bool reply, EvtSrv::MemoryHolder* arguments);

    // The length of the record written, read or passed over last.
    unsigned int getRecordLength() const { return recordLength_; }

    // --- received bulk ---
    // The bulk control target (the mid byte of a bulk header) and number (its lo byte): whether the target
    // exists, the mode and the voice of part 0 fit, the instrument is not comparing and the number is in
    // range.
    unsigned int checkBulkCtrlTarget(unsigned char target, unsigned char number);
    // Whether a received dump block or a bulk request at this address may be served now; a header records the
    // target, a footer clears it. The model is not used.
    unsigned int checkModeForReceivedSysExBulk(TemporaryCoreModel* model, unsigned char high,
                                               unsigned char middle, unsigned char low);
    // At the footer of a received group: store the temporary model as the target's content, or reflect it
    // into the live models for an edit buffer. Result_DoNothing for a target that is never written.
    unsigned int storeForReceivedSysExBulk(TemporaryCoreModel* model, unsigned char target,
                                           unsigned char number);
    // Before the header of a requested group: load the target's stored content into the temporary model.
    unsigned int loadForReceivedSysExBulk(TemporaryCoreModel* model, unsigned char target,
                                          unsigned char number);

private:
    bool isBulkCompareState() const;
    unsigned char liveVoiceType(unsigned short part) const;
    unsigned int checkVoiceBlockForBulk(unsigned char editBuffer, unsigned char voiceType);
    unsigned int sendClientEvent(unsigned int type, bool reply, EvtSrv::MemoryHolder* arguments);

    // One record of a kept block: a node's image with its length word, or a word alone (a count, or the
    // length 0 of an empty record).
    struct KeptRecord
    {
        enum Kind : unsigned char
        {
            Node,        // the length word, then the image when there is one
            NodeNoImage, // a node that gave no image: its length word alone
            Count,
            Empty,
        };
        Kind kind = Node;
        unsigned int word = 0;
        std::vector<unsigned char> image;
    };
    // The initial multi blocks by state kind and part count.
    std::map<std::pair<unsigned short, unsigned int>, std::vector<KeptRecord>> initialMultiBlocks_;

    CoreModel* coreModel_;
    SendMessageTools* sendTools_;
    GeneralStateManagementTool* generalState_;
    ActionStateManagementTool* actionState_;
    GroupIdManagementTool* groupId_;
    RecevedMidiCtrlManagementTool* receivedMidiCtrl_;
    ContSrv::Work* work_;
    EvtSrv::EventPortManager* manager_;
    unsigned int recordLength_ = 0;
    EvtSrv::EventPort* clientPort_ = nullptr;
    unsigned int clientPortIndex_ = 0;
};

} // namespace CMA
