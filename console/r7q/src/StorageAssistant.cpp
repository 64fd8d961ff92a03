// The storage assistant: the multis of an all-data file, the user voices of an older sibling's editor file,
// and the voices of files of this model, the sibling family and the older sibling. Every operation reads
// and checks the whole file before it removes or replaces anything of the user's.
#include "r7q/StorageAssistant.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "assistant/Assistant.h"
#include "contsrv/ContentTypes.h"
#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "contsrv/ProjectFile.h"
#include "contsrv/Server.h"
#include "contsrv/Work.h"
#include "jobs/JobTools.h"
#include "r7q/BridgeToIMemAPI.h"
#include "r7q/EditorProjectFile.h"
#include "r7q/ImportFiles.h"

namespace r7q_storage
{

using Entries = std::vector<ContSrv::ProjectFile::EntryElement>;

// Every container is opened with this client index of the content server.
constexpr unsigned int kClientIndex = 1;

// The user banks an older sibling's editor file fills: first content number and voice count.
constexpr std::pair<unsigned int, unsigned int> kBrindleUserBanks[] = {
    {0x3F0800, 128}, {0x3F0900, 128}, {0x3F2800, 32}};

// The user multis are numbered 0 to this.
constexpr int kLastUserMulti = 127;

bool listed(unsigned int result)
{
    return result == ContSrv::ContRes_Success || result == ContSrv::ContRes_DoNothing;
}

// A voice read out of a file, before it replaces the user's.
struct LoadedVoice
{
    unsigned int number;
    std::string name;
    std::unique_ptr<ContSrv::Data> data;
};

// The first kD7EVoiceBytes bytes of a .D7E's buffer as a buffer of their own; null for a buffer of another
// length.
std::unique_ptr<ContSrv::Data> d7eVoicePart(ContSrv::Data& file)
{
    const unsigned int used = file.getUsedSize();
    if (used != CR7QStorageAssistant::kD7EBufferShort && used != CR7QStorageAssistant::kD7EBufferLong)
        return nullptr;
    auto part = std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Read, CR7QStorageAssistant::kD7EVoiceBytes);
    if (part->payloadSize() != CR7QStorageAssistant::kD7EVoiceBytes)
        return nullptr;
    std::memcpy(part->payloadBytes(), file.payloadBytes(), CR7QStorageAssistant::kD7EVoiceBytes);
    part->seekPayload(0);
    return part;
}

// The user contents an all-data load replaces, in the order they are saved and brought back.
constexpr ContSrv::_ContType kReplacedTypes[] = {ContSrv::ContType_Voice, ContSrv::ContType_MultiTemplate};

// Removes every user content of the type from the work. The work lists the preset voices among its voices,
// so voices go at once; a content client that removes no multis at once (it answers "do nothing") has each
// multi removed in turn.
bool removeAll(ContSrv::Work& work, ContSrv::_ContType type)
{
    const unsigned int removed = work.removeContent(type, ContSrv::ContentNumber_All);
    if (type == ContSrv::ContType_Voice)
        return listed(removed);
    if (!listed(removed) && removed != ContSrv::ContRes_EmptyContent)
        return false;
    std::vector<ContSrv::_ContentInfo> left;
    (void)work.getContentInfoList(type, left);
    for (const ContSrv::_ContentInfo& content : left)
    {
        const unsigned int one = work.removeContent(type, content.contentNumber);
        if (!listed(one) && one != ContSrv::ContRes_EmptyContent)
            return false;
    }
    return true;
}

bool validKind(R7QFile::Type kind)
{
    return kind >= R7QFile::kFerruleEditor && kind <= R7QFile::kWendleMultiEditor;
}

// The bytes a file of the kind is read from: the file itself, or for a .D7E its voice part, which is then
// read as kind 6. Null for a kind outside 1-7 and for a .D7E of another length.
ContSrv::Data* readerBytes(R7QFile::Type& kind, ContSrv::Data& data,
                           std::unique_ptr<ContSrv::Data>& voicePart)
{
    if (!validKind(kind))
        return nullptr;
    if (kind != R7QFile::kWendleMultiEditor)
        return &data;
    voicePart = d7eVoicePart(data);
    kind = R7QFile::kWendleVoiceEditor;
    return voicePart.get();
}

} // namespace r7q_storage

