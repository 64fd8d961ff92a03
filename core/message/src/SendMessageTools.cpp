/*
 * Turns calls from the rest of the program into SysEx messages, three-byte MIDI messages and
 * tone-generator commands, and hands the finished bytes to the bridge. SysEx parameter sends meet
 * in sendAddressed(), which drops them when no device id is available, and short MIDI messages
 * meet in sendThreeBytes(). Tone-generator records are added to a buffer, sent with a command word
 * and then cleared; bulk buffers are flushed while the action state says a bulk is running. A held
 * mode change waits in one shared slot for the matching operate call. Without a bridge nothing
 * leaves.
 */
#include "message/SendMessageTools.h"

#include <cstring>

#include "cma/MultiModelTables.h"
#include "cma/SysExFormat.h"
#include "message/ManagementTools.h"
#include "message/SendMessageBridge.h"
#include "message/TgTables.h"

namespace CMA
{

namespace send_message_tools
{

constexpr unsigned int commonBufferSize = 12;
constexpr unsigned int voiceBufferSize = 2052;
constexpr unsigned int waveformBufferSize = 12;
constexpr unsigned char sysExMessageLength = 32;

constexpr unsigned int tgCommand_SetTempo = 0xF4200001;
constexpr unsigned int tgCommand_MeasureTiming = 0xF4200100;
constexpr unsigned int tgCommand_Damp = 0xF4000001;
constexpr unsigned int tgCommand_SetBoxControlValue = 0xF4000101;
constexpr unsigned int tgCommand_UserWaveform = 0xF1880080;
constexpr unsigned int tgCommand_GetPvxValue = 0xF4308004;
constexpr unsigned int tgCommand_EffectEditorMessage = 0xF430030C;
constexpr unsigned int tgCommand_Category_Insertion = 0xF0000600;
constexpr unsigned int tgCommand_Category_Effect = 0xF0000500;
constexpr unsigned int tgCommand_Category_Voice = 0xF0000700;
constexpr unsigned int tgCommand_Category_Waveform = 0xF0000800;
constexpr unsigned int tgCommand_ControllerReset = 0x01000003;
constexpr unsigned int tgCommand_ControllerDefaults = 0x01000007;

// Favourite mid byte of each of the sixteen voice banks, in the order of the voice bank table.
constexpr unsigned char favoriteMidByte[voiceBankSelCountNoMix] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x28, 0x09, 0x21};

// Controller defaults sent after "reset all" on: (controller, value).
constexpr unsigned char controllerDefaults[15][2] = {{0x00, 0x40}, {0x01, 0x00}, {0x02, 0x40}, {0x03, 0x00},
                                                     {0x04, 0x7F}, {0x05, 0x00}, {0x06, 0x40}, {0x07, 0x7F},
                                                     {0x08, 0x40}, {0x09, 0x40}, {0x0A, 0x40}, {0x0B, 0x40},
                                                     {0x0C, 0x7F}, {0x0D, 0x00}, {0x0E, 0x00}};

// RPN reset: pitch-bend sensitivity and fine tune back to their centres.
constexpr unsigned char rpnReset[8][2] = {{0x64, 0x01}, {0x65, 0x00}, {0x06, 0x40}, {0x26, 0x00},
                                          {0x64, 0x02}, {0x65, 0x00}, {0x06, 0x40}, {0x26, 0x00}};

// Leaf entries of the tables the tools send from (leaf = table entry number - 1).
constexpr unsigned short leafAudioMute = 0;
constexpr unsigned short leafAudioVolume = 1;
constexpr unsigned short leafAudioOutputSelect = 6;

unsigned char lowByte(unsigned int v)
{
    return static_cast<unsigned char>(v & 0xFF);
}

} // namespace send_message_tools
using send_message_tools::commonBufferSize;
using send_message_tools::controllerDefaults;
using send_message_tools::favoriteMidByte;
using send_message_tools::leafAudioMute;
using send_message_tools::leafAudioOutputSelect;
using send_message_tools::leafAudioVolume;
using send_message_tools::lowByte;
using send_message_tools::rpnReset;
using send_message_tools::sysExMessageLength;
using send_message_tools::tgCommand_Category_Effect;
using send_message_tools::tgCommand_Category_Insertion;
using send_message_tools::tgCommand_Category_Voice;
using send_message_tools::tgCommand_Category_Waveform;
using send_message_tools::tgCommand_ControllerDefaults;
using send_message_tools::tgCommand_ControllerReset;
using send_message_tools::tgCommand_Damp;
using send_message_tools::tgCommand_EffectEditorMessage;
using send_message_tools::tgCommand_GetPvxValue;
using send_message_tools::tgCommand_MeasureTiming;
using send_message_tools::tgCommand_SetBoxControlValue;
using send_message_tools::tgCommand_SetTempo;
using send_message_tools::tgCommand_UserWaveform;
using send_message_tools::voiceBufferSize;
using send_message_tools::waveformBufferSize;

