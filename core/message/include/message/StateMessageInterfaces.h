#pragma once
// Spec interfaces whose address depends on the device state or on the voice being edited.
//
// Voice-mode specs: a voice's parameters have one home on the instrument, the voice edit buffer, at the
// normal-voice addresses (40-42) or the drum-voice addresses (46, 47) by the type of the voice the changed
// leaf belongs to; they exist in device states Voice and Multi only. Element specs put the element number
// into the mid byte.
//
// Per-state specs of the multi, performance, arpeggio and effect leaves: Performance takes the performance
// table, Multi the multi table, and the "all mode" specs also Voice, where the type of part 0's voice picks
// the normal- or drum-voice table. Demo and every other state have no address.
//
// The tables are passed at construction and every lookup is bounded by the table's own length; the declared
// count is what `parameterSum` answers and nothing else.

#include "cma/cma_export.h"
#include "message/SendUpdater.h"
#include "message/SysExAddressTables.h"

namespace CMA
{

class VoiceParameterModel;
class MultiParameterModel;

// The type (0 normal, 1 drum) of the voice model a leaf array belongs to; 0xFF without a voice model.
CMA_EXPORT unsigned char sendVoiceTypeOfRoot(ModelSrv::ModelPart* part);
// The type of part 0's voice, read through the assistant's core model server.
CMA_EXPORT unsigned char sendVoiceTypeOfPart(AssistantAccess* assistant, unsigned short part);
// The general states Voice, Multi and Performance.
CMA_EXPORT bool sendIsStateVoice(unsigned int state);
CMA_EXPORT bool sendIsStateMulti(unsigned int state);
CMA_EXPORT bool sendIsStatePerformance(unsigned int state);
// The insertion switch set of a multi: bit k is part k's "Insertion Switch" (parts 0 to 15), bit 19 that of
// the first audio-input part.
CMA_EXPORT unsigned int sendInsertionSwitchSet(MultiParameterModel* multi);
// The multi model a leaf array belongs to, or null.
CMA_EXPORT MultiParameterModel* sendMultiOfRoot(ModelSrv::ModelPart* part);

// --- voice mode ---

template <typename T> class CommonParamsSysExSpecIFaceTableForVoiceMode : public MeassageSpecInterface<T>
{
public:
    CommonParamsSysExSpecIFaceTableForVoiceMode(const SysExAddrTable& normal, const SysExAddrTable& drum,
                                                const SysExSpecTable& sizes, unsigned short sum)
        : normal_(normal), drum_(drum), sizes_(sizes), sum_(sum)
    {
    }

    unsigned short parameterSum() override { return sum_; }
    void init(ModelSrv::ModelPart* part, unsigned int state) override
    {
        (void)state;
        voiceType_ = sendVoiceTypeOfRoot(part);
    }
    bool isCommandToModeExists(unsigned int state) override
    {
        return sendIsStateVoice(state) || sendIsStateMulti(state);
    }
    bool isCommandToParameterExists(unsigned int state, unsigned short index) override
    {
        return this->isCommandToModeExists(state) && this->address(state, index) != nullptr;
    }
    const unsigned char* address(unsigned int state, unsigned short index) override
    {
        (void)state;
        if (voiceType_ == 0)
            return normal_.address(index);
        if (voiceType_ == 1)
            return drum_.address(index);
        return nullptr;
    }
    void setValue(unsigned int state, unsigned short index, SysExMessageBuffer* buffer,
                  unsigned int value) override
    {
        (void)state;
        buffer->setData(value, sizes_.size(index));
    }
    unsigned char voiceType() const { return voiceType_; }

protected:
    const SysExAddrTable& normal_;
    const SysExAddrTable& drum_;
    const SysExSpecTable& sizes_;
    unsigned short sum_;
    unsigned char voiceType_ = 0;
};

// The voice name: one character per address, one data byte each.
class CMA_EXPORT CommonNameSysExSpecIFaceTableForVoiceMode
    : public CommonParamsSysExSpecIFaceTableForVoiceMode<unsigned char>
{
public:
    CommonNameSysExSpecIFaceTableForVoiceMode();
    ~CommonNameSysExSpecIFaceTableForVoiceMode() override;
    void setValue(unsigned int state, unsigned short index, SysExMessageBuffer* buffer,
                  unsigned int value) override;
};

// Element leaves: the element number is the mid byte.
template <typename T>
class ElementParamsSysExSpecIFaceTableForVoiceMode : public CommonParamsSysExSpecIFaceTableForVoiceMode<T>
{
public:
    using CommonParamsSysExSpecIFaceTableForVoiceMode<T>::CommonParamsSysExSpecIFaceTableForVoiceMode;

