#pragma once
// Types the product memory API shares with the device link, the editor server and the add-ons: the editor's
// modes, the kinds of file it reads, the byte record it hands files and blocks in, and the names of the
// device link's classes and types it holds or passes.

#include <cstdint>
#include <cstdlib>

#include "console/console_export.h"

// The editor's modes as kEditorState/kMode holds them. The core takes these two; other values are refused.
namespace Mode
{
enum Mode : std::int32_t
{
    kVoice = 0,
    kMulti = 5
};
} // namespace Mode

// The kinds of file the editor reads, derived from the file name.
namespace R7QFile
{
enum Type : std::int32_t
{
    kUnknown = 0,
    kFerruleEditor = 1,       // .F5E
    kFerruleModuleEditor = 2, // .F6E
    kFerruleHardware = 3,     // .F5A, .F5V
    kTarnlowEditor = 4,       // .T5E
    kTarnlowHardware = 5,     // .T5A, .T5V
    kWendleVoiceEditor = 6,   // .D5E
    kWendleMultiEditor = 7    // .D7E
};
} // namespace R7QFile

// The bulk kinds and the bulk errors belong to the device link, which defines their values; the memory API
// passes them on as 32-bit enumerations.
namespace Bulk
{
enum BulkType : std::int32_t;
enum Error : std::int32_t;
} // namespace Bulk

// The device link's SysEx vocabulary.
namespace R7QEditorMidi
{
struct Address;
} // namespace R7QEditorMidi

// The device link's objects that the memory API owns or hands out.
class ActiveSenseRequest;
class CAutoSyncManager;
class CDataSyncManager;
class CIdentityRequest;
class CMidiReceive;
class CMidiReceiveThread;
class CPreMidiReceiveThread;
class CR7QBulkAssistant;
class CSynchronousBulkSender;
class CTotalRecall;
class IMidiPortNameManager;

// A byte buffer handed between the memory API and its assistant: owned (allocated by alloc and freed with
// the record) or borrowed (the caller's bytes). Not copyable; one thread at a time.
class CONSOLE_EXPORT R7QRawData
{
public:
    R7QRawData() = default;
    R7QRawData(void* bytes, int length) : data(static_cast<char*>(bytes)), size(length) {}
    R7QRawData(char* bytes, int length) : data(bytes), size(length) {}
    ~R7QRawData();
    R7QRawData(const R7QRawData&) = delete;
    R7QRawData& operator=(const R7QRawData&) = delete;

    // Makes the record own a buffer of length bytes (growing an owned one), and answers it; null when no
    // memory could be had or the length is negative (the record is then empty).
    char* alloc(int length);
    // alloc (length), then a copy of length bytes from source; false when the buffer could not be had.
    bool set(const void* source, int length);

    bool owned = false;
    char* data = nullptr;
    std::int32_t size = 0;
};