// Maps a message's source id to the code that is ORed into the tone-generator MIDI command: id 4
// gives 1, id 17 gives 3, and id 30, past the table, gives 8.
unsigned char ownerIdFromGroupId(unsigned short groupId)
{
    // Owner codes of the source ids 0 to 29; every other id is owner 8.
    static constexpr unsigned char owners[30] = {8, 2, 2, 0, 1, 8, 8, 8, 8, 8, 0, 3, 3, 8, 8,
                                                 8, 8, 3, 3, 8, 8, 8, 8, 8, 8, 0, 0, 0, 8, 0};
    return groupId < sizeof owners ? owners[groupId] : 8;
}

// The sends read nothing of the received controllers' tool: the assistant hands it over with the others, and
// it is not kept.
SendMessageTools::SendMessageTools(SendMessageBridge* bridge, ActionStateManagementTool* actionState,
                                   [[maybe_unused]] RecevedMidiCtrlManagementTool* receivedMidiCtrl,
                                   DeviceIdManagementTool* deviceId)
    : bridge_(bridge), actionState_(actionState), deviceId_(deviceId), commonBuffer_(commonBufferSize),
      voiceBuffer_(voiceBufferSize), waveformBuffer_(waveformBufferSize),
      sysExBuffer_(sysExHeaderFormat, sysExMessageLength)
{
}

SendMessageTools::~SendMessageTools() = default;

// --- closing and handing on ---

void SendMessageTools::sendMIDIChannelMessage(SysExMessageBuffer& buffer, unsigned short port)
{
    // The end byte and the length must be in place before the bridge gets the buffer. The length
    // is taken from the data collected so far, so data added after this point would not be
    // counted.
    buffer.setReserved(SysEx_End);
    buffer.setMessageLength(buffer.getDataLength() + SysEx_ParameterHeaderSize);
    buffer.addMIDIData(SysExMessageBuffer::Kind_ChannelMessage);
    if (bridge_ != nullptr)
        bridge_->sendMIDIChannelMessage(buffer, port);
}

void SendMessageTools::sendMIDICommonMessage(SysExMessageBuffer& buffer)
{
    sendMIDICommonMessage(buffer, 0);
}

void SendMessageTools::sendMIDICommonMessage(SysExMessageBuffer& buffer, unsigned short port)
{
    buffer.setReserved(SysEx_End);
    buffer.setMessageLength(buffer.getDataLength() + SysEx_ParameterHeaderSize);
    buffer.addMIDIData(SysExMessageBuffer::Kind_CommonMessage);
    if (bridge_ != nullptr)
        bridge_->sendMIDICommonMessage(buffer, port);
}

// --- SysEx ---

bool SendMessageTools::deviceByte(unsigned char& device) const
{
    // Fails when there is no device id tool or it gives no number; device is then left unwritten,
    // so callers must return without using it.
    unsigned char nibble = 0;
    if (deviceId_ == nullptr || !deviceId_->checkAndGet(nibble))
        return false;
    device = static_cast<unsigned char>(SysEx_ParameterChange | nibble);
    return true;
}

// Common path of the parameter sends: device byte, three address bytes, count data bytes, then
// closing and sending. count may be 0 with data null, as the commands without a value use it; the
// callers here pass at most four bytes.
void SendMessageTools::sendAddressed(unsigned short port, unsigned char high, unsigned char mid,
                                     unsigned char low, const unsigned char* data, unsigned int count)
{
    unsigned char device = 0;
    if (!deviceByte(device))
        return;
    sysExBuffer_.setHeader(device, high, mid, low);
    for (unsigned int i = 0; i < count; ++i)
        sysExBuffer_.setData(data[i]);
    sendMIDICommonMessage(sysExBuffer_, port);
}

