// The product's named-address table: the blocks of every model of the core with their names, numbers and
// leaves, the inside values of the editor state, the marks and the voice-mode pairs.
#include "r7q/NamedAddressTable.h"

#include <QString>

#include <QSet>

#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "NodeNames.h"
#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "modelservice/ModelServiceAssistant.h"
#include "modelservice/ModelServiceIMemAPI.h"
#include "modelservice/SharedAddressTable.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"

namespace named_address_table
{

// --- parameter names of the blocks, param 1 upward ---

const char* const kSystemParam8Names[] = {"kMasterVolume",
                                          "kMasterNoteShift",
                                          "kControllerReset",
                                          "kLocalSwitch",
                                          "kBasicReceiveChannel",
                                          "kBasicTransmitChannel",
                                          "kReceiveTransmitBankSelect",
                                          "kReceiveTransmitProgramChange",
                                          "kPowerOnMode",
                                          "kRbControlNumber",
                                          "kFsAssign",
                                          "kAssign1ControlNumber",
                                          "kAssign2ControlNumber",
                                          "kBcControlNumber",
                                          "kFc1ControlNumber",
                                          "kFc2ControlNumber",
                                          "kAssignableSwitch1Assign",
                                          "kAssignableSwitch2Assign",
                                          "kDeviceNumber"};
// Position gives the parameter number, so a name put in the middle of one of these arrays
// renumbers the ones after it. Where the block is built with explicit leaf indices, that list must
// grow at the same place, because its entries are matched to the names by position too.
const char* const kSystemParam16Names[] = {"kMasterTune"};
const char* const kSystemSeqParam8Names[] = {"kMidiSync", "kMidiClockOut"};
// Both values sit on the additional model's part nodes, not in the system model. systemBlocks
// gives them leaves 8 and 7, so the first name has the higher leaf.
const char* const kSystemVoicePartParam8Names[] = {"kChangeExecute", "kChangeTrigger"};
const char* const kSystemQuickSetupNames[] = {"kName"};
// The three quick setups share these names at elements 8, 9 and 10. No indices are given for them,
// so kLocalSwitch is leaf 0 and kArpMidiOutSwitch leaf 3.
const char* const kSystemQuickSetupParam8Names[] = {"kLocalSwitch", "kMidiSync", "kMidiClockOut",
                                                    "kArpMidiOutSwitch"};
const char* const kEfBypassSwitchParam8Names[] = {"kReverb", "kChorus", "kInsertion", "kMasterEq"};
const char* const kAssignableSwitchParam8Names[] = {"kSw1", "kSw2"};
const char* const kPartSoloParam8Names[] = {"kCurrentSelectPart", "kSoloSwitch"};
const char* const kPartMuteParam8Names[] = {"kMuteSwitch"};
const char* const kSystemMicroTuningNames[] = {"kName"};
// Param 1 is C on leaf 0 and param 12 is B on leaf 11. The eight tunings share the array at
// elements 27 to 34.
const char* const kSystemMicroTuningParam8Names[] = {"kKeyC",  "kKeyCs", "kKeyD",  "kKeyDs",
                                                     "kKeyE",  "kKeyF",  "kKeyFs", "kKeyG",
                                                     "kKeyGs", "kKeyA",  "kKeyAs", "kKeyB"};
const char* const kMultiCommonNameNames[] = {"kName"};
// The position does not number these two: multiBlocks gives them the params 3 and 29 and the
// leaves 2 and 40.
const char* const kMultiCommonParam8Names[] = {"kKnobFunctionSelect", "kAnalogInsertionConnectType"};
const char* const kMultiReverbParam8Names[] = {"kReturn", "kPan"};
// kTypeIndex has to stay third in the arrays that go through Builder::effect, since that method
// takes param 3 as the type leaf. Five names come before the effect's own parameters, so
// kParameter1 is param 6 on leaf 5 and kParameter16 is param 21 on leaf 20.
const char* const kMultiReverbParam16Names[] = {
    "kTypeMsb",     "kTypeLsb",     "kTypeIndex",   "kCategoryIndex", "kTemplateNumber", "kParameter1",
    "kParameter2",  "kParameter3",  "kParameter4",  "kParameter5",    "kParameter6",     "kParameter7",
    "kParameter8",  "kParameter9",  "kParameter10", "kParameter11",   "kParameter12",    "kParameter13",
    "kParameter14", "kParameter15", "kParameter16"};
const char* const kMultiChorusParam8Names[] = {"kReturn", "kPan", "kSendToReverb"};
const char* const kMultiChorusParam16Names[] = {
    "kTypeMsb",     "kTypeLsb",     "kTypeIndex",   "kCategoryIndex", "kTemplateNumber", "kParameter1",
    "kParameter2",  "kParameter3",  "kParameter4",  "kParameter5",    "kParameter6",     "kParameter7",
    "kParameter8",  "kParameter9",  "kParameter10", "kParameter11",   "kParameter12",    "kParameter13",
    "kParameter14", "kParameter15", "kParameter16"};
// The 21 names stand for leaves 0 to 20, the same range voiceModePairs ties to the system model's
// insertion blocks. A longer array needs the bound of that loop raised as well.
const char* const kMultiInsertionBlockParam16Names[] = {
    "kTypeMsb",     "kTypeLsb",     "kTypeIndex",   "kCategoryIndex", "kTemplateNumber", "kParameter1",
    "kParameter2",  "kParameter3",  "kParameter4",  "kParameter5",    "kParameter6",     "kParameter7",
    "kParameter8",  "kParameter9",  "kParameter10", "kParameter11",   "kParameter12",    "kParameter13",
    "kParameter14", "kParameter15", "kParameter16"};
// Bands 3 and 4 have no shape, so the step from band to band is not constant: the gains of bands 1
// to 5 are params 1, 5, 9, 12 and 15. Work out a number by counting, not by multiplying.
const char* const kMultiMasterEqParam8Names[] = {
    "kEqGain1",      "kEqFrequency1", "kEqQ1",    "kEqShape1",     "kEqGain2", "kEqFrequency2",
    "kEqQ2",         "kEqShape2",     "kEqGain3", "kEqFrequency3", "kEqQ3",    "kEqGain4",
    "kEqFrequency4", "kEqQ4",         "kEqGain5", "kEqFrequency5", "kEqQ5",    "kEqShape5"};
const char* const kMultiMasterEffectParam8Names[] = {"kOnOff"};
const char* const kMultiMasterEffectParam16Names[] = {
    "kTypeMsb",     "kTypeLsb",     "kTypeIndex",   "kCategoryIndex", "kTemplateNumber", "kParameter1",
    "kParameter2",  "kParameter3",  "kParameter4",  "kParameter5",    "kParameter6",     "kParameter7",
    "kParameter8",  "kParameter9",  "kParameter10", "kParameter11",   "kParameter12",    "kParameter13",
    "kParameter14", "kParameter15", "kParameter16"};
const char* const kMultiPartVoiceNames[] = {"kBankSelectMsb", "kBankSelectLsb", "kProgramNumber"};
const char* const kMultiPartEqParam8Names[] = {"kEqLowFrequency", "kEqLowGain",      "kEqMidFrequency",
                                               "kEqMidGain",      "kEqMidResonance", "kEqHighFrequency",
                                               "kEqHighGain"};
// The 57 names run level with the leaves up to param 55 on leaf 54. Leaf 55 is left out, so
// kAssignableKnob1Value is param 56 on leaf 56. kVstPartParams and the index marks in multiBlocks
// refer to these names by number and must follow when a name is added.
const char* const kMultiPartParam8Names[] = {"kPartSwitch",
                                             "kReceiveChannel",
                                             "kPartMode",
                                             "kVelocityLimitLow",
                                             "kVelocityLimitHigh",
                                             "kNoteLimitLow",
                                             "kNoteLimitHigh",
                                             "kPitchBendRangeUpper",
                                             "kPitchBendRangeLower",
                                             "kVelocitySenseDepth",
                                             "kVelocitySenseOffset",
                                             "kVolume",
                                             "kPan",
                                             "kDetune",
                                             "kReverbSend",
                                             "kChorusSend",
                                             "kDryLevel",
                                             "kNoteShift",
                                             "kVoiceToArpTypeSwitch",
                                             "kArpTypeToVoiceSwitch",
                                             "kPortamentoSwitch",
                                             "kPortamentoTime",
                                             "kPortamentoMode",
                                             "kOutputSelect",
                                             "kReceiveControlChange",
                                             "kReceiveBankSelect",
                                             "kReceiveProgramChange",
                                             "kReceiveAt",
                                             "kReceivePb",
                                             "kReceiveVolumeExpression",
                                             "kReceivePan",
                                             "kReceiveSustainSostenute",
                                             "kReceiveMw",
                                             "kReceiveFc1",
                                             "kReceiveFc2",
                                             "kReceiveFs",
                                             "kReceiveBc",
                                             "kReceiveRb",
                                             "kReceiveAssignableKnob1",
                                             "kReceiveAssignableKnob2",
                                             "kReceiveAssignableSwitch1",
                                             "kReceiveAssignableSwitch2",
                                             "kVoicePanOnOff",
                                             "kAegAttackTime",
                                             "kAegDecayTime",
                                             "kAegSustainLevel",
                                             "kAegReleaseTime",
                                             "kFegAttackTime",
                                             "kFegDecayTime",
                                             "kFegSustainLevel",
                                             "kFegReleaseTime",
                                             "kFegDepth",
                                             "kFilterCutoffFrequency",
                                             "kFilterResonanceWidth",
                                             "kInsertionSwitch",
                                             "kAssignableKnob1Value",
                                             "kAssignableKnob2Value"};
// The last name, on leaf 7, has no partner in voice mode: voiceModePairs stops at leaf 6 for the
// audio inputs.
const char* const kMultiAudioInputPartParam8Names[] = {"kMode",         "kVolume",         "kPan",
                                                       "kReverbSend",   "kChorusSend",     "kDryLevel",
                                                       "kOutputSelect", "kInsertionSwitch"};
const char* const kArpeggioCommonParam8Names[] = {"kSwitch",
                                                  "kSynchroQuantizeValue",
                                                  "kQuantizeStrengthOffset",
                                                  "kGateTimeRateOffset",
                                                  "kVelocityRateOffset",
                                                  "kSwingOffset",
                                                  "kIndex"};
const char* const kArpeggioCommonParam16Names[] = {"kTempo"};
// The first three leaves of part 0 take part in the voice-mode pairs: the switch as partner of the
// common switch, and the two MIDI out values as partners of system leaves 26 and 27. Moving them
// means changing voiceModePairs too.
const char* const kArpeggioPartParam8Names[] = {"kSwitch",
                                                "kMidiOutSwitch",
                                                "kMidiOutChannel",
                                                "kLoop",
                                                "kHold",
                                                "kUnitMultiply",
                                                "kNoteLimitLow",
                                                "kNoteLimitHigh",
                                                "kVelocityLimitLow",
                                                "kVelocityLimitHigh",
                                                "kKeyMode",
                                                "kVelocityMode",
                                                "kChangeTiming",
                                                "kQuantizeValue",
                                                "kQuantizeStrength",
                                                "kVelocityRate",
                                                "kGateTimeRate",
                                                "kSwing",
                                                "kOctaveRange",
                                                "kOutputOctaveShift",
                                                "kAccentVelocityThreashold",
                                                "kAccentStartQuantize",
                                                "kTriggerMode",
                                                "kRandomSfx",
                                                "kRandomSfxKeyonControl",
                                                "kRandomSfxVelocityOffset",
                                                "kAssignVelocityRateOffsetSf1",
                                                "kAssignGateTimeRateOffsetSf1",
                                                "kAssignVelocityRateOffsetSf2",
                                                "kAssignGateTimeRateOffsetSf2",
                                                "kAssignVelocityRateOffsetSf3",
                                                "kAssignGateTimeRateOffsetSf3",
                                                "kAssignVelocityRateOffsetSf4",
                                                "kAssignGateTimeRateOffsetSf4",
                                                "kAssignVelocityRateOffsetSf5",
                                                "kAssignGateTimeRateOffsetSf5",
                                                "kNoteMute"};
const char* const kArpeggioPartParam16Names[] = {"kAssignTypeSf1", "kAssignTypeSf2", "kAssignTypeSf3",
                                                 "kAssignTypeSf4", "kAssignTypeSf5"};
const char* const kArpeggioCommonFlagParam8Names[] = {"kReflect", "kCounter"};
const char* const kArpeggioPartFlagParam8Names[] = {"kNext", "kHoldOffMode"};
// The name and the type are two nodes of the model with one leaf each, so both have leaf index 0.
// That is why voiceBlocks registers them one by one instead of through leaves().
const char* const kVoiceCommonNames[] = {"kName", "kType"};
// 87 names whose numbers and leaves have gaps, which voiceCommonBlock puts in. The first 16 keep
// their position as number, kNumberOfElement in position 17 becomes param 19, and the last name is
// param 89.
const char* const kVoiceCommonParam8Names[] = {"kVoiceCategory1Main",
                                               "kVoiceCategory1Sub",
                                               "kKnobFunctionSelect",
                                               "kPan",
                                               "kAegAttackTime",
                                               "kAegDecayTime",
                                               "kAegSustainLevel",
                                               "kAegReleaseTime",
                                               "kFegAttackTime",
                                               "kFegDecayTime",
                                               "kFegReleaseTime",
                                               "kFegDepth",
                                               "kCutoffFrequency",
                                               "kResonance",
                                               "kAssignableKnob1Value",
                                               "kAssignableKnob2Value",
                                               "kNumberOfElement",
                                               "kVolume",
                                               "kKeyAssignMode",
                                               "kMonoPolyMode",
                                               "kMicroTuningScale",
                                               "kMicroTuningRoot",
                                               "kPitchBendRangeUpper",
                                               "kPitchBendRangeLower",
                                               "kPortamentoMode",
                                               "kPortamentoSwitch",
                                               "kPortamentoTime",
                                               "kPortamentoTimeMode",
                                               "kLegatoSlope",
                                               "kReverbSend",
                                               "kChorusSend",
                                               "kInsEfReverbSendLevel",
                                               "kInsEfChorusSendLevel",
                                               "kControllerSet1Source",
                                               "kControllerSet1Destination",
                                               "kControllerSet1Depth",
                                               "kControllerSet2Source",
                                               "kControllerSet2Destination",
                                               "kControllerSet2Depth",
                                               "kControllerSet3Source",
                                               "kControllerSet3Destination",
                                               "kControllerSet3Depth",
                                               "kControllerSet4Source",
                                               "kControllerSet4Destination",
                                               "kControllerSet4Depth",
                                               "kControllerSet5Source",
                                               "kControllerSet5Destination",
                                               "kControllerSet5Depth",
                                               "kControllerSet6Source",
                                               "kControllerSet6Destination",
                                               "kControllerSet6Depth",
                                               "kLfoPhase",
                                               "kLfoWave",
                                               "kLfoSpeed",
                                               "kLfoTempoSpeed",
                                               "kLfoTempoSync",
                                               "kLfoDelayTime",
                                               "kLfoFadeInTime",
                                               "kLfoHoldTime",
                                               "kLfoFadeOutTime",
                                               "kLfoKeyOnReset",
                                               "kLfoPlayMode",
                                               "kLfoBox1Destination",
                                               "kLfoBox1Depth",
                                               "kLfoBox2Destination",
                                               "kLfoBox2Depth",
                                               "kLfoBox3Destination",
                                               "kLfoBox3Depth",
                                               "kUserWaveTotalStep",
                                               "kUserWaveSlope",
                                               "kUserWaveStepValue1",
                                               "kUserWaveStepValue2",
                                               "kUserWaveStepValue3",
                                               "kUserWaveStepValue4",
                                               "kUserWaveStepValue5",
                                               "kUserWaveStepValue6",
                                               "kUserWaveStepValue7",
                                               "kUserWaveStepValue8",
                                               "kUserWaveStepValue9",
                                               "kUserWaveStepValue10",
                                               "kUserWaveStepValue11",
                                               "kUserWaveStepValue12",
                                               "kUserWaveStepValue13",
                                               "kUserWaveStepValue14",
                                               "kUserWaveStepValue15",
                                               "kUserWaveStepValue16",
                                               "kLfoRandomSpeedDepth"};
const char* const kVoiceInsertionParam8Names[] = {"kConnectType"};
// This array has 32 effect parameters after the five type names, 37 params in all, against 16 in
// the insertion block arrays.
const char* const kVoiceInsertionParam16Names[] = {
    "kTypeMsb",     "kTypeLsb",     "kTypeIndex",   "kCategoryIndex", "kTemplateNumber", "kParameter1",
    "kParameter2",  "kParameter3",  "kParameter4",  "kParameter5",    "kParameter6",     "kParameter7",
    "kParameter8",  "kParameter9",  "kParameter10", "kParameter11",   "kParameter12",    "kParameter13",
    "kParameter14", "kParameter15", "kParameter16", "kParameter17",   "kParameter18",    "kParameter19",
    "kParameter20", "kParameter21", "kParameter22", "kParameter23",   "kParameter24",    "kParameter25",
    "kParameter26", "kParameter27", "kParameter28", "kParameter29",   "kParameter30",    "kParameter31",
    "kParameter32"};
const char* const kVoiceInsertionBlockParam16Names[] = {
    "kTypeMsb",     "kTypeLsb",     "kTypeIndex",   "kCategoryIndex", "kTemplateNumber", "kParameter1",
    "kParameter2",  "kParameter3",  "kParameter4",  "kParameter5",    "kParameter6",     "kParameter7",
    "kParameter8",  "kParameter9",  "kParameter10", "kParameter11",   "kParameter12",    "kParameter13",
    "kParameter14", "kParameter15", "kParameter16"};
// voiceBlocks refers to kWaveSelect, kOutputSelect and kFilterType by their numbers 2, 22 and 85.
// A name added ahead of one of them moves the number, and the marks would then land on another
// parameter.
const char* const kVoiceElementParam8Names[] = {"kElementAssign",
                                                "kWaveSelect",
                                                "kElementGroupNumber",
                                                "kReciveNoteOff",
                                                "kKeyAssignMode",
                                                "kAlternateGroup",
                                                "kPan",
                                                "kRandomPanDepth",
                                                "kAlternatePanDepth",
                                                "kScalingPanDepth",
                                                "kSaMode",
                                                "kNoteLimitLow",
                                                "kNoteLimitHigh",
                                                "kVelocityLimitLow",
                                                "kVelocityLimitHigh",
                                                "kVelocityCrossFade",
                                                "kKeyOnDelay",
                                                "kKeyOnDelayTempoSync",
                                                "kReverbSendLevel",
                                                "kChorusSendLevel",
                                                "kInsertionEffectSwitch",
                                                "kOutputSelect",
                                                "kControlBox1Sw",
                                                "kControlBox2Sw",
                                                "kControlBox3Sw",
                                                "kControlBox4Sw",
                                                "kControlBox5Sw",
                                                "kControlBox6Sw",
                                                "kLfoBox1Sw",
                                                "kLfoBox2Sw",
                                                "kLfoBox3Sw",
                                                "kKeyOnDelayTempo",
                                                "kHalfDamperSwitch",
                                                "kElementLevel",
                                                "kLevelVelocitySnesitivity",
                                                "kLevelVelocityOffset",
                                                "kLevelSensKeyCurve",
                                                "kAegAttackTime",
                                                "kAegDecay1Time",
                                                "kAegDecay2Time",
                                                "kAegSustainTime",
                                                "kAegReleaseTime",
                                                "kAegInitLevel",
                                                "kAegAttackLevel",
                                                "kAegDecay1Level",
                                                "kAegDecay2Level",
                                                "kAegTimeVelocitySegment",
                                                "kAegTimeVelocitySensitivity",
                                                "kAegTimeKeyFollowSensitivity",
                                                "kAegTimeKeyFollowCenterNote",
                                                "kAegTimeKeyFollowAdjustment",
                                                "kLevelScalingBreakPoint1",
                                                "kLevelScalingBreakPoint2",
                                                "kLevelScalingBreakPoint3",
                                                "kLevelScalingBreakPoint4",
                                                "kLevelScalingOffset1",
                                                "kLevelScalingOffset2",
                                                "kLevelScalingOffset3",
                                                "kLevelScalingOffset4",
                                                "kLevelKeyFollowSensitivity",
                                                "kCoarseTune",
                                                "kFineTune",
                                                "kPitchVelocitySensitivity",
                                                "kRandomPitchDepth",
                                                "kPitchKeyFollowSensitivity",
                                                "kPitchKeyFollowCenterNote",
                                                "kPitchFineScalingSensitivity",
                                                "kPegHoldTime",
                                                "kPegAttackTime",
                                                "kPegDecay1Time",
                                                "kPegDecay2Time",
                                                "kPegReleaseTime",
                                                "kPegHoldLevel",
                                                "kPegAttackLevel",
                                                "kPegDecay1Level",
                                                "kPegDecay2Level",
                                                "kPegReleaseLevel",
                                                "kPegDepth",
                                                "kPegTimeVelocitySegment",
                                                "kPegTimeVelocitySensitivity",
                                                "kPegLevelVelocitySensitivity",
                                                "kPegLevelSensVelocityCurve",
                                                "kPegTimeKeyFollowSensitivity",
                                                "kPegTimeKeyFollowCenterNote",
                                                "kFilterType",
                                                "kFilterCutoffFrequency",
                                                "kFilterCutoffVelocitySensitivity",
                                                "kFilterResonance",
                                                "kFilterResonanceVelocitySensitivity",
                                                "kHpfCutoffFrequency",
                                                "kDistance",
                                                "kFilterGain",
                                                "kFegHoldTime",
                                                "kFegAttackTime",
                                                "kFegDecay1Time",
                                                "kFegDecay2Time",
                                                "kFegReleaseTime",
                                                "kFegHoldLevel",
                                                "kFegAttackLevel",
                                                "kFegDecay1Level",
                                                "kFegDecay2Level",
                                                "kFegReleaseLevel",
                                                "kFegDepth",
                                                "kFegTimeVelocitySegment",
                                                "kFegTimeVelocitySensitivity",
                                                "kFegLevelVelocitySensitivity",
                                                "kFegLevelVelocityCurbe",
                                                "kFegTimeKeyFollowSensitivity",
                                                "kFegTimeKeyFollowCenterNote",
                                                "kFilterCutoffScalingBreakPoint1",
                                                "kFilterCutoffScalingBreakPoint2",
                                                "kFilterCutoffScalingBreakPoint3",
                                                "kFilterCutoffScalingBreakPoint4",
                                                "kFilterCutoffScalingOffset1",
                                                "kFilterCutoffScalingOffset2",
                                                "kFilterCutoffScalingOffset3",
                                                "kFilterCutoffScalingOffset4",
                                                "kFilterCutoffKeyFollowSensitivity",
                                                "kHpfCutoffKeyFollowSensitivity",
                                                "kEqType",
                                                "kEqResonance",
                                                "kEq1Frequency",
                                                "kEq1Gain",
                                                "kEq2Frequency",
                                                "kEq2Gain",
                                                "kLfoWave",
                                                "kLfoKeyOnSync",
                                                "kLfoKeyOnDelayTime",
                                                "kLfoSpeed",
                                                "kLfoAmodDepth",
                                                "kLfoPmodDepth",
                                                "kLfoFmodDepth",
                                                "kLfoFadeInTime",
                                                "kCommonLfoPhaseOffset",
                                                "kCommonLfoBox1DepthRatio",
                                                "kCommonLfoBox2DepthRatio",
                                                "kCommonLfoBox3DepthRatio"};
// It has a block of its own because it lies on the element's param16 node, while leaves() and
// instance() put a whole block on one node.
const char* const kVoiceElementParam16Names[] = {"kWaveNumber"};

// These are labels given to model nodes by nameNodes, not keys of the address table.
const char* const kPartName[16] = {"Part1",  "Part2",  "Part3",  "Part4",  "Part5",  "Part6",
                                   "Part7",  "Part8",  "Part9",  "Part10", "Part11", "Part12",
                                   "Part13", "Part14", "Part15", "Part16"};
// The natural notes carry a blank so that the twelve names are equally wide. getDrumKeyName adds
// one more blank before the octave, which gives "C  0" beside "C# 0".
const char* const kDrumKeyName[12] = {"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "};
// Labels exist for eight elements, while a voice can have up to kElements of them in the table;
// nameNodes leaves the later ones alone.
const char* const kElementName[8] = {"Element1", "Element2", "Element3", "Element4",
                                     "Element5", "Element6", "Element7", "Element8"};

// A part is the channel of an address, 0 to 15, except in blocks that exist once and use channel
// 0.
constexpr int kParts = 16;
// The count fills the element numbers exactly up to the next block: the param8 instances take 67
// to 139 and the param16 instances 140 to 212. With 74, instance 73 of the first block would be
// element 140, param 1, the address of the first wave number.
constexpr int kElements = 73;

// One parameter of a block: its number, its name and its leaf index.
struct Param
{
    // Numbers in an address are short because the registration calls take element, param and
    // channel as short.
    short param;
    QString name;
    // The place of the value within its node. It often equals param - 1, but nothing may rely on
    // that: system param 4 is on leaf 5.
    int index;
};

// A block: its plain name, the names of its instances ("%02d" + name) and its parameters.
struct Block
{
    QString plain;
    // Entry i is the name of instance i. An instance passed to Builder::instance or
    // Builder::effect must therefore be below the count given to block().
    std::vector<QString> instances;
    std::vector<Param> params;
};

// A block whose params count from 1 and whose leaf indices are given (param - 1 when none are).
Block block(const char* name, int instances, std::span<const char* const> names,
            std::initializer_list<int> indices = {}, std::initializer_list<int> params = {})
{
    Block b;
    b.plain = QString::fromLatin1(name);
    // Instances count from 00, so the 73 voice elements become "00kVoiceElementParam8" to
    // "72kVoiceElementParam8". A block of one instance gets a "00" name as well, but leaves() and
    // an effect() with instance -1 register the plain name alone.
    for (int i = 0; i < instances; ++i)
        b.instances.push_back(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) + b.plain);
    const std::vector<int> leafIndices(indices);
    const std::vector<int> numbers(params);
    for (std::size_t n = 0; n < names.size(); ++n)
    {
        // A list of numbers may be shorter than the names; the names past its end go by their
        // position.
        const int param = n < numbers.size() ? numbers[n] : static_cast<int>(n) + 1;
        // The fallback follows the parameter number, not the position. With the numbers 3 and 29
        // and no indices the leaves would be 2 and 28, so kMultiCommonParam8 has to name leaf 40
        // itself.
        const int index = n < leafIndices.size() ? leafIndices[n] : param - 1;
        b.params.push_back(Param{static_cast<short>(param), QString::fromLatin1(names[n]), index});
    }
    return b;
}

