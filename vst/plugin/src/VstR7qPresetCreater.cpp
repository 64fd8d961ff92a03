/*
 * Turns server voices into preset files on disk. Both setVoiceDataInfo overloads follow the same
 * path: createOutputPath makes the folder, bankToPresetType tests the bank against the selection,
 * separationVoiceData splits the voice text and asks the server for the category names, and
 * createPresetFile writes the file. The single form asks the server for the voice text and returns
 * the file's path; the map form takes the texts from its caller and returns nothing. User banks
 * store the voice's data, other banks a bank and number. Helpers that return int give 0 for
 * success, unlike the bool ones.
 */
#include "vstplugin/VstR7qPresetCreater.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "vstplugin/CategoryConvert.h"
#include "vstplugin/ModuleConstants.h"
#include "vstplugin/VstR7qPreset.h"

namespace Steinberg::Vst
{

namespace preset_creator
{

constexpr const char* kExtension = ".vstpreset";
// Characters a file name may not hold, in the order they are replaced.
constexpr char kNotFileNameChars[] = {'\\', '/', ',', ':', '*', '?', '"', '<', '>', '|'};
// Must not itself be in kNotFileNameChars, or changeNotFileNameLang would find it again and never
// end.
constexpr char kReplacement = '_';
constexpr const char* kPlaceholder = "REPLACE_CHARACTER";
// The server writes a name into a 30-byte buffer; it may fill 29 bytes, so the last stays its terminator.
constexpr std::uint32_t kNameBufferSize = 30;

bool isFolder(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat looks at the link itself, so a dangling link also counts as existing and blocks a write
// without overwrite.
bool exists(const std::string& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0;
}

// A server name read into a zero-filled buffer; false when the server fails.
template <typename Ask> bool serverName(std::string& out, Ask&& ask)
{
    char buffer[kNameBufferSize] = {};
    if (ask(buffer, kNameBufferSize - 1) != VstServerStatus::kOk)
        return false;
    out = buffer;
    return true;
}

// The decimal number the whole text is; false for anything else (empty, a sign, other characters, too large).
bool decimalNumber(const std::string& text, int& value)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9)
        return false;
    int result = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    value = result;
    return true;
}

struct AttributeLine
{
    const char* id;
    const char* value; // kPlaceholder where a value is placed
    const char* type;
    const char* flags;
};

// metaInfo pairs these rows with its placed array by index, so a row added or moved here needs the
// same change there.
constexpr AttributeLine kAttributes[] = {
    {"FileType", "VST3 Preset", "string", "writeProtected"},
    {"MediaRating", "3", "int", ""},
    {"MediaType", "VstPreset", "string", "writeProtected"},
    {"PlugInCategory", kPlaceholder, "string", "writeProtected"},
    {"PlugInName", kPlaceholder, "string", "writeProtected"},
    {"MusicalInstrument", kPlaceholder, "string", "writeProtected"},
    {"MusicalCharacter", kPlaceholder, "string", "writeProtected"},
    {"PlugInVendor", kPlaceholder, "string", "writeProtected"},
    {"MusicalCategory", kPlaceholder, "string", "writeProtected"},
    {"MusicalMidiInstrument", kPlaceholder, "string", "writeProtected"},
    {"VST3UniqueID", kPlaceholder, "string", "writeProtected"},
};

} // namespace preset_creator

using preset_creator::AttributeLine;
using preset_creator::decimalNumber;
using preset_creator::exists;
using preset_creator::isFolder;
using preset_creator::kAttributes;
using preset_creator::kExtension;
using preset_creator::kNotFileNameChars;
using preset_creator::kPlaceholder;
using preset_creator::kReplacement;
using preset_creator::serverName;

// Gives each of the 16 banks a bit of its own, so a selection can be a mask of banks. The order is
// not a plain shift: bank 8 gives 0x10000 while bank 12 gives 0x100. A bank outside 0 to 15 gives
// 0, which no selection matches.
VstR7qPresetCreater::PresetType VstR7qPresetCreater::bankToPresetType(VoiceBank::Bank bank)
{
    static constexpr PresetType kTable[16] = {
        0x00000001, 0x00000002, 0x00000004, 0x00000008, 0x00000010, 0x00000020, 0x00000040, 0x00000080,
        0x00010000, 0x00020000, 0x00040000, 0x00080000, 0x00000100, 0x00000200, 0x00000400, 0x00100000,
    };
    return bank >= 0 && bank < 16 ? kTable[bank] : 0;
}

// The list's order decides, not the position in the name: in a:b/c the slash at 3 is returned
// before the colon at 1.
std::string::size_type VstR7qPresetCreater::searchNotFilenameLang(const std::string& name)
{
    for (char c : kNotFileNameChars)
    {
        const std::string::size_type at = name.find(c);
        if (at != std::string::npos)
            return at;
    }
    return std::string::npos;
}

void VstR7qPresetCreater::changeNotFileNameLang(std::string& name)
{
    for (std::string::size_type at = searchNotFilenameLang(name); at != std::string::npos;
         at = searchNotFilenameLang(name))
        name[at] = kReplacement;
}