// The first data byte of 0x80 or more ends the list, since SysEx data bytes have seven bits, and
// this is how an unused place is marked. 05, FF, 01, 02 sends the single byte 05; what follows the
// mark is dropped.
void SendMessageTools::sendSysEx(unsigned char high, unsigned char mid, unsigned char low, unsigned char d1,
                                 unsigned char d2, unsigned char d3, unsigned char d4)
{
    const unsigned char data[4] = {d1, d2, d3, d4};
    unsigned int count = 0;
    while (count < 4 && data[count] < 0x80)
        ++count;
    sendAddressed(0, high, mid, low, data, count);
}

// Counts its data like sendSysEx() but sends on port 1, the port the remote parameter updaters
// use.
void SendMessageTools::sendSysExToRemotePort(unsigned char high, unsigned char mid, unsigned char low,
                                             unsigned char d1, unsigned char d2, unsigned char d3,
                                             unsigned char d4)
{
    const unsigned char data[4] = {d1, d2, d3, d4};
    unsigned int count = 0;
    while (count < 4 && data[count] < 0x80)
        ++count;
    sendAddressed(1, high, mid, low, data, count);
}

void SendMessageTools::sendSysExPartSetControl(unsigned char part)
{
    sendAddressed(0, 0x0D, 0x00, 0x00, &part, 1);
}

void SendMessageTools::sendSysExMasterNumberSelect(unsigned char number)
{
    sendAddressed(0, 0x0A, 0x00, 0x00, &number, 1);
}

void SendMessageTools::sendModeChangeNow(unsigned char mode)
{
    sendAddressed(0, 0x0A, 0x00, 0x01, &mode, 1);
}

// Sends a mode change now or keeps it in pendingMode_. A held mode leaves later, when the operate
// call for the same mode finds it; sending at once clears whatever was waiting.
void SendMessageTools::sendSysExModeChange(unsigned char mode, bool hold)
{
    // Without a usable device id a mode held earlier is forgotten too, so it cannot go out later
    // when an id becomes available.
    if (deviceId_ == nullptr || !deviceId_->check())
    {
        pendingMode_ = Mode_None;
        return;
    }
    if (hold)
    {
        // There is one slot, so a second hold replaces the first: hold voice, then performance,
        // and the voice operate call no longer finds its mode.
        pendingMode_ = mode;
        return;
    }
    sendModeChangeNow(mode);
    pendingMode_ = Mode_None;
}

void SendMessageTools::sendSysExModeChangeVoice(bool hold)
{
    sendSysExModeChange(Mode_Voice, hold);
}

void SendMessageTools::sendSysExModeChangePerf(bool hold)
{
    sendSysExModeChange(Mode_Performance, hold);
}

void SendMessageTools::sendSysExModeChangeMulti(bool hold)
{
    sendSysExModeChange(Mode_Multi, hold);
}

void SendMessageTools::sendSysExModeChangeDemo(bool hold)
{
    sendSysExModeChange(Mode_Demo, hold);
}

void SendMessageTools::sendSysExModeChangeMaster(bool hold)
{
    sendSysExModeChange(Mode_Master, hold);
}

void SendMessageTools::sendSysExCompareMode(unsigned char value)
{
    sendAddressed(0, 0x0A, 0x00, 0x02, &value, 1);
}

void SendMessageTools::sendSysExSampleAuditionMode(unsigned char value)
{
    sendAddressed(0, 0x0A, 0x00, 0x03, &value, 1);
}

void SendMessageTools::sendSysExGeneralOperateStoreInformationMessage(unsigned char a, unsigned char b,
                                                                      unsigned char c)
{
    const unsigned char data[3] = {a, b, c};
    sendAddressed(0, 0x70, 0x00, 0x00, data, 3);
}

void SendMessageTools::sendSysExGeneralOperateCopyMixVoice(unsigned char value)
{
    sendAddressed(0, 0x70, 0x00, 0x03, &value, 1);
}

void SendMessageTools::sendSysExGeneralOperateChangeMulti()
{
    // A held multi mode change takes the place of the operate message; otherwise 70 00 04 goes out
    // with no data. A change pending for another mode stays in place for its own call.
    if (pendingMode_ == Mode_Multi)
    {
        sendModeChangeNow(Mode_Multi);
        pendingMode_ = Mode_None;
        return;
    }
    sendAddressed(0, 0x70, 0x00, 0x04, nullptr, 0);
}

void SendMessageTools::sendSysExGeneralOperateChangeVoice()
{
    // Same rule as for multi, with 70 00 05 as the message when no voice change is held.
    if (pendingMode_ == Mode_Voice)
    {
        sendModeChangeNow(Mode_Voice);
        pendingMode_ = Mode_None;
        return;
    }
    sendAddressed(0, 0x70, 0x00, 0x05, nullptr, 0);
}