// How a pass over the model registers the table. Register: every leaf and name into the memory API's own
// maps. Record: the leaves and names into a shared table being made, nothing into a memory API. Bind: only
// the memory API's own parts (effect types, marks, plug-in parameters), collecting its nodes in the order
// they first appear, which is the slot order of the shared table recorded from a model of the same shape.
enum class Pass
{
    Register,
    Record,
    Bind
};

// The leaf block functions make the same calls in each pass, and the pass decides here where a
// leaf goes. They must not depend on the pass themselves, because Bind has to meet the nodes in
// the order Record met them; a node taken earlier or later would get another node's slot. One
// constructor sets the memory API and the other the recorder, so calls that need a memory API do
// nothing while a shared table is recorded.
class Builder
{
public:
    // A pass into a memory API: the product memory API for the product's own maps, else null.
    Builder(ModelServiceIMemAPI* api, Pass pass)
        : m_pass(pass), m_api(api), m_product(dynamic_cast<R7QIMemAPI*>(api))
    {
    }
    // A pass that records a shared table.
    explicit Builder(SharedAddressTable::Builder& recorder) : m_pass(Pass::Record), m_recorder(&recorder) {}

    // One leaf.
    void leaf(const QString& block, const QString& name, short element, short param, short channel,
              ModelSrv::ModelPart* node, int index)
    {
        // Bind drops the names and numbers because the shared table already holds them. What
        // differs from one memory API to the next is the node, so that is what it collects.
        switch (m_pass)
        {
        case Pass::Register:
            m_api->addAssistantMap(block, name, element, param, channel, node, index);
            break;
        case Pass::Record:
            m_recorder->addLeaf(block, name, element, param, channel, node, index);
            break;
        case Pass::Bind:
            bind(node);
            break;
        }
    }
    // A named address alone.
    void named(const QString& block, const QString& name, short element, short param)
    {
        // Bind needs no branch: an address name does not depend on a node, and the Record pass has
        // put it in the shared table.
        if (m_pass == Pass::Register)
            m_api->addNamedAddressMap(block, name, element, param);
        else if (m_pass == Pass::Record)
            m_recorder->addNamedAddress(block, name, element, param);
    }
    // An effect-type leaf: the product memory API also keeps it among its type leaves.
    void typeLeaf(const QString& block, const QString& name, short element, short param, short channel,
                  ModelSrv::ModelPart* node, int index)
    {
        // Recording treats an effect type like an ordinary leaf. Its entry among the type leaves
        // belongs to one memory API, so the Bind pass adds it for each memory API separately.
        switch (m_pass)
        {
        case Pass::Register:
            if (m_product)
                m_product->addAssistantTypeMap(block, name, element, param, channel, node, index);
            break;
        case Pass::Record:
            m_recorder->addLeaf(block, name, element, param, channel, node, index);
            break;
        case Pass::Bind:
            // The product pointer is used without a test because assistantLUT starts a Bind pass
            // only after its cast to R7QIMemAPI has succeeded. A new caller of Pass::Bind has to
            // keep to that.
            m_product->addAssistantTypeLeaf(element, param, channel, node, index);
            bind(node);
            break;
        }
    }

