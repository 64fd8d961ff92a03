#pragma once
// Send updaters of the voice data: like UpdaterToSendMeassage they turn a change into a tone-generator
// command, a SysEx parameter change and the edit mark, but while the voice is being sent as one
// tone-generator bulk (an action of the bulk mask runs) a change only appends its record to the voice
// tone-generator buffer and sends nothing. Every SysEx parameter change passes an introduction hook first,
// which the voice updaters use to select the part on the instrument.
//
// Ownership and threads as for every send updater (SendUpdater.h).

#include "message/SendUpdater.h"

namespace CMA
{

template <typename T, unsigned short N> class UpdaterToSendBulkMeassage : public ModelUpdaterCma<T>
{
public:
    UpdaterToSendBulkMeassage(Assistant* assistant, unsigned int bulkMask, unsigned char bridgeArgument,
                              MeassageSpecInterface<T>& spec, const TgTable& table, TGInterfaceBuffer* tg,
                              SysExMessageBuffer* sysEx)
        : ModelUpdaterCma<T>(assistant, bulkMask, bridgeArgument), spec_(spec), table_(table), tg_(tg),
          sysEx_(sysEx)
    {
    }

    void execUpdate(ModelSrv::ModelPart* part, const T& value, unsigned short index) override
    {
        if (!this->isBulk())
        {
            sendMessageToNormal(part, value, index);
            return;
        }
        if (this->tgFlag_ != 0 && table_.code(index) != nullptr)
            (void)drawUpTgIParameterCode(part, value, index);
    }

    // Appends the leaf's record to the tone-generator buffer; false when there is none.
    virtual bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, T value, unsigned short index)
    {
        (void)part;
        const TG::Code* code = table_.code(index);
        if (code == nullptr)
            return false;
        tg_->addParameInterface(code, value);
        return true;
    }
    virtual void sendTgInterface(ModelSrv::ModelPart* part, T value, unsigned short index)
    {
        if (table_.code(index) == nullptr)
            return;
        if (!drawUpTgIParameterCode(part, value, index))
            return;
        this->sendTgRecords(tg_, table_.command | (tgCommandOption(part) & 0xFFFFu));
    }
    virtual void sendMidiMessageIntroduction(ModelSrv::ModelPart* part, T value, unsigned short index,
                                             unsigned char device)
    {
        (void)part, (void)value, (void)index, (void)device;
    }
    virtual void sendMidiMessage(ModelSrv::ModelPart* part, T value, unsigned short index)
    {
        unsigned char device = 0;
        if (!this->deviceByte(device))
            return;
        const unsigned int state = this->currentState();
        spec_.init(part, state);
        if (!spec_.isCommandToParameterExists(state, index))
            return;
        sendMidiMessageIntroduction(part, value, index, device);
        sysEx_->setHeader(device, spec_.addressHigh(state, index), spec_.addressMid(state, index),
                          spec_.addressLow(state, index));
        spec_.setValue(state, index, sysEx_, spec_.convertValue(part, state, index, value));
        this->sendSysExMessage(sysEx_);
    }
    virtual unsigned short tgCommandOption(ModelSrv::ModelPart* part)
    {
        (void)part;
        return 0;
    }
    virtual void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) { (void)part, (void)index; }

    // Record, SysEx and edit mark, each behind its gate.
    void sendMessageToNormal(ModelSrv::ModelPart* part, const T& value, unsigned short index)
    {
        if (this->isTgAllowed())
            sendTgInterface(part, value, index);
        sendMessageTail(part, value, index);
    }

protected:
    // SysEx and edit mark, each behind its gate.
    void sendMessageTail(ModelSrv::ModelPart* part, const T& value, unsigned short index)
    {
        if (this->isSysExAllowed())
            sendMidiMessage(part, value, index);
        if (this->isEditFlagAllowed())
            execEditFlag(part, index);
    }

    MeassageSpecInterface<T>& spec_;
    const TgTable& table_;
    TGInterfaceBuffer* tg_;
    SysExMessageBuffer* sysEx_;
};

// An effect block of the voice data. The template (leaf 4) goes out as the effect-type word; outside a bulk
// it carries the preset marker 0x8000 and the block's next initialize repeats it once. Leaves 0 to 3 make no
// record.
template <typename T, unsigned short N>
class EffectUpdaterToSendBulkMeassage : public UpdaterToSendBulkMeassage<T, N>
{
public:
    static constexpr unsigned short TemplateLeaf = 4;

    using UpdaterToSendBulkMeassage<T, N>::UpdaterToSendBulkMeassage;

    void initialize(ModelSrv::ModelPart* part) override
    {
        if (presetChange_ == 1)
            this->sendTgInterface(part, sendLeafValue<T>(part, TemplateLeaf), TemplateLeaf);
        presetChange_ = 0;
    }
    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, T value, unsigned short index) override
    {
        if (index < TemplateLeaf)
            return false;
        if (index == TemplateLeaf)
        {
            unsigned short word = tgiFxTypeData(part);
            if (!this->isBulk())
            {
                word = static_cast<unsigned short>(word | 0x8000);
                presetChange_ = 1;
            }
            this->tg_->addParameInterface(tgiParamCode1(index), tgiParamCode2(index), tgiParamCode3(index),
                                          tgiParamCode4(index), word);
            return true;
        }
        this->tg_->addEffectParameInterface(tgiParamCode1(index), tgiParamCode2(index), tgiParamCode3(index),
                                            tgiParamCode4(index), static_cast<unsigned short>(value),
                                            isPresetChange());
        return true;
    }

    virtual unsigned short tgiFxTypeData(ModelSrv::ModelPart* part)
    {
        (void)part;
        return 0;
    }
    virtual unsigned char tgiParamCode1(unsigned short index) { return codeByte(index, 0); }
    virtual unsigned char tgiParamCode2(unsigned short index) { return codeByte(index, 1); }
    virtual unsigned char tgiParamCode3(unsigned short index) { return codeByte(index, 2); }
    virtual unsigned char tgiParamCode4(unsigned short index) { return codeByte(index, 3); }
    virtual bool isPresetChange() { return presetChange_ == 1; }

protected:
    unsigned char codeByte(unsigned short index, unsigned int byte) const
    {
        const TG::Code* code = this->table_.code(index);
        return code != nullptr ? code->bytes[byte] : 0;
    }

    unsigned char presetChange_ = 0;
};

} // namespace CMA
