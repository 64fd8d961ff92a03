#pragma once
// The leaf receivers of the SysEx receive tree (library-internal): one class per parameter block. A change
// decodes the data bytes and writes the block's leaves under the message's group id; a request makes the
// leaf's send updater send the stored value again (requests run under group id 41).

#include "cma/MessageBuffer.h"
#include "cma/ModelParams.h"
#include "evtsrv/EventPort.h"
#include "message/AssistantAccess.h"
#include "message/BankSelectTools.h"
#include "message/CoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "message/SysExHolder.h"

namespace CMA
{

// Writes one leaf with force (every received value is announced, changed or not).
template <typename T> inline void writeLeaf(ModelParams<T>& leaves, T value, unsigned short leaf)
{
    (void)leaves.set(value, leaf, true);
}

// Writes one leaf of a packed data byte that is not its last: under group id 39, so no SysEx goes out for it.
template <typename T>
inline void writePackedLeaf(AssistantAccess* assistant, ModelParams<T>& leaves, T value, unsigned short leaf)
{
    GroupIdManagementTool& group = assistant->getGroupIdTool();
    group.setup(GroupId_NoSysEx);
    (void)leaves.set(value, leaf, true);
    group.returns();
}

// Sends a leaf's stored value again through the first subscriber of its array (the array's send updater).
template <typename T> inline unsigned int requestLeaf(ModelParams<T>& leaves, unsigned short leaf)
{
    if (leaf >= leaves.getElementSum())
        return JOB::Result_DoNothing;
    leaves.currentElement = leaf;
    const auto* list = leaves.getUpdaters();
    if (list == nullptr || list->empty())
        return JOB::Result_Success;
    T value{};
    (void)leaves.get(value, leaf, false);
    list->front()->update(&leaves, value, leaf);
    return JOB::Result_Success;
}

// RecevedParams: a receiver of one leaf array of T. The default change stores one value: d0 for one data
// byte; for two, (d0 << 7) | d1, kept at 255 on an 8-bit array.
template <typename T> class RecevedParams : public SysExLowBase
{
public:
    using Leaves = ModelParams<T>;
    using SysExLowBase::SysExLowBase;

    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int) override
    {
        Leaves* target = leaves(assistant, address, false);
        if (target == nullptr || index() >= target->getElementSum())
            return JOB::Result_DoNothing;
        return write(assistant, *target, data);
    }

    unsigned int request(AssistantAccess* assistant, const unsigned char* address) override
    {
        Leaves* target = leaves(assistant, address, true);
        if (target == nullptr)
            return JOB::Result_DoNothing;
        return requestLeaf(*target, index());
    }

protected:
    // The array the address names, or null when the instance (part, element, ...) does not exist.
    virtual Leaves* leaves(AssistantAccess* assistant, const unsigned char* address, bool request) = 0;

    virtual unsigned int write(AssistantAccess*, Leaves& target, const unsigned char* data)
    {
        T value;
        if (dataSize() == 1)
            value = static_cast<T>(data[0]);
        else if (dataSize() == 2)
            value = sizeof(T) == 1 ? static_cast<T>(convert8From2byte(data))
                                   : static_cast<T>(convert16From2byte(data));
        else
            return JOB::Result_DoNothing;
        writeLeaf<T>(target, value, index());
        return JOB::Result_Success;
    }
};

using RecevedParam8 = RecevedParams<unsigned char>;
using RecevedParam16 = RecevedParams<unsigned short>;

// RecevedEffectParam16: the 16-bit array of an effect block. Address 00 carries the type as two bytes
// (leaf 0 := d0, leaf 1 := d1), 02 the template number (one byte), the parameters two bytes each. A request
// keeps the block's type-change initialisation off while it runs.
class RecevedEffectParam16 : public RecevedParam16
{
public:
    using RecevedParam16::RecevedParam16;

    unsigned int request(AssistantAccess* assistant, const unsigned char* address) override
    {
        Leaves* target = leaves(assistant, address, true);
        if (target == nullptr)
            return JOB::Result_DoNothing;
        target->getSpec().enableInitAtChangeType(false);
        const unsigned int result = requestLeaf(*target, index());
        target->getSpec().enableInitAtChangeType(true);
        return result;
    }

protected:
    unsigned int write(AssistantAccess* assistant, Leaves& target, const unsigned char* data) override
    {
        if (index() <= 1)
        {
            if (dataSize() < 2)
                return JOB::Result_DoNothing;
            writeLeaf<unsigned short>(target, data[0], 0);
            writeLeaf<unsigned short>(target, data[1], 1);
            return JOB::Result_Success;
        }
        if (index() == 4)
        {
            writeLeaf<unsigned short>(target, data[0], 4);
            return JOB::Result_Success;
        }
        return RecevedParam16::write(assistant, target, data);
    }
};