    // Every parameter of a block at one element and channel, on one node.
    void leaves(const Block& b, int element, int channel, ModelSrv::ModelPart* node)
    {
        // The parameters of the block share one node, so binding it once has the same effect as
        // binding it for each leaf.
        if (m_pass == Pass::Bind)
        {
            // A block without parameters records no leaf and therefore gives its node no slot.
            // Binding the node all the same would move the ones after it by one.
            if (!b.params.empty())
                bind(node);
            return;
        }
        for (const Param& p : b.params)
            leaf(b.plain, p.name, static_cast<short>(element), p.param, static_cast<short>(channel), node,
                 p.index);
    }
    // One instance of an instance block: element first + instance; instance 0 also names the plain block.
    void instance(const Block& b, int first, int instance, int channel, ModelSrv::ModelPart* node)
    {
        if (m_pass == Pass::Bind)
        {
            if (!b.params.empty())
                bind(node);
            return;
        }
        // With first 67, instance 5 is element 72 under the name "05kVoiceElementParam8".
        const auto element = static_cast<short>(first + instance);
        for (const Param& p : b.params)
        {
            leaf(b.instances[static_cast<std::size_t>(instance)], p.name, element, p.param,
                 static_cast<short>(channel), node, p.index);
            // The plain name is a second name for the address of instance 0, not a second leaf. A
            // named address has no channel, so blocks that exist per part register the same plain
            // name again for each part.
            if (instance == 0)
                named(b.plain, p.name, static_cast<short>(first), p.param);
        }
    }
    // An effect block whose param 3 is its type leaf; instance -1 for a block of one instance.
    void effect(const Block& b, int first, int instance, int channel, ModelSrv::ModelPart* node)
    {
        // An instance of -1 selects the plain block name and leaves the element at first. Instance
        // 0 gives the same element, but registers the "00" name and the plain one.
        const bool instanced = instance >= 0;
        const auto element = static_cast<short>(first + (instanced ? instance : 0));
        const QString& name = instanced ? b.instances[static_cast<std::size_t>(instance)] : b.plain;
        // Unlike leaves() and instance(), this loop also runs in a Bind pass, since the type leaf
        // has to reach the memory API. The repeated calls for the same node end at the comparison
        // with m_last.
        for (const Param& p : b.params)
        {
            // The test is on the parameter number, neither the position nor the leaf index, so an
            // effect block has to keep its type index at param 3.
            if (p.param == 3)
                typeLeaf(name, p.name, element, p.param, static_cast<short>(channel), node, p.index);
            else
                leaf(name, p.name, element, p.param, static_cast<short>(channel), node, p.index);
            if (instanced && instance == 0)
                named(b.plain, p.name, static_cast<short>(first), p.param);
        }
    }
    // An inside value has a range and a default but no model node. It is not part of the shared
    // table, so each memory API needs it registered, and a recording pass skips it.
    void inside(const char* block, const char* name, int element, int param, int channel, int minimum,
                int maximum, int defaultValue)
    {
        if (m_api)
            addInsideValMap(m_api, block, name, element, param, channel, minimum, maximum, defaultValue);
    }
    // The marks belong to the memory API and not to the shared table. They are therefore set in
    // the Bind pass as well as in the Register pass, next to the leaves they refer to.
    void indexUsed(int element, int param, int channel)
    {
        if (m_api)
            addIndexUsedMap(m_api, element, param, channel);
    }
    void forceUpdate(int element, int param, int channel)
    {
        if (m_api)
            addForceUpdateMap(m_api, element, param, channel);
    }
    // The index has to be the leaf index the same parameter has in its block; nothing here looks
    // it up. A memory API other than the product's has no such map and is passed over.
    void vst(int element, int param, int channel, ModelSrv::ModelPart* node, int index)
    {
        if (m_product)
            m_product->addVSTAssistantMap(static_cast<short>(element), static_cast<short>(param),
                                          static_cast<short>(channel), node, index);
    }
    // The multi side comes first and the voice-mode side second. The two leaf indices are
    // independent of each other and often differ.
    void pair(ModelSrv::ModelPart* multi, int multiIndex, ModelSrv::ModelPart* voice, int voiceIndex)
    {
        if (m_product)
            m_product->addVoiceModeParamMap(multi, multiIndex, voice, voiceIndex);
    }
    R7QIMemAPI* product() const { return m_product; }
    ModelServiceIMemAPI* api() const { return m_api; }
    // The nodes a bind pass met, in the order they first appeared.
    std::vector<ModelSrv::ModelPart*>& nodes() { return m_nodes; }

private:
    // Gives a node its slot at its first appearance. The additional model's part nodes come up at
    // element 4, then at 15 and again at 17, but keep the slot from element 4.
    void bind(ModelSrv::ModelPart* node)
    {
        // Neighbouring leaves mostly share a node, so this comparison saves the set lookup in the
        // common case. It is a shortcut only: m_seen alone decides whether a node is new.
        if (node == m_last)
            return;
        m_last = node;
        if (!m_seen.contains(node))
        {
            m_seen.insert(node);
            m_nodes.push_back(node);
        }
    }

