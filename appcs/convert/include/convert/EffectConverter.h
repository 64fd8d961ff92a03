#pragma once
// Conversion of the older family's effects (Brindle, Wendle) to this model's effect types.
//
// An older effect is chosen by a two-byte type (MSB, LSB) and carries 16 parameters in a parameter block of
// 32 bytes: parameter 1 first, each as a high byte (value >> 7) and a low byte (value & 127), read back as
// high * 128 + low. EffectConverter maps an older type to this model's nearest type and rewrites the block so
// that it fits the new type: the parameters are kept, replaced by the new type's defaults, or moved and
// converted by one of eight rules.
//
// State: every conversion carries its own state (EffectParamConv: the block being rewritten and the new
// type's 16 defaults), so conversions on several threads never see each other's block. The converter holds
// no data of its own; the type table is constant.
//
// Failures: a null pointer or an older type missing from the table answers ContRes_DoNothing and changes
// nothing; the parameter accessors ignore numbers outside 1-16 (indexes outside 0-15) and null blocks.
#include "appcs/krvappcs_export.h"

namespace CMA
{
class BlockNode;
class ChorusNode;
class EffectSpecInterfaceCore;
class MasterEffectNode;
class ReverbNode;
} // namespace CMA

namespace ContSrv
{

// The state of one parameter conversion. `block` is the 32-byte parameter block rewritten in place,
// `defaults` the new type's 16 default values, parameter 1 first. Either may be null: reads then give 0 and
// writes do nothing.
struct EffectParamConv
{
    unsigned char* block = nullptr;
    const unsigned short* defaults = nullptr;
};

// The state for a conversion of `block` with `defaults`.
KRVAPPCS_EXPORT EffectParamConv setup_EffectParamConv(unsigned char* block, const unsigned short* defaults);

// Parameters by number (1-16) on a conversion's block.
KRVAPPCS_EXPORT unsigned short GetEffectParamValue(const EffectParamConv& conv, unsigned short number);
KRVAPPCS_EXPORT void SetEffectParamValue(const EffectParamConv& conv, unsigned short number,
                                         unsigned short value);
// Sets parameter `number` to default `number`.
KRVAPPCS_EXPORT void CopyEffectParamTemplateNo1(const EffectParamConv& conv, unsigned short number);

// Parameters by index (0-15) on an explicit block.
KRVAPPCS_EXPORT unsigned short getPrmValue(const unsigned char* block, unsigned short index);
KRVAPPCS_EXPORT void setPrmValue(unsigned char* block, unsigned short index, unsigned short value);
// Writes the first 16 values of `values` into the block; ContRes_Success.
KRVAPPCS_EXPORT unsigned int setPrmValueList(unsigned char* block, const unsigned short* values);

// Value converters: an older EQ frequency index (0-60) to this model's EQ frequency index (0-136), an older
// EQ gain (dB around 64) to tenths of a dB around 180, an older Q (tenths) to this model's Q index (0-60).
KRVAPPCS_EXPORT unsigned short ConvertParam_EQ_Freq(unsigned short value);
KRVAPPCS_EXPORT unsigned short ConvertParam_EQ_Gain(unsigned short value);
KRVAPPCS_EXPORT unsigned short ConvertParam_EQ_Q(unsigned short value);

// The parameter-conversion rules. Each reads the old parameters before it writes any.
KRVAPPCS_EXPORT void ConvEffectParam_Chorus(const EffectParamConv& conv);
KRVAPPCS_EXPORT void ConvEffectParam_Pitch2_Chorus(const EffectParamConv& conv);
KRVAPPCS_EXPORT void ConvEffectParam_Band3Eq(const EffectParamConv& conv);
KRVAPPCS_EXPORT void ConvEffectParam_Band2Eq(const EffectParamConv& conv);
KRVAPPCS_EXPORT void ConvEffectParam_CompDist1(const EffectParamConv& conv);
KRVAPPCS_EXPORT void ConvEffectParam_CompDist2(const EffectParamConv& conv);
KRVAPPCS_EXPORT void ConvEffectParam_CompDistDelay1(const EffectParamConv& conv);
KRVAPPCS_EXPORT void ConvEffectParam_CompDistDelay2(const EffectParamConv& conv);

class KRVAPPCS_EXPORT EffectConverter
{
public:
    static constexpr unsigned short NumOfParameter = 16;

    // One row's outcome: this model's type and the parameter-conversion kind.
    struct ConvertionInfomation
    {
        unsigned char msb;
        unsigned char lsb;
        unsigned char kind;
    };

    // Converts the older type at *msb, *lsb and the parameter block in place for the node's effect family
    // (the node supplies the new type's defaults; its leaves are not changed). ContRes_Success, or
    // ContRes_DoNothing for a null pointer or an older type the table does not know.
    unsigned int convert(unsigned char* msb, unsigned char* lsb, unsigned char* parameters,
                         CMA::MasterEffectNode& node);
    unsigned int convert(unsigned char* msb, unsigned char* lsb, unsigned char* parameters,
                         CMA::BlockNode& node);
    unsigned int convert(unsigned char* msb, unsigned char* lsb, unsigned char* parameters,
                         CMA::ChorusNode& node);
    unsigned int convert(unsigned char* msb, unsigned char* lsb, unsigned char* parameters,
                         CMA::ReverbNode& node);

    // The first table row of the older type: ContRes_Success, or ContRes_DoNothing (info untouched).
    static unsigned int getConvertionInfomation(ConvertionInfomation& info, unsigned char msb,
                                                unsigned char lsb);
    // Writes the new type's codes.
    static unsigned int convertType(unsigned char* msb, unsigned char* lsb, const ConvertionInfomation& info);
    // Rewrites the block by kind with the new type's 16 defaults; ContRes_Success.
    static unsigned int convertParameters(unsigned char* parameters, const unsigned short* defaults,
                                          unsigned short kind);

private:
    static unsigned int convert(unsigned char* msb, unsigned char* lsb, unsigned char* parameters,
                                CMA::EffectSpecInterfaceCore& spec);
};

} // namespace ContSrv
