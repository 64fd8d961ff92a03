/*
 * Supplies the fixed tables behind the multi model: sparse value lists, texts and one row per
 * leaf. A row8 call gives a label, a count, a minimum, a maximum, a default and, for some rows,
 * display texts. Rows are found by leaf index and list entries by position, so the order within a
 * table is part of its meaning. Some rows state only the general case, and the spec interfaces or
 * nodes replace their count, text or default for particular leaves.
 */
#include "cma/MultiModelTables.h"

#include "ModelTexts.h"
#include "ParamRow.h"
#include "cma/DisplayStrings.h"

namespace CMA
{

using SpecRow::row8;
namespace T = ModelTexts;

// Indexed by main category, with inclusive maxima: entry 5 is 11, so sub categories 0 to 11 are
// allowed, twelve choices. The eight entries match the main category row's range of 0 to 7, so the
// two have to grow together.
constexpr unsigned char perfCateSubMaxValueTable[8] = {8, 4, 5, 5, 3, 11, 4, 0};

// Positions 0 to 15 equal their values, and position 16 jumps to 127. The spec row alone spans 0
// to 127; this list narrows it to seventeen choices.
constexpr unsigned char partDeviceChannelValueTable[partDeviceChannelValueCount] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 127,
};
// The order has to match DrumOutputSelectStrings, because the drum texts are picked by position in
// this list.
constexpr unsigned char partOutputSelectValueTable[partOutputSelectValueCount] = {0, 8, 64, 65, 127};
// Belongs to the input part at position 0. It differs from the normal part list only in its last
// entry, 112, which is also the maximum that the input part's interface reports for that position.
constexpr unsigned char aDPartOutputSelectValueTable[aDPartOutputSelectValueCount] = {0, 8, 64, 65, 112};
// Belongs to the input part at position 1 and has no fifth choice, so its last valid position is
// 3.
constexpr unsigned char zNetPartOutputSelectValueTable[zNetPartOutputSelectValueCount] = {0, 8, 64, 65};

// Read by position and not by value: value 64 sits at position 2 and shows "asL". The size 5 is
// repeated in PartParam8SpecInterface::nameFromIndex and must change with it.
const char* const DrumOutputSelectStrings[5] = {"L&R", "asL&R", "asL", "asR", "drum"};
// Points at the pointer array held in ModelTexts, so no texts are copied. The lookup accepts
// positions up to 127, which that array has to cover.
const char* const* const ProgramNumberWithUnitStrings = ModelTexts::programNumberWithUnit.ptrs;

