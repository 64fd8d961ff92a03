#pragma once
// Content catalogue files (".cfg", and the undo catalogue ".config").
//
// A catalogue lists the contents of one type: "PChd", u32 4, u32 entry count, then per content
// "Entr", u32 entry size, u32 content number, u8 favourite flag, the content name and the data file
// name NUL-terminated, then the related file names NUL-terminated up to the end of the entry. All
// integers are big-endian. Records whose content number is ContentNumber_Void are not written.
//
// Configuration reads a catalogue into a list of _ContentInfo records at construction (unless it
// is given a list, or the open created the file) and writes a list back with setContentInfo.
// A catalogue that cannot be read gives an empty list and one of the messages
// "Configuration file [%s] has a bad chunk ID.\n" or "can't read data from configuration
// file[%s].\n" on the error output; every read is bounded by its entry and by the file, so a
// damaged catalogue never reads outside its bytes. A failed write prints "can't write data to
// configuration file[%s].\n", keeps the list and answers the failure.
//
// ConfigurationEntrySum reads only the entry count of a catalogue.
//
// Both are files of the in-memory store (ContSrv::File); one thread at a time per object.
#include <vector>

#include "contsrv/ContentTypes.h"
#include "contsrv/File.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class CONTSRV_EXPORT Configuration : public File
{
public:
    Configuration(const char* path, unsigned int mode, std::vector<_ContentInfo>* contents);
    ~Configuration() override;

    // Hands out the object's own list for reading and editing in place; ContRes_Success.
    unsigned int getContentInfo(std::vector<_ContentInfo>*& out);
    // Exchanges the object's list with `contents` when given, then writes the catalogue from the
    // object's list. Answers the write's result.
    [[nodiscard]] unsigned int setContentInfo(std::vector<_ContentInfo>* contents);

    // Reads the catalogue from the file's position into the list (empty on failure).
    unsigned int readConfigurationFile();
    // Writes the list into the file from its first byte.
    [[nodiscard]] unsigned int writeConfigurationFile();

    // A catalogue file that writes a list it is given, not a list of its own.
    class CONTSRV_EXPORT Temporary : public File
    {
    public:
        Temporary(const char* path, unsigned int mode);
        ~Temporary() override;
        [[nodiscard]] unsigned int write(const std::vector<_ContentInfo>& contents);
    };

    // Builds the bytes of a catalogue holding `contents` (records with ContentNumber_Void left out).
    static std::vector<unsigned char> encode(const std::vector<_ContentInfo>& contents);

private:
    std::vector<_ContentInfo> m_list;
};

class CONTSRV_EXPORT ConfigurationEntrySum : public File
{
public:
    // Stores the catalogue's entry count (its low 16 bits) into `count`; `count` stays untouched
    // when the file is missing, does not begin with "PChd" or is shorter than 12 bytes.
    ConfigurationEntrySum(const char* path, unsigned short& count);
    ~ConfigurationEntrySum() override;
};

} // namespace ContSrv
