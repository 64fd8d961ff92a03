#include "message/TgTables.h"

#include <initializer_list>

namespace TG
{

#define TARNLOW_TG_DEFINE_CODE(name) const Code name{};
TARNLOW_TG_ZERO_CODES(TARNLOW_TG_DEFINE_CODE)
#undef TARNLOW_TG_DEFINE_CODE

const Code VS_NOMAL{{0x1F, 0x00, 0x00, 0x00}};
const Code VS_DRUM{{0x2F, 0x00, 0x00, 0x00}};
const Code WS_COMMAND{{0x7F, 0x00, 0x00, 0x00}};
const Code SQ_OUTPUT_SELECT{{0x01, 0x02, 0x03, 0x04}};

} // namespace TG

namespace CMA
{

namespace tg_tables
{

using namespace TG;

// The entries of one table; leaves not placed have no code.
template <unsigned short N> struct CodeList
{
    const Code* codes[N] = {};

    // Codes for consecutive leaves from `first` on.
    constexpr CodeList& place(unsigned short first, std::initializer_list<const Code*> run)
    {
        for (const Code* code : run)
            codes[first++] = code;
        return *this;
    }
};

constexpr auto tgiSystemParam8TableCodes =
    CodeList<53>()
        .place(0, {&S_MASTER_VOLUME, &S_MASTER_TRANSPOSE, &S_CONTROLLER_RESET})
        .place(8, {&S_STEREO_L_R_OUTPUT_GAIN, &S_ASSIGN_OUT_L_R_OUTPUT_GAIN})
        .place(37, {&S_SUSTAIN_PEDAL_SELECT});
constexpr auto tgiSystemParam16TableCodes = CodeList<1>().place(0, {&S_MASTER_TUNE});
constexpr auto tgiSystemMicroTuningParam8TableCodes =
    CodeList<12>().place(0, {&MT_NOTE_C, &MT_NOTE_CS, &MT_NOTE_D, &MT_NOTE_DS, &MT_NOTE_E, &MT_NOTE_F,
                             &MT_NOTE_FS, &MT_NOTE_G, &MT_NOTE_GS, &MT_NOTE_A, &MT_NOTE_AS, &MT_NOTE_B});
constexpr auto tgiSystemSequencerParam8TableCodes = CodeList<7>().place(1, {&SQ_OUTPUT_SELECT});
constexpr auto tgiMasterEqParam8TableCodes =
    CodeList<18>()
        .place(0, {&ME_GAIN1, &ME_FREQUENCY1, &ME_Q1, &ME_SHAPE1, &ME_GAIN2, &ME_FREQUENCY2, &ME_Q2})
        .place(8, {&ME_GAIN3, &ME_FREQUENCY3, &ME_Q3, &ME_GAIN4, &ME_FREQUENCY4, &ME_Q4, &ME_GAIN5,
                   &ME_FREQUENCY5, &ME_Q5, &ME_SHAPE5});
constexpr auto tgiMasterEffectParam8TableCodes = CodeList<1>().place(0, {&EM_MASTER_EFFECT_ON_OFF});
constexpr auto tgiMasterEffectParam16TableCodes = CodeList<21>().place(
    4, {&EM_TEMPLETE_NUMBER, &EM_PARAMETER1, &EM_PARAMETER2, &EM_PARAMETER3, &EM_PARAMETER4, &EM_PARAMETER5,
        &EM_PARAMETER6, &EM_PARAMETER7, &EM_PARAMETER8, &EM_PARAMETER9, &EM_PARAMETER10, &EM_PARAMETER11,
        &EM_PARAMETER12, &EM_PARAMETER13, &EM_PARAMETER14, &EM_PARAMETER15, &EM_PARAMETER16});
constexpr auto tgiEffectInsertionAParam16TableCodes = CodeList<21>().place(
    4, {&EA_TEMPLETE_NUMBER, &EA_PARAMETER1, &EA_PARAMETER2, &EA_PARAMETER3, &EA_PARAMETER4, &EA_PARAMETER5,
        &EA_PARAMETER6, &EA_PARAMETER7, &EA_PARAMETER8, &EA_PARAMETER9, &EA_PARAMETER10, &EA_PARAMETER11,
        &EA_PARAMETER12, &EA_PARAMETER13, &EA_PARAMETER14, &EA_PARAMETER15, &EA_PARAMETER16});
constexpr auto tgiEffectInsertionBParam16TableCodes = CodeList<21>().place(
    4, {&EB_TEMPLETE_NUMBER, &EB_PARAMETER1, &EB_PARAMETER2, &EB_PARAMETER3, &EB_PARAMETER4, &EB_PARAMETER5,
        &EB_PARAMETER6, &EB_PARAMETER7, &EB_PARAMETER8, &EB_PARAMETER9, &EB_PARAMETER10, &EB_PARAMETER11,
        &EB_PARAMETER12, &EB_PARAMETER13, &EB_PARAMETER14, &EB_PARAMETER15, &EB_PARAMETER16});
constexpr auto tgiEffectInsertionLParam16TableCodes = CodeList<37>().place(
    4,
    {&EL_TEMPLETE_NUMBER, &EL_PARAMETER1,  &EL_PARAMETER2,  &EL_PARAMETER3,  &EL_PARAMETER4,  &EL_PARAMETER5,
     &EL_PARAMETER6,      &EL_PARAMETER7,  &EL_PARAMETER8,  &EL_PARAMETER9,  &EL_PARAMETER10, &EL_PARAMETER11,
     &EL_PARAMETER12,     &EL_PARAMETER13, &EL_PARAMETER14, &EL_PARAMETER15, &EL_PARAMETER16, &EL_PARAMETER17,
     &EL_PARAMETER18,     &EL_PARAMETER19, &EL_PARAMETER20, &EL_PARAMETER21, &EL_PARAMETER22, &EL_PARAMETER23,
     &EL_PARAMETER24,     &EL_PARAMETER25, &EL_PARAMETER26, &EL_PARAMETER27, &EL_PARAMETER28, &EL_PARAMETER29,
     &EL_PARAMETER30,     &EL_PARAMETER31, &EL_PARAMETER32});
constexpr auto tgiEffectInsertionParam8TableCodes = CodeList<1>().place(0, {&EI_INSERTION_CONNECT_TYPE});
constexpr auto tgiVoiceEffectReverbParam16TableCodes = CodeList<21>().place(
    4, {&ER_TEMPLETE_NUMBER, &ER_PARAMETER1, &ER_PARAMETER2, &ER_PARAMETER3, &ER_PARAMETER4, &ER_PARAMETER5,
        &ER_PARAMETER6, &ER_PARAMETER7, &ER_PARAMETER8, &ER_PARAMETER9, &ER_PARAMETER10, &ER_PARAMETER11,
        &ER_PARAMETER12, &ER_PARAMETER13, &ER_PARAMETER14, &ER_PARAMETER15, &ER_PARAMETER16});
constexpr auto tgiVoiceEffectChorusParam16TableCodes = CodeList<21>().place(
    4, {&EC_TEMPLETE_NUMBER, &EC_PARAMETER1, &EC_PARAMETER2, &EC_PARAMETER3, &EC_PARAMETER4, &EC_PARAMETER5,
        &EC_PARAMETER6, &EC_PARAMETER7, &EC_PARAMETER8, &EC_PARAMETER9, &EC_PARAMETER10, &EC_PARAMETER11,
        &EC_PARAMETER12, &EC_PARAMETER13, &EC_PARAMETER14, &EC_PARAMETER15, &EC_PARAMETER16});
constexpr auto tgiVoiceEffectReverbParam8TableCodes = CodeList<2>().place(0, {&ER_RETURN, &ER_PAN});
constexpr auto tgiVoiceEffectChorusParam8TableCodes =
    CodeList<3>().place(0, {&EC_CHORUS_RETURN, &EC_CHORUS_PAN, &EC_SEND_CHORUS_TO_REVERB});
constexpr auto tgiVoiceCommonParam8TableCodes = CodeList<93>()
                                                    .place(5, {&MP_PAN, &MP_NOTE_SHIFT})
                                                    .place(22, {&VC_NUMBER_OF_ELEMENT,
                                                                &VC_VOLUME,
                                                                &VC_SAME_NOTE_NUMBER_KEY_ON_ASSIGN,
                                                                &VC_MONO_POLY_MODE,
                                                                &VC_MICRO_TUNING_SCALE,
                                                                &VC_MICRO_TUNING_ROOT,
                                                                &VC_PITCH_BEND_RANGE_UPPER,
                                                                &VC_PITCH_BEND_RANGE_LOWER,
                                                                &VC_PORTAMENTO_MODE,
                                                                &VC_PORTAMENTO_SWITCH,
                                                                &VC_PORTAMENTO_TIME,
                                                                &VC_PORTAMENTO_TIME_MODE,
                                                                &VC_LEGATO_SLOPE,
                                                                &VC_REVERB_SEND,
                                                                &VC_CHORUS_SEND,
                                                                &VC_INS_EF_REVERB_SEND_LEVEL,
                                                                &VC_INS_EF_CHORUS_SEND_LEVEL,
                                                                &VC_CONTROLLER_SET1_SOURCE,
                                                                &VC_CONTROLLER_SET1_DESTINATION,
                                                                &VC_CONTROLLER_SET1_DEPTH,
                                                                &VC_CONTROLLER_SET2_SOURCE,
                                                                &VC_CONTROLLER_SET2_DESTINATION,
                                                                &VC_CONTROLLER_SET2_DEPTH,
                                                                &VC_CONTROLLER_SET3_SOURCE,
                                                                &VC_CONTROLLER_SET3_DESTINATION,
                                                                &VC_CONTROLLER_SET3_DEPTH,
                                                                &VC_CONTROLLER_SET4_SOURCE,
                                                                &VC_CONTROLLER_SET4_DESTINATION,
                                                                &VC_CONTROLLER_SET4_DEPTH,
                                                                &VC_CONTROLLER_SET5_SOURCE,
                                                                &VC_CONTROLLER_SET5_DESTINATION,
                                                                &VC_CONTROLLER_SET5_DEPTH,
                                                                &VC_CONTROLLER_SET6_SOURCE,
                                                                &VC_CONTROLLER_SET6_DESTINATION,
                                                                &VC_CONTROLLER_SET6_DEPTH,
                                                                &VC_LFO_PHASE,
                                                                &VC_LFO_WAVE,
                                                                &VC_LFO_SPEED,
                                                                &VC_LFO_TEMPO_SPEED,
                                                                &VC_LFO_TEMPO_SYNC,
                                                                &VC_LFO_DELAY_TIME,
                                                                &VC_LFO_FADE_IN_TIME,
                                                                &VC_LFO_HOLD_TIME,
                                                                &VC_LFO_FADE_OUT_TIME,
                                                                &VC_LFO_KEY_ON_RESET,
                                                                &VC_LFO_PLAY_MODE,
                                                                &VC_LFO_BOX1_DESTINATION,
                                                                &VC_LFO_BOX1_DEPTH,
                                                                &VC_LFO_BOX2_DESTINATION,
                                                                &VC_LFO_BOX2_DEPTH,
                                                                &VC_LFO_BOX3_DESTINATION,
                                                                &VC_LFO_BOX3_DEPTH,
                                                                &VC_USER_WAVE_TOTAL_STEP,
                                                                &VC_USER_WAVE_SLOPE,
                                                                &VC_USER_WAVE_STEP_VALUE1,
                                                                &VC_USER_WAVE_STEP_VALUE2,
                                                                &VC_USER_WAVE_STEP_VALUE3,
                                                                &VC_USER_WAVE_STEP_VALUE4,
                                                                &VC_USER_WAVE_STEP_VALUE5,
                                                                &VC_USER_WAVE_STEP_VALUE6,
                                                                &VC_USER_WAVE_STEP_VALUE7,
                                                                &VC_USER_WAVE_STEP_VALUE8,
                                                                &VC_USER_WAVE_STEP_VALUE9,
                                                                &VC_USER_WAVE_STEP_VALUE10,
                                                                &VC_USER_WAVE_STEP_VALUE11,
                                                                &VC_USER_WAVE_STEP_VALUE12,
                                                                &VC_USER_WAVE_STEP_VALUE13,
                                                                &VC_USER_WAVE_STEP_VALUE14,
                                                                &VC_USER_WAVE_STEP_VALUE15,
                                                                &VC_USER_WAVE_STEP_VALUE16,
                                                                &VC_LFO_RANDOM_SPEED_DEPTH});
constexpr auto tgiVoiceElementParam8TableCodes = CodeList<137>()
                                                     .place(0, {&VE_ELEMENT_ASSIGN})
                                                     .place(2, {&VE_ELEMENT_GROUP_NUMBER,
                                                                &VE_RCV_NOTE_OFF,
                                                                &VE_KEY_ASSIGN_MODE,
                                                                &VE_ALTERNATE_GROUP,
                                                                &VE_PAN,
                                                                &VE_RANDOM_PAN_DEPTH,
                                                                &VE_ALTERNATE_PAN_DEPTH,
                                                                &VE_SCALING_PAN_DEPTH,
                                                                &VE_SA_MODE,
                                                                &VE_NOTE_LIMIT_LOW,
                                                                &VE_NOTE_LIMIT_HIGH,
                                                                &VE_VELOCITY_LIMIT_LOW,
                                                                &VE_VELOCITY_LIMIT_HIGH,
                                                                &VE_VELOCITY_CROSS_FADE,
                                                                &VE_KEY_ON_DELAY,
                                                                &VE_KEY_ON_DELAY_TEMPO_SYNC,
                                                                &VE_ELEMENT_REVERB_SEND_LEVEL,
                                                                &VE_ELEMENT_CHORUS_SEND_LEVEL,
                                                                &VE_INSERTION_EFFECT_SWITCH,
                                                                &VE_OUTPUT_SELECT,
                                                                &VE_CONTROL_BOX1_SW,
                                                                &VE_CONTROL_BOX2_SW,
                                                                &VE_CONTROL_BOX3_SW,
                                                                &VE_CONTROL_BOX4_SW,
                                                                &VE_CONTROL_BOX5_SW,
                                                                &VE_CONTROL_BOX6_SW,
                                                                &VE_LFO_BOX1_SW,
                                                                &VE_LFO_BOX2_SW,
                                                                &VE_LFO_BOX3_SW,
                                                                &VE_KEY_ON_DELAY_TEMPO,
                                                                &VE_HALF_DAMPER_SWITCH,
                                                                &VE_ELEMENT_LEVEL,
                                                                &VE_LEVEL_VELOCITY_SENSITIVITY,
                                                                &VE_LEVEL_VELOCITY_OFFSET,
                                                                &VE_LEVEL_SENS_KEY_CURVE,
                                                                &VE_AEG_ATTACK_TIME,
                                                                &VE_AEG_DECAY1_TIME,
                                                                &VE_AEG_DECAY2_TIME,
                                                                &VE_AEG_SUSTAIN_TIME,
                                                                &VE_AEG_RELEASE_TIME,
                                                                &VE_AEG_INIT_LEVEL,
                                                                &VE_AEG_ATTACK_LEVEL,
                                                                &VE_AEG_DECAY1_LEVEL,
                                                                &VE_AEG_DECAY2_LEVEL,
                                                                &VE_AEG_TIME_VELOCITY_SEGMENT,
                                                                &VE_AEG_TIME_VELOCITY_SENSITIVITY,
                                                                &VE_AEG_TIME_KEY_FOLLOW_SENSITIVITY,
                                                                &VE_AEG_TIME_KEY_FOLLOW_CENTER_NOTE,
                                                                &VE_AEG_TIME_KEY_FOLLOW_ADJUSTMENT,
                                                                &VE_LEVEL_SCALING_BREAK_POINT_1,
                                                                &VE_LEVEL_SCALING_BREAK_POINT_2,
                                                                &VE_LEVEL_SCALING_BREAK_POINT_3,
                                                                &VE_LEVEL_SCALING_BREAK_POINT_4,
                                                                &VE_LEVEL_SCALING_OFFSET_1,
                                                                &VE_LEVEL_SCALING_OFFSET_2,
                                                                &VE_LEVEL_SCALING_OFFSET_3,
                                                                &VE_LEVEL_SCALING_OFFSET_4,
                                                                &VE_LEVEL_KEY_FOLLOW_SENSITIVITY,
                                                                &VE_COARSE_TUNE,
                                                                &VE_FINE_TUNE,
                                                                &VE_PITCH_VELOCITY_SENSITIVITY,
                                                                &VE_RANDOM_PITCH_DEPTH,
                                                                &VE_PITCH_KEY_FOLLOW_SENSITIVITY,
                                                                &VE_PITCH_KEY_FOLLOW_CENTER_NOTE,
                                                                &VE_PITCH_FINE_SCALING_SENSITIVITY,
                                                                &VE_PEG_HOLD_TIME,
                                                                &VE_PEG_ATTACK_TIME,
                                                                &VE_PEG_DECAY1_TIME,
                                                                &VE_PEG_DECAY2_TIME,
                                                                &VE_PEG_RELEASE_TIME,
                                                                &VE_PEG_HOLD_LEVEL,
                                                                &VE_PEG_ATTACK_LEVEL,
                                                                &VE_PEG_DECAY1_LEVEL,
                                                                &VE_PEG_DECAY2_LEVEL,
                                                                &VE_PEG_RELEASE_LEVEL,
                                                                &VE_PEG_DEPTH,
                                                                &VE_PEG_TIME_VELOCITY_SEGMENT,
                                                                &VE_PEG_TIME_VELOCITY_SENSITIVITY,
                                                                &VE_PEG_LEVEL_VELOCITY_SENSITIVITY,
                                                                &VE_PEG_LEVEL_SENS_VELOCITY_CURVE,
                                                                &VE_PEG_TIME_KEY_FOLLOW_SENSITIVITY,
                                                                &VE_PEG_TIME_KEY_FOLLOW_CENTER_NOTE,
                                                                &VE_FILTER_TYPE,
                                                                &VE_FILTER_CUTOFF_FREQUENCY,
                                                                &VE_FILTER_CUTOFF_VELOCITY_SENSITIVITY,
                                                                &VE_FILTER_RESONANCE_WIDTH_BAND,
                                                                &VE_FILTER_RESONANCE_VELOCITY_SENSITIVITY,
                                                                &VE_HPF_CUTOFF_FREQUENCY,
                                                                &VE_DISTANCE,
                                                                &VE_FILTER_GAIN,
                                                                &VE_FEG_HOLD_TIME,
                                                                &VE_FEG_ATTACK_TIME,
                                                                &VE_FEG_DECAY1_TIME,
                                                                &VE_FEG_DECAY2_TIME,
                                                                &VE_FEG_RELEASE_TIME,
                                                                &VE_FEG_HOLD_LEVEL,
                                                                &VE_FEG_ATTACK_LEVEL,
                                                                &VE_FEG_DECAY1_LEVEL,
                                                                &VE_FEG_DECAY2_LEVEL,
                                                                &VE_FEG_RELEASE_LEVEL,
                                                                &VE_FEG_DEPTH,
                                                                &VE_FEG_TIME_VELOCITY_SEGMENT,
                                                                &VE_FEG_TIME_VELOCITY_SENSITIVITY,
                                                                &VE_FEG_LEVEL_VELOCITY_SENSITIVITY,
                                                                &VE_FEG_LEVEL_VELOCITY_CURBE,
                                                                &VE_FEG_TIME_KEY_FOLLOW_SENSITIVITY,
                                                                &VE_FEG_TIME_KEY_FOLLOW_CENTER_NOTE,
                                                                &VE_FILTER_CUTOFF_SCALING_BREAK_POINT_1,
                                                                &VE_FILTER_CUTOFF_SCALING_BREAK_POINT_2,
                                                                &VE_FILTER_CUTOFF_SCALING_BREAK_POINT_3,
                                                                &VE_FILTER_CUTOFF_SCALING_BREAK_POINT_4,
                                                                &VE_FILTER_CUTOFF_SCALING_OFFSET_1,
                                                                &VE_FILTER_CUTOFF_SCALING_OFFSET_2,
                                                                &VE_FILTER_CUTOFF_SCALING_OFFSET_3,
                                                                &VE_FILTER_CUTOFF_SCALING_OFFSET_4,
                                                                &VE_FILTER_CUTOFF_KEY_FOLLOW_SENSITIVITY,
                                                                &VE_HPF_CUTOFF_KEY_FOLLOW_SENSITIVITY,
                                                                &VE_EQ_TYPE,
                                                                &VE_EQ_RESONANCE,
                                                                &VE_EQ_1_FREQUENCY,
                                                                &VE_EQ_1_GAIN,
                                                                &VE_EQ_2_FREQUENCY,
                                                                &VE_EQ_2_GAIN,
                                                                &VE_LFO_WAVE,
                                                                &VE_LFO_KEY_ON_SYNC,
                                                                &VE_LFO_KEY_ON_DELAY_TIME,
                                                                &VE_LFO_SPEED,
                                                                &VE_LFO_AMOD_DEPTH,
                                                                &VE_LFO_PMOD_DEPTH,
                                                                &VE_LFO_FMOD_DEPTH,
                                                                &VE_LFO_FADE_IN_TIME,
                                                                &VE_COMMON_LFO_PHASE_OFFSET,
                                                                &VE_COMMON_LFO_BOX1_DEPTH_RATIO,
                                                                &VE_COMMON_LFO_BOX2_DEPTH_RATIO,
                                                                &VE_COMMON_LFO_BOX3_DEPTH_RATIO});
constexpr auto tgiVoiceElementParam16TableCodes = CodeList<1>();
constexpr auto tgiMultiCommonParam8TableCodes = CodeList<41>();
constexpr auto tgiMultiPartVoiceTableCodes =
    CodeList<3>().place(0, {&MP_BANK_SELECT_MSB, &MP_BANK_SELECT_LSB, &MP_PROGRAM_NUMBER});
constexpr auto tgiMultiPartParam8TableCodes =
    CodeList<58>()
        .place(0, {&MP_RECEIVE_NOTE_MESSAGE})
        .place(2, {&MP_PART_MODE, &MP_VELOCITY_LIMIT_LOW, &MP_VELOCITY_LIMIT_HIGH, &MP_NOTE_LIMIT_LOW,
                   &MP_NOTE_LIMIT_HIGH, &MP_PITCH_BEND_RANGE_UPPER, &MP_PITCH_BEND_RANGE_LOWER,
                   &MP_VELOCITY_SENSE_DEPTH, &MP_VELOCITY_SENSE_OFFSET, &MP_VOLUME, &MP_PAN, &MP_DETUNE,
                   &MP_REVERB_SEND, &MP_CHORUS_SEND, &MP_DRY_LEVEL, &MP_NOTE_SHIFT})
        .place(20, {&MP_PORTAMENTO_SWITCH, &MP_PORTAMENTO_TIME, &MP_PORTAMENTO_MODE, &MP_OUTPUT_SELECT,
                    &MP_RECEIVE_CONTROL_CHANGE, &MP_RECEIVE_BANK_SELECT, &MP_RECEIVE_PROGRAM_CHANGE})
        .place(28, {&MP_RECEIVE_PITCH_BEND, &MP_RECEIVE_EXPRESSION, &MP_RECEIVE_PAN, &MP_RECEIVE_SUSTAIN})
        .place(42, {&MP_VOICE_PAN_ON_OFF, &MP_AEG_ATTACK_TIME, &MP_AEG_DECAY1_TIME, &MP_AEG_SUSTAIN_LEVEL,
                    &MP_AEG_RELEASE_TIME, &MP_FEG_ATTACK_TIME, &MP_FEG_DECAY1_TIME, &MP_FEG_SUSTAIN_LEVEL,
                    &MP_FEG_RELEASE_TIME, &MP_FEG_DEPTH, &MP_FILTER_CUTOFF_FREQUENCY,
                    &MP_FILTER_RESONANCE_WIDTH, &MP_INSERTION_SWITCH});
constexpr auto tgiMultiPartReceiveSwitchTableCodes =
    CodeList<58>()
        .place(27, {&MP_RECEIVE_AT, &MP_RECEIVE_PB, &MP_RECEIVE_VOLUME})
        .place(31,
               {&MP_RECEIVE_SOSTENUTE, &MP_RECEIVE_MW, &MP_RECEIVE_FC1, &MP_RECEIVE_FC2, &MP_RECEIVE_FS,
                &MP_RECEIVE_BC, &MP_RECEIVE_RB, &MP_RECEIVE_ASSIGNABLE_KNOB_1, &MP_RECEIVE_ASSIGNABLE_KNOB_2,
                &MP_RECEIVE_ASSIGNABLE_SWITCH_1, &MP_RECEIVE_ASSIGNABLE_SWITCH_2});
constexpr auto tgiMultiPartEqParam8TableCodes =
    CodeList<7>().place(0, {&MP_EQ_LOW_FREQUENCY, &MP_EQ_LOW_GAIN, &MP_EQ_MID_FREQUENCY, &MP_EQ_MID_GAIN,
                            &MP_EQ_MID_RESONANCE, &MP_EQ_HIGH_FREQUENCY, &MP_EQ_HIGH_GAIN});
constexpr auto tgiPartPartAegDecay2TimeTableCodes = CodeList<1>().place(0, {&MP_AEG_DECAY2_TIME});
constexpr auto tgiPartPartFegDecay2TimeTableCodes = CodeList<1>().place(0, {&MP_FEG_DECAY2_TIME});
constexpr auto tgiAdditionalVoiceTableCodes =
    CodeList<7>().place(0, {&MP_BANK_SELECT_MSB, &MP_BANK_SELECT_LSB, &MP_PROGRAM_NUMBER});
constexpr auto tgiAudioInputPartParam8TableCodes =
    CodeList<8>().place(0, {&MA_MODE, &MA_VOLUME, &MA_PAN, &MA_REVERB_SEND, &MA_CHORUS_SEND, &MA_DRY_LEVEL,
                            &MA_OUTPUT_SELECT, &MA_INSERTION_SWITCH});
constexpr auto tgiAudioInPartMuteTableCodes = CodeList<1>().place(0, {&AUDIO_INPUT_PART_MUTE});
constexpr auto tgiAudioVolumeTableCodes = CodeList<1>().place(0, {&AS_AUDIO_VOLUME});
constexpr auto tgizNetMonitorInMuteTableCodes = CodeList<1>().place(0, {&ZNET_MONITOR_IN_MUTE});
constexpr auto tgiNotePitchOffsetTableCodes = CodeList<1>().place(0, {&NOTE_PITCH_OFFSET_TABLE_NUMBER});
constexpr auto tgiWaveCommonParam16TableCodes =
    CodeList<2>().place(0, {&WC_KEYBANK_TOTAL_COUNT, &WC_NOTE_PITCH_OFFSET_TABLE_NUMBER});
constexpr auto tgiWaveKeybankParam8TableCodes = CodeList<19>().place(
    0, {&WK_NOTE_LIMIT_LOW, &WK_NOTE_LIMIT_HIGH, &WK_VELOCITY_LIMIT_LOW, &WK_VELOCITY_LIMIT_HIGH, &WK_VOLUME,
        &WK_PAN, &WK_PROTECT, &WK_PITCH_FIXED, &WK_CENTER_NOTE, &WK_TUNE_COARSE_, &WK_TUNE_FINE,
        &WK_SAMPLE_BLOCK_COUNT, &WK_LOOP_TUNE, &WK_FORMAT, &WK_PLAY_MODE, &WK_LOOP_FRACTION, &WK_LPC_COEF,
        &WK_PITCH_UP_LIMIT, &WK_WXC_WAVE_LOOP});
constexpr auto tgiWaveKeybankParam16TableCodes = CodeList<6>().place(
    0, {&WK_WXC_Z_1, &WK_WXC_Z_2, &WK_WXC_Z_3, &WK_WXC_COEF1, &WK_WXC_COEF2, &WK_WXC_COEF3});
constexpr auto tgiWaveKeybankParam32TableCodes = CodeList<9>().place(
    0, {&WK_SAMPLE_RATE, &WK_START_SAMPLE_POINT, &WK_LOOP_START_SAMPLE_POINT, &WK_LOOP_END_SAMPLE_POINT,
        &WK_SAMPLE_LENGTH, &WK_WAVE_START_ADDRESS_MONO_STEREO_L, &WK_WAVE_START_ADDRESS_STEREO_R});
constexpr auto tgiVoiceStoreTableCodes = CodeList<2>().place(0, {&VS_NOMAL, &VS_DRUM});
constexpr auto tgiWaveStoreTableCodes = CodeList<1>().place(0, {&WS_COMMAND});
constexpr auto tgiWaveformStoreTableCodes = CodeList<1>().place(0, {&WS_COMMAND});

} // namespace tg_tables
using namespace tg_tables;

const TgTable tgiSystemParam8Table{0xF0000100, 53, tgiSystemParam8TableCodes.codes};
const TgTable tgiSystemParam16Table{0xF0000100, 1, tgiSystemParam16TableCodes.codes};
const TgTable tgiSystemMicroTuningParam8Table{0xF0000900, 12, tgiSystemMicroTuningParam8TableCodes.codes};
const TgTable tgiSystemSequencerParam8Table{0xF0000200, 7, tgiSystemSequencerParam8TableCodes.codes};
const TgTable tgiMasterEqParam8Table{0xF0000500, 18, tgiMasterEqParam8TableCodes.codes};
const TgTable tgiMasterEffectParam8Table{0xF0000500, 1, tgiMasterEffectParam8TableCodes.codes};
const TgTable tgiMasterEffectParam16Table{0xF0000500, 21, tgiMasterEffectParam16TableCodes.codes};
const TgTable tgiEffectInsertionAParam16Table{0xF0000600, 21, tgiEffectInsertionAParam16TableCodes.codes};
const TgTable tgiEffectInsertionBParam16Table{0xF0000600, 21, tgiEffectInsertionBParam16TableCodes.codes};
const TgTable tgiEffectInsertionLParam16Table{0xF0000600, 37, tgiEffectInsertionLParam16TableCodes.codes};
const TgTable tgiEffectInsertionParam8Table{0xF0000600, 1, tgiEffectInsertionParam8TableCodes.codes};
const TgTable tgiVoiceEffectReverbParam16Table{0xF0000500, 21, tgiVoiceEffectReverbParam16TableCodes.codes};
const TgTable tgiVoiceEffectChorusParam16Table{0xF0000500, 21, tgiVoiceEffectChorusParam16TableCodes.codes};
const TgTable tgiVoiceEffectReverbParam8Table{0xF0000500, 2, tgiVoiceEffectReverbParam8TableCodes.codes};
const TgTable tgiVoiceEffectChorusParam8Table{0xF0000500, 3, tgiVoiceEffectChorusParam8TableCodes.codes};
const TgTable tgiVoiceCommonParam8Table{0xF0000700, 93, tgiVoiceCommonParam8TableCodes.codes};
const TgTable tgiVoiceElementParam8Table{0xF0000700, 137, tgiVoiceElementParam8TableCodes.codes};
const TgTable tgiVoiceElementParam16Table{0xF0000700, 1, tgiVoiceElementParam16TableCodes.codes};
const TgTable tgiMultiCommonParam8Table{0xF0000200, 41, tgiMultiCommonParam8TableCodes.codes};
const TgTable tgiMultiPartVoiceTable{0xF0000200, 3, tgiMultiPartVoiceTableCodes.codes};
const TgTable tgiMultiPartParam8Table{0xF0000200, 58, tgiMultiPartParam8TableCodes.codes};
const TgTable tgiMultiPartReceiveSwitchTable{0xF0000200, 58, tgiMultiPartReceiveSwitchTableCodes.codes};
const TgTable tgiMultiPartEqParam8Table{0xF0000200, 7, tgiMultiPartEqParam8TableCodes.codes};
const TgTable tgiPartPartAegDecay2TimeTable{0xF0000200, 1, tgiPartPartAegDecay2TimeTableCodes.codes};
const TgTable tgiPartPartFegDecay2TimeTable{0xF0000200, 1, tgiPartPartFegDecay2TimeTableCodes.codes};
const TgTable tgiAdditionalVoiceTable{0xF0000200, 7, tgiAdditionalVoiceTableCodes.codes};
const TgTable tgiAudioInputPartParam8Table{0xF0000300, 8, tgiAudioInputPartParam8TableCodes.codes};
const TgTable tgiAudioInPartMuteTable{0xF0000300, 1, tgiAudioInPartMuteTableCodes.codes};
const TgTable tgiAudioVolumeTable{0xF0000300, 1, tgiAudioVolumeTableCodes.codes};
const TgTable tgizNetMonitorInMuteTable{0xF0000100, 1, tgizNetMonitorInMuteTableCodes.codes};
const TgTable tgiNotePitchOffsetTable{0xF0000900, 1, tgiNotePitchOffsetTableCodes.codes};
const TgTable tgiWaveCommonParam16Table{0xF0000800, 2, tgiWaveCommonParam16TableCodes.codes};
const TgTable tgiWaveKeybankParam8Table{0xF0000800, 19, tgiWaveKeybankParam8TableCodes.codes};
const TgTable tgiWaveKeybankParam16Table{0xF0000800, 6, tgiWaveKeybankParam16TableCodes.codes};
const TgTable tgiWaveKeybankParam32Table{0xF0000800, 9, tgiWaveKeybankParam32TableCodes.codes};
const TgTable tgiVoiceStoreTable{0x01000000, 2, tgiVoiceStoreTableCodes.codes};
const TgTable tgiWaveStoreTable{0x02000000, 1, tgiWaveStoreTableCodes.codes};
const TgTable tgiWaveformStoreTable{0xF4013F06, 1, tgiWaveformStoreTableCodes.codes};

const unsigned char tgiEffectInsParamUnitNumber[8] = {0, 1, 2, 3, 4, 5, 6, 7};
const unsigned char tgiEffectInsSwitchUnitNumber[8] = {0, 1, 2, 3, 4, 5, 6, 7};
const unsigned char tgiMicroTuningUserScaleTable[8] = {0, 1, 2, 3, 4, 5, 6, 7};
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