    void init(ModelSrv::ModelPart* part, unsigned int state) override
    {
        CommonParamsSysExSpecIFaceTableForVoiceMode<T>::init(part, state);
        element_ = static_cast<unsigned char>(sendNodeId(part));
    }
    unsigned char addressMid(unsigned int state, unsigned short index) override
    {
        (void)state, (void)index;
        return element_;
    }

private:
    unsigned char element_ = 0;
};

// The insertion effect L block: the effect type goes out as MSB * 128 + LSB at the LSB leaf.
template <typename T>
class InsLParamsSysExSpecIFaceTableForVoiceMode : public CommonParamsSysExSpecIFaceTableForVoiceMode<T>
{
public:
    using CommonParamsSysExSpecIFaceTableForVoiceMode<T>::CommonParamsSysExSpecIFaceTableForVoiceMode;

    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              T value) override
    {
        (void)state;
        if (index == 1)
            return value + (static_cast<unsigned int>(sendLeafValue<T>(part, 0)) << 7);
        if (index == 0)
            return sendLeafValue<T>(part, 1) + (static_cast<unsigned int>(value) << 7);
        return value;
    }
};

// Insertion blocks A and B: the L block's rules; they keep the assistant they are given. The voice type is
// read from the block's own voice model, which is the model the core model server holds for that part.
template <typename T>
class InsParamsSysExSpecIFaceTableForVoiceMode : public InsLParamsSysExSpecIFaceTableForVoiceMode<T>
{
public:
    using InsLParamsSysExSpecIFaceTableForVoiceMode<T>::InsLParamsSysExSpecIFaceTableForVoiceMode;

    void initAssistant(AssistantAccess* assistant) override { assistant_ = assistant; }

private:
    AssistantAccess* assistant_ = nullptr;
};

// Voice common "param8": "Slider Function Select" (3) and "Knob Function Select" (4) share one byte, the
// slider in the high nibble.
class CMA_EXPORT VoiceCommonParam8SysExSpecInterfaceTable
    : public CommonParamsSysExSpecIFaceTableForVoiceMode<unsigned char>
{
public:
    VoiceCommonParam8SysExSpecInterfaceTable();
    ~VoiceCommonParam8SysExSpecInterfaceTable() override;
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned char value) override;
};

// --- per state ---

template <typename T> class CommonParamsSysExSpecIFaceTableForMultiMode : public MeassageSpecInterface<T>
{
public:
    CommonParamsSysExSpecIFaceTableForMultiMode(const SysExAddrTable& performance,
                                                const SysExAddrTable& multi, const SysExSpecTable& sizes,
                                                unsigned short sum)
        : performance_(performance), multi_(multi), sizes_(sizes), sum_(sum)
    {
    }

    unsigned short parameterSum() override { return sum_; }
    bool isCommandToModeExists(unsigned int state) override
    {
        return sendIsStatePerformance(state) || sendIsStateMulti(state);
    }
    bool isCommandToParameterExists(unsigned int state, unsigned short index) override
    {
        return this->isCommandToModeExists(state) && this->address(state, index) != nullptr;
    }
    const unsigned char* address(unsigned int state, unsigned short index) override
    {
        if (sendIsStatePerformance(state))
            return performance_.address(index);
        if (sendIsStateMulti(state))
            return multi_.address(index);
        return nullptr;
    }
    void setValue(unsigned int state, unsigned short index, SysExMessageBuffer* buffer,
                  unsigned int value) override
    {
        (void)state;
        buffer->setData(value, sizes_.size(index));
    }

protected:
    const SysExAddrTable& performance_;
    const SysExAddrTable& multi_;
    const SysExSpecTable& sizes_;
    unsigned short sum_;
};

