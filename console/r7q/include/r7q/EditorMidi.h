#pragma once

#include <vector>

#include "console/console_export.h"
#include "r7q/BulkTypes.h"

// The editor's own SysEx vocabulary: three-byte addresses, the message classes that build and recognise the
// instrument's SysEx byte by byte, and the named addresses the device link and the memory API send to or look
// for. The core model has its own, larger address map; these are for the editor's talk with the instrument
// outside the model's updaters (receive dispatch, online handshake, bulk and sync, meters, editor commands).
//
// Wire formats (n = the low four bits of the device number; every byte between F0 and F7 is below 80):
//   parameter change                F0 43 1n 7F 0D ah am al d1 .. dk F7
//   parameter change, request form  F0 43 4n 7F 0D ah am al d1 .. dk F7   (editor commands)
//   parameter request               F0 43 3n 7F 0D ah am al F7
//   bulk dump request               F0 43 2n 7F 0D ah am al F7
//   bulk dump                       F0 43 0n 7F 0D bh bl ah am al d1 .. dc cs F7   (c = bh * 128 + bl)
//   acknowledge (received)          F0 43 6n 02 F7
// On receipt the model id 7F 0E is accepted beside 7F 0D.
//
// A message object is a short-lived local, built, filled, sent or compared and dropped; it is used on one
// thread at a time. Nothing here fails: short or foreign input answers false or the address 00 00 00.
namespace R7QEditorMidi
{

// Three address bytes: high, mid, low.
struct Address
{
    unsigned char high = 0;
    unsigned char mid = 0;
    unsigned char low = 0;

    constexpr Address() = default;
    constexpr Address(unsigned char h, unsigned char m, unsigned char l) : high(h), mid(m), low(l) {}
    friend constexpr bool operator==(const Address&, const Address&) = default;
};

// An address tagged with the bulk type it belongs to: the element of the bulk assistant's queue.
struct AddressHasBulktype
{
    unsigned char high = 0;
    unsigned char mid = 0;
    unsigned char low = 0;
    Bulk::BulkType type = Bulk::kNoBulk;

    constexpr AddressHasBulktype() = default;
    constexpr AddressHasBulktype(unsigned char h, unsigned char m, unsigned char l, Bulk::BulkType t)
        : high(h), mid(m), low(l), type(t)
    {
    }
    constexpr AddressHasBulktype(const Address& address, Bulk::BulkType t)
        : high(address.high), mid(address.mid), low(address.low), type(t)
    {
    }
    constexpr Address getAddress() const { return Address(high, mid, low); }
    // Replaces the three bytes and keeps the type.
    constexpr void setAddress(const Address& address)
    {
        high = address.high;
        mid = address.mid;
        low = address.low;
    }
    friend constexpr bool operator==(const AddressHasBulktype&, const AddressHasBulktype&) = default;
};

// An address with the direction it is synchronised in: the element of the sync queues.
struct SSendAdrs
{
    Address address;
    SyncDirection direction = kSyncUnset;

    constexpr SSendAdrs() = default;
    constexpr SSendAdrs(const Address& a, SyncDirection d) : address(a), direction(d) {}
    friend constexpr bool operator==(const SSendAdrs&, const SSendAdrs&) = default;
};

// The base of the message classes: a heap byte array holding one whole message, F0 to F7, made from the
// class's template by initialize. The positions of the device number, the model id and the address are the
// class's.
class CONSOLE_EXPORT MessageSuperClass
{
public:
    virtual ~MessageSuperClass();

