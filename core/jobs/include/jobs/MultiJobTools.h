#pragma once
// Small steps the multi and performance jobs share: reading argument cells, passing over or loading a
// stored record, and taking a voice's effects or the system's master nodes into the live multi.

#include <cstddef>
#include <cstdint>

#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "contsrv/Data.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/MultiLeaves.h"
#include "jobs/NodeRecord.h"
#include "message/JobResult.h"

namespace CMA::MultiJobTools
{

// Switches the arpeggio's "Reflect" flag around a load of its nodes.
inline void setArpeggioReflect(ArpeggioParameterModel& arpeggio, unsigned char on)
{
    Record::set(arpeggio.commonFlag.param8, MultiJobLeaf::ArpeggioReflect, on, false);
}

// Reads `count` byte cells of a job's argument; false when the argument is cut short.
inline bool readCells(EvtSrv::MemoryHolder& argument, std::uint8_t* cells, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
    {
        if (!argument.readU8(cells[i]))
            return false;
    }
    return true;
}

// The checks a job with byte cells begins with: its own state (else JOB::Result_CurrentStateError), an
// argument (else JOB::Result_NoneArgumentBufferError) and every cell (else JOB::Result_ArgumentError).
template <std::size_t N>
unsigned int readStateCells(bool inState, EvtSrv::MemoryHolder* argument, std::uint8_t (&cells)[N])
{
    if (!inState)
        return JOB::Result_CurrentStateError;
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    return readCells(*argument, cells, N) ? JOB::Result_Success : JOB::Result_ArgumentError;
}

// Takes the record at the current offset and gives it to a node (none: passed over). False when the
// record is cut short.
inline bool loadRecord(ContSrv::Data& data, ModelSrv::ModelPart* node)
{
    unsigned int image = 0;
    unsigned int length = 0;
    if (!Record::take(data, image, length))
        return false;
    if (node != nullptr)
        Record::apply(data, image, length, *node);
    return true;
}

// A stored voice's reverb and chorus into the multi's, each passed over when not asked for. False when
// the voice holds no effect records.
inline bool loadVoiceEffects(JobTools& tools, ContSrv::Data& voice, bool reverb, bool chorus)
{
    if (!tools.voiceSearchHead(&voice, JobTools::SearchPos_Reverb, 0))
        return false;
    if (reverb)
        (void)tools.deserializeDataToMultiReverbNode(&voice, 0);
    else
        (void)loadRecord(voice, nullptr);
    if (chorus)
        (void)tools.deserializeDataToMultiChorusNode(&voice, 0);
    else
        (void)loadRecord(voice, nullptr);
    return true;
}

// A stored voice's reverb and chorus (each when asked for) into the multi's: what reading the voice
// answered, or JOB::Result_ArgumentError when the voice holds no effect records. `job` reads voice content
// as the voice reflect does.
template <class Job>
unsigned int loadStoredVoiceEffects(Job& job, unsigned int content, bool reverb, bool chorus)
{
    Block::Local voice;
    const unsigned int result = job.getVoiceData(content, voice.data, true);
    return loadVoiceEffects(*job.getJobTools(), voice.data, reverb, chorus) ? result
                                                                            : JOB::Result_ArgumentError;
}

// A node's image into another node of the same kind, through a record of its own.
template <class Load> void copyNode(ModelSrv::ModelPart& from, Load load)
{
    Block::Local record;
    unsigned int length = 0;
    (void)Record::write(record.data, from, length);
    (void)record.data.seekPayload(0);
    unsigned int image = 0;
    if (Record::take(record.data, image, length))
        load(record.data, image, length);
}

// The system's master EQ and master effect into the multi's, each through a record of its own.
inline void copyMasterNodes(SystemParameterModel& system, MultiParameterModel& multi, bool masterEq,
                            bool masterEffect)
{
    if (masterEq)
        copyNode(system.masterEq, [&](ContSrv::Data& data, unsigned int image, unsigned int length)
                 { (void)Nodes::loadMasterEq(data, image, length, &multi.masterEq); });
    if (masterEffect)
        copyNode(system.masterEffect, [&](ContSrv::Data& data, unsigned int image, unsigned int length)
                 { (void)Nodes::loadEffect(data, image, length, &multi.masterEffect); });
}

} // namespace CMA::MultiJobTools