template <typename T> class CommonParamsSysExSpecIFaceTableForAllMode : public MeassageSpecInterface<T>
{
public:
    CommonParamsSysExSpecIFaceTableForAllMode(const SysExAddrTable& performance, const SysExAddrTable& multi,
                                              const SysExAddrTable& normal, const SysExAddrTable& drum,
                                              const SysExSpecTable& sizes, unsigned short sum)
        : performance_(performance), multi_(multi), normal_(normal), drum_(drum), sizes_(sizes), sum_(sum)
    {
    }

    unsigned short parameterSum() override { return sum_; }
    void initAssistant(AssistantAccess* assistant) override { assistant_ = assistant; }
    void init(ModelSrv::ModelPart* part, unsigned int state) override
    {
        (void)part;
        voiceType_ =
            sendIsStateVoice(state) && assistant_ != nullptr ? sendVoiceTypeOfPart(assistant_, 0) : 0;
    }
    bool isCommandToModeExists(unsigned int state) override
    {
        if (sendIsStatePerformance(state) || sendIsStateMulti(state))
            return true;
        return sendIsStateVoice(state) && voiceType_ < 2;
    }
    bool isCommandToParameterExists(unsigned int state, unsigned short index) override
    {
        return this->isCommandToModeExists(state) && this->address(state, index) != nullptr;
    }
    const unsigned char* address(unsigned int state, unsigned short index) override
    {
        if (sendIsStatePerformance(state))
            return performance_.address(index);
        if (sendIsStateMulti(state))
            return multi_.address(index);
        if (sendIsStateVoice(state))
        {
            if (voiceType_ == 0)
                return normal_.address(index);
            if (voiceType_ == 1)
                return drum_.address(index);
        }
        return nullptr;
    }
    void setValue(unsigned int state, unsigned short index, SysExMessageBuffer* buffer,
                  unsigned int value) override
    {
        (void)state;
        buffer->setData(value, sizes_.size(index));
    }

protected:
    const SysExAddrTable& performance_;
    const SysExAddrTable& multi_;
    const SysExAddrTable& normal_;
    const SysExAddrTable& drum_;
    const SysExSpecTable& sizes_;
    unsigned short sum_;
    unsigned char voiceType_ = 0;
    AssistantAccess* assistant_ = nullptr;
};

// A part's leaves in every mode: the part number (the id of the node holding the leaf, or with `up` 1 of
// that node's parent) is the mid byte except in Voice.
template <typename T>
class PartParamsSysExSpecIFaceTableForAllMode : public CommonParamsSysExSpecIFaceTableForAllMode<T>
{
public:
    template <typename... Args>
    explicit PartParamsSysExSpecIFaceTableForAllMode(unsigned char up, Args&&... args)
        : CommonParamsSysExSpecIFaceTableForAllMode<T>(static_cast<Args&&>(args)...), up_(up)
    {
    }

    void init(ModelSrv::ModelPart* part, unsigned int state) override
    {
        CommonParamsSysExSpecIFaceTableForAllMode<T>::init(part, state);
        ModelSrv::ModelPart* node = part;
        for (unsigned char i = 0; i < up_ && node != nullptr; ++i)
            node = node->getParentNode();
        part_ = static_cast<unsigned char>(sendNodeId(node));
    }
    unsigned char addressMid(unsigned int state, unsigned short index) override
    {
        if (sendIsStateVoice(state))
            return CommonParamsSysExSpecIFaceTableForAllMode<T>::addressMid(state, index);
        return part_;
    }
    unsigned char partNumber() const { return part_; }

private:
    unsigned char up_;
    unsigned char part_ = 0;
};

