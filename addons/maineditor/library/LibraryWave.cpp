/*
 * Shows the wave catalogue in two lists and writes a chosen row straight to the element's
 * parameters. Each list has a program table filled in step with it, so a row index leads back to a
 * wave bank and number. setPartElement has to come first: it stores the part, the element and the
 * old values that picking and both ways of closing work from. programChange then sets changed, and
 * without that flag decideClose and cancelClose touch no parameter and go straight to the base
 * class.
 */
#include "library/LibraryWave.h"

#include <QBuffer>
#include <QDataStream>
#include <QPixmap>

#include <optional>

#include "library/CatalogueEntry.h"
#include "library/LibraryList.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/EditorAddresses.h"
#include "memapi/ParamInfo.h"
#include "r7q/R7QIMemAPI.h"

namespace LibraryWaveDetail
{
using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagVoice;
constexpr short kWaveSelect = 2;
constexpr short kWaveNumber = 1;

// Both lists get the same rectangle and so lie on top of each other, which is why the constructor
// hides each one after adding its columns.
CLibraryList* makeList(QWidget* panel, const QString& title, int sortColumn)
{
    auto* list =
        new CLibraryList(panel, title, 135, Qt::AlignLeft | Qt::AlignVCenter, false, sortColumn, true, true);
    list->setGeometry(LibraryListRect);
    return list;
}
} // namespace LibraryWaveDetail

LibraryWave::LibraryWave(QWidget* parent, MainEditorIEditorExtensions* mainEditor)
    : LibraryProgram(parent, mainEditor)
{
    using namespace LibraryWaveDetail;
    setObjectName(QStringLiteral("LibraryWave"));
    label->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/library/frul_txt_wave_lib.png")));
    frameRefresh->hide();
    frameFavorite->hide();
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    categoryList = makeList(this, QStringLiteral("Category/Name"), 1);
    // The columns added here must keep the order of the extra texts createList passes: bank,
    // number for this list and number, category for the bank list.
    categoryList->addColumn(QStringLiteral("Bank"), 73, centre);
    categoryList->addColumn(QStringLiteral("No."), 24, right);
    categoryList->hide();
    bankList = makeList(this, QStringLiteral("Bank/Name"), -1);
    bankList->addColumn(QStringLiteral("No."), 24, right);
    bankList->addColumn(QStringLiteral("Category"), 83, centre);
    bankList->hide();
}

LibraryWave::~LibraryWave() = default;

void LibraryWave::setPartElement(int newPart, int newElement)
{
    using namespace LibraryWaveDetail;
    // Part and element are set before anything is read, because they choose the channel and the
    // tables: element 3 uses tables 70 and 143. Elements 0 to 72 give 67 to 139 and 140 to 212, so
    // the two ranges never meet.
    part = newPart;
    element = newElement;
    changed = false;
    if (memAPI)
    {
        const auto channel = static_cast<short>(part);
        savedEditFlag = memAPI->MAPI_getIndParam(kEditFlag, kEditFlagVoice, channel, false, nullptr);
        // Bank and number are kept apart from the voice block because decideClose needs them as
        // single values for its undo record, while cancelClose writes the whole block back.
        savedWaveSelect =
            memAPI->MAPI_getIndParam(waveSelectTable(element), kWaveSelect, channel, false, nullptr);
        savedWaveNumber =
            memAPI->MAPI_getIndParam(waveNumberTable(element), kWaveNumber, channel, false, nullptr);
        (void)memAPI->MAPI_getVoiceParam(voiceData, part);
    }
    updateListView();
}

