/*
 * Drives the arpeggiator page of one part, where five tabs share one set of widgets. The tab index
 * parameter fires selectArpSf, which moves the offset dials and the type notifier to the chosen
 * switch; the notifier then fires arpSfTypeChanged, which fills the type row and the info text.
 * Three more notifiers feed updateTempo, which decides whether the tempo knob or the external
 * label is visible. Copy and paste work on the selected switch through a small clipboard record,
 * with a short outline flash as feedback. selectedSf and the part number are the state these paths
 * share, so both must be set before the type is shown.
 */
#include "pages/PartCommonArpeggiator.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPolygon>
#include <QStringList>
#include <QTimerEvent>
#include <QtEndian>

#include <algorithm>

#include "maineditor/EventFilters.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/NameLabels.h"
#include "memapi/Notifiers.h"
#include "memapi/ParamInfo.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/PopupDial.h"
#include "widgets/RadioButton.h"
#include "widgets/TextSlider.h"

namespace PartCommonArpeggiator_cpp
{

const char* const NoArpeggioName = "---";
const char* const NoCategory = "---";
const char* const NoBank = "---";
const char* const NoNumber = "-";
const char* const OffName = "Off";

// The first user arpeggio; the types below it (from 1) are preset arpeggios.
constexpr int kFirstUserType = 8192;
// Bounds the index in selectArpSf and divides the tab strip picture, so the strip must hold this
// many equally high pictures.
constexpr int kSwitches = 5;

const QColor FlashFrameColor(255, 255, 255, 255);

// Builds the address of one switch's parameter. Switches count from 0 in the code and from 1 in
// the address: "Param16", "kAssignType" and 2 give "FEkArpeggioPartParam16/kAssignTypeSf3".
QString switchAddress(const char* table, const char* parameter, int sf)
{
    return QStringLiteral("FEkArpeggioPart%1/%2Sf%3")
        .arg(QLatin1String(table), QLatin1String(parameter))
        .arg(sf + 1);
}

} // namespace PartCommonArpeggiator_cpp

const char* const PartCommonArpeggiator::SfMimeSignature =
    "application/x-korvel-vst_tarnlow-part-common-arpeggiator-sf";
const char* const PartCommonArpeggiator::MultiBackground = ":/img/editor/frul_bak_arp.png";
const char* const PartCommonArpeggiator::VoiceBackground = ":/img/editor/frul_bak_voi_arp.png";
const char* const PartCommonArpeggiator::TabStrip = ":/img/editor/frul_bak_arp_tab.png";

PartCommonArpeggiator::PartCommonArpeggiator(MainEditorIEditorExtensions* mainWindow)
    : CPartEditor(mainWindow), mainWindow(mainWindow)
{
    keepOnReplace = true;
    setupUi(this);
    openArpLibrary->setVisible(false);
    labelTempoExternal->hide();
    NameLabels::cutNameWithEllipsis(labelVoiceName);
    NameLabels::cutNameWithEllipsis(labelName);
    tabStrip = QPixmap(QString::fromLatin1(TabStrip));
    flashFrame = new QLabel(this);
    flashFrame->hide();
    copyFilter = new CEditCopyableEventFilter(mainWindow, this);

    // The type row itself is the way into the library, since openArpLibrary is hidden above.
    connect(labelArpLibrary, SIGNAL(clicked()), this, SLOT(showArpLibrary()));
    for (CRadioButton* tab : {btnArp1, btnArp2, btnArp3, btnArp4, btnArp5})
        connect(tab, SIGNAL(clicked()), this, SLOT(arpSfPressed()));
}

// The info text is registered under the label's pointer, so it is withdrawn while the label still
// exists. Deleting the filter also detaches it from the tabs, which are destroyed later as child
// widgets.
PartCommonArpeggiator::~PartCommonArpeggiator()
{
    if (mainWindow)
        mainWindow->removeInfoMessageList(labelArpLibrary);
    delete copyFilter;
}

