/*
 * Gives the content server and its clients one set of numbers to agree on, compiled into each
 * user, so a changed value needs both sides rebuilt together. Everything is a plain unsigned int,
 * so the compiler cannot tell a content number from a wave id, a progress value or an event code.
 * Several groups also share bit patterns, 0xFFFFFFFF above all, so a value has a meaning only
 * together with the field or parameter it came from.
 */
#pragma once
// Shared constants of the content service: open modes, special content numbers, progress end marks
// and the event type codes of the requests and notices between the content server and its clients.
// All are compile-time constants, readable from any thread.

namespace ContSrv
{

// Open modes of content files and data records.
inline constexpr unsigned int OpenMode_Read = 0;      // an existing file, owned or borrowed
inline constexpr unsigned int OpenMode_ReadWrite = 1; // an existing owned file, or a new empty one
// MemFile::makeData branches on this mode: after the seek it returns the new record without
// checking the bytes left or copying any, while the other modes fill the record from the
// container.
inline constexpr unsigned int OpenMode_Write = 2;     // a new empty owned file, emptying one that exists

inline constexpr unsigned int ProjectId_Void = 0xFFFFFFFF;
// Progress counts per mille, so 250 is a quarter done and 1000 is complete.
inline constexpr unsigned int ProgressValue_End = 1000;
// The cancel and error marks lie far above 1000, so they cannot collide with a per mille value. A
// test such as progress >= 1000 is true for all three ends, so compare for equality to tell
// success from the other two.
inline constexpr unsigned int ProgressValue_CancelEnd = 0xFFFFFFFF;
inline constexpr unsigned int ProgressValue_ErrorEnd = 0xFFFFFFFE;

// Also the default of _ContentInfo::contentNumber, so a record whose number was never set counts
// as empty and is left out when a catalogue is written.
inline constexpr unsigned int ContentNumber_Void = 0xFFFFFFFF;
inline constexpr unsigned int ContentNumber_All = 0xFFFFFFFE;
inline constexpr unsigned int ContentNumber_Unused = 0xFFFFFFFD;
// The reserved numbers run downwards: bank n is 0xFFFFFFFD - n, so bank 3 is 0xFFFFFFFA. Adding an
// index to Bank1 goes the wrong way, as Bank1 + 1 is already ContentNumber_Unused.
inline constexpr unsigned int ContentNumber_Bank1 = 0xFFFFFFFC;
inline constexpr unsigned int ContentNumber_Bank2 = 0xFFFFFFFB;
inline constexpr unsigned int ContentNumber_Bank3 = 0xFFFFFFFA;
inline constexpr unsigned int ContentNumber_Bank4 = 0xFFFFFFF9;
inline constexpr unsigned int ContentNumber_BankDrum = 0xFFFFFFF8;
// Zero is a number in its own right, so test for no content against ContentNumber_Void and not
// against zero.
inline constexpr unsigned int ContentNumber_DummyWaveform = 0;
// The largest 24-bit value, well below the reserved block that starts at 0xFFFFFFF8, so a range
// check on that block does not catch it.
inline constexpr unsigned int ContentNumber_Temporary = 0x00FFFFFF;

inline constexpr unsigned int WaveId_Void = 0xFFFFFFFF;
inline constexpr unsigned int WaveAddress_Void = 0xFFFFFFFF;

// Client port index that names no client (nothing to report to).
inline constexpr unsigned int ClientPortIndex_None = 0xFFFFFFFF;

// Event types of the content-service protocol.
inline constexpr unsigned int EvtTyp_RequestHostList = 0;
// Code 0 is a real request, so a zeroed event type reads as EvtTyp_RequestHostList and not as no
// event.
inline constexpr unsigned int EvtTyp_RequestSharedDirectoryList = 1;
inline constexpr unsigned int EvtTyp_MountSharedDirectory = 2;
inline constexpr unsigned int EvtTyp_RemountSharedDirectory = 3;
inline constexpr unsigned int EvtTyp_RemountAllSharedDirectory = 4;
inline constexpr unsigned int EvtTyp_UnmountSharedDirectory = 5;
inline constexpr unsigned int EvtTyp_UnmountAllSharedDirectory = 6;
inline constexpr unsigned int EvtTyp_RequestStorageDeviceList = 7;
inline constexpr unsigned int EvtTyp_GetStorageDeviceCapacity = 8;
inline constexpr unsigned int EvtTyp_FormatStorageDevice = 9;
inline constexpr unsigned int EvtTyp_CheckDirectory = 10;
inline constexpr unsigned int EvtTyp_RequestFileList = 11;
inline constexpr unsigned int EvtTyp_MakeDirectory = 12;
inline constexpr unsigned int EvtTyp_RemoveDirectory = 13;
inline constexpr unsigned int EvtTyp_RenameDirectory = 14;
inline constexpr unsigned int EvtTyp_RemoveProject = 15;
inline constexpr unsigned int EvtTyp_RenameProject = 16;
inline constexpr unsigned int EvtTyp_CopyProject = 17;
// Each code is written out, not counted, so gaps such as 18 and 19 can stay and adding a code
// shifts no other.
inline constexpr unsigned int EvtTyp_OpenProject = 20;
inline constexpr unsigned int EvtTyp_RequestContentsList = 21;
inline constexpr unsigned int EvtTyp_LoadContent = 22;
inline constexpr unsigned int EvtTyp_CancelLoad = 23;
inline constexpr unsigned int EvtTyp_CloseProject = 24;
inline constexpr unsigned int EvtTyp_LoadGenericFormat = 25;
inline constexpr unsigned int EvtTyp_LoadFactoryData = 26;
inline constexpr unsigned int EvtTyp_LoadDemoData = 27;
inline constexpr unsigned int EvtTyp_SaveContent = 30;
inline constexpr unsigned int EvtTyp_CancelSave = 31;
inline constexpr unsigned int EvtTyp_SaveGenericFormat = 32;
inline constexpr unsigned int EvtTyp_CopyContent = 40;
inline constexpr unsigned int EvtTyp_RenameContent = 41;
inline constexpr unsigned int EvtTyp_RemoveContent = 42;
inline constexpr unsigned int EvtTyp_MoveContentToUndo = 43;
inline constexpr unsigned int EvtTyp_ExecuteUndoContent = 44;
inline constexpr unsigned int EvtTyp_DestroyUndoContent = 45;
inline constexpr unsigned int EvtTyp_OverwriteConfig = 46;
inline constexpr unsigned int EvtTyp_OverwriteFavoriteFile = 47;
inline constexpr unsigned int EvtTyp_RequestKeybankList = 48;
inline constexpr unsigned int EvtTyp_RequestContentsSize = 49;
inline constexpr unsigned int EvtTyp_ReflectNetworkSetup = 50;
inline constexpr unsigned int EvtTyp_FinishSmfSave = 51;
inline constexpr unsigned int EvtTyp_FinishSmfLoad = 52;
inline constexpr unsigned int EvtTyp_SetLastSampleVoice = 53;
inline constexpr unsigned int EvtTyp_RequestLastSampleVoice = 54;
inline constexpr unsigned int EvtTyp_RequestLoadSaveFlag = 55;
inline constexpr unsigned int EvtTyp_SetCurrentMultiNumber = 56;
inline constexpr unsigned int EvtTyp_GetSequencerVoiceSum = 57;
// One letter away from EvtTyp_RemoveContent, which is 42; the compiler accepts either in place of
// the other.
inline constexpr unsigned int EvtTyp_RemoveContents = 58;
inline constexpr unsigned int EvtTyp_ProgressLoad = 60;
inline constexpr unsigned int EvtTyp_ProgressSave = 61;
inline constexpr unsigned int EvtTyp_ChangedStorageDevice = 62;
inline constexpr unsigned int EvtTyp_ReceiveHostList = 63;
inline constexpr unsigned int EvtTyp_ReceiveSharedDirectoryList = 64;
inline constexpr unsigned int EvtTyp_FinishStorageDeviceFormat = 65;
inline constexpr unsigned int EvtTyp_FinishRemoveDirectory = 66;
inline constexpr unsigned int EvtTyp_FinishReflectNetwork = 67;
inline constexpr unsigned int EvtTyp_FinishMountSharedDirectory = 68;
inline constexpr unsigned int EvtTyp_FinishUnmountSharedDirectory = 69;
inline constexpr unsigned int EvtTyp_FinishCopyProject = 70;
inline constexpr unsigned int EvtTyp_LoadSongFromSmf = 80;
inline constexpr unsigned int EvtTyp_LoadPatternFromSmf = 81;
inline constexpr unsigned int EvtTyp_SaveSongToSmf = 82;
inline constexpr unsigned int EvtTyp_SavePatternToSmf = 83;
inline constexpr unsigned int EvtTyp_UpdateContents = 84;
inline constexpr unsigned int EvtTyp_PostLoadSystem = 85;
inline constexpr unsigned int EvtTyp_PostLoadSongChain = 86;
inline constexpr unsigned int EvtTyp_PostLoadSeqChain = 87;
inline constexpr unsigned int EvtTyp_PostLoadSongPattern = 88;
inline constexpr unsigned int EvtTyp_PostLoadWaveform = 89;
inline constexpr unsigned int EvtTyp_PostLoadArpeggio = 90;
inline constexpr unsigned int EvtTyp_CheckCopyVoiceInMultiStore = 100;

} // namespace ContSrv