    Pass m_pass;
    // Null while a shared table is recorded; the methods for marks and inside values test it.
    ModelServiceIMemAPI* m_api = nullptr;
    // The same object as m_api when that is the product memory API, otherwise null.
    R7QIMemAPI* m_product = nullptr;
    // Borrowed from the caller, so the recorder must outlive this builder. It is set for a Record
    // pass only.
    SharedAddressTable::Builder* m_recorder = nullptr;
    // The position in this vector is the slot number that the shared table uses for the node.
    // assistantLUT moves the vector out, after which the builder must not be used for binding any
    // more.
    std::vector<ModelSrv::ModelPart*> m_nodes;
    QSet<ModelSrv::ModelPart*> m_seen;
    ModelSrv::ModelPart* m_last = nullptr;
};

using R7QNodeNames::set;

// Labels the nodes of one model. The labels are no part of the shared address table, so
// assistantLUT calls this on every run that gets past its first checks, whether the leaves are
// then bound or registered.
void nameNodes(CMA::CoreModelServer& models)
{
    CMA::AdditionalParameterModel* additional = models.additional();
    CMA::MultiParameterModel* multi = models.multi();
    CMA::ArpeggioParameterModel* arpeggio = models.arpeggio();
    CMA::SystemParameterModel* system = models.system();
    set(&additional->parts, nullptr);
    set(&multi->parts, nullptr);
    set(&arpeggio->parts, nullptr);
    set(&arpeggio->partsFlag, nullptr);
    // The additional, multi, arpeggio, arpeggio flag and voice nodes of a part get the same label,
    // so part 0 is "Part1" in each of these models.
    for (unsigned short p = 0; p < kParts; ++p)
    {
        set(additional->part(p), kPartName[p]);
        set(multi->part(p), kPartName[p]);
        set(&multi->part(p)->eq, "EQ");
        set(&arpeggio->part(p), kPartName[p]);
        set(&arpeggio->partFlag(p), kPartName[p]);
        CMA::VoiceParameterModel* voice = models.voice(p);
        set(voice, kPartName[p]);
        set(&voice->common.name, "Voice Name");
        set(&voice->insertion.blocks, nullptr);
        set(voice->insertion.block(0), "Effect A");
        set(voice->insertion.block(1), "Effect B");
        set(&voice->elements, nullptr);
        // The two limits guard different things: kElementName has eight entries, and a voice may
        // have fewer elements than that. Of a voice with 73 elements, numbers 0 to 7 are labelled.
        for (unsigned short e = 0; e < 8 && e < voice->getElementSum(); ++e)
            set(voice->element(e), kElementName[e]);
    }
    set(system, "Global");
    set(&system->masterEq, "MasterEq");
    set(&system->masterEffect, "MasterEffect");
    set(&system->audioInputParts, nullptr);
    set(system->audioInputPart(0), "AD");
    set(system->audioInputPart(1), "");
    set(&system->adInsertion.blocks, nullptr);
    set(system->adInsertion.block(0), "Effect A");
    set(system->adInsertion.block(1), "Effect B");
    set(multi, "Multi");
    set(&multi->common.name, "Multi Name");
    set(&multi->audioInputParts, nullptr);
    set(multi->audioInputPart(0), "AD");
    set(multi->audioInputPart(1), "");
    set(&multi->adInsertion.blocks, nullptr);
    set(multi->adInsertion.block(0), "Effect A");
    set(multi->adInsertion.block(1), "Effect B");
    set(arpeggio, "Arpeggio");
}

