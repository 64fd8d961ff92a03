#pragma once

// The memory-API addresses (element, parameter) the editor's own code names, each written here once. An
// element number stands first; the parameters of that element follow it, and the values a parameter takes
// after that. A source file brings them in with `using namespace EditorAddresses;` in its own namespace,
// where a local constant of the same name still takes precedence.
namespace EditorAddresses
{

// The instrument's memory.
inline constexpr short kSystemParam8 = 1;
inline constexpr short kDeviceNumber = 19; // the instrument's device number, which preference 0 holds
inline constexpr short kPartSoloParam8 = 16;
inline constexpr short kCurrentSelectPart = 1; // the part selected: looked at, though the document keeps it
inline constexpr short kMultiPartVoice = 48;   // a part's voice:
inline constexpr short kBankSelectMsb = 1;
inline constexpr short kBankSelectLsb = 2;
inline constexpr short kProgramNumber = 3;
inline constexpr short kMultiPartParam8 = 50;
inline constexpr short kArpeggioPartParam8 = 56;
inline constexpr short kVoiceCommon = 61;

// The editor's edit marks: which parts of the memory were changed since the last store.
inline constexpr short kEditFlag = 219;
inline constexpr short kEditFlagAll = 1;
inline constexpr short kEditFlagGlobal = 2;
inline constexpr short kEditFlagMulti = 3;
inline constexpr short kEditFlagVoice = 4;
inline constexpr short kEditFlagVst = 5;

// The editor's state.
inline constexpr short kEditorState = 220;
inline constexpr short kMode = 1;
inline constexpr short kOnline = 4; // kOnlineValue while the instrument answers
inline constexpr int kOnlineValue = 2;
inline constexpr short kSelectPart = 9;

// The preference that starts a synchronisation by itself (the first of the synchronisation dialog's).
inline constexpr int kPrefAutoSyncStart = 566;

} // namespace EditorAddresses