using r7q_storage::Entries;
using r7q_storage::kBrindleUserBanks;
using r7q_storage::kClientIndex;
using r7q_storage::kReplacedTypes;
using r7q_storage::listed;
using r7q_storage::LoadedVoice;
using r7q_storage::readerBytes;
using r7q_storage::removeAll;

CR7QStorageAssistant::CR7QStorageAssistant(ContSrv::Server* server, CMA::Assistant* core,
                                           ModelServiceIMemAPI* api)
    : m_server(server), m_core(core), m_bridge(std::make_unique<CBridgeToIMemAPI>(api))
{
}

CR7QStorageAssistant::~CR7QStorageAssistant() = default;

namespace r7q_storage
{
// The file a data buffer holds, as the caller's bytes.
std::span<const unsigned char> bytesOf(const ContSrv::Data& data)
{
    return {data.payloadBytes(), data.payloadSize()};
}
} // namespace r7q_storage
using r7q_storage::bytesOf;

bool CR7QStorageAssistant::loadAllSongFileData(std::span<const unsigned char> file)
{
    return loadAllSongFileData(file, std::nullopt);
}

bool CR7QStorageAssistant::loadAllSongFileData(ContSrv::Data& data)
{
    return loadAllSongFileData(bytesOf(data), std::nullopt);
}

bool CR7QStorageAssistant::loadAllSongFileData(std::span<const unsigned char> file, int multi)
{
    return loadAllSongFileData(file, std::optional<int>(multi));
}

bool CR7QStorageAssistant::loadAllSongFileData(ContSrv::Data& data, int multi)
{
    return loadAllSongFileData(bytesOf(data), std::optional<int>(multi));
}

namespace r7q_storage
{
// The contents an all-data load takes, in the order it takes them.
constexpr ContSrv::_ContType kAllDataTypes[] = {ContSrv::ContType_Voice, ContSrv::ContType_MultiTemplate,
                                                ContSrv::ContType_SongMulti};

// Every entry the load of an all-data file takes, each in the file whole, listed into `entries`; and the
// chosen multi, when one is, among them with its data. Only a user multi can be chosen, and only one the file
// holds: the multi job would apply the initial multi for any other number and so report success with
// nothing of the file's. Reads, changes nothing.
bool readsAllSongFile(ContSrv::ProjectFile& file, std::optional<int> multi, Entries (&entries)[3])
{
    if (multi && (*multi < 0 || *multi > kLastUserMulti))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        if (!listed(file.getEntryList(entries[i], kAllDataTypes[i], ContSrv::ContentNumber_All)))
            return false;
        for (const auto& entry : entries[i])
        {
            if (file.seekToData(entry) != ContSrv::ContRes_Success)
                return false;
        }
    }
    return !multi || std::any_of(entries[1].begin(), entries[1].end(),
                                 [chosen = static_cast<unsigned int>(*multi)](const auto& entry)
                                 { return entry.number == chosen && entry.dataSize != 0; });
}
} // namespace r7q_storage

bool CR7QStorageAssistant::checkAllSongFileData(std::span<const unsigned char> bytes, int multi)
{
    unsigned int result = ContSrv::ContRes_UnknownError;
    ContSrv::ProjectFile file(bytes, m_server, kClientIndex, result);
    Entries entries[3];
    return result == ContSrv::ContRes_Success && r7q_storage::readsAllSongFile(file, multi, entries);
}

bool CR7QStorageAssistant::checkAllSongFileData(ContSrv::Data& data, int multi)
{
    return checkAllSongFileData(bytesOf(data), multi);
}

