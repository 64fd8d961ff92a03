#pragma once

#include "cma/MessageBuffer.h"
#include "cma/cma_export.h"

namespace CMA
{

class ActionStateManagementTool;
class DeviceIdManagementTool;
class RecevedMidiCtrlManagementTool;
class SendMessageBridge;

// Command word of a three-byte MIDI message to the tone generator; its low bits carry the owner code.
inline constexpr unsigned int tgMidiInterfaceCommand = 0x01000000;

// The owner code of a message-group id: 1, 2 → 2; 3 → 0; 4 → 1; 5-9 → 8; 10 → 0; 11, 12 → 3; 13-16 → 8;
// 17, 18 → 3; 19-24 → 8; 25-27 → 0; 28 → 8; 29 → 0; every other id → 8.
CMA_EXPORT unsigned char ownerIdFromGroupId(unsigned short groupId);

// Mode values of the mode-change message 0A 00 01.
inline constexpr unsigned char Mode_Voice = 0;
inline constexpr unsigned char Mode_Performance = 1;
inline constexpr unsigned char Mode_Master = 4;
inline constexpr unsigned char Mode_Multi = 5;
inline constexpr unsigned char Mode_Demo = 6;
inline constexpr unsigned char Mode_None = 0xFF;

// Notices for the host program (the bridge's sendBdaMessage).
inline constexpr unsigned short Popup_PleaseKeepPowerOn = 1;
inline constexpr unsigned short Popup_HidePleaseKeepPowerOn = 2;
inline constexpr unsigned short Popup_MixingVoiceFull = 46;

// SendMessageTools: composes every message the core sends on its own account and hands it to the bridge:
// SysEx parameter changes and editor operations, the identity reply, three-byte MIDI messages and
// tone-generator records for the tone generator, tone-generator bulk flushes and notices.
//
// Every SysEx operation reads the device number first and composes nothing when the device is "off". A mode
// change can be held back (the pending mode) until the matching general-operate change message.
// Ownership: the bridge and the tools are the assistant's; the buffers are the send tools' own and are lent
// to the model updaters. Threads: none of its own; runs on the caller's thread, one call at a time.
class CMA_EXPORT SendMessageTools
{
public:
    SendMessageTools(SendMessageBridge* bridge, ActionStateManagementTool* actionState,
                     RecevedMidiCtrlManagementTool* receivedMidiCtrl, DeviceIdManagementTool* deviceId);
    virtual ~SendMessageTools();
    SendMessageTools(const SendMessageTools&) = delete;
    SendMessageTools& operator=(const SendMessageTools&) = delete;

    // Close a composed buffer (F7, message length, record kind) and hand it to the bridge.
    virtual void sendMIDIChannelMessage(SysExMessageBuffer& buffer, unsigned short port);
    virtual void sendMIDICommonMessage(SysExMessageBuffer& buffer);
    virtual void sendMIDICommonMessage(SysExMessageBuffer& buffer, unsigned short port);

    // --- SysEx: F0 43 1n 7F 0D address data F7, on port 0 unless said otherwise ---
    // Data bytes d1 to d4 as long as each is below 0x80: the first byte of 0x80 or more ends the data.
    void sendSysEx(unsigned char high, unsigned char mid, unsigned char low, unsigned char d1 = 0x80,
                   unsigned char d2 = 0x80, unsigned char d3 = 0x80, unsigned char d4 = 0x80);
    void sendSysExToRemotePort(unsigned char high, unsigned char mid, unsigned char low,
                               unsigned char d1 = 0x80, unsigned char d2 = 0x80, unsigned char d3 = 0x80,
                               unsigned char d4 = 0x80);
    void sendSysExPartSetControl(unsigned char part);
    void sendSysExMasterNumberSelect(unsigned char number);
    // Sends the mode change, or with hold keeps the mode pending.
    void sendSysExModeChange(unsigned char mode, bool hold);
    void sendSysExModeChangeVoice(bool hold);
    void sendSysExModeChangePerf(bool hold);
    void sendSysExModeChangeMulti(bool hold);
    void sendSysExModeChangeDemo(bool hold);
    void sendSysExModeChangeMaster(bool hold);
    void sendSysExCompareMode(unsigned char value);
    void sendSysExSampleAuditionMode(unsigned char value);
    void sendSysExGeneralOperateStoreInformationMessage(unsigned char a, unsigned char b, unsigned char c);
    void sendSysExGeneralOperateCopyMixVoice(unsigned char value);
    // A pending Multi (Voice) mode goes out and is cleared; otherwise 70 00 04 (70 00 05).
    void sendSysExGeneralOperateChangeMulti();
    void sendSysExGeneralOperateChangeVoice();
    // Only a pending Performance, Demo or Master mode goes out (and is cleared); otherwise nothing.
    void sendSysExGeneralOperateChangePerf();
    void sendSysExGeneralOperateChangeDemo();
    void sendSysExGeneralOperateChangeMaster();
    void sendSysExGeneralOperateStoreSystem();
    void sendSysExGeneralOperateStoreMultiCurrent();
    void sendSysExGeneralOperateStoreMultiNumber(unsigned char number);
    void sendSysExQuickSetupNumber(unsigned char number);
    void sendSysExGeneralOperateModeChange(unsigned char mode);
    // 71 mm program flag, mm the favourite mid byte of one of the sixteen voice banks; a bank not in the
    // table or a program at or above its program count sends nothing.
    void sendSysExFavoriteOperateFavoriteFlag(unsigned char msb, unsigned char lsb, unsigned char program,
                                              unsigned char flag);
    // F0 7E 7F 06 02 43 00 41 m1 m2 v 00 00 7F F7: m1 m2 = 3D 06 for model kind 0, 3C 06 for 1, else 00 00.
    void sendSysExIdentityReply(unsigned char modelKind, unsigned char version);

