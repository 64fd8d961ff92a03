#pragma once
// Content data files: a content file read whole into a data record and written back whole from one.
//
// DataFile opens like ContSrv::File. openData() hands out the whole file as a new record (an empty
// one for a file opened for writing); closeData() writes a record back when the file was opened
// for writing and destroys the record in every case. WaveformFile is the data file of a waveform
// content: the same operations, a distinct type. One thread at a time, like File.
#include "contsrv/Data.h"
#include "contsrv/File.h"
#include "contsrv/contsrv_export.h"

namespace ContSrv
{

class CONTSRV_EXPORT DataFile : public File
{
public:
    DataFile(const char* path, unsigned int mode, bool flag);
    DataFile(const char* path, unsigned int mode);
    // A new, empty owned file (OpenMode_Write).
    explicit DataFile(const char* path);
    ~DataFile() override;

    // The whole file as a new record in the file's open mode; null with ContRes_InvalidParameter
    // when the file is not open.
    Data* openData();
    // Null data: ContRes_InvalidParameter. Otherwise, unless the file was opened for reading, the
    // record's payload becomes the file's whole content (ContRes_InvalidParameter when the file is
    // not open, borrowed or no longer stored). The record is destroyed in every non-null case.
    [[nodiscard]] unsigned int closeData(Data* data);
    [[nodiscard]] unsigned int closeDataWithoutSync(Data* data);
};

class CONTSRV_EXPORT WaveformFile : public DataFile
{
public:
    using DataFile::DataFile;
    ~WaveformFile() override;
};

} // namespace ContSrv
