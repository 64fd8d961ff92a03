// Names and lists of the product memory API: banks and categories from fixed tables, voices, arpeggios,
// waveforms and multis from the content catalogues, the voice favourites and the category of an effect type.
// The catalogues of the voices (names and favourite flags), the user arpeggios and the multis are also
// written by the receive worker (a favourite flag, a user bank or a names bulk from the instrument, under the
// memory API's mutex): they are read and written here under that mutex too. A reading of a preset entry
// writes its table's current-element mark.
#include <QApplication>
#include <QCursor>
#include <QRecursiveMutex>

#include <map>
#include <string>

#include "DisplayTables.h"
#include "memapi/ApiLock.h"
#include "memapi/EditorAddresses.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"

namespace R7QNames
{

// Bank numbers run from 0 to 16, and the select table in MAPI_getVoiceMSBLSBFromBank needs one row
// for each. A larger count without a new row would still compile, and the missing row would read
// as 0, 0, which is the select of bank 12.
constexpr unsigned int kBanks = 17;
constexpr unsigned int kMixingBank = 16;
constexpr unsigned int kWavesPerBank = 8192;

// Going through c_str() ends the text at its first null byte, so padding behind it is dropped;
// blanks at both ends go as well.
QString trimmed(const std::string& text)
{
    return QString::fromLocal8Bit(text.c_str()).trimmed();
}

// A table text into the output: false (and the output untouched) outside the table or without an output.
bool tableText(std::span<const char* const> table, unsigned int index, QString* text)
{
    if (!text || index >= table.size())
        return false;
    *text = QString::fromLatin1(table[index]);
    return true;
}

int status(bool ok)
{
    return ok ? IMemAPI::kSuccess : IMemAPI::kFailure;
}

// Adds to the target without emptying it, so the callers clear their map first or old keys would
// survive.
template <class Map> void copyTrimmed(const std::map<unsigned int, std::string>& from, Map& to)
{
    for (const auto& [key, name] : from)
        to.insert(key, trimmed(name));
}

} // namespace R7QNames

using R7QNames::copyTrimmed;
using R7QNames::kBanks;
using R7QNames::kMixingBank;
using R7QNames::kWavesPerBank;
using R7QNames::status;
using R7QNames::tableText;
using R7QNames::trimmed;
using R7QTables::ArpeggioBankName;
using R7QTables::ArpeggioCategoryName;
using R7QTables::ArpeggioSubCategoryName;
using R7QTables::VoiceBankName;
using R7QTables::VoiceBankShortName;
using R7QTables::VoiceCategoryMediumName;
using R7QTables::VoiceCategoryName;
using R7QTables::VoiceCategoryShortName;
using R7QTables::VoiceSubCategoryName;
using R7QTables::WaveBankName;
using R7QTables::WaveCategoryName;

// Either output may be null when the caller wants only the other half. No product is needed, since
// the answer comes from the table alone.
int R7QIMemAPI::MAPI_getVoiceMSBLSBFromBank(unsigned int bank, unsigned int* msb, unsigned int* lsb)
{
    if (bank >= kBanks)
        return kFailure;
    // The rows stand in bank order: bank 3 gives 63, 3, bank 12 gives 0, 0 and bank 16 gives 63,
    // 60. Moving a row renumbers the banks for the name, list and favourite methods.
    constexpr unsigned int kSelects[kBanks][2] = {{63, 0}, {63, 1},  {63, 2},  {63, 3},  {63, 4},  {63, 5},
                                                  {63, 6}, {63, 7},  {63, 8},  {63, 9},  {63, 10}, {63, 11},
                                                  {0, 0},  {127, 0}, {63, 32}, {63, 40}, {63, 60}};
    if (msb)
        *msb = kSelects[bank][0];
    if (lsb)
        *lsb = kSelects[bank][1];
    return kSuccess;
}

int R7QIMemAPI::MAPI_getVoiceBankName(unsigned int bank, QString* text)
{
    return status(tableText(VoiceBankName, bank, text));
}

int R7QIMemAPI::MAPI_getVoiceBankShortName(unsigned int bank, QString* text)
{
    return status(tableText(VoiceBankShortName, bank, text));
}

int R7QIMemAPI::MAPI_getVoiceName(unsigned int bank, unsigned int program, QString* text)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    unsigned int msb = 0;
    unsigned int lsb = 0;
    if (bank >= kBanks || !product || !text || MAPI_getVoiceMSBLSBFromBank(bank, &msb, &lsb) != kSuccess)
        return kFailure;
    // The catalogue key packs MSB, LSB and program into one number: bank 2, program 5 becomes 63
    // << 16 | 2 << 8 | 5, or 0x3F0205. The program has to stay below 256, or its upper bits would
    // mix into the LSB.
    std::string name;
    {
        // The mutex covers only the copy into the local string; the conversion to QString runs
        // after it is released.
        MemAPI::ApiLock lock(apiMutex());
        product->getVoiceName(msb << 16 | lsb << 8 | program, name);
    }
    *text = trimmed(name);
    return kSuccess;
}

