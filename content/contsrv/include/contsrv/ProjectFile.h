#pragma once
// The JSFC container of the instrument's all-data (.T5A), voice (.T5V) and sequence-chain (.T5C)
// files and of the editor's own file (.T5E).
//
// Layout (big-endian): a 64-byte header ("KORVEL-JSFC" NUL-padded to 16, the version text
// NUL-padded to 16, u32 catalogue size = 16 x types, 28 x 0xFF), a catalogue of 8-byte records
// (chunk id, u32 chunk offset) with the entry chunks of all types first, then their data chunks,
// then the chunks themselves. An entry chunk lists the contents of a type ("Entr" items with owner
// ids, data size, data offset, number, favourite flag and NUL-terminated names); a data chunk holds
// their bytes ("Data" items).
//
// ProjectFile works on a whole container file held in one data record that its owner fills from,
// or stores to, wherever the file lives (FileLayer::loadData / storeData), or for reading on the
// caller's bytes of one, where they lie (nothing of them is copied; the chunks are parsed in place
// either way, and only the data of an entry unpacked is copied out). Opened with
// OpenMode_Read it parses the header, catalogue and entry chunks at once; every read is bounded by
// its item, its chunk and the file, so a damaged container answers ContRes_ReadError,
// ContRes_SeekError or ContRes_BadFileFormat and never reads outside its bytes. An entry naming more
// related files than RelatedFiles_Max, voices of the user banks naming more than
// RelatedFilesOfBankVoices_Max together or the other entries more than RelatedFilesOfOtherEntries_Max,
// and an entry of a user content type (1 to 9) numbered as an entry of its type before it are refused
// there too (ContRes_BadFileFormat). Opened with
// OpenMode_Write it collects entry lists (saveContentData) and builds the container with
// writeContainer(), which the destructor runs when the owner has not: the owner checks the
// returned code (also kept in getWriteResult()) and stores the bytes only on success.
//
// The content server is reached only through ContSrv::ContainerServer (not owned): unpacked entries
// are registered there and written as content data files of the in-memory store, progress of a
// write goes to the client port index the owner set (none by default: then nothing is sent), and
// the request id given at construction selects the cancel flag and tags the progress.
//
// The container takes no lock and runs on its owner's thread. Its virtual operations are the seams
// for the editor file and for readers of other models' containers.
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "contsrv/ContentTypes.h"
#include "contsrv/Data.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class ContainerServer;
class WaveformData;

class CONTSRV_EXPORT ProjectFile : public MemFile
{
public:
    struct _WaveInfo
    {
        unsigned int size = 0;
        unsigned int waveId = WaveId_Void;
        unsigned int waveAddress = WaveAddress_Void;
        bool operator==(const _WaveInfo&) const = default;
    };

    struct EntryElement
    {
        std::string name;
        unsigned int number = 0;
        unsigned short uid = 0;
        unsigned short gid = 0;
        unsigned int dataSize = 0;
        unsigned char favoriteFlag = 0;
        unsigned int dataOffset = 0; // from the start of the file, of the entry's data item
        std::string fileName;
        std::vector<std::string> relatedFiles;
        std::vector<_WaveInfo> waveInfos;
        // Ties an entry of another model's container to its data record (readers of older files).
        unsigned int linkId = 0;
    };

    struct _DataFileInfo
    {
        bool rewrite = false;
        unsigned int entryChunkOffset = 0;
        unsigned int dataChunkOffset = 0;
        std::vector<EntryElement> entries;
    };

    using Catalogue = std::map<_ContType, _DataFileInfo>;

    static constexpr unsigned int HeaderSize = 64;
    static constexpr char Magic[] = "KORVEL-JSFC";
    static constexpr char CurrentVersion[] = "3.0.0";

    // A container over a whole container file in `data` (owned by the caller, outliving the
    // container). OpenMode_Write: result ContRes_Success, written at writeContainer() or at
    // destruction. OpenMode_Read: read at once, result says whether the file is sound. Any other
    // mode: ContRes_UnknownError, nothing read.
    ProjectFile(Data* data, unsigned int mode, ContainerServer* server, unsigned int requestId,
                unsigned int& result);
    // A container read (OpenMode_Read) from the caller's bytes where they lie; result as above. The bytes
    // must outlive the container and stay as they are.
    ProjectFile(std::span<const unsigned char> bytes, ContainerServer* server, unsigned int requestId,
                unsigned int& result);
    // An empty container bound to no data: reads nothing and never writes.
    ProjectFile(const char* path, unsigned int mode, ContainerServer* server, unsigned int requestId,
                unsigned int& result);
    ~ProjectFile() override;
    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;

    virtual unsigned int getEntryList(std::vector<EntryElement>& out, _ContType type, unsigned int number);
    virtual unsigned int getEntryList(std::vector<EntryElement>& out, _ContType type, unsigned int first,
                                      unsigned int last);
    virtual unsigned int getEntryList(std::vector<EntryElement>& out, _ContType type,
                                      const std::set<unsigned int>& numbers);
    virtual unsigned int getContentNumber(_ContType type, const char* fileName);
    virtual unsigned int saveContentData(_ContType type, const std::vector<_ContentInfo>& contents);
    virtual unsigned int extractDataFile(_ContType type, EntryElement& entry);
    virtual unsigned int extractPerformance(EntryElement& entry);
    virtual unsigned int extractWave(EntryElement& waveform, const EntryElement& waveImage);
    virtual unsigned int extractVoice(EntryElement& entry,
                                      const std::map<unsigned int, unsigned int>& waveformNumbers);
    virtual unsigned int extractModelData(_ContType type, EntryElement& entry);
    virtual unsigned int writeModelDataChunk(_ContType type, EntryElement& entry);
    // The data of a content entry (a file of the work directory) written into the container.
    virtual unsigned int writeContentDataChunk(_ContType type, const std::string& directory,
                                               EntryElement& entry);