// VoiceModeOnly: the voice-area address of a block that lives outside the voice model; it acts only in the
// voice state and otherwise answers JOB::Result_CurrentStateError.
template <class Base> class VoiceModeOnly : public Base
{
public:
    using Base::Base;

    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int dataLength) override
    {
        if (!assistant->isStateVoice())
            return JOB::Result_CurrentStateError;
        return Base::parameterChange(assistant, address, data, dataLength);
    }
    unsigned int request(AssistantAccess* assistant, const unsigned char* address) override
    {
        if (!assistant->isStateVoice())
            return JOB::Result_CurrentStateError;
        return Base::request(assistant, address);
    }
};

// RecevedName: one character of a text leaf of N characters per address; the character position is the
// receiver's index.
class RecevedName : public SysExLowBase
{
public:
    RecevedName(unsigned short index, unsigned char dataSize, unsigned short length, bool colonToSpace,
                bool remotePort)
        : SysExLowBase(index, dataSize), length_(length), colonToSpace_(colonToSpace), remotePort_(remotePort)
    {
    }

    unsigned int parameterChange(AssistantAccess* assistant, const unsigned char* address,
                                 const unsigned char* data, unsigned int dataLength) override;
    unsigned int request(AssistantAccess* assistant, const unsigned char* address) override;

protected:
    virtual ModelSrv::ModelPart* text(AssistantAccess* assistant, const unsigned char* address) = 0;

private:
    bool readText(ModelSrv::ModelPart* leaf, char* buffer);

    unsigned short length_;
    bool colonToSpace_;
    bool remotePort_;
};

// --- where a receiver's leaves stand ---
//
// A place is a type with a static get(): Node::get finds the node (a model, a part, an element; null while
// it is absent) from the receiver's arguments, and Path names the members below it. Receivers differ mostly
// in their place, so each behaviour is written once and takes its place as a template argument.

template <class Node, auto... Path> struct Place
{
    template <class... Args> static auto* get(Args... args)
    {
        auto* node = Node::get(args...);
        // ((*node).*Path1).*Path2 ... : each member of the path in turn.
        return node == nullptr ? nullptr : &(*node.*....*Path);
    }
};

// One of the core's models (Model: a member function of CoreModel).
template <auto Model> struct CoreNode
{
    template <class... Unused> static auto* get(AssistantAccess* assistant, Unused...)
    {
        return (assistant->getCoreModel().*Model)();
    }
};

// A node a function finds.
template <auto Find> struct FoundNode
{
    template <class... Args> static auto* get(Args... args) { return Find(args...); }
};

// Block A (0) or B (1) of an effect unit Unit reaches.
template <class Unit, unsigned short Block> struct BlockOf
{
    template <class... Args> static auto* get(Args... args)
    {
        auto* unit = Unit::get(args...);
        return unit == nullptr ? nullptr : unit->block(Block);
    }
};

// RecevedAt: a leaf-array receiver whose array stands at At::get(assistant, address, request).
template <class Base, class At> class RecevedAt : public Base
{
public:
    using Base::Base;

protected:
    typename Base::Leaves* leaves(AssistantAccess* assistant, const unsigned char* address,
                                  bool request) override
    {
        return At::get(assistant, address, request);
    }
};

// RecevedNameAt: a text receiver whose text stands at At::get(assistant, address, false).
template <class At, unsigned short Length, bool ColonToSpace, bool RemotePort>
class RecevedNameAt : public RecevedName
{
public:
    RecevedNameAt(unsigned short index, unsigned char size)
        : RecevedName(index, size, Length, ColonToSpace, RemotePort)
    {
    }

protected:
    ModelSrv::ModelPart* text(AssistantAccess* assistant, const unsigned char* address) override
    {
        return At::get(assistant, address, false);
    }
};

// RecevedPartAt: a part block; the part comes from the mid byte, and its voice-area twin (PartZero) always
// uses part 0. At::get(assistant, part) is the part's array.
template <class Base, class At> class RecevedPartAt : public Base
{
public:
    using Leaves = typename Base::Leaves;
    using Base::Base;

    unsigned int paramChgToModel(AssistantAccess* assistant, unsigned char part, const unsigned char* data)
    {
        Leaves* target = At::get(assistant, part);
        if (target == nullptr || this->index() >= target->getElementSum())
            return JOB::Result_DoNothing;
        return this->write(assistant, *target, data);
    }
    unsigned int requestToModel(AssistantAccess* assistant, unsigned char part)
    {
        Leaves* target = At::get(assistant, part);
        return target == nullptr ? JOB::Result_DoNothing : requestLeaf(*target, this->index());
    }

protected:
    virtual unsigned char part(const unsigned char* address) { return address[1]; }
    Leaves* leaves(AssistantAccess* assistant, const unsigned char* address, bool) override
    {
        return At::get(assistant, part(address));
    }
};

// The voice-area twin of a part block: voice state only, always part 0.
template <class Part> class PartZero : public VoiceModeOnly<Part>
{
public:
    using VoiceModeOnly<Part>::VoiceModeOnly;

protected:
    unsigned char part(const unsigned char*) override { return 0; }
};

