/*
 * Turns the memory API's voice catalogue into flat row tables for a category view and a bank view.
 * The category view takes two steps: categorySorted splits and sorts the catalogue, then
 * categoryRows formats the sorted records. The bank view needs one pass of bankRows over the
 * nested map, whose keys already give the order. Both builders append to rows and programs in
 * step, so one index addresses the same voice in both, and both look for the voice that
 * currentVoice reads for the part. Nothing is kept between calls.
 */
#include "library/VoiceLibraryLists.h"

#include <algorithm>
#include <tuple>

#include "r7q/R7QIMemAPI.h"

namespace VoiceLibraryLists
{

// Bank and number are map keys in a VoiceList, so no two records of one catalogue compare equal,
// and the unstable std::sort in categorySorted still gives a fixed order.
bool VoiceInfoCategorySorted::operator<(const VoiceInfoCategorySorted& other) const
{
    return std::tie(category, bank, number) < std::tie(other.category, other.bank, other.number);
}

SplitEntry splitEntry(const QString& entry)
{
    SplitEntry split;
    const qsizetype last = entry.lastIndexOf(QLatin1Char(':'));
    if (last < 0)
    {
        split.name = entry;
        return split;
    }
    split.hasCategory = true;
    split.name = entry.mid(last + 1);
    bool ok = false;
    // The code ends at the first colon and the name starts after the last, so "35:A:B" gives 35
    // and "B". Empty or overflowing digits also fail toUInt and count as code 0, while hasCategory
    // stays true.
    const quint32 code = entry.left(entry.indexOf(QLatin1Char(':'))).toUInt(&ok, 10);
    split.code = ok ? code : 0;
    return split;
}

QString numberText(quint32 number)
{
    // Programs count from 1; the group letter and key give the instrument's A-01 .. H-16 numbering (a
    // number past the alphabet shows "?" for its group).
    const quint32 group = number / 16;
    const QChar letter = group < 26 ? QChar(char16_t(u'A' + group)) : QLatin1Char('?');
    // The number is widened before 1 is added, so the largest quint32 does not wrap to 0. For 37
    // the group is 2 and the key 5 + 1, which gives "38  (C-06)".
    return QStringLiteral("%1  (%2-%3)")
        .arg(qulonglong(number) + 1)
        .arg(letter)
        .arg(number % 16 + 1, 2, 10, QLatin1Char('0'));
}

// Bank 15 is a user bank and a drum bank at once, so the two tests are independent: bankRows gives
// it group 1 and also sets its folderFlag.
bool isUserBank(quint32 bank)
{
    return (bank >= 8 && bank <= 11) || bank == 15 || bank == kMixingBank;
}

bool isPresetFileBank(quint32 bank)
{
    return isUserBank(bank) && bank != kMixingBank;
}

bool isDrumBank(quint32 bank)
{
    return bank >= 13 && bank <= 15;
}

bool currentVoice(R7QIMemAPI& api, int part, VoiceProgram* voice)
{
    if (part < 0 || part > 15)
        return false;
    const auto channel = static_cast<short>(part);
    const int msb = api.MAPI_getIndParam(48, 1, channel, false, nullptr);
    const int lsb = api.MAPI_getIndParam(48, 2, channel, false, nullptr);
    const int number = api.MAPI_getIndParam(48, 3, channel, false, nullptr);
    unsigned int bank = 0;
    // Negative answers are sorted out before the casts to unsigned, which would turn them into
    // huge bank selects. On every false return *voice is left untouched.
    if (msb < 0 || lsb < 0 || number < 0 ||
        api.MAPI_getVoiceBankFromMSBLSB(unsigned(msb), unsigned(lsb), &bank) != 0)
        return false;
    if (voice)
        *voice = {bank, quint32(number)};
    return true;
}

std::vector<VoiceInfoCategorySorted> categorySorted(R7QIMemAPI& api, const VoiceList& voices)
{
    std::vector<VoiceInfoCategorySorted> records;
    for (auto bank = voices.cbegin(); bank != voices.cend(); ++bank)
    {
        for (auto voice = bank->cbegin(); voice != bank->cend(); ++voice)
        {
            const SplitEntry split = splitEntry(voice.value());
            if (!split.hasCategory)
                continue;
            // The query's result is ignored, so the flag starts as false: a query that writes
            // nothing leaves the voice unmarked.
            bool favorite = false;
            (void)api.MAPI_getVoiceFavoritesFlag(bank.key(), voice.key(), &favorite);
            records.push_back({bank.key(), voice.key(), split.code, split.name, favorite});
        }
    }
    std::sort(records.begin(), records.end());
    return records;
}

void categoryItem(R7QIMemAPI& api, const QString& bankName, const VoiceInfoCategorySorted& record,
                  QString* folder, QStringList* subTexts)
{
    // Code 35 splits into main category 2 and sub-category 3.
    const quint32 main = record.category / 16;
    const quint32 sub = record.category % 16;
    QString folderText;
    QString subText;
    // A code out of the tables is named "No Assign" by the memory API, which still answers a failure.
    (void)api.MAPI_getVoiceCategoryName(main, &folderText);
    (void)api.MAPI_getVoiceSubCategoryName(main, sub, &subText);
    if (folder)
        *folder = folderText;
    if (subTexts)
        *subTexts = {subText, bankName, numberText(record.number)};
}

void bankItem(R7QIMemAPI& api, const QString& entry, quint32 number, QString* name, QStringList* subTexts)
{
    const SplitEntry split = splitEntry(entry);
    QString categoryText = QString::fromLatin1(kNoCategory);
    QString subText = QString::fromLatin1(kNoCategory);
    if (split.hasCategory)
    {
        // The placeholder is cleared before the queries, so "---" stands only for an entry without
        // a colon; a query that writes nothing leaves an empty text.
        categoryText.clear();
        subText.clear();
        (void)api.MAPI_getVoiceCategoryName(split.code / 16, &categoryText);
        (void)api.MAPI_getVoiceSubCategoryName(split.code / 16, split.code % 16, &subText);
    }
    if (name)
        *name = split.name.isEmpty() ? QString::fromLatin1(kNoVoiceName) : split.name;
    if (subTexts)
        *subTexts = {numberText(number), categoryText, subText};
}

Rows categoryRows(R7QIMemAPI& api, const std::vector<VoiceInfoCategorySorted>& records, int part)
{
    Rows rows;
    VoiceProgram current;
    const bool hasCurrent = currentVoice(api, part, &current);
    rows.rows.reserve(qsizetype(records.size()));
    rows.programs.reserve(qsizetype(records.size()));
    for (const VoiceInfoCategorySorted& record : records)
    {
        QString bankName;
        (void)api.MAPI_getVoiceBankName(record.bank, &bankName);
        const VoiceProgram program{record.bank, record.number};
        // The size before the append is the index this row is about to get. The first match wins
        // if the records hold a voice twice.
        if (rows.currentRow < 0 && hasCurrent && program == current)
            rows.currentRow = int(rows.rows.size());
        Row row;
        categoryItem(api, bankName, record, &row.folder, &row.subTexts);
        row.name = record.name;
        row.group = 0;
        row.folderFlag = false;
        row.checked = record.favorite;
        row.checkable = record.bank != kMixingBank;
        rows.rows.push_back(std::move(row));
        rows.programs.push_back(program);
    }
    return rows;
}

Rows bankRows(R7QIMemAPI& api, const VoiceList& voices, int part)
{
    Rows rows;
    VoiceProgram current;
    const bool hasCurrent = currentVoice(api, part, &current);
    for (auto bank = voices.cbegin(); bank != voices.cend(); ++bank)
    {
        QString bankName;
        // The whole bank is skipped, so a current voice inside it leaves currentRow at -1.
        // categoryRows differs: it ignores the failure and keeps the voice.
        if (api.MAPI_getVoiceBankName(bank.key(), &bankName) != 0)
            continue;
        for (auto voice = bank->cbegin(); voice != bank->cend(); ++voice)
        {
            const VoiceProgram program{bank.key(), voice.key()};
            if (hasCurrent && program == current)
                rows.currentRow = int(rows.rows.size());
            Row row;
            bankItem(api, voice.value(), voice.key(), &row.name, &row.subTexts);
            bool favorite = false;
            (void)api.MAPI_getVoiceFavoritesFlag(bank.key(), voice.key(), &favorite);
            row.folder = bankName;
            row.group = isDrumBank(bank.key()) ? 1 : 0;
            row.folderFlag = isUserBank(bank.key());
            row.checked = favorite;
            row.checkable = bank.key() != kMixingBank;
            rows.rows.push_back(std::move(row));
            rows.programs.push_back(program);
        }
    }
    return rows;
}

} // namespace VoiceLibraryLists
