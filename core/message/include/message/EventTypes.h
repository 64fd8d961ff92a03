/*
 * Gives the numbers by which the core's events are told apart, and a JobReceiver keeps one of them
 * as its event type. The high hex digit groups related work, such as 0x1_ for stores, 0x2_ for
 * reflects and 0xD_ for bulks, and the low digit picks the target or variant. The values are all
 * different and none is zero. Keep it so: getSubReceiver answers the first receiver of a type, so
 * with two receivers under one number the later one would not be found.
 */
#pragma once
// Event types of the core's job events, sent to "Port_CoreModelandAssistant", and of the notices the core
// sends to the client "Port_CmaToMms".

namespace CMA
{

inline constexpr unsigned int EvtTyp_GetInfoFromSystemModel = 0x01;
inline constexpr unsigned int EvtTyp_GetInfoFromMasterModel = 0x02;
inline constexpr unsigned int EvtTyp_GetInfoFromRemoteModel = 0x03;
inline constexpr unsigned int EvtTyp_GetInfoFromMultiModel = 0x04;
inline constexpr unsigned int EvtTyp_GetInfoFromVoiceModel = 0x05;
inline constexpr unsigned int EvtTyp_GetInfoFromWaveModel = 0x06;
// The first three stores line up with the reflects 0x10 higher, but the rest do not: system 0x10
// gives 0x20, while performance store 0x13 would give 0x23, the voice reflect. Name the constant
// instead of computing it.
inline constexpr unsigned int EvtTyp_StoreOfSystem = 0x10;
inline constexpr unsigned int EvtTyp_StoreOfMaster = 0x11;
inline constexpr unsigned int EvtTyp_StoreOfRemote = 0x12;
inline constexpr unsigned int EvtTyp_JobPerformanceStore = 0x13;
inline constexpr unsigned int EvtTyp_StoreOfMix = 0x14;
inline constexpr unsigned int EvtTyp_StoreOfMixVoice = 0x15;
inline constexpr unsigned int EvtTyp_StoreOfVoice = 0x16;
inline constexpr unsigned int EvtTyp_ReflectOfSystem = 0x20;
inline constexpr unsigned int EvtTyp_ReflectOfMaster = 0x21;
inline constexpr unsigned int EvtTyp_ReflectOfRemote = 0x22;
inline constexpr unsigned int EvtTyp_ReflectOfVoice = 0x23;
inline constexpr unsigned int EvtTyp_ReflectOfPerf = 0x24;
inline constexpr unsigned int EvtTyp_ReflectOfMulti = 0x25;
inline constexpr unsigned int EvtTyp_ReflectOfMetronome = 0x26;
inline constexpr unsigned int EvtTyp_ReflectOfWaveform = 0x27;
inline constexpr unsigned int EvtTyp_ReflectOfMultiAtPreStore = 0x28;
// Each pair takes the common block on the even value and the part block on the next odd one. The
// values 0x30 to 0x3F are all taken, so a further type needs another range.
inline constexpr unsigned int EvtTyp_ReflectOfPerfCommonBlock = 0x30;
inline constexpr unsigned int EvtTyp_ReflectOfPerfPartBlock = 0x31;
inline constexpr unsigned int EvtTyp_ReflectOfMultiCommonBlock = 0x32;
inline constexpr unsigned int EvtTyp_ReflectOfMultiPartBlock = 0x33;
inline constexpr unsigned int EvtTyp_ReflectOfDemoCommonBlock = 0x34;
inline constexpr unsigned int EvtTyp_ReflectOfDemoPartBlock = 0x35;
// The three recalls and the three tries that follow keep the order multi, voice, performance, so a
// try is its recall plus 3: voice is 0x37 and 0x3A. Inserting a value between them breaks that
// spacing.
inline constexpr unsigned int EvtTyp_RecallCompareOfMulti = 0x36;
inline constexpr unsigned int EvtTyp_RecallCompareOfVoice = 0x37;
inline constexpr unsigned int EvtTyp_RecallCompareOfPerf = 0x38;
inline constexpr unsigned int EvtTyp_TryComparisonOfMulti = 0x39;
inline constexpr unsigned int EvtTyp_TryComparisonOfVoice = 0x3A;
inline constexpr unsigned int EvtTyp_TryComparisonOfPerf = 0x3B;
inline constexpr unsigned int EvtTyp_TryComparisonOfVoiceCtgrySrch = 0x3C;
inline constexpr unsigned int EvtTyp_TryComparisonOfPerfCtgrySrch = 0x3D;
inline constexpr unsigned int EvtTyp_TryComparisonOfPerfVceCtgrySrch = 0x3E;
inline constexpr unsigned int EvtTyp_TryComparisonOfMultiVceCtgrySrch = 0x3F;
inline constexpr unsigned int EvtTyp_GetProgramNumberForAppointPart = 0x40;
inline constexpr unsigned int EvtTyp_ChangeLockStateOfMasterModel = 0x41;
inline constexpr unsigned int EvtTyp_UserWaveformReload = 0x50;
inline constexpr unsigned int EvtTyp_ExecInsEffAllOff = 0x60;
inline constexpr unsigned int EvtTyp_ExecArpSwAllOff = 0x61;
inline constexpr unsigned int EvtTyp_StopAll = 0x70;
inline constexpr unsigned int EvtTyp_StopArpeggio = 0x71;
inline constexpr unsigned int EvtTyp_JobVoiceInit_Normal = 0x80;
inline constexpr unsigned int EvtTyp_JobVoiceInit_Drum = 0x81;
inline constexpr unsigned int EvtTyp_JobVoiceRecall = 0x82;
inline constexpr unsigned int EvtTyp_JobMixInit = 0x90;
inline constexpr unsigned int EvtTyp_JobMixRecall = 0x91;
inline constexpr unsigned int EvtTyp_JobMixVoiceRecall = 0x92;
inline constexpr unsigned int EvtTyp_JobMixCopy_Part = 0x93;
inline constexpr unsigned int EvtTyp_JobMixCopy_Voice = 0x94;
inline constexpr unsigned int EvtTyp_JobMixCopy_Perf = 0x95;
// Init and recall match the mix jobs 0x10 lower, but the copies do not: part copy is 0xA2 here and
// 0x93 there, because 0x92 is the mix voice recall.
inline constexpr unsigned int EvtTyp_JobPerfInit = 0xA0;
inline constexpr unsigned int EvtTyp_JobPerfRecall = 0xA1;
inline constexpr unsigned int EvtTyp_JobPerfCopy_Part = 0xA2;
inline constexpr unsigned int EvtTyp_JobPerfCopy_Voice = 0xA3;
inline constexpr unsigned int EvtTyp_JobMasterInit = 0xB0;
inline constexpr unsigned int EvtTyp_JobSystemBulk = 0xD0;
inline constexpr unsigned int EvtTyp_JobMixBulk = 0xD1;
// Normal and drum voices have separate bulk types, as they have separate init types at 0x80 and
// 0x81.
inline constexpr unsigned int EvtTyp_JobNormalVoiceBulk = 0xD2;
inline constexpr unsigned int EvtTyp_JobDrumVoiceBulk = 0xD3;
inline constexpr unsigned int EvtTyp_JobPerfBulk = 0xD4;
inline constexpr unsigned int EvtTyp_JobMasterBulk = 0xD5;
inline constexpr unsigned int EvtTyp_JobRemoteBulk = 0xD6;
inline constexpr unsigned int EvtTyp_JobAllBulk = 0xD7;

} // namespace CMA