    // Makes the message from the template: size() bytes of msgBase, then the model id 7F 0D at idPos.
    virtual void initialize();
    virtual void setAddress(const Address& address);
    virtual Address getAddress() const;
    // The address of a received message; 00 00 00 when it is too short to hold one.
    virtual Address getAddress(int length, const unsigned char* bytes) const;
    // ORs the number's low four bits into the device byte; meant for a fresh message.
    virtual void setDeviceNumber(int number);
    virtual int size() const = 0;
    // True when the received message is at least as long as this one, begins F0 43, has this message's kind
    // in the high four bits of its device byte (the device number is not compared) and the model id 7F 0D or
    // 7F 0E.
    virtual bool compareMessageKind(int length, const unsigned char* bytes) const;
    // compareMessageKind, and the received address equals this message's.
    virtual bool compareAddress(int length, const unsigned char* bytes) const;
    virtual int devNumPos() const = 0;
    virtual int addressPos() const = 0;
    virtual int idPos() const = 0;
    // The byte of the class's template at an index.
    virtual unsigned char msgBase(int index) const = 0;

    // The message's size() bytes; null before initialize.
    const unsigned char* getMessage() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }

protected:
    MessageSuperClass() = default;
    MessageSuperClass(const MessageSuperClass&) = default;
    MessageSuperClass& operator=(const MessageSuperClass&) = delete;

    std::vector<unsigned char> m_bytes;
};

// Parameter change F0 43 1n 7F 0D ah am al d1 .. dk F7; it grows with every data byte. Copyable.
class CONSOLE_EXPORT CParameterChange : public MessageSuperClass
{
public:
    static constexpr unsigned char kMsgBase[9] = {0xF0, 0x43, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};

    CParameterChange();
    CParameterChange(const CParameterChange& other);
    CParameterChange& operator=(const CParameterChange&) = delete;
    ~CParameterChange() override;

    int size() const override { return m_size; }
    int devNumPos() const override { return 2; }
    int addressPos() const override { return 5; }
    int idPos() const override { return 3; }
    unsigned char msgBase(int index) const override;
    virtual int dataPos() const { return 8; }

    // Appends one data byte in place of the closing F7, which follows it again.
    void insertData(unsigned char value);
    // Overwrites the data byte at offset; an offset outside the bytes inserted so far writes nothing.
    void setData(unsigned char value, int offset);

protected:
    int m_size = 9;
};

// The request form of a parameter change, F0 43 4n 7F 0D ah am al d1 .. dk F7: the editor's commands.
class CONSOLE_EXPORT CParameterChangeRequest : public CParameterChange
{
public:
    static constexpr unsigned char kMsgBase[9] = {0xF0, 0x43, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};

    CParameterChangeRequest();
    CParameterChangeRequest(const CParameterChangeRequest&) = delete;
    ~CParameterChangeRequest() override;

    unsigned char msgBase(int index) const override;
};

// Parameter request F0 43 3n 7F 0D ah am al F7; fixed length.
class CONSOLE_EXPORT CParameterRequest : public MessageSuperClass
{
public:
    static constexpr unsigned char kMsgBase[9] = {0xF0, 0x43, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};

    CParameterRequest();
    CParameterRequest(const CParameterRequest&) = delete;
    ~CParameterRequest() override;

    int size() const override { return 9; }
    int devNumPos() const override { return 2; }
    int addressPos() const override { return 5; }
    int idPos() const override { return 3; }
    unsigned char msgBase(int index) const override;
};

// Bulk dump request F0 43 2n 7F 0D ah am al F7; fixed length.
class CONSOLE_EXPORT CBulkDumpRequest : public MessageSuperClass
{
public:
    static constexpr unsigned char kMsgBase[9] = {0xF0, 0x43, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};

    CBulkDumpRequest();
    CBulkDumpRequest(const CBulkDumpRequest&) = delete;
    ~CBulkDumpRequest() override;

    int size() const override { return 9; }
    int devNumPos() const override { return 2; }
    int addressPos() const override { return 5; }
    int idPos() const override { return 3; }
    unsigned char msgBase(int index) const override;
};

// Bulk dump F0 43 0n 7F 0D bh bl ah am al d1 .. dc cs F7, 12 bytes when empty; it grows with every data
// byte. The checksum covers every byte from bh to the last data byte: cs = (0 - sum) AND 7F.
// The static recognisers take a received message; none of them looks at the model id.
class CONSOLE_EXPORT CBulkDump : public MessageSuperClass
{
public:
    static constexpr unsigned char kMsgBase[12] = {0xF0, 0x43, 0x00, 0x00, 0x00, 0x00,
                                                   0x00, 0x00, 0x00, 0x00, 0x00, 0xF7};

