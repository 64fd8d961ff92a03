#pragma once
// ContSrv::FerruleProjectFile: the reader of the sibling family's containers.
//
// The sibling family keeps its files in this product's container format with its own data inside. The reader
// is the content service's container with four changes: voice lists leave out the sequencer voices, voice and
// arpeggio names get this product's category numbers, extraction converts each entry through the station
// server's sibling-family conversion slot chosen by the container's version, and a multi's name is written
// into its data before conversion.
//
// One thread at a time, like every container.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "appcs/krvappcs_export.h"
#include "contsrv/ProjectFile.h"
#include "station/BrindleProjectFile.h"

namespace ContSrv
{

class Server;

class KRVAPPCS_EXPORT FerruleProjectFile : private detail::OwnedContainerBytes, public ProjectFile
{
public:
    // Reads the bytes (not owned; they outlive the reader) and converts the names' category strings.
    FerruleProjectFile(Data* data, unsigned int mode, Server* server, unsigned int requestNumber,
                       unsigned int& result);
    // Reads the file at the path through the server's file layer; null when it cannot be read (result says
    // why).
    static FerruleProjectFile* open(const char* path, Server* server, unsigned int requestNumber,
                                    unsigned int& result);
    ~FerruleProjectFile() override;

    unsigned int getEntryList(std::vector<EntryElement>& out, _ContType type, unsigned int number) override;
    unsigned int getEntryList(std::vector<EntryElement>& out, _ContType type, unsigned int first,
                              unsigned int last) override;
    unsigned int getEntryList(std::vector<EntryElement>& out, _ContType type,
                              const std::set<unsigned int>& numbers) override;
    unsigned int extractDataFile(_ContType type, EntryElement& entry) override;
    unsigned int extractPerformance(EntryElement& entry) override;
    unsigned int extractVoice(EntryElement& entry,
                              const std::map<unsigned int, unsigned int>& waveformNumbers) override;

    // Removes every sequencer voice (numbers 0x3F8000 to 0x3FFFFF) from the list.
    static unsigned int popSequencerVoice(std::vector<EntryElement>& list);
    static bool isSequencerVoice(unsigned int number) { return (number & ~0x7FFFu) == 0x3F8000u; }
    // "<number>:<the old name after its last ':'>".
    static void convertContentName(std::string& name, unsigned int number);
    // The category strings of voice and arpeggio names in this product's numbering.
    static void convertVoiceCategory(std::string& name);
    static void convertArpeggioCategory(std::string& name);
    void convertCategoryString();

private:
    FerruleProjectFile(std::unique_ptr<Data> bytes, Server* server, unsigned int requestNumber,
                       unsigned int& result);
    unsigned int extract(_ContType type, EntryElement& entry,
                         const std::map<unsigned int, unsigned int>* waveformNumbers);

    Server* station;
};

} // namespace ContSrv
