/*
 * Opens a project file, renumbers the categories in its entry names and converts single entries
 * into data files through the server. open loads the bytes and builds the object; both
 * constructors rewrite the voice and arpeggio names once, after ProjectFile has been built. The
 * getEntryList overloads leave the work to ProjectFile and then drop sequencer voices. The public
 * extraction calls share extract, which seeks, reads, converts by file version, adjusts the result
 * by type and hands it to makeDataFile. userVoiceFound is carried from one extraction to the next.
 */
#include "station/FerruleProjectFile.h"

#include <algorithm>
#include <cctype>

#include "contsrv/FileLayer.h"
#include "contsrv/Server.h"

namespace ContSrv
{

namespace ferrule_project_file
{

constexpr unsigned int kOutputCapacity = 992;

// The decimal number at the start of a text (0 when it starts with no digit); saturates instead of wrapping.
unsigned int leadingNumber(const std::string& text)
{
    // The value is held in 64 bits and cut to the limit after each digit, so the multiplication
    // cannot overflow however many digits follow. "12:34:Lead" gives 12.
    unsigned long long value = 0;
    for (char c : text)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = std::min<unsigned long long>(value * 10 + static_cast<unsigned>(c - '0'), 0xFFFFFFF0ull);
    }
    return static_cast<unsigned int>(value);
}

} // namespace ferrule_project_file
using ferrule_project_file::leadingNumber;

FerruleProjectFile::FerruleProjectFile(Data* data, unsigned int mode, Server* server,
                                       unsigned int requestNumber, unsigned int& result)
    : ProjectFile(data, mode, server, requestNumber, result), station(server)
{
    // Runs whatever result the base constructor reported; a type missing from the catalogue is
    // passed over.
    convertCategoryString();
}

// The bytes are held by a base class of their own, so that they exist before ProjectFile gets the
// raw pointer and are freed after ProjectFile is gone.
FerruleProjectFile::FerruleProjectFile(std::unique_ptr<Data> bytes, Server* server,
                                       unsigned int requestNumber, unsigned int& result)
    : detail::OwnedContainerBytes{std::move(bytes)},
      ProjectFile(ownedBytes.get(), OpenMode_Read, server, requestNumber, result), station(server)
{
    convertCategoryString();
}

FerruleProjectFile* FerruleProjectFile::open(const char* path, Server* server, unsigned int requestNumber,
                                             unsigned int& result)
{
    if (!path || !server)
    {
        result = ContRes_InvalidParameter;
        return nullptr;
    }
    Data* loaded = nullptr;
    result = server->getFileLayer().loadData(path, loaded);
    // Taken over before the result is tested, so that anything loaded is freed on failure too.
    std::unique_ptr<Data> bytes(loaded);
    if (result != ContRes_Success)
        return nullptr;
    // The object is returned even if its constructor reports an error, so the caller must check
    // result and delete the object in both cases.
    return new FerruleProjectFile(std::move(bytes), server, requestNumber, result);
}

FerruleProjectFile::~FerruleProjectFile() = default;

// ---------------------------------------------------------------------------------------------
// Names

void FerruleProjectFile::convertContentName(std::string& name, unsigned int number)
{
    // Only the text after the last colon is kept: "300:12:Lead" with number 12 becomes "12:Lead",
    // and "Pad" with number 5 becomes "5:Pad".
    const std::size_t colon = name.rfind(':');
    const std::string rest = colon == std::string::npos ? name : name.substr(colon + 1);
    name = std::to_string(number) + ":" + rest;
}

void FerruleProjectFile::convertVoiceCategory(std::string& name)
{
    // A first number of 256 or more is dropped if a colon follows, and the next number decides:
    // "300:12:Lead" becomes "12:Lead" and "300:260:Lead" becomes "276:Lead". Text without a
    // leading digit counts as 0, so "300:Lead" becomes "0:Lead". A first number below 256 stays.
    unsigned int c = leadingNumber(name);
    if (c >= 256)
    {
        const std::size_t colon = name.find(':');
        if (colon != std::string::npos)
        {
            name.erase(0, colon + 1);
            c = leadingNumber(name);
        }
    }
    convertContentName(name, c < 256 ? c : c + 16);
}

void FerruleProjectFile::convertArpeggioCategory(std::string& name)
{
    // Here the first number alone decides and the limit is 272: 271 stays 271, while 272 becomes
    // 288.
    const unsigned int c = leadingNumber(name);
    convertContentName(name, c < 272 ? c : c + 16);
}

void FerruleProjectFile::convertCategoryString()
{
    // Names are changed in place, so this must run just once for a catalogue: a second pass would
    // move an arpeggio from 288 on to 304.
    if (auto it = m_catalogue.find(ContType_Voice); it != m_catalogue.end())
    {
        for (EntryElement& entry : it->second.entries)
            convertVoiceCategory(entry.name);
    }
    if (auto it = m_catalogue.find(ContType_Arpeggio); it != m_catalogue.end())
    {
        for (EntryElement& entry : it->second.entries)
            convertArpeggioCategory(entry.name);
    }
}

// ---------------------------------------------------------------------------------------------
// Lists

