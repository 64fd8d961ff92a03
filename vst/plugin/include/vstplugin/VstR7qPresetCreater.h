#pragma once
// The preset creator: writes voices of the instrument as VST 3 preset files into the host's preset folder,
// so that the host's preset browser lists them with their musical category. A voice of a preset bank becomes
// a program reference, a voice of a user bank a user-bank voice with its data block; each file carries a
// MetaInfo XML with the host's musical category, instrument and character.
//
// Folders: <preset root>Korvel Corporation/Tarnlow A _ Tarnlow B VST/, the root being the user's
// (HOME/.vst3/presets/, or the password database's home when HOME is unset) or the machine's
// (ROOT/share/vst3/presets/); missing folders are made level by level. Files are written to a temporary
// sibling and renamed over the target only when the whole file was written, so a failed write leaves an
// earlier preset of that name as it was.
//
// A creator lives for one request on the caller's thread; it shares nothing and takes no lock.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vst3lite/Streams.h"
#include "vstapi/EditorConnect.h"

namespace Steinberg::Vst
{

class VstR7qPresetCreater
{
public:
    // One bit per bank that may produce files.
    using PresetType = std::uint32_t;
    static constexpr PresetType kUserBanks = 0x001F0000;

    enum OutputDir : std::int32_t
    {
        kSystemDir = 0,
        kUserDir = 1
    };

    // createPresetFile's results.
    enum Result : int
    {
        kWritten = 0,
        kExists = 1,
        kSkipped = 2,
        kFailed = 3
    };

    using VoiceTexts = std::map<VoiceBank::Bank, std::map<int, std::string>>;
    using SkipNames = std::vector<const char*>;
    // Wraps the file stream a preset is written through; tests use it to make writes fail.
    using StreamWrapper = std::function<IPtr<IBStream>(IBStream* file)>;

    explicit VstR7qPresetCreater(VstIEditorConnect& server) : m_server(server) {}

    // Writes the file of one voice when its bank is selected (replacing a file of the same name); answers the
    // file's full path, empty when none was written.
    std::string setVoiceDataInfo(VoiceBank::Bank bank, int number, PresetType selection, OutputDir dir);
    // Writes a file for every voice of every selected bank, banks and numbers ascending; voice texts as
    // getVoiceName gives them. A voice that fails does not stop the others.
    void setVoiceDataInfo(const VoiceTexts& voices, PresetType selection, OutputDir dir,
                          const SkipNames* skipNames, bool overwrite);

    // 0 and the folder (without a final "/") when it exists or was made; 1 otherwise.
    int createOutputPath(std::string& path, OutputDir dir) const;
    // 0 when the folder exists or was made with all missing parents; 1 otherwise.
    static int createPresetDirectoryMac(const std::string& path);
    // "<code>:<name>" (further codes with their ":" may precede the name): 0, or 1 when the code is no
    // decimal number or the server cannot name its categories.
    int separationVoiceData(const std::string& voiceText, std::string& fileName, std::string& voiceName,
                            std::string& categoryName, std::string& subCategoryName) const;
    Result createPresetFile(const std::string& folder, const std::string& voiceName,
                            const std::string& fileName, const std::string& categoryName,
                            const std::string& subCategoryName, VoiceBank::Bank bank, unsigned int number,
                            const SkipNames* skipNames, bool overwrite) const;

    // The MetaInfo XML of a preset with these musical texts.
    static std::string metaInfo(const std::string& musicalCategory, const std::string& musicalInstrument,
                                const std::string& musicalCharacter);
    static void changeNotFileNameLang(std::string& name);
    static std::string::size_type searchNotFilenameLang(const std::string& name);
    static PresetType bankToPresetType(VoiceBank::Bank bank);
    static int replaceString(std::string& text, const std::string& what, const std::string& with);
    static int convertCubaseCategoryName(const std::string& voiceName, const std::string& categoryName,
                                         const std::string& subCategoryName, std::string& musicalCategory,
                                         std::string& musicalInstrument, std::string& musicalCharacter,
                                         VoiceBank::Bank bank);

    PresetType selection() const { return m_selection; }
    void setStreamWrapper(StreamWrapper wrapper) { m_wrapper = std::move(wrapper); }

private:
    VstIEditorConnect& m_server;
    PresetType m_selection = 0;
    StreamWrapper m_wrapper;
};

} // namespace Steinberg::Vst