// Takes elements 1 to 34. The blocks carry system names, but several of them live in the
// additional model: the change flags, the bypass switches, the assignable switches, solo and mute.
void systemBlocks(Builder& t, CMA::CoreModelServer& models)
{
    CMA::SystemParameterModel* system = models.system();
    CMA::AdditionalParameterModel* additional = models.additional();
    // The 19 indices belong to the 19 names by position and leave gaps: kLocalSwitch, param 4, is
    // on leaf 5 and kDeviceNumber, param 19, on leaf 49. Leaves 25 to 27 have no name in this
    // block, yet voiceModePairs uses them.
    t.leaves(block("kSystemParam8", 1, kSystemParam8Names,
                   {0, 1, 2, 5, 6, 7, 12, 13, 22, 28, 29, 30, 31, 32, 33, 34, 35, 36, 49}),
             1, 0, &system->system.param8);
    // Params 5 and 6 are the basic receive and transmit channels.
    t.indexUsed(1, 5, 0);
    t.indexUsed(1, 6, 0);
    t.leaves(block("kSystemParam16", 1, kSystemParam16Names), 2, 0, &system->system.param16);
    t.leaves(block("kSystemSeqParam8", 1, kSystemSeqParam8Names, {4, 5}), 3, 0, &system->sequencer.param8);
    // Leaf 8 comes before leaf 7 on purpose of the name order: kChangeExecute is param 1 and
    // kChangeTrigger param 2.
    const Block voicePart = block("kSystemVoicePartParam8", 1, kSystemVoicePartParam8Names, {8, 7});
    for (unsigned short p = 0; p < kParts; ++p)
        t.leaves(voicePart, 4, p, &additional->part(p)->param8);
    const Block quickName = block("kSystemQuickSetup", 3, kSystemQuickSetupNames);
    const Block quick = block("kSystemQuickSetupParam8", 3, kSystemQuickSetupParam8Names);
    // The names take elements 5 to 7 and the values 8 to 10, with no room between them. A fourth
    // setup would put its name on element 8, which is the first setup's values.
    for (unsigned short i = 0; i < 3; ++i)
    {
        t.instance(quickName, 5, i, 0, &system->quickSetup(i)->name);
        t.instance(quick, 8, i, 0, &system->quickSetup(i)->param8);
    }
    t.leaves(block("kEfBypassSwitchParam8", 1, kEfBypassSwitchParam8Names), 14, 0,
             &additional->bypass.param8);
    // The same part node was registered at element 4 with leaves 8 and 7 and comes back at element
    // 17 with leaf 3. Several blocks may share a node as long as they use different leaves.
    const Block switches = block("kAssignableSwitchParam8", 1, kAssignableSwitchParam8Names, {5, 6});
    for (unsigned short p = 0; p < kParts; ++p)
    {
        t.leaves(switches, 15, p, &additional->part(p)->param8);
        // The plug-in entries repeat the address and the leaves 5 and 6 from the block above. If
        // the block's indices change, these two have to change with it.
        t.vst(15, 1, p, &additional->part(p)->param8, 5);
        t.vst(15, 2, p, &additional->part(p)->param8, 6);
    }
    // The selected part and the solo switch are one value each for the whole instrument, on leaves
    // 0 and 3 of the common node, while mute below is one value per part.
    t.leaves(block("kPartSoloParam8", 1, kPartSoloParam8Names, {0, 3}), 16, 0, &additional->common.param8);
    const Block mute = block("kPartMuteParam8", 1, kPartMuteParam8Names, {3});
    for (unsigned short p = 0; p < kParts; ++p)
        t.leaves(mute, 17, p, &additional->part(p)->param8);
    const Block tuningName = block("kSystemMicroTuning", 8, kSystemMicroTuningNames);
    const Block tuning = block("kSystemMicroTuningParam8", 8, kSystemMicroTuningParam8Names);
    // The tuning names fill elements 19 to 26 and the key values 27 to 34, so the first tuning is
    // at 19 and 27 and the last at 26 and 34.
    for (unsigned short i = 0; i < 8; ++i)
    {
        t.instance(tuningName, 19, i, 0, &system->microTuning(i)->name);
        t.instance(tuning, 27, i, 0, &system->microTuning(i)->param8);
    }
}

// The multi part's parameters the plug-in sees.
constexpr int kVstPartParams[] = {12, 13, 15, 16, 44, 45, 46, 47, 53, 54, 56, 57};

// Takes elements 37 to 51. Values of the whole multi are on channel 0; the part blocks use the
// part as channel, and the audio input block uses the number of the input.
void multiBlocks(Builder& t, CMA::CoreModelServer& models)
{
    CMA::MultiParameterModel* multi = models.multi();
    t.leaves(block("kMultiCommonName", 1, kMultiCommonNameNames), 37, 0, &multi->common.name);
    // Here both lists are needed: kKnobFunctionSelect is param 3 on leaf 2 and
    // kAnalogInsertionConnectType is param 29 on leaf 40.
    t.leaves(block("kMultiCommonParam8", 1, kMultiCommonParam8Names, {2, 40}, {3, 29}), 38, 0,
             &multi->common.param8);
    t.leaves(block("kMultiReverbParam8", 1, kMultiReverbParam8Names), 39, 0, &multi->reverb.param8);
    // The reverb exists once, so instance -1 keeps the plain name and element 40, while its param
    // 3 still goes in as a type leaf.
    t.effect(block("kMultiReverbParam16", 1, kMultiReverbParam16Names), 40, -1, 0, &multi->reverb.param16);
    t.leaves(block("kMultiChorusParam8", 1, kMultiChorusParam8Names), 41, 0, &multi->chorus.param8);
    t.effect(block("kMultiChorusParam16", 1, kMultiChorusParam16Names), 42, -1, 0, &multi->chorus.param16);
    // The two insertion blocks take elements 43 and 44, directly before the master EQ at 45, so a
    // third instance would share its element.
    const Block insertion = block("kMultiInsertionBlockParam16", 2, kMultiInsertionBlockParam16Names);
    for (unsigned short i = 0; i < 2; ++i)
        t.effect(insertion, 43, i, 0, &multi->adInsertion.block(i)->param16);
    t.leaves(block("kMultiMasterEqParam8", 1, kMultiMasterEqParam8Names), 45, 0, &multi->masterEq.param8);
    t.leaves(block("kMultiMasterEffectParam8", 1, kMultiMasterEffectParam8Names), 46, 0,
             &multi->masterEffect.param8);
    t.effect(block("kMultiMasterEffectParam16", 1, kMultiMasterEffectParam16Names), 47, -1, 0,
             &multi->masterEffect.param16);

    const Block partVoice = block("kMultiPartVoice", 1, kMultiPartVoiceNames);
    const Block partEq = block("kMultiPartEqParam8", 1, kMultiPartEqParam8Names);
    // The leaves of the part block are worked out once here, because both the block and the
    // plug-in entries further down need them.
    std::vector<int> partIndices;
    for (int i = 0; i < 55; ++i)
        partIndices.push_back(i);
    // After 0 to 54 the list goes on with 56 and 57, leaving out leaf 55. It then has 57 entries,
    // one for each name of the part block.
    partIndices.push_back(56);
    partIndices.push_back(57);
    Block part = block("kMultiPartParam8", 1, kMultiPartParam8Names);
    // Each parameter needs an entry in partIndices, so a name added to kMultiPartParam8Names needs
    // another index above.
    for (std::size_t n = 0; n < part.params.size(); ++n)
        part.params[n].index = partIndices[n];
    for (unsigned short p = 0; p < kParts; ++p)
    {
        CMA::MultiParameterModel::PartNode* node = multi->part(p);
        t.leaves(partVoice, 48, p, &node->voice);
        // Bank MSB, bank LSB and program number are marked together, for each part.
        for (int param = 1; param <= 3; ++param)
            t.forceUpdate(48, param, p);
        t.leaves(partEq, 49, p, &node->eq.param8);
        t.leaves(part, 50, p, &node->param8);
        // Params 2 and 24 are kReceiveChannel and kOutputSelect.
        t.indexUsed(50, 2, p);
        t.indexUsed(50, 24, p);
        // The leaf comes from partIndices and not from param - 1. For param 56 the entry at
        // position 55 is leaf 56, whereas param - 1 would give leaf 55, which the table leaves
        // out.
        for (int param : kVstPartParams)
            t.vst(50, param, p, &node->param8, partIndices[static_cast<std::size_t>(param - 1)]);
    }
    const Block input = block("kMultiAudioInputPartParam8", 1, kMultiAudioInputPartParam8Names);
    // The two inputs differ in the channel, not in the element: both are at element 51, on
    // channels 0 and 1. Param 7 is their output select.
    for (unsigned short i = 0; i < 2; ++i)
    {
        t.leaves(input, 51, i, &multi->audioInputPart(i)->param8);
        t.indexUsed(51, 7, i);
    }
}

