#pragma once
// Vocabulary of the content service: content types, their file names, the records that
// describe one content, the size table of the shared content model and the voice types.
//
// Everything here is plain data or a pure function; it may be used from any thread.
// The tables are the ones the instrument's work tree and all-data containers use, so the
// names and numbers must never change.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "contsrv/contsrv_export.h"

namespace ContSrv
{

// Content types. 1 to 9 are the user types with a table in the shared model, 10 to 13, 23
// and 24 preset types, 14 to 17 single-file contents, 18 to 22 companion files, 25 to 42
// container content types that only have a chunk code.
enum _ContType : std::uint32_t
{
    ContType_Void = 0,
    ContType_MultiTemplate = 1,
    ContType_Master = 2,
    ContType_Performance = 3,
    ContType_Voice = 4,
    ContType_Waveform = 5,
    ContType_Arpeggio = 6,
    ContType_Pattern = 7,
    ContType_Song = 8,
    ContType_Remote = 9,
    ContType_PresetWaveform = 10,
    ContType_PresetArpeggio = 11,
    ContType_PresetSong = 12,
    ContType_PresetPattern = 13,
    ContType_System = 14,
    ContType_Favorite = 15,
    ContType_SongChain = 16,
    ContType_SeqChain = 17,
    ContType_PatternChain = 18,
    ContType_PatternMulti = 19,
    ContType_SongMulti = 20,
    ContType_WaveImage = 21,
    ContType_PresetSongMulti = 22,
    ContType_PresetMultiTemplate = 23,
    ContType_InitMultiTemplate = 24,
    ContType_MLM = 25,
    ContType_ARM = 26,
    ContType_PVX = 27,
    ContType_SYM = 28,
    ContType_EDT = 29,
    ContType_MTM = 30,
    ContType_MLV = 31,
    ContType_ARV = 32,
    ContType_VCV = 33,
    ContType_EQM = 34,
    ContType_FXM = 35,
    ContType_INM = 36,
    ContType_AIM = 37,
    ContType_BPM = 38,
    ContType_AMM = 39,
    ContType_FDT = 40,
    ContType_ACM = 41,
    ContType_APM = 42,
};

inline constexpr std::uint32_t ContType_Max = 42;

enum _ContFavoriteFlag : std::uint32_t
{
    ContFavoriteFlag_Off = 0,
    ContFavoriteFlag_On = 1,
};

// Selects a range of voice numbers (see VoiceNumber.h).
enum _VoiceType : std::uint32_t
{
    VoiceType_User = 1,
    VoiceType_Song = 2,
    VoiceType_Pattern = 3,
    VoiceType_Sequence = 4,
    VoiceType_MultiTemplate = 5,
    VoiceType_PresetSong = 6,
    VoiceType_PresetMulti = 7,
    VoiceType_InitialMulti = 8,
};

// Fixed names of the service.
inline constexpr const char* SubdirName_Backup = "backup/";
inline constexpr const char* SubdirName_Internal = "internal";
inline constexpr const char* DeviceName_Internal = "/dev/mtdblock7";
inline constexpr const char* ContentName_System = "System";
inline constexpr const char* ContentName_Favorite = "Favorite";
inline constexpr const char* ContentName_SongChain = "SongChain";
inline constexpr const char* ContentName_SeqChain = "SeqChain";
inline constexpr const char* ProjectName_FactoryData = "Factory.T5A";
inline constexpr const char* ClickVoiceConfigurationName = "click_voice.cfg";
// The catalogues of the eight preset tables in the preset directory, in the model's order of the
// tables (ContentsServiceModel::getPresetTable): click voices, voices, waveforms, arpeggios,
// patterns, songs, multi templates, initial multi templates.
inline constexpr const char* PresetCatalogueNames[8] = {ClickVoiceConfigurationName,
                                                        "voice.cfg",
                                                        "waveform.cfg",
                                                        "arpeggio.cfg",
                                                        "pattern.cfg",
                                                        "song.cfg",
                                                        "template.cfg",
                                                        "inittemplate.cfg"};
inline constexpr const char* PresetContentsDirectoryName = "/contents/";
inline constexpr const char* FavoriteFileName = "favorite.fvt";

// Names of the server port, of the shared content model and of the two client ports the
// server singles out.
inline constexpr const char* ContentsServicePortName = "Port_ContentsService";
inline constexpr const char* ContentsServiceModelName = "Model_ContentsService";
inline constexpr const char* cmsName = "Port_CmsWork";
inline constexpr const char* mmsName = "Port_MmsWork";

// Twenty 16-bit counts: the twelve capacities the server is built with, then the number
// of entries of the eight preset catalogues.
struct _ContentsSizeTable
{
    std::uint16_t userMultiTemplateSum = 0;
    std::uint16_t userMasterSum = 0;
    std::uint16_t userPerformanceSum = 0;
    std::uint16_t normalVoiceSum = 0;
    std::uint16_t drumVoiceSum = 0;
    std::uint16_t mixingVoiceSum = 0;
    std::uint16_t sampleVoiceSum = 0;
    std::uint16_t userWaveformSum = 0;
    std::uint16_t userArpeggioSum = 0;
    std::uint16_t userPatternSum = 0;
    std::uint16_t userSongSum = 0;
    std::uint16_t userRemoteSum = 0;
    std::uint16_t clickVoiceSum = 0;
    std::uint16_t presetVoiceSum = 0;
    std::uint16_t presetWaveformSum = 0;
    std::uint16_t presetArpeggioSum = 0;
    std::uint16_t presetPatternSum = 0;
    std::uint16_t presetSongSum = 0;
    std::uint16_t presetMultiTemplateSum = 0;
    std::uint16_t initialMultiTemplateSum = 0;

