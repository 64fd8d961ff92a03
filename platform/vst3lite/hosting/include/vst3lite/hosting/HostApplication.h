#pragma once
// The host application of our VST 3 hosts (the standalone program and the test host): the context object a
// host hands to the plug-in's initialize.
//
// It names the host, makes the messages and attribute lists that a plug-in's controller and processor send
// each other (HostMessage, HostAttributeList), and, when it was given a run loop, answers IRunLoop with it,
// so that a plug-in's timers run on the host's GUI thread. A host adds its own interfaces by deriving and
// chaining queryInterface to this class.
//
// Reference counted; the name and the run loop are fixed at construction, so any thread may call getName,
// createInstance and queryInterface.

#include <string>

#include "vst3lite/Messages.h"
#include "vst3lite/RunLoop.h"

namespace Steinberg::Vst
{

// The host's messages and attribute lists. An attribute list keeps copies of what it is given, and every read
// is bounded twice: a text read copies at most what is stored and at most what the caller's buffer holds
// (always terminated), a binary read hands out the stored block with its stored size. Reads of the wrong kind
// answer kResultFalse and leave the caller's outputs as they were.
using HostMessage = Message;
using HostAttributeList = AttributeList;

class HostApplication : public FObject, public IHostApplication
{
public:
    // `runLoop` (one reference held) is offered to plug-ins that ask for IRunLoop; without one they get none.
    explicit HostApplication(std::u16string name, IRunLoop* runLoop = nullptr);

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    // Copies the host's name, cut to 127 units and terminated; kInvalidArgument for a null buffer.
    tresult PLUGIN_API getName(String128 name) override;
    // A new HostMessage for the class id of IMessage, a new HostAttributeList for that of IAttributeList,
    // answered as interface `iid` with one reference. kResultFalse and null for any other class; kNoInterface
    // and null when the object does not offer `iid`.
    tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) override;

    const std::u16string& name() const { return m_name; }
    IRunLoop* runLoop() const { return m_runLoop; }

protected:
    ~HostApplication() override;

private:
    const std::u16string m_name;
    const IPtr<IRunLoop> m_runLoop;
};

} // namespace Steinberg::Vst
