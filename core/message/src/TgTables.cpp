/*
 * Holds the constant tables that lead from a leaf number of a parameter block to a tone generator
 * code. The codes are defined first, then lists of pointers to them in which the position is the
 * leaf number, and last the TgTable objects, each joining a number, a leaf count and one list. A
 * leaf without a code has a null pointer in its list. The count in a TgTable is written by hand
 * and has to equal the size of its list. A few plain byte tables close the file; everything here
 * is constant, so there is no state to keep in step.
 */
#include "message/TgTables.h"

#include <initializer_list>

namespace TG
{

// Value-initialises the object, so all bytes of the code are zero. Each name still gets its own
// object, and the lists below refer to it by address.
#define TARNLOW_TG_DEFINE_CODE(name) const Code name{};
// Applies the macro to every name in the list, so a code added to that list gets its definition
// here without another edit. The codes with bytes of their own follow separately.
TARNLOW_TG_ZERO_CODES(TARNLOW_TG_DEFINE_CODE)
#undef TARNLOW_TG_DEFINE_CODE

const Code VS_NOMAL{{0x1F, 0x00, 0x00, 0x00}};
// Differs from the normal voice code only in the first byte, 0x2F against 0x1F. The two stand side
// by side in the voice store list.
const Code VS_DRUM{{0x2F, 0x00, 0x00, 0x00}};
// Shared by the wave and the waveform store lists, so a change of these bytes reaches both.
const Code WS_COMMAND{{0x7F, 0x00, 0x00, 0x00}};
// The only code written out here that uses all four bytes; the three before it fill just the
// first.
const Code SQ_OUTPUT_SELECT{{0x01, 0x02, 0x03, 0x04}};

} // namespace TG