void PartCommonArpeggiator::initialize(R7QIMemAPI* api)
{
    CPartEditor::initialize(api);
    if (!memAPI)
        return;
    // A second initialise (the panel got a new memory API) makes the notifiers afresh.
    for (CSimpleNotifier** old :
         {&arpSfTypeNotifier, &onlineNotifier, &tempoSourceNotifier, &midiSyncNotifier})
    {
        delete *old;
        *old = nullptr;
    }
    // The index notifier is kept in no member, so the old one is found among the direct children
    // by its address. Left in place, it would call selectArpSf a second time for each change.
    for (CSimpleNotifier* child : findChildren<CSimpleNotifier*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->namedAddress() == QLatin1String("00kArpeggioCommonParam8/kIndex"))
            delete child;

    arpSfTypeNotifier = CSimpleNotifier::Create(
        *memAPI, this, PartCommonArpeggiator_cpp::switchAddress("Param16", "kAssignType", selectedSf), part,
        SLOT(arpSfTypeChanged(int)));
    (void)CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kArpeggioCommonParam8/kIndex"), part,
                                  SLOT(selectArpSf(int)));
    onlineNotifier = CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                             SLOT(updateTempo()));
    tempoSourceNotifier = CSimpleNotifier::Create(
        *memAPI, this, QStringLiteral("00kEditorState/kTempoInternalExternal"), 0, SLOT(updateTempo()));
    midiSyncNotifier = CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kSystemSeqParam8/kMidiSync"),
                                               0, SLOT(updateTempo()));
    // A notifier may fire while the others are still missing, and updateTempo then returns at
    // once. This call catches up now that all three exist.
    updateTempo();
    // Starts the page on the first tab. The click also emits clicked, so arpSfPressed runs and
    // takes the copy focus.
    btnArp1->click();
    // Installing the same filter again only moves it to the front in Qt, so a repeated initialise
    // does not make it act twice.
    for (CRadioButton* tab : {btnArp1, btnArp2, btnArp3, btnArp4, btnArp5})
        tab->installEventFilter(copyFilter);
}

// The type is shown again even if the new part uses the same one, because the info text carries
// the part number.
void PartCommonArpeggiator::setPart(int newPart)
{
    CPartEditor::setPart(newPart);
    widgetShowHide();
    if (arpSfTypeNotifier)
        arpSfTypeChanged(arpSfTypeNotifier->getValue());
}

void PartCommonArpeggiator::refresh()
{
    if (arpSfTypeNotifier)
        arpSfTypeChanged(arpSfTypeNotifier->getValue());
}

// Re-targets the shared widgets to one switch. An index outside 0 to 4 leaves the previous switch
// selected and the page as it was.
void PartCommonArpeggiator::selectArpSf(int index)
{
    using namespace PartCommonArpeggiator_cpp;
    if (index < 0 || index >= kSwitches)
        return;
    // Set before arpSfTypeChanged runs below, which prints this index in the info text.
    selectedSf = index;

    // The strip holds the pictures one above the other. With a strip 100 pixels high each is 20
    // high, and index 2 copies rows 40 to 59.
    const int height = tabStrip.height() / kSwitches;
    selectArpBackground->setBackgroundPixmap(tabStrip.copy(0, index * height, tabStrip.width(), height));

    const QString velocity = switchAddress("Param8", "kAssignVelocityRateOffset", index);
    const QString gate = switchAddress("Param8", "kAssignGateTimeRateOffset", index);
    // The dial and the text field of each offset get the same address, so both show and edit one
    // parameter.
    dialVeloRate->setNamedAddress(velocity);
    textVeloRate->setNamedAddress(velocity);
    dialGateTime->setNamedAddress(gate);
    textGateTime->setNamedAddress(gate);
    if (arpSfTypeNotifier)
        arpSfTypeNotifier->setNamedAddress(switchAddress("Param16", "kAssignType", index));

    if (memAPI)
    {
        // The addresses just set contain no part number, so the part is assigned after them; in
        // the opposite order the assignment would be made for the previous switch's addresses.
        memAPI->MAPI_assignServerPart(sfBackground, part);
        if (arpSfTypeNotifier)
            memAPI->MAPI_assignServerPart(arpSfTypeNotifier, part);
    }
    // Called directly because two switches may hold the same type, while the info text must still
    // change to the new ARP number.
    if (arpSfTypeNotifier)
        arpSfTypeChanged(arpSfTypeNotifier->getValue());
}

