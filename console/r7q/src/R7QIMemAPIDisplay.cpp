// Display texts of values: what the model does not know itself (voice categories, controller sources and
// destinations that depend on the system's controller numbers and the effect types in use, program numbers
// from 1, master tune in cents, effect type names with a range check) and the marks font.
#include <QRecursiveMutex>

#include <string>

#include "DisplayTables.h"
#include "memapi/ApiLock.h"
#include "memapi/EditorAddresses.h"
#include "modelservice/ModelServiceAssistant.h"
#include "r7q/R7QIMemAPI.h"

namespace R7QDisplay
{

using R7QTables::DestinationPair;

using EditorAddresses::kArpeggioPartParam8;
using EditorAddresses::kMultiPartParam8;
using EditorAddresses::kMultiPartVoice;
using EditorAddresses::kProgramNumber;
using EditorAddresses::kSystemParam8;
using EditorAddresses::kVoiceCommon;
// Turns a parameter value into the text shown for it, in three stages. Texts that depend on other
// parameters are built first and return at once; effect types are then range-checked and named
// under the API lock; everything else goes to the base class, whose text may still be adjusted for
// the output select or the marks font. A case that finds no name of its own falls through to the
// next stage. The order matters, because an earlier stage hides the text the model would give.
constexpr short kSystemParam16 = 2;
constexpr short kMasterTune = 1;
constexpr short kMultiCommonParam8 = 38;
constexpr short kMultiMasterEffectParam16 = 47;
constexpr short kOutputSelect = 24;
constexpr short kArpeggioCommonParam8 = 54;
constexpr short kType = 2;
constexpr short kVoiceCommonParam8 = 62;
constexpr short kVoiceInsertionParam8 = 63;
constexpr short kVoiceInsertionParam16 = 64;
constexpr short kVoiceInsertionA = 65;
constexpr short kVoiceInsertionB = 66;
// Read in two places: to choose the destination names of an insertion effect, and as the type
// index that decides on the marks font.
constexpr short kTypeIndex = 3;
constexpr int kCategories = 18;
// The sub category table is flat with six entries per category, 108 in all. Category 2 with sub
// category 3 is entry 2 * 6 + 3 = 15.
constexpr int kSubCategories = 6;

bool isControllerSource(short param)
{
    // Sources and destinations alternate in steps of three from 36 on: a source at 36 has its
    // destination at 37, the next pair is 39 and 40, up to 51 and 52.
    return param == 36 || param == 39 || param == 42 || param == 45 || param == 48 || param == 51;
}

bool isControllerDestination(short param)
{
    return param == 37 || param == 40 || param == 43 || param == 46 || param == 49 || param == 52;
}

bool isLfoDestination(short param)
{
    return param == 65 || param == 67 || param == 69;
}

QString pairName(const DestinationPair& pair)
{
    // An entry without a name is still a hit and shows its number instead. Numbers start at 6 in
    // the lookups, so an entry with param 6 reads "--- (prm 1)".
    if (pair.name)
        return QString::fromLatin1(pair.name);
    return QStringLiteral("--- (prm %1)").arg(pair.param - 5);
}

// Whether an element's marks-font condition holds for a parameter and the block's type index K.
bool marksFontParam(short element, short param, int k)
{
    switch (element)
    {
    case kMultiCommonParam8:
        return param == 29;
    case kMultiMasterEffectParam16:
        // For effect blocks the parameter number alone is not enough: the same number means
        // something else under another type, so k has to match too.
        return (k == 3 && (param == 9 || param == 13 || param == 17)) ||
               (k == 2 && (param == 6 || param == 7));
    case 43:
    case 44:
    case kVoiceInsertionA:
    case kVoiceInsertionB:
        // The four insertion elements share one rule. Their type indices are 34 and 32, where the
        // master effect has 3 and 2 for the same parameter numbers.
        return (k == 34 && (param == 9 || param == 13 || param == 17)) ||
               (k == 32 && (param == 6 || param == 7));
    case kArpeggioCommonParam8:
        return param == 2;
    case kArpeggioPartParam8:
        return param == 14;
    case kVoiceCommonParam8:
        return param == 54;
    case kVoiceInsertionParam8:
        return param == 1;
    default:
        // All elements from 67 to 139 are treated alike, and only their parameter 134 uses the
        // font.
        return element >= 67 && element <= 139 && param == 134;
    }
}

} // namespace R7QDisplay

using MemAPI::ApiLock;