// Takes elements 54 to 59. The common values and their flags are on channel 0, the part values and
// part flags on the channel of the part.
void arpeggioBlocks(Builder& t, CMA::CoreModelServer& models)
{
    CMA::ArpeggioParameterModel* arpeggio = models.arpeggio();
    t.leaves(block("kArpeggioCommonParam8", 1, kArpeggioCommonParam8Names), 54, 0, &arpeggio->common.param8);
    t.leaves(block("kArpeggioCommonParam16", 1, kArpeggioCommonParam16Names), 55, 0,
             &arpeggio->common.param16);
    const Block part8 = block("kArpeggioPartParam8", 1, kArpeggioPartParam8Names);
    const Block part16 = block("kArpeggioPartParam16", 1, kArpeggioPartParam16Names);
    for (unsigned short p = 0; p < kParts; ++p)
    {
        t.leaves(part8, 56, p, &arpeggio->part(p).param8);
        t.leaves(part16, 57, p, &arpeggio->part(p).param16);
        // These are the five assign types, the whole of the param16 block of a part.
        for (int param = 1; param <= 5; ++param)
            t.forceUpdate(57, param, p);
    }
    t.leaves(block("kArpeggioCommonFlagParam8", 1, kArpeggioCommonFlagParam8Names), 58, 0,
             &arpeggio->commonFlag.param8);
    const Block flags = block("kArpeggioPartFlagParam8", 1, kArpeggioPartFlagParam8Names);
    for (unsigned short p = 0; p < kParts; ++p)
        t.leaves(flags, 59, p, &arpeggio->partFlag(p).param8);
}

// The voice common params: 1 to 16, then 19 to 89.
Block voiceCommonBlock()
{
    // block() first numbers the names from 1 with leaf param - 1; the loop below replaces both
    // values for each of them.
    Block b = block("kVoiceCommonParam8", 1, kVoiceCommonParam8Names);
    for (std::size_t n = 0; n < b.params.size(); ++n)
    {
        // Params 17 and 18 are left out. Position 15 gives param 16, position 16 gives param 19
        // and position 86 gives param 89.
        const short param = static_cast<short>(n < 16 ? n + 1 : n + 3);
        int index = 0;
        // The steps are chosen by the new parameter number, not by the position. Param 2 is on
        // leaf 1, param 3 on leaf 4, param 4 on leaf 5, param 5 on leaf 7, param 16 on leaf 18 and
        // param 19 on leaf 22. The leaves in between, such as 6 and 19 to 21, get no name here.
        if (param <= 2)
            index = param - 1;
        else if (param <= 4)
            index = param + 1;
        else if (param <= 16)
            index = param + 2;
        else
            index = param + 3;
        b.params[n].param = param;
        b.params[n].index = index;
    }
    return b;
}

// The controller sets' sources and destinations of the voice common block.
bool voiceCommonIndexUsed(int param)
{
    // Params 36 to 53 are six sets of source, destination and depth. The excluded numbers 38, 41,
    // 44, 47, 50 and 53 are the depths, which leaves twelve. Params 65, 67 and 69 are the
    // destinations of the three LFO boxes; the depths at 66 and 68 lie between them.
    return (param >= 36 && param <= 53 && param != 38 && param != 41 && param != 44 && param != 47 &&
            param != 50 && param != 53) ||
           param == 65 || param == 67 || param == 69;
}

// Takes elements 61 to 212, with the part as channel. How many leaves a part gets depends on the
// number of elements its voice has, which is why tableShape records that number.
void voiceBlocks(Builder& t, CMA::CoreModelServer& models)
{
    const Block common = block("kVoiceCommon", 1, kVoiceCommonNames, {0, 0});
    const Block common8 = voiceCommonBlock();
    const Block insertion8 = block("kVoiceInsertionParam8", 1, kVoiceInsertionParam8Names);
    const Block insertion16 = block("kVoiceInsertionParam16", 1, kVoiceInsertionParam16Names);
    const Block blocks = block("kVoiceInsertionBlockParam16", 2, kVoiceInsertionBlockParam16Names);
    // The blocks are built once, ahead of the loop, and used for the sixteen parts. This one alone
    // holds 73 instance names and 137 parameters.
    const Block element8 = block("kVoiceElementParam8", kElements, kVoiceElementParam8Names);
    const Block element16 = block("kVoiceElementParam16", kElements, kVoiceElementParam16Names);
    for (unsigned short p = 0; p < kParts; ++p)
    {
        CMA::VoiceParameterModel* voice = models.voice(p);
        // Name and type are on separate nodes, so each is registered as a leaf of its own with
        // index 0. The parameter names come from the block; its numbers and indices are written
        // out again here and have to match it.
        t.leaf(common.plain, common.params[0].name, 61, 1, static_cast<short>(p), &voice->common.name, 0);
        t.leaf(common.plain, common.params[1].name, 61, 2, static_cast<short>(p), &voice->common.type, 0);
        t.leaves(common8, 62, p, &voice->common.param8);
        // The test runs on the finished block, so it sees the renumbered params and not the
        // positions.
        for (const Param& param : common8.params)
        {
            if (voiceCommonIndexUsed(param.param))
                t.indexUsed(62, param.param, p);
        }
        t.leaves(insertion8, 63, p, &voice->insertion.param8);
        t.effect(insertion16, 64, -1, p, &voice->insertion.param16);
        for (unsigned short i = 0; i < 2; ++i)
            t.effect(blocks, 65, i, p, &voice->insertion.block(i)->param16);
        // A voice with eight elements gives elements 67 to 74 and nothing above; one with 73 goes
        // up to 139. The limit kElements keeps the instance within the names of the block and
        // below element 140.
        for (unsigned short e = 0; e < kElements && e < voice->getElementSum(); ++e)
        {
            CMA::VoiceParameterModel::ElementNode* element = voice->element(e);
            t.instance(element8, 67, e, p, &element->param8);
            // Here the element has to be added by hand, since indexUsed() takes a finished address
            // and not an instance. Params 22 and 85 are the output select and the filter type.
            t.indexUsed(67 + e, 22, p);
            t.indexUsed(67 + e, 85, p);
        }
        // A second loop keeps the param16 leaves after the param8 leaves of the whole voice. The
        // order is free as such, but Record and Bind must both go through it in the same way.
        for (unsigned short e = 0; e < kElements && e < voice->getElementSum(); ++e)
            t.instance(element16, 140, e, p, &voice->element(e)->param16);
        // Only the first element is marked here: its wave select at element 67 and its wave number
        // at element 140.
        t.forceUpdate(67, 2, p);
        t.forceUpdate(140, 1, p);
    }
}

