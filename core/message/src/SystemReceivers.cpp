// Receivers of the arpeggio, system, master and remote blocks.

#include <cstring>

#include "Receivers.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModelTables.h"

namespace CMA
{

namespace
{

// --- arpeggio ---

ArpeggioParameterModel* arpeggioModel(Assistant* assistant)
{
    return assistant->getCoreModel().arpeggio();
}

class RecevedArpeggioCommonParam8 : public RecevedParam8
{
public:
    using RecevedParam8::RecevedParam8;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char*, bool) override
    {
        ArpeggioParameterModel* arpeggio = arpeggioModel(assistant);
        return arpeggio == nullptr ? nullptr : &arpeggio->common.param8;
    }
};

class RecevedArpeggioCommonParam16 : public RecevedParam16
{
public:
    using RecevedParam16::RecevedParam16;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char*, bool) override
    {
        ArpeggioParameterModel* arpeggio = arpeggioModel(assistant);
        return arpeggio == nullptr ? nullptr : &arpeggio->common.param16;
    }
};

class RecevedArpeggioCommonParam8ForVoiceMode : public VoiceModeOnly<RecevedArpeggioCommonParam8>
{
public:
    using VoiceModeOnly::VoiceModeOnly;
};
class RecevedArpeggioCommonParam16ForVoiceMode : public VoiceModeOnly<RecevedArpeggioCommonParam16>
{
public:
    using VoiceModeOnly::VoiceModeOnly;
};

ArpeggioParameterModel::PartNode* arpeggioPart(Assistant* assistant, unsigned char part)
{
    ArpeggioParameterModel* arpeggio = arpeggioModel(assistant);
    return arpeggio == nullptr ? nullptr : arpeggio->parts.getElement(part);
}

// The part blocks take the part from the mid byte; their voice-area twins always use part 0.
template <typename T> class RecevedArpeggioPartParams : public RecevedParams<T>
{
public:
    using Leaves = typename RecevedParams<T>::Leaves;
    using RecevedParams<T>::RecevedParams;

    unsigned int paramChgToModel(Assistant* assistant, unsigned char part, const unsigned char* data)
    {
        Leaves* target = partLeaves(assistant, part);
        if (target == nullptr || this->index() >= target->getElementSum())
            return JOB::Result_DoNothing;
        return this->write(assistant, *target, data);
    }
    unsigned int requestToModel(Assistant* assistant, unsigned char part)
    {
        Leaves* target = partLeaves(assistant, part);
        return target == nullptr ? JOB::Result_DoNothing : requestLeaf(*target, this->index());
    }

protected:
    virtual unsigned char part(const unsigned char* address) { return address[1]; }
    virtual Leaves* partLeaves(Assistant* assistant, unsigned char part) = 0;
    Leaves* leaves(Assistant* assistant, const unsigned char* address, bool) override
    {
        return partLeaves(assistant, part(address));
    }
};

class RecevedArpeggioPartParam8 : public RecevedArpeggioPartParams<unsigned char>
{
public:
    using RecevedArpeggioPartParams::RecevedArpeggioPartParams;

protected:
    Leaves* partLeaves(Assistant* assistant, unsigned char part) override
    {
        ArpeggioParameterModel::PartNode* node = arpeggioPart(assistant, part);
        return node == nullptr ? nullptr : &node->param8;
    }
};

class RecevedArpeggioPartParam16 : public RecevedArpeggioPartParams<unsigned short>
{
public:
    using RecevedArpeggioPartParams::RecevedArpeggioPartParams;

protected:
    Leaves* partLeaves(Assistant* assistant, unsigned char part) override
    {
        ArpeggioParameterModel::PartNode* node = arpeggioPart(assistant, part);
        return node == nullptr ? nullptr : &node->param16;
    }
};

class RecevedArpeggioPartParam8ForVoiceMode : public VoiceModeOnly<RecevedArpeggioPartParam8>
{
public:
    using VoiceModeOnly::VoiceModeOnly;

protected:
    unsigned char part(const unsigned char*) override { return 0; }
};
class RecevedArpeggioPartParam16ForVoiceMode : public VoiceModeOnly<RecevedArpeggioPartParam16>
{
public:
    using VoiceModeOnly::VoiceModeOnly;

protected:
    unsigned char part(const unsigned char*) override { return 0; }
};