using R7QDisplay::isControllerDestination;
using R7QDisplay::isControllerSource;
using R7QDisplay::isLfoDestination;
using R7QDisplay::kCategories;
using R7QDisplay::kMasterTune;
using R7QDisplay::kOutputSelect;
using R7QDisplay::kSubCategories;
using R7QDisplay::kSystemParam16;
using R7QDisplay::kTypeIndex;
using R7QDisplay::kVoiceInsertionA;
using R7QDisplay::kVoiceInsertionB;
using R7QDisplay::kVoiceInsertionParam16;
using R7QDisplay::marksFontParam;
using R7QDisplay::pairName;
using R7QTables::ControlSourceName;
using R7QTables::ControlSourceSystemParam;
using R7QTables::DestinationInsAPrefix;
using R7QTables::DestinationInsBPrefix;
using R7QTables::DestinationInsLPrefix;
using R7QTables::DestinationPair;
using R7QTables::DrumDestinationName;
using R7QTables::findDestination;
using R7QTables::InsABDestinationTable;
using R7QTables::InsLDestinationTable;
using R7QTables::MarksFontTable;
using R7QTables::VoiceCategoryName;
using R7QTables::VoiceSubCategoryName;

void R7QIMemAPI::convertMarksFont(QString* text)
{
    if (!text)
        return;
    // The table is indexed by byte, so the text is taken as Latin-1; characters outside that set
    // do not survive the conversion.
    const QByteArray latin = text->toLatin1();
    QString converted;
    converted.reserve(latin.size());
    for (const char c : latin)
    {
        // A plain char may be signed; without the cast, codes from 128 up would become negative
        // indices.
        const auto code = static_cast<unsigned char>(c);
        // Codes from 128 up and codes with a zero entry in the table keep their value. The length
        // of the text does not change.
        if (code >= 128 || MarksFontTable[code] == 0)
            converted.append(QChar(static_cast<char16_t>(code)));
        else
            converted.append(QChar(MarksFontTable[code]));
    }
    *text = converted;
}

