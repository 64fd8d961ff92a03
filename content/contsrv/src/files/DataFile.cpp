/*
 * Loads an open file into a Data record and, on closing, stores the record's payload back as the
 * file's whole contents.
 */
#include "contsrv/DataFile.h"

namespace ContSrv
{

DataFile::DataFile(const char* path, unsigned int mode, bool flag) : File(path, mode, flag) {}

DataFile::DataFile(const char* path, unsigned int mode) : File(path, mode) {}

DataFile::DataFile(const char* path) : File(path, OpenMode_Write) {}

DataFile::~DataFile() = default;

Data* DataFile::openData()
{
    if (!isOpen())
    {
        setLastResult(ContRes_InvalidParameter);
        return nullptr;
    }
    const unsigned long long size = length();
    // The record addresses payload and header together with 32 bits, so longer files are refused.
    if (size > 0xFFFFFFFFull - Data::HeaderSize)
    {
        setLastResult(ContRes_BadFileFormat);
        return nullptr;
    }
    return makeData<Data>(static_cast<unsigned int>(size), 0, 0);
}

// Takes ownership of data: a non-null record is deleted even when writing it back fails, so the
// caller must not use it afterwards.
unsigned int DataFile::closeData(Data* data)
{
    if (!data)
        return ContRes_InvalidParameter;
    unsigned int result = ContRes_Success;
    if (getMode() != OpenMode_Read)
    {
        if (!replaceContents(data->payloadBytes(), data->payloadSize()))
            result = ContRes_InvalidParameter;
    }
    delete data;
    return result;
}

unsigned int DataFile::closeDataWithoutSync(Data* data)
{
    return closeData(data);
}

WaveformFile::~WaveformFile() = default;

} // namespace ContSrv
