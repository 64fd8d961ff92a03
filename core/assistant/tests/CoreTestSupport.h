#pragma once
// Helpers of the core's tests: the test doubles, and an assistant built as the editor builds it.

#include <cstring>
#include <memory>
#include <vector>

#include "../../message/tests/CoreTestDoubles.h"
#include "assistant/Assistant.h"
#include "cma/SystemModel.h"

namespace CoreTest
{

// An assistant as the editor builds it (the editor's model sizes, no state machines, owning its bridge); the
// device number is 16 ("all"). The bridge watches the assistant's send tools and starts empty.
// The assistant's content-service client connects while the assistant is built: a fixture that wants a
// content server passes `prepare`, which starts one on the manager first and hands it to `contentService`
// (it is stopped after the assistant is gone).
struct CoreFixture
{
    using Prepare = std::shared_ptr<void> (*)(EvtSrv::EventPortManager& manager);

    explicit CoreFixture(Prepare prepare = nullptr)
        : contentService(prepare != nullptr ? prepare(manager) : nullptr), bridge(new RecordingBridge),
          assistant(std::make_unique<CMA::Assistant>(&manager, CMA::editorCoreModelSpec, bridge, nullptr,
                                                     nullptr, nullptr, true))
    {
        bridge->watch(assistant->getSendTools());
        // What construction sends (the audio input's volume and switch, the initial voices) is checked by
        // their own tests.
        bridge->clear();
    }

    CMA::SystemParameterModel& system() { return *assistant->getCoreModel().system(); }
    void setDeviceNumber(unsigned char number) { (void)system().system.param8.set(number, 49, false); }
    void setState(unsigned int state) { assistant->getGeneralStateTool().changeState(state); }
    unsigned char execute()
    {
        unsigned char value = 0xEE;
        (void)assistant->getCoreModel().additional()->dialogResult.param8.get(value, 0, false);
        return value;
    }
    unsigned int receive(const Bytes& message, unsigned short groupId)
    {
        // An exact-size copy, so that a read past the message shows under the address sanitizer.
        std::unique_ptr<unsigned char[]> copy(new unsigned char[message.size() + (message.empty() ? 1 : 0)]);
        if (!message.empty())
            std::memcpy(copy.get(), message.data(), message.size());
        return assistant->receiveSystemExclusive(static_cast<unsigned int>(message.size()),
                                                 message.empty() ? nullptr : copy.get(), groupId, 0);
    }

    QuickConnectManager manager;
    std::shared_ptr<void> contentService;
    RecordingBridge* bridge; // owned by the assistant
    std::unique_ptr<CMA::Assistant> assistant;
};

} // namespace CoreTest