unsigned int FerruleProjectFile::popSequencerVoice(std::vector<EntryElement>& list)
{
    // Goes by the entry's number, not its name, and reports success even when nothing is removed.
    std::erase_if(list, [](const EntryElement& entry) { return isSequencerVoice(entry.number); });
    return ContRes_Success;
}

namespace ferrule_project_file
{
// Voice lists leave the sequencer voices out.
unsigned int withoutSequencerVoices(std::vector<ProjectFile::EntryElement>& out, _ContType type,
                                    unsigned int result)
{
    // Filters the whole of out, including entries that were in it before the call. After an error
    // out stays as the base call left it.
    if (result == ContRes_Success && type == ContType_Voice)
        (void)FerruleProjectFile::popSequencerVoice(out);
    return result;
}
} // namespace ferrule_project_file
using ferrule_project_file::withoutSequencerVoices;

unsigned int FerruleProjectFile::getEntryList(std::vector<EntryElement>& out, _ContType type,
                                              unsigned int number)
{
    // The ProjectFile:: prefix is needed here and in the two overloads below; without it the call
    // would come back to this class and recurse.
    return withoutSequencerVoices(out, type, ProjectFile::getEntryList(out, type, number));
}

unsigned int FerruleProjectFile::getEntryList(std::vector<EntryElement>& out, _ContType type,
                                              unsigned int first, unsigned int last)
{
    return withoutSequencerVoices(out, type, ProjectFile::getEntryList(out, type, first, last));
}

unsigned int FerruleProjectFile::getEntryList(std::vector<EntryElement>& out, _ContType type,
                                              const std::set<unsigned int>& numbers)
{
    return withoutSequencerVoices(out, type, ProjectFile::getEntryList(out, type, numbers));
}

// ---------------------------------------------------------------------------------------------
// Extraction

unsigned int FerruleProjectFile::extract(_ContType type, EntryElement& entry,
                                         const std::map<unsigned int, unsigned int>* waveformNumbers)
{
    if (!station)
        return ContRes_InvalidParameter;
    unsigned int result = seekToData(entry);
    if (result != ContRes_Success)
        return result;
    // An entry without data has nothing to convert, so only its information is passed to the
    // server.
    if (entry.dataSize == 0)
        return station->setEntryInformation(type, entry);
    std::unique_ptr<Data> source(makeData<Data>(entry.dataSize, 0, 1));
    if (!source)
        return m_lastResult;
    if (type == ContType_MultiTemplate)
    {
        // The name is exchanged in the source, ahead of the conversion. The rewind after it lets
        // the converter start from the first byte.
        result = station->exchangeMultiName(*source, entry.name.c_str());
        if (result != ContRes_Success)
            return result;
        source->seekPayload(0);
    }

    auto output = std::make_unique<Data>(OpenMode_Write, ferrule_project_file::kOutputCapacity);
    output->asHolder().setByteOrderMark(2);
    // Versions 0 to 2 have a converter each, and version 3 is copied unchanged. Any other index
    // ends the extraction before a data file is made.
    switch (m_versionIndex)
    {
    case 0:
        result = station->convertFromFerruleV100(type, *source, *output);
        break;
    case 1:
        result = station->convertFromFerruleV110(type, *source, *output);
        break;
    case 2:
        result = station->convertFromFerruleModule(type, *source, *output);
        break;
    case 3:
        output->write(source->payloadBytes(), source->payloadSize());
        result = ContRes_Success;
        break;
    default:
        result = ContRes_BadFileFormat;
        break;
    }
    // The source is not used past this point, so it is freed before the steps below instead of
    // being held beside the output.
    source.reset();
    m_lastResult = ContRes_Success;
    if (result != ContRes_Success)
        return result;
    output->seekPayload(0);

    if (type == ContType_Performance)
    {
        // Once true the flag stays true, and later performances are no longer searched. The rewind
        // below undoes the reading done by the search.
        if (!userVoiceFound)
            userVoiceFound = station->isUserVoiceInPerformance(*output);
        output->seekPayload(0);
    }
    else if (type == ContType_Voice)
    {
        // Takes the place of a null map, because the call needs a reference. The exchange itself
        // still runs, with an empty map.
        static const std::map<unsigned int, unsigned int> none;
        result = station->exchangeWaveformNumber(*output, waveformNumbers ? *waveformNumbers : none);
        if (result != ContRes_Success)
            return result;
        output->seekPayload(0);
        (void)setSampleVoiceName(entry, *output);
    }
    return makeDataFile(type, entry, *output);
}

unsigned int FerruleProjectFile::extractDataFile(_ContType type, EntryElement& entry)
{
    // A voice extracted this way gets the empty map; extractVoice is the call that supplies
    // waveform numbers.
    return extract(type, entry, nullptr);
}

unsigned int FerruleProjectFile::extractPerformance(EntryElement& entry)
{
    return extract(ContType_Performance, entry, nullptr);
}

unsigned int FerruleProjectFile::extractVoice(EntryElement& entry,
                                              const std::map<unsigned int, unsigned int>& waveformNumbers)
{
    return extract(ContType_Voice, entry, &waveformNumbers);
}

} // namespace ContSrv