// Turns a type number into the texts of the type row. Type 0 is off, 1 to 8191 are presets and
// 8192 upwards are user arpeggios; a negative value changes nothing.
void PartCommonArpeggiator::arpSfTypeChanged(int type)
{
    using namespace PartCommonArpeggiator_cpp;
    if (type < 0)
        return;
    QString bank;
    QString category;
    QString subCategory;
    QString number;
    QString name;
    const bool user = type >= kFirstUserType;
    // User arpeggios are numbered from 1 again: type 8192 shows 8192 - 8191 = 1, while preset 300
    // shows 300.
    const int shownNumber = user ? type - (kFirstUserType - 1) : type;

    // Type 0 counts as a preset here, so an arpeggio that is off still shows the name of bank 0.
    if (!memAPI || memAPI->MAPI_getArpeggioBankName(user ? 1 : 0, &bank) != 0)
        bank = QString::fromLatin1(NoBank);
    if (type == 0)
    {
        name = QString::fromLatin1(OffName);
        category = QString::fromLatin1(NoCategory);
        subCategory = QString::fromLatin1(NoCategory);
        number = QString::fromLatin1(NoNumber);
    }
    else
    {
        QString text;
        if (memAPI && memAPI->MAPI_getArpeggioName(static_cast<unsigned int>(type), &text) == 0)
        {
            // The text has the form "code:name". Splitting with empty parts kept yields at least
            // one field, so takeLast is valid even for an empty text. A text without a colon is
            // taken as a bare name with no category.
            QStringList fields = text.split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
            name = fields.takeLast();
            if (name.isEmpty())
                name = QString::fromLatin1(NoArpeggioName);
            if (!fields.isEmpty())
            {
                bool ok = false;
                // The decimal code packs two indexes: the category in the upper bits and the
                // sub-category in the low four. Code 35 gives category 35 / 16 = 2 and
                // sub-category 35 & 15 = 3. A code that is no number counts as 0.
                unsigned int code = fields.first().toUInt(&ok, 10);
                if (!ok)
                    code = 0;
                if (memAPI->MAPI_getArpeggioCategoryName(code / 16, &category) != 0)
                    category.clear();
                if (memAPI->MAPI_getArpeggioSubCategoryName(code & 0x0f, &subCategory) != 0)
                    subCategory.clear();
            }
            else
            {
                category = QString::fromLatin1(NoCategory);
                subCategory = QString::fromLatin1(NoCategory);
            }
        }
        number = QString::number(shownNumber);
    }

    labelBank->setText(bank);
    labelCategory->setText(category);
    labelSubCategory->setText(subCategory);
    labelNumber->setText(number);
    labelName->setText(name);

    // In multi mode the finished text reads, for example, "Part3 - ARP2", then the category, then
    // "bank : number", then the name, each on its own line. Voice mode leaves the part out.
    QString info = voiceMode ? QStringLiteral("ARP%1\n").arg(selectedSf + 1)
                             : QStringLiteral("Part%1 - ARP%2\n").arg(part + 1).arg(selectedSf + 1);
    info += QStringLiteral("  ") + category + QLatin1Char('\n');
    info += QStringLiteral("  ") + bank + QStringLiteral(" : ") + number + QLatin1Char('\n');
    info += QStringLiteral("  ") + name + QLatin1Char('\n');
    typeInfo = info;
    if (mainWindow)
        mainWindow->appendInfoMessageList(labelArpLibrary, info);
    labelArpLibrary->update();
}

void PartCommonArpeggiator::updateTempo()
{
    if (!onlineNotifier || !tempoSourceNotifier || !midiSyncNotifier)
        return;
    externalTempo = false;
    const int sync = midiSyncNotifier->getValue();
    // With online at 2, sync 1 is enough by itself, whereas sync 2 also needs the tempo source at
    // 1. Online 2, sync 2 and source 0 therefore keep the knob.
    if (onlineNotifier->getValue() == 2 && (sync == 1 || (sync == 2 && tempoSourceNotifier->getValue() == 1)))
        externalTempo = true;
    widgetShowHide();
}

