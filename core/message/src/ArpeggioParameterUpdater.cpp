/*
 * Turns edits of the arpeggio parameter model into messages by subscribing senders to its leaf
 * arrays. The constructor builds one sender for each pairing of common or part scope with 8-bit or
 * 16-bit values, and gives each a spec made from performance, multi, normal voice and drum voice
 * address tables. Model changes then reach the sender through its subscription, and the edit flag
 * is raised in the additional model. The specs, the model pointer and the senders live together in
 * Parts, because the senders are built on references to the specs.
 */
#include "message/ArpeggioParameterUpdater.h"

#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MessageBuffer.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "message/StateMessageInterfaces.h"
#include "message/SysExHolder.h"

namespace CMA
{

namespace arpeggio_parameter_updater
{

constexpr unsigned int bulkAny = ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave;

// Marks part 0 edited in Voice and the multi (additional common) in every other state.
template <typename T> class ArpeggioUpdaterToSendMIDIMeassage : public UpdaterToSendMIDIMeassage<T>
{
public:
    // The value width is a template parameter, so the same edit flag handling serves the 8-bit and
    // the 16-bit leaves.
    ArpeggioUpdaterToSendMIDIMeassage(AssistantAccess* assistant, MeassageSpecInterface<T>& spec,
                                      SysExMessageBuffer* sysEx)
        : UpdaterToSendMIDIMeassage<T>(assistant, bulkAny, 0, spec, sysEx)
    {
        // Both flag arrays are looked up once and kept as borrowed pointers, so the additional
        // model must exist now and outlive the sender.
        AdditionalParameterModel* additional = assistant->getCoreModel().additional();
        common_ = &additional->common.param8;
        part0_ = &additional->part(0)->param8;
    }

    // Neither argument matters: an edit of a common leaf or of any part raises the same flag, so
    // there is no separate mark per part.
    void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) override
    {
        (void)part, (void)index;
        // The state is asked at each call, not at construction, so the flag lands in the right
        // place after a mode switch without subscribing again.
        auto* flags = this->isStateVoice() ? part0_ : common_;
        (void)flags->set(1, ADD::ModeEditCompareIndex, false);
    }

private:
    ModelSrv::ModelLeavesBase<unsigned char>* common_;
    ModelSrv::ModelLeavesBase<unsigned char>* part0_;
};

} // namespace arpeggio_parameter_updater
using arpeggio_parameter_updater::ArpeggioUpdaterToSendMIDIMeassage;

struct ArpeggioParameterUpdater::Parts
{
    CommonParamsSysExSpecIFaceTableForAllMode<unsigned char> common8Spec{
        sysExPerfArpCommonParam8AddrTable,
        sysExMultiArpCommonParam8AddrTable,
        sysExNormalVoiceArpCommonParam8AddrTable,
        sysExDrumVoiceArpCommonParam8AddrTable,
        sysExArpCommonParam8SpecTable,
        7};
    CommonParamsSysExSpecIFaceTableForAllMode<unsigned short> common16Spec{
        sysExPerfArpCommonParam16AddrTable,
        sysExMultiArpCommonParam16AddrTable,
        sysExNormalVoiceArpCommonParam16AddrTable,
        sysExDrumVoiceArpCommonParam16AddrTable,
        sysExArpCommonParam16SpecTable,
        1};
    PartParamsSysExSpecIFaceTableForAllMode<unsigned char> part8Spec{0,
                                                                     sysExPerfArpPartParam8AddrTable,
                                                                     sysExMultiArpPartParam8AddrTable,
                                                                     sysExNormalVoiceArpPartParam8AddrTable,
                                                                     sysExDrumVoiceArpPartParam8AddrTable,
                                                                     sysExArpPartParam8SpecTable,
                                                                     static_cast<unsigned short>(37)};
    PartParamsSysExSpecIFaceTableForAllMode<unsigned short> part16Spec{
        0,
        sysExPerfArpPartParam16AddrTable,
        sysExMultiArpPartParam16AddrTable,
        sysExNormalVoiceArpPartParam16AddrTable,
        sysExDrumVoiceArpPartParam16AddrTable,
        sysExArpPartParam16SpecTable,
        static_cast<unsigned short>(5)};
    // Borrowed from the core model; while it is null, no sender exists.
    ArpeggioParameterModel* model = nullptr;
    // Declared after the specs, and therefore destroyed before them, since members are destroyed
    // in reverse order. Keep it last.
    UpdaterSubscriptions updaters;
};

ArpeggioParameterUpdater::ArpeggioParameterUpdater(AssistantAccess* assistant, TGInterfaceBuffer* tg,
                                                   SysExMessageBuffer* sysEx)
    : parts_(std::make_unique<Parts>())
{
    (void)tg;
    Parts& p = *parts_;
    // The specs get their assistant before any sender is built on them.
    p.common8Spec.initAssistant(assistant);
    p.common16Spec.initAssistant(assistant);
    p.part8Spec.initAssistant(assistant);
    p.part16Spec.initAssistant(assistant);
    p.model = assistant->getCoreModel().arpeggio();
    // Without an arpeggio model the object is still complete, but it holds no senders and no
    // subscriptions.
    if (p.model == nullptr)
        return;
    UpdaterSubscriptions& u = p.updaters;
    auto* common8 =
        u.own(new ArpeggioUpdaterToSendMIDIMeassage<unsigned char>(assistant, p.common8Spec, sysEx));
    auto* common16 =
        u.own(new ArpeggioUpdaterToSendMIDIMeassage<unsigned short>(assistant, p.common16Spec, sysEx));
    auto* part8 = u.own(new ArpeggioUpdaterToSendMIDIMeassage<unsigned char>(assistant, p.part8Spec, sysEx));
    auto* part16 =
        u.own(new ArpeggioUpdaterToSendMIDIMeassage<unsigned short>(assistant, p.part16Spec, sysEx));
    u.subscribe<unsigned char>(p.model->common.param8, common8);
    u.subscribe<unsigned short>(p.model->common.param16, common16);
    // All parts share the two part senders, so four senders cover two common arrays plus two
    // arrays per part.
    for (unsigned short part = 0; part < ArpeggioParameterModel::partSum; ++part)
    {
        u.subscribe<unsigned char>(p.model->part(part).param8, part8);
        u.subscribe<unsigned short>(p.model->part(part).param16, part16);
    }
}

ArpeggioParameterUpdater::~ArpeggioParameterUpdater()
{
    // Done in the body because parts_ is destroyed only afterwards, so the specs are still intact
    // while the subscriptions are released.
    parts_->updaters.release();
}

} // namespace CMA
