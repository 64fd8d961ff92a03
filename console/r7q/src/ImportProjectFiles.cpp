// The three readers of single voices: containers of this model as stored, of the older sibling and of the
// sibling family converted by the content server.
#include <cstring>
#include <memory>
#include <vector>

#include "contsrv/ContentTypes.h"
#include "contsrv/Server.h"
#include "r7q/ImportFiles.h"

namespace r7q_import
{

using Entries = std::vector<ContSrv::ProjectFile::EntryElement>;

// The largest piece a stored voice is copied in.
constexpr unsigned int kPiece = 4096;

// The first steps of every reader: the voice entry of the number. True when the file names it exactly once;
// otherwise false with the reader's answer: the list's own when it failed, else success (nothing to read).
bool findVoice(ContSrv::ProjectFile& file, unsigned int number, Entries& entries, unsigned int& answer)
{
    // The list is narrowed to voices with this number, so its size tells how often the file names
    // the voice.
    answer = file.getEntryList(entries, ContSrv::ContType_Voice, number);
    // Two or more entries count as nothing to read, just like none. The readers then return the
    // success in answer and leave the output untouched, so success alone does not prove that a
    // voice was loaded.
    return answer == ContSrv::ContRes_Success && entries.size() == 1;
}

} // namespace r7q_import

using r7q_import::Entries;
using r7q_import::findVoice;
using r7q_import::kPiece;

// Opens the container for reading only; result carries the outcome of the base class, and the
// caller has to check it before loading voices.
CImportProjectFile::CImportProjectFile(ContSrv::Data* file, ContSrv::Server* server, unsigned int clientIndex,
                                       unsigned int& result)
    : ContSrv::ProjectFile(file, ContSrv::OpenMode_Read, server, clientIndex, result)
{
}

// Copies the stored bytes without conversion. On an error part of the voice may already be in the
// output, so the caller must discard it.
unsigned int CImportProjectFile::loadVoiceData(ContSrv::Data& out, unsigned int number)
{
    Entries entries;
    unsigned int answer = ContSrv::ContRes_Success;
    if (!findVoice(*this, number, entries, answer))
        return answer;
    // Moves m_data to the start of the entry; the loop below reads on from there.
    const unsigned int sought = seekToData(entries.front());
    if (sought != ContSrv::ContRes_Success)
        return sought;
    unsigned char piece[kPiece];
    // An entry of 10000 bytes is copied as 4096, 4096 and 1808. An empty entry skips the loop and
    // succeeds.
    for (unsigned int left = entries.front().dataSize; left > 0;)
    {
        const unsigned int n = left < kPiece ? left : kPiece;
        // A short read is an error of this file and is kept in m_lastResult; a failed write
        // belongs to the output and is only returned.
        if (m_data->read(piece, n) != n)
            return m_lastResult = ContSrv::ContRes_ReadError;
        if (out.write(piece, n) != n)
            return ContSrv::ContRes_WriteError;
        left -= n;
    }
    return ContSrv::ContRes_Success;
}

CImportBrindleProjectFile::CImportBrindleProjectFile(ContSrv::Data* file, ContSrv::Server* server,
                                                     unsigned int clientIndex, unsigned int& result)
    : ContSrv::BrindleProjectFile(file, ContSrv::OpenMode_Read, server, clientIndex, result)
{
}

// Gathers the voice's bytes into a buffer of their own, then has the content server convert them
// into the output.
unsigned int CImportBrindleProjectFile::loadVoiceData(ContSrv::Data& out, unsigned int number)
{
    Entries entries;
    unsigned int answer = ContSrv::ContRes_Success;
    if (!findVoice(*this, number, entries, answer))
        return answer;
    const EntryElement& entry = entries.front();
    std::unique_ptr<ContSrv::Data> source;
    // This offset is a marker and not a position, so it has to be tested before the size and the
    // range.
    if (entry.dataOffset == DataOffset_SampleVoice)
    {
        source.reset(makeSampleVoiceData(entry));
    }
    else if (entry.dataSize == 0)
    {
        return m_lastResult;
    }
    else if (m_data != nullptr && entry.dataOffset <= m_data->payloadSize() &&
             m_data->payloadSize() - entry.dataOffset >= entry.dataSize)
    {
        // The entry's bytes, bounded by the file.
        source = std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Read, entry.dataSize);
        // The buffer is used only when it has the full size, because the copy relies on it.
        if (source->payloadSize() == entry.dataSize)
        {
            std::memcpy(source->payloadBytes(), m_data->payloadBytes() + entry.dataOffset, entry.dataSize);
            source->seekPayload(0);
        }
        else
        {
            // Dropping the buffer sends this case to the missing source exit below.
            source.reset();
        }
    }
    else
    {
        m_lastResult = ContSrv::ContRes_ReadError;
    }
    // Gives null both for a missing server and for one that is not a ContSrv::Server.
    auto* server = dynamic_cast<ContSrv::Server*>(m_server);
    // A missing source takes precedence and returns the recorded result; a source without a server
    // is an invalid parameter.
    if (!source || server == nullptr)
        return source ? ContSrv::ContRes_InvalidParameter : m_lastResult;
    const unsigned int converted = server->convertFromWendle(getVoiceType(entry), *source, out);
    source.reset();
    // The container itself was read without trouble, so its own result is success even if the
    // conversion failed; the caller gets that in converted.
    m_lastResult = ContSrv::ContRes_Success;
    return converted;
}

CImportFerruleProjectFile::CImportFerruleProjectFile(ContSrv::Data* file, ContSrv::Server* server,
                                                     unsigned int clientIndex, unsigned int& result)
    : ContSrv::FerruleProjectFile(file, ContSrv::OpenMode_Read, server, clientIndex, result)
{
}

// Reads the entry through the container and picks the server's conversion by the version of the
// file.
unsigned int CImportFerruleProjectFile::loadVoiceData(ContSrv::Data& out, unsigned int number)
{
    Entries entries;
    unsigned int answer = ContSrv::ContRes_Success;
    if (!findVoice(*this, number, entries, answer))
        return answer;
    EntryElement& entry = entries.front();
    const unsigned int sought = seekToData(entry);
    if (sought != ContSrv::ContRes_Success)
        return sought;
    auto* server = dynamic_cast<ContSrv::Server*>(m_server);
    if (server == nullptr)
        return ContSrv::ContRes_InvalidParameter;
    // An entry without data has nothing to convert; its information goes to the server instead,
    // which is why the server is looked up first.
    if (entry.dataSize == 0)
        return server->setEntryInformation(ContSrv::ContType_Voice, entry);
    std::unique_ptr<ContSrv::Data> source(makeData<ContSrv::Data>(entry.dataSize, 0, 1));
    if (!source)
        return m_lastResult;
    // Puts the buffer at its start before the converter receives it.
    source->seekPayload(0);
    // Stays the answer when the version index is none of 0, 1 and 2, and the output is then
    // untouched.
    unsigned int converted = ContSrv::ContRes_DoNothing;
    switch (getVersionIndex())
    {
    case 0:
        converted = server->convertFromFerruleV100(ContSrv::ContType_Voice, *source, out);
        break;
    case 1:
        converted = server->convertFromFerruleV110(ContSrv::ContType_Voice, *source, out);
        break;
    case 2:
        converted = server->convertFromFerruleModule(ContSrv::ContType_Voice, *source, out);
        break;
    default:
        break;
    }
    source.reset();
    m_lastResult = ContSrv::ContRes_Success;
    return converted;
}