// The base class runs first so that the visibility set here has the last word. The knob and its
// text are always the opposite of the external label, so exactly one form of the tempo is enabled
// for display.
void PartCommonArpeggiator::widgetShowHide()
{
    LateUpdater late(this);
    CPartEditor::widgetShowHide();
    const bool multi = !voiceMode;
    onoffArpToVoiceSw->setVisible(multi);
    onoffArpCommonSw->setVisible(multi);
    listSyncQuantizeValue->setVisible(multi);
    labelVoiceName->setVisible(multi);
    dialTempo->setVisible(!externalTempo);
    textTempo->setVisible(!externalTempo);
    labelTempoExternal->setVisible(externalTempo);
}

void PartCommonArpeggiator::updateMode()
{
    CPartEditor::updateMode();
    // voiceMode is read after the base class has handled the mode change, so the picture and the
    // visibility below follow the same mode.
    setBackgroundPixmap(QPixmap(QString::fromLatin1(voiceMode ? VoiceBackground : MultiBackground)));
    widgetShowHide();
}

void PartCommonArpeggiator::updateVoiceType()
{
    CPartEditor::updateVoiceType();
    widgetShowHide();
}

void PartCommonArpeggiator::showArpLibrary()
{
    if (mainWindow)
        mainWindow->arpeggioLibrary(selectedSf);
}

// Only takes the copy focus and renews the menu. It does not choose the switch: selectedSf changes
// in selectArpSf, which the index parameter triggers.
void PartCommonArpeggiator::arpSfPressed()
{
    if (!mainWindow)
        return;
    mainWindow->setCopyFocus(3);
    mainWindow->updateMenuEnable(false);
}

bool PartCommonArpeggiator::canCopy()
{
    return true;
}

// Longer data is accepted too, since decodeSwitch reads just the first 12 bytes.
bool PartCommonArpeggiator::canPaste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const QString format = QString::fromLatin1(SfMimeSignature);
    return data && data->hasFormat(format) && data->data(format).size() >= SfRecordSize;
}

// Writes the three values at offsets 0, 4 and 8 in a fixed byte order, whatever the host's own.
// Type 8192 (0x2000) becomes the bytes 00 20 00 00.
QByteArray PartCommonArpeggiator::encodeSwitch(int type, int velocityRateOffset, int gateTimeRateOffset)
{
    QByteArray record(SfRecordSize, '\0');
    qToLittleEndian<qint32>(type, record.data());
    qToLittleEndian<qint32>(velocityRateOffset, record.data() + 4);
    qToLittleEndian<qint32>(gateTimeRateOffset, record.data() + 8);
    return record;
}

// The size is checked before anything is read, so a short record leaves the three output values
// untouched.
bool PartCommonArpeggiator::decodeSwitch(const QByteArray& record, int& type, int& velocityRateOffset,
                                         int& gateTimeRateOffset)
{
    if (record.size() < SfRecordSize)
        return false;
    type = qFromLittleEndian<qint32>(record.constData());
    velocityRateOffset = qFromLittleEndian<qint32>(record.constData() + 4);
    gateTimeRateOffset = qFromLittleEndian<qint32>(record.constData() + 8);
    return true;
}

void PartCommonArpeggiator::doCopy()
{
    if (!canCopy() || !arpSfTypeNotifier)
        return;
    flashArpTab();
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(SfMimeSignature),
                  encodeSwitch(arpSfTypeNotifier->getValue(), dialVeloRate->value(), dialGateTime->value()));
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    if (mainWindow)
        mainWindow->updateMenuEnable(false);
}

int PartCommonArpeggiator::clampToRange(const TMemProxy& proxy, int value) const
{
    // A proxy with a negative element, parameter or channel has no range to ask for, so the value
    // passes unchanged.
    if (!memAPI || proxy.element < 0 || proxy.param < 0 || proxy.channel < 0)
        return value;
    const int low = memAPI->MAPI_getIndParamMin(proxy.element, proxy.param, proxy.channel, nullptr);
    const int high = memAPI->MAPI_getIndParamMax(proxy.element, proxy.param, proxy.channel, nullptr);
    // std::clamp is undefined when the lower bound exceeds the upper, so such a range is not
    // applied. With a range of -100 to 100, a value of 250 becomes 100.
    if (low > high)
        return value;
    return std::clamp(value, low, high);
}