int R7QIMemAPI::MAPI_getDisplayStringForValue(short channel, int table, QString* text, QPixmap* pixmap,
                                              int value, int unused, short element, short param) const
{
    // The texts built here need somewhere to go. With a null text the whole stage is skipped, and
    // a request for a pixmap alone reaches the base class.
    if (text)
    {
        const auto read = [this](short e, short p, short c)
        { return MAPI_getIndParam(e, p, c, false, nullptr); };
        if (element == R7QDisplay::kVoiceCommonParam8)
        {
            if (param == 1)
            {
                // A category outside the table is a failure and is not passed on to the model.
                if (value < 0 || value >= kCategories)
                    return kFailure;
                *text = QString::fromLatin1(VoiceCategoryName[static_cast<std::size_t>(value)]);
                return kSuccess;
            }
            if (param == 2)
            {
                // A sub category has a meaning only within its main category, so the current one
                // is read from the same channel first. Both must be in range before the table is
                // indexed.
                const int main = read(R7QDisplay::kVoiceCommonParam8, 1, channel);
                if (main < 0 || main >= kCategories || value < 0 || value >= kSubCategories)
                    return kFailure;
                *text = QString::fromLatin1(
                    VoiceSubCategoryName[static_cast<std::size_t>(main * kSubCategories + value)]);
                return kSuccess;
            }
            // Only sources 3 to 11 carry a controller number set in the system parameters; the
            // other values get their text from the model.
            if (isControllerSource(param) && value >= 3 && value <= 11)
            {
                // System parameters are read on channel 0, not on the voice's channel. A number 5
                // is padded and shown as "(05)", while source 4 with 96 or more shows "(--)".
                const int number =
                    read(R7QDisplay::kSystemParam8,
                         static_cast<short>(ControlSourceSystemParam[static_cast<std::size_t>(value)]), 0);
                const QString name = QString::fromLatin1(ControlSourceName[static_cast<std::size_t>(value)]);
                *text = value == 4 && number >= 96
                            ? name + QStringLiteral("(--)")
                            : name + QStringLiteral("(%1)").arg(number, 2, 10, QLatin1Char('0'));
                return kSuccess;
            }
            const DestinationPair* found = nullptr;
            const char* prefix = nullptr;
            if (isControllerDestination(param))
            {
                // What the values 33 to 64 mean depends on the voice type. Type 0 uses the L
                // insertion effect; any other type has names for 33 to 35 only, and the rest fall
                // through to the model.
                if (value >= 33 && value <= 64)
                {
                    if (read(R7QDisplay::kVoiceCommon, R7QDisplay::kType, channel) == 0)
                    {
                        // The offset maps the value range to effect parameters from 6 on: 33
                        // becomes 6 and 64 becomes 37.
                        found =
                            findDestination(InsLDestinationTable,
                                            read(kVoiceInsertionParam16, kTypeIndex, channel), value - 27);
                        prefix = DestinationInsLPrefix;
                    }
                    else if (value <= 35)
                    {
                        *text =
                            QString::fromLatin1(DrumDestinationName[static_cast<std::size_t>(value - 33)]);
                        return kSuccess;
                    }
                }
                else if (value >= 1 && value <= 16)
                {
                    // The same mapping for insertion A: values 1 to 16 become parameters 6 to 21.
                    found = findDestination(InsABDestinationTable,
                                            read(kVoiceInsertionA, kTypeIndex, channel), value + 5);
                    prefix = DestinationInsAPrefix;
                }
                else if (value >= 17 && value <= 32)
                {
                    // Insertion B starts again at parameter 6: 17 - 11 = 6 and 32 - 11 = 21.
                    found = findDestination(InsABDestinationTable,
                                            read(kVoiceInsertionB, kTypeIndex, channel), value - 11);
                    prefix = DestinationInsBPrefix;
                }
            }
            else if (isLfoDestination(param))
            {
                // The LFO destinations have no leading value 0 to skip, so each range sits one
                // lower than for the controllers, and the offsets are one larger: 32 - 26 = 6, 0 +
                // 6 = 6 and 16 - 10 = 6.
                if (value >= 32 && value <= 63)
                {
                    found = findDestination(InsLDestinationTable,
                                            read(kVoiceInsertionParam16, kTypeIndex, channel), value - 26);
                    prefix = DestinationInsLPrefix;
                }
                else if (value >= 0 && value <= 15)
                {
                    found = findDestination(InsABDestinationTable,
                                            read(kVoiceInsertionA, kTypeIndex, channel), value + 6);
                    prefix = DestinationInsAPrefix;
                }
                else if (value >= 16 && value <= 31)
                {
                    found = findDestination(InsABDestinationTable,
                                            read(kVoiceInsertionB, kTypeIndex, channel), value - 10);
                    prefix = DestinationInsBPrefix;
                }
            }
            // The prefix is set wherever a lookup is made, so it is valid whenever an entry was
            // found. Without an entry the model's own text is used.
            if (found)
            {
                *text = QString::fromLatin1(prefix) + pairName(*found);
                return kSuccess;
            }
        }
        else if (element == R7QDisplay::kMultiPartVoice && param == R7QDisplay::kProgramNumber)
        {
            *text = QStringLiteral("%1").arg(value + 1, 3, 10, QLatin1Char('0'));
            return kSuccess;
        }
        else if (element == kSystemParam16 && param == kMasterTune && value >= 0 && value <= 2047)
        {
            // The value counts tenths of a cent around 1024. 1024 gives "+0.0", 1023 gives "-0.1",
            // 0 gives "-102.4" and 2047 gives "+102.3".
            const int cents = value < 1024 ? 1024 - value : value - 1024;
            *text = QStringLiteral("%1%2.%3")
                        .arg(value < 1024 ? QLatin1Char('-') : QLatin1Char('+'))
                        .arg(cents / 10)
                        .arg(cents % 10);
            return kSuccess;
        }
    }

    {
        // Held from the type test to the name lookup, so that the leaf and its range are used
        // under one lock. The inner block releases it before the base class is called.
        ApiLock lock(apiMutex());
        if (typeLeaf(element, param, channel))
        {
            const TMemLeaf leaf = leafFromAddress(element, param, channel);
            ModelServiceAssistant* helper = assistant();
            if (!leaf.node || !text || !helper)
                return kFailure;
            // A type number outside the leaf's range fails instead of being shown as a bare
            // number.
            if (value < helper->getMinimum(leaf) || value > helper->getMaximum(leaf))
                return kFailure;
            // A type within the range but without a name is shown as its number, so the caller
            // still gets a text.
            std::string name;
            *text = helper->getNameFromValue(leaf, static_cast<unsigned long>(value), name)
                        ? QString::fromLatin1(name.c_str())
                        : QString::number(value);
            return kSuccess;
        }
    }

    const int result = ModelServiceIMemAPI::MAPI_getDisplayStringForValue(channel, table, text, pixmap, value,
                                                                          unused, element, param);
    // Without a text there is nothing to adjust, and a failed call leaves its text as the base
    // class left it.
    if (result != kSuccess || !text)
        return result;
    if (element == R7QDisplay::kMultiPartParam8)
    {
        // The output select is marked only for values above 0; at value 0 the text "L&R" stays as
        // it is.
        if (param == kOutputSelect && value > 0 && *text == QStringLiteral("L&R"))
            *text = QStringLiteral("L&R(dr)");
        return result;
    }
    // The type index is read for any element that gets here, but marksFontParam looks at it only
    // for the master and insertion effects.
    const int k = MAPI_getIndParam(element, kTypeIndex, channel, false, nullptr);
    if (marksFontParam(element, param, k))
        convertMarksFont(text);
    return result;
}