void SendMessageTools::sendSysExGeneralOperateChangePerf()
{
    // Performance, demo and master send no operate message of their own here, so with nothing held
    // for the mode the call does nothing.
    if (pendingMode_ != Mode_Performance)
        return;
    sendModeChangeNow(Mode_Performance);
    pendingMode_ = Mode_None;
}

void SendMessageTools::sendSysExGeneralOperateChangeDemo()
{
    if (pendingMode_ != Mode_Demo)
        return;
    sendModeChangeNow(Mode_Demo);
    pendingMode_ = Mode_None;
}

void SendMessageTools::sendSysExGeneralOperateChangeMaster()
{
    if (pendingMode_ != Mode_Master)
        return;
    sendModeChangeNow(Mode_Master);
    pendingMode_ = Mode_None;
}

void SendMessageTools::sendSysExGeneralOperateStoreSystem()
{
    sendAddressed(0, 0x70, 0x00, 0x07, nullptr, 0);
}

void SendMessageTools::sendSysExGeneralOperateStoreMultiCurrent()
{
    sendAddressed(0, 0x70, 0x00, 0x08, nullptr, 0);
}

void SendMessageTools::sendSysExGeneralOperateStoreMultiNumber(unsigned char number)
{
    sendAddressed(0, 0x70, 0x00, 0x09, &number, 1);
}

void SendMessageTools::sendSysExQuickSetupNumber(unsigned char number)
{
    sendAddressed(0, 0x70, 0x02, 0x00, &number, 1);
}

void SendMessageTools::sendSysExGeneralOperateModeChange(unsigned char mode)
{
    sendAddressed(0, 0x70, 0x06, 0x00, &mode, 1);
}

// Searches the bank table for the msb and lsb pair; the row number then picks both the address mid
// byte and the program limit. Row 8 with program 5, if the bank has it, sends 71 0A 05 and the
// flag. A pair found in no row sends nothing.
void SendMessageTools::sendSysExFavoriteOperateFavoriteFlag(unsigned char msb, unsigned char lsb,
                                                            unsigned char program, unsigned char flag)
{
    for (unsigned short bank = 0; bank < voiceBankSelCountNoMix; ++bank)
    {
        if (voiceBankSelTable[bank].msb != msb || voiceBankSelTable[bank].lsb != lsb)
            continue;
        // The program becomes the low address byte, so it must exist in the bank: with 64
        // programs, 63 passes and 64 is dropped. The first matching row decides; later rows are
        // not tried.
        if (program >= voiceProgramNumberSum[bank])
            return;
        sendAddressed(0, 0x71, favoriteMidByte[bank], program, &flag, 1);
        return;
    }
}

void SendMessageTools::sendSysExIdentityReply(unsigned char modelKind, unsigned char version)
{
    if (deviceId_ == nullptr || !deviceId_->check())
        return;
    // A local copy, because bytes 8 to 10 are filled in here and the template must stay unchanged.
    // A model kind other than 0 or 1 keeps the template's bytes 8 and 9.
    unsigned char reply[sizeof SYSEX_ADDRESS_IDENTITY_REPLY];
    std::memcpy(reply, SYSEX_ADDRESS_IDENTITY_REPLY, sizeof reply);
    if (modelKind == 0)
    {
        reply[8] = 0x3D;
        reply[9] = 0x06;
    }
    else if (modelKind == 1)
    {
        reply[8] = 0x3C;
        reply[9] = 0x06;
    }
    reply[10] = version;
    // The message is already complete, so the closing steps of sendMIDICommonMessage() are skipped
    // and the bridge is called directly.
    sysExBuffer_.setMessage(reply, sizeof reply);
    sysExBuffer_.addMIDIData(SysExMessageBuffer::Kind_CommonMessage);
    if (bridge_ != nullptr)
        bridge_->sendMIDICommonMessage(sysExBuffer_);
}

// --- notices ---

void SendMessageTools::sendPopupMixingVoiceFull()
{
    if (bridge_ != nullptr)
        bridge_->sendBdaMessage(Popup_MixingVoiceFull);
}

void SendMessageTools::sendPopupPleaseKeepPowerOn(bool show)
{
    if (bridge_ != nullptr)
        bridge_->sendBdaMessage(show ? Popup_PleaseKeepPowerOn : Popup_HidePleaseKeepPowerOn);
}

