#pragma once

#include <vector>

#include "cma/cma_export.h"

namespace EvtSrv
{
class MemoryHolder;
}

namespace CMA
{

class AdditionalParameterModel;
class ArpeggioParameterModel;
class JobTools;
class MasterParameterModel;
class MultiParameterModel;
class RemoteParameterModel;
class SystemParameterModel;
class VoiceParameterModel;
class WaveParameterModel;

// JobReceiver: the base of every job. It is itself a list of further receivers (its sub-receivers), which it
// does not own: they belong to the assistant's lists that hold them.
//
// execEvent runs the job's main operation with the arguments read from the holder (null: no arguments) and
// answers a job result; execOther runs one of its other operations (2 recall, 3 escape). Both answer
// JOB::Result_Void here. The reply holder's first cell receives the result from the dispatcher; a job that
// answers data writes it behind that cell, one value per cell.
//
// Every job reaches the live models and the device state through its tool box; a receiver made without one
// answers null models and no state.
// Threads: jobs run on the thread that sends their event; the core takes no lock.
class CMA_EXPORT JobReceiver : public std::vector<JobReceiver*>
{
public:
    JobReceiver(JobTools* tools, unsigned int eventType);
    virtual ~JobReceiver();
    JobReceiver(const JobReceiver&) = delete;
    JobReceiver& operator=(const JobReceiver&) = delete;

    virtual unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply);
    virtual unsigned int execOther(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                                   unsigned char operation);

    // Depth first over the sub-receivers (each one's own type, then its own sub-receivers): the first
    // receiver of the type, or null.
    JobReceiver* getSubReceiver(unsigned int type);

    unsigned int getEventType() const { return eventType; }
    JobTools* getJobTools() const { return jobTools; }

    // --- the live models ---
    AdditionalParameterModel* getAddModel() const;
    SystemParameterModel* getSysModel() const;
    MultiParameterModel* getMltModel() const;
    ArpeggioParameterModel* getArpModel() const;
    // Parts 0 to 15; 16 is the metronome voice.
    VoiceParameterModel* getVceModel(unsigned short part) const;
    MasterParameterModel* getMstModel() const;
    RemoteParameterModel* getRmtModel() const;
    WaveParameterModel* getWvfModel() const;
    VoiceParameterModel* getMtrModel() const;

    // --- device state ---
    unsigned int currentState() const;
    bool isStateVoice() const;
    bool isStatePerformance() const;
    bool isStateMulti() const;
    bool isStateDemo() const;
    bool isStateMaster() const;
    bool isStateRemote() const;
    // The additional model's "Compare State Flag" is set.
    bool isStateCompare() const;

    // --- the voice a part plays ---
    // In Voice the additional voice node's bank and "Current Number", in Performance, Multi and Demo the
    // part's multi voice leaves are forced to the bank and program; with the master or the remote mode on
    // nothing is written. A bank outside the voice banks (the mixing-voice bank counts in Multi only), a
    // program past the bank's last, or a part the multi does not have: JOB::Result_ArgumentError, nothing
    // written. With keepProgramChange false the program change that the writes would start is switched off
    // meanwhile.
    unsigned int setCurrentVoiceContentNumber(unsigned short part, unsigned char msb, unsigned char lsb,
                                              unsigned char program, bool keepProgramChange);
    // The same places read; in any other mode (the master or remote mode included) the three are 0 and the
    // answer is JOB::Result_CurrentStateError.
    unsigned int getCurrentVoiceContentNumber(unsigned short part, unsigned char& msb, unsigned char& lsb,
                                              unsigned char& program);
    // (msb << 16) | (lsb << 8) | program of the above (0 when it fails).
    unsigned int getCurrentVoiceContentNumber(unsigned short part);

protected:
    JobTools* jobTools;
    unsigned int eventType;
};

// What the change updaters ask of the jobs they run, beside execEvent: the waveform of one element brought in
// line with the tone generator, a stored voice loaded into a part, a metronome voice loaded. The voice jobs
// implement them; an updater whose job implements none of them runs nothing.
class CMA_EXPORT WaveformReflector
{
public:
    virtual void reflectWaveform(unsigned short number, unsigned char kind, unsigned short part,
                                 unsigned short element) = 0;

protected:
    virtual ~WaveformReflector() = default;
};

class CMA_EXPORT VoiceContentsReflector
{
public:
    virtual unsigned int reflectVoiceContents(unsigned int content, unsigned short part, bool pre) = 0;

protected:
    virtual ~VoiceContentsReflector() = default;
};

class CMA_EXPORT MetronomeContentsReflector
{
public:
    virtual unsigned int reflectMetronomeContents(unsigned int content, unsigned short part) = 0;

protected:
    virtual ~MetronomeContentsReflector() = default;
};

} // namespace CMA
