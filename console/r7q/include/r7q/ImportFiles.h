#pragma once
// Readers of the files the editor takes single voices from, and the converter of an older sibling's multi
// part file into this model's live multi.
//
// CImportProjectFile reads a container of this model (.T5E, .T5A, .T5V) and hands out a voice as stored;
// CImportBrindleProjectFile reads an older-generation container (.D5E, the voice part of a .D7E) and
// CImportFerruleProjectFile a container of the sibling family (.F5E, .F6E, .F5A, .F5V): both hand out a voice
// converted into this model's format by the content server. Each is opened for reading on a whole file's
// bytes (not owned; they outlive the reader) and never reads outside them.
//
// CMultiDataConverterD7ETOF5E writes the multi part data at the end of a .D7E (its last 1614 bytes) into the
// live multi through the memory API, parameter by parameter.
//
// One thread at a time; no locks of their own (the converter's writes go through the memory API's locking).
#include <QByteArray>

#include "console/console_export.h"
#include "contsrv/ProjectFile.h"
#include "station/BrindleProjectFile.h"
#include "station/FerruleProjectFile.h"

class R7QIMemAPI;

class CONSOLE_EXPORT CImportProjectFile : public ContSrv::ProjectFile
{
public:
    CImportProjectFile(ContSrv::Data* file, ContSrv::Server* server, unsigned int clientIndex,
                       unsigned int& result);
    // The voice with that content number into out, as stored: ContRes_Success (also with nothing copied for
    // a number the file does not name once, or a voice of size 0), ContRes_DoNothing for a number without a
    // voice, the container's read and write errors.
    unsigned int loadVoiceData(ContSrv::Data& out, unsigned int number);
};

class CONSOLE_EXPORT CImportBrindleProjectFile : public ContSrv::BrindleProjectFile
{
public:
    CImportBrindleProjectFile(ContSrv::Data* file, ContSrv::Server* server, unsigned int clientIndex,
                              unsigned int& result);
    // The voice converted by the content server (a sample voice is built from its entry alone); an entry of
    // size 0 answers the container's last result.
    unsigned int loadVoiceData(ContSrv::Data& out, unsigned int number);
};

class CONSOLE_EXPORT CImportFerruleProjectFile : public ContSrv::FerruleProjectFile
{
public:
    CImportFerruleProjectFile(ContSrv::Data* file, ContSrv::Server* server, unsigned int clientIndex,
                              unsigned int& result);
    // The voice converted by the container's format version ("1.0.0", "1.0.1", "2.0.0"; any other version
    // answers ContRes_DoNothing); an entry of size 0 answers the server's setEntryInformation.
    unsigned int loadVoiceData(ContSrv::Data& out, unsigned int number);
};

class CONSOLE_EXPORT CMultiDataConverterD7ETOF5E
{
public:
    // The only length of a .D7E file the converter takes, and the length of its multi part data.
    static constexpr int kFileLength = 524750;
    static constexpr int kMultiDataLength = 1614;
    static constexpr int kBlocks = 26;

    explicit CMultiDataConverterD7ETOF5E(R7QIMemAPI& api) : m_api(api) {}

    // Whether a whole file can be taken: the one length the converter takes, and a voice part that reads as
    // an older-generation container whose every voice lies inside it. A document load asks this before it
    // switches the mode or replaces anything, so that a file it would refuse costs the user nothing.
    static bool isConvertible(const QByteArray& file);

    // The file's multi into the live multi; false (nothing written) for any other length than kFileLength.
    bool convert(const QByteArray& file);

    // The older sibling's part voice in this model's numbers, in place.
    static void convertVoice(unsigned char* msb, unsigned char* lsb, unsigned char* program);
    static unsigned short midiToInt(unsigned char high, unsigned char low);
    static unsigned char bit4ToInt(unsigned char high, unsigned char low);

private:
    bool convertBlock(int block);
    bool srcMultiBlockData(int block, QByteArray& out) const;
    // The part whose arpeggio is taken over, -1 for none.
    int getArpOnPart() const;
    void set(const char* block, const char* name, int channel, int value);

    QByteArray m_multiData;
    R7QIMemAPI& m_api;
};
