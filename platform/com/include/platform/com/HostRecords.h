#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/com/ComTypes.h"
#include "platform/com/Unknown.h"

// Records exchanged through the COM-style interfaces of the component and its hosts, in the 64-bit layout
// both sides use. Bytes marked reserved belong to the host protocol; the component reads and writes them only
// as part of whole-record copies.

// A rectangle of the host: left, top, right, bottom.
struct tagRECT
{
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct tagSIZE
{
    std::int32_t cx;
    std::int32_t cy;
};

// Property-page information: its own size, the title, the page size, a document string, a help file (UTF-16
// texts from malloc, freed by the receiver) and a help context.
struct tagPROPPAGEINFO
{
    std::uint32_t cb;
    unsigned short* pszTitle;
    tagSIZE size;
    unsigned short* pszDocString;
    unsigned short* pszHelpFile;
    std::uint32_t dwHelpContext;
};

// A counted array of GUIDs from malloc, freed by the receiver.
struct tagCAUUID
{
    std::uint32_t cElems;
    GUID* pElems;
};

// Event kinds of tagMPEVENT::type, one bit each.
enum : std::uint32_t
{
    kMPEventNoteOff = 0x20,
    kMPEventNoteOn = 0x40,
    kMPEventPolyPressure = 0x80,
    kMPEventControlChange = 0x100,
    kMPEventProgramChange = 0x200,
    kMPEventChannelPressure = 0x400,
    kMPEventPitchBend = 0x800,
    kMPEventSystemExclusive = 0x10000,
    // Every kind with a bit here carries a data block.
    kMPEventDataBlockKinds = 0x3F0000,
};

// One MIDI event of the host protocol, 80 bytes.
struct tagMPEVENT
{
    std::uint32_t type; // one bit per kind (above)
    std::uint8_t reserved0[12];
    std::uint64_t port;    // the host's port number; its low 32 bits are what a queue's first filter tests
    std::uint32_t channel; // low four bits used
    std::uint8_t reserved1[4];
    std::uint32_t filterValue; // what a queue's second filter tests
    std::uint8_t reserved2[20];
    std::uint32_t length;    // bytes in the data block
    std::uint32_t shortData; // a channel message's data bytes: the first in bits 0-7, the second in bits 8-15
    void* data;              // the data block, from malloc; its receiver frees it
    std::uint8_t reserved3[8];
};

// A list of ids: a count and that many 8-byte entries whose low 32 bits are the ids.
struct tagMPIDLIST
{
    std::uint32_t count;
    std::uint64_t* ids;
};

// The state a host hands to an event filter; only the flag byte is read.
struct tagMPQSTATUS
{
    std::uint8_t reserved0[24];
    std::uint8_t flags;
    std::uint8_t reserved1[7];
};

// Flag of tagMPQSTATUS::flags: events may be fetched from the queue.
inline constexpr std::uint8_t kMPQStatusEventsAvailable = 0x40;

// A host-protocol message; it begins with its 16-byte message id (MPMSG_PortsChanged, ...). What follows the
// id belongs to each message and is read by nothing here.
struct tagMPMSG
{
    CFUUIDBytes messageId;
};

enum _MPTIME_FORMAT : std::uint32_t
{
};
enum _MPINITIALISE_MODE : std::uint32_t
{
};

// 64-bit stream positions and sizes.
struct LARGE_INTEGER
{
    std::int64_t QuadPart;
};
struct ULARGE_INTEGER
{
    std::uint64_t QuadPart;
};

struct FILETIME
{
    std::uint32_t dwLowDateTime;
    std::uint32_t dwHighDateTime;
};

// Stream statistics (IStream::Stat).
struct tagSTATSTG
{
    unsigned short* pwcsName;
    std::uint32_t type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    std::uint32_t grfMode;
    std::uint32_t grfLocksSupported;
    GUID clsid;
    std::uint32_t grfStateBits;
    std::uint32_t reserved;
};

// An advised connection, as a connection enumerator hands it out.
struct tagCONNECTDATA
{
    IUnknown* pUnk;
    std::uint32_t dwCookie;
};

static_assert(sizeof(tagRECT) == 16);
static_assert(sizeof(tagPROPPAGEINFO) == 48 && offsetof(tagPROPPAGEINFO, pszTitle) == 8 &&
              offsetof(tagPROPPAGEINFO, size) == 16 && offsetof(tagPROPPAGEINFO, pszDocString) == 24 &&
              offsetof(tagPROPPAGEINFO, pszHelpFile) == 32 && offsetof(tagPROPPAGEINFO, dwHelpContext) == 40);
static_assert(sizeof(tagCAUUID) == 16 && offsetof(tagCAUUID, pElems) == 8);
static_assert(sizeof(tagMPEVENT) == 80 && offsetof(tagMPEVENT, type) == 0 &&
              offsetof(tagMPEVENT, port) == 16 && offsetof(tagMPEVENT, channel) == 24 &&
              offsetof(tagMPEVENT, filterValue) == 32 && offsetof(tagMPEVENT, length) == 56 &&
              offsetof(tagMPEVENT, shortData) == 60 && offsetof(tagMPEVENT, data) == 64);
static_assert(sizeof(tagMPIDLIST) == 16 && offsetof(tagMPIDLIST, ids) == 8);
static_assert(offsetof(tagMPQSTATUS, flags) == 24);
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(ULARGE_INTEGER) == 8);