// --- system ---

SystemParameterModel* systemModel(Assistant* assistant)
{
    return assistant->getCoreModel().system();
}

// The number of programs of a voice bank, 0 for a bank number past the table.
unsigned short programsOfBank(unsigned char bank)
{
    return bank < voiceBankSelCount ? voiceProgramNumberSum[bank] : 0;
}

class RecevedSystemParam8 : public RecevedParam8
{
public:
    using RecevedParam8::RecevedParam8;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char*, bool) override
    {
        SystemParameterModel* system = systemModel(assistant);
        return system == nullptr ? nullptr : &system->system.param8;
    }
    unsigned int write(Assistant* assistant, Leaves& target, const unsigned char* data) override
    {
        const unsigned char d0 = data[0];
        switch (index())
        {
        case 16: // 1A: panel lock of all, transpose, numbers 1-16
            writePackedLeaf<unsigned char>(assistant, target, convertSwitch(d0, 0x01), 16);
            writePackedLeaf<unsigned char>(assistant, target, convertSwitch(d0, 0x02), 17);
            writeLeaf<unsigned char>(target, convertSwitch(d0, 0x04), 18);
            return JOB::Result_Success;
        case 40: // performance-creator programs: kept below their bank's program count
        case 43:
        case 47:
        {
            const unsigned short bankLeaf = static_cast<unsigned short>(index() - 1);
            target.currentElement = bankLeaf;
            unsigned char bank = 0;
            (void)target.get(bank, bankLeaf, false);
            const unsigned short programs = programsOfBank(bank);
            if (programs == 0)
                return JOB::Result_DoNothing;
            writeLeaf<unsigned char>(target, d0 < programs ? d0 : static_cast<unsigned char>(programs - 1),
                                     index());
            return JOB::Result_Success;
        }
        default:
            return RecevedParam8::write(assistant, target, data);
        }
    }
};

// Master tune: four data bytes, one nibble each, most significant first.
class RecevedSystemParam16 : public RecevedParam16
{
public:
    using RecevedParam16::RecevedParam16;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char*, bool) override
    {
        SystemParameterModel* system = systemModel(assistant);
        return system == nullptr ? nullptr : &system->system.param16;
    }
    unsigned int write(Assistant* assistant, Leaves& target, const unsigned char* data) override
    {
        if (dataSize() != 4)
            return RecevedParam16::write(assistant, target, data);
        const unsigned short value =
            static_cast<unsigned short>((convertSub4Bit(data[0]) << 12) | (convertSub4Bit(data[1]) << 8) |
                                        (convertSub4Bit(data[2]) << 4) | convertSub4Bit(data[3]));
        writeLeaf<unsigned short>(target, value, index());
        return JOB::Result_Success;
    }
};

class RecevedSystemAudioInPartParam8 : public RecevedParam8
{
public:
    using RecevedParam8::RecevedParam8;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char* address, bool) override
    {
        SystemParameterModel* system = systemModel(assistant);
        auto* part =
            system == nullptr ? nullptr : system->audioInputParts.getElement(getPartIndx(address[1], 0x40));
        return part == nullptr ? nullptr : &part->param8;
    }
};

template <unsigned short Block> class RecevedSystemInsertionParam16 : public RecevedEffectParam16
{
public:
    using RecevedEffectParam16::RecevedEffectParam16;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char*, bool) override
    {
        SystemParameterModel* system = systemModel(assistant);
        BlockNode* block = system == nullptr ? nullptr : system->adInsertion.block(Block);
        return block == nullptr ? nullptr : &block->param16;
    }
};
class RecevedSystemInsertionAParam16 : public RecevedSystemInsertionParam16<0>
{
public:
    using RecevedSystemInsertionParam16::RecevedSystemInsertionParam16;
};
class RecevedSystemInsertionBParam16 : public RecevedSystemInsertionParam16<1>
{
public:
    using RecevedSystemInsertionParam16::RecevedSystemInsertionParam16;
};

