#pragma once
// The voice jobs: the stored voice record and the recall base under every voice job, loading a stored voice
// into a part, resetting a voice to the initial normal or drum voice, storing the live voice of a part, the
// metronome sound and the reload of the user waveforms.
//
// Voice record (content type 4): after the 32-byte header, big-endian u32 length words each followed by a
// node's memory image, in this order: voice common, insertion, reverb, chorus, the element count n, n
// elements, part EQ, arpeggio common, arpeggio part and, optionally, the audition. A record is recalled only
// whole: every length within the bytes left and equal to the image of the node it is for (a record that is
// passed over only must not be longer than its node), n at most the voice model's element count; anything
// else answers JOB::Result_OpenContentsError before a single leaf is written.

#include <functional>

#include "cma/cma_export.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"

namespace ContSrv
{
class Data;
}

namespace CMA
{

class SystemParameterModel;

// WaveformReflect: the root of the voice jobs; brings one element's waveform in line with the tone generator.
// Event: u16 part, u16 element, u16 waveform number, u8 kind (0 preset, 1 user).
class CMA_EXPORT WaveformReflect : public JobReceiver, public WaveformReflector
{
public:
    explicit WaveformReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfWaveform);
    ~WaveformReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    // Kind 1: a user waveform that is gone (no file, no data) leaves the element without keybanks; kind 0
    // sends the preset waveform's record; any other kind does nothing. Virtual: the change updaters call it,
    // and tests watch it there.
    void reflectWaveform(unsigned short number, unsigned char kind, unsigned short part,
                         unsigned short element) override;
    // Selects (part, element, keybank 0) in the waveform model and forces "KEYBANK TOTAL COUNT" to count and
    // "NOTE -> PITCH OFFSET TABLE NUMBER" to 0.
    void setKeybankTotalCount(unsigned short part, unsigned short element, unsigned int count);
    void deleteWaveform(unsigned short part, unsigned short element)
    {
        setKeybankTotalCount(part, element, 0);
    }
    // JOB::Result_Success when the user waveform holds data, else JOB::Result_OpenContentsError; no model
    // changes.
    unsigned int reflectUserWaveformFile(unsigned short a, unsigned short b, unsigned short number);
    void recallUserWaveformData(void* data, unsigned short a, unsigned short b)
    {
        (void)data, (void)a, (void)b;
    }
};

// VoiceRecallBase: moves a voice record between content data and the live models of one part (0 to 15, or
// 16 for the metronome voice). Recall and escape start at the data's current offset.
class CMA_EXPORT VoiceRecallBase : public WaveformReflect
{
public:
    VoiceRecallBase(JobTools* tools, unsigned int type);
    ~VoiceRecallBase() override;

    // Writes a whole record into the live models: JOB::Result_Success, or JOB::Result_OpenContentsError (a
    // record that is not whole: nothing written, offset unchanged). The offset ends after the last block.
    unsigned int recallVoiceData(ContSrv::Data* data, unsigned short part);
    // Appends the live voice as a record. Outside Voice the reverb, chorus, part EQ and (outside Voice,
    // Performance, Multi and Demo, or under group 43) the arpeggio blocks are lengths only: the bytes already
    // there stay, a region the data did not hold yet is zero-filled.
    void escapeVoiceData(ContSrv::Data* data, unsigned short part);
    // The stored record into `out` (a block in write mode), rewound to its payload: JOB::Result_Success. None
    // stored: with create the initial voice of the bank's type and JOB::Result_Success, otherwise
    // JOB::Result_OpenContentsError with out as it was.
    unsigned int getVoiceData(unsigned int content, ContSrv::Data& out, bool create);
    // 1 for the drum banks 7F/00, 3F/20 and 3F/28, else 0.
    static unsigned char traceVoiceType(unsigned int content);
    // reflectWaveform for each element below min("Number of Element", the model's element count).
    void reflectWaveformFiles(unsigned short part);
};

// VoiceReflect: event u32 content, u16 part, u8 pre. Loads a stored voice into a part; a voice never stored
// loads the initial voice of its bank's type. The temporary content (where the editor places a voice file to
// load) has no such fallback: a temporary content that cannot be read answers JOB::Result_OpenContentsError.
class CMA_EXPORT VoiceReflect : public VoiceRecallBase, public VoiceContentsReflector
{
public:
    explicit VoiceReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfVoice);
    ~VoiceReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    // Virtual: the program change updaters call it, and tests watch it there.
    unsigned int reflectVoiceContents(unsigned int content, unsigned short part, bool pre) override;
    // Touches "Program Change Begins"; with pre: saves the edits of voice 0 for recall (Voice state, the part
    // edited) and turns the part's assignable, mute and solo switches off.
    void preReflect(unsigned short part, bool pre);
    // Touches "Program Change Finish".
    void postReflect(unsigned short part, bool pre);
    unsigned int reflectVoiceFile(unsigned int content, unsigned short part);
};

// JobVoiceInitBase: the second common block (system effects, part EQ, arpeggio, audition) of the init jobs.
class CMA_EXPORT JobVoiceInitBase : public VoiceRecallBase
{
public:
    JobVoiceInitBase(JobTools* tools, unsigned int type);
    ~JobVoiceInitBase() override;

