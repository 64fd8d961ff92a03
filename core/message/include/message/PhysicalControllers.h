#pragma once
// The instrument's physical controllers (ribbon, foot switch, assign knobs, assignable switches, breath
// controller, foot controllers): each follows its controller number in the system model and, per part, two
// receive switches of the multi, and passes a received control change of its number on to the tone
// generator as its own physical-controller message.

#include "cma/cma_export.h"
#include "modelsrv/ModelUpdater.h"

#include <atomic>

namespace CMA
{

class ActionStateManagementTool;
class AdditionalParameterModel;
class MultiParameterModel;
class SendMessageBridge;
class SystemParameterModel;
class VoiceParameterModel;

// The tone-generator command word of a physical-controller message.
inline constexpr unsigned int tgPhyControllerCommand = 0x01000007;

// PhysycalControllerBase: what the assistant asks of a controller. Results are model results: success when
// the message went out, ModelRes_DoNothing when it did not.
class CMA_EXPORT PhysycalControllerBase
{
public:
    virtual ~PhysycalControllerBase();
    virtual unsigned int sendTgMidi(unsigned char value, unsigned short groupId, unsigned char channel,
                                    unsigned int generalState);
    virtual unsigned int paramChange(unsigned char value, unsigned short groupId, unsigned char channel,
                                     unsigned int generalState);
    // The controller number it listens to; 0 for none.
    virtual unsigned char controlNumber(unsigned int generalState) = 0;
};

// Follows one leaf of the system node's "param8": the controller number.
class CMA_EXPORT PhysycalControlNumberUpdater : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    explicit PhysycalControlNumberUpdater(unsigned short index) : index_(index) {}
    ~PhysycalControlNumberUpdater() override;
    // A new number moves version() on.
    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    using ModelSrv::ModelUpdater<unsigned char>::update;

    // Moves on whenever the number of any updater changes (any controller, any model): a caller that keeps
    // controller numbers compares it with the value it saw when it read them. Threads: a relaxed atomic, so
    // assistants on different threads may bump it; each one reads its own controllers' numbers on the thread
    // that serialises its control changes and model changes, so a bump it must see is its own.
    static unsigned long long version() { return numbersVersion_.load(std::memory_order_relaxed); }

    unsigned char number = 0;

private:
    static std::atomic<unsigned long long> numbersVersion_;
    unsigned short index_;
};

// Follows, for the sixteen multi parts, "Receive Control Change" (leaf 24) and the controller's own receive
// switch.
class CMA_EXPORT PhysycalControlReceiveSwitchUpdater : public ModelSrv::ModelUpdater<unsigned char>
{
public:
    static constexpr unsigned short parts = 16;
    static constexpr unsigned short receiveControlChange = 24;

    explicit PhysycalControlReceiveSwitchUpdater(unsigned short index)
        : index_(index), leaves_{receiveControlChange, index}
    {
    }
    ~PhysycalControlReceiveSwitchUpdater() override;
    void update(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    using ModelSrv::ModelUpdater<unsigned char>::update;
    // Only the two switches it follows: the part array's other leaves pass it by.
    const ModelSrv::LeafSet* reactsTo() const override { return &leaves_; }

    // Both switches of the channel's part are on (a channel past the parts receives nothing).
    bool receives(unsigned char channel) const
    {
        return channel < parts && controlChange[channel] != 0 && own[channel] != 0;
    }

    unsigned char controlChange[parts] = {};
    unsigned char own[parts] = {};

private:
    unsigned short index_;
    ModelSrv::LeafSet leaves_;
};

// PhysycalController: a controller whose number is system leaf `sysParam`, whose receive switch is multi part
// leaf `partParam` and whose tone-generator message carries controller byte `controller`.
// Ownership: the models own neither updater; the controller unsubscribes them (without the framework's
// delete) before it goes. Threads: the core's caller serialises control changes and model changes.
class CMA_EXPORT PhysycalController : public PhysycalControllerBase
{
public:
    PhysycalController(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge,
                       unsigned short sysParam, unsigned short partParam, unsigned char controller);
    ~PhysycalController() override;
    PhysycalController(const PhysycalController&) = delete;
    PhysycalController& operator=(const PhysycalController&) = delete;