// Effect blocks in every mode (reverb, chorus, A/D insertion A and B): the type goes out as category * 128 +
// type at the type leaf.
class CMA_EXPORT EffectParamsSysExSpecIFaceTableForAllMode
    : public CommonParamsSysExSpecIFaceTableForAllMode<unsigned short>
{
public:
    using CommonParamsSysExSpecIFaceTableForAllMode<
        unsigned short>::CommonParamsSysExSpecIFaceTableForAllMode;
    ~EffectParamsSysExSpecIFaceTableForAllMode() override;
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned short value) override;
};

class CMA_EXPORT MasterEffectParamsSysExSpecIFaceTableForMultiMode
    : public CommonParamsSysExSpecIFaceTableForMultiMode<unsigned short>
{
public:
    MasterEffectParamsSysExSpecIFaceTableForMultiMode();
    ~MasterEffectParamsSysExSpecIFaceTableForMultiMode() override;
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned short value) override;
};

// The multi name: Multi only.
class CMA_EXPORT CommonNameSysExSpecIFaceTableForPerfMode : public NameSysExSpecInterface
{
public:
    CommonNameSysExSpecIFaceTableForPerfMode();
    ~CommonNameSysExSpecIFaceTableForPerfMode() override;
    bool isCommandToModeExists(unsigned int state) override;
};

// Multi common "param8": "Knob Function Select" (2) and "Slider Function Select" (33) share one byte.
class CMA_EXPORT MultiCommonParam8SysExSpecInterfaceTable
    : public CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char>
{
public:
    MultiCommonParam8SysExSpecInterfaceTable();
    ~MultiCommonParam8SysExSpecInterfaceTable() override;
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned char value) override;
};

// A multi part's voice selection: the part number is the mid byte.
class CMA_EXPORT PartParamsSysExSpecIFaceTableForMultiMode
    : public CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char>
{
public:
    PartParamsSysExSpecIFaceTableForMultiMode();
    PartParamsSysExSpecIFaceTableForMultiMode(const SysExAddrTable& performance, const SysExAddrTable& multi,
                                              const SysExSpecTable& sizes, unsigned short sum);
    ~PartParamsSysExSpecIFaceTableForMultiMode() override;
    void init(ModelSrv::ModelPart* part, unsigned int state) override;
    unsigned char addressMid(unsigned int state, unsigned short index) override;

protected:
    unsigned char part_ = 0;
};

// A multi part's "param8": the insertion switch (54) goes to the common block as the multi's switch set,
// "Detune" (13) as two nibbles.
class CMA_EXPORT PartParam8SysExSpecIFaceTableForMultiMode : public PartParamsSysExSpecIFaceTableForMultiMode
{
public:
    PartParam8SysExSpecIFaceTableForMultiMode();
    ~PartParam8SysExSpecIFaceTableForMultiMode() override;
    unsigned char addressMid(unsigned int state, unsigned short index) override;
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned char value) override;
};

// An audio-input part: Voice (system area), Performance and Multi; the insertion switch (7) only for the
// first audio-input part, as the multi's switch set.
class CMA_EXPORT AudioPartParam8SysExSpecIFaceTableForMultiMode
    : public CommonParamsSysExSpecIFaceTableForMultiMode<unsigned char>
{
public:
    AudioPartParam8SysExSpecIFaceTableForMultiMode();
    ~AudioPartParam8SysExSpecIFaceTableForMultiMode() override;
    void init(ModelSrv::ModelPart* part, unsigned int state) override;
    bool isCommandToModeExists(unsigned int state) override;
    bool isCommandToParameterExists(unsigned int state, unsigned short index) override;
    const unsigned char* address(unsigned int state, unsigned short index) override;
    unsigned char addressMid(unsigned int state, unsigned short index) override;
    unsigned int convertValue(ModelSrv::ModelPart* part, unsigned int state, unsigned short index,
                              unsigned char value) override;

private:
    unsigned char audioPart_ = 0;
};

} // namespace CMA