    CBulkDump();
    CBulkDump(const CBulkDump&) = delete;
    ~CBulkDump() override;

    int size() const override { return m_size; }
    int devNumPos() const override { return 2; }
    int addressPos() const override { return 7; }
    int idPos() const override { return 3; }
    unsigned char msgBase(int index) const override;

    // Appends one data byte before the checksum, counts it (bl carries into bh) and sums again.
    void insertData(unsigned char value);
    void setByteCount(int count);
    int getByteCount() const;
    // Writes the checksum over the current bytes; needed after setAddress or setDeviceNumber.
    void updateCheckSum();

    // At least 12 bytes, F0 43 and 0 in the high four bits of byte 2.
    static bool isBulkDump(int length, const unsigned char* bytes);
    // A bulk dump of one of the system blocks: ah 00, al 00, am 03, 04, 20, 21, 30-37, 40, 50-57, 60-62.
    static bool isSystemBulkDump(int length, const unsigned char* bytes);
    // A bulk dump of favourite flags: ah 71.
    static bool isFavoriteFlagDump(int length, const unsigned char* bytes);
    // The footer of an edit-buffer bulk: no data, ah 0F, F7 at byte 11.
    static bool isFooter(int length, const unsigned char* bytes);
    // A file dump: ah 0C.
    static bool isFileDump(int length, const unsigned char* bytes);
    // The byte before F7 is the checksum of bytes 5 to length - 3 (of none below 8 bytes).
    static bool testCheckSum(int length, const unsigned char* bytes);

protected:
    int m_size = 12;
};

// The instrument's acknowledge of a received bulk block, F0 43 6n 02 F7. Only recognised, never built.
class CONSOLE_EXPORT CAcknowledge
{
public:
    static constexpr unsigned char kMsgBase[5] = {0xF0, 0x43, 0x60, 0x02, 0xF7};

    // Exactly 5 bytes, F0 43 6n 02 F7 for any n.
    static bool isAcknowledge(int length, const unsigned char* bytes);
};

