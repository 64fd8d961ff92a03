/*
 * Builds the constant tables that give, for each voice parameter, its number of values, lowest and
 * highest value, initial value and optional display texts. The normal-voice tables are written out
 * row by row. The larger drum tables start as copies of them and are edited by row index at
 * compile time, so a normal table must be defined before its drum counterpart, and moving one of
 * its rows changes what the drum edits hit. Two-entry pointer tables then pair both variants, with
 * normal at index 0 and drum at index 1. The remaining arrays list permitted raw values and short
 * display names.
 */
#include "cma/VoiceModelTables.h"

#include "ModelTexts.h"
#include "ParamRow.h"
#include "cma/DisplayStrings.h"

namespace CMA
{

using SpecRow::empty8;
using SpecRow::row16;
using SpecRow::row8;
namespace T = ModelTexts;

namespace voice_model_tables
{

using Row8 = ParamSpecEntry<unsigned char>;

// Takes the row by value, so the row passed in stays as it was and the result differs only in its
// name. Range, initial value and texts carry over, which lets a drum row follow later changes to
// the normal one.
constexpr Row8 renamed(Row8 r, const char* name)
{
    r.name = name;
    return r;
}

} // namespace voice_model_tables
using voice_model_tables::renamed;

// A row's position is its parameter index, and the drum table below edits rows by that number, so
// inserting or removing a row here means renumbering there. The figures are count, minimum,
// maximum and initial value: Note Shift has 88 - 40 + 1 = 49 values and starts at 64. The two
// empty rows hold places 37 and 38, which only the drum table fills.
constexpr VoiceSpecRows<unsigned char, voiceCommonParam8Count> normalVoiceCommonParam8Spec = {{
    row8("Voice Category (Main)", 18, 0, 17, 17),
    row8("Voice Category (Sub)", 6, 0, 5, 0),
    row8("reserved : Voice Category 2(Main)", 18, 0, 17, 17),
    row8("Slider Function Select", 4, 0, 3, 0, SliderFunctionSelectStrings),
    row8("Knob Function Select", 5, 0, 4, 0, KnobFunctionSelectStrings),
    row8("Pan", 127, 1, 127, 64, PanValueStrings),
    row8("Note Shift", 49, 40, 88, 64, Value64Strings),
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
    row8("Assignable Knob 1 Value", 128, 0, 127, 64, Value64Strings),
    row8("Assignable Knob 2 Value", 128, 0, 127, 64, Value64Strings),
    row8("Assignable Switch 1 Mode", 2, 0, 1, 1, T::assignableSwitchMode),
    row8("Assignable Switch 2 Mode", 2, 0, 1, 1, T::assignableSwitchMode),
    row8("reserved : RB Mode", 2, 0, 1, 1, T::holdReset),
    row8("Number of Element", 9, 0, 8, 8),
    row8("Volume", 128, 0, 127, 127),
    row8("Same Note Number Key On Assign", 2, 0, 1, 1, T::keyOnAssign),
    row8("Mono/Poly Mode", 2, 0, 1, 1, T::monoPoly),
    row8("Micro Tuning Scale", 21, 0, 20, 0, T::microTuningScale),
    row8("Micro Tuning Root", 12, 0, 11, 0, T::microTuningRoot),
    row8("Pitch Bend Range Upper", 73, 16, 88, 66, SemitonesWithUnitStrings),
    row8("Pitch Bend Range Lower", 73, 16, 88, 62, SemitonesWithUnitStrings),
    row8("Portamento Mode", 2, 0, 1, 1, T::portamentoMode),
    row8("Portamento Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Portamento Time", 128, 0, 127, 64),
    row8("Portamento Time Mode", 4, 0, 3, 0, T::portamentoTimeMode),
    row8("Legato Slope", 8, 0, 7, 0),
    row8("Reverb Send", 128, 0, 127, 12),
    row8("Chorus Send", 128, 0, 127, 0),
    empty8(),
    empty8(),
    row8("Controller Set1 Source", 15, 0, 14, 1, ControllerSetSourceStrings),
    row8("Controller Set1 Destination", 102, 0, 101, 0, T::controllerDestinationNormal.ptrs),
    row8("Controller Set1 Depth", 128, 0, 127, 64, Value64Strings),
    row8("Controller Set2 Source", 15, 0, 14, 1, ControllerSetSourceStrings),
    row8("Controller Set2 Destination", 102, 0, 101, 0, T::controllerDestinationNormal.ptrs),
    row8("Controller Set2 Depth", 128, 0, 127, 64, Value64Strings),
    row8("Controller Set3 Source", 15, 0, 14, 1, ControllerSetSourceStrings),
    row8("Controller Set3 Destination", 102, 0, 101, 0, T::controllerDestinationNormal.ptrs),
    row8("Controller Set3 Depth", 128, 0, 127, 64, Value64Strings),
    row8("Controller Set4 Source", 15, 0, 14, 8, ControllerSetSourceStrings),
    row8("Controller Set4 Destination", 102, 0, 101, 0, T::controllerDestinationNormal.ptrs),
    row8("Controller Set4 Depth", 128, 0, 127, 64, Value64Strings),
    row8("Controller Set5 Source", 15, 0, 14, 9, ControllerSetSourceStrings),
    row8("Controller Set5 Destination", 102, 0, 101, 0, T::controllerDestinationNormal.ptrs),
    row8("Controller Set5 Depth", 128, 0, 127, 64, Value64Strings),
    row8("Controller Set6 Source", 15, 0, 14, 3, ControllerSetSourceStrings),
    row8("Controller Set6 Destination", 102, 0, 101, 0, T::controllerDestinationNormal.ptrs),
    row8("Controller Set6 Depth", 128, 0, 127, 64, Value64Strings),
    row8("LFO Phase", 6, 0, 5, 0, T::lfoPhase),
    row8("LFO Wave", 13, 0, 12, 0, T::lfoWave),
    row8("LFO Speed", 64, 0, 63, 32),
    row8("LFO TEMPO SPEED", 25, 5, 24, 11, T::tempoNote),
    row8("LFO TEMPO SYNC", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("LFO Delay Time", 128, 0, 127, 0),
    row8("LFO Fade In Time", 128, 0, 127, 0),
    row8("LFO Hold Time", 128, 0, 127, 127, LfoHoldTimeStrings),
    row8("LFO Fade Out Time", 128, 0, 127, 64),
    row8("LFO Key On Reset", 3, 0, 2, 2, T::lfoKeyOnReset),
    row8("LFO Play Mode", 2, 0, 1, 0, T::lfoPlayMode),
    row8("LFO Set1 Destination", 70, 0, 69, 2, T::lfoDestination.ptrs),
    row8("LFO Set1 Depth", 128, 0, 127, 0),
    row8("LFO Set2 Destination", 70, 0, 69, 4, T::lfoDestination.ptrs),
    row8("LFO Set2 Depth", 128, 0, 127, 0),
    row8("LFO Set3 Destination", 70, 0, 69, 4, T::lfoDestination.ptrs),
    row8("LFO Set3 Depth", 128, 0, 127, 0),
    row8("User LFO Cycle", 7, 0, 6, 6, T::userLfoCycle),
    row8("User LFO Slope", 4, 0, 3, 0, T::userLfoSlope),
    row8("User LFO Step Value1", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value2", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value3", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value4", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value5", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value6", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value7", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value8", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value9", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value10", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value11", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value12", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value13", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value14", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value15", 128, 0, 127, 64, Value64Strings),
    row8("User LFO Step Value16", 128, 0, 127, 64, Value64Strings),
    row8("LFO Random Speed Depth", 128, 0, 127, 0),
}};

// The drum rows: the normal rows with the drum column applied.
constexpr VoiceSpecRows<unsigned char, voiceCommonParam8Count> drumVoiceCommonParam8Spec = []
{
    // Works on a full copy, so rows not touched below, such as Pan (5), Volume (23) and both Pitch
    // Bend ranges (28, 29), keep following the normal table.
    auto t = normalVoiceCommonParam8Spec;
    // Only the starting category moves, from 17 to 12; the range 0 to 17 stays. The reserved
    // second category in row 2 starts at the same value as row 0.
    t[0].initial = 12;
    t[2].initial = 12;
    // Blanks Note Shift (6), AEG sustain and release (9, 10), the four FEG rows (11 to 14), key
    // assign, mono/poly and micro tuning (24 to 27), and portamento with legato slope (30 to 34).
    // AEG attack and decay (7, 8) are left out of the list on purpose of range: they stay usable
    // for drums.
    for (unsigned short i : {6, 9, 10, 11, 12, 13, 14, 24, 25, 26, 27, 30, 31, 32, 33, 34})
    {
        // The row is emptied in place rather than removed, so every later parameter keeps its
        // index in both variants.
        t[i] = empty8();
    }
    // Replaces the whole row because count, maximum and initial value all change: the normal row
    // runs from 0 to 8 and starts at 8, this one runs from 0 to 73 and starts at 73.
    t[22] = row8("Number of Element", 74, 0, 73, 73);
    // Rows 37 and 38 are empty in the normal table, so these two parameters exist for drum voices
    // only. Both cover 0 to 127 and start at 0.
    t[37] = row8("Ins-EF Reverb Send Level", 128, 0, 127, 0);
    t[38] = row8("Ins-EF Chorus Send Level", 128, 0, 127, 0);
    // Each controller set takes three rows in the order source, destination, depth, beginning at
    // row 39. Starting at 40 with a step of 3 therefore visits just the six destinations: 40, 43,
    // 46, 49, 52 and 55.
    for (unsigned short i = 40; i <= 55; i += 3)
    {
        // Count, maximum and texts have to change together: values 0 to 67 make 68 choices, and
        // the drum text table replaces the one used for the normal 102. Minimum and initial value
        // are both 0 already and stay valid.
        t[i].sum = 68;
        t[i].maximum = 67;
        t[i].strings = T::controllerDestinationDrum.ptrs;
    }
    // Row 57 is LFO Phase, and every row from there to the end belongs to the LFO or the user LFO,
    // so the whole tail is blanked. A non-LFO parameter appended to the normal table would be
    // blanked for drums as well.
    for (unsigned short i = 57; i < voiceCommonParam8Count; ++i)
    {
        t[i] = empty8();
    }
    return t;
}();

// Row order is again the index used by the drum edits. A count of 1 with equal limits pins a
// parameter: Rcv Note Off can only be 1 and Element Reverb Send Level only 127, while the drum
// table opens both up. The four break points of each scaling group have staggered ranges, 0-124,
// 1-125, 2-126 and 3-127, so four strictly ascending points fit even at either end of the note
// range. Offsets with 256 values start at 128, the middle of 0 to 255.
constexpr VoiceSpecRows<unsigned char, voiceElementParam8Count> normalVoiceElementParam8Spec = {{
    row8("Element Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Wave Select", 1, 0, 0, 0, T::waveSelect),
    row8("Element Group Number", 8, 0, 7, 0, ValuePlus1Strings),
    row8("Rcv Note Off", 1, 1, 1, 1, OffOnSwitchStrings),
    row8("Key Assign", 1, 1, 1, 1, T::keyOnAssign),
    row8("Alternate Group", 1, 0, 0, 0, ValueTopOffStrings),
    row8("Pan", 127, 1, 127, 64, PanValueStrings),
    row8("Random Pan Depth", 128, 0, 127, 0),
    row8("Alternate Pan Depth", 128, 0, 127, 64, PanValueStrings),
    row8("Scaling Pan Depth", 128, 0, 127, 64, Value64Strings),
    row8("XA Control", 8, 0, 7, 0, T::saMode),
    row8("Note Limit Low", 128, 0, 127, 0, NoteStrings),
    row8("Note Limit High", 128, 0, 127, 127, NoteStrings),
    row8("Velocity Limit Low", 127, 1, 127, 1),
    row8("Velocity Limit High", 127, 1, 127, 127),
    row8("Velocity Cross Fade", 128, 0, 127, 0),
    row8("Key On Delay", 128, 0, 127, 0),
    row8("Tempo Sync", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Element Reverb Send Level", 1, 127, 127, 127),
    row8("Element Chorus Send Level", 1, 127, 127, 127),
    row8("Insertion Effect Switch", 3, 0, 2, 1, T::insertionEffectSwitch),
    row8("Output Select", 128, 0, 127, 0, T::outputSelect),
    row8("Controller Set1 Element Sw", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Controller Set2 Element Sw", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Controller Set3 Element Sw", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Controller Set4 Element Sw", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Controller Set5 Element Sw", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Controller Set6 Element Sw", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("LFO Set1 Element Sw", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("LFO Set2 Element Sw", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("LFO Set3 Element Sw", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("Key On Delay Tempo", 17, 5, 21, 11, T::tempoNote),
    row8("Half Damper Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Element Level", 128, 0, 127, 127),
    row8("Level Velocity Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("Level Velocity Offset", 128, 0, 127, 0),
    row8("Level Sens Key Curve", 5, 0, 4, 3),
    row8("AEG Attack Time", 128, 0, 127, 0),
    row8("AEG Decay1 Time", 128, 0, 127, 64),
    row8("AEG Decay2 Time", 128, 0, 127, 64),
    row8("AEG Sustain Time", 128, 0, 127, 127),
    row8("AEG Release Time", 128, 0, 127, 50),
    row8("AEG Init Level", 128, 0, 127, 0),
    row8("AEG Attack Level", 128, 0, 127, 127),
    row8("AEG Decay1 Level", 128, 0, 127, 127),
    row8("AEG Decay2 Level", 128, 0, 127, 127),
    row8("AEG Time Velocity Segment", 5, 0, 4, 4, T::egTimeVelocitySegment),
    row8("AEG Time Velocity Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("AEG Time Key Follow Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("AEG Time Key Follow Center Node", 128, 0, 127, 24, NoteStrings),
    row8("AEG Time Key Follow Adjustment", 128, 0, 127, 64, Value64Strings),
    row8("Level Scaling Break Point 1", 125, 0, 124, 36, NoteStrings),
    row8("Level Scaling Break Point 2", 125, 1, 125, 48, NoteStrings),
    row8("Level Scaling Break Point 3", 125, 2, 126, 60, NoteStrings),
    row8("Level Scaling Break Point 4", 125, 3, 127, 72, NoteStrings),
    row8("Level Scaling Offset 1", 256, 0, 255, 128, Value128Strings),
    row8("Level Scaling Offset 2", 256, 0, 255, 128, Value128Strings),
    row8("Level Scaling Offset 3", 256, 0, 255, 128, Value128Strings),
    row8("Level Scaling Offset 4", 256, 0, 255, 128, Value128Strings),
    row8("Level Key Follow Sensitivity", 128, 0, 127, 64, T::keyFollowPercent.ptrs),
    row8("Coarse Tune", 97, 16, 112, 64, SemitonesWithUnitStrings),
    row8("Fine Tune", 128, 0, 127, 64, CentsWithUnitStrings),
    row8("Pitch Velocity Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("Random Pitch Depth", 128, 0, 127, 0),
    row8("Pitch Key Follow Sensitivity", 128, 0, 127, 96, T::keyFollowPercent.ptrs),
    row8("Pitch Key Follow Center Key", 128, 0, 127, 60, NoteStrings),
    row8("Pitch Fine Scaling Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("PEG Hold Time", 128, 0, 127, 0),
    row8("PEG Attack Time", 128, 0, 127, 40),
    row8("PEG Decay1 Time", 128, 0, 127, 64),
    row8("PEG Decay2 Time", 128, 0, 127, 64),
    row8("PEG Release Time", 128, 0, 127, 64),
    row8("PEG Hold Level", 256, 0, 255, 128, Value128Strings),
    row8("PEG Attack Level", 256, 0, 255, 128, Value128Strings),
    row8("PEG Decay1 Level", 256, 0, 255, 128, Value128Strings),
    row8("PEG Decay2 Level", 256, 0, 255, 128, Value128Strings),
    row8("PEG Release Level", 256, 0, 255, 128, Value128Strings),
    row8("PEG Depth", 128, 0, 127, 84, Value64Strings),
    row8("PEG Time Velocity Segment", 5, 0, 4, 4, T::egTimeVelocitySegment),
    row8("PEG Time Velocity Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("PEG Level Velocity Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("PEG Level Sens Velocity Curve", 5, 0, 4, 2),
    row8("PEG Time Key Follow Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("PEG Time Key Follow Center Key", 128, 0, 127, 60, NoteStrings),
    row8("Filter Type", 22, 0, 21, 4, T::filterType),
    row8("Filter Cutoff Frequency", 256, 0, 255, 160),
    row8("Filter Cutoff Velocity Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("Filter Resonance/Width/Band", 128, 0, 127, 0),
    row8("Filter Resonance Velocity Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("HPF Cutoff Frequency", 256, 0, 255, 0),
    row8("Distance", 256, 0, 255, 128, Value128Strings),
    row8("Filter Gain", 256, 0, 255, 230),
    row8("FEG Hold Time", 128, 0, 127, 0),
    row8("FEG Attack Time", 128, 0, 127, 0),
    row8("FEG Decay1 Time", 128, 0, 127, 64),
    row8("FEG Decay2 Time", 128, 0, 127, 64),
    row8("FEG Release Time", 128, 0, 127, 80),
    row8("FEG Hold Level", 256, 0, 255, 128, Value128Strings),
    row8("FEG Attack Level", 256, 0, 255, 255, Value128Strings),
    row8("FEG Decay1 Level", 256, 0, 255, 255, Value128Strings),
    row8("FEG Decay2 Level", 256, 0, 255, 255, Value128Strings),
    row8("FEG Release Level", 256, 0, 255, 128, Value128Strings),
    row8("FEG Depth", 128, 0, 127, 104, Value64Strings),
    row8("FEG Time Velocity Segment", 5, 0, 4, 4, T::egTimeVelocitySegment),
    row8("FEG Time Velocity Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("FEG Level Velocity Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("FEG Level Velocity Curve", 5, 0, 4, 2),
    row8("FEG Time Key Follow Sensitivity", 128, 0, 127, 64, Value64Strings),
    row8("FEG Time Key Follow Center Key", 128, 0, 127, 24, NoteStrings),
    row8("Filter Cutoff Scaling Break Point 1", 125, 0, 124, 36, NoteStrings),
    row8("Filter Cutoff Scaling Break Point 2", 125, 1, 125, 48, NoteStrings),
    row8("Filter Cutoff Scaling Break Point 3", 125, 2, 126, 60, NoteStrings),
    row8("Filter Cutoff Scaling Break Point 4", 125, 3, 127, 72, NoteStrings),
    row8("Filter Cutoff Scaling Offset 1", 256, 0, 255, 128, Value128Strings),
    row8("Filter Cutoff Scaling Offset 2", 256, 0, 255, 128, Value128Strings),
    row8("Filter Cutoff Scaling Offset 3", 256, 0, 255, 128, Value128Strings),
    row8("Filter Cutoff Scaling Offset 4", 256, 0, 255, 128, Value128Strings),
    row8("Filter Cutoff Key Follow Sensitivity", 128, 0, 127, 74, T::keyFollowPercent.ptrs),
    row8("HPF Cutoff Key Follow Sensitivity", 128, 0, 127, 64, T::keyFollowPercent.ptrs),
    row8("EQ Type", 6, 0, 5, 0, T::eqType),
    row8("EQ Q", 32, 0, 31, 0, T::eqQ.ptrs),
    row8("EQ Low Frequency", 206, 46, 251, 54, T::eqFrequency.ptrs),
    row8("EQ Low Gain", 65, 32, 96, 64, T::eqGain.ptrs),
    row8("EQ High Frequency", 111, 131, 241, 231, T::eqFrequency.ptrs),
    row8("EQ High Gain", 65, 32, 96, 64, T::eqGain.ptrs),
    row8("LFO Wave", 3, 0, 2, 1, T::elementLfoWave),
    row8("LFO Key On Sync", 2, 0, 1, 1, OffOnSwitchStrings),
    row8("LFO Key On Delay Time", 128, 0, 127, 0),
    row8("LFO Speed", 64, 0, 63, 38),
    row8("LFO AMod Depth", 128, 0, 127, 0),
    row8("LFO PMod Depth", 128, 0, 127, 0),
    row8("LFO FMod Depth", 128, 0, 127, 0),
    row8("LFO Fade In Time", 128, 0, 127, 0),
    row8("LFO Phase Offset", 6, 0, 5, 0, T::lfoPhase),
    row8("LFO Set1 Depth Offset", 128, 0, 127, 127),
    row8("LFO Set2 Depth Offset", 128, 0, 127, 127),
    row8("LFO Set3 Depth Offset", 128, 0, 127, 127),
}};

// Works by exclusion: it copies the normal element table, empties each row found in neither index
// list, then edits the rows in the second list. A parameter added to the normal table thus stays
// empty for drums until its index is put in one of the lists.
constexpr VoiceSpecRows<unsigned char, voiceElementParam8Count> drumVoiceElementParam8Spec = []
{
    auto t = normalVoiceElementParam8Spec;
    // The rows a drum key keeps as they are: 6-8, 20, 21, 34, 37, 38, 44, 60-62, 89, 119-124.
    constexpr unsigned short kept[] = {6,  7,  8,  20,  21,  34,  37,  38,  44, 60,
                                       61, 62, 89, 119, 120, 121, 122, 123, 124};
    // These rows survive the blanking because the statements after the loop adjust them. Rows 1,
    // 33, 39, 86 and 87 depend on that, since they are changed in part and take the rest from the
    // normal row; the others are replaced outright. Keep this list in step with those statements.
    constexpr unsigned short changed[] = {0, 1, 3, 4, 5, 18, 19, 33, 39, 85, 86, 87};
    for (unsigned short i = 0; i < voiceElementParam8Count; ++i)
    {
        // Starts false for each row and turns true on a match in either list. The order of the
        // indices does not matter, and an index present in both lists would do no harm.
        bool keep = false;
        for (unsigned short k : kept)
        {
            keep = keep || k == i;
        }
        for (unsigned short k : changed)
        {
            keep = keep || k == i;
        }
        if (!keep)
        {
            // Filter Type (84) is one of the rows emptied here, although the cutoff and resonance
            // rows right after it (85 to 87) remain.
            t[i] = empty8();
        }
    }
    // Same two values as the normal Element Switch, but a drum key starts switched on (1) where a
    // normal element starts off (0).
    t[0] = row8("Key Switch", 2, 0, 1, 1, OffOnSwitchStrings);
    // Only the label changes. The row still has the single value 0 and the same text table.
    t[1] = renamed(t[1], "Wave Type");
    // The normal row allows only 1; here 0 becomes selectable too, with 1 still the initial value.
    // The next row, Assign Mode, is widened in the same way.
    t[3] = row8("Receive Note Off", 2, 0, 1, 1, OffOnSwitchStrings);
    t[4] = row8("Assign Mode", 2, 0, 1, 1, T::keyOnAssign);
    // Widens the group from the single value 0 to 0 through 127, keeping the text table and the
    // initial 0.
    t[5] = row8("Alternate Group", 128, 0, 127, 0, ValueTopOffStrings);
    // Normal elements have this send and the chorus send below fixed at 127. Drum keys may set
    // each from 0 to 127 and still begin at 127.
    t[18] = row8("Key Reverb Send Level", 128, 0, 127, 127);
    t[19] = row8("Key Chorus Send Level", 128, 0, 127, 127);
    // The range 0 to 127 and the initial 127 come from the normal Element Level row.
    t[33] = renamed(t[33], "Key Level");
    // Just the display texts are swapped; the 128 values and the initial 64 stay as in the normal
    // row.
    t[39].strings = DrumKeyAegDecay2TimeStrings;
    // Rebuilt rather than passed through renamed(), because the initial value changes along with
    // the name: 160 in the normal row, 255 here, the top of the range.
    t[85] = row8("LPF Cutoff Frequency", 256, 0, 255, 255);
    // For this row and the next, only the label differs, so the initial values remain 64 and 0.
    t[86] = renamed(t[86], "LPF Cutoff Velocity Sensitivity");
    t[87] = renamed(t[87], "LPF Resonance");
    return t;
}();

// Held in a 16-bit row because values up to 16383 do not fit in an unsigned char. Numbering begins
// at 1, so 0 is outside the range.
constexpr VoiceSpecRows<unsigned short, voiceElementParam16Count> normalVoiceElementParam16Spec = {{
    row16("Wave Number", 16383, 1, 16383, 1),
}};
// Same limits as the normal row; only the initial wave differs, 1762 instead of 1.
constexpr VoiceSpecRows<unsigned short, voiceElementParam16Count> drumVoiceElementParam16Spec = {{
    row16("Wave Number", 16383, 1, 16383, 1762),
}};

// This Note Shift has the same figures as row 6 of the common table but is a separate parameter:
// drum voices lose the common one and keep this one.
constexpr VoiceSpecRows<unsigned char, voiceAuditionParam8Count> normalVoiceAuditionParam8Spec = {{
    row8("Note Shift", 49, 40, 88, 64, Value64Strings),
    row8("Velocity Shift", 128, 0, 127, 64, Value64Strings),
}};
// A plain copy, so any change to the normal audition rows reaches drum voices as well. If the two
// must differ, this needs edits of its own.
constexpr VoiceSpecRows<unsigned char, voiceAuditionParam8Count> drumVoiceAuditionParam8Spec =
    normalVoiceAuditionParam8Spec;
// The highest phrase number, 285, exceeds 255, which is why this row is not among the 8-bit ones.
// Numbers start at 1.
constexpr VoiceSpecRows<unsigned short, voiceAuditionParam16Count> normalVoiceAuditionParam16Spec = {{
    row16("Audition Phrase Number", 285, 1, 285, 1, AuditionPhraseNumberStrings),
}};
// Equal in content to the normal table but a distinct array, so the two can be told apart by
// address, not by value.
constexpr VoiceSpecRows<unsigned short, voiceAuditionParam16Count> drumVoiceAuditionParam16Spec =
    normalVoiceAuditionParam16Spec;

// Normal voices start with connect type 1.
constexpr VoiceSpecRows<unsigned char, effectInsertionParam8Count> normalEffectInsertionParam8Spec = {{
    row8("Insertion Connect Type", 4, 0, 3, 1, T::insertionConnectType),
}};
// Differs from the normal row only in starting at connect type 0; the four choices and their texts
// are the same.
constexpr VoiceSpecRows<unsigned char, effectInsertionParam8Count> drumEffectInsertionParam8Spec = {{
    row8("Insertion Connect Type", 4, 0, 3, 0, T::insertionConnectType),
}};

// Index 0 selects the normal rows and index 1 the drum rows, and the other pointer tables below
// keep that order. The entries are bare pointers without a length, so a reader must bound the row
// index itself, here by voiceCommonParam8Count. The arrays pointed to have static storage, so the
// pointers stay valid for the whole run.
constexpr const ParamSpecEntry<unsigned char>* voiceCommonParam8SpecTable[2] = {
    normalVoiceCommonParam8Spec.data(), drumVoiceCommonParam8Spec.data()};
// Both variants have voiceElementParam8Count rows, so one row index works for either; for drums it
// may land on an emptied row.
constexpr const ParamSpecEntry<unsigned char>* voiceElementParam8SpecTable[2] = {
    normalVoiceElementParam8Spec.data(), drumVoiceElementParam8Spec.data()};
// The 16-bit rows are a different type from the 8-bit ones, so they need their own table and their
// own index, which starts again at 0.
constexpr const ParamSpecEntry<unsigned short>* voiceElementParam16SpecTable[2] = {
    normalVoiceElementParam16Spec.data(), drumVoiceElementParam16Spec.data()};
constexpr const ParamSpecEntry<unsigned char>* voiceAuditionParam8SpecTable[2] = {
    normalVoiceAuditionParam8Spec.data(), drumVoiceAuditionParam8Spec.data()};
constexpr const ParamSpecEntry<unsigned short>* voiceAuditionParam16SpecTable[2] = {
    normalVoiceAuditionParam16Spec.data(), drumVoiceAuditionParam16Spec.data()};
constexpr const ParamSpecEntry<unsigned char>* effectInsertionParam8ParameterSpec[2] = {
    normalEffectInsertionParam8Spec.data(), drumEffectInsertionParam8Spec.data()};

// Has 18 entries, as many as Voice Category (Main) has values. None exceeds 5, the maximum of the
// Sub row. Entries 4 and 12 stop at 4, and the last two, 16 and 17, allow only 0, which agrees
// with the normal defaults of main 17 and sub 0.
constexpr unsigned char vceCateSubMaxValueTable[vceCateSubMaxValueCount] = {5, 5, 5, 5, 4, 5, 5, 5, 5,
                                                                            5, 5, 5, 4, 5, 5, 5, 0, 0};
// Lists 12 of the 15 values in the source row's range 0 to 14, leaving out 2, 10 and 11. The
// initial sources used above (1, 3, 8 and 9) are all in the list, and a new default should be too.
constexpr unsigned char commonControllerSetSourceValueTable[sizeofCommonControllerSetSourceValueTable] = {
    0, 1, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14};
// Here position and value are equal, 0 to 101, matching the 102 choices of the normal destination
// rows. The drum list that follows does not have this property.
constexpr unsigned char
    normalCommonControllerSetDestinationValueTable[normalCommonControllerSetDestinationValueCount] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,  17, 18, 19, 20,
        21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,  38, 39, 40, 41,
        42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58,  59, 60, 61, 62,
        63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79,  80, 81, 82, 83,
        84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101};
// Holds 36 values: 0 to 32, then 65 to 67, skipping 33 to 64 although the drum row's range runs
// from 0 to 67. Past position 32 the position is no longer the value: position 33 holds 65.
constexpr unsigned char
    drumCommonControllerSetDestinationValueTable[drumCommonControllerSetDestinationValueCount] = {
        0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
        18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 65, 66, 67};
// Holds 19 of the 22 raw values 0 to 21, without 9, 18 and 20. From position 9 on, value and
// position differ: position 9 holds 10 and position 18 holds 21.
constexpr unsigned char elementFilterTypeValueTable[elementFilterTypeValueCount] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 19, 21};
// A single permitted value, 0, although the Output Select row itself spans 0 to 127.
constexpr unsigned char normalElementOutputSelectValueTable[normalElementOutputSelectValueCount] = {0};
// The drum table keeps the Output Select row unchanged, so this list is what sets drums apart:
// four values, which include the initial 0.
constexpr unsigned char drumElementOutputSelectValueTable[drumElementOutputSelectValueCount] = {0, 8, 64, 65};

// Has 19 names, the same number as elementFilterTypeValueTable has entries, against 22 raw filter
// types. A raw value therefore cannot be used as the index: 21 would run past the last name, at
// index 18.
const char* const FilterTypeStringsShort[19] = {
    "LPF24D", "LPF24A", "LPF18", "LPF18s", "LPF12", "LPF6",  "HPF24D", "HPF12",  "BPF12D", "BPFw",
    "BPF6",   "BEF12",  "BEF6",  "D LPF",  "D HPF", "D BPF", "D BEF",  "LPF12B", "thru"};
// Eight names for the eight values 0 to 7 of the XA Control row, which have no gaps, so a raw
// value in that range is a valid index.
const char* const SaModeStringsShort[8] = {"normal", "legato",   "key off", "w.cycl",
                                           "w.rndm", "allAFoff", "AF 1 on", "AF 2 on"};

} // namespace CMA