void insideValues(Builder& t)
{
    // The calls below hand the memory API on directly instead of going through the builder's own
    // tests, so a builder without one has to leave here.
    if (!t.api())
        return;
    // The meters of the two blocks are at elements 214 and 215. They go through the instance form
    // and so get the names "00kMultiInsertionBlockMeter" and "01kMultiInsertionBlockMeter", plus
    // the plain name for the first.
    for (int i = 0; i < 2; ++i)
        addInsideValMapEx(t.api(), "kMultiInsertionBlockMeter", "kLevelMeter", 214, 1, i, 0, 0, 65535, 0);
    t.inside("kMultiMasterEffectMeter", "kLevelMeter", 216, 1, 0, 0, 65535, 0);
    // The block selects the element, 217 or 218, and the part selects the channel.
    for (int i = 0; i < 2; ++i)
        for (int part = 0; part < kParts; ++part)
            addInsideValMapEx(t.api(), "kVoiceInsertionBlockMeter", "kLevelMeter", 217, 1, i, part, 0, 65535,
                              0);
    t.inside("kEditFlag", "kAll", 219, 1, 0, 0, 1, 0);
    t.inside("kEditFlag", "kGlobal", 219, 2, 0, 0, 1, 0);
    t.inside("kEditFlag", "kMulti", 219, 3, 0, 0, 1, 0);
    // The voice flag is the one edit flag held per part; the others use channel 0.
    for (int part = 0; part < kParts; ++part)
        t.inside("kEditFlag", "kVoice", 219, 4, part, 0, 1, 0);
    t.inside("kEditFlag", "kVST", 219, 5, 0, 0, 1, 0);
    // Refers to the kVST edit flag registered just above, so the three numbers have to stay the
    // same as in that call.
    if (t.product())
        t.product()->addVSTInsideValMap(219, 5, 0);
    // The values the editor preferences 6, 7, 5 and 13 mirror (element 140, params 9 to 12, channel 0): any
    // integer, 0 until set.
    constexpr const char* kMirrored[4] = {"kPreference6", "kPreference7", "kPreference5", "kPreference13"};
    // Element 140 is also the first element's kVoiceElementParam16 block, which uses only param 1.
    // Params 9 to 12 are therefore free, but that block must not grow to nine names.
    for (int i = 0; i < 4; ++i)
        t.inside("kEditorPreference", kMirrored[i], 140, 9 + i, 0, std::numeric_limits<int>::min(),
                 std::numeric_limits<int>::max(), 0);
    struct State
    {
        const char* name;
        // The largest valid value, not a count. The minimum is 0 for each state.
        int maximum;
        int defaultValue;
    };
    // The position in this table fixes the address: row i is param i + 1 of element 220, so
    // kOnline is param 4. New states go to the end, and as param 15 is taken by kVoiceChange they
    // need a different number from there on.
    constexpr State states[14] = {{"kMode", 6, 5},
                                  {"kModeOnHardwareSide", 6, 5},
                                  {"kMultiNumber", 127, 0},
                                  {"kOnline", 2, 0},
                                  {"kTempoInternalExternal", 1, 0},
                                  {"kSelectTab", 1, 0},
                                  {"kSelectPartBar", 1, 1},
                                  {"kSelectAudioInputPartBar", 1, 1},
                                  {"kSelectPart", 15, 0},
                                  {"kSelectAudioInputPart", 1, 0},
                                  {"kSelectElement", 72, 0},
                                  {"kInitialized", 1, 0},
                                  {"kSelectQuickSetup", 3, 0},
                                  {"kMicroTuningNumber", 7, 0}};
    for (int i = 0; i < 14; ++i)
        t.inside("kEditorState", states[i].name, 220, i + 1, 0, 0, states[i].maximum, states[i].defaultValue);
    for (int part = 0; part < kParts; ++part)
        t.inside("kEditorState", "kVoiceChange", 220, 15, part, 0, 1, 0);
    // Params 11 and 14 are rows 10 and 13 of the table, kSelectElement and kMicroTuningNumber.
    // Their maxima 72 and 7 are the last values the two name functions answer with a text.
    addInsideValNameMap(t.api(), 220, 11, &getDrumKeyName);
    addInsideValNameMap(t.api(), 220, 14, &getMicroTuningNumberName);
    addParamNameMap(t.api(), 220, 11, "Drum Key");
    addParamNameMap(t.api(), 220, 14, "Micro Tuning Number");
}

// Ties multi leaves to the leaves that stand for them in voice mode. On the multi side the part
// values are those of part 0; on the other side are voice 0, the system model, the additional
// model and, for the arpeggio switch, the arpeggio part itself.
void voiceModePairs(Builder& t, CMA::CoreModelServer& models)
{
    CMA::MultiParameterModel* multi = models.multi();
    CMA::SystemParameterModel* system = models.system();
    CMA::VoiceParameterModel* voice = models.voice(0);
    CMA::ArpeggioParameterModel* arpeggio = models.arpeggio();
    // Multi leaf 40 is the connect type, param 29. Its partner, system leaf 25, is not named in
    // the kSystemParam8 block, so the pair has to go by leaf index.
    t.pair(&multi->common.param8, 40, &system->system.param8, 25);
    // Both sides are kKnobFunctionSelect, on leaf 2 in the multi and leaf 4 in the voice.
    t.pair(&multi->common.param8, 2, &voice->common.param8, 4);
    // Both sides have the same layout, so the index is the same. The range 0 to 20 covers the five
    // type values and the 16 effect parameters.
    for (unsigned short b = 0; b < 2; ++b)
        for (int i = 0; i <= 20; ++i)
            t.pair(&multi->adInsertion.block(b)->param16, i, &system->adInsertion.block(b)->param16, i);
    for (int i = 0; i <= 17; ++i)
        t.pair(&multi->masterEq.param8, i, &system->masterEq.param8, i);
    t.pair(&multi->masterEffect.param8, 0, &system->masterEffect.param8, 0);
    for (int i = 0; i <= 20; ++i)
        t.pair(&multi->masterEffect.param16, i, &system->masterEffect.param16, i);
    for (int i = 0; i <= 2; ++i)
        t.pair(&multi->part(0)->voice, i, &models.additional()->voice.param8, i);
    // These two lists are read side by side, so an entry added to one needs its partner at the
    // same position in the other. They hold leaf indices and not parameter numbers: part leaf 11
    // is kVolume, param 12, and its partner, voice leaf 23, is kVolume, param 20.
    constexpr int partLeaves[23] = {2,  11, 12, 14, 15, 17, 7,  8,  20, 21, 22, 43,
                                    44, 45, 46, 47, 48, 50, 51, 52, 53, 56, 57};
    // The part's leaves 56 and 57 meet leaves 17 and 18 here, the two assignable knob values. Part
    // leaf 49, kFegSustainLevel, has no entry, as the voice common names hold no such value.
    constexpr int voiceLeaves[23] = {25, 23, 5,  35, 36, 6,  28, 29, 31, 32, 30, 7,
                                     8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18};
    for (int i = 0; i < 23; ++i)
        t.pair(&multi->part(0)->param8, partLeaves[i], &voice->common.param8, voiceLeaves[i]);
    // Leaves 0 to 6 end with the output select; the insertion switch on leaf 7 is not paired.
    for (unsigned short input = 0; input < 2; ++input)
        for (int i = 0; i <= 6; ++i)
            t.pair(&multi->audioInputPart(input)->param8, i, &system->audioInputPart(input)->param8, i);
    // Both sides are in the arpeggio model: the common switch is paired with the switch of part 0.
    t.pair(&arpeggio->common.param8, 0, &arpeggio->part(0).param8, 0);
    // The MIDI out switch and channel of part 0 have their partners on system leaves 26 and 27,
    // which the kSystemParam8 block does not name.
    t.pair(&arpeggio->part(0).param8, 1, &system->system.param8, 26);
    t.pair(&arpeggio->part(0).param8, 2, &system->system.param8, 27);
}

QString prefixed(int instance, const char* name)
{
    // The width of two is a minimum: 7 gives "07" and 72 gives "72". The names in block() are
    // built in the same way and the two must agree, or one address range would be named in two
    // styles.
    return QStringLiteral("%1").arg(instance, 2, 10, QLatin1Char('0')) + QString::fromLatin1(name);
}

// An instance registration: the registration under "%02d" + block at element first + instance, and for
// instance 0 the plain block name as well.
template <class Register>
void registerInstance(ModelServiceIMemAPI* api, const char* block, const char* name, int first, int param,
                      int instance, Register add)
{
    const QString parameter = QString::fromLatin1(name);
    // What is stored is up to the caller's function; this template supplies the name, the element
    // and the param. With first 214 and instance 1, the function gets element 215.
    add(prefixed(instance, block), parameter, static_cast<short>(first + instance),
        static_cast<short>(param));
    // Instance 0 is also first + 0, so the plain name points to the address just registered. It is
    // a name only, without a second leaf.
    if (instance == 0)
        api->addNamedAddressMap(QString::fromLatin1(block), parameter, static_cast<short>(first),
                                static_cast<short>(param));
}

// The blocks of every model in table order.
void leafBlocks(Builder& t, CMA::CoreModelServer& models)
{
    // The order is part of the contract between Record and Bind, because slots are numbered by
    // first appearance. Both passes come through this function, so a block added here is seen by
    // both.
    systemBlocks(t, models);
    multiBlocks(t, models);
    arpeggioBlocks(t, models);
    voiceBlocks(t, models);
}

// What the table's layout depends on: the elements each voice has.
std::vector<int> tableShape(CMA::CoreModelServer& models)
{
    // The element counts are the one thing the leaf block functions ask of a model that changes
    // which leaves they register. If another such condition is added, it has to go into the shape,
    // or models with different layouts would share a table.
    std::vector<int> shape;
    for (unsigned short p = 0; p < kParts; ++p)
        shape.push_back(models.voice(p)->getElementSum());
    return shape;
}