// --- three-byte messages ---

void SendMessageTools::sendThreeBytes(unsigned int command, unsigned char status, unsigned char data1,
                                      unsigned char data2)
{
    // midi_ is a member that the next send overwrites, so a bridge has to use or copy the three
    // bytes before it returns. Two-byte messages such as program change leave a zero in the last
    // place.
    midi_[0] = status;
    midi_[1] = data1;
    midi_[2] = data2;
    if (bridge_ != nullptr)
        bridge_->sendTgCommand(command, midi_);
}

// The low four bits of channel go into the status byte, so channel 18 sends 0x92. The upper bits
// are lost here; sendPort() is what turns them into a port selection.
void SendMessageTools::sendNoteOn(unsigned char channel, unsigned char note, unsigned char velocity,
                                  unsigned short groupId)
{
    sendThreeBytes(tgMidiInterfaceCommand | ownerIdFromGroupId(groupId),
                   static_cast<unsigned char>(0x90 | (channel & 0x0F)), note, velocity);
}

void SendMessageTools::sendNoteOff(unsigned char channel, unsigned char note, unsigned char velocity,
                                   unsigned short groupId)
{
    sendThreeBytes(tgMidiInterfaceCommand | ownerIdFromGroupId(groupId),
                   static_cast<unsigned char>(0x80 | (channel & 0x0F)), note, velocity);
}

// Here and in sendControlChange() the channel is ORed in unmasked, unlike in the note sends, so it
// has to be 0 to 15 already.
void SendMessageTools::receiveProgramChange(unsigned char channel, unsigned char program,
                                            unsigned short groupId)
{
    sendThreeBytes(tgMidiInterfaceCommand | ownerIdFromGroupId(groupId),
                   static_cast<unsigned char>(0xC0 | channel), program, 0x00);
}

void SendMessageTools::sendControlChange(unsigned char controller, unsigned char value,
                                         unsigned short groupId, unsigned char channel)
{
    sendThreeBytes(tgMidiInterfaceCommand | ownerIdFromGroupId(groupId),
                   static_cast<unsigned char>(0xB0 | channel), controller, value);
}

// Neither reads nor updates currentPort_, so a port selected by calling this directly is not known
// to sendPort().
void SendMessageTools::sendPortMessage(unsigned char port, unsigned short groupId)
{
    sendThreeBytes(tgMidiInterfaceCommand | ownerIdFromGroupId(groupId), 0xF5, port, 0x00);
}

// Channels 0 to 15 belong to port 1 and 16 to 31 to port 2: channel 18 gives (18 >> 4) + 1 = 2.
// The last port is remembered so that a run of messages for one port sends the selection once.
void SendMessageTools::sendPort(unsigned char channel, unsigned short groupId)
{
    const auto port = static_cast<unsigned char>((channel >> 4) + 1);
    if (port == currentPort_)
        return;
    currentPort_ = port;
    sendPortMessage(port, groupId);
}

// Controller 0x40 with value 0 is the MIDI hold pedal released. The group id is not read, so no
// owner code is added to the command.
void SendMessageTools::sendControlChangeSosutenutoPedal(unsigned char channel, unsigned short)
{
    sendThreeBytes(tgMidiInterfaceCommand, static_cast<unsigned char>(0xB0 | (channel & 0x0F)), 0x40, 0x00);
}

// Sends seventeen messages: controller 0x0B at 127, the fifteen table defaults under a command of
// their own, then pitch bend at its centre. Its low seven bits come first, so 00 40 means 0x40 *
// 128 = 8192.
void SendMessageTools::sendControllerResetOn(unsigned char channel)
{
    const auto status = static_cast<unsigned char>(0xB0 | (channel & 0x0F));
    sendThreeBytes(tgCommand_ControllerReset, status, 0x0B, 0x7F);
    for (const auto& controller : controllerDefaults)
        sendThreeBytes(tgCommand_ControllerDefaults, status, controller[0], controller[1]);
    sendThreeBytes(tgCommand_ControllerReset, static_cast<unsigned char>(0xE0 | (channel & 0x0F)), 0x00,
                   0x40);
}

// The order within each group of four matters: 0x64 and 0x65 choose a registered parameter, and
// 0x06 and 0x26 then write to the chosen one. The table chooses parameters 1 and 2, which MIDI
// defines as fine and coarse tuning, and sets both to 40 00.
void SendMessageTools::sendRPNReset(unsigned char channel)
{
    const auto status = static_cast<unsigned char>(0xB0 | (channel & 0x0F));
    for (const auto& message : rpnReset)
        sendThreeBytes(tgCommand_ControllerReset, status, message[0], message[1]);
}

