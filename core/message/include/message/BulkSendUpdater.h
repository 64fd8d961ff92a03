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

template <typename T, unsigned short N> class UpdaterToSendBulkMeassage : public UpdaterToSendMeassage<T, N>
{
public:
    using UpdaterToSendMeassage<T, N>::UpdaterToSendMeassage;

    void execUpdate(ModelSrv::ModelPart* part, const T& value, unsigned short index) override
    {
        if (!this->isBulk())
        {
            this->sendMessageToNormal(part, value, index);
            return;
        }
        if (this->tgFlag_ != 0 && this->table_.code(index) != nullptr)
            (void)this->drawUpTgIParameterCode(part, value, index);
    }
};

// An effect block of the voice data. Outside a bulk the template record carries the preset marker and the
// block's next initialize repeats it once; inside a bulk it goes out plain.
template <typename T, unsigned short N>
class EffectUpdaterToSendBulkMeassage : public EffectRecords<UpdaterToSendBulkMeassage<T, N>>
{
public:
    using EffectRecords<UpdaterToSendBulkMeassage<T, N>>::EffectRecords;

protected:
    bool marksPreset() override { return !this->isBulk(); }
};

} // namespace CMA