#define TARNLOW_SYSTEM_BLOCK(Class, Base, member)                                                            \
    class Class : public Base                                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
                                                                                                             \
    protected:                                                                                               \
        Leaves* leaves(Assistant* assistant, const unsigned char*, bool) override                            \
        {                                                                                                    \
            SystemParameterModel* system = systemModel(assistant);                                           \
            return system == nullptr ? nullptr : &system->member;                                            \
        }                                                                                                    \
    };

TARNLOW_SYSTEM_BLOCK(RecevedSystemMasterEqParam8, RecevedParam8, masterEq.param8)
TARNLOW_SYSTEM_BLOCK(RecevedSystemMasterEffParam16, RecevedEffectParam16, masterEffect.param16)
TARNLOW_SYSTEM_BLOCK(RecevedSystemMasterEffParam8, RecevedParam8, masterEffect.param8)
TARNLOW_SYSTEM_BLOCK(RecevedSystemSeqSetupParam8, RecevedParam8, sequencer.param8)
TARNLOW_SYSTEM_BLOCK(RecevedSystemRemoteParam8, RecevedParam8, remote.param8)
#undef TARNLOW_SYSTEM_BLOCK

class RecevedSystemMicroTuningParam8 : public RecevedParam8
{
public:
    using RecevedParam8::RecevedParam8;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char* address, bool) override
    {
        SystemParameterModel* system = systemModel(assistant);
        auto* tuning =
            system == nullptr ? nullptr : system->microTunings.getElement(getPartIndx(address[1], 0x30));
        return tuning == nullptr ? nullptr : &tuning->param8;
    }
};

class RecevedMicroTuningName : public RecevedName
{
public:
    RecevedMicroTuningName(unsigned short index, unsigned char size)
        : RecevedName(index, size, 20, false, false)
    {
    }

protected:
    ModelSrv::ModelPart* text(Assistant* assistant, const unsigned char* address) override
    {
        SystemParameterModel* system = systemModel(assistant);
        auto* tuning =
            system == nullptr ? nullptr : system->microTunings.getElement(getPartIndx(address[1], 0x50));
        return tuning == nullptr ? nullptr : &tuning->name;
    }
};

SystemParameterModel::QuickSetupNode* quickSetup(Assistant* assistant, const unsigned char* address)
{
    SystemParameterModel* system = systemModel(assistant);
    return system == nullptr ? nullptr
                             : system->quickSetups.getElement(SysExLowBase::getPartIndx(address[1], 0x60));
}

class RecevedQuickSetupName : public RecevedName
{
public:
    RecevedQuickSetupName(unsigned short index, unsigned char size)
        : RecevedName(index, size, 8, false, false)
    {
    }

protected:
    ModelSrv::ModelPart* text(Assistant* assistant, const unsigned char* address) override
    {
        SystemParameterModel::QuickSetupNode* node = quickSetup(assistant, address);
        return node == nullptr ? nullptr : &node->name;
    }
};

class RecevedSystemQuickSetupParam8 : public RecevedParam8
{
public:
    using RecevedParam8::RecevedParam8;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char* address, bool) override
    {
        SystemParameterModel::QuickSetupNode* node = quickSetup(assistant, address);
        return node == nullptr ? nullptr : &node->param8;
    }
};

// --- master ---

MasterParameterModel* masterModel(Assistant* assistant)
{
    return assistant->getCoreModel().master();
}

class RecevedMasterCommonName : public RecevedName
{
public:
    RecevedMasterCommonName(unsigned short index, unsigned char size)
        : RecevedName(index, size, 20, true, false)
    {
    }

protected:
    ModelSrv::ModelPart* text(Assistant* assistant, const unsigned char*) override
    {
        MasterParameterModel* master = masterModel(assistant);
        return master == nullptr ? nullptr : &master->common.nameLeaf;
    }
};