namespace CMA
{

namespace tg_tables
{

// The entries of one table; leaves not placed have no code.
template <unsigned short N> struct CodeList
{
    // Every entry starts as null, which is what marks a leaf without a code. Whoever reads a list
    // has to test the pointer before following it.
    const TG::Code* codes[N] = {};

    // Codes for consecutive leaves from `first` on.
    constexpr CodeList& place(unsigned short first, std::initializer_list<const TG::Code*> run)
    {
        // Writes the run to first, first + 1 and so on: three codes placed at 8 would fill leaves
        // 8, 9 and 10. A run must end before N; in the constexpr lists below, a run that goes past
        // the end does not compile. A leaf placed twice silently keeps the later code.
        for (const TG::Code* code : run)
            codes[first++] = code;
        // Returning the list itself lets runs be chained with gaps between them. The reference is
        // to a temporary, but each auto variable below copies the list before the temporary ends.
        return *this;
    }
};

// Leaves 0 to 2, 8, 9 and 37 have a code; the other 47 of the 53 stay null. The list must keep its
// full length, because the leaf number is the index.
constexpr auto tgiSystemParam8TableCodes =
    CodeList<53>()
        .place(0, {&TG::S_MASTER_VOLUME, &TG::S_MASTER_TRANSPOSE, &TG::S_CONTROLLER_RESET})
        .place(8, {&TG::S_STEREO_L_R_OUTPUT_GAIN, &TG::S_ASSIGN_OUT_L_R_OUTPUT_GAIN})
        .place(37, {&TG::S_SUSTAIN_PEDAL_SELECT});
// The 16-bit leaves count from 0 on their own, so leaf 0 here and leaf 0 of the 8-bit list above
// are different parameters.
constexpr auto tgiSystemParam16TableCodes = CodeList<1>().place(0, {&TG::S_MASTER_TUNE});
// The leaf number is the number of semitones above C: C is 0, F sharp is 6, A is 9 and B is 11.
constexpr auto tgiSystemMicroTuningParam8TableCodes = CodeList<12>().place(
    0, {&TG::MT_NOTE_C, &TG::MT_NOTE_CS, &TG::MT_NOTE_D, &TG::MT_NOTE_DS, &TG::MT_NOTE_E, &TG::MT_NOTE_F,
        &TG::MT_NOTE_FS, &TG::MT_NOTE_G, &TG::MT_NOTE_GS, &TG::MT_NOTE_A, &TG::MT_NOTE_AS, &TG::MT_NOTE_B});
// Only leaf 1 has a code; leaf 0 and leaves 2 to 6 stay null.
constexpr auto tgiSystemSequencerParam8TableCodes = CodeList<7>().place(1, {&TG::SQ_OUTPUT_SELECT});
// Band 1 takes leaves 0 to 3 and band 2 leaves 4 to 6. Only bands 1 and 5 have a shape code, so
// leaf 7, where band 2 would have its own, is left null. Band 3 starts at 8, band 4 at 11 and band
// 5 at 14, ending with its shape at 17, the last leaf.
constexpr auto tgiMasterEqParam8TableCodes =
    CodeList<18>()
        .place(0, {&TG::ME_GAIN1, &TG::ME_FREQUENCY1, &TG::ME_Q1, &TG::ME_SHAPE1, &TG::ME_GAIN2,
                   &TG::ME_FREQUENCY2, &TG::ME_Q2})
        .place(8, {&TG::ME_GAIN3, &TG::ME_FREQUENCY3, &TG::ME_Q3, &TG::ME_GAIN4, &TG::ME_FREQUENCY4,
                   &TG::ME_Q4, &TG::ME_GAIN5, &TG::ME_FREQUENCY5, &TG::ME_Q5, &TG::ME_SHAPE5});
// The effect's on/off switch is an 8-bit leaf and so stands apart from the 16-bit list that
// follows.
constexpr auto tgiMasterEffectParam8TableCodes = CodeList<1>().place(0, {&TG::EM_MASTER_EFFECT_ON_OFF});
// All effect lists with 16-bit leaves share this layout: leaves 0 to 3 are null, leaf 4 is the
// template number and parameter n is at leaf 4 + n. Parameter 1 is therefore at 5 and parameter 16
// at 20, the last of the 21 leaves.
constexpr auto tgiMasterEffectParam16TableCodes = CodeList<21>().place(
    4, {&TG::EM_TEMPLETE_NUMBER, &TG::EM_PARAMETER1, &TG::EM_PARAMETER2, &TG::EM_PARAMETER3,
        &TG::EM_PARAMETER4, &TG::EM_PARAMETER5, &TG::EM_PARAMETER6, &TG::EM_PARAMETER7, &TG::EM_PARAMETER8,
        &TG::EM_PARAMETER9, &TG::EM_PARAMETER10, &TG::EM_PARAMETER11, &TG::EM_PARAMETER12,
        &TG::EM_PARAMETER13, &TG::EM_PARAMETER14, &TG::EM_PARAMETER15, &TG::EM_PARAMETER16});
// Same leaf layout as the master effect, but with the EA codes: equal leaf numbers in the two
// lists lead to different codes.
constexpr auto tgiEffectInsertionAParam16TableCodes = CodeList<21>().place(
    4, {&TG::EA_TEMPLETE_NUMBER, &TG::EA_PARAMETER1, &TG::EA_PARAMETER2, &TG::EA_PARAMETER3,
        &TG::EA_PARAMETER4, &TG::EA_PARAMETER5, &TG::EA_PARAMETER6, &TG::EA_PARAMETER7, &TG::EA_PARAMETER8,
        &TG::EA_PARAMETER9, &TG::EA_PARAMETER10, &TG::EA_PARAMETER11, &TG::EA_PARAMETER12,
        &TG::EA_PARAMETER13, &TG::EA_PARAMETER14, &TG::EA_PARAMETER15, &TG::EA_PARAMETER16});
// Insertion B repeats the layout of A with its own EB codes, so a leaf number means the same
// parameter position in both. A change to the layout has to be made in each list.
constexpr auto tgiEffectInsertionBParam16TableCodes = CodeList<21>().place(
    4, {&TG::EB_TEMPLETE_NUMBER, &TG::EB_PARAMETER1, &TG::EB_PARAMETER2, &TG::EB_PARAMETER3,
        &TG::EB_PARAMETER4, &TG::EB_PARAMETER5, &TG::EB_PARAMETER6, &TG::EB_PARAMETER7, &TG::EB_PARAMETER8,
        &TG::EB_PARAMETER9, &TG::EB_PARAMETER10, &TG::EB_PARAMETER11, &TG::EB_PARAMETER12,
        &TG::EB_PARAMETER13, &TG::EB_PARAMETER14, &TG::EB_PARAMETER15, &TG::EB_PARAMETER16});
// The long form with 32 parameters. The rule of 4 + n still holds, so parameter 17 is at leaf 21
// and parameter 32 at leaf 36, which is why this list needs 37 entries and not 21.
constexpr auto tgiEffectInsertionLParam16TableCodes = CodeList<37>().place(
    4, {&TG::EL_TEMPLETE_NUMBER, &TG::EL_PARAMETER1,  &TG::EL_PARAMETER2,  &TG::EL_PARAMETER3,
        &TG::EL_PARAMETER4,      &TG::EL_PARAMETER5,  &TG::EL_PARAMETER6,  &TG::EL_PARAMETER7,
        &TG::EL_PARAMETER8,      &TG::EL_PARAMETER9,  &TG::EL_PARAMETER10, &TG::EL_PARAMETER11,
        &TG::EL_PARAMETER12,     &TG::EL_PARAMETER13, &TG::EL_PARAMETER14, &TG::EL_PARAMETER15,
        &TG::EL_PARAMETER16,     &TG::EL_PARAMETER17, &TG::EL_PARAMETER18, &TG::EL_PARAMETER19,
        &TG::EL_PARAMETER20,     &TG::EL_PARAMETER21, &TG::EL_PARAMETER22, &TG::EL_PARAMETER23,
        &TG::EL_PARAMETER24,     &TG::EL_PARAMETER25, &TG::EL_PARAMETER26, &TG::EL_PARAMETER27,
        &TG::EL_PARAMETER28,     &TG::EL_PARAMETER29, &TG::EL_PARAMETER30, &TG::EL_PARAMETER31,
        &TG::EL_PARAMETER32});
// One connection type with an EI code of its own, separate from the A, B and L lists.
constexpr auto tgiEffectInsertionParam8TableCodes = CodeList<1>().place(0, {&TG::EI_INSERTION_CONNECT_TYPE});
// The voice reverb keeps the 21-leaf effect layout, so parameter 8 is at leaf 12 here as well.
constexpr auto tgiVoiceEffectReverbParam16TableCodes = CodeList<21>().place(
    4, {&TG::ER_TEMPLETE_NUMBER, &TG::ER_PARAMETER1, &TG::ER_PARAMETER2, &TG::ER_PARAMETER3,
        &TG::ER_PARAMETER4, &TG::ER_PARAMETER5, &TG::ER_PARAMETER6, &TG::ER_PARAMETER7, &TG::ER_PARAMETER8,
        &TG::ER_PARAMETER9, &TG::ER_PARAMETER10, &TG::ER_PARAMETER11, &TG::ER_PARAMETER12,
        &TG::ER_PARAMETER13, &TG::ER_PARAMETER14, &TG::ER_PARAMETER15, &TG::ER_PARAMETER16});
// Matches the reverb list leaf for leaf, with EC codes in place of ER codes.
constexpr auto tgiVoiceEffectChorusParam16TableCodes = CodeList<21>().place(
    4, {&TG::EC_TEMPLETE_NUMBER, &TG::EC_PARAMETER1, &TG::EC_PARAMETER2, &TG::EC_PARAMETER3,
        &TG::EC_PARAMETER4, &TG::EC_PARAMETER5, &TG::EC_PARAMETER6, &TG::EC_PARAMETER7, &TG::EC_PARAMETER8,
        &TG::EC_PARAMETER9, &TG::EC_PARAMETER10, &TG::EC_PARAMETER11, &TG::EC_PARAMETER12,
        &TG::EC_PARAMETER13, &TG::EC_PARAMETER14, &TG::EC_PARAMETER15, &TG::EC_PARAMETER16});
// Return and pan are 8-bit leaves and count from 0 again, so they do not clash with the null
// leaves 0 and 1 of the 16-bit reverb list.
constexpr auto tgiVoiceEffectReverbParam8TableCodes = CodeList<2>().place(0, {&TG::ER_RETURN, &TG::ER_PAN});
// Return and pan stand at the same leaves as for the reverb; the third leaf is the send from
// chorus to reverb, which has no counterpart there.
constexpr auto tgiVoiceEffectChorusParam8TableCodes =
    CodeList<3>().place(0, {&TG::EC_CHORUS_RETURN, &TG::EC_CHORUS_PAN, &TG::EC_SEND_CHORUS_TO_REVERB});
// Leaves 5 and 6 borrow the part codes MP_PAN and MP_NOTE_SHIFT; leaves 0 to 4 and 7 to 21 are
// null. From 22 on, the run has no gap and ends exactly at leaf 92. Controller set s has its
// source at 36 + 3s, followed by destination and depth, so set 1 starts at 39 and set 6 at 54.
// Step value v of the user wave is at 75 + v, so step 1 is at 76 and step 16 at 91. An entry added
// or dropped in the middle shifts every leaf after it.
constexpr auto tgiVoiceCommonParam8TableCodes = CodeList<93>()
                                                    .place(5, {&TG::MP_PAN, &TG::MP_NOTE_SHIFT})
                                                    .place(22, {&TG::VC_NUMBER_OF_ELEMENT,
                                                                &TG::VC_VOLUME,
                                                                &TG::VC_SAME_NOTE_NUMBER_KEY_ON_ASSIGN,
                                                                &TG::VC_MONO_POLY_MODE,
                                                                &TG::VC_MICRO_TUNING_SCALE,
                                                                &TG::VC_MICRO_TUNING_ROOT,
                                                                &TG::VC_PITCH_BEND_RANGE_UPPER,
                                                                &TG::VC_PITCH_BEND_RANGE_LOWER,
                                                                &TG::VC_PORTAMENTO_MODE,
                                                                &TG::VC_PORTAMENTO_SWITCH,
                                                                &TG::VC_PORTAMENTO_TIME,
                                                                &TG::VC_PORTAMENTO_TIME_MODE,
                                                                &TG::VC_LEGATO_SLOPE,
                                                                &TG::VC_REVERB_SEND,
                                                                &TG::VC_CHORUS_SEND,
                                                                &TG::VC_INS_EF_REVERB_SEND_LEVEL,
                                                                &TG::VC_INS_EF_CHORUS_SEND_LEVEL,
                                                                &TG::VC_CONTROLLER_SET1_SOURCE,
                                                                &TG::VC_CONTROLLER_SET1_DESTINATION,
                                                                &TG::VC_CONTROLLER_SET1_DEPTH,
                                                                &TG::VC_CONTROLLER_SET2_SOURCE,
                                                                &TG::VC_CONTROLLER_SET2_DESTINATION,
                                                                &TG::VC_CONTROLLER_SET2_DEPTH,
                                                                &TG::VC_CONTROLLER_SET3_SOURCE,
                                                                &TG::VC_CONTROLLER_SET3_DESTINATION,
                                                                &TG::VC_CONTROLLER_SET3_DEPTH,
                                                                &TG::VC_CONTROLLER_SET4_SOURCE,
                                                                &TG::VC_CONTROLLER_SET4_DESTINATION,
                                                                &TG::VC_CONTROLLER_SET4_DEPTH,
                                                                &TG::VC_CONTROLLER_SET5_SOURCE,
                                                                &TG::VC_CONTROLLER_SET5_DESTINATION,
                                                                &TG::VC_CONTROLLER_SET5_DEPTH,
                                                                &TG::VC_CONTROLLER_SET6_SOURCE,
                                                                &TG::VC_CONTROLLER_SET6_DESTINATION,
                                                                &TG::VC_CONTROLLER_SET6_DEPTH,
                                                                &TG::VC_LFO_PHASE,
                                                                &TG::VC_LFO_WAVE,
                                                                &TG::VC_LFO_SPEED,
                                                                &TG::VC_LFO_TEMPO_SPEED,
                                                                &TG::VC_LFO_TEMPO_SYNC,
                                                                &TG::VC_LFO_DELAY_TIME,
                                                                &TG::VC_LFO_FADE_IN_TIME,
                                                                &TG::VC_LFO_HOLD_TIME,
                                                                &TG::VC_LFO_FADE_OUT_TIME,
                                                                &TG::VC_LFO_KEY_ON_RESET,
                                                                &TG::VC_LFO_PLAY_MODE,
                                                                &TG::VC_LFO_BOX1_DESTINATION,
                                                                &TG::VC_LFO_BOX1_DEPTH,
                                                                &TG::VC_LFO_BOX2_DESTINATION,
                                                                &TG::VC_LFO_BOX2_DEPTH,
                                                                &TG::VC_LFO_BOX3_DESTINATION,
                                                                &TG::VC_LFO_BOX3_DEPTH,
                                                                &TG::VC_USER_WAVE_TOTAL_STEP,
                                                                &TG::VC_USER_WAVE_SLOPE,
                                                                &TG::VC_USER_WAVE_STEP_VALUE1,
                                                                &TG::VC_USER_WAVE_STEP_VALUE2,
                                                                &TG::VC_USER_WAVE_STEP_VALUE3,
                                                                &TG::VC_USER_WAVE_STEP_VALUE4,
                                                                &TG::VC_USER_WAVE_STEP_VALUE5,
                                                                &TG::VC_USER_WAVE_STEP_VALUE6,
                                                                &TG::VC_USER_WAVE_STEP_VALUE7,
                                                                &TG::VC_USER_WAVE_STEP_VALUE8,
                                                                &TG::VC_USER_WAVE_STEP_VALUE9,
                                                                &TG::VC_USER_WAVE_STEP_VALUE10,
                                                                &TG::VC_USER_WAVE_STEP_VALUE11,
                                                                &TG::VC_USER_WAVE_STEP_VALUE12,
                                                                &TG::VC_USER_WAVE_STEP_VALUE13,
                                                                &TG::VC_USER_WAVE_STEP_VALUE14,
                                                                &TG::VC_USER_WAVE_STEP_VALUE15,
                                                                &TG::VC_USER_WAVE_STEP_VALUE16,
                                                                &TG::VC_LFO_RANDOM_SPEED_DEPTH});
// Leaf 1 is null; from 2 on, the run has no gap and ends exactly at leaf 136. Useful marks for
// checking an edit: control box 1 is at 22, the element level at 33, the amplitude envelope starts
// at 37, coarse tune is at 60, the pitch envelope starts at 67, the filter type is at 84, the
// filter envelope starts at 92, the EQ type is at 119 and the LFO wave at 125. The entries are
// matched by position alone, so swapping two lines sends two leaves to each other's codes without
// any compile error.
constexpr auto tgiVoiceElementParam8TableCodes = CodeList<137>()
                                                     .place(0, {&TG::VE_ELEMENT_ASSIGN})
                                                     .place(2, {&TG::VE_ELEMENT_GROUP_NUMBER,
                                                                &TG::VE_RCV_NOTE_OFF,
                                                                &TG::VE_KEY_ASSIGN_MODE,
                                                                &TG::VE_ALTERNATE_GROUP,
                                                                &TG::VE_PAN,
                                                                &TG::VE_RANDOM_PAN_DEPTH,
                                                                &TG::VE_ALTERNATE_PAN_DEPTH,
                                                                &TG::VE_SCALING_PAN_DEPTH,
                                                                &TG::VE_SA_MODE,
                                                                &TG::VE_NOTE_LIMIT_LOW,
                                                                &TG::VE_NOTE_LIMIT_HIGH,
                                                                &TG::VE_VELOCITY_LIMIT_LOW,
                                                                &TG::VE_VELOCITY_LIMIT_HIGH,
                                                                &TG::VE_VELOCITY_CROSS_FADE,
                                                                &TG::VE_KEY_ON_DELAY,
                                                                &TG::VE_KEY_ON_DELAY_TEMPO_SYNC,
                                                                &TG::VE_ELEMENT_REVERB_SEND_LEVEL,
                                                                &TG::VE_ELEMENT_CHORUS_SEND_LEVEL,
                                                                &TG::VE_INSERTION_EFFECT_SWITCH,
                                                                &TG::VE_OUTPUT_SELECT,
                                                                &TG::VE_CONTROL_BOX1_SW,
                                                                &TG::VE_CONTROL_BOX2_SW,
                                                                &TG::VE_CONTROL_BOX3_SW,
                                                                &TG::VE_CONTROL_BOX4_SW,
                                                                &TG::VE_CONTROL_BOX5_SW,
                                                                &TG::VE_CONTROL_BOX6_SW,
                                                                &TG::VE_LFO_BOX1_SW,
                                                                &TG::VE_LFO_BOX2_SW,
                                                                &TG::VE_LFO_BOX3_SW,
                                                                &TG::VE_KEY_ON_DELAY_TEMPO,
                                                                &TG::VE_HALF_DAMPER_SWITCH,
                                                                &TG::VE_ELEMENT_LEVEL,
                                                                &TG::VE_LEVEL_VELOCITY_SENSITIVITY,
                                                                &TG::VE_LEVEL_VELOCITY_OFFSET,
                                                                &TG::VE_LEVEL_SENS_KEY_CURVE,
                                                                &TG::VE_AEG_ATTACK_TIME,
                                                                &TG::VE_AEG_DECAY1_TIME,
                                                                &TG::VE_AEG_DECAY2_TIME,
                                                                &TG::VE_AEG_SUSTAIN_TIME,
                                                                &TG::VE_AEG_RELEASE_TIME,
                                                                &TG::VE_AEG_INIT_LEVEL,
                                                                &TG::VE_AEG_ATTACK_LEVEL,
                                                                &TG::VE_AEG_DECAY1_LEVEL,
                                                                &TG::VE_AEG_DECAY2_LEVEL,
                                                                &TG::VE_AEG_TIME_VELOCITY_SEGMENT,
                                                                &TG::VE_AEG_TIME_VELOCITY_SENSITIVITY,
                                                                &TG::VE_AEG_TIME_KEY_FOLLOW_SENSITIVITY,
                                                                &TG::VE_AEG_TIME_KEY_FOLLOW_CENTER_NOTE,
                                                                &TG::VE_AEG_TIME_KEY_FOLLOW_ADJUSTMENT,
                                                                &TG::VE_LEVEL_SCALING_BREAK_POINT_1,
                                                                &TG::VE_LEVEL_SCALING_BREAK_POINT_2,
                                                                &TG::VE_LEVEL_SCALING_BREAK_POINT_3,
                                                                &TG::VE_LEVEL_SCALING_BREAK_POINT_4,
                                                                &TG::VE_LEVEL_SCALING_OFFSET_1,
                                                                &TG::VE_LEVEL_SCALING_OFFSET_2,
                                                                &TG::VE_LEVEL_SCALING_OFFSET_3,
                                                                &TG::VE_LEVEL_SCALING_OFFSET_4,
                                                                &TG::VE_LEVEL_KEY_FOLLOW_SENSITIVITY,
                                                                &TG::VE_COARSE_TUNE,
                                                                &TG::VE_FINE_TUNE,
                                                                &TG::VE_PITCH_VELOCITY_SENSITIVITY,
                                                                &TG::VE_RANDOM_PITCH_DEPTH,
                                                                &TG::VE_PITCH_KEY_FOLLOW_SENSITIVITY,
                                                                &TG::VE_PITCH_KEY_FOLLOW_CENTER_NOTE,
                                                                &TG::VE_PITCH_FINE_SCALING_SENSITIVITY,
                                                                &TG::VE_PEG_HOLD_TIME,
                                                                &TG::VE_PEG_ATTACK_TIME,
                                                                &TG::VE_PEG_DECAY1_TIME,
                                                                &TG::VE_PEG_DECAY2_TIME,
                                                                &TG::VE_PEG_RELEASE_TIME,
                                                                &TG::VE_PEG_HOLD_LEVEL,
                                                                &TG::VE_PEG_ATTACK_LEVEL,
                                                                &TG::VE_PEG_DECAY1_LEVEL,
                                                                &TG::VE_PEG_DECAY2_LEVEL,
                                                                &TG::VE_PEG_RELEASE_LEVEL,
                                                                &TG::VE_PEG_DEPTH,
                                                                &TG::VE_PEG_TIME_VELOCITY_SEGMENT,
                                                                &TG::VE_PEG_TIME_VELOCITY_SENSITIVITY,
                                                                &TG::VE_PEG_LEVEL_VELOCITY_SENSITIVITY,
                                                                &TG::VE_PEG_LEVEL_SENS_VELOCITY_CURVE,
                                                                &TG::VE_PEG_TIME_KEY_FOLLOW_SENSITIVITY,
                                                                &TG::VE_PEG_TIME_KEY_FOLLOW_CENTER_NOTE,
                                                                &TG::VE_FILTER_TYPE,
                                                                &TG::VE_FILTER_CUTOFF_FREQUENCY,
                                                                &TG::VE_FILTER_CUTOFF_VELOCITY_SENSITIVITY,
                                                                &TG::VE_FILTER_RESONANCE_WIDTH_BAND,
                                                                &TG::VE_FILTER_RESONANCE_VELOCITY_SENSITIVITY,
                                                                &TG::VE_HPF_CUTOFF_FREQUENCY,
                                                                &TG::VE_DISTANCE,
                                                                &TG::VE_FILTER_GAIN,
                                                                &TG::VE_FEG_HOLD_TIME,
                                                                &TG::VE_FEG_ATTACK_TIME,
                                                                &TG::VE_FEG_DECAY1_TIME,
                                                                &TG::VE_FEG_DECAY2_TIME,
                                                                &TG::VE_FEG_RELEASE_TIME,
                                                                &TG::VE_FEG_HOLD_LEVEL,
                                                                &TG::VE_FEG_ATTACK_LEVEL,
                                                                &TG::VE_FEG_DECAY1_LEVEL,
                                                                &TG::VE_FEG_DECAY2_LEVEL,
                                                                &TG::VE_FEG_RELEASE_LEVEL,
                                                                &TG::VE_FEG_DEPTH,
                                                                &TG::VE_FEG_TIME_VELOCITY_SEGMENT,
                                                                &TG::VE_FEG_TIME_VELOCITY_SENSITIVITY,
                                                                &TG::VE_FEG_LEVEL_VELOCITY_SENSITIVITY,
                                                                &TG::VE_FEG_LEVEL_VELOCITY_CURBE,
                                                                &TG::VE_FEG_TIME_KEY_FOLLOW_SENSITIVITY,
                                                                &TG::VE_FEG_TIME_KEY_FOLLOW_CENTER_NOTE,
                                                                &TG::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_1,
                                                                &TG::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_2,
                                                                &TG::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_3,
                                                                &TG::VE_FILTER_CUTOFF_SCALING_BREAK_POINT_4,
                                                                &TG::VE_FILTER_CUTOFF_SCALING_OFFSET_1,
                                                                &TG::VE_FILTER_CUTOFF_SCALING_OFFSET_2,
                                                                &TG::VE_FILTER_CUTOFF_SCALING_OFFSET_3,
                                                                &TG::VE_FILTER_CUTOFF_SCALING_OFFSET_4,
                                                                &TG::VE_FILTER_CUTOFF_KEY_FOLLOW_SENSITIVITY,
                                                                &TG::VE_HPF_CUTOFF_KEY_FOLLOW_SENSITIVITY,
                                                                &TG::VE_EQ_TYPE,
                                                                &TG::VE_EQ_RESONANCE,
                                                                &TG::VE_EQ_1_FREQUENCY,
                                                                &TG::VE_EQ_1_GAIN,
                                                                &TG::VE_EQ_2_FREQUENCY,
                                                                &TG::VE_EQ_2_GAIN,
                                                                &TG::VE_LFO_WAVE,
                                                                &TG::VE_LFO_KEY_ON_SYNC,
                                                                &TG::VE_LFO_KEY_ON_DELAY_TIME,
                                                                &TG::VE_LFO_SPEED,
                                                                &TG::VE_LFO_AMOD_DEPTH,
                                                                &TG::VE_LFO_PMOD_DEPTH,
                                                                &TG::VE_LFO_FMOD_DEPTH,
                                                                &TG::VE_LFO_FADE_IN_TIME,
                                                                &TG::VE_COMMON_LFO_PHASE_OFFSET,
                                                                &TG::VE_COMMON_LFO_BOX1_DEPTH_RATIO,
                                                                &TG::VE_COMMON_LFO_BOX2_DEPTH_RATIO,
                                                                &TG::VE_COMMON_LFO_BOX3_DEPTH_RATIO});
// No run is placed, so the one leaf has no code. The list still exists, so that its TgTable has an
// array to point at.
constexpr auto tgiVoiceElementParam16TableCodes = CodeList<1>();
// All 41 leaves are null: none of the multi common bytes has a code in this list.
constexpr auto tgiMultiCommonParam8TableCodes = CodeList<41>();
// The three leaves that together choose a voice: bank MSB, bank LSB and program, in that order.
constexpr auto tgiMultiPartVoiceTableCodes =
    CodeList<3>().place(0, {&TG::MP_BANK_SELECT_MSB, &TG::MP_BANK_SELECT_LSB, &TG::MP_PROGRAM_NUMBER});
// The gaps matter here: leaves 1, 18, 19, 27, 32 to 41 and 55 to 57 are null. Volume is at 11, pan
// at 12 and note shift at 17; the portamento switch opens the second run at 20, and the insertion
// switch ends the last one at 54. Leaf 27 and leaves 32 to 41 get their codes from the receive
// switch list below.
constexpr auto tgiMultiPartParam8TableCodes =
    CodeList<58>()
        .place(0, {&TG::MP_RECEIVE_NOTE_MESSAGE})
        .place(2, {&TG::MP_PART_MODE, &TG::MP_VELOCITY_LIMIT_LOW, &TG::MP_VELOCITY_LIMIT_HIGH,
                   &TG::MP_NOTE_LIMIT_LOW, &TG::MP_NOTE_LIMIT_HIGH, &TG::MP_PITCH_BEND_RANGE_UPPER,
                   &TG::MP_PITCH_BEND_RANGE_LOWER, &TG::MP_VELOCITY_SENSE_DEPTH,
                   &TG::MP_VELOCITY_SENSE_OFFSET, &TG::MP_VOLUME, &TG::MP_PAN, &TG::MP_DETUNE,
                   &TG::MP_REVERB_SEND, &TG::MP_CHORUS_SEND, &TG::MP_DRY_LEVEL, &TG::MP_NOTE_SHIFT})
        .place(20, {&TG::MP_PORTAMENTO_SWITCH, &TG::MP_PORTAMENTO_TIME, &TG::MP_PORTAMENTO_MODE,
                    &TG::MP_OUTPUT_SELECT, &TG::MP_RECEIVE_CONTROL_CHANGE, &TG::MP_RECEIVE_BANK_SELECT,
                    &TG::MP_RECEIVE_PROGRAM_CHANGE})
        .place(28, {&TG::MP_RECEIVE_PITCH_BEND, &TG::MP_RECEIVE_EXPRESSION, &TG::MP_RECEIVE_PAN,
                    &TG::MP_RECEIVE_SUSTAIN})
        .place(42, {&TG::MP_VOICE_PAN_ON_OFF, &TG::MP_AEG_ATTACK_TIME, &TG::MP_AEG_DECAY1_TIME,
                    &TG::MP_AEG_SUSTAIN_LEVEL, &TG::MP_AEG_RELEASE_TIME, &TG::MP_FEG_ATTACK_TIME,
                    &TG::MP_FEG_DECAY1_TIME, &TG::MP_FEG_SUSTAIN_LEVEL, &TG::MP_FEG_RELEASE_TIME,
                    &TG::MP_FEG_DEPTH, &TG::MP_FILTER_CUTOFF_FREQUENCY, &TG::MP_FILTER_RESONANCE_WIDTH,
                    &TG::MP_INSERTION_SWITCH});
// A second list over the same 58 leaf numbers as the part list above. It fills the gaps at 27 and
// 32 to 41, but leaves 28, 29 and 31 have a code in both lists: leaf 29 is expression above and
// volume here, leaf 31 sustain above and sostenuto here. A lookup for one leaf can thus give two
// codes, and the lists cannot be merged into one.
constexpr auto tgiMultiPartReceiveSwitchTableCodes =
    CodeList<58>()
        .place(27, {&TG::MP_RECEIVE_AT, &TG::MP_RECEIVE_PB, &TG::MP_RECEIVE_VOLUME})
        .place(31, {&TG::MP_RECEIVE_SOSTENUTE, &TG::MP_RECEIVE_MW, &TG::MP_RECEIVE_FC1, &TG::MP_RECEIVE_FC2,
                    &TG::MP_RECEIVE_FS, &TG::MP_RECEIVE_BC, &TG::MP_RECEIVE_RB,
                    &TG::MP_RECEIVE_ASSIGNABLE_KNOB_1, &TG::MP_RECEIVE_ASSIGNABLE_KNOB_2,
                    &TG::MP_RECEIVE_ASSIGNABLE_SWITCH_1, &TG::MP_RECEIVE_ASSIGNABLE_SWITCH_2});
// Low and high bands have a frequency and a gain; only the middle band adds a resonance, at leaf
// 4. The high band therefore starts at 5.
constexpr auto tgiMultiPartEqParam8TableCodes = CodeList<7>().place(
    0, {&TG::MP_EQ_LOW_FREQUENCY, &TG::MP_EQ_LOW_GAIN, &TG::MP_EQ_MID_FREQUENCY, &TG::MP_EQ_MID_GAIN,
        &TG::MP_EQ_MID_RESONANCE, &TG::MP_EQ_HIGH_FREQUENCY, &TG::MP_EQ_HIGH_GAIN});
// The second decay time is not in the part list above, which goes from decay 1 at leaf 44 straight
// to the sustain level at 45. It has this one-leaf list instead.
constexpr auto tgiPartPartAegDecay2TimeTableCodes = CodeList<1>().place(0, {&TG::MP_AEG_DECAY2_TIME});
// The filter envelope's twin of the list above; the part list likewise goes from decay 1 at leaf
// 48 to the sustain level at 49.
constexpr auto tgiPartPartFegDecay2TimeTableCodes = CodeList<1>().place(0, {&TG::MP_FEG_DECAY2_TIME});
// Uses the same three codes as the multi part voice list, at the same leaves. Leaves 3 to 6 are
// null, so only the bank and program bytes of this seven-leaf block have a code.
constexpr auto tgiAdditionalVoiceTableCodes =
    CodeList<7>().place(0, {&TG::MP_BANK_SELECT_MSB, &TG::MP_BANK_SELECT_LSB, &TG::MP_PROGRAM_NUMBER});
// All eight leaves have a code, with no gap. Reverb send, chorus send and dry level stand together
// at 3, 4 and 5.
constexpr auto tgiAudioInputPartParam8TableCodes = CodeList<8>().place(
    0, {&TG::MA_MODE, &TG::MA_VOLUME, &TG::MA_PAN, &TG::MA_REVERB_SEND, &TG::MA_CHORUS_SEND,
        &TG::MA_DRY_LEVEL, &TG::MA_OUTPUT_SELECT, &TG::MA_INSERTION_SWITCH});
// The mute has a list of its own and is not a ninth leaf of the audio input part above.
constexpr auto tgiAudioInPartMuteTableCodes = CodeList<1>().place(0, {&TG::AUDIO_INPUT_PART_MUTE});
// A single code, at leaf 0; the table built on it shares its first number with the two audio input
// tables.
constexpr auto tgiAudioVolumeTableCodes = CodeList<1>().place(0, {&TG::AS_AUDIO_VOLUME});
// One leaf, with a code that appears in no other list.
constexpr auto tgizNetMonitorInMuteTableCodes = CodeList<1>().place(0, {&TG::ZNET_MONITOR_IN_MUTE});
// Holds only the number that selects a pitch offset table, not the offsets themselves.
constexpr auto tgiNotePitchOffsetTableCodes = CodeList<1>().place(0, {&TG::NOTE_PITCH_OFFSET_TABLE_NUMBER});
// Leaf 1 has its own WC code for the offset table number, a different object from the one in the
// list above.
constexpr auto tgiWaveCommonParam16TableCodes =
    CodeList<2>().place(0, {&TG::WC_KEYBANK_TOTAL_COUNT, &TG::WC_NOTE_PITCH_OFFSET_TABLE_NUMBER});
// All 19 leaves have a code. The note limits are at 0 and 1, the velocity limits at 2 and 3, and
// the centre note is at 8, followed by coarse and fine tune.
constexpr auto tgiWaveKeybankParam8TableCodes = CodeList<19>().place(
    0, {&TG::WK_NOTE_LIMIT_LOW, &TG::WK_NOTE_LIMIT_HIGH, &TG::WK_VELOCITY_LIMIT_LOW,
        &TG::WK_VELOCITY_LIMIT_HIGH, &TG::WK_VOLUME, &TG::WK_PAN, &TG::WK_PROTECT, &TG::WK_PITCH_FIXED,
        &TG::WK_CENTER_NOTE, &TG::WK_TUNE_COARSE_, &TG::WK_TUNE_FINE, &TG::WK_SAMPLE_BLOCK_COUNT,
        &TG::WK_LOOP_TUNE, &TG::WK_FORMAT, &TG::WK_PLAY_MODE, &TG::WK_LOOP_FRACTION, &TG::WK_LPC_COEF,
        &TG::WK_PITCH_UP_LIMIT, &TG::WK_WXC_WAVE_LOOP});
// The three Z values fill leaves 0 to 2 and the three coefficients leaves 3 to 5, so the
// coefficient with number n is at 2 + n.
constexpr auto tgiWaveKeybankParam16TableCodes =
    CodeList<6>().place(0, {&TG::WK_WXC_Z_1, &TG::WK_WXC_Z_2, &TG::WK_WXC_Z_3, &TG::WK_WXC_COEF1,
                            &TG::WK_WXC_COEF2, &TG::WK_WXC_COEF3});
// Nine leaves but seven codes: leaves 7 and 8 stay null. The two start addresses are at 5, used
// for mono and for the left side of stereo, and at 6 for the right side.
constexpr auto tgiWaveKeybankParam32TableCodes =
    CodeList<9>().place(0, {&TG::WK_SAMPLE_RATE, &TG::WK_START_SAMPLE_POINT, &TG::WK_LOOP_START_SAMPLE_POINT,
                            &TG::WK_LOOP_END_SAMPLE_POINT, &TG::WK_SAMPLE_LENGTH,
                            &TG::WK_WAVE_START_ADDRESS_MONO_STEREO_L, &TG::WK_WAVE_START_ADDRESS_STEREO_R});
// The leaf number picks the kind of voice: 0 for normal and 1 for drum.
constexpr auto tgiVoiceStoreTableCodes = CodeList<2>().place(0, {&TG::VS_NOMAL, &TG::VS_DRUM});
// The list is the same as the waveform one below; the two tables built on them are told apart by
// their first number.
constexpr auto tgiWaveStoreTableCodes = CodeList<1>().place(0, {&TG::WS_COMMAND});
constexpr auto tgiWaveformStoreTableCodes = CodeList<1>().place(0, {&TG::WS_COMMAND});

} // namespace tg_tables

// The second value repeats the list's size because the array is passed as a bare pointer and
// carries no length. A larger count would let a reader run past the list, a smaller one would hide
// its last leaves.
const TgTable tgiSystemParam8Table{0xF0000100, 53, tg_tables::tgiSystemParam8TableCodes.codes};
// Has the same first number as the 8-bit system table, so that number alone does not identify a
// table; the codes make the difference.
const TgTable tgiSystemParam16Table{0xF0000100, 1, tg_tables::tgiSystemParam16TableCodes.codes};
// Shares 0xF0000900 with the note pitch offset table further down.
const TgTable tgiSystemMicroTuningParam8Table{0xF0000900, 12,
                                              tg_tables::tgiSystemMicroTuningParam8TableCodes.codes};
// Carries 0xF0000200, the number of the multi tables, and not the one of the other system tables.
const TgTable tgiSystemSequencerParam8Table{0xF0000200, 7,
                                            tg_tables::tgiSystemSequencerParam8TableCodes.codes};
// The number 0xF0000500 covers the master EQ, the master effect and the voice reverb and chorus
// tables, seven in all.
const TgTable tgiMasterEqParam8Table{0xF0000500, 18, tg_tables::tgiMasterEqParam8TableCodes.codes};
const TgTable tgiMasterEffectParam8Table{0xF0000500, 1, tg_tables::tgiMasterEffectParam8TableCodes.codes};
// The count of 21 includes the four null leaves in front, because a reader indexes by leaf number
// and not by the number of codes.
const TgTable tgiMasterEffectParam16Table{0xF0000500, 21, tg_tables::tgiMasterEffectParam16TableCodes.codes};
// The insertion tables A, B and L and the connection type table all carry 0xF0000600.
const TgTable tgiEffectInsertionAParam16Table{0xF0000600, 21,
                                              tg_tables::tgiEffectInsertionAParam16TableCodes.codes};
const TgTable tgiEffectInsertionBParam16Table{0xF0000600, 21,
                                              tg_tables::tgiEffectInsertionBParam16TableCodes.codes};
// The count is 37 here, against 21 for A and B. Copying an entry from one of those without
// changing it would cut off parameters 17 to 32.
const TgTable tgiEffectInsertionLParam16Table{0xF0000600, 37,
                                              tg_tables::tgiEffectInsertionLParam16TableCodes.codes};
const TgTable tgiEffectInsertionParam8Table{0xF0000600, 1,
                                            tg_tables::tgiEffectInsertionParam8TableCodes.codes};
// The voice reverb and chorus tables have the same number as the master effect, but their lists
// hold ER and EC codes.
const TgTable tgiVoiceEffectReverbParam16Table{0xF0000500, 21,
                                               tg_tables::tgiVoiceEffectReverbParam16TableCodes.codes};
const TgTable tgiVoiceEffectChorusParam16Table{0xF0000500, 21,
                                               tg_tables::tgiVoiceEffectChorusParam16TableCodes.codes};
// Its count of 2 and the chorus table's 3 differ by the send from chorus to reverb.
const TgTable tgiVoiceEffectReverbParam8Table{0xF0000500, 2,
                                              tg_tables::tgiVoiceEffectReverbParam8TableCodes.codes};
const TgTable tgiVoiceEffectChorusParam8Table{0xF0000500, 3,
                                              tg_tables::tgiVoiceEffectChorusParam8TableCodes.codes};
// The voice common and voice element tables share 0xF0000700. Both reuse leaf numbers from 0 on,
// so the caller has to pick the table before the leaf number means anything.
const TgTable tgiVoiceCommonParam8Table{0xF0000700, 93, tg_tables::tgiVoiceCommonParam8TableCodes.codes};
const TgTable tgiVoiceElementParam8Table{0xF0000700, 137, tg_tables::tgiVoiceElementParam8TableCodes.codes};
// Points at a list with no code in it, so a lookup in this table finds null for its only leaf.
const TgTable tgiVoiceElementParam16Table{0xF0000700, 1, tg_tables::tgiVoiceElementParam16TableCodes.codes};
// A table of 41 leaves without a code. Its count still covers the whole block, so a leaf number
// stays in range and simply finds null.
const TgTable tgiMultiCommonParam8Table{0xF0000200, 41, tg_tables::tgiMultiCommonParam8TableCodes.codes};
const TgTable tgiMultiPartVoiceTable{0xF0000200, 3, tg_tables::tgiMultiPartVoiceTableCodes.codes};
// Goes together with the receive switch table that follows: both have the same number and the same
// count, and a leaf such as 28 has to be looked up in each to find both of its codes.
const TgTable tgiMultiPartParam8Table{0xF0000200, 58, tg_tables::tgiMultiPartParam8TableCodes.codes};
const TgTable tgiMultiPartReceiveSwitchTable{0xF0000200, 58,
                                             tg_tables::tgiMultiPartReceiveSwitchTableCodes.codes};
const TgTable tgiMultiPartEqParam8Table{0xF0000200, 7, tg_tables::tgiMultiPartEqParam8TableCodes.codes};
// The leaf number is 0 in both decay 2 tables, not a position in the 58-leaf part block.
const TgTable tgiPartPartAegDecay2TimeTable{0xF0000200, 1,
                                            tg_tables::tgiPartPartAegDecay2TimeTableCodes.codes};
const TgTable tgiPartPartFegDecay2TimeTable{0xF0000200, 1,
                                            tg_tables::tgiPartPartFegDecay2TimeTableCodes.codes};
// The count is 7 although only the first three leaves have codes, so that the other leaf numbers
// of the block stay in range.
const TgTable tgiAdditionalVoiceTable{0xF0000200, 7, tg_tables::tgiAdditionalVoiceTableCodes.codes};
// The three audio tables share 0xF0000300. Mute and volume both use leaf 0 of their own lists,
// which in this table is the mode.
const TgTable tgiAudioInputPartParam8Table{0xF0000300, 8, tg_tables::tgiAudioInputPartParam8TableCodes.codes};
const TgTable tgiAudioInPartMuteTable{0xF0000300, 1, tg_tables::tgiAudioInPartMuteTableCodes.codes};
const TgTable tgiAudioVolumeTable{0xF0000300, 1, tg_tables::tgiAudioVolumeTableCodes.codes};
// Grouped by its number with the system tables at 0xF0000100.
const TgTable tgizNetMonitorInMuteTable{0xF0000100, 1, tg_tables::tgizNetMonitorInMuteTableCodes.codes};
const TgTable tgiNotePitchOffsetTable{0xF0000900, 1, tg_tables::tgiNotePitchOffsetTableCodes.codes};
// The four wave tables share 0xF0000800, one for the common leaves and three for the keybank
// leaves, split by width. Leaf 0 exists in each of them with a different code.
const TgTable tgiWaveCommonParam16Table{0xF0000800, 2, tg_tables::tgiWaveCommonParam16TableCodes.codes};
const TgTable tgiWaveKeybankParam8Table{0xF0000800, 19, tg_tables::tgiWaveKeybankParam8TableCodes.codes};
const TgTable tgiWaveKeybankParam16Table{0xF0000800, 6, tg_tables::tgiWaveKeybankParam16TableCodes.codes};
// The count is 9 with codes for the first seven leaves only, so a reader gets null for 7 and 8.
const TgTable tgiWaveKeybankParam32Table{0xF0000800, 9, tg_tables::tgiWaveKeybankParam32TableCodes.codes};
// The store tables leave the 0xF00000xx pattern of the tables above, each with a first number of
// its own.
const TgTable tgiVoiceStoreTable{0x01000000, 2, tg_tables::tgiVoiceStoreTableCodes.codes};
const TgTable tgiWaveStoreTable{0x02000000, 1, tg_tables::tgiWaveStoreTableCodes.codes};
// Leads to the same WS_COMMAND code as the wave store table. Only the first number separates the
// two, so it must not be made equal to 0x02000000.
const TgTable tgiWaveformStoreTable{0xF4013F06, 1, tg_tables::tgiWaveformStoreTableCodes.codes};

// Each entry equals its index, so a lookup changes nothing as long as the order stands. The index
// must stay below 8.
const unsigned char tgiEffectInsParamUnitNumber[8] = {0, 1, 2, 3, 4, 5, 6, 7};
const unsigned char tgiEffectInsSwitchUnitNumber[8] = {0, 1, 2, 3, 4, 5, 6, 7};
// Also maps 0 to 7 onto themselves, but is a separate array, so one mapping can be changed without
// touching the two above.
const unsigned char tgiMicroTuningUserScaleTable[8] = {0, 1, 2, 3, 4, 5, 6, 7};
// Has an entry for every value of an unsigned char, so such an index cannot run out of the table.
// The values never fall, rising fast at first and slowly later: index 1 gives 6, index 20 gives
// 121, index 127 gives 207 and index 255 gives 239, the highest. Neighbouring indexes can share a
// value, as 50 and 51 both give 164, so an output cannot always be traced back to one input.
const unsigned char tgiAudioVolumeValueTable[256] = {
    0,   6,   14,  33,  47,  57,  65,  72,  79,  84,  89,  93,  97,  101, 105, 108, 111, 114, 116, 119,
    121, 123, 125, 128, 130, 131, 133, 135, 137, 138, 140, 141, 143, 144, 146, 147, 148, 150, 151, 152,
    153, 154, 155, 157, 158, 159, 160, 161, 162, 163, 164, 164, 165, 166, 167, 168, 169, 170, 170, 171,
    172, 173, 173, 174, 175, 176, 176, 177, 178, 178, 179, 180, 180, 181, 182, 182, 183, 184, 184, 185,
    185, 186, 186, 187, 188, 188, 189, 189, 190, 190, 191, 191, 192, 192, 193, 193, 194, 194, 195, 195,
    196, 196, 197, 197, 197, 198, 198, 199, 199, 200, 200, 200, 201, 201, 202, 202, 203, 203, 203, 204,
    204, 204, 205, 205, 206, 206, 206, 207, 207, 207, 208, 208, 208, 209, 209, 210, 210, 210, 211, 211,
    211, 212, 212, 212, 213, 213, 213, 213, 214, 214, 214, 215, 215, 215, 216, 216, 216, 217, 217, 217,
    217, 218, 218, 218, 219, 219, 219, 219, 220, 220, 220, 220, 221, 221, 221, 222, 222, 222, 222, 223,
    223, 223, 223, 224, 224, 224, 224, 225, 225, 225, 225, 226, 226, 226, 226, 227, 227, 227, 227, 228,
    228, 228, 228, 228, 229, 229, 229, 229, 230, 230, 230, 230, 230, 231, 231, 231, 231, 232, 232, 232,
    232, 232, 233, 233, 233, 233, 233, 234, 234, 234, 234, 234, 235, 235, 235, 235, 235, 236, 236, 236,
    236, 236, 237, 237, 237, 237, 237, 238, 238, 238, 238, 238, 238, 239, 239, 239};

// The editor knows no pitch offsets of its own: every table is flat.
const unsigned char NotePitchOffsetTable[notePitchOffsetTableSum * 128] = {};

} // namespace CMA
