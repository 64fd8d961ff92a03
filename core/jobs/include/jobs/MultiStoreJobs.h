#pragma once
// Storing the live multi as content and initialising it (also as a General MIDI multi).

#include <string>

#include "cma/MultiModel.h"
#include "cma/cma_export.h"
#include "jobs/MultiReflectJobs.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"

namespace CMA
{

// MultiStoreBase: writes the live models as a multi record (the layout of MultiReflectJobs.h).
class CMA_EXPORT MultiStoreBase : public MultiRecallBase
{
public:
    MultiStoreBase(JobTools* tools, unsigned int type);
    ~MultiStoreBase() override;

    // The old content is replaced only by a complete record: JOB::Result_Success, or
    // JOB::Result_OpenContentsError with the old content as it was.
    unsigned int storeMultiFile(ContSrv::_ContType type, unsigned int number, unsigned int partCount);
    // storeMultiFile and, on success, the content's name (a performance with its categories).
    unsigned int storeMultiContents(ContSrv::_ContType type, unsigned int number, unsigned int partCount);
};

// JobMixStore: event u8 multi number, u8 copy mixing voices, u8 select after store, u8 origin. A store that
// succeeds clears the multi's edit flag, answers JOB::Result_Void and completes in postStore once the content
// service has checked the copied voices; the reply's second cell carries the store's own result in every
// case. A store that fails (the file, or the copy of the mixing voices) answers its error and leaves the edit
// flag and the multi in use as they were.
class CMA_EXPORT JobMixStore : public MultiStoreBase
{
public:
    explicit JobMixStore(JobTools* tools, unsigned int type = EvtTyp_StoreOfMix);
    ~JobMixStore() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    // With JOB::Result_Success the additional "dialogResult" "Execute" becomes 1, the store message goes out
    // for origin 2 and "Current Number" (with select, "Program Number") becomes the stored number; any other
    // result changes none of them. The fields are reset. Answers the last leaf write's result.
    unsigned int postStore(unsigned int result);

    unsigned char getMultiNumber() const { return multiNumber_; }
    unsigned char getSelectAfterStore() const { return select_; }
    unsigned char getOrigin() const { return origin_; }

private:
    unsigned char multiNumber_ = 255;
    unsigned char select_ = 0;
    unsigned char origin_ = 0;
};

// MultiInitBase: resets blocks of the live multi to the parameter tables' initial values.
class CMA_EXPORT MultiInitBase : public JobReceiver
{
public:
    MultiInitBase(JobTools* tools, unsigned int type);
    ~MultiInitBase() override;

    // Part leaves 0 to 57.
    virtual void initPartBlockParam8(unsigned short part, MultiParameterModel::PartNode& node, bool force);
    // "Initialized Multi".
    virtual std::string getCommonDefaultName();

    // The name, common, reverb, chorus, master EQ, master effect and arpeggio common (with initTempo its
    // "Tempo" too).
    void initCommonBlock(bool initTempo, bool force);
    // The part's voice (General MIDI: bank 127/0 for part index 9, 0/0 for the others), EQ, parameters and
    // arpeggio part; then, unless this job reflects a common block (0x32, 0x34), the part's voice is loaded.
    void initPartBlock(unsigned short part, bool gmVoice, bool force);
    // Audio-input part leaves 0 to 7 (the insertion switch on outside Multi); part 0 also empties both A/D
    // insertion blocks.
    void initAudioPartBlock(unsigned short audioPart, bool force);
};

// JobMixInit: event u8 all, u8 gm, u8 common, u16 part mask (bit i: part i), u8 audio mask (bit 0 A/D, bit 1
// the second audio-input part).
class CMA_EXPORT JobMixInit : public MultiInitBase
{
public:
    explicit JobMixInit(JobTools* tools, unsigned int type = EvtTyp_JobMixInit);
    ~JobMixInit() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;
    unsigned int initMix(unsigned char all, unsigned char gm, unsigned char common, unsigned short partMask,
                         unsigned char audioMask, unsigned char removeMixingVoices);
    unsigned int initMixAll() { return initMix(1, 0, 0, 0, 0, 0); }
};

} // namespace CMA
