/*
 * Builds outgoing system exclusive messages and recognises incoming ones. A message object copies
 * its class's byte template into m_bytes, after which setters patch the address, device number and
 * data bytes in place. The compare methods hold received bytes against that filled buffer, so an
 * object doubles as a pattern. The bulk dump and acknowledge recognisers work on raw bytes and
 * need no object. Inserting data keeps the closing F7 last and, in a bulk dump, the byte count and
 * checksum in step.
 */
#include "r7q/EditorMidi.h"

#include <iterator>

namespace R7QEditorMidi
{

namespace editor_midi
{

constexpr unsigned char kSysExStart = 0xF0;
constexpr unsigned char kMakerId = 0x43;
constexpr unsigned char kSysExEnd = 0xF7;
constexpr unsigned char kModelIdHigh = 0x7F;
constexpr unsigned char kModelId = 0x0D;
constexpr unsigned char kModelIdAlternative = 0x0E;

// Bulk dump layout: byte count at 5 and 6, address at 7 to 9, data from 10.
constexpr int kByteCountHigh = 5;
constexpr int kByteCountLow = 6;
constexpr int kBulkAddressHigh = 7;
constexpr int kBulkAddressMid = 8;
constexpr int kBulkAddressLow = 9;
constexpr int kBulkMinimumLength = 12;

// An index outside the template yields 0, so a message longer than its template is filled up with
// zeros.
template <std::size_t N> unsigned char templateByte(const unsigned char (&bytes)[N], int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? bytes[index] : 0;
}

// The checksum of bytes [first, last): (0 - sum) AND 7F.
unsigned char checkSum(const unsigned char* bytes, int first, int last)
{
    // The low seven bits of the data and checksum together are zero: a sum of 85 hex gives 7B, and
    // 85 + 7B = 100 hex.
    unsigned int sum = 0;
    for (int i = first; i < last; ++i)
        sum += bytes[i];
    return static_cast<unsigned char>((0u - sum) & 0x7F);
}

// The header every bulk recogniser tests first.
bool bulkHeader(int length, const unsigned char* bytes)
{
    // The length is tested before a byte is read. Twelve bytes are a dump without data, with the
    // checksum at 10 and F7 at 11, so a recogniser that passed this test may read up to index 11.
    // The low four bits of byte 2 are left open.
    return bytes != nullptr && length >= kBulkMinimumLength && bytes[0] == kSysExStart &&
           bytes[1] == kMakerId && (bytes[2] & 0xF0) == 0;
}

} // namespace editor_midi
using editor_midi::bulkHeader;
using editor_midi::checkSum;
using editor_midi::kBulkAddressHigh;
using editor_midi::kBulkAddressLow;
using editor_midi::kBulkAddressMid;
using editor_midi::kByteCountHigh;
using editor_midi::kByteCountLow;
using editor_midi::kMakerId;
using editor_midi::kModelId;
using editor_midi::kModelIdAlternative;
using editor_midi::kModelIdHigh;
using editor_midi::kSysExEnd;
using editor_midi::kSysExStart;
using editor_midi::templateByte;

// --- MessageSuperClass ---

MessageSuperClass::~MessageSuperClass() = default;

// Runs in the constructors, where a virtual call reaches the class under construction and not one
// derived from it. A derived class whose template differs has to put its bytes right itself.
void MessageSuperClass::initialize()
{
    const int length = size();
    if (m_bytes.empty())
        m_bytes.resize(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        m_bytes[i] = msgBase(i);
    // The model id goes over whatever the template holds there; compareMessageKind later tests
    // received messages against these two bytes.
    m_bytes[idPos()] = kModelIdHigh;
    m_bytes[idPos() + 1] = kModelId;
}

void MessageSuperClass::setAddress(const Address& address)
{
    const int at = addressPos();
    // All three address bytes must fit, or the message stays as it is.
    if (static_cast<int>(m_bytes.size()) < at + 3)
        return;
    m_bytes[at] = address.high;
    m_bytes[at + 1] = address.mid;
    m_bytes[at + 2] = address.low;
}

Address MessageSuperClass::getAddress() const
{
    return getAddress(static_cast<int>(m_bytes.size()), m_bytes.data());
}

Address MessageSuperClass::getAddress(int length, const unsigned char* bytes) const
{
    const int at = addressPos();
    if (bytes == nullptr || length < at + 3)
        return Address();
    return Address(bytes[at], bytes[at + 1], bytes[at + 2]);
}

void MessageSuperClass::setDeviceNumber(int number)
{
    const int at = devNumPos();
    if (static_cast<int>(m_bytes.size()) <= at)
        return;
    m_bytes[at] = static_cast<unsigned char>(m_bytes[at] | (number & 0x0F));
}

bool MessageSuperClass::compareMessageKind(int length, const unsigned char* bytes) const
{
    // A message at least as long as this one keeps the reads below inside the received bytes.
    if (bytes == nullptr || length < size() || m_bytes.empty())
        return false;
    const int device = devNumPos();
    for (int i = 0; i < device; ++i)
        if (bytes[i] != m_bytes[i])
            return false;
    // The low four bits of the received byte are masked off, so 13 hex is compared as 10 hex. The
    // byte of this message is taken whole.
    if (m_bytes[device] != (bytes[device] & 0xF0))
        return false;
    const int id = idPos();
    if (bytes[id] != m_bytes[id])
        return false;
    // Messages are built with the first model id, but the alternative one is accepted on reception
    // too.
    return bytes[id + 1] == m_bytes[id + 1] || bytes[id + 1] == kModelIdAlternative;
}

bool MessageSuperClass::compareAddress(int length, const unsigned char* bytes) const
{
    return compareMessageKind(length, bytes) && getAddress(length, bytes) == getAddress();
}

// --- CParameterChange ---

CParameterChange::CParameterChange()
{
    initialize();
}

CParameterChange::CParameterChange(const CParameterChange& other)
    : MessageSuperClass(other), m_size(other.m_size)
{
}

CParameterChange::~CParameterChange() = default;

unsigned char CParameterChange::msgBase(int index) const
{
    return templateByte(kMsgBase, index);
}

void CParameterChange::insertData(unsigned char value)
{
    if (m_bytes.empty())
        return;
    // The value takes the place of the closing F7 and a new F7 follows, so m_size grows by one
    // with the buffer.
    m_bytes.back() = value;
    m_bytes.push_back(kSysExEnd);
    ++m_size;
}

void CParameterChange::setData(unsigned char value, int offset)
{
    // The data bytes lie between dataPos and the closing F7.
    if (offset < 0 || dataPos() + offset >= m_size - 1)
        return;
    m_bytes[dataPos() + offset] = value;
}

// --- CParameterChangeRequest ---

CParameterChangeRequest::CParameterChangeRequest()
{
    // The base constructor filled m_bytes from its own template; byte 2 is the one taken from this
    // class's.
    m_bytes[2] = kMsgBase[2];
}

CParameterChangeRequest::~CParameterChangeRequest() = default;

unsigned char CParameterChangeRequest::msgBase(int index) const
{
    return templateByte(kMsgBase, index);
}

// --- CParameterRequest, CBulkDumpRequest ---

CParameterRequest::CParameterRequest()
{
    initialize();
}

CParameterRequest::~CParameterRequest() = default;

unsigned char CParameterRequest::msgBase(int index) const
{
    return templateByte(kMsgBase, index);
}

CBulkDumpRequest::CBulkDumpRequest()
{
    initialize();
}

CBulkDumpRequest::~CBulkDumpRequest() = default;

unsigned char CBulkDumpRequest::msgBase(int index) const
{
    return templateByte(kMsgBase, index);
}

// --- CBulkDump ---

CBulkDump::CBulkDump()
{
    initialize();
}

CBulkDump::~CBulkDump() = default;

unsigned char CBulkDump::msgBase(int index) const
{
    return templateByte(kMsgBase, index);
}

void CBulkDump::insertData(unsigned char value)
{
    if (m_bytes.empty())
        return;
    // The new byte goes where the checksum stands; checksum and F7 follow it.
    m_bytes.insert(std::prev(m_bytes.end(), 2), value);
    ++m_size;
    // The count is raised before the checksum is made, because the checksum covers the two count
    // bytes.
    setByteCount(getByteCount() + 1);
    updateCheckSum();
}

void CBulkDump::setByteCount(int count)
{
    if (m_bytes.empty())
        return;
    // Seven bits go into each byte: 300 is stored as 2 and 44, and 2 x 128 + 44 gives 300 again.
    // The largest count that fits is 16383.
    m_bytes[kByteCountHigh] = static_cast<unsigned char>((count / 128) & 0x7F);
    m_bytes[kByteCountLow] = static_cast<unsigned char>(count & 0x7F);
}

int CBulkDump::getByteCount() const
{
    if (m_bytes.empty())
        return 0;
    return m_bytes[kByteCountHigh] * 128 + m_bytes[kByteCountLow];
}

void CBulkDump::updateCheckSum()
{
    if (m_bytes.empty())
        return;
    // The checksum stands just before F7, at m_size - 2, so m_size has to be up to date. The sum
    // runs from the byte count to the last data byte.
    m_bytes[m_size - 2] = checkSum(m_bytes.data(), kByteCountHigh, m_size - 2);
}

bool CBulkDump::isBulkDump(int length, const unsigned char* bytes)
{
    return bulkHeader(length, bytes);
}

bool CBulkDump::isSystemBulkDump(int length, const unsigned char* bytes)
{
    if (!bulkHeader(length, bytes) || bytes[kBulkAddressHigh] != 0x00 || bytes[kBulkAddressLow] != 0x00)
        return false;
    const unsigned char mid = bytes[kBulkAddressMid];
    return mid == 0x03 || mid == 0x04 || mid == 0x20 || mid == 0x21 || (mid >= 0x30 && mid <= 0x37) ||
           mid == 0x40 || (mid >= 0x50 && mid <= 0x57) || (mid >= 0x60 && mid <= 0x62);
}

bool CBulkDump::isFavoriteFlagDump(int length, const unsigned char* bytes)
{
    return bulkHeader(length, bytes) && bytes[kBulkAddressHigh] == 0x71;
}

bool CBulkDump::isFooter(int length, const unsigned char* bytes)
{
    // With a byte count of zero the checksum is at 10, which puts F7 at 11.
    return bulkHeader(length, bytes) && bytes[kByteCountHigh] == 0x00 && bytes[kByteCountLow] == 0x00 &&
           bytes[kBulkAddressHigh] == 0x0F && bytes[11] == kSysExEnd;
}

bool CBulkDump::isFileDump(int length, const unsigned char* bytes)
{
    return bulkHeader(length, bytes) && bytes[kBulkAddressHigh] == 0x0C;
}

bool CBulkDump::testCheckSum(int length, const unsigned char* bytes)
{
    if (bytes == nullptr || length < 2)
        return false;
    // Below eight bytes there is nothing between byte 5 and the checksum's place to add up, so 0
    // is expected.
    const unsigned char expected = length < 8 ? 0 : checkSum(bytes, kByteCountHigh, length - 2);
    return bytes[length - 2] == expected;
}

// --- CAcknowledge ---

bool CAcknowledge::isAcknowledge(int length, const unsigned char* bytes)
{
    return bytes != nullptr && length == 5 && bytes[0] == kSysExStart && bytes[1] == kMakerId &&
           (bytes[2] & 0xF0) == 0x60 && bytes[3] == 0x02 && bytes[4] == kSysExEnd;
}

} // namespace R7QEditorMidi