void SendMessageTools::sendCtrlChangeReset(unsigned char channel)
{
    sendRPNReset(channel);
}

void SendMessageTools::sendCtrlChangeReset()
{
    for (unsigned char channel = 0; channel < 16; ++channel)
        sendCtrlChangeReset(channel);
}

// --- tone-generator records ---

void SendMessageTools::sendTgCommand(unsigned int command, unsigned char* data)
{
    if (bridge_ != nullptr)
        bridge_->sendTgCommand(command, data);
}

void SendMessageTools::sendTgCommand(unsigned int command, TGInterfaceBuffer& buffer)
{
    if (bridge_ != nullptr)
        bridge_->sendTgCommand(command, buffer.records());
    // Emptying the buffer is part of sending: otherwise the next command would carry the old
    // records in front of its own. It happens without a bridge too, so unsent records do not pile
    // up.
    buffer.resetRecords();
}

void SendMessageTools::sendSetTempo(unsigned short tempo)
{
    // The tempo is split into two bytes, high first: 300 is 0x012C and goes in as 01 2C.
    commonBuffer_.addParameInterface(static_cast<unsigned char>(tempo >> 8), lowByte(tempo), 0, 0,
                                     static_cast<unsigned char>(0));
    sendTgCommand(tgCommand_SetTempo, commonBuffer_);
}

void SendMessageTools::sendMeasureTiming()
{
    commonBuffer_.addParameInterface(0, 0, 0, 0, static_cast<unsigned char>(0));
    sendTgCommand(tgCommand_MeasureTiming, commonBuffer_);
}

void SendMessageTools::sendDamp(unsigned char value)
{
    commonBuffer_.addParameInterface(value, 0, 0, 0, static_cast<unsigned char>(0));
    sendTgCommand(tgCommand_Damp, commonBuffer_);
}

void SendMessageTools::sendSetBoxControlValue(unsigned char value)
{
    commonBuffer_.addParameInterface(value, 0, 0, 0, static_cast<unsigned char>(0));
    sendTgCommand(tgCommand_SetBoxControlValue, commonBuffer_);
}

void SendMessageTools::sendAudioInputPartMute(unsigned short part, unsigned char value)
{
    commonBuffer_.addParameInterface(tgiAudioInPartMuteTable.code(leafAudioMute), value);
    sendTgCommand(part | tgiAudioInPartMuteTable.command, commonBuffer_);
}

void SendMessageTools::sendAudioInputPartOutputSelect(unsigned short part, unsigned char value)
{
    commonBuffer_.addParameInterface(tgiAudioInputPartParam8Table.code(leafAudioOutputSelect), value);
    sendTgCommand(part | tgiAudioInputPartParam8Table.command, commonBuffer_);
}

void SendMessageTools::sendAudioInputVolume(unsigned short part, unsigned char value)
{
    commonBuffer_.addParameInterface(tgiAudioInputPartParam8Table.code(leafAudioVolume), value);
    sendTgCommand(part | tgiAudioInputPartParam8Table.command, commonBuffer_);
}

// value is an index into the volume table and not the level that is sent, so it has to lie within
// that table.
void SendMessageTools::sendAudioInputVolumeDb(unsigned short part, unsigned char value)
{
    commonBuffer_.addParameInterface(tgiAudioVolumeTable.code(0), tgiAudioVolumeValueTable[value]);
    sendTgCommand(part | tgiAudioVolumeTable.command, commonBuffer_);
}

// The third code byte is replaced by the side, cut to its lowest bit, so 2 counts as side 0 and 3
// as side 1. The other code bytes come from the table.
void SendMessageTools::sendzNetMonitorInMute(unsigned char side, unsigned char value)
{
    const TG::Code& code = *tgizNetMonitorInMuteTable.code(0);
    commonBuffer_.addParameInterface(code.bytes[0], code.bytes[1], static_cast<unsigned char>(side & 0x01),
                                     code.bytes[3], value);
    sendTgCommand(tgizNetMonitorInMuteTable.command, commonBuffer_);
}

// Gate for flush(), storeTgBulkVoice() and storeTgBulkWaveform(). Without an action state tool it
// stays closed and these send nothing.
bool SendMessageTools::bulkActive() const
{
    return actionState_ != nullptr &&
           actionState_->check(ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave);
}