// Takes the name from the current value of parameter 61, 1 and its display text, not from the
// catalogue that the overload with bank and program reads.
int R7QIMemAPI::MAPI_getVoiceName(unsigned int part, QString* text)
{
    if (part > 15)
        return kFailure;
    // The voice being edited is always channel 0's; the part only has to be one.
    const int value = MAPI_getIndParam(61, 1, 0, false, nullptr);
    (void)MAPI_getDisplayStringForValue(0, 0, text, nullptr, value, 0, 61, 1);
    return kSuccess;
}

int R7QIMemAPI::MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices)
{
    // Cleared before the product is checked, so a failed call leaves an empty map and not the
    // previous list.
    voices.clear();
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product)
        return kFailure;
    std::map<unsigned int, std::string> all;
    {
        MemAPI::ApiLock lock(apiMutex());
        product->getVoiceList(all);
    }
    for (const auto& [number, name] : all)
    {
        unsigned int bank = 0;
        // Undoes the packing of the catalogue key: 0x3F0205 splits into MSB 63, LSB 2 and program
        // 5. A voice whose select pair belongs to no bank is skipped, and the rest of the list is
        // still delivered.
        if (MAPI_getVoiceBankFromMSBLSB(number >> 16 & 0xFF, number >> 8 & 0xFF, &bank) != kSuccess)
            continue;
        if (m_voiceMode && bank == kMixingBank)
            continue;
        // The inner map comes into being with its first voice, so a bank without listed voices has
        // no key in the result.
        voices[bank].insert(number & 0xFF, trimmed(name));
    }
    return kSuccess;
}

int R7QIMemAPI::MAPI_getVoiceFavoritesFlag(unsigned int bank, unsigned int program, bool* on)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    unsigned int msb = 0;
    unsigned int lsb = 0;
    if (!on || !product || MAPI_getVoiceMSBLSBFromBank(bank, &msb, &lsb) != kSuccess)
        return kFailure;
    MemAPI::ApiLock lock(apiMutex());
    product->getVoiceFavoritesFlag(msb << 16 | lsb << 8 | program, *on);
    return kSuccess;
}

int R7QIMemAPI::MAPI_setVoiceFavoritesFlag(unsigned int bank, unsigned int program, bool on)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    unsigned int msb = 0;
    unsigned int lsb = 0;
    if (!product || MAPI_getVoiceMSBLSBFromBank(bank, &msb, &lsb) != kSuccess)
        return kFailure;
    {
        // The flag goes into the core's model as well, where the receive worker dispatches under this mutex.
        MemAPI::ApiLock lock(apiMutex());
        product->setVoiceFavoritesFlag(msb << 16 | lsb << 8 | program, on);
    }
    (void)MAPI_setIndParam(EditorAddresses::kEditFlag, EditorAddresses::kEditFlagAll, 0, 1, 0xFFFFFFFFu,
                           ePostUpdate);
    // Reached only after the lock's block has ended, so this method no longer holds the mutex
    // while the edit flag is posted and the change is noted.
    noteSavedStateChange();
    return kSuccess;
}

int R7QIMemAPI::MAPI_clearAllVoiceFavoritesFlag()
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product)
        return kFailure;
    // Qt keeps override cursors on a stack, so this call needs the restoreOverrideCursor() below.
    // A return added between the two would leave the wait cursor on.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    {
        MemAPI::ApiLock lock(apiMutex());
        // The stop flag is passed negated: while m_stopSendMidi is set, the product gets false.
        product->clearAllVoiceFavoritesFlag(!m_stopSendMidi.load());
    }
    (void)MAPI_setIndParam(EditorAddresses::kEditFlag, EditorAddresses::kEditFlagAll, 0, 1, 0xFFFFFFFFu,
                           ePostUpdate);
    noteSavedStateChange();
    QApplication::restoreOverrideCursor();
    return kSuccess;
}

// Unlike the plain table lookups, an index outside the table still writes a text, "No Assign",
// along with the failure status. Only a null output leaves nothing written.
int R7QIMemAPI::MAPI_getVoiceCategoryName(unsigned int category, QString* text)
{
    if (!text)
        return kFailure;
    if (tableText(VoiceCategoryName, category, text))
        return kSuccess;
    *text = QStringLiteral("No Assign");
    return kFailure;
}

int R7QIMemAPI::MAPI_getVoiceSubCategoryName(unsigned int main, unsigned int sub, QString* text)
{
    if (!text)
        return kFailure;
    // The table is flat with six entries for each main category: main 2, sub 3 reads entry 15.
    // Without the limit on sub, main 2, sub 6 would read entry 18, the first one of main 3.
    if (main < VoiceCategoryName.size() && sub < 6)
    {
        *text = QString::fromLatin1(VoiceSubCategoryName[main * 6 + sub]);
        return kSuccess;
    }
    *text = QStringLiteral("No Assign");
    return kFailure;
}

int R7QIMemAPI::MAPI_getVoiceCategoryMediumName(unsigned int category, QString* text)
{
    return status(tableText(VoiceCategoryMediumName, category, text));
}