    void initializeToCommon1Block(unsigned short part, unsigned char type);
    void skipToCommon1Block(unsigned short part);
    void initializeToElementBlock(unsigned short part, unsigned short element, bool withWave);
    void skipToElementBlock(unsigned short part, unsigned short element);
    void initializeToCommon2Block(unsigned short part);
    void skipToCommon2Block(unsigned short part);

protected:
    // The steps around the element rule: common and insertion reset (as `type`) or announced (the reverb and
    // chorus announced too), `element` (e) for each e below "Number of Element", the voice into the tone
    // generator, the second common block.
    void initializeVoice(unsigned short part, bool common, unsigned char type,
                         const std::function<void(unsigned short)>& element);
    // The event's steps around the init: reflect-voice on, the init, the waveforms of part 0, the edit flag,
    // reflect-voice off, the voice-mode message.
    unsigned int runAsEvent(const std::function<void()>& init);
};

// JobVoiceInitNormal: event u8 all, u8 withWave, u8 common, u8 mask (Voice state only, tested first).
class CMA_EXPORT JobVoiceInitNormal : public JobVoiceInitBase
{
public:
    explicit JobVoiceInitNormal(JobTools* tools, unsigned int type = EvtTyp_JobVoiceInit_Normal);
    ~JobVoiceInitNormal() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    // Element e is reset when all is 1 or bit e of mask is set (bits above 7 count as 0), else announced.
    unsigned int initialize(unsigned short part, unsigned char all, unsigned char withWave,
                            unsigned char common, unsigned char mask);
};

// JobVoiceInitDrum: event u8 all, u8 withWave, u8 common, u8 single, u8 key (the record tested first).
class CMA_EXPORT JobVoiceInitDrum : public JobVoiceInitBase
{
public:
    explicit JobVoiceInitDrum(JobTools* tools, unsigned int type = EvtTyp_JobVoiceInit_Drum);
    ~JobVoiceInitDrum() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    // Element e is reset when all is 1, or single is 1 and e is key; every other element is announced.
    unsigned int initialize(unsigned short part, unsigned char all, unsigned char withWave,
                            unsigned char common, unsigned char single, unsigned char key);
    // With all 1 every element is first reset with its waveform; then the keys[e] below keyCount are reset
    // (with withWave) and the others announced.
    unsigned int initialize(unsigned short part, unsigned char all, unsigned char withWave,
                            unsigned char common, unsigned char keyCount, const bool keys[]);
};

// JobVoiceStore: event u8 bank MSB, u8 LSB, u8 program, u8 flag. Stores voice 0 as user content (the sixteen
// voice banks, the mixing-voice bank excluded). Only a successful store clears the edit flag and makes the
// stored place the current voice.
class CMA_EXPORT JobVoiceStore : public VoiceRecallBase
{
public:
    explicit JobVoiceStore(JobTools* tools, unsigned int type = EvtTyp_StoreOfVoice);
    ~JobVoiceStore() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    // The content is replaced only by a complete record; in Multi the record starts as the stored voice of
    // the selected part, so that the blocks the escape writes as lengths only keep their stored bytes.
    unsigned int storeVoiceFile(unsigned int content, unsigned short part);
    // The stored (or initial) voice of the additional "Current Select Part" into data, rewound.
    void serializeVoiceData(ContSrv::Data* data);
    unsigned int setRelatedWaveform(unsigned int content, unsigned short part);
    unsigned int storeVoiceContents(unsigned int content, unsigned short part);
};

// JobMixVoiceStore: event u16 part, u8 bank MSB, u8 LSB, u8 program. Stores a multi part's voice (the
// mixing-voice bank 3F/3C included, normal voices only; 3F/08-3F/0B normal, 3F/28 drum). Other parts playing
// the stored voice unedited are marked edited.
class CMA_EXPORT JobMixVoiceStore : public JobVoiceStore
{
public:
    explicit JobMixVoiceStore(JobTools* tools, unsigned int type = EvtTyp_StoreOfMixVoice);
    ~JobMixVoiceStore() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
};

// MetronomeReflect: event u16 part, u8 MSB, u8 LSB, u8 program. Loads the common and the elements (at most
// the metronome model's) of a stored voice; nothing stored answers JOB::Result_OpenContentsError.
class CMA_EXPORT MetronomeReflect : public VoiceRecallBase, public MetronomeContentsReflector
{
public:
    explicit MetronomeReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfMetronome);
    ~MetronomeReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    // Virtual: the metronome change updater calls it, and tests watch it there.
    unsigned int reflectMetronomeContents(unsigned int content, unsigned short part) override;
    unsigned int reflectMetronomeFile(unsigned int content, unsigned short part);
    unsigned int recallMetronomeData(ContSrv::Data* data, unsigned short part);
};

// UserWaveformReload: no arguments. Every element of every active part (Voice 1, Performance 4, Multi and
// Demo 16) that plays a user waveform which is gone loses its keybanks.
class CMA_EXPORT UserWaveformReload : public WaveformReflect
{
public:
    explicit UserWaveformReload(JobTools* tools, unsigned int type = EvtTyp_UserWaveformReload);
    ~UserWaveformReload() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    void reload();
    void reloadOfPart(unsigned short part);
    void reloadOfElement(unsigned short part, unsigned short element);
};

} // namespace CMA
