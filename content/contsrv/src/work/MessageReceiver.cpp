/*
 * Passes changes of the model's messageId on to updateMessageId, whose body here is empty. The
 * constructor subscribes a member object that points back to the receiver, and the destructor
 * unsubscribes it before that member is destroyed.
 */
#include "contsrv/MessageReceiver.h"

#include "modelsrv/ModelDefs.h"

namespace ContSrv
{

MessageReceiver::MessageIdUpdater::~MessageIdUpdater() = default;

void MessageReceiver::MessageIdUpdater::update(ModelSrv::ModelPart* part, const unsigned short& value,
                                               unsigned short index)
{
    (void)part;
    (void)index;
    if (owner != nullptr)
        owner->updateMessageId(value);
}

MessageReceiver::MessageReceiver(EvtSrv::EventPortManager* manager)
    : Interface(manager, nullptr), messageIdUpdater(this)
{
    if (model == nullptr)
        return;
    (void)model->messageId.subscribe(&messageIdUpdater, false, ModelSrv::ModelPartIndex_All);
    // Set only when there was a model to subscribe to, so the destructor knows whether a
    // subscription has to be undone.
    subscribed = true;
}

MessageReceiver::~MessageReceiver()
{
    if (model != nullptr && subscribed)
        (void)model->messageId.unsubscribe(&messageIdUpdater, false);
    subscribed = false;
}

void MessageReceiver::updateMessageId(std::uint16_t) {}

} // namespace ContSrv
