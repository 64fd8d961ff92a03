#pragma once
// Send updaters of the A/D input's insertion effect: the two insertion blocks and the audio-input part with
// its insertion switch. The multi model's own updaters and the system model's voice-mode ones are built on
// them.

#include "cma/cma_export.h"
#include "message/SendUpdater.h"

namespace CMA
{

class InsertionUnitManagementTool;

// The owner code of the A/D input part in the insertion unit tool.
inline constexpr unsigned short InsertionOwner_AdInput = 64;
inline constexpr unsigned int tgCommand_InsertionSwitch = 0xF0000100;
// Draws the record of the A/D input's insertion connect type for the unit the A/D input part holds into
// `buffer`, dropping its earlier records; false, with the buffer untouched, when the part holds no unit.
// The record goes out with the insertion table's command word OR the owner code.
bool drawConnectTypeRecord(InsertionUnitManagementTool* units, TGInterfaceBuffer& buffer,
                           unsigned char value);

// MultiAdInsParam16ConvertUpdater: an A/D insertion block. Its records address the insertion unit the A/D
// input part holds (none: no record) with the command word OR 64; the effect-type word is 0 while the
// insertion effect is bypassed. Leaves 0, 2 and 3 never go out as SysEx. Edit mark: leaf 2 of the multi
// edit-flag array, except in device state Voice.
class CMA_EXPORT MultiAdInsParam16ConvertUpdater : public EffectUpdaterToSendMeassage<unsigned short, 21>
{
public:
    MultiAdInsParam16ConvertUpdater(AssistantAccess* assistant, unsigned int bulkMask,
                                    MeassageSpecInterface<unsigned short>& spec, const TgTable& table,
                                    TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx,
                                    const EditFlag& editFlag, InsertionUnitManagementTool* units);
    ~MultiAdInsParam16ConvertUpdater() override;

    bool drawUpTgIParameterCode(ModelSrv::ModelPart* part, unsigned short value,
                                unsigned short index) override;
    void sendMidiMessage(ModelSrv::ModelPart* part, unsigned short value, unsigned short index) override;
    unsigned short tgCommandOption(ModelSrv::ModelPart* part) override;
    void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) override;
    unsigned short tgiFxTypeData(ModelSrv::ModelPart* part) override;
    unsigned char tgiParamCode2(unsigned short index) override;

protected:
    EditFlag editFlag_;
    InsertionUnitManagementTool* units_;
    unsigned char unit_ = 0;
};

class CMA_EXPORT MultiAdInsAParam16ConvertUpdater : public MultiAdInsParam16ConvertUpdater
{
public:
    using MultiAdInsParam16ConvertUpdater::MultiAdInsParam16ConvertUpdater;
    ~MultiAdInsAParam16ConvertUpdater() override;
};

class CMA_EXPORT MultiAdInsBParam16ConvertUpdater : public MultiAdInsParam16ConvertUpdater
{
public:
    using MultiAdInsParam16ConvertUpdater::MultiAdInsParam16ConvertUpdater;
    ~MultiAdInsBParam16ConvertUpdater() override;
};

// MultiAudioInputPartParam8ConvertUpdater: an audio-input part. Records go out with the command word OR the
// audio part's index. Leaf 7 ("Insertion Switch") allots or releases an insertion unit for the A/D input
// part (audio part 0 only), tells the tone generator, and on switching on re-sends what configures the unit.
class CMA_EXPORT MultiAudioInputPartParam8ConvertUpdater : public UpdaterToSendMeassage<unsigned char, 8>
{
public:
    static constexpr unsigned short InsertionSwitchLeaf = 7;

    MultiAudioInputPartParam8ConvertUpdater(AssistantAccess* assistant, unsigned int bulkMask,
                                            MeassageSpecInterface<unsigned char>& spec, const TgTable& table,
                                            TGInterfaceBuffer* tg, SysExMessageBuffer* sysEx,
                                            const EditFlag& editFlag, InsertionUnitManagementTool* units);
    ~MultiAudioInputPartParam8ConvertUpdater() override;

    void execUpdate(ModelSrv::ModelPart* part, const unsigned char& value, unsigned short index) override;
    unsigned short tgCommandOption(ModelSrv::ModelPart* part) override;
    void execEditFlag(ModelSrv::ModelPart* part, unsigned short index) override;
    void updateToInsSwitch(ModelSrv::ModelPart* part, unsigned char value, unsigned short index);

protected:
    // Under group id 40: what configures the A/D input's unit after it switched on.
    virtual void resendInsertionSettings();

    EditFlag editFlag_;
    InsertionUnitManagementTool* units_;
    TGInterfaceBuffer switchBuffer_;
};

} // namespace CMA
