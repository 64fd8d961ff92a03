#pragma once
// The core's small state holders: action flags, message-group id, received-MIDI control and device number.
// The assistant holds one of each; the send tools, updaters, receivers and jobs reach them by pointer.
// Threads: none of them locks; the core's callers serialise their calls.

#include <vector>

#include "cma/cma_export.h"
#include "modelsrv/ModelUpdater.h"

namespace CMA
{

class SystemParameterModel;

// Action flags: which jobs are running.
inline constexpr unsigned int ActionStatus_Void = 0x000;
inline constexpr unsigned int ActionStatus_Execut_SendTgiBulk = 0x001;
inline constexpr unsigned int ActionStatus_Execut_SendTgiBulkWave = 0x002;
inline constexpr unsigned int ActionStatus_Execut_ReflectMaster = 0x004;
inline constexpr unsigned int ActionStatus_Execut_ReflectRemote = 0x008;
inline constexpr unsigned int ActionStatus_Execut_ReflectMulti = 0x010;
inline constexpr unsigned int ActionStatus_Execut_ReflectVoice = 0x020;
inline constexpr unsigned int ActionStatus_Execut_ReflectWave = 0x040;
inline constexpr unsigned int ActionStatus_Execut_AsgnValFromPC = 0x080;
inline constexpr unsigned int ActionStatus_Execut_AsgnValFromCC = 0x100;
// Any reflect: master, remote, multi, voice, waveform.
inline constexpr unsigned int ActionStatus_Execut_Reflect = 0x07C;

class CMA_EXPORT ActionStateManagementTool
{
public:
    explicit ActionStateManagementTool(unsigned int flags = ActionStatus_Void) : flags_(flags) {}
    virtual ~ActionStateManagementTool();

    void on(unsigned int mask) { flags_ |= mask; }
    void off(unsigned int mask) { flags_ &= ~mask; }
    // True when any bit of the mask is set.
    bool check(unsigned int mask) const { return (flags_ & mask) != 0; }
    unsigned int flags() const { return flags_; }
    // Where the flags are kept, for a caller that checks them before each of many leaves.
    const unsigned int* flagWord() const { return &flags_; }

private:
    unsigned int flags_;
};

// Message-group ids with a meaning in the core. 1 to 29 name the source of a received message.
inline constexpr unsigned short GroupId_Continue = 3;      // real-time continue is handled only from here
inline constexpr unsigned short GroupId_ProgramSource = 4; // program changes run under 43
inline constexpr unsigned short GroupId_EditorSysEx = 12;  // received SysEx runs under 38
inline constexpr unsigned short GroupId_Message4n = 18;    // 4n messages are handled from here only
inline constexpr unsigned short GroupId_AnyDevice = 26;    // received SysEx runs under 38, any device number
inline constexpr unsigned short GroupId_SysExFloor = 37;   // SysEx goes out from here up (but 39, 40)
inline constexpr unsigned short GroupId_Edit = 38;         // the initial id; received edits
inline constexpr unsigned short GroupId_NoSysEx = 39;      // writes that must not produce SysEx
inline constexpr unsigned short GroupId_Transition = 40;   // state changes, reflects, re-sends
inline constexpr unsigned short GroupId_Request = 41;      // parameter requests
inline constexpr unsigned short GroupId_Job = 42;
inline constexpr unsigned short GroupId_ProgramChange = 43; // program changes from source 4

// The current message-group id and the ids it replaced. Every piece of core work pushes its id with setup
// and pops it with returns.
class CMA_EXPORT GroupIdManagementTool
{
public:
    GroupIdManagementTool() = default;
    virtual ~GroupIdManagementTool();

    void setup(unsigned short id);
    // Back to the id saved last; with nothing saved the current id stays.
    void returns();
    unsigned short current() const { return current_; }
    bool check(unsigned short id) const { return current_ == id; }
    std::size_t depth() const { return stack_.size(); }

private:
    unsigned short current_ = GroupId_Edit;
    std::vector<unsigned short> stack_;
};

// Which part the editor selected for part-wise SysEx, and the bulk control target.
class CMA_EXPORT RecevedMidiCtrlManagementTool
{
public:
    static constexpr unsigned char None = 0xFF;

    RecevedMidiCtrlManagementTool(unsigned short partSum, unsigned short partSetControl)
        : partSum_(partSum), partSetControl_(partSetControl)
    {
    }
    virtual ~RecevedMidiCtrlManagementTool();

    // Stores a part below the part count that differs from the stored one; answers the previous value.
    unsigned short setPartSetCtrl(unsigned short part);
    unsigned short getPartSetCtrl() const { return partSetControl_; }
    void setBulkCtrlTarget(unsigned char target, unsigned char number)
    {
        bulkTarget_ = target;
        bulkNumber_ = number;
    }
    void clearBulkCtrlTarget() { setBulkCtrlTarget(None, None); }
    unsigned char getBulkCtrlTarget() const { return bulkTarget_; }
    unsigned char getBulkCtrlNumber() const { return bulkNumber_; }
    unsigned short getPartSum() const { return partSum_; }

private:
    unsigned short partSum_;
    unsigned short partSetControl_;
    unsigned char bulkTarget_ = None;
    unsigned char bulkNumber_ = None;
};

// The instrument's device number, system parameter 49: 0 to 15 are devices 1 to 16, 16 is "all" (sends
// nibble 0), 17 is "off" (no maker SysEx at all). Read at construction; after watchBegins it follows every
// change of the parameter. The tool is subscribed by value: it unsubscribes itself before it goes, and it
// must go before the system model.
class CMA_EXPORT DeviceIdManagementTool : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    static constexpr unsigned short DeviceNumberLeaf = 49;
    static constexpr unsigned char DeviceAll = 16;
    static constexpr unsigned char DeviceOff = 17;

    explicit DeviceIdManagementTool(SystemParameterModel* system);
    ~DeviceIdManagementTool() override;
    DeviceIdManagementTool(const DeviceIdManagementTool&) = delete;
    DeviceIdManagementTool& operator=(const DeviceIdManagementTool&) = delete;

    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    using ModelSrv::ModelUpdater<unsigned char>::update;

    void watchBegins();
    // A SysEx may be sent: the number is below 17.
    bool check() const { return number_ <= DeviceAll; }
    // The device nibble.
    unsigned char get() const { return static_cast<unsigned char>(number_ & 0x0F); }
    // The nibble, or false (out untouched) when the device is "off".
    bool checkAndGet(unsigned char& nibble) const;
    unsigned char number() const { return number_; }

private:
    SystemParameterModel* system_;
    unsigned char number_ = DeviceAll;
    unsigned char subscribed_ = 0;
};

} // namespace CMA