    // --- notices ---
    void sendPopupMixingVoiceFull();
    void sendPopupPleaseKeepPowerOn(bool show);

    // --- three-byte MIDI messages to the tone generator (command 0x01000000 OR the group's owner code) ---
    void sendNoteOn(unsigned char channel, unsigned char note, unsigned char velocity,
                    unsigned short groupId);
    void sendNoteOff(unsigned char channel, unsigned char note, unsigned char velocity,
                     unsigned short groupId);
    void receiveProgramChange(unsigned char channel, unsigned char program, unsigned short groupId);
    void sendControlChange(unsigned char controller, unsigned char value, unsigned short groupId,
                           unsigned char channel);
    void sendPortMessage(unsigned char port, unsigned short groupId);
    // Announces the port of a channel (channel >> 4, plus 1) when it differs from the last one announced.
    void sendPort(unsigned char channel, unsigned short groupId);
    void sendControlChangeSosutenutoPedal(unsigned char channel, unsigned short groupId);
    void sendControllerResetOn(unsigned char channel);
    void sendRPNReset(unsigned char channel);
    void sendCtrlChangeReset(unsigned char channel);
    // Channels 0 to 15 in order.
    void sendCtrlChangeReset();

    // --- tone-generator records; the buffer used is emptied after each bridge call ---
    void sendTgCommand(unsigned int command, unsigned char* data);
    void sendTgCommand(unsigned int command, TGInterfaceBuffer& buffer);
    void sendSetTempo(unsigned short tempo);
    void sendMeasureTiming();
    void sendDamp(unsigned char value);
    void sendSetBoxControlValue(unsigned char value);
    void sendAudioInputPartMute(unsigned short part, unsigned char value);
    void sendAudioInputPartOutputSelect(unsigned short part, unsigned char value);
    void sendAudioInputVolume(unsigned short part, unsigned char value);
    void sendAudioInputVolumeDb(unsigned short part, unsigned char value);
    void sendzNetMonitorInMute(unsigned char side, unsigned char value);
    // Act only during a tone-generator bulk; storeTgBulkVoice answers whether it sent.
    bool storeTgBulkVoice(unsigned short number, unsigned char kind);
    void storeTgBulkWaveform(unsigned short a, unsigned short b);
    void storeTgPresetWaveform(unsigned short a, unsigned short b, unsigned short c);
    void storeTgUserWaveform(unsigned short a, unsigned short b);
    void sendBulkTriggerToNormalVoice(unsigned short part);
    void sendBulkTriggerToDrumVoice(unsigned short part);
    // One record per note of every pitch offset table (20 × 128 commands).
    void initNotePitchOffsetTableNumber();
    void sendTgBulkUserWaveform(unsigned short a, unsigned short b, unsigned char* data);

    // --- tone-generator bulk ---
    void startAsSendTgBulk();
    void finishAsSendTgBulk();
    // Flush the voice (waveform) buffer with (record count << 16) + (command OR number); nothing when the
    // buffer is empty or no bulk bit is set.
    void sendTgBulkVoice(unsigned int command, unsigned int number);
    void sendTgBulkCategoryVoice(unsigned int number);
    void sendTgBulkCategoryInsertion(unsigned int number);
    void sendTgBulkCategoryEffect(unsigned int number);
    void sendTgBulkWaveform(unsigned int number);

    // --- queries and relays ---
    // Sends x y z 01 with command 0xF4308004 and reads the four bytes back: a = b0 × 256 + b1, b = b2 × 256 +
    // b3.
    void sendGetPvxValue(unsigned short& a, unsigned short& b, unsigned char x, unsigned char y,
                         unsigned char z);
    // Relays a received effect-editor message (length bytes, payload from its fifth byte) to the tone
    // generator: u16 big-endian payload length, two zero bytes and the payload's address, command 0xF430030C.
    void sendSendEffectEditorMessage(unsigned int length, const unsigned char* payload);

    TGInterfaceBuffer& commonTgiBuffer() { return commonBuffer_; }
    TGInterfaceBuffer& voiceTgiBuffer() { return voiceBuffer_; }
    TGInterfaceBuffer& waveformTgiBuffer() { return waveformBuffer_; }
    SysExMessageBuffer& sysExBuffer() { return sysExBuffer_; }
    SendMessageBridge* bridge() const { return bridge_; }
    unsigned char pendingMode() const { return pendingMode_; }
    unsigned char currentPort() const { return currentPort_; }

private:
    // The device byte of a maker message (0x10 OR nibble), or false when the device is "off".
    bool deviceByte(unsigned char& device) const;
    void sendAddressed(unsigned short port, unsigned char high, unsigned char mid, unsigned char low,
                       const unsigned char* data, unsigned int count);
    void sendModeChangeNow(unsigned char mode);
    void sendThreeBytes(unsigned int command, unsigned char status, unsigned char data1, unsigned char data2);
    void flush(TGInterfaceBuffer& buffer, unsigned int command, unsigned int number);
    bool bulkActive() const;
    void resetBuffers();

    SendMessageBridge* bridge_;
    ActionStateManagementTool* actionState_;
    DeviceIdManagementTool* deviceId_;
    TGInterfaceBuffer commonBuffer_;
    TGInterfaceBuffer voiceBuffer_;
    TGInterfaceBuffer waveformBuffer_;
    SysExMessageBuffer sysExBuffer_;
    unsigned char currentPort_ = 0;
    unsigned char midi_[3] = {};
    unsigned char pendingMode_ = Mode_None;
};

} // namespace CMA