// The lowest bit of kind picks the store code: even kinds use leaf 0, odd ones leaf 1. false means
// that no bulk is running and nothing was sent; true does not prove that a bridge was there. The
// number is cut to its low byte, so 300 is stored as 0x2C.
bool SendMessageTools::storeTgBulkVoice(unsigned short number, unsigned char kind)
{
    if (!bulkActive())
        return false;
    const TG::Code& code = *tgiVoiceStoreTable.code((kind & 1) == 0 ? 0 : 1);
    commonBuffer_.addParameInterface(code.bytes[0], lowByte(number), code.bytes[2], code.bytes[3], 0u);
    sendTgCommand(tgiVoiceStoreTable.command, commonBuffer_);
    return true;
}

void SendMessageTools::storeTgBulkWaveform(unsigned short a, unsigned short b)
{
    if (!bulkActive())
        return;
    const TG::Code& code = *tgiWaveStoreTable.code(0);
    commonBuffer_.addParameInterface(code.bytes[0], lowByte(a), lowByte(b), code.bytes[3], 0u);
    sendTgCommand(tgiWaveStoreTable.command, commonBuffer_);
}

// c travels in the upper half of the 32-bit value: 2 becomes 0x00020000. The fourth byte is 1 here
// and 0 in storeTgUserWaveform(). Neither of the two asks bulkActive(), so they also send outside
// a bulk.
void SendMessageTools::storeTgPresetWaveform(unsigned short a, unsigned short b, unsigned short c)
{
    const TG::Code& code = *tgiWaveformStoreTable.code(0);
    commonBuffer_.addParameInterface(code.bytes[0], lowByte(a), lowByte(b), 0x01,
                                     static_cast<unsigned int>(c) << 16);
    sendTgCommand(tgiWaveformStoreTable.command, commonBuffer_);
}

void SendMessageTools::storeTgUserWaveform(unsigned short a, unsigned short b)
{
    const TG::Code& code = *tgiWaveformStoreTable.code(0);
    commonBuffer_.addParameInterface(code.bytes[0], lowByte(a), lowByte(b), 0x00, 0u);
    sendTgCommand(tgiWaveformStoreTable.command, commonBuffer_);
}

// Sends three records to the part as separate commands: 63, then 0, then the part's own number.
// The drum version differs in the second value, which is 127.
void SendMessageTools::sendBulkTriggerToNormalVoice(unsigned short part)
{
    const unsigned int command = part | tgiMultiPartVoiceTable.command;
    commonBuffer_.addParameInterface(tgiMultiPartVoiceTable.code(0), static_cast<unsigned char>(63));
    sendTgCommand(command, commonBuffer_);
    commonBuffer_.addParameInterface(tgiMultiPartVoiceTable.code(1), static_cast<unsigned char>(0));
    sendTgCommand(command, commonBuffer_);
    commonBuffer_.addParameInterface(tgiMultiPartVoiceTable.code(2), lowByte(part));
    sendTgCommand(command, commonBuffer_);
}

void SendMessageTools::sendBulkTriggerToDrumVoice(unsigned short part)
{
    const unsigned int command = part | tgiMultiPartVoiceTable.command;
    commonBuffer_.addParameInterface(tgiMultiPartVoiceTable.code(0), static_cast<unsigned char>(63));
    sendTgCommand(command, commonBuffer_);
    commonBuffer_.addParameInterface(tgiMultiPartVoiceTable.code(1), static_cast<unsigned char>(127));
    sendTgCommand(command, commonBuffer_);
    commonBuffer_.addParameInterface(tgiMultiPartVoiceTable.code(2), lowByte(part));
    sendTgCommand(command, commonBuffer_);
}

// A table is a run of 128 notes, so table 2, note 60 is read at 2 * 128 + 60 = 316. Sending after
// each record empties commonBuffer_ before the next one is added.
void SendMessageTools::initNotePitchOffsetTableNumber()
{
    const unsigned char code0 = tgiNotePitchOffsetTable.code(0)->bytes[0];
    for (unsigned int table = 0; table < notePitchOffsetTableSum; ++table)
    {
        for (unsigned int note = 0; note < 128; ++note)
        {
            commonBuffer_.addParameInterface(code0, 0x00, static_cast<unsigned char>(table),
                                             static_cast<unsigned char>(note),
                                             NotePitchOffsetTable[table * 128 + note]);
            sendTgCommand(tgiNotePitchOffsetTable.command, commonBuffer_);
        }
    }
}