    static constexpr unsigned Count = 20;
    // Field i in table order (0..19); out-of-range indexes read 0 and write nothing.
    CONTSRV_EXPORT std::uint16_t get(unsigned index) const;
    CONTSRV_EXPORT void set(unsigned index, std::uint16_t value);
    // Entries of the user voice table: the four voice counts summed in 16 bits.
    std::uint16_t voiceTableSize() const
    {
        return static_cast<std::uint16_t>(normalVoiceSum + drumVoiceSum + mixingVoiceSum + sampleVoiceSum);
    }
};

// The related files one entry of a file may name. A voice names the waveforms it plays, at most one per
// element or drum key (a drum voice has 73 keys), and nothing the instrument or this editor writes comes near
// this. Each name becomes a leaf of the shared model and is saved back with the document, so an entry naming
// more is refused as the file is read, before anything of it is applied: thousands of names would hold every
// later load of the document too.
inline constexpr std::size_t RelatedFiles_Max = 256;

// The related files the entries of one file may name together. A document's user voices keep the names of the
// files they came from, and the document saves them back: these bounds are what its voices can come to hold,
// however they came there, so that a document the editor saved is never refused, while a file whose every
// entry names all an entry may (139,264 names, which held each load for seconds, and the next one too) is.
// The voices of the user banks get theirs only from a file, and a voice names the waveforms it plays: at most
// one for each of the 8 elements of the 512 normal voices and of the 73 keys of the 32 drum voices, 6,432.
// The 256 mixing voices (and any other entry) are also copied from one another with their names, each with at
// most an entry's 256: 65,536.
inline constexpr std::size_t RelatedFilesOfBankVoices_Max = 512 * 8 + 32 * 73;
inline constexpr std::size_t RelatedFilesOfOtherEntries_Max = 256 * RelatedFiles_Max;

// One user content as the interface hands it out and takes it in.
struct _ContentInfo
{
    std::uint32_t contentNumber = 0xFFFFFFFFu;
    std::string contentName;
    std::string fileName;
    _ContFavoriteFlag favoriteFlag = ContFavoriteFlag_Off;
    std::vector<std::string> relatedFiles;
};

// One element of a preset table: 72 bytes.
struct _PresetContentInfo
{
    std::uint32_t contentNumber;
    std::uint32_t favoriteFlag;
    char contentName[32];
    char fileName[32];
};
static_assert(sizeof(_PresetContentInfo) == 72, "preset elements are 72 bytes");

// Lookups of the type table; every lookup answers "" where the type has no such name.
CONTSRV_EXPORT const char* contentTypeChunkCode(_ContType type);
CONTSRV_EXPORT const char* contentTypeSubDirectory(_ContType type);
CONTSRV_EXPORT const char* contentTypeConfiguration(_ContType type);
CONTSRV_EXPORT const char* contentTypeExtension(_ContType type);
// Empty-content name; voices need to know whether the id lies in the drum range.
CONTSRV_EXPORT const char* contentTypeEmptyName(_ContType type, bool drumVoice);

// Data-file name of (type, number); false (name untouched) for a type without one.
CONTSRV_EXPORT bool makeDataFilename(_ContType type, std::uint32_t number, std::string& name);
// Name of the type's temporary data file; false (name untouched) for a type without one.
CONTSRV_EXPORT bool makeTemporaryFilename(_ContType type, std::string& name);
// Content number that a data-file name carries; -1 for a type that has no numbered files.
CONTSRV_EXPORT std::int32_t contentNumberFromFilename(_ContType type, const char* fileName);

// Copies text into a zeroed field of fieldSize bytes, keeping at most fieldSize - 1 characters.
CONTSRV_EXPORT void copyToField(char* field, std::size_t fieldSize, const std::string& text);

} // namespace ContSrv
