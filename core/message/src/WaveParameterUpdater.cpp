/*
 * Carries changes of the waveform model's parameter arrays to the tone generator as bulk records.
 * The constructor creates one updater for the common 16-bit array and one each for the 8-, 16- and
 * 32-bit keybank arrays, then subscribes them to the model's arrays. For a changed value the
 * updater looks up the table code at the value's index and appends a record to the shared
 * tone-generator buffer. The address comes from the model's current part, element and keybank at
 * that moment, so these selections have to be in place before a value is written.
 */
#include "message/WaveParameterUpdater.h"

#include "cma/MessageBuffer.h"
#include "cma/WaveParameterModel.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "message/SendUpdater.h"
#include "message/SysExHolder.h"

namespace CMA
{

namespace wave_parameter_updater
{

constexpr unsigned int bulkWave = ActionStatus_Execut_SendTgiBulkWave;

} // namespace wave_parameter_updater
using wave_parameter_updater::bulkWave;

// The records of a waveform address the model's current part (command word), element and key bank (code
// bytes), not the array that changed.
template <typename T, unsigned short N> class WaveUpdater : public UpdaterToSendTGInterface<T, N>
{
public:
    WaveUpdater(AssistantAccess* assistant, const TgTable& table, TGInterfaceBuffer* tg,
                WaveParameterModel* model)
        : UpdaterToSendTGInterface<T, N>(assistant, bulkWave, 0, table, tg), model_(model)
    {
    }
    // The part handed in is ignored because waveforms have their own current part in the waveform
    // model. It is read again at each call, so a later selection changes the command word without
    // a new updater.
    unsigned short tgCommandOption(ModelSrv::ModelPart* part) override
    {
        (void)part;
        return model_->getCurrentPart();
    }

protected:
    WaveParameterModel* model_;
};

class WaveCommonParam16ConvertUpdater : public WaveUpdater<unsigned short, 2>
{
public:
    WaveCommonParam16ConvertUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                    WaveParameterModel* model)
        : WaveUpdater(assistant, tgiWaveCommonParam16Table, tg, model)
    {
    }
    // Replaces the first code byte with the current element and takes the other three from the
    // table. An index without a code returns false before anything is added to the buffer, so no
    // half-built record is left there.
    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned short value,
                                unsigned short index) override
    {
        (void)part;
        const TG::Code* code = table_.code(index);
        if (code == nullptr)
            return false;
        tg_->addParameInterface(model_->getCurrentElement(), code->bytes[1], code->bytes[2], code->bytes[3],
                                value);
        return true;
    }
};

template <typename T, unsigned short N> class WaveKeybankUpdater : public WaveUpdater<T, N>
{
public:
    using WaveUpdater<T, N>::WaveUpdater;
    // Takes just the last code byte from the table; the element fills the first byte and the
    // keybank number the two in between, high byte first. Keybank 0x0123 therefore goes out as 01
    // 23.
    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, T value, unsigned short index) override
    {
        (void)part;
        const TG::Code* code = this->table_.code(index);
        if (code == nullptr)
            return false;
        keybank_ = this->model_->getCurrentKeybank();
        this->tg_->addParameInterface(this->model_->getCurrentElement(),
                                      static_cast<unsigned char>(keybank_ >> 8),
                                      static_cast<unsigned char>(keybank_ & 0xFF), code->bytes[3], value);
        return true;
    }

protected:
    unsigned short keybank_ = 0;
};

class WaveKeybankParam8ConvertUpdater : public WaveKeybankUpdater<unsigned char, 19>
{
public:
    WaveKeybankParam8ConvertUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                    WaveParameterModel* model)
        : WaveKeybankUpdater(assistant, tgiWaveKeybankParam8Table, tg, model)
    {
    }
};

class WaveKeybankParam16ConvertUpdater : public WaveKeybankUpdater<unsigned short, 6>
{
public:
    WaveKeybankParam16ConvertUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                     WaveParameterModel* model)
        : WaveKeybankUpdater(assistant, tgiWaveKeybankParam16Table, tg, model)
    {
    }
};

class WaveKeybankParam32ConvertUpdater : public WaveKeybankUpdater<unsigned int, 9>
{
public:
    WaveKeybankParam32ConvertUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                     WaveParameterModel* model)
        : WaveKeybankUpdater(assistant, tgiWaveKeybankParam32Table, tg, model)
    {
    }
};

struct WaveParameterUpdater::Parts
{
    // Points into the core model and is not owned here; the updaters are given the same pointer.
    WaveParameterModel* model = nullptr;
    UpdaterSubscriptions updaters;
};

WaveParameterUpdater::WaveParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                           SysExMessageBuffer* sysEx)
    : parts_(std::make_unique<Parts>())
{
    (void)sysEx;
    Parts& p = *parts_;
    p.model = assistant->getCoreModel().waveform();
    WaveParameterModel& wave = *p.model;
    UpdaterSubscriptions& u = p.updaters;

    // Ownership goes to the subscriptions object at once, and the plain pointers serve just for
    // the subscribe calls below.
    auto* common = u.own(new WaveCommonParam16ConvertUpdater(assistant, tg, p.model));
    auto* param8 = u.own(new WaveKeybankParam8ConvertUpdater(assistant, tg, p.model));
    auto* param16 = u.own(new WaveKeybankParam16ConvertUpdater(assistant, tg, p.model));
    auto* param32 = u.own(new WaveKeybankParam32ConvertUpdater(assistant, tg, p.model));

    // The arrays subscribed to are those of the nodes at index 0. The selection to send for is
    // taken from the model later, not from these indexes.
    WaveParameterModel::PartNode::ElementNode* element = wave.element(0, 0);
    WaveParameterModel::PartNode::ElementNode::KeybankNode* keybank = wave.keybank(0, 0, 0);
    // A missing node leaves its updaters owned but without a subscription, and construction still
    // succeeds. The template argument has to match the value type of the array, from one byte for
    // param8 to four for param32.
    if (element != nullptr)
        u.subscribe<unsigned short>(element->common.param16, common);
    if (keybank != nullptr)
    {
        u.subscribe<unsigned char>(keybank->param8, param8);
        u.subscribe<unsigned short>(keybank->param16, param16);
        u.subscribe<unsigned int>(keybank->param32, param32);
    }
}

WaveParameterUpdater::~WaveParameterUpdater()
{
    // Runs in the destructor body, so the updaters are released while the rest of Parts still
    // exists.
    parts_->updaters.release();
}

} // namespace CMA
