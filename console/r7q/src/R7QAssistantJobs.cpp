// The product assistant's jobs and files: passed on to the job and storage assistants, the caller's bytes
// carried in content data buffers.
#include <cstring>
#include <memory>
#include <span>

#include "contsrv/Data.h"
#include "r7q/JobAssistant.h"
#include "r7q/R7QAssistant.h"
#include "r7q/StorageAssistant.h"

namespace r7q_assistant_jobs
{

// The buffers the callees read and fill: open for writing, the byte-order mark 2 in the header.
std::unique_ptr<ContSrv::Data> makeBuffer()
{
    auto data = std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Write, 992);
    data->asHolder().setByteOrderMark(2);
    return data;
}

// A buffer holding the caller's bytes, positioned at their start; null when they could not all be written.
std::unique_ptr<ContSrv::Data> takeBytes(const R7QRawData& raw)
{
    auto data = makeBuffer();
    if (raw.size < 0 || (raw.size > 0 && raw.data == nullptr))
        return nullptr;
    const auto size = static_cast<unsigned int>(raw.size);
    if (size > 0 && data->write(reinterpret_cast<const unsigned char*>(raw.data), size) != size)
        return nullptr;
    (void)data->seekPayload(0);
    return data;
}

// Whether a raw buffer holds what it says it does: no negative length, and bytes behind a positive one.
bool holdsBytes(const R7QRawData& raw)
{
    return raw.size == 0 || (raw.size > 0 && raw.data != nullptr);
}

// The caller's bytes where they lie, for the readers that take them so (a buffer that holdsBytes).
std::span<const unsigned char> borrowBytes(const R7QRawData& raw)
{
    if (raw.size <= 0)
        return {};
    return {reinterpret_cast<const unsigned char*>(raw.data), static_cast<std::size_t>(raw.size)};
}

bool giveBytes(const ContSrv::Data& data, R7QRawData& raw)
{
    return raw.set(data.payloadBytes(), static_cast<int>(data.payloadSize()));
}

} // namespace r7q_assistant_jobs

using r7q_assistant_jobs::borrowBytes;
using r7q_assistant_jobs::giveBytes;
using r7q_assistant_jobs::holdsBytes;
using r7q_assistant_jobs::makeBuffer;
using r7q_assistant_jobs::takeBytes;

bool R7QAssistant::getBankVoiceParam(R7QRawData& voice, VoiceBank::Bank bank, int number)
{
    if (!m_jobAssistant)
        return false;
    auto data = makeBuffer();
    if (!m_jobAssistant->getVoiceParam(*data, bank, number))
        return false;
    return giveBytes(*data, voice);
}

bool R7QAssistant::setBankVoiceParam(const char* name, const R7QRawData& voice, VoiceBank::Bank bank,
                                     int number)
{
    auto data = takeBytes(voice);
    return m_jobAssistant && data && m_jobAssistant->setVoiceParam(name, *data, bank, number);
}

bool R7QAssistant::storeVoice(VoiceBank::Bank bank, int number)
{
    return m_jobAssistant && m_jobAssistant->storeVoice(bank, number);
}

bool R7QAssistant::storeMixVoice(int part, VoiceBank::Bank bank, int number)
{
    return m_jobAssistant && m_jobAssistant->storeMixVoice(part, bank, number);
}

bool R7QAssistant::reflectInitialMulti(int number, bool wait)
{
    return m_jobAssistant && m_jobAssistant->reflectInitialMulti(number, wait);
}

bool R7QAssistant::copySong(int source, int destination)
{
    return m_jobAssistant && m_jobAssistant->copySong(source, destination);
}

bool R7QAssistant::mixInit(bool a, bool b, bool c, bool* parts, bool* flags)
{
    return m_jobAssistant && m_jobAssistant->mixInit(a, b, c, parts, flags);
}

