/*
 * Ties one row's widgets and wave notifiers to a fixed element and turns that element's wave bank
 * and number into a name and an info text. initialize makes the notifiers and rewrites the
 * addresses, setPart then binds the whole row to a part, and updateWave runs after that and
 * whenever a notifier calls it. The main window, when there is one, holds the info text for the
 * row's label until the destructor removes it.
 */
#include "pages/ElementAllParam.h"

#include <QStringList>

#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/NameLabels.h"
#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"

namespace ElementAllParam_cpp
{

const char* const kWaveSelectAddress = "FCkVoiceElementParam8/kWaveSelect";
const char* const kWaveNumberAddress = "FCkVoiceElementParam16/kWaveNumber";

// The address of a current-element placeholder fixed to the element: "FC" + rest becomes "FE" + the element
// in two digits + rest. Any other text (empty, shorter than three characters, another code) is answered as it
// is.
QString fixedElementAddress(const QString& address, int element)
{
    if (address.size() < 3 || address.at(0) != QLatin1Char('F') || address.at(1) != QLatin1Char('C'))
        return address;
    // For element 3, "FCkVoiceElementParam16/kWaveNumber" becomes
    // "FE03kVoiceElementParam16/kWaveNumber".
    return QStringLiteral("FE") + QStringLiteral("%1").arg(element, 2, 10, QLatin1Char('0')) + address.mid(2);
}

} // namespace ElementAllParam_cpp

const char* const ElementAllParam::NoCategory = "--";

ElementAllParam::ElementAllParam(QWidget* parent, MainEditorIEditorExtensions* mainEditor, int element)
    : QFrame(parent), mainEditor(mainEditor), element(element)
{
    setupUi(this);
    NameLabels::cutNameWithEllipsis(labelWaveName);
    openWaveLibraryElement->hide();
    connect(labelWaveLibrary, SIGNAL(clicked()), this, SLOT(showWaveLibrary()));
}

ElementAllParam::~ElementAllParam()
{
    // The label goes away with the row, so the main window must not keep an entry for it.
    if (mainEditor)
        mainEditor->removeInfoMessageList(labelWaveLibrary);
}

void ElementAllParam::initialize(R7QIMemAPI* api)
{
    memApi = api;
    if (memApi)
    {
        // The notifiers start with a current-element address and part -1; resetNamedAddress and
        // setPart later give them the row's own element and a real part.
        waveSelectNotifier = CSimpleNotifier::Create(
            *memApi, this, QString::fromLatin1(ElementAllParam_cpp::kWaveSelectAddress), -1,
            SLOT(updateWave()));
        waveNumberNotifier = CSimpleNotifier::Create(
            *memApi, this, QString::fromLatin1(ElementAllParam_cpp::kWaveNumberAddress), -1,
            SLOT(updateWave()));
    }
    // This has to follow the creation of the notifiers, since the walk reaches only objects that
    // already exist under the row.
    resetNamedAddress(this);
}

void ElementAllParam::resetNamedAddress(QObject* object)
{
    if (!object)
        return;
    if (auto* proxy = dynamic_cast<TMemProxy*>(object))
    {
        const QString address = proxy->namedAddress();
        // An address that already starts with "FE" comes back unchanged, so a second walk rewrites
        // nothing.
        const QString fixed = ElementAllParam_cpp::fixedElementAddress(address, element);
        if (fixed != address)
            proxy->setNamedAddress(fixed);
    }
    // A copy: a proxy given a new address may make or drop children of its own.
    const QObjectList children = object->children();
    for (QObject* child : children)
        resetNamedAddress(child);
}

void ElementAllParam::setPart(int newPart)
{
    part = newPart;
    // The binding comes before updateWave, which would otherwise read the bank and number of the
    // previous part.
    if (memApi)
        memApi->MAPI_assignServerPartElement(this, part, element);
    updateWave();
}

void ElementAllParam::openWaveLibrary(bool open)
{
    if (open)
    {
        openWaveLibraryElement->show();
        openWaveLibraryElement->repaint();
    }
    else
    {
        openWaveLibraryElement->hide();
    }
}

void ElementAllParam::showWaveLibrary()
{
    if (mainEditor)
        mainEditor->waveLibrary(element);
}

void ElementAllParam::updateWave()
{
    const int bank = waveSelectNotifier ? waveSelectNotifier->getValue() : 0;
    const int number = waveNumberNotifier ? waveNumberNotifier->getValue() : 0;

    // Failing calls leave their text empty.
    QString bankName;
    QString nameText;
    if (memApi)
    {
        (void)memApi->MAPI_getWaveBankName(static_cast<unsigned int>(bank), &bankName);
        (void)memApi->MAPI_getWaveName(static_cast<unsigned int>(bank), static_cast<unsigned int>(number),
                                       &nameText);
    }

    // "code:name"; a middle piece between two colons is dropped.
    QStringList pieces = nameText.split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    // KeepEmptyParts yields at least one piece even for an empty text, so takeLast is valid.
    // "35:Strings" gives the name "Strings" and leaves "35" behind.
    const QString name = pieces.takeLast();
    QString category;
    if (!pieces.isEmpty())
    {
        bool isNumber = false;
        // A code that is not a number counts as 0. The category is the code divided by 16 and
        // rounded down, so 35 asks for category 2.
        unsigned int code = pieces.first().toUInt(&isNumber, 10);
        if (!isNumber)
            code = 0;
        if (memApi)
            (void)memApi->MAPI_getWaveCategoryName(code / 16, &category);
    }
    else
    {
        category = QString::fromLatin1(NoCategory);
    }

    labelWaveName->setText(name);

    // Part and element are stored from 0 but shown from 1: part 0 with element 2 starts the text
    // with "Part1 - Element3".
    waveInfo = QString::asprintf("Part%d - Element%d\n", part + 1, element + 1) + QStringLiteral("  ") +
               category + QLatin1Char('\n') + QStringLiteral("  ") + bankName + QStringLiteral(" : ") +
               QString::asprintf("%d", number) + QLatin1Char('\n') + QStringLiteral("  ") + name +
               QLatin1Char('\n');
    if (mainEditor)
        mainEditor->appendInfoMessageList(labelWaveLibrary, waveInfo);
    labelWaveLibrary->repaint();
}