class RecevedMasterCommonParam8 : public RecevedParam8
{
public:
    using RecevedParam8::RecevedParam8;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char*, bool) override
    {
        MasterParameterModel* master = masterModel(assistant);
        return master == nullptr ? nullptr : &master->common.param8;
    }
    unsigned int write(Assistant* assistant, Leaves& target, const unsigned char* data) override
    {
        if (index() != 5) // 1E: knob function in the low nibble, slider function in the high one
            return RecevedParam8::write(assistant, target, data);
        writePackedLeaf<unsigned char>(assistant, target, convertSub4Bit(data[0]), 5);
        writeLeaf<unsigned char>(target, convertHigh4Bit(data[0]), 6);
        return JOB::Result_Success;
    }
};

// A packed zone byte: leaf and the bit that carries it (0xFF: the low nibble).
struct ZoneBit
{
    unsigned short leaf;
    unsigned char bit;
};

class RecevedMasterZoneParam8 : public RecevedParam8
{
public:
    using RecevedParam8::RecevedParam8;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char* address, bool) override
    {
        MasterParameterModel* master = masterModel(assistant);
        auto* zone = master == nullptr ? nullptr : master->zone.getElement(address[1]);
        return zone == nullptr ? nullptr : &zone->param8;
    }
    unsigned int write(Assistant* assistant, Leaves& target, const unsigned char* data) override
    {
        static constexpr ZoneBit channel[] = {{0, 0xFF}, {1, 4}, {2, 5}};
        static constexpr ZoneBit transmit1[] = {{12, 0}, {13, 1}, {14, 3}, {15, 4}, {16, 2}};
        static constexpr ZoneBit transmit2[] = {{17, 0}, {18, 1}, {19, 2}, {20, 3},
                                                {21, 4}, {22, 5}, {23, 6}};
        static constexpr ZoneBit transmit3[] = {{24, 0}, {25, 1}, {26, 2}, {27, 3},
                                                {28, 4}, {29, 5}, {30, 6}};
        switch (index())
        {
        case 0:
            return writeBits(assistant, target, data[0], channel, 3);
        case 12:
            return writeBits(assistant, target, data[0], transmit1, 5);
        case 17:
            return writeBits(assistant, target, data[0], transmit2, 7);
        case 24:
            return writeBits(assistant, target, data[0], transmit3, 7);
        default:
            return RecevedParam8::write(assistant, target, data);
        }
    }

private:
    static unsigned int writeBits(Assistant* assistant, Leaves& target, unsigned char d0, const ZoneBit* bits,
                                  unsigned short count)
    {
        for (unsigned short i = 0; i < count; ++i)
        {
            const unsigned char value =
                bits[i].bit == 0xFF ? convertSub4Bit(d0)
                                    : convertSwitch(d0, static_cast<unsigned char>(1u << bits[i].bit));
            if (i + 1 < count)
                writePackedLeaf<unsigned char>(assistant, target, value, bits[i].leaf);
            else
                writeLeaf<unsigned char>(target, value, bits[i].leaf);
        }
        return JOB::Result_Success;
    }
};

// --- remote ---

RemoteParameterModel* remoteModel(Assistant* assistant)
{
    return assistant->getCoreModel().remote();
}

RemoteParameterModel::ControllerNode* remoteController(Assistant* assistant, const unsigned char* address)
{
    RemoteParameterModel* remote = remoteModel(assistant);
    return remote == nullptr ? nullptr
                             : remote->controllers.getElement(SysExLowBase::getPartIndx(address[1], 0x10));
}

class RecevedRemoteCommonTemplateName : public RecevedName
{
public:
    RecevedRemoteCommonTemplateName(unsigned short index, unsigned char size)
        : RecevedName(index, size, 13, true, true)
    {
    }

protected:
    ModelSrv::ModelPart* text(Assistant* assistant, const unsigned char*) override
    {
        RemoteParameterModel* remote = remoteModel(assistant);
        return remote == nullptr ? nullptr : &remote->common.templateName;
    }
};