    unsigned int sendTgMidi(unsigned char value, unsigned short groupId, unsigned char channel,
                            unsigned int generalState) override;
    // The number follows the system leaf only, through the number updater, whatever the state: a caller may
    // keep it until PhysycalControlNumberUpdater::version() moves on.
    unsigned char controlNumber(unsigned int) final { return numberUpdater_.number; }

protected:
    // The common steps: unless in the voice state the part must receive; then B0|ch, controller, value goes
    // to the tone generator.
    unsigned int sendCommon(unsigned char value, unsigned char channel, unsigned int generalState);

private:
    PhysycalControlNumberUpdater numberUpdater_;
    PhysycalControlReceiveSwitchUpdater switchUpdater_;
    SystemParameterModel* system_;
    MultiParameterModel* multi_;
    SendMessageBridge* bridge_;
    unsigned char controller_;
    unsigned char message_[4] = {};
};

class CMA_EXPORT Ribbon : public PhysycalController
{
public:
    Ribbon(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge);
};
class CMA_EXPORT FootSwitchAssignable : public PhysycalController
{
public:
    FootSwitchAssignable(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge);
};
class CMA_EXPORT BreathControl : public PhysycalController
{
public:
    BreathControl(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge);
};
class CMA_EXPORT FootControl1 : public PhysycalController
{
public:
    FootControl1(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge);
};
class CMA_EXPORT FootControl2 : public PhysycalController
{
public:
    FootControl2(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge);
};

// The assign knobs also keep the knob value in the model ("Assignable Knob n Value" of voice 0 in the voice
// state on channel 0, else of the multi part), unless the change comes back from that value's own updater
// (group id 38); the action bit AsgnValFromCC marks the write so the updater does not play it back.
class CMA_EXPORT AssignControl : public PhysycalController
{
public:
    AssignControl(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge,
                  VoiceParameterModel* voice, ActionStateManagementTool* action, unsigned short knob);
    unsigned int sendTgMidi(unsigned char value, unsigned short groupId, unsigned char channel,
                            unsigned int generalState) override;

private:
    VoiceParameterModel* voice_;
    MultiParameterModel* multi_;
    ActionStateManagementTool* action_;
    unsigned short knob_; // 0 or 1
};
class CMA_EXPORT Assign1Control : public AssignControl
{
public:
    Assign1Control(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge,
                   VoiceParameterModel* voice, ActionStateManagementTool* action);
};
class CMA_EXPORT Assign2Control : public AssignControl
{
public:
    Assign2Control(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge,
                   VoiceParameterModel* voice, ActionStateManagementTool* action);
};

// The assignable switches also set the additional part's "Assignable Switch n" (value above 63 is on),
// whatever the state and receive switches.
class CMA_EXPORT AssignableSwitch : public PhysycalController
{
public:
    AssignableSwitch(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge,
                     AdditionalParameterModel* additional, unsigned short number);
    unsigned int sendTgMidi(unsigned char value, unsigned short groupId, unsigned char channel,
                            unsigned int generalState) override;

private:
    AdditionalParameterModel* additional_;
    unsigned short number_; // 0 or 1
};
class CMA_EXPORT AssignableSwitch1 : public AssignableSwitch
{
public:
    AssignableSwitch1(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge,
                      AdditionalParameterModel* additional);
};
class CMA_EXPORT AssignableSwitch2 : public AssignableSwitch
{
public:
    AssignableSwitch2(SystemParameterModel* system, MultiParameterModel* multi, SendMessageBridge* bridge,
                      AdditionalParameterModel* additional);
};

} // namespace CMA