// Inserting a row shifts the index of the leaves after it. The sub category row's count 12 and
// maximum 11 are the widest case, equal to the largest entry in perfCateSubMaxValueTable, and the
// interface narrows them by main category. The pan row starts at 1, which gives 127 values and not
// 128.
constexpr ParamSpecEntry<unsigned char> multiCommonParam8Spec[multiCommonParam8Count] = {
    row8("Performance Category 1(Main)", 8, 0, 7, 7),
    row8("Performance Category 1(Sub)", 12, 0, 11, 0),
    row8("Knob Function Select", 5, 0, 4, 0, KnobFunctionSelectStrings),
    row8("Pan", 127, 1, 127, 64, PanValueStrings),
    row8("AEG Attack Time", 128, 0, 127, 64, Value64Strings),
    row8("AEG Decay Time", 128, 0, 127, 64, Value64Strings),
    row8("AEG Sustain Level", 128, 0, 127, 64, Value64Strings),
    row8("AEG Release Time", 128, 0, 127, 64, Value64Strings),
    row8("FEG Attack Time", 128, 0, 127, 64, Value64Strings),
    row8("FEG Decay Time", 128, 0, 127, 64, Value64Strings),
    row8("FEG Release Time", 128, 0, 127, 64, Value64Strings),
    row8("FEG Depth", 128, 0, 127, 64, Value64Strings),
    row8("Cutoff Frequency", 128, 0, 127, 64, Value64Strings),
    row8("Resonance", 128, 0, 127, 64, Value64Strings),
    row8("EQ Low Frequency", 128, 0, 127, 64, Value64Strings),
    row8("EQ Low Gain", 128, 0, 127, 64, Value64Strings),
    row8("EQ Mid Frequency", 128, 0, 127, 64, Value64Strings),
    row8("EQ Mid Gain", 128, 0, 127, 64, Value64Strings),
    row8("EQ Mid Resonance", 128, 0, 127, 64, Value64Strings),
    row8("EQ High Frequency", 128, 0, 127, 64, Value64Strings),
    row8("EQ High Gain", 128, 0, 127, 64, Value64Strings),
    row8("Volume", 128, 0, 127, 127),
    row8("Portamento Time", 128, 0, 127, 64, Value64Strings),
    row8("Portamento Switch", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Reverb Send", 128, 0, 127, 127),
    row8("Chorus Send", 128, 0, 127, 127),
    row8("reserved : Assignable Knob 1 Value", 128, 0, 127, 64, Value64Strings),
    row8("reserved : Assignable Knob 2 Value", 128, 0, 127, 64, Value64Strings),
    row8("Assignable Switch 1 Mode", 2, 0, 1, 1, T::assignableSwitchMode),
    row8("Assignable Switch 2 Mode", 2, 0, 1, 1, T::assignableSwitchMode),
    row8("reserved : RB Mode", 2, 0, 1, 1, T::holdReset),
    row8("Split Point", 128, 1, 127, 60, NoteStrings),
    row8("Split Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Slider Function Select", 4, 0, 3, 0, SliderFunctionSelectStrings),
    row8("reserved : Assign2 Control Number", 96, 0, 95, 17),
    row8("reserved : BC Control Number", 96, 0, 95, 2),
    row8("reserved : FC1 Control Number", 96, 0, 95, 11),
    row8("reserved : FC2 Control Number", 96, 0, 95, 4),
    row8("reserved : A.Func1 Control Number", 96, 0, 95, 86),
    row8("reserved : A.Func2 Control Number", 96, 0, 95, 87),
    row8("A/D Input Insertion Connect Type", 2, 1, 2, 1, T::insertionConnectType),
};

// The bank defaults come from entry 0 of voiceBankSelTable, so a voice at its defaults holds a
// pair that the bank lookup finds at index 0. Changing that first entry changes the default bank
// too.
constexpr ParamSpecEntry<unsigned char> multiPartVoiceSpec[multiPartVoiceCount] = {
    row8("Bank Select Msb ", 128, 0, 127, voiceBankSelTable[0].msb),
    row8("Bank Select Lsb ", 128, 0, 127, voiceBankSelTable[0].lsb),
    row8("Program Number", 128, 0, 127, 0, ProgramNumberStrings),
};

// The count is maximum - minimum + 1: the low gain row has 96 - 32 + 1 = 65 and the low frequency
// row 182 - 46 + 1 = 137. The three frequency rows use one text set with different, overlapping
// ranges, so a changed limit needs a changed count as well.
constexpr ParamSpecEntry<unsigned char> multiPartEqParam8Spec[multiPartEqParam8Count] = {
    row8("EQ Low Frequency", 137, 46, 182, 56, T::eqFrequency.ptrs),
    row8("EQ Low Gain", 65, 32, 96, 64, T::eqGain.ptrs),
    row8("EQ Mid Frequency", 159, 83, 241, 141, T::eqFrequency.ptrs),
    row8("EQ Mid Gain", 65, 32, 96, 64, T::eqGain.ptrs),
    row8("EQ Mid Q", 32, 0, 31, 0, T::eqQ.ptrs),
    row8("EQ High Frequency", 125, 131, 255, 231, T::eqFrequency.ptrs),
    row8("EQ High Gain", 65, 32, 96, 64, T::eqGain.ptrs),
};

// Three rows are refined by code: the receive channel gets its default from the part's position
// and its values from a list, the output select also uses a list, and the insertion switch default
// of 1 holds for positions 0 to 7 only. The insertion rule reads its row by leaf index, so the
// order here must follow MultiLeaf.
constexpr ParamSpecEntry<unsigned char> multiPartParam8Spec[multiPartParam8Count] = {
    row8("Part Switch", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Channel", 128, 0, 127, 0, ReceiveChannelStrings),
    row8("Part Mode", 2, 0, 1, 1, T::monoPoly),
    row8("Velocity Limit Low", 127, 1, 127, 1),
    row8("Velocity Limit High", 127, 1, 127, 127),
    row8("Note Limit Low", 128, 0, 127, 0, NoteStrings),
    row8("Note Limit High", 128, 0, 127, 127, NoteStrings),
    row8("Pitch Bend Range Upper", 73, 16, 88, 66, Value64Strings),
    row8("Pitch Bend Range Lower", 73, 16, 88, 62, Value64Strings),
    row8("Velocity Sense Depth", 128, 0, 127, 64),
    row8("Velocity Sense Offset", 128, 0, 127, 64),
    row8("Volume", 128, 0, 127, 100),
    row8("Pan", 127, 1, 127, 64, PanValueStrings),
    row8("Detune", 256, 0, 255, 128, DetuneStrings),
    row8("Reverb Send", 128, 0, 127, 12),
    row8("Chorus Send", 128, 0, 127, 0),
    row8("Dry Level", 128, 0, 127, 127),
    row8("Note Shift", 49, 40, 88, 64, Value64Strings),
    row8("Param. with Voice", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Voice with ARP", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Portamento Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Portamento Time", 128, 0, 127, 64),
    row8("Portamento Mode", 2, 0, 1, 1, T::portamentoMode),
    row8("Output Select", 128, 0, 127, 0, T::partOutputSelect),
    row8("Receive Control Change", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Bank Select", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Program Change", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Ch After Touch", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Pitch Bend", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Volume/Expression", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Pan", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Sustain", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Modulation Wheel", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Foot Controller 1", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Foot Controller 2", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Foot Switch", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Breath Controller", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Ribbon Controller", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Assign 1", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive Assign 2", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive A.Function 1", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Receive A.Function 2", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Voice Element Pan", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("AEG Attack Time", 128, 0, 127, 64, Value64Strings),
    row8("AEG Decay Time", 128, 0, 127, 64, Value64Strings),
    row8("AEG Sustain Level", 128, 0, 127, 64, Value64Strings),
    row8("AEG Release Time", 128, 0, 127, 64, Value64Strings),
    row8("FEG Attack Time", 128, 0, 127, 64, Value64Strings),
    row8("FEG Decay Time", 128, 0, 127, 64, Value64Strings),
    row8("FEG Sustain Level", 128, 0, 127, 64, Value64Strings),
    row8("FEG Release Time", 128, 0, 127, 64, Value64Strings),
    row8("FEG Depth", 128, 0, 127, 64, Value64Strings),
    row8("Filter Cutoff Frequency", 128, 0, 127, 64, Value64Strings),
    row8("Filter Resonance/Width", 128, 0, 127, 64, Value64Strings),
    row8("Insertion Switch", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Split Hi/Lo", 3, 0, 2, 0, T::splitHiLo),
    row8("Assignable Knob 1 Value", 128, 0, 127, 64, Value64Strings),
    row8("Assignable Knob 2 Value", 128, 0, 127, 64, Value64Strings),
};

// The insertion switch defaults to 0, unlike the 1 of the normal parts, so an input part at its
// defaults takes none of the eight shared slots. The output select range of 0 to 112 is the
// general one; the interface lowers the maximum to 79 for position 1.
constexpr ParamSpecEntry<unsigned char> audioInputPartParam8Spec[audioInputPartParam8Count] = {
    row8("Mode", 3, 2, 2, 2, T::audioInputMode),
    row8("Volume", 128, 0, 127, 100),
    row8("Pan", 127, 1, 127, 64, PanValueStrings),
    row8("Reverb Send", 128, 0, 127, 12),
    row8("Chorus Send", 128, 0, 127, 0),
    row8("Dry Level", 128, 0, 127, 127),
    row8("Output Select", 113, 0, 112, 0, T::audioInputOutputSelect),
    row8("Insertion Switch", 2, 0, 1, 0, OffOnSwitchStrings),
};

} // namespace CMA