bool CR7QStorageAssistant::loadAllSongFileData(std::span<const unsigned char> bytes, std::optional<int> multi)
{
    ContSrv::Work* work = m_core != nullptr ? m_core->getWork() : nullptr;
    if (work == nullptr)
        return false;
    unsigned int result = ContSrv::ContRes_UnknownError;
    ContSrv::ProjectFile file(bytes, m_server, kClientIndex, result);
    if (result != ContSrv::ContRes_Success)
        return false;
    // Every entry the load takes must be in the file whole before the user's voices and multis go.
    Entries entries[3];
    if (!r7q_storage::readsAllSongFile(file, multi, entries))
        return false;
    // The user's voices and multis are kept aside first: a step that fails after they were removed brings
    // them back. Without that copy nothing is removed.
    std::unique_ptr<ContSrv::Data> kept = saveUserContents();
    if (!kept)
        return false;
    const auto failed = [&]
    {
        (void)restoreUserContents(*kept, *work);
        return false;
    };
    // The file's multis replace the user's: none of the user's is left among them.
    for (const ContSrv::_ContType type : kReplacedTypes)
        if (!removeAll(*work, type))
            return failed();
    // Entry by entry: an entry the content service declines (a preset's number, which has no user slot)
    // is passed over, and the entries after it are still loaded.
    for (int i = 0; i < 3; ++i)
    {
        for (const auto& entry : entries[i])
        {
            Entries one{entry};
            if (!listed(file.loadContentData(r7q_storage::kAllDataTypes[i], one)))
                return failed();
        }
    }
    rewriteCatalogues();
    return true;
}

bool CR7QStorageAssistant::putBackUserContents(ContSrv::Data& kept)
{
    ContSrv::Work* work = m_core != nullptr ? m_core->getWork() : nullptr;
    return work != nullptr && restoreUserContents(kept, *work);
}

void CR7QStorageAssistant::rewriteCatalogues()
{
    // The catalogues are rewritten from the work's contents, and the content clients hear of it.
    if (m_server == nullptr)
        return;
    for (const ContSrv::_ContType type : kReplacedTypes)
        (void)m_server->overwriteConfiguration(type, true);
}

std::unique_ptr<ContSrv::Data> CR7QStorageAssistant::saveUserContents()
{
    if (m_server == nullptr)
        return nullptr;
    auto kept = std::make_unique<ContSrv::Data>();
    unsigned int result = ContSrv::ContRes_UnknownError;
    ContSrv::ProjectFile file(kept.get(), ContSrv::OpenMode_Write, m_server, kClientIndex, result);
    if (result != ContSrv::ContRes_Success)
        return nullptr;
    for (const ContSrv::_ContType type : kReplacedTypes)
    {
        std::vector<ContSrv::_ContentInfo> contents;
        const unsigned int listedContents = m_server->getContentInfoList(type, contents);
        if ((!listed(listedContents) && listedContents != ContSrv::ContRes_EmptyContent) ||
            file.saveContentData(type, contents) != ContSrv::ContRes_Success)
        {
            file.discardWrite();
            return nullptr;
        }
    }
    if (file.writeContainer() != ContSrv::ContRes_Success || file.isWriteCancelled())
        return nullptr;
    return kept;
}

bool CR7QStorageAssistant::restoreUserContents(ContSrv::Data& kept, ContSrv::Work& work)
{
    kept.seekPayload(0);
    unsigned int result = ContSrv::ContRes_UnknownError;
    ContSrv::ProjectFile file(&kept, ContSrv::OpenMode_Read, m_server, kClientIndex, result);
    if (result != ContSrv::ContRes_Success)
        return false;
    // Whatever the failed load left goes first; then every kept content is brought back, each on its own.
    bool whole = true;
    for (const ContSrv::_ContType type : kReplacedTypes)
        whole = removeAll(work, type) && whole;
    for (const ContSrv::_ContType type : kReplacedTypes)
    {
        Entries entries;
        if (!listed(file.getEntryList(entries, type, ContSrv::ContentNumber_All)))
        {
            whole = false;
            continue;
        }
        for (const auto& entry : entries)
        {
            Entries one{entry};
            whole = listed(file.loadContentData(type, one)) && whole;
        }
    }
    rewriteCatalogues();
    return whole;
}