bool R7QAssistant::voiceInitNormal(int part, bool a, bool b, bool c, bool* flags)
{
    return m_jobAssistant && m_jobAssistant->voiceInitNormal(part, a, b, c, flags);
}

bool R7QAssistant::voiceInitDrum(int part, bool a, bool b, bool c, bool* keys)
{
    return m_jobAssistant && m_jobAssistant->voiceInitDrum(part, a, b, c, keys);
}

bool R7QAssistant::setUserArpContentName(int number, const char* name)
{
    return m_jobAssistant && m_jobAssistant->setUserArpContentName(number, name);
}

bool R7QAssistant::setUserMultiContentName(int number, const char* name)
{
    return m_jobAssistant && m_jobAssistant->setUserMultiContentName(number, name);
}

bool R7QAssistant::reflectVoiceFile(int part)
{
    return m_jobAssistant && m_jobAssistant->reflectVoiceFile(part);
}

// The all-data file's three steps read the caller's bytes where they lie: a copy of a file of up to a
// gigabyte beside the caller's would double what the load holds.
bool R7QAssistant::loadAllSongFileData(const R7QRawData& file)
{
    return m_storageAssistant && holdsBytes(file) &&
           m_storageAssistant->loadAllSongFileData(borrowBytes(file));
}

bool R7QAssistant::loadAllSongFileData(const R7QRawData& file, int multi)
{
    return m_storageAssistant && holdsBytes(file) &&
           m_storageAssistant->loadAllSongFileData(borrowBytes(file), multi);
}

bool R7QAssistant::getSongListFromFileData(const R7QRawData& file, std::list<std::string>& names)
{
    return m_storageAssistant && holdsBytes(file) &&
           m_storageAssistant->getSongListFromFileData(borrowBytes(file), names);
}

bool R7QAssistant::setBrindleEditorVoiceData(const R7QRawData& file)
{
    auto data = takeBytes(file);
    return m_storageAssistant && data && m_storageAssistant->setBrindleEditorVoiceData(*data);
}

bool R7QAssistant::checkAllSongFileData(const R7QRawData& file, int multi)
{
    return m_storageAssistant && holdsBytes(file) &&
           m_storageAssistant->checkAllSongFileData(borrowBytes(file), multi);
}

bool R7QAssistant::checkBrindleEditorVoiceData(const R7QRawData& file)
{
    auto data = takeBytes(file);
    return m_storageAssistant && data && m_storageAssistant->checkBrindleEditorVoiceData(*data);
}

bool R7QAssistant::getVoiceListFromFile(R7QFile::Type kind, const R7QRawData& file,
                                        std::map<unsigned int, std::string>& voices)
{
    auto data = takeBytes(file);
    return m_storageAssistant && data && m_storageAssistant->getVoiceListFromFileData(kind, *data, voices);
}

bool R7QAssistant::getVoiceListFromFile(R7QFile::Type kind, ContSrv::Data& file,
                                        std::map<unsigned int, std::string>& voices)
{
    return m_storageAssistant && m_storageAssistant->getVoiceListFromFileData(kind, file, voices);
}

bool R7QAssistant::getVoiceDataFromFile(R7QFile::Type kind, ContSrv::Data& file, unsigned int number,
                                        R7QRawData& voice)
{
    if (!m_storageAssistant)
        return false;
    auto out = makeBuffer();
    if (!m_storageAssistant->getVoiceDataFromFileData(kind, file, number, *out))
        return false;
    return giveBytes(*out, voice);
}

bool R7QAssistant::getVoiceDataFromFile(R7QFile::Type kind, const R7QRawData& file, unsigned int number,
                                        R7QRawData& voice)
{
    auto data = takeBytes(file);
    if (!m_storageAssistant || !data)
        return false;
    auto out = makeBuffer();
    if (!m_storageAssistant->getVoiceDataFromFileData(kind, *data, number, *out))
        return false;
    return giveBytes(*out, voice);
}
