#pragma once
// Byte layouts of the SysEx messages the core composes or recognises.
//
// n is the device nibble (device number AND 0x0F; "all" sends 0), ah am al the three address bytes:
//   parameter change   F0 43 1n 7F 0D ah am al d1 ... dk F7   sent and received
//   parameter request  F0 43 3n 7F 0D ah am al F7             received
//   4n message         F0 43 4n 7F 0D ah am al d1 ... dk F7   received, handled only from one source
//   effect editor      F0 43 1n 47 payload F7                  received and relayed to the tone generator
// The model id 7F 0E is accepted on receipt like 7F 0D and never sent. Values wider than 7 bits travel as
// 7-bit groups, most significant first; names one character per data byte.

namespace CMA
{

inline constexpr unsigned char SysEx_Start = 0xF0;
inline constexpr unsigned char SysEx_End = 0xF7;
inline constexpr unsigned char SysEx_Maker = 0x43;
inline constexpr unsigned char SysEx_ModelGroup = 0x7F;
inline constexpr unsigned char SysEx_ModelId = 0x0D;
inline constexpr unsigned char SysEx_ModelIdAlternative = 0x0E;
inline constexpr unsigned char SysEx_EffectEditorId = 0x47;
// High nibbles of byte 2.
inline constexpr unsigned char SysEx_ParameterChange = 0x10;
inline constexpr unsigned char SysEx_ParameterRequest = 0x30;
inline constexpr unsigned char SysEx_Message4n = 0x40;

// Header bytes of a parameter change and of a bulk header.
inline constexpr unsigned int SysEx_ParameterHeaderSize = 8;
inline constexpr unsigned int SysEx_BulkHeaderSize = 10;

// Seeds of the send tools' buffer (message length 32) and of the updaters' shared buffer (message length
// 128).
inline constexpr unsigned char sysExHeaderFormat[9] = {0xF0, 0x43, 0x1F, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x00};
inline constexpr unsigned char sysExHeaderFormatBulkDump[16] = {
    0xF0, 0x43, 0x1F, 0x7F, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Universal messages. An identity request from any device matches once the low nibble of byte 2 is cleared;
// a master volume matches on its first five bytes and the final F7.
inline constexpr unsigned char SYSEX_ADDRESS_IDENTITY_REQUEST[6] = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
inline constexpr unsigned char SYSEX_ADDRESS_IDENTITY_REPLY[15] = {
    0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0xF7};
inline constexpr unsigned char SYSEX_ADDRESS_GM_MODE_ON[6] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
inline constexpr unsigned char SYSEX_ADDRESS_MASTER_VOLUME[8] = {0xF0, 0x7F, 0x7F, 0x04,
                                                                 0x01, 0x00, 0x00, 0xF7};
// The effect-editor prefix: the first four bytes, byte 2 replaced by 0x10 OR the device nibble.
inline constexpr unsigned char SYSEX_ADDRESS_FX_EDIT_MESSAGE[7] = {0xF0, 0x43, 0x10, 0x47, 0x00, 0x00, 0x00};

} // namespace CMA