// RecevedCommonParam8: a common block whose address 1E (leaf KnobSlider) packs the knob function in the
// low nibble (leaf Knob) and the slider function in the high one (leaf Slider, the write that sends).
template <class At, unsigned short KnobSlider, unsigned short Knob, unsigned short Slider>
class RecevedCommonParam8 : public RecevedAt<RecevedParam8, At>
{
public:
    using RecevedAt<RecevedParam8, At>::RecevedAt;

protected:
    unsigned int write(AssistantAccess* assistant, ModelParams<unsigned char>& target,
                       const unsigned char* data) override
    {
        if (this->index() != KnobSlider)
            return RecevedParam8::write(assistant, target, data);
        writePackedLeaf<unsigned char>(assistant, target, SysExLowBase::convertSub4Bit(data[0]), Knob);
        writeLeaf<unsigned char>(target, SysExLowBase::convertHigh4Bit(data[0]), Slider);
        return JOB::Result_Success;
    }
};

// The voice model a voice receiver writes: part 0 in the voice state, else the part-set part; requests
// always answer from part 0.
inline VoiceParameterModel* editedVoice(AssistantAccess* assistant, bool request)
{
    return assistant->getCoreModel().voice(request ? 0 : SysExLowBase::getPartSetControl(assistant));
}

// --- factories of the builder ---
using ReceiverFactory = MIDIBase* (*)(unsigned short index, unsigned char dataSize);

// clang-format off
#define TARNLOW_RECEIVERS(X)                                                                                     \
    X(RecevedMultiCommonName) X(RecevedMultiCommonParam8) X(RecevedMultiReverbParam8)                            \
    X(RecevedMultiReverbParam8ForVoiceMode) X(RecevedMultiReverbParam16)                                         \
    X(RecevedMultiReverbParam16ForVoiceMode) X(RecevedMultiChorusParam8)                                         \
    X(RecevedMultiChorusParam8ForVoiceMode) X(RecevedMultiChorusParam16)                                         \
    X(RecevedMultiChorusParam16ForVoiceMode) X(RecevedMultiInsertionAParam16) X(RecevedMultiInsertionBParam16)   \
    X(RecevedMultiMasterEqParam8) X(RecevedMultiMasterEffParam8) X(RecevedMultiMasterEffParam16)                 \
    X(RecevedMultiPartVoice) X(RecevedMultiPartParam8) X(RecevedMultiPartEqParam8)                               \
    X(RecevedMultiPartEqParam8ForVoiceMode) X(RecevedMultiAudioInPartParam8) X(RecevedVoiceCommonName)           \
    X(RecevedVoiceCommonParam8) X(RecevedVoiceInsertionParam8) X(RecevedVoiceInsertionParam16)                   \
    X(RecevedVoiceInsertionAParam16) X(RecevedVoiceInsertionBParam16) X(RecevedVoiceElementParam8)               \
    X(RecevedVoiceElementParam16) X(RecevedVoiceAuditionParam8) X(RecevedVoiceAuditionParam16)                   \
    X(RecevedArpeggioCommonParam8) X(RecevedArpeggioCommonParam8ForVoiceMode) X(RecevedArpeggioCommonParam16)    \
    X(RecevedArpeggioCommonParam16ForVoiceMode) X(RecevedArpeggioPartParam8)                                     \
    X(RecevedArpeggioPartParam8ForVoiceMode) X(RecevedArpeggioPartParam16)                                       \
    X(RecevedArpeggioPartParam16ForVoiceMode) X(RecevedSystemParam8) X(RecevedSystemParam16)                     \
    X(RecevedSystemAudioInPartParam8) X(RecevedSystemInsertionAParam16) X(RecevedSystemInsertionBParam16)        \
    X(RecevedSystemMasterEqParam8) X(RecevedSystemMasterEffParam16) X(RecevedSystemMasterEffParam8)              \
    X(RecevedSystemMicroTuningParam8) X(RecevedMicroTuningName) X(RecevedQuickSetupName)                         \
    X(RecevedSystemQuickSetupParam8) X(RecevedSystemSeqSetupParam8) X(RecevedSystemRemoteParam8)                 \
    X(RecevedMasterCommonName) X(RecevedMasterCommonParam8) X(RecevedMasterZoneParam8)                           \
    X(RecevedRemoteCommonTemplateName) X(RecevedRemoteCommonVSTiName) X(RecevedRemoteCommonParam8)               \
    X(RecevedRemoteControllerParameterId) X(RecevedRemoteControllerParameterName)                                \
    X(RecevedRemoteControllerParam8)
// clang-format on

#define TARNLOW_DECLARE_RECEIVER_FACTORY(name)                                                               \
    MIDIBase* new##name(unsigned short index, unsigned char dataSize);
TARNLOW_RECEIVERS(TARNLOW_DECLARE_RECEIVER_FACTORY)
#undef TARNLOW_DECLARE_RECEIVER_FACTORY

} // namespace CMA
