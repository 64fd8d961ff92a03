/*
 * Shares a message number between parts of the program through a model. A sender sets the number
 * through the interface, and a receiver subscribes to the same model part and gets each update
 * through a small updater object that calls back into it. The interface either serves the model
 * itself or attaches to one by name.
 */
#include "cma/MessageModel.h"

namespace CMA
{

namespace BDA
{
const char* const ModelName = "Model_BDAMessage";
}
namespace SMP
{
const char* const ModelName = "Model_SMPMessage";
}

MessageModel::MessageModel(EvtSrv::EventPortManager* manager)
    : ModelSrv::ModelRoot(manager), messageId(this, "MessageID")
{
}

MessageModel::~MessageModel() = default;

MessageModelInterface::MessageModelInterface(EvtSrv::EventPortManager* manager, const char* name, bool server)
{
    if (server)
    {
        model = new MessageModel(manager);
        (void)model->startAsServer(name, true, nullptr);
        return;
    }
    // The cast also gives null when the name belongs to a model of another type. A local server
    // then takes its place, so setId and subscribe still have a model to work on.
    model = dynamic_cast<MessageModel*>(ModelSrv::ModelRoot::getModelClientProxy(manager, name));
    if (model == nullptr)
    {
        model = new MessageModel(manager);
        (void)model->startAsLocalServer("", true);
    }
}

MessageModelInterface::~MessageModelInterface()
{
    ModelSrv::ModelRoot::releaseModel(model);
}

unsigned int MessageModelInterface::setId(unsigned short id)
{
    if (model == nullptr)
        return ModelSrv::ModelRes_StructureFailed;
    return model->messageId.set(id, true);
}

MessageReceiver::MessageIdUpdater::~MessageIdUpdater() = default;

// Passes the new number on to the receiver; the part and index are not needed.
void MessageReceiver::MessageIdUpdater::update(ModelSrv::ModelPart*, const unsigned short& value,
                                               unsigned short)
{
    if (owner != nullptr)
        owner->updateMessageId(value);
}

MessageReceiver::MessageReceiver(EvtSrv::EventPortManager* manager, const char* name)
    : MessageModelInterface(manager, name, false)
{
    if (model != nullptr)
    {
        updater = new MessageIdUpdater(this);
        (void)model->messageId.subscribe(updater, false, ModelSrv::ModelPartIndex_All);
    }
}

// Runs before the base destructor releases the model, so the subscription ends while the model is
// still held.
MessageReceiver::~MessageReceiver()
{
    if (model != nullptr && updater != nullptr)
        (void)model->messageId.unsubscribe(updater, true);
}

// Does nothing by default; a derived receiver supplies the reaction.
void MessageReceiver::updateMessageId(unsigned short) {}

} // namespace CMA
