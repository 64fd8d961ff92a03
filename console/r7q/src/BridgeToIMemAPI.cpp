/*
 * Wraps an R7QIMemAPI for callers that work with plain buffers and bool results. CBridgeToIMemAPI
 * passes calls on to m_api, and succeeded turns a status into true or false. Saved blocks travel
 * in a QByteArray between the two sides, made by copyIn on the way in and emptied by copyOut on
 * the way out. Bulk notices and the question whether a bulk is being sent go to the R7QQObject
 * that editorOf finds behind the same API.
 */
#include "r7q/BridgeToIMemAPI.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

#include "memapi/EditorAddresses.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

namespace bridge_to_i_mem_api
{

// A status of the memory API counts as success when it is not negative.
bool succeeded(int status)
{
    return status >= 0;
}

// kEditorState/kOnline, kMultiPartVoice kBankSelectMsb and kBankSelectLsb.

void copyOut(const QByteArray& block, void* buffer, int capacity)
{
    // The shorter length wins: a 40-byte block leaves the last 60 bytes of a 100-byte buffer as
    // they were, and a 200-byte block is cut to its first 100.
    const int count = std::min(capacity, static_cast<int>(block.size()));
    // A negative capacity would become a huge size_t in memcpy, so the count is tested before the
    // cast.
    if (count > 0 && buffer)
        std::memcpy(buffer, block.constData(), static_cast<std::size_t>(count));
}

QByteArray copyIn(const void* data, int length)
{
    // The length test matters as much as the null test: QByteArray takes a negative length to mean
    // a zero-terminated string and would search for its end.
    return data && length > 0 ? QByteArray(static_cast<const char*>(data), length) : QByteArray();
}

// Reads a saved block through the memory API into the buffer, at most capacity bytes, whatever the status.
template <class Read> bool readSaved(void* buffer, int capacity, Read read)
{
    QByteArray block;
    const int status = read(block);
    copyOut(block, buffer, capacity);
    return succeeded(status);
}

R7QQObject* editorOf(R7QIMemAPI* api)
{
    // Null when there is no API or when the object behind it is not an R7QQObject; the callers
    // test for this.
    return api ? qobject_cast<R7QQObject*>(api->MAPI_qself()) : nullptr;
}

} // namespace bridge_to_i_mem_api
using bridge_to_i_mem_api::copyIn;
using bridge_to_i_mem_api::editorOf;
using bridge_to_i_mem_api::readSaved;
using bridge_to_i_mem_api::succeeded;
using EditorAddresses::kBankSelectLsb;
using EditorAddresses::kBankSelectMsb;
using EditorAddresses::kEditorState;
using EditorAddresses::kMultiPartVoice;
using EditorAddresses::kOnline;

// The cast gives null for an object that is not an R7QIMemAPI. The methods that go through
// editorOf allow for that; the others need a real one.
CBridgeToIMemAPI::CBridgeToIMemAPI(ModelServiceIMemAPI* api) : m_api(dynamic_cast<R7QIMemAPI*>(api)) {}

CBridgeToIMemAPI::~CBridgeToIMemAPI() = default;

bool CBridgeToIMemAPI::MAPI_writeMIDI(const void* data, int length) const
{
    return succeeded(m_api->MAPI_writeMIDI(data, length));
}

bool CBridgeToIMemAPI::MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0,
                                             bool channelMessage) const
{
    return succeeded(m_api->MAPI_readMIDIFromPort(port, data, length, addF0, channelMessage));
}

bool CBridgeToIMemAPI::MAPI_isVoiceMode() const
{
    return m_api->MAPI_isVoiceMode();
}

bool CBridgeToIMemAPI::MAPI_isSavedParam() const
{
    return m_api->MAPI_isSavedParam();
}

bool CBridgeToIMemAPI::MAPI_getSavedMultiParam(void* buffer, int capacity) const
{
    return readSaved(buffer, capacity,
                     [this](QByteArray& block) { return m_api->MAPI_getSavedMultiParam(block); });
}

bool CBridgeToIMemAPI::MAPI_setSavedMultiParam(const void* data, int length)
{
    return succeeded(m_api->MAPI_setSavedMultiParam(copyIn(data, length)));
}

bool CBridgeToIMemAPI::MAPI_getSavedArpeggioParam(void* buffer, int capacity) const
{
    return readSaved(buffer, capacity,
                     [this](QByteArray& block) { return m_api->MAPI_getSavedArpeggioParam(block); });
}

bool CBridgeToIMemAPI::MAPI_setSavedArpeggioParam(const void* data, int length)
{
    return succeeded(m_api->MAPI_setSavedArpeggioParam(copyIn(data, length)));
}

bool CBridgeToIMemAPI::MAPI_getSavedVoiceParam(void* buffer, int capacity, int part) const
{
    return readSaved(buffer, capacity,
                     [this, part](QByteArray& block) { return m_api->MAPI_getSavedVoiceParam(block, part); });
}

bool CBridgeToIMemAPI::MAPI_setSavedVoiceParam(const void* data, int length, int part)
{
    return succeeded(m_api->MAPI_setSavedVoiceParam(copyIn(data, length), part));
}

void CBridgeToIMemAPI::emitBulkError(Bulk::Error error)
{
    if (R7QQObject* editor = editorOf(m_api))
        editor->emitBulkError(error);
}

void CBridgeToIMemAPI::emitBulkTypeChange(Bulk::BulkType type)
{
    if (R7QQObject* editor = editorOf(m_api))
        editor->emitBulkTypeChange(type);
}

bool CBridgeToIMemAPI::isOnline() const
{
    // The value 2 alone counts as online; 1 or 3 would give false.
    return m_api->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) == 2;
}

bool CBridgeToIMemAPI::isBulkTransmitting() const
{
    R7QQObject* editor = editorOf(m_api);
    return editor && editor->isBulkTransmitting();
}

// Finds the part's bank from its two bank select numbers, then asks for the type of that bank. The
// result 0 stands both for a bank that was not found and for a type that reads as false.
int CBridgeToIMemAPI::getPartVoiceType(int part)
{
    const auto channel = static_cast<short>(part);
    const int msb = m_api->MAPI_getIndParam(kMultiPartVoice, kBankSelectMsb, channel, false, nullptr);
    const int lsb = m_api->MAPI_getIndParam(kMultiPartVoice, kBankSelectLsb, channel, false, nullptr);
    unsigned int bank = 0;
    // Accepts kSuccess alone, whereas succeeded lets a status pass when it is not negative.
    if (m_api->MAPI_getVoiceBankFromMSBLSB(static_cast<unsigned int>(msb), static_cast<unsigned int>(lsb),
                                           &bank) != IMemAPI::kSuccess)
        return 0;
    return m_api->MAPI_getVoiceBankType(static_cast<VoiceBank::Bank>(bank)) ? 1 : 0;
}

bool CBridgeToIMemAPI::getFavoriteData(std::vector<char>& data) const
{
    return m_api->getFavoriteData(data);
}

bool CBridgeToIMemAPI::setFavoriteData(const std::vector<char>& data)
{
    return m_api->setFavoriteData(data);
}