// The table of the model's shape, recorded from this model when it is the first of its shape; null when the
// model cannot give one (each memory API then registers its leaves). Made once per shape and process, under
// the lock; the tables live as long as the process.
std::shared_ptr<const SharedAddressTable> sharedTable(CMA::CoreModelServer& models)
{
    static std::mutex mutex;
    // Guarded by mutex.
    static std::map<std::vector<int>, std::shared_ptr<const SharedAddressTable>> tables;
    // Worked out before the lock is taken, since it reads only the caller's model.
    std::vector<int> shape = tableShape(models);
    // Held while the table is recorded too. A second thread with the same shape waits and then
    // finds the finished table instead of recording its own.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = tables.find(shape);
    // The stored pointer may be null when an earlier attempt gave no table. It is returned as it
    // is, so a shape that failed once is not tried again.
    if (found != tables.end())
        return found->second;
    SharedAddressTable::Builder recorder;
    // The pass keeps a pointer to the recorder, so the recorder is declared first and outlives it.
    Builder pass(recorder);
    leafBlocks(pass, models);
    std::shared_ptr<const SharedAddressTable> made = recorder.make();
    // The map keeps its own reference, so the table stays alive when a memory API that uses it
    // goes away. The shape is moved into the key and must not be read after this line.
    tables.emplace(std::move(shape), made);
    return made;
}

} // namespace named_address_table
using named_address_table::insideValues;
using named_address_table::kDrumKeyName;
using named_address_table::nameNodes;
using named_address_table::prefixed;
using named_address_table::registerInstance;
using named_address_table::voiceModePairs;

// --- the table ------------------------------------------------------------------------------------------

void assistantLUT(ModelServiceAssistant* assistant, CMA::Assistant* core)
{
    // The work needs three things: the product's assistant, its memory API and a core. Without one
    // of them nothing is registered and the model's nodes keep their names.
    auto* product = dynamic_cast<R7QAssistant*>(assistant);
    if (!product || !product->memoryApi() || !core)
        return;
    CMA::CoreModelServer& models = core->getCoreModel();
    ModelServiceIMemAPI* api = product->memoryApi();
    nameNodes(models);
    // The leaves come from the table shared by every memory API of this model shape; a memory API that
    // already holds registrations, or that is not the product's, registers them itself.
    bool bound = false;
    // The test has to come before anything is registered below. The cast also guarantees what the
    // Bind pass relies on, a non-null product memory API.
    if (dynamic_cast<R7QIMemAPI*>(api) && !api->hasAddressRegistrations())
    {
        // The shared table may have been recorded from another model of the same shape. The Bind
        // pass over this model then supplies the nodes that belong in its slots.
        if (std::shared_ptr<const SharedAddressTable> shared = named_address_table::sharedTable(models))
        {
            named_address_table::Builder binder(api, named_address_table::Pass::Bind);
            named_address_table::leafBlocks(binder, models);
            // The nodes are moved out of the builder, which is not used afterwards. If the result
            // is false, the Register pass below goes over the leaves again and registers them one
            // by one.
            bound = api->bindAddressTable(std::move(shared), std::move(binder.nodes()));
        }
    }
    named_address_table::Builder table(api, named_address_table::Pass::Register);
    // With a bound table the leaves, names and marks are in place already, and this builder serves
    // only the two calls below.
    if (!bound)
        named_address_table::leafBlocks(table, models);
    // Pairs and inside values are not part of leafBlocks, so they are registered here exactly once
    // on either path.
    voiceModePairs(table, models);
    insideValues(table);
}

// --- registration functions -----------------------------------------------------------------------------

void addAssistantMapEx(ModelServiceIMemAPI* api, const char* block, const char* name, int first, int param,
                       int instance, int channel, void* node, int index)
{
    if (!api)
        return;
    // The function captures by reference, which is fine because registerInstance calls it before
    // returning and does not keep it.
    registerInstance(api, block, name, first, param, instance,
                     [&](const QString& blockName, const QString& parameter, short element, short number) {
                         api->addAssistantMap(blockName, parameter, element, number,
                                              static_cast<short>(channel), node, index);
                     });
}

void addAssistantMapEx(ModelServiceIMemAPI* api, const char* block, const char* name, int first,
                       int firstParam, int blockInstance, int paramInstance, int channel, void* node,
                       int index)
{
    if (!api)
        return;
    // Here the parameter counts as well as the block. With first 10, firstParam 1, block instance
    // 0 and param instance 2 the leaf is at element 10, param 3, and both names carry their
    // prefixes "00" and "02".
    const QString blockName = prefixed(blockInstance, block);
    const QString paramName = prefixed(paramInstance, name);
    const auto element = static_cast<short>(first + blockInstance);
    const auto param = static_cast<short>(firstParam + paramInstance);
    api->addAssistantMap(blockName, paramName, element, param, static_cast<short>(channel), node, index);
    const QString plainBlock = QString::fromLatin1(block);
    const QString plainParam = QString::fromLatin1(name);
    // The plain names are aliases for instance 0 of the part they leave unnumbered: the plain
    // block goes with the numbered param and the plain param with the numbered block. In the
    // example above only the first applies; with both instances 0, one address has four names.
    if (blockInstance == 0)
        api->addNamedAddressMap(plainBlock, paramName, element, param);
    if (paramInstance == 0)
        api->addNamedAddressMap(blockName, plainParam, element, param);
    if (blockInstance == 0 && paramInstance == 0)
        api->addNamedAddressMap(plainBlock, plainParam, element, param);
}

void addAssistantTypeMap(ModelServiceIMemAPI* api, const char* block, const char* name, int element,
                         int param, int channel, void* node, int index)
{
    // Type leaves exist in the product memory API alone, so for another one, or for null, the call
    // does nothing.
    if (auto* product = dynamic_cast<R7QIMemAPI*>(api))
        product->addAssistantTypeMap(QString::fromLatin1(block), QString::fromLatin1(name),
                                     static_cast<short>(element), static_cast<short>(param),
                                     static_cast<short>(channel), node, index);
}

void addAssistantTypeMapEx(ModelServiceIMemAPI* api, const char* block, const char* name, int first,
                           int param, int instance, int channel, void* node, int index)
{
    auto* product = dynamic_cast<R7QIMemAPI*>(api);
    if (!product)
        return;
    // The product pointer is used inside the function for the type leaf, while the plain name of
    // instance 0 goes through the general memory API; both are the same object.
    registerInstance(api, block, name, first, param, instance,
                     [&](const QString& blockName, const QString& parameter, short element, short number)
                     {
                         product->addAssistantTypeMap(blockName, parameter, element, number,
                                                      static_cast<short>(channel), node, index);
                     });
}

void addInsideValMapEx(ModelServiceIMemAPI* api, const char* block, const char* name, int first, int param,
                       int instance, int channel, int minimum, int maximum, int defaultValue)
{
    if (!api)
        return;
    // The range and the default are the same for each instance; what changes is the element.
    // Calling this once per channel, as insideValues does for the voice meters, repeats the plain
    // name for instance 0 with the same address.
    registerInstance(api, block, name, first, param, instance,
                     [&](const QString& blockName, const QString& parameter, short element, short number)
                     {
                         api->addInsideValMap(blockName, parameter, element, number,
                                              static_cast<short>(channel), minimum, maximum, defaultValue);
                     });
}

void addVoiceModeParamMap(ModelServiceIMemAPI* api, void* multiNode, int multiIndex, void* voiceNode,
                          int voiceIndex)
{
    // A cast of a null pointer gives null, so a missing memory API and one of another kind both
    // end here without a registration.
    if (auto* product = dynamic_cast<R7QIMemAPI*>(api))
        product->addVoiceModeParamMap(multiNode, multiIndex, voiceNode, voiceIndex);
}

void addVSTAssistantMap(ModelServiceIMemAPI* api, int element, int param, int channel, void* node, int index)
{
    if (auto* product = dynamic_cast<R7QIMemAPI*>(api))
        product->addVSTAssistantMap(static_cast<short>(element), static_cast<short>(param),
                                    static_cast<short>(channel), node, index);
}

void addVSTInsideValMap(ModelServiceIMemAPI* api, int element, int param, int channel)
{
    if (auto* product = dynamic_cast<R7QIMemAPI*>(api))
        product->addVSTInsideValMap(static_cast<short>(element), static_cast<short>(param),
                                    static_cast<short>(channel));
}

std::string getDrumKeyName(int key)
{
    // Covers the 73 values of kSelectElement; a key outside 0 to 72 gets an empty name.
    if (key < 0 || key > 72)
        return {};
    // Octaves count from 0. Key 37 has remainder 1 and quotient 3, which gives "C# 3"; key 72
    // gives "C  6", with two blanks because the natural notes end in one.
    return std::string(kDrumKeyName[key % 12]) + " " + std::to_string(key / 12);
}

std::string getMicroTuningNumberName(int number)
{
    // The limits match the eight micro tunings at elements 19 to 26; other numbers get an empty
    // name.
    if (number < 0 || number > 7)
        return {};
    // The stored number counts from 0 and the shown one from 1, so 0 reads "1" and 7 reads "8".
    return std::to_string(number + 1);
}