void LibraryWave::createList(CLibraryList* list, QList<WaveProgram>& programs, bool byCategory)
{
    using namespace LibraryWaveDetail;
    // Rows and programs are emptied together, also when there is no memory API, so no old program
    // stays behind for a row that is gone.
    list->clearItem();
    programs.clear();
    waveList.clear();
    if (!memAPI)
    {
        list->restoreCondition();
        return;
    }
    (void)memAPI->MAPI_getWaveList(waveList);
    const auto channel = static_cast<short>(part);
    // Read from the instrument's present state, not from the snapshot, so a list rebuilt after a
    // pick puts its cursor on the picked wave.
    const WaveProgram current{
        unsigned(memAPI->MAPI_getIndParam(waveSelectTable(element), kWaveSelect, channel, false, nullptr)),
        unsigned(memAPI->MAPI_getIndParam(waveNumberTable(element), kWaveNumber, channel, false, nullptr))};
    int cursor = -1;
    for (auto bank = waveList.cbegin(); bank != waveList.cend(); ++bank)
    {
        QString bankName;
        // A bank without a name is left out with all its waves, from the list and the program
        // table alike.
        if (memAPI->MAPI_getWaveBankName(bank.key(), &bankName) != 0)
            continue;
        for (auto wave = bank->cbegin(); wave != bank->cend(); ++wave)
        {
            const WaveProgram program{bank.key(), wave.key()};
            // The size before the append is the index this wave is about to get: with 3 programs
            // stored, it is 3.
            if (program == current)
                cursor = int(programs.size());
            const CatalogueEntry::Parts parts = CatalogueEntry::split(wave.value(), NoWaveName());
            // Each lookup starts from an empty text: a code outside the name table must not show the
            // category of the row before.
            QString category;
            // The shift drops the low four bits of the code, so code 35 looks up category 2.
            if (parts.hasCode)
                (void)memAPI->MAPI_getWaveCategoryName(parts.code >> 4, &category);
            else
                category = NoCategory();
            const QString number = QString::asprintf("%d", int(wave.key()));
            if (byCategory)
                list->addItem(category, parts.name, QStringList{bankName, number}, 0, false, false, false);
            else
                list->addItem(bankName, parts.name, QStringList{number, category}, 0, false, false, false);
            programs.append(program);
        }
    }
    list->restoreCondition();
    // Comes after restoreCondition so that the current wave has the last word on the cursor. If no
    // row matches, cursor is still -1 and the list is left as restored.
    if (cursor >= 0)
        list->moveCursor(cursor);
}

void LibraryWave::createCategoryList()
{
    createList(categoryList, categoryPrograms, true);
}

void LibraryWave::createBankList()
{
    createList(bankList, bankPrograms, false);
}

void LibraryWave::programChange(int index)
{
    using namespace LibraryWaveDetail;
    // Any view other than 2 falls to the category table here; the check below then turns away
    // everything but views 1 and 2.
    const QList<WaveProgram>& programs = view == 2 ? bankPrograms : categoryPrograms;
    if (!memAPI || (view != 1 && view != 2) || index < 0 || index >= programs.size())
        return;
    const WaveProgram wave = programs.at(index);
    const unsigned int flags = memAPI->MAPI_dirtyAllFlags(nullptr);
    const auto channel = static_cast<short>(part);
    // Lives to the end of the function, so it spans both parameter writes and the setting of
    // changed.
    const TrialStep trial(*this);
    (void)memAPI->MAPI_setIndParam(waveSelectTable(element), kWaveSelect, channel, int(wave.bank), flags,
                                   IMemAPI::ePostUpdate);
    (void)memAPI->MAPI_setIndParam(waveNumberTable(element), kWaveNumber, channel, int(wave.number), flags,
                                   IMemAPI::ePostUpdate);
    changed = true;
}

void LibraryWave::decideClose()
{
    using namespace LibraryWaveDetail;
    if (memAPI && changed)
    {
        // One undo step holding the element's old wave, bank and number together.
        auto* buffer = new QBuffer;
        // The inner scope ends the stream before the buffer is closed. The records hold the values
        // from targeting: if the wave was number 5 and the user tried 7 and then 9, number 5 is
        // stored and 7 appears nowhere.
        buffer->open(QIODevice::WriteOnly);
        {
            QDataStream stream(buffer);
            TParamInfo select;
            select.element = waveSelectTable(element);
            select.channel = static_cast<std::int16_t>(part);
            select.param = kWaveSelect;
            select.value = savedWaveSelect;
            (void)TParamInfoWriter(select, &stream);
            TParamInfo number;
            number.element = waveNumberTable(element);
            number.channel = static_cast<std::int16_t>(part);
            number.param = kWaveNumber;
            number.value = savedWaveNumber;
            (void)TParamInfoWriter(number, &stream);
        }
        buffer->close();
        (void)memAPI->MAPI_pushUndoObject(buffer);
    }
    LibrarySuperClass::decideClose();
}

void LibraryWave::cancelClose()
{
    using namespace LibraryWaveDetail;
    if (memAPI && changed)
    {
        const TrialStep trial(*this);
        // Optional because mainEditor may be null. Being declared after trial, it is destroyed
        // first, and both end before the base class closes the panel. The edit flag is written
        // after the voice so that the saved flag is the value that remains.
        std::optional<MainEditorIEditorExtensions::LateSynchronizer> late;
        if (mainEditor)
            late.emplace(mainEditor, false);
        (void)memAPI->MAPI_setVoiceParam(voiceData, part);
        (void)memAPI->MAPI_setIndParam(kEditFlag, kEditFlagVoice, static_cast<short>(part), savedEditFlag,
                                       memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
    }
    LibrarySuperClass::cancelClose();
}
