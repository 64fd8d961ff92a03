/*
 * Holds the constant rows that describe the system model's parameters, plus the starting names of
 * the micro tunings. A row's place in its array is the parameter's index, so the order matters as
 * much as the numbers. Rows written without display strings carry a null pointer there. Some
 * limits are not final here, since the system model's interfaces narrow them by bank or by part.
 */
#include "cma/SystemModelTables.h"

#include "ModelTexts.h"
#include "ParamRow.h"
#include "cma/DisplayStrings.h"

namespace CMA
{

using SpecRow::row16;
using SpecRow::row8;
namespace T = ModelTexts;

// The array size is fixed: an extra row fails to compile, but a dropped one compiles, moves the
// later rows up by one and leaves a zeroed entry at the end. Program rows admit 0 to 127 whatever
// the bank; SystemParam8SpecInterface::correct applies the bank's limit. Shift settings are
// centred on 64: Master Note Shift runs from 40 to 88, 24 steps to each side.
constexpr ParamSpecEntry<unsigned char> systemParam8Spec[systemParam8Count] = {
    row8("Master Volume", 128, 0, 127, 127),
    row8("Master Note Shift", 49, 40, 88, 64, SemitonesWithUnitStrings),
    row8("Controller Reset", 2, 0, 1, 1, T::holdReset),
    row8("Master Transpose", 23, 53, 75, 64, SemitonesWithUnitStrings),
    row8("Master Octave Shift", 7, 61, 67, 64, Value64Strings),
    row8("Local Switch", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Basic Receive Channel", 128, 0, 127, 0, ChannelStrings),
    row8("Keyboard Transmit Channel", 128, 0, 127, 0, ReceiveChannelStrings),
    row8("Stereo L&R Output Gain", 2, 0, 1, 1, T::outputGain),
    row8("Assign Out L&R Output Gain", 2, 0, 1, 1, T::outputGain),
    row8("Keyboard Velocity Curve", 5, 0, 4, 0, T::keyboardVelocityCurve),
    row8("Keyboard Fixed Velocity", 127, 1, 127, 64),
    row8("Receive/Transmit Bank Select", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive/Transmit Program Change", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("MIDI IN/OUT", 2, 0, 1, 1, T::midiInOut),
    row8("Slider Mode", 2, 0, 1, 0, T::sliderMode),
    row8("Panel Lock Section All", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Panel Lock Section Transpose", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Panel Lock Section Number1-16", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Knob Select Display Switch", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Knob/Slider Display Time", 8, 0, 7, 2, T::knobDisplayTime),
    row8("AutoLoad Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Power on Mode", 6, 0, 5, 4, T::powerOnMode),
    row8("Bulk Interval", 19, 0, 18, 0, BulkIntervalStrings),
    row8("Bank/Part Wrap Around", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("A/D Input Insertion Connect Type", 2, 1, 2, 1, T::insertionConnectType),
    row8("ARP MIDI Out Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("ARP MIDI Out Channel", 16, 0, 15, 0, ValuePlus1Strings),
    row8("RB Control Number", 96, 0, 95, 22, ValueTopOffStrings),
    row8("FS Assign", 101, 0, 100, 96, T::fsAssign.ptrs),
    row8("Assign1 Control Number", 96, 0, 95, 16, ValueTopOffStrings),
    row8("Assign2 Control Number", 96, 0, 95, 17, ValueTopOffStrings),
    row8("BC Control Number", 96, 0, 95, 2, ValueTopOffStrings),
    row8("FC1 Control Number", 96, 0, 95, 11, ValueTopOffStrings),
    row8("FC2 Control Number", 96, 0, 95, 4, ValueTopOffStrings),
    row8("Assignable Switch 1 Assign", 96, 0, 95, 86, ValueTopOffStrings),
    row8("Assignable Switch 2 Assign", 96, 0, 95, 87, ValueTopOffStrings),
    row8("Foot Switch Sustain Pedal Select", 3, 0, 2, 0, T::sustainPedalSelect),
    row8("Performance Creator Layer Type", 2, 0, 1, 0, T::perfCreatorType),
    row8("Performance Creator Layer Voice Bank", 16, 0, 15, 3, T::perfCreatorVoiceBank),
    row8("Performance Creator Layer Voice Program", 128, 0, 127, 44, ProgramNumberStrings),
    row8("Performance Creator Split Type", 2, 0, 1, 0, T::perfCreatorType),
    row8("Performance Creator Split Voice Bank", 16, 0, 15, 2, T::perfCreatorVoiceBank),
    row8("Performance Creator Split Voice Program", 128, 0, 127, 57, ProgramNumberStrings),
    row8("Performance Creator Split Hi/Lo", 3, 0, 2, 1, T::splitHiLo),
    row8("Performance Creator Drum Type", 2, 0, 1, 0, T::perfCreatorType),
    row8("Performance Creator Drum Voice Bank", 16, 0, 15, 12, T::perfCreatorVoiceBank),
    row8("Performance Creator Drum Voice Program", 128, 0, 127, 0, ProgramNumberStrings),
    row8("Bulk Receive Switch", 2, 0, 1, 1, T::bulkReceiveSwitch),
    row8("Device Number", 18, 0, 17, 16, DeviceNumberStrings),
    row8("Power On Auto Factory Set", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("LCD Mode", 2, 0, 1, 0, T::lcdMode),
    row8("Knob Curve", 5, 0, 4, 2, ValuePlus1Strings),
};

// 2048 steps do not fit in a byte, hence the 16-bit row. The start of 1024 has 1024 steps below it
// and 1023 above.
constexpr ParamSpecEntry<unsigned short> systemParam16Spec[systemParam16Count] = {
    row16("Master Tune", 2048, 0, 2047, 1024),
};

// The 112 of Output Select fits part 0, while SystemAudioInputPartParam8SpecInterface::maximum
// lowers it to 79 for part 1.
constexpr ParamSpecEntry<unsigned char> systemAudioInputPartParam8Spec[systemAudioInputPartParam8Rows] = {
    row8("Mode", 3, 2, 2, 2, T::audioInputMode),
    row8("Volume", 128, 0, 127, 100),
    row8("Pan", 127, 1, 127, 64, PanValueStrings),
    row8("Reverb Send", 128, 0, 127, 12),
    row8("Chorus Send", 128, 0, 127, 0),
    row8("Dry Level", 128, 0, 127, 127),
    row8("Output Select", 113, 0, 112, 0, T::audioInputOutputSelect),
    row8("Insertion Switch", 2, 0, 1, 0, OffOnSwitchStrings),
};

namespace system_model_tables
{
// Gives each note the same range, 29 to 227, which is 199 values with 99 on each side of the start
// at 128. A change here changes all twelve notes.
constexpr ParamSpecEntry<unsigned char> tuningRow(const char* note)
{
    return row8(note, 199, 29, 227, 128, Value128Strings);
}
} // namespace system_model_tables
using system_model_tables::tuningRow;

// The index is the note's distance from C, 0 for C to 11 for B, so swapping two rows would give
// their stored values to the wrong notes.
constexpr ParamSpecEntry<unsigned char> systemMicroTuningParam8Spec[systemMicroTuningParam8Count] = {
    tuningRow("C"),  tuningRow("C#"), tuningRow("D"),  tuningRow("D#"), tuningRow("E"),  tuningRow("F"),
    tuningRow("F#"), tuningRow("G"),  tuningRow("G#"), tuningRow("A"),  tuningRow("A#"), tuningRow("B"),
};

constexpr ParamSpecEntry<unsigned char> systemSeqParam8Spec[systemSeqParam8Count] = {
    row8("Click Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Click Output Select", 128, 1, 127, 1, T::clickOutputSelect),
    row8("Click Volume", 128, 0, 127, 100),
    row8("Click Type", 10, 0, 9, 0, ValuePlus1Strings),
    row8("MIDI Sync", 3, 0, 2, 2, T::sequencerMidiSync),
    row8("MIDI Clock Out", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Sequencer Control", 4, 0, 3, 3, T::sequencerControl),
};

// Quick setups with ids 0 to 2 ignore the initial values below and take theirs from the
// systemQuickSetupParam8InitValueTavle arrays, which are read by the same index. A row added or
// moved here needs the same change in those arrays.
constexpr ParamSpecEntry<unsigned char> systemQuickSetupParam8Spec[systemQuickSetupParam8Count] = {
    row8("Local Switch", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("MIDI Sync", 3, 0, 2, 0, T::sequencerMidiSync),
    row8("Midi Clock Out", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("ARP MIDI Out Switch", 2, 0, 1, 0, T::arpMidiOutSwitch),
};

// Knob Display Time and Slider Mode share their string lists with rows of the system table, so a
// change to those texts shows in both.
constexpr ParamSpecEntry<unsigned char> systemRemoteParam8Spec[systemRemoteParam8Count] = {
    row8("DAW Select", 4, 0, 3, 0, T::dawSelect),
    row8("Program Change Mode", 3, 0, 2, 0, T::programChangeMode),
    row8("Knob Display Time", 8, 0, 7, 2, T::knobDisplayTime),
    row8("Slider Mode", 2, 0, 1, 0, T::sliderMode),
    row8("Velocity Meter", 2, 0, 1, 1, OffOnSwitchStrings),
};

// Indexed by tuning id. Each slot needs a text, because writeText reads the characters without
// testing for null, and at most 20 characters fit the leaf.
const char* const microTuningName[microTuningNameCount] = {
    "Init Tuning 1", "Init Tuning 2", "Init Tuning 3", "Init Tuning 4",
    "Init Tuning 5", "Init Tuning 6", "Init Tuning 7", "Init Tuning 8",
};

} // namespace CMA
