#pragma once
// ContSrv::BrindleProjectFile: the reader of the older family's all-data files (the Brindle, Sennet and
// Wendle models share its container).
//
// Layout (big-endian): a 5-character model code at offset 0, the tag "JSFC" at offset 48, a catalogue of up
// to 48 records (chunk id, offset) at offset 128, then entry chunks ("E" + type id: 32-byte head, 32-byte
// entry records) and data chunks ("D" + type id: 32-byte head, one data record per entry). Waveform samples
// live in a companion file (ContSrv::BrindleWaveformFile).
//
// The reader reads the whole file in its constructor and afterwards only lists and extracts: an extraction
// hands the foreign bytes to the station server's conversion slot for the file's model and writes the
// converted data as a content data file. It never writes a container. Every offset and length taken from the
// file is checked against the file's size before anything is allocated or copied, so a damaged file answers
// ContRes_ReadError, ContRes_SeekError or ContRes_BadFileFormat and is never read outside its bytes.
//
// One thread at a time, like every container.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appcs/krvappcs_export.h"
#include "contsrv/ProjectFile.h"

namespace ContSrv
{

class BrindleWaveformFile;
class Server;

namespace detail
{
// Holds the bytes of a container read by path; built before the container that reads them.
struct OwnedContainerBytes
{
    std::unique_ptr<Data> ownedBytes;
};
} // namespace detail

class KRVAPPCS_EXPORT BrindleProjectFile : private detail::OwnedContainerBytes, public ProjectFile
{
public:
    enum _ModelType : unsigned int
    {
        ModelType_R4418 = 0,
        ModelType_Brindle = 1,
        ModelType_Sennet = 2,
        ModelType_Wendle = 3,
    };

    // Markers in an entry's data offset.
    static constexpr unsigned int DataOffset_ArpeggioTable = 0xFFFFFFFE;
    static constexpr unsigned int DataOffset_SampleVoice = 0xFFFFFFFF;
    static constexpr unsigned int CatalogueOffset = 128;
    static constexpr unsigned int CatalogueSize = 384;
    static constexpr unsigned int ArpeggioAddressBase = 0x8C6E1A08;

    // Reads the file at the path through the server's file layer; OpenMode_Write gives ContRes_FileNotFound.
    BrindleProjectFile(const char* path, unsigned int mode, Server* server, unsigned int requestNumber,
                       unsigned int& result);
    // Reads the bytes (not owned; they outlive the reader). Without a path no companion waveform file is
    // found.
    BrindleProjectFile(Data* data, unsigned int mode, Server* server, unsigned int requestNumber,
                       unsigned int& result);
    ~BrindleProjectFile() override;

    // Voice lists hold the normal, drum, mixing, pattern-sample and song-sample voices, in that order.
    unsigned int getEntryList(std::vector<EntryElement>& out, _ContType type, unsigned int number) override;
    unsigned int getEntryList(std::vector<EntryElement>& out, _ContType type, unsigned int first,
                              unsigned int last) override;
    unsigned int getEntryList(std::vector<EntryElement>& out, _ContType type,
                              const std::set<unsigned int>& numbers) override;
    unsigned int getContentNumber(_ContType type, const char* name) override;
    unsigned int saveContentData(_ContType type, const std::vector<_ContentInfo>& contents) override;
    unsigned int extractDataFile(_ContType type, EntryElement& entry) override;
    unsigned int extractPerformance(EntryElement& entry) override;
    unsigned int extractWave(EntryElement& waveform, const EntryElement& waveImage) override;
    unsigned int extractVoice(EntryElement& entry,
                              const std::map<unsigned int, unsigned int>& waveformNumbers) override;

    _ContType getVoiceType(const EntryElement& entry) const;
    // New records owned by the caller; null on failure.
    Data* makeSampleVoiceData(const EntryElement& entry);
    Data* makeArpeggioData(const EntryElement& entry);
    std::string getContentFileName(_ContType type, unsigned int number) const;
    std::string getContentFileName(_ContType type, unsigned int linkId, unsigned int indexHint) const;

    static void getCategoryCode(unsigned char main, unsigned char sub, std::string& text);
    static _ContType getContentType(const char* chunkId);
    static const char* getEntryChunkId(_ContType type);
    static const char* getDataChunkId(_ContType type);

    unsigned int getModelType() const { return modelType; }
    const BrindleWaveformFile* getWaveformFile() const { return waveformFile.get(); }

private:
    unsigned int readJSFCubeFile(const std::string& path);
    unsigned int checkTesselFileHeader(unsigned int& model);
    unsigned int readJSFCubeChunkInformation();
    unsigned int readJSFCubeEntryInformation(_ContType type, _DataFileInfo& info);
    unsigned int readJSFCubeDataInformation(_ContType type, _DataFileInfo& info);
    unsigned int readJSFCubeArpeggioTable(_DataFileInfo& info);
    unsigned int readJSFCubeSystemData(_DataFileInfo& systemInfo, _DataFileInfo& multiInfo);
    unsigned int readJSFCubeSampleVoiceTable(_ContType type, _DataFileInfo& info, unsigned int base);
    unsigned int readJSFCubeWaveformInfo(_DataFileInfo& waveformInfo, _DataFileInfo& copy);
    unsigned int getVoiceCategoryName(unsigned long long offset, std::string& text);
    unsigned int getPerformanceCategoryName(unsigned long long offset, std::string& text);
    unsigned int getArpeggioCategoryName(unsigned long long offset, std::string& text);

    // Bounded access to the file's bytes: SeekError beyond the end, ReadError for fewer bytes than asked.
    unsigned int readAt(unsigned long long offset, unsigned char* to, unsigned int n) const;
    unsigned int readU32At(unsigned long long offset, unsigned int& value) const;
    unsigned long long fileSize() const;
    // A record of `size` bytes copied from the file; null (last result set) when the file has fewer.
    Data* copyBytes(unsigned long long offset, unsigned int size);
    std::string dataFileName(_ContType type, unsigned int number) const;
    // The 4-byte chunk id at the offset: BadFileFormat when it is not `id`.
    unsigned int checkChunkId(unsigned long long offset, const char* id) const;
    // The fields of a data chunk's 32-byte record for one entry.
    struct DataHead
    {
        unsigned int subRecords = 0;
        unsigned int offset = 0; // from the data chunk's start
    };
    // Reads the record at the position: BadFileFormat when it belongs to another entry than `linkId`.
    unsigned int readDataHead(unsigned long long position, unsigned int linkId, DataHead& head) const;
    // Converts a record made or copied from the file, which it takes over (null: the reason is in the last
    // result), into a new output.
    unsigned int convert(_ContType type, Data* record, std::unique_ptr<Data>& output);

    Server* station;
    unsigned int modelType = ModelType_Brindle;
    std::unique_ptr<BrindleWaveformFile> waveformFile;
};

} // namespace ContSrv
