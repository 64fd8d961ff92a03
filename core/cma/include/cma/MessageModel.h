#pragma once

#include "cma/cma_export.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelRoot.h"
#include "modelsrv/ModelUpdater.h"

namespace EvtSrv
{
class EventPortManager;
}

namespace CMA
{

namespace BDA
{
// "Model_BDAMessage": the message model of the bulk dump engine.
CMA_EXPORT extern const char* const ModelName;
} // namespace BDA
namespace SMP
{
// "Model_SMPMessage".
CMA_EXPORT extern const char* const ModelName;
} // namespace SMP

// MessageModel: one 16-bit message id ("MessageID", 0 at start) published under a name the caller
// chooses.
class CMA_EXPORT MessageModel : public ModelSrv::ModelRoot
{
public:
    explicit MessageModel(EvtSrv::EventPortManager* manager);
    ~MessageModel() override;

    ModelSrv::ModelLeaf<unsigned short> messageId;
};

// MessageModelInterface: serves a message model under a name (server true) or uses the in-process
// model of that name; without one it keeps a private model (served in-process under the empty name)
// so setId still works but nobody else sees the ids. The model is shared through the framework's
// use count and released by the interface.
class CMA_EXPORT MessageModelInterface
{
public:
    MessageModelInterface(EvtSrv::EventPortManager* manager, const char* name, bool server);
    virtual ~MessageModelInterface();
    MessageModelInterface(const MessageModelInterface&) = delete;
    MessageModelInterface& operator=(const MessageModelInterface&) = delete;

    // Writes the id forced: every call reaches the subscribers, also with an unchanged id.
    unsigned int setId(unsigned short id);
    MessageModel* getModel() const { return model; }

protected:
    MessageModel* model = nullptr;
};

// MessageReceiver: a connecting interface that calls updateMessageId for every id written.
class CMA_EXPORT MessageReceiver : public MessageModelInterface
{
public:
    class CMA_EXPORT MessageIdUpdater : public ModelSrv::ModelUpdater<unsigned short>
    {
    public:
        explicit MessageIdUpdater(MessageReceiver* receiver) : owner(receiver) {}
        ~MessageIdUpdater() override;
        void update(ModelSrv::ModelPart* part, const unsigned short& value, unsigned short index) override;
        using ModelSrv::ModelUpdater<unsigned short>::update;

    private:
        MessageReceiver* owner;
    };

    MessageReceiver(EvtSrv::EventPortManager* manager, const char* name);
    ~MessageReceiver() override;
    virtual void updateMessageId(unsigned short id);

private:
    MessageIdUpdater* updater = nullptr;
};

} // namespace CMA