int R7QIMemAPI::MAPI_getVoiceCategoryShortName(unsigned int category, QString* text)
{
    return status(tableText(VoiceCategoryShortName, category, text));
}

int R7QIMemAPI::MAPI_getArpeggioBankName(unsigned int bank, QString* text)
{
    return status(tableText(ArpeggioBankName, bank, text));
}

int R7QIMemAPI::MAPI_getArpeggioName(unsigned int number, QString* text)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product || !text)
        return kFailure;
    std::string name;
    {
        MemAPI::ApiLock lock(apiMutex());
        product->getArpeggioName(number, name);
    }
    *text = trimmed(name);
    return kSuccess;
}

// A missing product counts as success with an empty list here, whereas MAPI_getVoiceList reports
// failure in that case.
int R7QIMemAPI::MAPI_getArpeggioList(QMap<unsigned int, QString>& arpeggios)
{
    arpeggios.clear();
    if (R7QAssistant* product = MAPI_getR7QAssistant())
    {
        std::map<unsigned int, std::string> all;
        {
            MemAPI::ApiLock lock(apiMutex());
            product->getArpeggioList(all);
        }
        copyTrimmed(all, arpeggios);
    }
    return kSuccess;
}

int R7QIMemAPI::MAPI_getArpeggioCategoryName(unsigned int category, QString* text)
{
    return status(tableText(ArpeggioCategoryName, category, text));
}

int R7QIMemAPI::MAPI_getArpeggioSubCategoryName(unsigned int category, QString* text)
{
    return status(tableText(ArpeggioSubCategoryName, category, text));
}

int R7QIMemAPI::MAPI_getWaveBankName(unsigned int bank, QString* text)
{
    return status(tableText(WaveBankName, bank, text));
}

int R7QIMemAPI::MAPI_getWaveName(unsigned int bank, unsigned int number, QString* text)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (bank > 1 || !product || !text)
        return kFailure;
    std::string name;
    // Read without the mutex, because the waveform names are not among the catalogues the receive
    // worker writes.
    product->getWaveName(bank, number, name);
    *text = trimmed(name);
    return kSuccess;
}

void R7QIMemAPI::splitWaveList(const std::map<unsigned int, std::string>& all,
                               QMap<unsigned int, QMap<unsigned int, QString>>& waves)
{
    waves.clear();
    for (const auto& [key, name] : all)
    {
        // Keys of both banks share one range, and the second bank restarts at 1: key 8192 stays in
        // bank 0 as 8192, key 8193 becomes number 1 of bank 1.
        if (key <= kWavesPerBank)
            waves[0].insert(key, trimmed(name));
        else
            waves[1].insert(key - kWavesPerBank, trimmed(name));
    }
}

int R7QIMemAPI::MAPI_getWaveList(QMap<unsigned int, QMap<unsigned int, QString>>& waves)
{
    // Needed for the case without a product, in which splitWaveList and its own clear are not
    // reached.
    waves.clear();
    if (R7QAssistant* product = MAPI_getR7QAssistant())
    {
        std::map<unsigned int, std::string> all;
        product->getWaveList(all);
        splitWaveList(all, waves);
    }
    return kSuccess;
}

int R7QIMemAPI::MAPI_getWaveCategoryName(unsigned int category, QString* text)
{
    return status(tableText(WaveCategoryName, category, text));
}

int R7QIMemAPI::MAPI_getMultiList(QMap<unsigned int, QString>& multis)
{
    multis.clear();
    if (R7QAssistant* product = MAPI_getR7QAssistant())
    {
        std::map<unsigned int, std::string> all;
        {
            MemAPI::ApiLock lock(apiMutex());
            product->getMultiList(all);
        }
        copyTrimmed(all, multis);
    }
    return kSuccess;
}

int R7QIMemAPI::MAPI_getInitializeList(QMap<unsigned int, QString>& templates)
{
    templates.clear();
    if (R7QAssistant* product = MAPI_getR7QAssistant())
    {
        std::map<unsigned int, std::string> all;
        // Read without the mutex like the waveforms, since the receive worker does not write this
        // list.
        product->getInitializeList(all);
        copyTrimmed(all, templates);
    }
    return kSuccess;
}

int R7QIMemAPI::MAPI_getCategoryFromType(short element, short param, short channel, short type)
{
    // The mutex pointer may be null, so it is locked and unlocked by hand. The method therefore
    // keeps a single exit: a return in between would leave the mutex locked.
    MemAPI::ApiMutex* mutex = apiMutex();
    if (mutex)
        mutex->lock();
    // Stays 0 when there is no product, when the address is no type parameter for typeLeaf, or
    // when the address leads to no node.
    int category = 0;
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (product && typeLeaf(element, param, channel))
    {
        const TMemLeaf leaf = leafFromAddress(element, param, channel);
        if (leaf.node)
            category = product->getCategoryFromType(leaf.node, type);
    }
    if (mutex)
        mutex->unlock();
    return category;
}
