/*
 * Defines the constant rows behind the parameters of the additional model, one table for each
 * group of leaves. A row gives the name, the number of values, the lowest, highest and initial
 * value and, for some, the display texts. Leaves are addressed by row position, so inserting or
 * moving a row shifts what the index constants used by the model refer to. The array sizes come
 * from count constants that have to change together with the rows; too many rows do not compile.
 */
#include "cma/AdditionalModelTables.h"

#include "ModelTexts.h"
#include "ParamRow.h"
#include "cma/DisplayStrings.h"
#include "cma/MultiModelTables.h"

namespace CMA::ADD
{

using SpecRow::row16;
using SpecRow::row8;
namespace T = ModelTexts;

// Mode Edit/Compare stands in row 2 here and in partParam8Spec. ModeEditCompareIndex is a single
// constant, so the row should not move in one table alone.
constexpr ParamSpecEntry<unsigned char> commonParam8Spec[commonParam8Count] = {
    row8("Current Select Part", 16, 0, 15, 0),
    row8("Current Select Audio Part", 2, 0, 1, 0),
    row8("Mode Edit/Compare", 3, 0, 2, 0),
    row8("Part Solo Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Arpeggio/Effect Function Select", 2, 0, 1, 0, T::arpFxFunctionSelect),
    row8("Program Select Flag", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Compare State Flag", 2, 0, 1, 0, OffOnSwitchStrings),
};

// The two Program Change rows have a range of 0 to 0. Their value carries no information; only the
// act of setting them can.
constexpr ParamSpecEntry<unsigned char> partParam8Spec[partParam8Count] = {
    row8("Current Select Element", 8, 0, 7, 0),
    row8("Current Select Key", 74, 0, 73, 0),
    row8("Mode Edit/Compare", 3, 0, 2, 0),
    row8("Part Mute Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Element Solo Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Assignable Switch 1", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Assignable Switch 2", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Program Change Begins", 1, 0, 0, 0),
    row8("Program Change Finish", 1, 0, 0, 0),
};

constexpr ParamSpecEntry<unsigned char> elementParam8Spec[elementParam8Count] = {
    row8("Element Mute Switch", 2, 0, 1, 0),
};

// The initial pair is the first row of the voice bank table, so the start selection is a listed
// bank, found at index 0. Program Number and Current Number are separate rows: stepping counts
// from the second and writes the first.
constexpr ParamSpecEntry<unsigned char> voiceParam8Spec[voiceParam8Count] = {
    row8("Bank Select MSB", 128, 0, 127, voiceBankSelTable[0].msb),
    row8("Bank Select LSB", 128, 0, 127, voiceBankSelTable[0].lsb),
    row8("Program Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("Current Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("MIDI Out Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("Category Search Type", 4, 0, 3, 0),
    row8("Last Operated Controller", 12, 0, 11, 0, T::lastOperatedController),
};

// The first five rows match the voice table in order, because the stepping functions use one set
// of leaf indices for both nodes. Moving a row in only one of the tables would make them read and
// write the wrong leaf.
constexpr ParamSpecEntry<unsigned char> perfParam8Spec[perfParam8Rows] = {
    row8("Bank Select MSB", 128, 0, 127, multiBankSelTable[0].msb),
    row8("Bank Select LSB", 128, 0, 127, multiBankSelTable[0].lsb),
    row8("Program Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("Current Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("MIDI Out Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("Store Compare Flag", 2, 0, 1, 0),
};

// There are no bank rows, so Program Number comes first and the leaf indices of the voice and
// performance tables do not apply here. Sequencer Play/Stop does not start at 0: its three values
// are 250, 251 and 252, and it begins at the highest.
constexpr ParamSpecEntry<unsigned char> multiParam8Spec[multiParam8Rows] = {
    row8("Program Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("Current Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("MIDI Out Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("Sequencer Play Mode Enable Flag", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Sequencer Play/Stop", 3, 250, 252, 252),
    // Texts only for 0..16; the array holds null above, so no lookup reads past it.
    row8("Current Transmit Channel", 128, 0, 127, 0, T::transmitChannel.ptrs),
    row8("Store Compare Flag", 2, 0, 1, 0),
};

// Only 17 programs, 0 to 16, although the texts are the same array that the 128-value rows use.
constexpr ParamSpecEntry<unsigned char> demoParam8Spec[demoParam8Count] = {
    row8("Program Number", 17, 0, 16, 0, ProgramNumberStrings),
};

// The backup banks start like the voice and performance rows, so a backup that has not been
// written yet still names a listed bank with program 0. The multi backup has no bank rows, as the
// multi table has none either.
constexpr ParamSpecEntry<unsigned char> masterParam8Spec[masterParam8Count] = {
    row8("Program Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("Current Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("Mode Edit", 2, 0, 1, 0),
    row8("Prohibited on of Edit Mode.", 2, 0, 1, 0),
    row8("Backup : Voice : Bank Select MSB", 128, 0, 127, voiceBankSelTable[0].msb),
    row8("Backup : Voice : Bank Select LSB", 128, 0, 127, voiceBankSelTable[0].lsb),
    row8("Backup : Voice : Program Number", 128, 0, 127, 0),
    row8("Backup : Performance : Bank Select MSB", 128, 0, 127, multiBankSelTable[0].msb),
    row8("Backup : Performance : Bank Select LSB", 128, 0, 127, multiBankSelTable[0].lsb),
    row8("Backup : Performance : Program Number", 128, 0, 127, 0),
    row8("Backup : Multi : Program Number", 128, 0, 127, 0),
};

// Current Template Store has one value more than Control Template Number, 0 to 50 against 0 to 49.
// Both share one text array, which therefore needs 51 entries.
constexpr ParamSpecEntry<unsigned char> remoteParam8Spec[remoteParam8Count] = {
    row8("Control Template Number", 50, 0, 49, 0, ControlTemplateNumberStrings),
    row8("Current Template Store", 51, 0, 50, 0, ControlTemplateNumberStrings),
    row8("Mode Edit", 2, 0, 1, 0),
    row8("Reflect Flag", 2, 0, 1, 0, OffOnSwitchStrings),
};

// Quick Setup Number is stored from 0 to 2. Power On Mode Trigger has the single value 0, so it
// works like the Program Change rows of a part.
constexpr ParamSpecEntry<unsigned char> utilityParam8Spec[utilityParam8Count] = {
    row8("Mode Edit", 2, 0, 1, 0),
    row8("Quick Setup Number", 3, 0, 2, 0, ValuePlus1Strings),
    row8("1394 Function Flag", 2, 0, 1, 0),
    row8("USB Connection Flag", 2, 0, 1, 0),
    row8("Power On Mode Trigger", 1, 0, 0, 0),
    row8("Load Cancel Flag", 2, 0, 1, 0),
};

// The mute rows start at 0 and Audio Play Switch at 1, so the initial state is unmuted with audio
// on. Audio Volume starts at its highest value, 255.
constexpr ParamSpecEntry<unsigned char> systemParam8Spec[systemParam8Count] = {
    row8("Mute Switch - A/D Input Part", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Mute Switch - zNet Input Part", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Mute Switch - zNet Input Main Out Monitor", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Mute Switch - zNet Input Asgn Out Monitor", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Mute Switch - DAC", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Mute Switch - Analog", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Active Flag", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Panel Lock Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("A/D Input Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Performance Control Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Part/Mute/Solo Select", 3, 0, 2, 0, T::partMuteSolo),
    row8("Click Beat", 48, 0, 47, 3, ClickBeatStrings),
    row8("Audio Volume", 256, 0, 255, 255),
    row8("Audio Play Switch", 2, 0, 1, 1, OffOnSwitchStrings),
};

constexpr ParamSpecEntry<unsigned char> pvxParam8Spec[pvxParam8Count] = {
    row8("GraphSel", 3, 0, 2, 0),
    row8("MeterSel", 3, 0, 2, 0),
    row8("VcePart", 16, 0, 15, 0),
};

// The two adjustment rows begin at 1, which gives 255 values, while the offset rows begin at 0 and
// have 256.
constexpr ParamSpecEntry<unsigned char> pvxMonitorParam8Spec[pvxMonitorParam8Count] = {
    row8("Effect", 2, 0, 1, 0, T::monitorEffect),
    row8("Part", 65, 0, 64, 0, T::monitorPart.ptrs),
    row8("Block", 2, 0, 1, 0, T::monitorBlock),
    // Type 3 has no text; its slot holds null.
    row8("Type", 4, 0, 3, 0, T::monitorType),
    row8("Switch", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Value 1", 128, 0, 127, 0),
    row8("Value 2", 128, 0, 127, 0),
    row8("OUT Meter Adjustment Value.", 255, 1, 255, 10),
    row8("GR Meter Adjustment Value.", 255, 1, 255, 1),
    row8("OUT Meter Offset Value. (for MasterFx)", 256, 0, 255, 6),
    row8("GR Meter Offset Value. (for MasterFx)", 256, 0, 255, 0),
};

// These rows take OnOffSwitchStrings, a different array from the OffOnSwitchStrings of the other
// switches here. Keep the two apart when copying a row.
constexpr ParamSpecEntry<unsigned char> bypassParam8Spec[bypassParam8Count] = {
    row8("Reverb Effect ON/OFF", 2, 0, 1, 0, OnOffSwitchStrings),
    row8("Chorus Effect ON/OFF", 2, 0, 1, 0, OnOffSwitchStrings),
    row8("Insertion Effect ON/OFF", 2, 0, 1, 0, OnOffSwitchStrings),
    row8("Master EQ ON/OFF", 2, 0, 1, 0, OnOffSwitchStrings),
};

constexpr ParamSpecEntry<unsigned char> dialogResultParam8Spec[dialogResultParam8Count] = {
    row8("Execute", 128, 0, 127, 0),
};

constexpr ParamSpecEntry<unsigned char> tempoParam8Spec[tempoParam8Count] = {
    row8("External Flag", 2, 0, 1, 0, OffOnSwitchStrings),
};
// The highest value, 3000, does not fit in a byte, so the tempo needs a 16-bit table of its own.
constexpr ParamSpecEntry<unsigned short> tempoParam16Spec[tempoParam16Count] = {
    row16("Internal Tempo", 2949, 50, 3000, 50),
};

// The bank pair starts at plain 0 and 0, independent of the bank tables. The first two names end
// in a blank that is part of the string, so an exact comparison by name has to include it.
constexpr ParamSpecEntry<unsigned char> favoriteParam8Spec[favoriteParam8Count] = {
    row8("Bank Select Msb ", 128, 0, 127, 0),
    row8("Bank Select Lsb ", 128, 0, 127, 0),
    row8("Program Number", 128, 0, 127, 0, ProgramNumberStrings),
    row8("Favorite Flag", 4, 0, 3, 0, T::favoriteFlag),
};

constexpr ParamSpecEntry<unsigned char> asgnSwParam8Spec[asgnSwParam8Count] = {
    row8("Switch1", 2, 0, 1, 0, OffOnSwitchStrings),
    row8("Switch2", 2, 0, 1, 0, OffOnSwitchStrings),
};

} // namespace CMA::ADD