// The named addresses.
// System parameters (sync).
constexpr Address kMasterVolumeAdrs(0x00, 0x00, 0x00);
constexpr Address kMasterNoteShiftAdrs(0x00, 0x00, 0x01);
constexpr Address kMasterTuneAdrs(0x00, 0x00, 0x02);
constexpr Address kControllerResetAdrs(0x00, 0x00, 0x06);
constexpr Address kLocalSwitchAdrs(0x00, 0x00, 0x09);
constexpr Address kBasicReceiveChannelAdrs(0x00, 0x00, 0x0A);
constexpr Address kBasicTransmitChannelAdrs(0x00, 0x00, 0x0B);
constexpr Address kReceiveTransmitBankSelectAdrs(0x00, 0x00, 0x14);
constexpr Address kReceiveTransmitProgramChangeAdrs(0x00, 0x00, 0x15);
constexpr Address kPoweronModeAdrs(0x00, 0x00, 0x1E);
constexpr Address kADInputInsertionConnectTypeAdrs(0x00, 0x00, 0x23);
constexpr Address kARPMIDIOutSwitchAdrs(0x00, 0x00, 0x28);
constexpr Address kARPMIDIOutChannelAdrs(0x00, 0x00, 0x29);
constexpr Address kRBControlNumberAdrs(0x00, 0x00, 0x2A);
constexpr Address kFSAssignAdrs(0x00, 0x00, 0x2B);
constexpr Address kAssign1ControlNumberAdrs(0x00, 0x00, 0x2C);
constexpr Address kAssign2ControlNumberAdrs(0x00, 0x00, 0x2D);
constexpr Address kBCControlNumberAdrs(0x00, 0x00, 0x2E);
constexpr Address kFC1ControlNumberAdrs(0x00, 0x00, 0x2F);
constexpr Address kFC2ControlNumberAdrs(0x00, 0x00, 0x30);
constexpr Address kAssignableSwitch1AssignAdrs(0x00, 0x00, 0x31);
constexpr Address kAssignableSwitch2AssignAdrs(0x00, 0x00, 0x32);
constexpr Address kMidiSyncAdrs(0x00, 0x05, 0x0B);
constexpr Address kMidiClockOutAdrs(0x00, 0x05, 0x0C);
// System blocks (bulk lists).
constexpr Address kSystemInsertionAAdrs(0x00, 0x03, 0x00);
constexpr Address kSystemInsertionBAdrs(0x00, 0x04, 0x00);
constexpr Address kSystemMasterEQAdrs(0x00, 0x20, 0x00);
constexpr Address kSystemMasterEffectAdrs(0x00, 0x21, 0x00);
constexpr Address kMicroTuningTable1Adrs(0x00, 0x30, 0x00);
constexpr Address kMicroTuningTable2Adrs(0x00, 0x31, 0x00);
constexpr Address kMicroTuningTable3Adrs(0x00, 0x32, 0x00);
constexpr Address kMicroTuningTable4Adrs(0x00, 0x33, 0x00);
constexpr Address kMicroTuningTable5Adrs(0x00, 0x34, 0x00);
constexpr Address kMicroTuningTable6Adrs(0x00, 0x35, 0x00);
constexpr Address kMicroTuningTable7Adrs(0x00, 0x36, 0x00);
constexpr Address kMicroTuningTable8Adrs(0x00, 0x37, 0x00);
constexpr Address kSystemAudioInputADAdrs(0x00, 0x40, 0x00);
constexpr Address kMicroTuningNameTable1Adrs(0x00, 0x50, 0x00);
constexpr Address kMicroTuningNameTable2Adrs(0x00, 0x51, 0x00);
constexpr Address kMicroTuningNameTable3Adrs(0x00, 0x52, 0x00);
constexpr Address kMicroTuningNameTable4Adrs(0x00, 0x53, 0x00);
constexpr Address kMicroTuningNameTable5Adrs(0x00, 0x54, 0x00);
constexpr Address kMicroTuningNameTable6Adrs(0x00, 0x55, 0x00);
constexpr Address kMicroTuningNameTable7Adrs(0x00, 0x56, 0x00);
constexpr Address kMicroTuningNameTable8Adrs(0x00, 0x57, 0x00);
constexpr Address kQuickSetupTable1Adrs(0x00, 0x60, 0x00);
constexpr Address kQuickSetupTable2Adrs(0x00, 0x61, 0x00);
constexpr Address kQuickSetupTable3Adrs(0x00, 0x62, 0x00);
// Modes, edit buffer, store to flash.
// Mode values: 0 voice, 1 performance, 4 master, 5 multi, 6 demo.
constexpr Address kModeChangeAdrs(0x0A, 0x00, 0x01);
constexpr Address kCompareModeAdrs(0x0A, 0x00, 0x02);
constexpr Address kEditBufferFooterAdrs(0x0F, 0x30, 0x00);
// Sent as an empty bulk dump.
constexpr Address kStoreToFlashAdrs(0x11, 0x00, 0x00);
// Multi parts.
constexpr Address kMultiModeVoiceBankMSBAdrs(0x37, 0x00, 0x01);
constexpr Address kMultiModeVoiceBankLSBAdrs(0x37, 0x00, 0x02);
constexpr Address kMultiModeVoiceNumberAdrs(0x37, 0x00, 0x03);
constexpr Address kPartVolumeAdrs(0x37, 0x00, 0x0E);
constexpr Address kMultiModeArpChangeAdrs(0x38, 0x00, 0x38);
constexpr Address kVoiceModeNormArpChangeAdrs(0x40, 0x30, 0x45);
constexpr Address kVoiceModeDrumArpChangeAdrs(0x46, 0x30, 0x45);
// Meter data of the modelled effects.
constexpr Address kMasterEffectAdrs(0x61, 0x00, 0x00);
constexpr Address kInsertionEffectAAdrs(0x62, 0x00, 0x00);
constexpr Address kInsertionEffectBAdrs(0x63, 0x00, 0x00);
// The editor-only area.
constexpr Address kMuteAdrs(0x64, 0x00, 0x00);
constexpr Address kSoloAdrs(0x64, 0x01, 0x00);
constexpr Address kMultiNumberAdrs(0x64, 0x04, 0x00);
constexpr Address kVoiceModeVoiceBankMSBAdrs(0x65, 0x00, 0x00);
constexpr Address kVoiceModeVoiceBankLSBAdrs(0x65, 0x00, 0x01);
constexpr Address kVoiceModeVoiceNumberAdrs(0x65, 0x00, 0x02);
// What the instrument reports, and the editor link itself.
constexpr Address kVoiceStoreAdrs(0x70, 0x00, 0x00);
constexpr Address kMixVoiceChangeAdrs(0x70, 0x00, 0x03);
constexpr Address kMixChangeAdrs(0x70, 0x00, 0x04);
constexpr Address kVoiceChangeAdrs(0x70, 0x00, 0x05);
constexpr Address kActiveSenseAdrs(0x70, 0x00, 0x06);
constexpr Address kSystemStoreAdrs(0x70, 0x00, 0x07);
constexpr Address kCurrentMultiStoreAdrs(0x70, 0x00, 0x08);
constexpr Address kMultiStoreAdrs(0x70, 0x00, 0x09);
constexpr Address kOfflineAdrs(0x70, 0x00, 0x0A);
constexpr Address kHeartBeatAdrs(0x70, 0x01, 0x00);
constexpr Address kQuickSetupAdrs(0x70, 0x02, 0x00);
constexpr Address kEfBypassSwitchAdrs(0x70, 0x03, 0x00);
constexpr Address kAssignableSwitchAdrs(0x70, 0x05, 0x00);
// The instrument's mode at its second address; on receipt handled like kModeChangeAdrs.
constexpr Address kModeWithoutChangeAdrs(0x70, 0x06, 0x00);
constexpr Address kTempoInternalExternalAdrs(0x70, 0x07, 0x00);
constexpr Address kUserArpNameAdrs(0x70, 0x10, 0x00);
constexpr Address kUserMultiNameAdrs(0x70, 0x30, 0x00);
// Favourite flags of the voice banks (bulk lists).
constexpr Address kNormalVoicePreset1Adrs(0x71, 0x00, 0x00);
constexpr Address kNormalVoicePreset2Adrs(0x71, 0x01, 0x00);
constexpr Address kNormalVoicePreset3Adrs(0x71, 0x02, 0x00);
constexpr Address kNormalVoicePreset4Adrs(0x71, 0x03, 0x00);
constexpr Address kNormalVoicePreset5Adrs(0x71, 0x04, 0x00);
constexpr Address kNormalVoicePreset6Adrs(0x71, 0x05, 0x00);
constexpr Address kNormalVoicePreset7Adrs(0x71, 0x06, 0x00);
constexpr Address kNormalVoicePreset8Adrs(0x71, 0x07, 0x00);
constexpr Address kNormalVoiceGMAdrs(0x71, 0x09, 0x00);
constexpr Address kNormalVoiceUser1Adrs(0x71, 0x0A, 0x00);
constexpr Address kNormalVoiceUser2Adrs(0x71, 0x0B, 0x00);
constexpr Address kNormalVoiceUser3Adrs(0x71, 0x0C, 0x00);
constexpr Address kNormalVoiceUser4Adrs(0x71, 0x0D, 0x00);
constexpr Address kDrumVoicePresetAdrs(0x71, 0x20, 0x00);
constexpr Address kDrumVoiceGMAdrs(0x71, 0x21, 0x00);
constexpr Address kDrumVoiceUserAdrs(0x71, 0x28, 0x00);

} // namespace R7QEditorMidi