int VstR7qPresetCreater::replaceString(std::string& text, const std::string& what, const std::string& with)
{
    const std::string::size_type at = text.find(what);
    if (at == std::string::npos)
        return 1;
    text.replace(at, what.size(), with);
    return 0;
}

int VstR7qPresetCreater::convertCubaseCategoryName(const std::string& voiceName,
                                                   const std::string& categoryName,
                                                   const std::string& subCategoryName,
                                                   std::string& musicalCategory,
                                                   std::string& musicalInstrument,
                                                   std::string& musicalCharacter, VoiceBank::Bank bank)
{
    // Keywords for the preset and GM banks (and anything above the user banks), not for the user banks.
    const bool userBank =
        (bank >= VoiceBank::kNormalUser1 && bank <= VoiceBank::kNormalUser4) || bank == VoiceBank::kDrumUser;
    const VSTR7qKrvSynthConverter converter(voiceName, categoryName, subCategoryName, !userBank);
    musicalCategory = converter.musicalCategory;
    musicalInstrument = converter.musicalInstrument;
    musicalCharacter = converter.musicalCharacter;
    return 0;
}

std::string VstR7qPresetCreater::metaInfo(const std::string& musicalCategory,
                                          const std::string& musicalInstrument,
                                          const std::string& musicalCharacter)
{
    char8 uid[33];
    VstR7qModule::Vstr7qUid.toString(uid);
    // One value for each row of kAttributes, in its order; the first three rows have fixed values,
    // so their entries here are fillers that are never read.
    const std::string placed[] = {
        "",
        "",
        "",
        VstR7qModule::kProcessorSubCategories,
        VstR7qModule::kProcessorName,
        musicalCategory + "|" + musicalInstrument,
        musicalCharacter,
        VstR7qModule::kVendor,
        musicalCategory,
        VstR7qModule::kProcessorName,
        uid,
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<MetaInfo>\n";
    for (std::size_t i = 0; i < std::size(kAttributes); ++i)
    {
        const AttributeLine& a = kAttributes[i];
        std::string line = std::string("\t<Attribute id=\"") + a.id + "\" value=\"" + a.value + "\" type=\"" +
                           a.type + "\" flags=\"" + a.flags + "\"/>\n";
        // Compares pointers, not text; this works because the rows to fill were built from
        // kPlaceholder itself.
        if (a.value == kPlaceholder)
            replaceString(line, kPlaceholder, placed[i]);
        xml += line;
    }
    xml += "</MetaInfo>";
    return xml;
}

// Trailing slashes go first, then missing parents are made from the top down by recursion. For
// /a/b/ with /a present, the parent is found and /a/b is made. A single relative name, with no
// slash, returns 1.
int VstR7qPresetCreater::createPresetDirectoryMac(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string::size_type slash = folder.rfind('/');
    if (slash == std::string::npos)
        return 1;
    const std::string parent = folder.substr(0, slash);
    if (!parent.empty() && !isFolder(parent) && createPresetDirectoryMac(parent) != 0)
        return 1;
    if (isFolder(folder))
        return 0;
    // Another process may make the folder between the check and this call, so EEXIST counts as
    // success when a folder is there.
    if (::mkdir(folder.c_str(), 0777) != 0 && !(errno == EEXIST && isFolder(folder)))
        return 1;
    return 0;
}

int VstR7qPresetCreater::createOutputPath(std::string& path, OutputDir dir) const
{
    std::string root;
    if (dir == kSystemDir)
        root = VstR7qModule::systemPresetRoot();
    else if (dir == kUserDir)
        root = VstR7qModule::userPresetRoot();
    else
        return 1;
    // The replacement keeps a slash in the product name from adding a folder level. The root is
    // joined with no separator, so it has to bring its own final slash.
    std::string product = VstR7qModule::kProcessorName;
    changeNotFileNameLang(product);
    const std::string folder = root + VstR7qModule::kVendor + "/" + product;
    if (createPresetDirectoryMac(folder) != 0)
        return 1;
    path = folder;
    return 0;
}

// The code ends at the first colon and the name starts after the last. In 35:Piano the code 35
// gives main 35 / 16 = 2 and sub 35 - 32 = 3. Characters are replaced in fileName alone; voiceName
// keeps them for the category converter. A code that is not a number returns 1 with both names
// already set.
int VstR7qPresetCreater::separationVoiceData(const std::string& voiceText, std::string& fileName,
                                             std::string& voiceName, std::string& categoryName,
                                             std::string& subCategoryName) const
{
    const std::string::size_type last = voiceText.rfind(':');
    voiceName = last == std::string::npos ? voiceText : voiceText.substr(last + 1);
    fileName = voiceName;
    changeNotFileNameLang(fileName);
    int code = 0;
    if (!decimalNumber(voiceText.substr(0, voiceText.find(':')), code))
        return 1;
    const int main = code / 16;
    const int sub = code - main * 16;
    if (!serverName(categoryName, [&](char* buffer, std::uint32_t size)
                    { return m_server.getVoiceCategoryName(main, buffer, size); }))
        return 1;
    if (!serverName(subCategoryName, [&](char* buffer, std::uint32_t size)
                    { return m_server.getVoiceSubCategoryName(main, sub, buffer, size); }))
        return 1;
    return 0;
}

VstR7qPresetCreater::Result
VstR7qPresetCreater::createPresetFile(const std::string& folder, const std::string& voiceName,
                                      const std::string& fileName, const std::string& categoryName,
                                      const std::string& subCategoryName, VoiceBank::Bank bank,
                                      unsigned int number, const SkipNames* skipNames, bool overwrite) const
{
    const std::string path = folder + "/" + fileName + kExtension;
    // Skip names are compared with the file name after replacement, so they must be given in that
    // form; null entries are passed over. This test comes first, so a listed voice gives kSkipped
    // even if its file exists.
    if (skipNames)
        for (const char* skip : *skipNames)
            if (skip && fileName == skip)
                return kSkipped;
    if (!overwrite)
    {
        if (!isFolder(folder))
            return kFailed;
        if (exists(path))
            return kExists;
    }
    if (bank < 0 || bank > VoiceBank::kDrumUser)
        return kFailed;

    std::string category;
    std::string instrument;
    std::string character;
    convertCubaseCategoryName(voiceName, categoryName, subCategoryName, category, instrument, character,
                              bank);
    const std::string xml = metaInfo(category, instrument, character);

    // The file is written to a temporary sibling; only a complete file replaces the target.
    auto file = IPtr<FileStream>::adopt(FileStream::open(path.c_str(), "wb"));
    if (!file)
        return kFailed;
    IPtr<IBStream> target = m_wrapper ? m_wrapper(file) : IPtr<IBStream>(file);
    bool written = false;
    if (target && (bankToPresetType(bank) & kUserBanks) != 0)
    {
        const VstByteBlock* data = m_server.getVoiceData(bank, static_cast<std::int32_t>(number));
        // The limit is the one restoreEditControllerUserBankData enforces, so a block too large to
        // load again is not written. Missing data leaves written false and ends in the discard.
        if (data && !data->empty() && data->size() <= std::size_t(VstR7qUserBank::kMaxUserBankSize))
            written = VstR7qUserBank::saveUserBank(
                target, VstR7qModule::Vstr7qUid, bank, static_cast<int32>(number),
                static_cast<int32>(data->size()), data->data(), xml.c_str(), -1);
    }
    else if (target)
    {
        // The size -1 lets writeMetaInfo measure the zero-terminated XML itself.
        written = VstR7qPreset::savePreset(target, VstR7qModule::Vstr7qUid, bank, static_cast<int32>(number),
                                           xml.c_str(), -1);
    }
    // Gives up this function's hold on the wrapper before the file is committed or discarded.
    target.reset();
    if (!written)
    {
        file->discard();
        return kFailed;
    }
    return file->commit() ? kWritten : kFailed;
}

// Returns the path, or an empty string on failure or for a bank outside the selection. The folder
// is made before the selection is tested, and an existing file is replaced.
std::string VstR7qPresetCreater::setVoiceDataInfo(VoiceBank::Bank bank, int number, PresetType selection,
                                                  OutputDir dir)
{
    m_selection = selection;
    std::string folder;
    if (createOutputPath(folder, dir) != 0)
        return {};
    if ((bankToPresetType(bank) & selection) == 0)
        return {};
    std::string text;
    if (!serverName(text, [&](char* buffer, std::uint32_t size)
                    { return m_server.getVoiceName(bank, number, buffer, size); }))
        return {};
    std::string fileName, voiceName, categoryName, subCategoryName;
    if (separationVoiceData(text, fileName, voiceName, categoryName, subCategoryName) != 0)
        return {};
    if (createPresetFile(folder, voiceName, fileName, categoryName, subCategoryName, bank,
                         static_cast<unsigned int>(number), nullptr, true) != kWritten)
        return {};
    return folder + "/" + fileName + preset_creator::kExtension;
}

// One voice that fails or is skipped does not stop the rest. When two voices share a file name,
// overwrite makes the later one win; without it the later one ends as kExists. An empty map
// returns before m_selection or the disk changes.
void VstR7qPresetCreater::setVoiceDataInfo(const VoiceTexts& voices, PresetType selection, OutputDir dir,
                                           const SkipNames* skipNames, bool overwrite)
{
    if (voices.empty())
        return;
    m_selection = selection;
    std::string folder;
    if (createOutputPath(folder, dir) != 0)
        return;
    for (const auto& [bank, bankVoices] : voices)
    {
        if ((bankToPresetType(bank) & selection) == 0)
            continue;
        for (const auto& [number, text] : bankVoices)
        {
            std::string fileName, voiceName, categoryName, subCategoryName;
            if (separationVoiceData(text, fileName, voiceName, categoryName, subCategoryName) == 0)
                createPresetFile(folder, voiceName, fileName, categoryName, subCategoryName, bank,
                                 static_cast<unsigned int>(number), skipNames, overwrite);
        }
    }
}

} // namespace Steinberg::Vst
