// Catalogue rewrite, favourite file, keybank list and contents size requests of the content server.
#include "contsrv/Configuration.h"
#include "contsrv/DataFile.h"
#include "contsrv/Server.h"
#include "server/ServerOperationsPrivate.h"

namespace ContSrv
{

using ModelSrv::ModelPartId_Void;

// Reads a 32-bit type and then an 8-bit flag from the payload, and a missing or short payload ends
// in ContRes_InvalidParameter. A non-zero flag hands the work to overwriteConfiguration; zero
// gathers the content list here and writes it out with writeConfiguration.
unsigned int Server::handleOverwriteConfig(const char*, EvtSrv::MemoryHolder* payload, EvtSrv::MemoryHolder*)
{
    std::uint32_t type = 0;
    std::uint8_t notify = 0;
    if (payload == nullptr || !payload->readU32(type) || !payload->readU8(notify))
        return ContRes_InvalidParameter;
    if (notify != 0)
        return overwriteConfiguration(static_cast<_ContType>(type), false);
    // This check guards only the zero-flag path, since the other one has already returned.
    if (model == nullptr || type < ContType_MultiTemplate || type > ContType_Remote)
        return ContRes_DoNothing;
    std::vector<_ContentInfo> list;
    const unsigned int result = getContentInfoList(static_cast<_ContType>(type), list);
    if (result != ContRes_Success)
        return result;
    return writeConfiguration(static_cast<_ContType>(type), list);
}

// Writes one byte per preset voice, so a preset's index is also its byte offset in the data.
unsigned int Server::handleOverwriteFavoriteFile(const char*, EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    if (model == nullptr)
        return ContRes_DoNothing;
    PresetContentsTable& table = model->presetVoices;
    DataFile file((workDirectory + FavoriteFileName).c_str(), OpenMode_Write);
    Data* data = file.isOpen() ? file.openData() : nullptr;
    if (data == nullptr)
        return file.getLastResult();
    const unsigned short count = table.getElementSum();
    for (unsigned short index = 0; index < count; ++index)
    {
        // Zeroed for each preset because the result of get is ignored: if get fills nothing in, a
        // 0 byte is still written and later presets keep their offsets.
        _PresetContentInfo element{};
        table.currentElement = index;
        (void)table.get(element, index, false);
        // Any non-zero flag is stored as 1, so a value of 4 also becomes 1.
        const unsigned char flag = element.favoriteFlag != 0 ? 1 : 0;
        (void)data->write(&flag, 1);
    }
    return file.closeData(data);
}

unsigned int Server::handleRequestKeybankList(const char*, EvtSrv::MemoryHolder* payload,
                                              EvtSrv::MemoryHolder* reply)
{
    std::uint32_t number = 0;
    const bool decoded = payload != nullptr && payload->readU32(number);
    // Without a reply holder there is nowhere to put the list, so this succeeds even when the
    // payload could not be decoded.
    if (reply == nullptr)
        return ContRes_Success;
    reply->clear();
    // Failure replies keep the header of a successful one, a 32-bit result and two 16-bit values,
    // with the keybank count at 0 so that no records follow.
    auto answer = [&](unsigned int result)
    {
        reply->writeU32(result);
        reply->writeU16(0);
        reply->writeU16(0);
        return result;
    };
    if (!decoded)
        return answer(ContRes_InvalidParameter);
    const std::uint16_t id = getContentId(ContType_Waveform, number);
    if (id == ModelPartId_Void)
        return answer(ContRes_DoNothing);
    std::string path = workDirectory + getSubDirectoryName(ContType_Waveform);
    unsigned int result = getFilename(ContType_Waveform, id, path);
    if (result == ContRes_EmptyContent)
        return answer(ContRes_DoNothing); // a number without a waveform
    if (result != ContRes_Success)
        return answer(result);
    std::unique_ptr<WaveformData> data;
    result = detail::readWaveformFile(path, data);
    // The format is checked only after a successful read, because data starts out null.
    if (result == ContRes_Success)
        result = data->checkFormat();
    if (result != ContRes_Success)
        return answer(result);
    const unsigned short count = data->getKeybankSum();
    reply->writeU32(ContRes_Success);
    reply->writeU16(count);
    reply->writeU16(data->getPitchOffsetTableNumber());
    // Each record takes 16 bytes: six single bytes, two 32-bit values and two flag bytes. Three
    // keybanks therefore add 48 bytes after the 8-byte header.
    for (unsigned short index = 0; index < count; ++index)
    {
        WaveformData::Keybank keybank;
        (void)data->getKeybank(keybank, index);
        reply->writeU8(keybank.noteLimitLow);
        reply->writeU8(keybank.noteLimitHigh);
        reply->writeU8(keybank.velocityLimitLow);
        reply->writeU8(keybank.velocityLimitHigh);
        reply->writeU8(keybank.centerNote);
        reply->writeU8(keybank.sampleBlockCount);
        reply->writeU32(keybank.sampleRate);
        reply->writeU32(keybank.sampleLength);
        // The two lowest bits of reserved go out as separate bytes, lowest first: a value of 2
        // gives 0, then 1.
        reply->writeU8(keybank.reserved & 1u);
        reply->writeU8((keybank.reserved >> 1) & 1u);
    }
    return ContRes_Success;
}

unsigned int Server::handleRequestContentsSize(const char*, EvtSrv::MemoryHolder* payload,
                                               EvtSrv::MemoryHolder* reply)
{
    std::uint32_t type = 0;
    // Stays in force when the type cannot be read, and the reply then carries zero for both sizes.
    unsigned int result = ContRes_InvalidParameter;
    std::uint32_t used = 0;
    std::uint32_t capacity = 0;
    if (payload != nullptr && payload->readU32(type))
    {
        const auto contentType = static_cast<_ContType>(type);
        capacity = getContentsCapacity(contentType);
        if (capacity == 0)
        {
            result = ContRes_DoNothing;
        }
        else
        {
            used = getContentsSize(contentType, workDirectory);
            // Patterns and songs are counted together, so with 300 used by patterns and 200 by
            // songs, a request for either gives 500, measured against the requested type's
            // capacity.
            if (contentType == ContType_Pattern)
                used += getContentsSize(ContType_Song, workDirectory);
            else if (contentType == ContType_Song)
                used += getContentsSize(ContType_Pattern, workDirectory);
            // Zero use gives ContRes_DoNothing, but the reply still reports the capacity.
            result = used != 0 ? ContRes_Success : ContRes_DoNothing;
            // Caps the reported use: 1200 against a capacity of 1000 is sent as 1000.
            if (used > capacity)
                used = capacity;
        }
    }
    detail::writeReply(reply, result, used, capacity);
    return result;
}

} // namespace ContSrv