// a fills bits 8 to 15 and b the low seven bits, both masked so that they cannot spill into the
// fixed command: a = 1 and b = 3 give 0xF1880183. The data goes to the bridge directly, with no
// record buffer between.
void SendMessageTools::sendTgBulkUserWaveform(unsigned short a, unsigned short b, unsigned char* data)
{
    sendTgCommand(tgCommand_UserWaveform | ((static_cast<unsigned int>(a) << 8) & 0xFFFF) | (b & 0x7Fu),
                  data);
}

// --- tone-generator bulk ---

void SendMessageTools::resetBuffers()
{
    commonBuffer_.resetRecords();
    voiceBuffer_.resetRecords();
    waveformBuffer_.resetRecords();
}

// Opens the gate for flush() and drops records left from before, so the bulk starts with empty
// buffers.
void SendMessageTools::startAsSendTgBulk()
{
    if (actionState_ != nullptr)
        actionState_->on(ActionStatus_Execut_SendTgiBulk);
    resetBuffers();
}

// Records not yet flushed are lost here, so the last flush has to come before this call.
void SendMessageTools::finishAsSendTgBulk()
{
    if (actionState_ != nullptr)
        actionState_->off(ActionStatus_Execut_SendTgiBulk);
    resetBuffers();
}

// Sends what the buffer has gathered, with the record count placed from bit 16 up in the command
// word: three records under 0xF0000700 with number 2 give 0xF0030702. An empty buffer sends
// nothing; outside a bulk the records stay where they are until a later flush or reset.
void SendMessageTools::flush(TGInterfaceBuffer& buffer, unsigned int command, unsigned int number)
{
    const unsigned int count = buffer.recordCount();
    if (count == 0 || !bulkActive())
        return;
    sendTgCommand((count << 16) + (command | number), buffer);
}

// The voice, insertion and effect sends share voiceBuffer_, so records of one kind must be flushed
// before those of another are added, or they would go out under the wrong command.
void SendMessageTools::sendTgBulkVoice(unsigned int command, unsigned int number)
{
    flush(voiceBuffer_, command, number);
}

void SendMessageTools::sendTgBulkCategoryVoice(unsigned int number)
{
    flush(voiceBuffer_, tgCommand_Category_Voice, number);
}

void SendMessageTools::sendTgBulkCategoryInsertion(unsigned int number)
{
    flush(voiceBuffer_, tgCommand_Category_Insertion, number);
}

void SendMessageTools::sendTgBulkCategoryEffect(unsigned int number)
{
    flush(voiceBuffer_, tgCommand_Category_Effect, number);
}

void SendMessageTools::sendTgBulkWaveform(unsigned int number)
{
    flush(waveformBuffer_, tgCommand_Category_Waveform, number);
}

// --- queries and relays ---

void SendMessageTools::sendGetPvxValue(unsigned short& a, unsigned short& b, unsigned char x, unsigned char y,
                                       unsigned char z)
{
    // The same four bytes carry question and answer: the reply has to be written over the query
    // before the bridge returns, because the array ends with this call. A reply of 01 02 03 04
    // gives a = 258 and b = 772.
    unsigned char query[4] = {x, y, z, 0x01};
    sendTgCommand(tgCommand_GetPvxValue, query);
    a = static_cast<unsigned short>(query[0] * 256 + query[1]);
    b = static_cast<unsigned short>(query[2] * 256 + query[3]);
}

// length counts five bytes more than the payload, so it has to be at least 5: 300 gives 295,
// written high byte first as 01 27. After the head comes the address of the payload, not its
// bytes, so the payload must stay alive until the receiver has read it.
void SendMessageTools::sendSendEffectEditorMessage(unsigned int length, const unsigned char* payload)
{
    EvtSrv::MemoryHolder holder(992);
    const unsigned int payloadLength = length - 5;
    const unsigned char head[4] = {static_cast<unsigned char>((payloadLength >> 8) & 0xFF),
                                   lowByte(payloadLength), 0x00, 0x00};
    (void)holder.writeRawBytes(head, sizeof head);
    (void)holder.writeRawBytes(&payload, sizeof payload);
    // The pointer leads into holder, which ends with this function, so the receiver has to be done
    // with it before it returns.
    sendTgCommand(tgCommand_EffectEditorMessage, holder.getBuffer() + EvtSrv::MemoryHolder::HeaderSize);
}

} // namespace CMA
