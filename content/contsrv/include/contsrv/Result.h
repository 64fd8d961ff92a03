#pragma once
// Result codes of the content service.
//
// Every content-service operation answers one of these unsigned 32-bit codes. Success is not zero:
// compare with ContRes_Success. The first six codes equal the event service's codes of the same
// meaning, so a result that comes back from an event send can be passed on unchanged; the rest are
// 0x80000000 | (ContSrv_ErrCategory << 16) | n. The values are fixed at compile time and may be
// read from any thread.

namespace ContSrv
{

// The event service's category is 0x10, the utility services' 0x14; the content service follows them.
inline constexpr unsigned int ContSrv_ErrCategory = 0x15;

inline constexpr unsigned int contResCode(unsigned int n)
{
    return 0x80000000u | (ContSrv_ErrCategory << 16) | (n & 0xFFFFu);
}

inline constexpr unsigned int ContRes_Void = 0x00100000;
inline constexpr unsigned int ContRes_Success = 0x00100001;
inline constexpr unsigned int ContRes_UnknownError = 0x80100000;
inline constexpr unsigned int ContRes_CanNotConnect = 0x8010000A;
inline constexpr unsigned int ContRes_TimeOut = 0x8010001E;
inline constexpr unsigned int ContRes_DoNothing = 0x80100032;

inline constexpr unsigned int ContRes_EmptyContent = contResCode(0x00);
inline constexpr unsigned int ContRes_SequencerMemoryFull = contResCode(0x01);
inline constexpr unsigned int ContRes_ArpeggioMemoryFull = contResCode(0x02);
inline constexpr unsigned int ContRes_WaveMemoryFull = contResCode(0x03);
inline constexpr unsigned int ContRes_KeybankFull = contResCode(0x04);
inline constexpr unsigned int ContRes_WaveformFull = contResCode(0x05);
inline constexpr unsigned int ContRes_MixingVoiceFull = contResCode(0x06);
inline constexpr unsigned int ContRes_SampleVoiceFull = contResCode(0x07);
inline constexpr unsigned int ContRes_BadFileFormat = contResCode(0x08);
inline constexpr unsigned int ContRes_WmdReadError = contResCode(0x09);
inline constexpr unsigned int ContRes_WmdWriteError = contResCode(0x0A);
inline constexpr unsigned int ContRes_CloseError = contResCode(0x0B);
inline constexpr unsigned int ContRes_ModelError = contResCode(0x0C);
inline constexpr unsigned int ContRes_NoEmptyNumber = contResCode(0x0D);
inline constexpr unsigned int ContRes_OpenError = contResCode(0x0E);
inline constexpr unsigned int ContRes_ReadError = contResCode(0x0F);
inline constexpr unsigned int ContRes_SeekError = contResCode(0x10);
inline constexpr unsigned int ContRes_WriteError = contResCode(0x11);
inline constexpr unsigned int ContRes_RemoveError = contResCode(0x12);
inline constexpr unsigned int ContRes_RenameError = contResCode(0x13);
inline constexpr unsigned int ContRes_MountError = contResCode(0x14);
inline constexpr unsigned int ContRes_SymlinkError = contResCode(0x15);
inline constexpr unsigned int ContRes_MakeDirError = contResCode(0x16);
inline constexpr unsigned int ContRes_ChmodError = contResCode(0x17);
inline constexpr unsigned int ContRes_StatError = contResCode(0x18);
inline constexpr unsigned int ContRes_BadDisk = contResCode(0x19);
inline constexpr unsigned int ContRes_DiskFull = contResCode(0x1A);
inline constexpr unsigned int ContRes_DiskWriteProtected = contResCode(0x1B);
inline constexpr unsigned int ContRes_FileNotFound = contResCode(0x1C);
inline constexpr unsigned int ContRes_NotDirectory = contResCode(0x1D);
inline constexpr unsigned int ContRes_IllegalFileName = contResCode(0x1E);
inline constexpr unsigned int ContRes_NotEmptyDirectory = contResCode(0x1F);
inline constexpr unsigned int ContRes_PermissionDenied = contResCode(0x20);
inline constexpr unsigned int ContRes_FileNameTooLong = contResCode(0x21);
inline constexpr unsigned int ContRes_InvalidParameter = contResCode(0x22);
inline constexpr unsigned int ContRes_NoDimmInstalled = contResCode(0x23);
inline constexpr unsigned int ContRes_LoginFailure = contResCode(0x24);
inline constexpr unsigned int ContRes_WaveImageTooLong = contResCode(0x25);
inline constexpr unsigned int ContRes_UseUserVoice = contResCode(0x26);
inline constexpr unsigned int ContRes_FileAlreadyExist = contResCode(0x29);

} // namespace ContSrv