    unsigned int loadContentData(_ContType type, std::vector<EntryElement>& entries);
    unsigned int loadPerformanceData(std::vector<EntryElement>& entries);
    unsigned int loadVoiceData(std::vector<EntryElement>& entries,
                               const std::map<unsigned int, unsigned int>& waveformNumbers);
    unsigned int loadWaveData(std::vector<EntryElement>& waveforms, std::vector<EntryElement>& waveImages);

    unsigned int seekToData(const EntryElement& entry);
    unsigned int makeDataFile(_ContType type, EntryElement& entry, const Data& data) const;
    unsigned int setSampleVoiceName(EntryElement& entry, Data& voice) const;
    unsigned int setEntryInformation(_ContType type, const char* path, EntryElement& entry,
                                     unsigned int index);
    unsigned int getWaveImageDataChunkSize(unsigned int index, std::vector<_WaveInfo>& images);

    static unsigned int getJSFCubeEntryChunkSize(const std::vector<EntryElement>& entries);
    static unsigned int getJSFCubeDataChunkSize(const std::vector<EntryElement>& entries);
    static _ContType getContentType(const char* chunkId);
    static const char* getEntryChunkId(_ContType type);
    static const char* getDataChunkId(_ContType type);

    // Builds the container into the data record now (header, catalogue, chunks), reporting progress
    // and honouring the cancel flag; afterwards nothing is written at destruction. Answers
    // ContRes_Success also for a cancelled write (then isWriteCancelled()).
    [[nodiscard]] unsigned int writeContainer();
    unsigned int getWriteResult() const { return m_writeResult; }
    bool isWriteCancelled() const { return m_writeCancelled; }
    bool isMarkedForWriting() const { return m_writeOnDestroy; }
    // Forgets the pending write: destruction then writes nothing and calls nothing. For an owner
    // that drops a container it did not write.
    void discardWrite() { m_writeOnDestroy = false; }

    void setClientPortIndex(unsigned int index) { m_clientPortIndex = index; }
    unsigned int getClientPortIndex() const { return m_clientPortIndex; }
    unsigned int getRequestId() const { return m_requestId; }
    // 0 for "1.0.0", 1 for "1.0.1", 2 for "2.0.0", 3 for any other version text (and before a read).
    unsigned int getVersionIndex() const { return m_versionIndex; }
    const Catalogue& getCatalogue() const { return m_catalogue; }

    // The first place where reading the container found it wanting: the offset (from the start of the
    // file) of the part it could not take, and whether that part runs past the end of the file (the
    // file is cut short) or holds bytes that make no sense there. Also kept where a short catalogue
    // or entry chunk is read as empty rather than refused. An entry refused for naming more related files
    // than RelatedFiles_Max says how many it names (else 0); one with which the voices of the user banks
    // read so far, or the other entries, name more than a file's may says how many they name and which they
    // are (else 0); one numbered as an entry of its type before it says where that one lies and the number
    // (else 0 and 0). The offset is the entry's.
    struct ReadFault
    {
        bool found = false;
        bool cutShort = false;
        unsigned int offset = 0;
        std::size_t relatedFiles = 0;
        std::size_t relatedFilesInFile = 0;
        bool ofBankVoices = false;
        unsigned int repeatedEntry = 0;
        unsigned int number = 0;
    };
    const ReadFault& getReadFault() const { return m_readFault; }

    // Set by the server around a load: whether a performance of the container uses user voices.
    bool userVoiceFound = false;
    bool warnUserVoice = false;

protected:
    unsigned int readJSFCubeFile();
    unsigned int readJSFCubeChunkInformation(unsigned int size);
    unsigned int readJSFCubeEntryInformation(_ContType type, _DataFileInfo& info);
    unsigned int readJSFCubeWaveImageSize(EntryElement& entry);
    unsigned int writeJSFCubeFile();
    unsigned int writeJSFCubeChunkInformation();
    unsigned int writeJSFCubeEntryChunk(_ContType type, const std::vector<EntryElement>& entries);
    unsigned int writeJSFCubeDataChunk(_ContType type, std::vector<EntryElement>& entries, bool& cancelled);
    unsigned int copyJSFCubeChunk(unsigned int offset);

    bool isCancelled() const;
    void sendProgress(unsigned int progress, unsigned int result) const;
    // The entry's data record read from the container. An entry without data only has its information
    // set, and `data` stays null.
    unsigned int readEntryData(_ContType type, EntryElement& entry, std::unique_ptr<Data>& data);
    std::string workDirectory(_ContType type) const;
    // A content entry's file of that directory read whole (entry.dataSize bytes): null, with the fault in
    // result, when it cannot be.
    static std::unique_ptr<Data> readContentFile(const std::string& directory, const EntryElement& entry,
                                                 unsigned int& result);
    // Keeps the first fault and answers `result`.
    unsigned int noteFault(unsigned int result, unsigned int offset, bool cutShort,
                           std::size_t relatedFiles = 0);

    Catalogue m_catalogue;
    bool m_writeOnDestroy = false;
    ContainerServer* m_server;
    unsigned int m_clientPortIndex = ClientPortIndex_None;
    unsigned int m_requestId;
    unsigned int m_versionIndex = 3;
    unsigned int m_writeResult = ContRes_Void;
    bool m_writeCancelled = false;
    ReadFault m_readFault;
    // The related files the entries read so far name: the voices of the user banks, and the others.
    std::size_t m_bankVoiceRelatedFiles = 0;
    std::size_t m_otherRelatedFiles = 0;
};

} // namespace ContSrv
