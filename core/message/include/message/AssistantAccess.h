#pragma once

#include "cma/cma_export.h"

namespace ContSrv
{
class Work;
}
namespace EvtSrv
{
class MemoryHolder;
}

namespace CMA
{

class ActionStateManagementTool;
class BankSelectManagementTool;
class CoreModelServer;
class GroupIdManagementTool;
class RegisterdParameterManagementTool;
class SendMessageBridge;
class SendMessageTools;

// AssistantAccess: the assistant as the send updaters, the receive tree and the control-change handlers reach
// it. The assistant (assistant/Assistant.h) implements it; this layer knows nothing else of it. The calls
// mean what the assistant's header says of its methods of the same names.
//
// Ownership: the updaters and receivers keep a plain pointer; the assistant outlives them (it deletes them in
// its own teardown). Threads: as the assistant's, no lock; the embedding program serialises calls into the
// core.
class CMA_EXPORT AssistantAccess
{
public:
    // --- the parts of the core ---
    virtual CoreModelServer& getCoreModel() = 0;
    virtual ContSrv::Work* getWork() = 0;
    virtual GroupIdManagementTool& getGroupIdTool() = 0;
    virtual ActionStateManagementTool& getActionStateTool() = 0;
    virtual SendMessageBridge* getBridge() const = 0;
    virtual SendMessageTools& getSendTools() = 0;
    virtual BankSelectManagementTool& getSysExBankSelectTools(unsigned char part) = 0;
    virtual RegisterdParameterManagementTool& getRegisterdParameterTool(unsigned char channel) = 0;

    // --- device number, states and the part-set control ---
    virtual unsigned char getDeviceId() const = 0;
    virtual bool checkDeviceId() const = 0;
    virtual unsigned int currentState() const = 0;
    virtual bool isStateVoice() const = 0;
    virtual bool isStatePerformance() const = 0;
    virtual bool isStateMulti() const = 0;
    virtual bool isStateDemo() const = 0;
    virtual bool isStateMaster() const = 0;
    virtual unsigned char getPartSetControl() const = 0;
    virtual void setPartSetControl(unsigned char part) = 0;

    // --- bank selects kept for the next program change ---
    virtual void setPartBankSelectMsb(unsigned char part, unsigned char v) = 0;
    virtual void setPartBankSelectLsb(unsigned char part, unsigned char v) = 0;
    virtual void setPerfBankSelectMsb(unsigned char v) = 0;
    virtual void setPerfBankSelectLsb(unsigned char v) = 0;

    // --- tone-generator command words ---
    virtual unsigned int getTgiMidiCommand(unsigned short groupId) const = 0;
    virtual unsigned int tgiMidiCommandOfPhyController(unsigned short groupId) const = 0;

    // --- what runs back into the assistant ---
    // An event of a registered job type, as the assistant's own port receives it.
    virtual unsigned int receiveMain(const char* clientName, unsigned int type,
                                     EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) = 0;
    virtual unsigned int receiveControlChange(unsigned char control, unsigned char value,
                                              unsigned short groupId, unsigned short channel) = 0;
    // The job tool box's compare flag (nothing when the assistant has no tool box).
    virtual void setCompareStateFlag(bool on) = 0;
    // The content number of a voice: bank index and program, as the jobs number it.
    virtual unsigned int voiceContentNumber(unsigned short bankIndex, unsigned char program) const = 0;

protected:
    virtual ~AssistantAccess() = default;
};

} // namespace CMA