bool CR7QStorageAssistant::getSongListFromFileData(ContSrv::Data& data, std::list<std::string>& names)
{
    return getSongListFromFileData(bytesOf(data), names);
}

bool CR7QStorageAssistant::getSongListFromFileData(std::span<const unsigned char> bytes,
                                                   std::list<std::string>& names)
{
    unsigned int result = ContSrv::ContRes_UnknownError;
    ContSrv::ProjectFile file(bytes, m_server, kClientIndex, result);
    if (result != ContSrv::ContRes_Success)
        return false;
    Entries multis;
    if (file.getEntryList(multis, ContSrv::ContType_MultiTemplate, ContSrv::ContentNumber_All) !=
        ContSrv::ContRes_Success)
        return false;
    names.clear();
    for (const auto& entry : multis)
        names.push_back(std::to_string(static_cast<unsigned long long>(entry.number) + 1) + " : " +
                        entry.name);
    return true;
}

EditorFileVerdict CR7QStorageAssistant::inspectAllDataFile(std::span<const unsigned char> bytes)
{
    unsigned int result = ContSrv::ContRes_UnknownError;
    ContSrv::ProjectFile file(bytes, m_server, kClientIndex, result);
    if (result != ContSrv::ContRes_Success)
        return CEditorProjectFile::verdictOfReadFault(file.getReadFault(),
                                                      static_cast<unsigned int>(bytes.size()),
                                                      EditorFileVerdict::kNotAnAllDataFile);
    // The editor's own document is a container too, with its editor data and no multis.
    EditorFileVerdict verdict;
    const ContSrv::ProjectFile::Catalogue& catalogue = file.getCatalogue();
    const auto multis = catalogue.find(ContSrv::ContType_MultiTemplate);
    if (catalogue.count(ContSrv::ContType_EDT) != 0 &&
        (multis == catalogue.end() || multis->second.entries.empty()))
        verdict.kind = EditorFileVerdict::kEditorFileNotAllData;
    return verdict;
}

namespace r7q_storage
{
// Every user voice of an older sibling's editor file, read and converted into `voices`; false for a file or
// a voice that cannot be read. Reads, changes nothing.
bool readBrindleVoices(ContSrv::Data& data, ContSrv::Server* server, std::vector<LoadedVoice>& voices)
{
    unsigned int result = ContSrv::ContRes_UnknownError;
    CImportBrindleProjectFile file(&data, server, kClientIndex, result);
    if (result != ContSrv::ContRes_Success)
        return false;
    for (const auto& [first, count] : kBrindleUserBanks)
    {
        for (unsigned int number = first; number < first + count; ++number)
        {
            // A number the file holds no voice for is passed over, also when the older reader's list of
            // all its voice kinds answers success with nothing (a file with the drum bank alone).
            Entries entry;
            const unsigned int found = file.getEntryList(entry, ContSrv::ContType_Voice, number);
            if (found == ContSrv::ContRes_DoNothing || (found == ContSrv::ContRes_Success && entry.empty()))
                continue;
            if (found != ContSrv::ContRes_Success || entry.size() != 1)
                return false;
            auto voice = std::make_unique<ContSrv::Data>();
            const unsigned int loaded = file.loadVoiceData(*voice, number);
            if (loaded == ContSrv::ContRes_DoNothing)
                continue;
            if (loaded != ContSrv::ContRes_Success)
                return false;
            voices.push_back(LoadedVoice{number, entry.front().name, std::move(voice)});
        }
    }
    return true;
}
} // namespace r7q_storage

bool CR7QStorageAssistant::checkBrindleEditorVoiceData(ContSrv::Data& data)
{
    std::vector<LoadedVoice> voices;
    return r7q_storage::readBrindleVoices(data, m_server, voices);
}

