#pragma once
// ContSrv::MessageReceiver: a content-service client that watches the message id of the shared
// content model.
//
// It connects to "Port_ContentsService" like every client and subscribes to the model's
// "MessageID" leaf without an initial update, so updateMessageId runs for every change made after
// construction and never for the value the leaf held before. A subclass overrides the hook to act
// on the message (the server sets 1 or 2 while it handles a change of storage devices).
//
// Threads: the hook runs on the thread that changes the leaf; the receiver holds no lock. Without a
// model (the connection failed) it subscribes to nothing and its hook never runs.
#include <cstdint>

#include "contsrv/Interface.h"
#include "contsrv/contsrv_export.h"
#include "modelsrv/ModelUpdater.h"

namespace EvtSrv
{
class EventPortManager;
} // namespace EvtSrv

namespace ContSrv
{

class CONTSRV_EXPORT MessageReceiver : public Interface
{
public:
    // Passes every report of the leaf to its receiver; owned by the receiver, not by the leaf.
    class CONTSRV_EXPORT MessageIdUpdater : public ModelSrv::ModelUpdater<unsigned short>
    {
    public:
        explicit MessageIdUpdater(MessageReceiver* owner) : owner(owner) {}
        ~MessageIdUpdater() override;
        void update(ModelSrv::ModelPart* part, const unsigned short& value, unsigned short index) override;
        using ModelSrv::ModelUpdater<unsigned short>::update;
        MessageReceiver* owner;
    };

    explicit MessageReceiver(EvtSrv::EventPortManager* manager);
    ~MessageReceiver() override;

    virtual void updateMessageId(std::uint16_t id);

    bool isSubscribed() const { return subscribed; }

private:
    MessageIdUpdater messageIdUpdater;
    bool subscribed = false;
};

} // namespace ContSrv
