#pragma once
// The rows of the voice library's two lists, made from the memory API's voice catalogue: the category view
// (one folder per main voice category) and the bank view (one folder per voice bank), and the table that
// tells which voice each row stands for.
//
// A catalogue entry is "code:name": the name is the text after the last colon, the decimal text before the
// first colon is the category code (main category times 16 plus sub-category; text that is no number counts
// as code 0). An entry without a colon has no category: it is left out of the category view and shows "---"
// for its category in the bank view.
//
// Everything here reads the memory API and builds plain values; LibraryVoice puts them into its list widgets.
// GUI thread (the memory API locks inside each call). Failing memory-API queries leave the affected bank or
// text out, never fail the build.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class R7QIMemAPI;

namespace VoiceLibraryLists
{

// Shown for an empty voice name in the bank view, and for the category of a voice without category code.
inline constexpr char kNoVoiceName[] = "---";
inline constexpr char kNoCategory[] = "---";

// Bank index of the memory API (0 to 16) to program number to catalogue entry.
using VoiceList = QMap<unsigned int, QMap<unsigned int, QString>>;

// The voice of one list row.
struct VoiceProgram
{
    quint32 bank = 0;
    quint32 number = 0;
    bool operator==(const VoiceProgram&) const = default;
};

// One voice of the category view; ordered by category code, then bank, then number.
struct VoiceInfoCategorySorted
{
    quint32 bank = 0;
    quint32 number = 0;
    quint32 category = 0;
    QString name;
    bool favorite = false;
    bool operator<(const VoiceInfoCategorySorted& other) const;
};

// A catalogue entry taken apart.
struct SplitEntry
{
    bool hasCategory = false; // a colon was found
    quint32 code = 0;         // the first piece as a decimal number (0 when it is none)
    QString name;             // the text after the last colon (the whole entry without colon)
};
SplitEntry splitEntry(const QString& entry);

// The number column of a program number: "1  (A-01)" for 0, "17  (B-01)" for 16, "128  (H-16)" for 127.
QString numberText(quint32 number);

// User banks (renamable, pasteable): 8-11, 15, 16. Preset-file banks (savable as plug-in presets): the user
// banks without the mixing bank. Drum banks: 13-15.
bool isUserBank(quint32 bank);
bool isPresetFileBank(quint32 bank);
bool isDrumBank(quint32 bank);
inline constexpr quint32 kMixingBank = 16;

// The voice of the part (its bank select and program number mapped to a bank); false when the part is not
// 0-15 or its bank select maps to no bank.
bool currentVoice(R7QIMemAPI& api, int part, VoiceProgram* voice);

// The voices of the category view, sorted; entries without a colon are left out.
std::vector<VoiceInfoCategorySorted> categorySorted(R7QIMemAPI& api, const VoiceList& voices);

// Folder and sub-texts (sub-category, bank name, number) of a category-view row.
void categoryItem(R7QIMemAPI& api, const QString& bankName, const VoiceInfoCategorySorted& record,
                  QString* folder, QStringList* subTexts);
// Name and sub-texts (number, category, sub-category) of a bank-view row.
void bankItem(R7QIMemAPI& api, const QString& entry, quint32 number, QString* name, QStringList* subTexts);

// One row as the list widget takes it.
struct Row
{
    QString folder;
    QString name;
    QStringList subTexts;
    int group = 0;
    bool folderFlag = false;
    bool checked = false;
    bool checkable = true;
};

// The rows of a view, the voice of each row (same index) and the row of the part's current voice (-1 when the
// part's voice is not listed).
struct Rows
{
    QList<Row> rows;
    QList<VoiceProgram> programs;
    int currentRow = -1;
};

// The category view from the sorted records; the part is the panel's target (-1: none).
Rows categoryRows(R7QIMemAPI& api, const std::vector<VoiceInfoCategorySorted>& records, int part);
// The bank view from the voice list: banks in ascending order, a bank whose name cannot be read left out.
Rows bankRows(R7QIMemAPI& api, const VoiceList& voices, int part);

} // namespace VoiceLibraryLists