void PartCommonArpeggiator::doPaste()
{
    if (!canPaste() || !arpSfTypeNotifier || !memAPI)
        return;
    int type = 0;
    int velocity = 0;
    int gate = 0;
    // canPaste has just found the data and its format, so the pointer is used without another
    // test.
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!decodeSwitch(data->data(QString::fromLatin1(SfMimeSignature)), type, velocity, gate))
        return;
    // Any program can fill the clipboard: each value is held to its parameter's range before it is written.
    type = clampToRange(*arpSfTypeNotifier, type);
    velocity = clampToRange(*dialVeloRate, velocity);
    gate = clampToRange(*dialGateTime, gate);

    flashArpTab();
    auto* buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    {
        QDataStream stream(buffer);
        // The values still in force are recorded, so this must come before the setValue calls;
        // afterwards the undo step would hold the pasted values. The inner scope ends the writers
        // and the stream before the buffer is closed.
        TParamInfoWriter typeRecord(*arpSfTypeNotifier, arpSfTypeNotifier->getValue(), &stream);
        TParamInfoWriter velocityRecord(*dialVeloRate, dialVeloRate->value(), &stream);
        TParamInfoWriter gateRecord(*dialGateTime, dialGateTime->value(), &stream);
    }
    buffer->close();
    memAPI->MAPI_pushUndoObject(buffer);

    arpSfTypeNotifier->setValue(type);
    dialVeloRate->setValue(velocity);
    dialGateTime->setValue(gate);
}

QList<QString> PartCommonArpeggiator::excludeCopyParameterList() const
{
    return {QStringLiteral("FEkVoiceCommon/kName")};
}

QList<QString> PartCommonArpeggiator::excludeDiffModeCopyParameterList() const
{
    // This switch exists for the multi part; its button is hidden in voice mode.
    return {QStringLiteral("FEkMultiPartParam8/kArpTypeToVoiceSwitch")};
}

void PartCommonArpeggiator::flashArpTab()
{
    using namespace PartCommonArpeggiator_cpp;
    if (!flashFrame)
        return;
    const int width = btnArp1->width();
    const int height = btnArp1->height();
    QPixmap outline(width, height);
    outline.fill(Qt::transparent);
    {
        QPainter painter(&outline);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(FlashFrameColor, 1));
        painter.setBrush(Qt::NoBrush);
        // The outline follows the tab's shape, with the lower left corner moved 9 pixels inwards.
        // The -1 keeps the one-pixel pen inside the pixmap.
        const QPoint corners[4] = {QPoint(0, 0), QPoint(width - 1, 0), QPoint(width - 1, height - 1),
                                   QPoint(9, height - 1)};
        painter.drawPolygon(corners, 4);
    }
    // Five tabs have four gaps between their left edges. With a background 420 wide and tabs 100
    // wide the step is 80, so the last tab starts at 320 and ends at 420.
    const int step = (selectArpBackground->width() - width) / 4;
    flashFrame->setGeometry(selectArpBackground->x() + step * selectedSf, selectArpBackground->y(), width,
                            height);
    flashFrame->setPixmap(outline);
    flashFrame->show();
    flashFrame->raise();
    // repaint draws at once instead of waiting for the event loop, so the outline appears before
    // the copy or paste goes on.
    flashFrame->repaint();
    if (mainWindow && mainWindow->getInfoArea())
        NS_Utilities::flushScreen(mainWindow->getInfoArea()->getForeignWindowWrapperID());
    // A second copy during a flash restarts the time, so the outline stays for the full period and
    // the old timer cannot hide it early.
    if (flashTimer != 0)
        killTimer(flashTimer);
    flashTimer = startTimer(FlashTime);
}

void PartCommonArpeggiator::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == flashTimer && flashTimer != 0)
    {
        // Qt timers repeat until killed. Resetting the id to 0 also makes isFlashing report false.
        killTimer(flashTimer);
        flashTimer = 0;
        if (flashFrame)
            flashFrame->hide();
        return;
    }
    CPartEditor::timerEvent(event);
}