bool CR7QStorageAssistant::setBrindleEditorVoiceData(ContSrv::Data& data)
{
    ContSrv::Work* work = m_core != nullptr ? m_core->getWork() : nullptr;
    CMA::JobTools* tools = m_core != nullptr ? m_core->getJobTools() : nullptr;
    if (work == nullptr || tools == nullptr)
        return false;
    // Every voice is read and converted first; the user's voices are replaced only when all of them were.
    std::vector<LoadedVoice> voices;
    if (!r7q_storage::readBrindleVoices(data, m_server, voices))
        return false;
    if (!listed(work->removeContent(ContSrv::ContType_Voice, ContSrv::ContentNumber_All)))
        return false;
    for (LoadedVoice& voice : voices)
    {
        const unsigned int size = voice.data->payloadSize();
        auto* copy = new ContSrv::Data(ContSrv::OpenMode_Write, size);
        const bool copied = copy->write(voice.data->payloadBytes(), size) == size;
        ContSrv::DataFile* target = copied ? tools->openContentDataFile(ContSrv::ContType_Voice, voice.number,
                                                                        ContSrv::OpenMode_Write)
                                           : nullptr;
        if (target == nullptr)
        {
            delete copy;
            return false;
        }
        const unsigned int written = tools->releaseContentData(target, copy);
        tools->closeContentDataFile(target);
        if (written != ContSrv::ContRes_Success)
            return false;
        (void)work->setContentName(ContSrv::ContType_Voice, voice.number, voice.name.c_str(), false);
    }
    if (m_server != nullptr)
        (void)m_server->overwriteConfiguration(ContSrv::ContType_Voice, true);
    return true;
}

bool CR7QStorageAssistant::getVoiceListFromFileData(R7QFile::Type kind, ContSrv::Data& data,
                                                    std::map<unsigned int, std::string>& voices)
{
    std::unique_ptr<ContSrv::Data> voicePart;
    ContSrv::Data* bytes = readerBytes(kind, data, voicePart);
    if (bytes == nullptr)
        return false;
    unsigned int result = ContSrv::ContRes_UnknownError;
    std::unique_ptr<ContSrv::ProjectFile> file;
    if (kind == R7QFile::kTarnlowEditor || kind == R7QFile::kTarnlowHardware)
        file = std::make_unique<ContSrv::ProjectFile>(bytes, ContSrv::OpenMode_Read, m_server, kClientIndex,
                                                      result);
    else if (kind == R7QFile::kWendleVoiceEditor)
        file = std::make_unique<ContSrv::BrindleProjectFile>(bytes, ContSrv::OpenMode_Read, m_server,
                                                             kClientIndex, result);
    else
        file = std::make_unique<ContSrv::FerruleProjectFile>(bytes, ContSrv::OpenMode_Read, m_server,
                                                             kClientIndex, result);
    if (result != ContSrv::ContRes_Success)
        return false;
    Entries entries;
    if (file->getEntryList(entries, ContSrv::ContType_Voice, ContSrv::ContentNumber_All) !=
        ContSrv::ContRes_Success)
        return false;
    for (const auto& entry : entries)
        voices[entry.number] = entry.name;
    return true;
}

bool CR7QStorageAssistant::getVoiceDataFromFileData(R7QFile::Type kind, ContSrv::Data& data,
                                                    unsigned int number, ContSrv::Data& out)
{
    std::unique_ptr<ContSrv::Data> voicePart;
    ContSrv::Data* bytes = readerBytes(kind, data, voicePart);
    if (bytes == nullptr)
        return false;
    unsigned int result = ContSrv::ContRes_UnknownError;
    if (kind == R7QFile::kTarnlowEditor || kind == R7QFile::kTarnlowHardware)
    {
        CImportProjectFile file(bytes, m_server, kClientIndex, result);
        return result == ContSrv::ContRes_Success &&
               file.loadVoiceData(out, number) == ContSrv::ContRes_Success;
    }
    if (kind == R7QFile::kWendleVoiceEditor)
    {
        CImportBrindleProjectFile file(bytes, m_server, kClientIndex, result);
        return result == ContSrv::ContRes_Success &&
               file.loadVoiceData(out, number) == ContSrv::ContRes_Success;
    }
    CImportFerruleProjectFile file(bytes, m_server, kClientIndex, result);
    return result == ContSrv::ContRes_Success && file.loadVoiceData(out, number) == ContSrv::ContRes_Success;
}