class RecevedRemoteCommonVSTiName : public RecevedName
{
public:
    RecevedRemoteCommonVSTiName(unsigned short index, unsigned char size)
        : RecevedName(index, size, 12, true, true)
    {
    }

protected:
    ModelSrv::ModelPart* text(Assistant* assistant, const unsigned char*) override
    {
        RemoteParameterModel* remote = remoteModel(assistant);
        return remote == nullptr ? nullptr : &remote->common.vstiName;
    }
};

class RecevedRemoteCommonParam8 : public RecevedParam8
{
public:
    using RecevedParam8::RecevedParam8;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char*, bool) override
    {
        RemoteParameterModel* remote = remoteModel(assistant);
        return remote == nullptr ? nullptr : &remote->common.param8;
    }
};

class RecevedRemoteControllerParameterName : public RecevedName
{
public:
    RecevedRemoteControllerParameterName(unsigned short index, unsigned char size)
        : RecevedName(index, size, 15, false, true)
    {
    }

protected:
    ModelSrv::ModelPart* text(Assistant* assistant, const unsigned char* address) override
    {
        RemoteParameterModel::ControllerNode* controller = remoteController(assistant, address);
        return controller == nullptr ? nullptr : &controller->parameterName;
    }
};

// The controller's parameter id: nine data bytes of text, ending at the first zero byte.
class RecevedRemoteControllerParameterId : public SysExLowBase
{
public:
    using SysExLowBase::SysExLowBase;
    static constexpr unsigned int idLength = 9;

    unsigned int parameterChange(Assistant* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int) override
    {
        RemoteParameterModel::ControllerNode* controller = remoteController(assistant, address);
        if (controller == nullptr || dataSize() < idLength)
            return JOB::Result_DoNothing;
        char text[idLength + 1] = {};
        for (unsigned int i = 0; i < idLength && data[i] != 0; ++i)
            text[i] = static_cast<char>(data[i]);
        (void)controller->parameterId.setText(text, true);
        return JOB::Result_Success;
    }

    // Writing the id back under the request's group makes its send updater send it.
    unsigned int request(Assistant* assistant, const unsigned char* address) override
    {
        RemoteParameterModel::ControllerNode* controller = remoteController(assistant, address);
        if (controller == nullptr)
            return JOB::Result_DoNothing;
        char stored[idLength + 1] = {};
        (void)controller->parameterId.getFromServer(stored, ModelSrv::ModelPartIndex_All,
                                                    controller->parameterId.getRoot(), false);
        char text[idLength + 1] = {};
        std::memcpy(text, stored, strnlen(stored, idLength));
        (void)controller->parameterId.setText(text, true);
        return JOB::Result_Success;
    }
};

class RecevedRemoteControllerParam8 : public RecevedParam8
{
public:
    using RecevedParam8::RecevedParam8;

protected:
    Leaves* leaves(Assistant* assistant, const unsigned char* address, bool) override
    {
        RemoteParameterModel::ControllerNode* controller = remoteController(assistant, address);
        return controller == nullptr ? nullptr : &controller->param8;
    }
};

} // namespace

#define TARNLOW_DEFINE_RECEIVER_FACTORY(name)                                                                \
    MIDIBase* new##name(unsigned short index, unsigned char dataSize)                                        \
    {                                                                                                        \
        return new name(index, dataSize);                                                                    \
    }
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioCommonParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioCommonParam8ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioCommonParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioCommonParam16ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioPartParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioPartParam8ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioPartParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedArpeggioPartParam16ForVoiceMode)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemAudioInPartParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemInsertionAParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemInsertionBParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemMasterEqParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemMasterEffParam16)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemMasterEffParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemMicroTuningParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMicroTuningName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedQuickSetupName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemQuickSetupParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemSeqSetupParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedSystemRemoteParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMasterCommonName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMasterCommonParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedMasterZoneParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteCommonTemplateName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteCommonVSTiName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteCommonParam8)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteControllerParameterId)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteControllerParameterName)
TARNLOW_DEFINE_RECEIVER_FACTORY(RecevedRemoteControllerParam8)
#undef TARNLOW_DEFINE_RECEIVER_FACTORY

} // namespace CMA
