/*
 * Builds and runs the main editor window: a mixer band on the left, a page frame with tree and
 * edit page beside it, a keyboard below and library panels that slide in from the right. The
 * constructor makes the panels, and EX_postInitialize must follow to bind them to the memory API,
 * its signals and its notifiers. The selection methods keep selectedEditArea, the remembered
 * choice of each tab and the editor-state parameters in step with the panels. The layout rests on
 * two flags, partEditLayout and libraryOpen, which screenSlide changes with a timed animation and
 * screenShift at once; both settle through layoutMixers.
 */
#include "maineditor/MainEditorIEditorExtensions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPixmapCache>
#include <QTimerEvent>
#include <QVariant>

#include <cstring>

#include "devicelink/TimerThread.h"
#include "library/LibraryArpeggio.h"
#include "library/LibraryMulti.h"
#include "library/LibraryProgram.h"
#include "library/LibrarySuperClass.h"
#include "library/LibraryVoice.h"
#include "library/LibraryWave.h"
#include "maineditor/Editor.h"
#include "maineditor/EventFilters.h"
#include "maineditor/InfoArea.h"
#include "maineditor/ModeSync.h"
#include "maineditor/ShortcutHints.h"
#include "maineditor/TextFieldKeys.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "memapi/Notifiers.h"
#include "mixer/MixerADzNetL.h"
#include "mixer/MixerADzNetS.h"
#include "mixer/MixerFamily.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerVoiceL.h"
#include "mixer/MixerVoiceS.h"
#include "panels/Keyboard.h"
#include "panels/TreeAndInfo.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/FontAdjust.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

namespace MainEditorIEditorExtensions_cpp
{

constexpr int kOk = 0;
constexpr int kNotImplemented = static_cast<int>(0x80000001u);
constexpr int kFailure = static_cast<int>(0x80000008u);

// The editor-state parameters (element 220) and the instrument's current part (element 16, parameter 1).
using EditorAddresses::kEditorState;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
using EditorAddresses::kPartSoloParam8;
constexpr short kSelectTab = 6;
constexpr short kSelectPartBar = 7;
constexpr short kSelectAudioInputPartBar = 8;
constexpr short kSelectAudioInputPart = 10;
constexpr short kCurrentSelectPart = 1;

constexpr int kModeVoice = 0;
constexpr int kParts = 16;
constexpr int kVstHost = 0;
constexpr int kStandaloneHost = 1;

// Geometry of the window (x2 and y2 inclusive).
constexpr int kBandTop = 21;
// With both edges inclusive the band is 542 - 21 + 1 = 522 pixels high.
constexpr int kBandBottom = 542;
// The three right edges are the matching left edges of the frame or library less kMixerGap: 296 -
// 7 = 289, 811 - 7 = 804 and 499 - 7 = 492. Change them together, or the mixer jumps when a slide
// ends, since slideStep computes its edge from the gap and layoutMixers takes these constants.
constexpr int kNarrowRight = 289;
constexpr int kWideRight = 804;
constexpr int kWideLibraryRight = 492;
constexpr int kFramePartEdit = 296;
constexpr int kFrameMixEdit = 811;
constexpr int kLibraryOpenX = 499;
constexpr int kPanelTop = 3;
constexpr int kPageX = 203;
constexpr int kMixerGap = 7;
constexpr int kSlideTick = 10;
constexpr int kMenuEnableDelay = 10;
constexpr int kWatchdogInterval = 15000;
// QPixmapCache counts its limit in kilobytes, so this allows a little over 4 GiB.
constexpr int kPixmapCacheKilobytes = 4368100;

// The private-data record: a plain memory image, little-endian, 92 bytes.
struct TPrivateRecord
{
    // 1 stands for the part edit layout, 0 for the mix layout.
    std::uint8_t layout;
    // Spelled out so that the first 32-bit field starts at offset 4 and these bytes are
    // initialised with the rest of the record.
    std::uint8_t padding[3];
    std::int32_t mixerTab;
    std::int32_t partTabSelection;
    std::int32_t adTabSelection;
    std::int32_t selectedPart;
    std::int32_t selectedADPart;
    LibraryProgramKeepState voiceLibraryState;
    LibraryProgramKeepState arpeggioLibraryState;
    LibraryProgramKeepState waveLibraryState;
    TreeAndInfo::KeepState tree;
    Keyboard::KeepState keyboard;
};
// ppd_load copies raw bytes over the whole struct, so a change in size or offsets would misread
// records already stored in host projects. The layout byte, padding and five integers take 24
// bytes, the three library states the next 12, which puts the tree at 36.
static_assert(sizeof(TPrivateRecord) == MainEditorIEditorExtensions::kRecordSize);
static_assert(offsetof(TPrivateRecord, tree) == 36 && offsetof(TPrivateRecord, keyboard) == 88);

// A record from a host project is applied only when every field the window acts on is one it can take.
bool recordIsValid(const TPrivateRecord& record)
{
    // The values mirror the window's own state: mixerTab is 1 for the part tab and 2 for the
    // audio-input tab, and a tab selection is 0 for the common strip, 1 for a part or 2 for the
    // audio input. A single field out of range rejects the whole record.
    return record.layout <= 1 && (record.mixerTab == 1 || record.mixerTab == 2) &&
           (record.partTabSelection == 0 || record.partTabSelection == 1) &&
           (record.adTabSelection == 0 || record.adTabSelection == 2) && record.selectedPart >= 0 &&
           record.selectedPart <= 15 && record.selectedADPart == 0;
}

// QRect built from two points includes both, so a right edge of 289 gives a width of 290.
QRect bandRect(int right)
{
    return QRect(QPoint(0, kBandTop), QPoint(right, kBandBottom));
}

// Counts milliseconds from the first call. The starting point is arbitrary, so just the difference
// of two readings means something, as slideStep uses it.
qint64 steadyNow()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace MainEditorIEditorExtensions_cpp

using EditorAddresses::kSelectPart;
using MainEditorIEditorExtensions_cpp::bandRect;
using MainEditorIEditorExtensions_cpp::kBandBottom;
using MainEditorIEditorExtensions_cpp::kBandTop;
using MainEditorIEditorExtensions_cpp::kFailure;
using MainEditorIEditorExtensions_cpp::kFrameMixEdit;
using MainEditorIEditorExtensions_cpp::kFramePartEdit;
using MainEditorIEditorExtensions_cpp::kLibraryOpenX;
using MainEditorIEditorExtensions_cpp::kMixerGap;
using MainEditorIEditorExtensions_cpp::kModeVoice;
using MainEditorIEditorExtensions_cpp::kNarrowRight;
using MainEditorIEditorExtensions_cpp::kNotImplemented;
using MainEditorIEditorExtensions_cpp::kPageX;
using MainEditorIEditorExtensions_cpp::kPanelTop;
using MainEditorIEditorExtensions_cpp::kPixmapCacheKilobytes;
using MainEditorIEditorExtensions_cpp::kSelectAudioInputPart;
using MainEditorIEditorExtensions_cpp::kSelectAudioInputPartBar;
using MainEditorIEditorExtensions_cpp::kSelectPartBar;
using MainEditorIEditorExtensions_cpp::kSelectTab;
using MainEditorIEditorExtensions_cpp::kSlideTick;
using MainEditorIEditorExtensions_cpp::kVstHost;
using MainEditorIEditorExtensions_cpp::kWatchdogInterval;
using MainEditorIEditorExtensions_cpp::kWideLibraryRight;
using MainEditorIEditorExtensions_cpp::kWideRight;
using MainEditorIEditorExtensions_cpp::recordIsValid;
using MainEditorIEditorExtensions_cpp::steadyNow;
using MainEditorIEditorExtensions_cpp::TPrivateRecord;

// ---------------------------------------------------------------------------------------------------------
// Construction and destruction

MainEditorIEditorExtensions::MainEditorIEditorExtensions(bool isLocked,
                                                         IGenericEditorPluginInterface* creator,
                                                         IClientServices* services, QWidget* parent,
                                                         const char*, Qt::WindowFlags flags)
    : QFrame(parent, flags), clientServices(services), addOn(creator), locked(isLocked)
{
    // The window is deleted when it is closed, unless the user-interface server keeps it.
    setAttribute(Qt::WA_DeleteOnClose);
    for (int& state : channelNoteState)
        state = -1;
    for (int& state : keyNoteState)
        state = -1;

    // Made here but not running; showEvent starts the thread at the first showing.
    timerThread = new CTimerThread(kWatchdogInterval);

    setGeometry(0, 0, kWidth, kHeight);
    QPixmapCache::setCacheLimit(kPixmapCacheKilobytes);
    if (locked)
        setWindowTitle(QStringLiteral("%1 [Locked]").arg(windowTitle(), 0, QLatin1Char(' ')));

    // Has to exist before the setSwitchInfo call at the end of the constructor, which registers
    // the switch's text with it.
    infoArea = new MainEditorInfoArea(this, this);
    // The window's own right-click menu (the areas without a filter of their own).
    mainEventFilter = new CMixerOtherEventFilter(this, this);
    installEventFilter(mainEventFilter);
    modeSync = new ModeSync(this, this);
    modeSync->move(0, 3);

    mixerPartS = new MixerPartS(this, this);
    mixerPartS->move(0, kBandTop);
    mixerPartS->hide();
    // A string-based connect to a slot the class does not have fails at run time with a warning,
    // so the slot is looked up first.
    if (hasSlot("muteAll()"))
        connect(mixerPartS->buttonMuteAll, SIGNAL(clicked()), this, SLOT(muteAll()));
    connect(mixerPartS->selectADzNet, SIGNAL(clicked()), this, SLOT(selectADzNetTab()));
    // All six mixers lie at the same place in the band. This one alone is not hidden here, so it
    // is the one seen until layoutMixers chooses by tab, mode and layout.
    mixerPartL = new MixerPartL(this, this);
    mixerPartL->move(0, kBandTop);
    if (hasSlot("muteAll()"))
        connect(mixerPartL->buttonMuteAll, SIGNAL(clicked()), this, SLOT(muteAll()));
    connect(mixerPartL->selectADzNet, SIGNAL(clicked()), this, SLOT(selectADzNetTab()));
    mixerVoiceS = new MixerVoiceS(this, this);
    mixerVoiceS->move(0, kBandTop);
    mixerVoiceS->hide();
    connect(mixerVoiceS->selectADzNet, SIGNAL(clicked()), this, SLOT(selectADzNetTab()));
    mixerVoiceL = new MixerVoiceL(this, this);
    mixerVoiceL->move(0, kBandTop);
    mixerVoiceL->hide();
    connect(mixerVoiceL->selectADzNet, SIGNAL(clicked()), this, SLOT(selectADzNetTab()));
    mixerADzNetS = new MixerADzNetS(this, this);
    mixerADzNetS->move(0, kBandTop);
    mixerADzNetS->hide();
    connect(mixerADzNetS->selectPart, SIGNAL(clicked()), this, SLOT(selectPartTab()));
    mixerADzNetL = new MixerADzNetL(this, this);
    mixerADzNetL->move(0, kBandTop);
    mixerADzNetL->hide();
    connect(mixerADzNetL->selectPart, SIGNAL(clicked()), this, SLOT(selectPartTab()));

    pageFrame = new QFrame(this);
    pageFrame->setObjectName(QStringLiteral("pageFrame"));
    // The frame starts in its mix layout position, 718 pixels wide. Later layout changes move it
    // between x 296, 499 and 811 and never resize it.
    pageFrame->setGeometry(QRect(QPoint(kFrameMixEdit, kPanelTop), QPoint(1528, kBandBottom)));
    QPalette palette = pageFrame->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QColor(51, 51, 51));
    pageFrame->setPalette(palette);
    // A plain child widget does not paint its palette's background by itself; without this the
    // widgets under the frame would show through while it slides.
    pageFrame->setAutoFillBackground(true);

    treeAndInfo = new TreeAndInfo(pageFrame, this);
    treeAndInfo->move(0, 0);
    keyboard = new Keyboard(this, this);
    keyboard->move(0, 546);
    flashLabel = new QLabel(this);
    flashLabel->hide();
    // A focused text field keeps its editing keys from the window's and the menus' shortcuts.
    new TextFieldKeys(this);
    // The context-menu key opens the focused control's menu.
    new CContextMenuKey(this);

    NS_Utilities::adjustFont(this);

    // The window's own right-click menu filter comes with the context menus; the clipboard drives the menu
    // enabling of the edit commands.
    if (hasSlot("updateMenuEnable()"))
        connect(QApplication::clipboard(), SIGNAL(dataChanged()), this, SLOT(updateMenuEnable()));

    // Comes last because it needs both the tree's slide button and the info area.
    setSwitchInfo(false);
}

// Tears down in a fixed order: the callbacks that point at this window go first, then the panels
// that may still call into it, then the watchdog thread.
MainEditorIEditorExtensions::~MainEditorIEditorExtensions()
{
    if (memAPI)
    {
        // The memory API holds a raw pointer to this window as callback data, so the callbacks are
        // withdrawn before any member goes.
        memAPI->MAPI_clearNoteOnCallback();
        memAPI->MAPI_clearNoteOffCallback();
        // A window closed while a bulk runs no longer hears its end: the sync token its wait overlay took
        // goes back when the bulk ends, or no synchronisation could start again.
        if (bulkWait && bulkWaitHoldsSync)
            (void)memAPI->MAPI_resetSyncReadyFlagByBulkEnd();
    }
    delete mainEventFilter;
    mainEventFilter = nullptr;
    // The tree that made the page owns it.
    if (currentPage)
        currentPage->setParent(nullptr);
    // The member is cleared before the deletion, so accessors such as infoLabel and
    // enablePanelUpdates, which test it, find null if they are reached while the tree is being
    // destroyed.
    TreeAndInfo* tree = treeAndInfo;
    treeAndInfo = nullptr;
    delete tree;
    // The keyboard panel withdraws its info texts and ends a held note while the window is whole.
    Keyboard* lower = keyboard;
    keyboard = nullptr;
    delete lower;
    delete timerThread;
    timerThread = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// The add-on contract

int MainEditorIEditorExtensions::EX_execute()
{
    return kNotImplemented;
}

// With a valid result pointer the creator is written in either case, so a window without one hands
// back null together with kFailure.
int MainEditorIEditorExtensions::EX_module(IGenericEditorPluginInterface** result)
{
    if (!result)
        return kFailure;
    *result = addOn;
    return addOn ? MainEditorIEditorExtensions_cpp::kOk : kFailure;
}

R7QIMemAPI* MainEditorIEditorExtensions::memapi() const
{
    return memAPI;
}

// Looks the slot up by its plain signature. Text from SLOT() carries a leading digit, which is why
// callers that hold such a string pass it from the second character on. Normalising removes
// differences in spacing that would otherwise make the lookup miss.
bool MainEditorIEditorExtensions::hasSlot(const char* slot) const
{
    return metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot).constData()) >= 0;
}

int MainEditorIEditorExtensions::EX_postInitialize(IMemAPI* memApi)
{
    auto* api = dynamic_cast<R7QIMemAPI*>(memApi);
    // A null pointer, a memory API of another class or the one already bound ends here with kOk.
    // The last case keeps a repeated call from connecting signals and making notifiers a second
    // time.
    if (static_cast<IMemAPI*>(memapi()) == memApi || !api)
        return MainEditorIEditorExtensions_cpp::kOk;
    memAPI = api;
    memApiObject = memAPI->MAPI_qself();
    infoArea->initialize(memAPI);
    memAPI->MAPI_lockMenuBarReset();

    // The current part lives in the memory API and may already be set, so the window adopts it and
    // copies it into its own editor-state parameter, instead of imposing a part of its own.
    selectedPart =
        memAPI->MAPI_getIndParam(MainEditorIEditorExtensions_cpp::kPartSoloParam8,
                                 MainEditorIEditorExtensions_cpp::kCurrentSelectPart, 0, false, nullptr);
    writeEditorState(kSelectPart, selectedPart);

    modeSync->initialize(memAPI);
    // The hidden mixers are bound as well, because switching a tab, mode or layout later just
    // shows and hides them.
    for (IMixerFamily* mixer : std::initializer_list<IMixerFamily*>{mixerPartS, mixerPartL, mixerADzNetS,
                                                                    mixerADzNetL, mixerVoiceS, mixerVoiceL})
        if (mixer)
            mixer->initialize(memAPI);
    if (treeAndInfo)
        treeAndInfo->initialize(memAPI);
    if (keyboard)
        keyboard->initialize(memAPI);

    // The call is not forced and the part equals selectedPart by now, so the panels are set up
    // here only if the part area is not selected yet. In either case it writes the current part
    // and refreshes the info display.
    selectMultiPart(selectedPart, false, false);
    mixerADzNetS->setPart(selectedADPart);
    mixerADzNetL->setPart(selectedADPart);

    // Shortcuts whose slots come with the edit commands are installed with them.
    installShortcut(QStringLiteral("Ctrl+Up"), SLOT(partUp()));
    installShortcut(QStringLiteral("Ctrl+Down"), SLOT(partDown()));
    installShortcut(QStringLiteral("Ctrl+Left"), SLOT(editMode()));
    installShortcut(QStringLiteral("Ctrl+Right"), SLOT(mixerMode()));
    for (int element = 1; element <= 8; ++element)
    {
        // The leading "1" is the code SLOT() puts before a signature. For element 3 this gives
        // "1element3OnOff()" with the shortcut Ctrl+3, and the check below skips the digit.
        const QByteArray slot = "1element" + QByteArray::number(element) + "OnOff()";
        if (hasSlot(slot.constData() + 1))
            installShortcut(QStringLiteral("Ctrl+%1").arg(element), slot.constData());
    }
    installShortcut(QStringLiteral("Ctrl+L"), SLOT(voiceLibrary()));
    if (hasSlot("cancel()"))
        installShortcut(QStringLiteral("Escape"), SLOT(cancel()));

    connect(treeAndInfo->slideScreenButton, SIGNAL(toggled(bool)), this, SLOT(screenSlide(bool)));

    // The memory API's signals; a slot that comes with a later part of the window is connected with it.
    struct TConnection
    {
        const char* signal;
        const char* slot;
    };
    static const TConnection kConnections[] = {
        {SIGNAL(disableMenuBar()), SLOT(updateMenuEnable())},
        {SIGNAL(enableMenuBar()), SLOT(updateMenuEnable())},
        {SIGNAL(selfCompare(bool)), SLOT(selfCompare(bool))},
        {SIGNAL(selfAudition(bool)), SLOT(selfAudition(bool))},
        {SIGNAL(selfJob(bool)), SLOT(selfJob(bool))},
        {SIGNAL(cancelCompare()), SLOT(cancelCompare())},
        {SIGNAL(cancelLibrary()), SLOT(cancelLibrary())},
        {SIGNAL(voiceChanged(int)), SLOT(abortVoiceCompare())},
        {SIGNAL(bulkEnd(bool)), SLOT(waitBulk())},
        {SIGNAL(waitBulk(bool)), SLOT(waitBulk(bool))},
        {SIGNAL(bulkEnd(bool)), SLOT(refresh())},
        {SIGNAL(showInformation(TMemProxy*)), SLOT(showInfoParam(TMemProxy*))},
        {SIGNAL(hideInformation()), SLOT(hideInfo())},
        {SIGNAL(hideInformation(TMemProxy*)), SLOT(hideInfo())},
    };
    // Rows whose slot the class lacks are passed over. One signal may fill several rows, as
    // bulkEnd(bool) does for waitBulk() and refresh().
    for (const TConnection& connection : kConnections)
        if (hasSlot(connection.slot + 1))
            memAPI->MAPI_signalSlot(connection.signal, this, connection.slot, true);
    if (hasSlot("performUndoRedo(bool,QList<IMemAPI::TSingleBaseAddress>)"))
        memAPI->MAPI_connectPerformedUndoRedo(
            this, SLOT(performUndoRedo(bool, QList<IMemAPI::TSingleBaseAddress>)));
    if (hasSlot("updateMenuEnable()"))
        memAPI->MAPI_connectUpdateUndoRedoStatus(this, SLOT(updateMenuEnable()));
    if (hasSlot("modeChanging(bool)"))
        memAPI->MAPI_signalSlot(SIGNAL(modeChanging(bool)), this, SLOT(modeChanging(bool)), true);
    if (hasSlot("allNoteOff()"))
        memAPI->MAPI_signalSlot(SIGNAL(noteAllOff()), this, SLOT(allNoteOff()), true);
    // Registers a bare pointer to this window, so the destructor must take the callback back.
    memAPI->MAPI_setNoteOffCallback(&MainEditorIEditorExtensions::noteOffCallBack, this);

    const int hostType = static_cast<int>(memAPI->MAPI_getVSTHostType());
    if (hostType == kVstHost && hasSlot("translucentScreenSync()"))
        memAPI->MAPI_signalSlot(SIGNAL(translucentScreenSync()), this, SLOT(translucentScreenSync()), true);
    if (hostType == MainEditorIEditorExtensions_cpp::kStandaloneHost && hasSlot("updateWindowTitle(QString)"))
    {
        memAPI->MAPI_signalSlot(SIGNAL(setWindowTitleWithFileName(QString)), this,
                                SLOT(updateWindowTitle(QString)), true);
        // The title names the document from the start, an untitled one too.
        updateWindowTitle(QString());
    }

    modeNotifier =
        CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kEditorState/kMode"), 0, SLOT(updateMode()));
    // Takes over the mode already in force without waiting for the notifier to fire. If voiceMode
    // agrees with it, the call returns at once.
    updateMode();

    if (hostType == kVstHost)
    {
        // Connected before the port check starts, so a reconfiguration can call off the error
        // message the check may raise.
        memAPI->MAPI_signalSlot(SIGNAL(portReconfigured()), this, SLOT(initialErrorAbort()), true);
        if (hasSlot("translucentScreenSync()"))
            QMetaObject::invokeMethod(this, "translucentScreenSync");
        infoArea->startupPortCheck();
    }

    if (hasSlot("updateMenuEnable()"))
    {
        CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kEditFlag/kAll"), 0,
                                SLOT(updateMenuEnable()));
        // The voice edit flag is kept for each part, so sixteen notifiers are needed, with the
        // part as their index.
        for (int part = 0; part < 16; ++part)
            CSimpleNotifier::Create(*memAPI, this, QStringLiteral("FEkEditFlag/kVoice"), part,
                                    SLOT(updateMenuEnable()));
    }
    if (hasSlot("updateOnline()"))
        CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                SLOT(updateOnline()));
    // Brings in a change of the current part made elsewhere; writeCurrentSelectPart writes the
    // same parameter.
    CSimpleNotifier::Create(*memAPI, this, QStringLiteral("00kPartSoloParam8/kCurrentSelectPart"), 0,
                            SLOT(updateSelectPart()));
    if (hasSlot("updateVoiceType()"))
    {
        // These three notifiers watch one part at a time. They start on selectedPart, and
        // retargetVoiceNotifiers moves them with each change of part; otherwise they would report
        // the voice of a part no longer shown.
        voiceTypeNotifier = CSimpleNotifier::Create(*memAPI, this, QStringLiteral("FEkVoiceCommon/kType"),
                                                    selectedPart, SLOT(updateVoiceType()));
        bankMsbNotifier =
            CSimpleNotifier::Create(*memAPI, this, QStringLiteral("FEkMultiPartVoice/kBankSelectMsb"),
                                    selectedPart, SLOT(updateVoiceType()));
        bankLsbNotifier =
            CSimpleNotifier::Create(*memAPI, this, QStringLiteral("FEkMultiPartVoice/kBankSelectLsb"),
                                    selectedPart, SLOT(updateVoiceType()));
    }
    // Without the updateVoiceType() slot the notifiers are not made here, and the initial voice
    // state is then not taken. Any nonzero voice type counts as a drum voice.
    if (voiceTypeNotifier && bankMsbNotifier && bankLsbNotifier)
    {
        drumVoice = voiceTypeNotifier->getValue() != 0;
        keyboard->updateVoiceChange();
        restartMenuEnableTimer();
    }
    // Redo also answers the second key of redo; the menu's entry shows the first.
    installShortcut(QStringLiteral("Ctrl+Shift+Z"), SLOT(redoKey()));
    // The initialise entries' key is the delete key, shown "Del (BS)": Delete answers as Backspace does.
    installShortcut(QStringLiteral("Delete"), SLOT(deleteKey()));
    installShortcut(QStringLiteral("Ctrl+Delete"), SLOT(ctrlDeleteKey()));
    // The note-off callback comes with the compares.
    return MainEditorIEditorExtensions_cpp::kOk;
}

// ---------------------------------------------------------------------------------------------------------
// The private-data record

int MainEditorIEditorExtensions::ppd_save(QVariant* data)
{
    // There is nowhere to write the record, which is not treated as an error.
    if (!data)
        return MainEditorIEditorExtensions_cpp::kOk;
    // The braces initialise every field, so the padding and the part of a panel that does not
    // exist hold defined values instead of stray memory.
    TPrivateRecord record{};
    record.layout = partEditLayout ? 1 : 0;
    record.mixerTab = mixerTab;
    record.partTabSelection = partTabSelection;
    record.adTabSelection = adTabSelection;
    record.selectedPart = selectedPart;
    record.selectedADPart = selectedADPart;
    record.voiceLibraryState = voiceLibraryState;
    record.arpeggioLibraryState = arpeggioLibraryState;
    record.waveLibraryState = waveLibraryState;
    if (treeAndInfo)
        treeAndInfo->saveState(record.tree);
    if (keyboard)
        keyboard->saveState(record.keyboard);
    *data = QVariant(QByteArray(reinterpret_cast<const char*>(&record), sizeof record));
    return MainEditorIEditorExtensions_cpp::kOk;
}

// Restores the window from a record made by ppd_save. An unusable record is ignored as a whole and
// still answered with kOk, so the window keeps its state. A valid one is applied through the
// ordinary selection methods, which carry the panels and the editor-state parameters along.
int MainEditorIEditorExtensions::ppd_load(const QVariant* data)
{
    // The type is compared exactly, because QVariant would otherwise convert other types, such as
    // a string, into a byte array.
    if (!data || data->typeId() != QMetaType::QByteArray)
        return MainEditorIEditorExtensions_cpp::kOk;
    const QByteArray bytes = data->toByteArray();
    // Only the exact record size is taken, so the copy below can neither read past the bytes nor
    // leave fields unfilled.
    if (bytes.size() != kRecordSize)
        return MainEditorIEditorExtensions_cpp::kOk;
    TPrivateRecord record{};
    // The bytes are copied and not read in place, since a byte array does not promise the
    // alignment the record's integers need.
    std::memcpy(static_cast<void*>(&record), bytes.constData(), sizeof record);
    if (!recordIsValid(record))
        return MainEditorIEditorExtensions_cpp::kOk;

    // The part tab is brought to the front first, because selectMultiCommon changes the selection
    // of whichever tab is in front.
    if (partTabSelection != record.partTabSelection || selectedPart != record.selectedPart)
    {
        selectPartTab(false);
        if (record.partTabSelection == 0)
            selectMultiCommon(false);
        else if (record.partTabSelection == 1)
        {
            // Voice mode shows its one voice part whatever the record says. The stored part is
            // just remembered here, for the return to multi mode.
            if (voiceMode)
            {
                selectVoicePart(false);
                selectedPart = record.selectedPart;
            }
            else
                selectMultiPart(selectedPart, false, false);
        }
    }
    // The same for the audio-input tab: it has to be in front before its selection can be
    // restored.
    if (adTabSelection != record.adTabSelection || selectedADPart != record.selectedADPart)
    {
        selectADzNetTab(false);
        if (record.adTabSelection == 2)
            selectADzNet(record.selectedADPart, false);
        else if (record.adTabSelection == 0)
            selectMultiCommon(false);
    }
    // Must follow the two blocks above, as each may have left its own tab in front. With a stored
    // tab of 1 and a changed audio-input selection, for instance, tab 2 is showing now and is
    // switched back here.
    if (mixerTab != record.mixerTab)
    {
        if (record.mixerTab == 2)
            selectADzNetTab(false);
        else if (record.mixerTab == 1)
            selectPartTab(false);
    }
    // screenShift sets the layout in one step, so a loaded project appears without an animation.
    if ((partEditLayout ? 1 : 0) != record.layout)
        screenShift(record.layout != 0, AreaEdit);
    // These are kept for later: a library panel gets its stored view when it is first made, not
    // here.
    voiceLibraryState = record.voiceLibraryState;
    arpeggioLibraryState = record.arpeggioLibraryState;
    waveLibraryState = record.waveLibraryState;
    if (treeAndInfo)
        treeAndInfo->loadState(record.tree);
    if (keyboard)
        keyboard->loadState(record.keyboard);
    // Set near the end because the selection methods above leave copyFocus at 1 through
    // selectionEnding.
    copyFocus = 5;
    return MainEditorIEditorExtensions_cpp::kOk;
}

// ---------------------------------------------------------------------------------------------------------
// Events

void MainEditorIEditorExtensions::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    // A timer id of 0 means the timer is not running, so each test asks for that first. The
    // slide's ticks are used up here and not passed to the base class.
    if (slideTimer != 0 && id == slideTimer)
    {
        slideStep();
        return;
    }
    if (flashTimer != 0 && id == flashTimer)
    {
        // QObject timers repeat until killed; stopping this one at its first tick makes it a
        // single delay.
        killTimer(flashTimer);
        flashTimer = 0;
        flashLabel->hide();
        update();
    }
    else if (menuEnableTimer != 0 && id == menuEnableTimer)
    {
        // Also a single delay. The slot is called by name because it may be absent from the class.
        killTimer(menuEnableTimer);
        menuEnableTimer = 0;
        if (hasSlot("updateMenuEnable(bool)"))
            QMetaObject::invokeMethod(this, "updateMenuEnable", Q_ARG(bool, true));
    }
    QFrame::timerEvent(event);
}

void MainEditorIEditorExtensions::showEvent(QShowEvent* event)
{
    restartMenuEnableTimer();
    QMenu* menu = nullptr;
    if (clientServices &&
        clientServices->CS_menuObject(QCoreApplication::translate("mainEditorAddOn", "&Edit"), &menu) ==
            MainEditorIEditorExtensions_cpp::kOk &&
        menu)
    {
        const QList<QAction*> actions = menu->actions();
        // The order matches the menu: action 13 shows the state of the mixing compare, action 14
        // that of the voice compare. A menu with fewer actions is left as it is, so a change to
        // the order of the menu needs a change here.
        const bool states[2] = {multiCompare, voiceCompare};
        for (int index = 0; index < 2; ++index)
        {
            if (13 + index < actions.size())
            {
                actions[13 + index]->setCheckable(true);
                actions[13 + index]->setChecked(states[index]);
            }
        }
    }
    if (memAPI)
        memAPI->MAPI_sendCompareAuditionRequest();
    QObject* self = memAPI ? memAPI->MAPI_qself() : nullptr;
    // The watchdog starts at the first showing and is re-armed at every later one; hiding does not stop it.
    if (self && timerThread)
    {
        if (!timerThreadStarted)
        {
            // The watchdog fires on its own thread; the memory API's slot runs on the GUI thread.
            connect(
                timerThread, &CTimerThread::timeOut, self,
                [self] {
                    CAppServer::postCall(
                        self, [self] { QMetaObject::invokeMethod(self, "callOffPreventOpenSyncDialog"); });
                },
                Qt::DirectConnection);
            timerThread->start(QThread::InheritPriority);
            timerThreadStarted = true;
        }
        timerThread->startTimer();
    }
    // The standalone program's start (once).
    if (modeSync)
        modeSync->beginStart();
    lower();
    QFrame::showEvent(event);
}

void MainEditorIEditorExtensions::hideEvent(QHideEvent* event)
{
    if (multiCompare)
        doMultiCompare();
    if (voiceCompare)
        doVoiceCompare();
    // Closes an open library without the animation and stores its view on the way. With the
    // library closed and no slide running, the call returns at once.
    screenShift(false, AreaLibrary);
    endOverlaysOnHide();
    // A window that outlives its memory API (its host ended the editor first) touches it no more.
    if (memAPI && memApiObject)
        memAPI->MAPI_preventOpenSyncDialog(true);
    QFrame::hideEvent(event);
}

// Returning true ends the event before the watched widget sees it. disableKeyEvent decides which
// widgets come through here; event types not named below pass on untouched.
bool MainEditorIEditorExtensions::eventFilter(QObject* watched, QEvent* event)
{
    // Key input of the filtered subtrees and overlays is swallowed; the overlays take no right click either.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        return true;
    return event->type() == QEvent::ContextMenu && watched && watched == infoArea->initialErrorOverlay();
}

// Walks the widget tree and puts the widgets under this window's event filter, or takes them out
// again. A null rectangle means the whole subtree. Otherwise a child is visited if the rectangle
// touches it, and a widget is filtered only when the rectangle covers it fully, so one that is
// half covered keeps its keys while its covered children lose theirs.
void MainEditorIEditorExtensions::disableKeyEvent(QWidget* widget, bool on, const QRect& rect)
{
    if (!widget)
        return;
    const bool whole = rect.isNull();
    for (QObject* object : widget->children())
    {
        auto* child = qobject_cast<QWidget*>(object);
        // children() also lists layouts, actions and other objects that are not widgets.
        if (!child)
            continue;
        if (whole)
            disableKeyEvent(child, on, QRect());
        else if (rect.intersects(child->geometry()))
            disableKeyEvent(child, on, rect.translated(-child->pos()));
    }
    // The rectangle is in the widget's own coordinates; the widget lies under it when it covers the widget's
    // whole area.
    if (whole || rect.contains(QRect(QPoint(0, 0), widget->size())))
    {
        // Qt moves a filter that is already installed instead of adding it twice, so a single
        // removal undoes repeated calls.
        if (on)
            widget->installEventFilter(this);
        else
            widget->removeEventFilter(this);
    }
}

// Covers the widgets that exist at the time of the call. Children made later do not get the filter
// unless this runs again.
void MainEditorIEditorExtensions::eventFilterInstall(QWidget* widget, QObject* filter)
{
    if (!widget)
        return;
    for (QObject* object : widget->children())
        if (auto* child = qobject_cast<QWidget*>(object))
            eventFilterInstall(child, filter);
    widget->installEventFilter(filter);
}

bool MainEditorIEditorExtensions::checkCreateEditor()
{
    return true;
}

bool MainEditorIEditorExtensions::checkSystemResources()
{
    return true;
}

// The slot must carry the SLOT() prefix, since it goes straight to a string-based connect. The
// action belongs to the window and ends with it.
void MainEditorIEditorExtensions::installShortcut(const QString& keys, const char* slot)
{
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(keys));
    connect(action, SIGNAL(triggered()), this, slot);
    // A shortcut works only for an action that has been added to a widget.
    addAction(action);
}

// Switches the display of all panels into or out of a compare; kind 0 is the mixing compare and
// kind 1 the voice compare. It changes the look and the info message, not the multiCompare and
// voiceCompare flags.
void MainEditorIEditorExtensions::showCompare(int kind, bool on)
{
    if (kind != 0 && kind != 1)
        return;
    // 2 stands for no compare, next to the two valid kinds.
    compareKind = on ? kind : 2;
    modeSync->compareMode(on);
    if (kind == 0)
    {
        for (IMixerFamily* mixer : std::initializer_list<IMixerFamily*>{
                 mixerPartS, mixerPartL, mixerVoiceS, mixerVoiceL, mixerADzNetS, mixerADzNetL})
            mixer->multiCompareMode(on);
    }
    else
    {
        // A voice compare concerns the part and voice mixers, so unlike the mixing compare it
        // leaves the audio-input mixers alone.
        mixerPartS->voiceCompareMode(on);
        mixerPartL->voiceCompareMode(on);
        mixerVoiceS->voiceCompareMode(on);
        mixerVoiceL->voiceCompareMode(on);
    }
    treeAndInfo->compareMode(on);
    keyboard->compareMode(on);
    if (currentPage)
        currentPage->compareMode(on);
    setInfoHideMessage(!on         ? QString()
                       : kind == 0 ? QStringLiteral("Mixing Compare")
                                   : QStringLiteral("Voice Compare"));
}

void MainEditorIEditorExtensions::updateMode()
{
    if (!modeNotifier)
        return;
    // A mode value of 0 is voice mode; any other value counts as multi mode.
    const bool voice = modeNotifier->getValue() == kModeVoice;
    // Everything below is costly and closes an open library, so a notification without a real
    // change stops here.
    if (voice == voiceMode)
        return;
    // The window paints once, when the change is complete.
    LateUpdater suspended(this);
    // The note lamps of the mixers of the mode entered start dark: notes they counted before belong to
    // the mode left.
    if (voice)
    {
        mixerVoiceS->noteStatusClear();
        mixerVoiceL->noteStatusClear();
    }
    else
    {
        for (int part = 0; part < MainEditorIEditorExtensions_cpp::kParts; ++part)
        {
            mixerPartS->noteStatusClear(part);
            mixerPartL->noteStatusClear(part);
        }
    }
    // Must be set before the mixers are laid out, because narrowMixer and wideMixer choose between
    // the part and voice mixers by it.
    voiceMode = voice;
    // The part tab has to be forced: it is already in front, and an unforced call would return
    // without exchanging the mixers. The audio-input tab uses the same mixers in both modes, so
    // laying them out is enough.
    if (mixerTab == 1)
        selectPartTab(true);
    else
        layoutMixers();
    mixerADzNetS->voiceMode(voice);
    mixerADzNetL->voiceMode(voice);
    treeAndInfo->voiceMode(voice);
    keyboard->voiceMode(voice);
    // Voice mode has the one part 0; multi mode keeps the selected part.
    const int part = voice ? 0 : selectedPart;
    if (voice || part >= 0)
    {
        // The mixers and the tree follow only while a part is selected, or the common or
        // audio-input view would be replaced. The keyboard, the notifiers and the editor state
        // take the part in either case.
        if (selectedEditArea == 1)
        {
            if (voice)
            {
                mixerVoiceS->setVoicePart();
                mixerVoiceL->setVoicePart();
            }
            else
            {
                mixerPartS->setPart(part);
                mixerPartL->setPart(part);
            }
            treeAndInfo->setPart(part);
        }
        keyboard->setPart(part);
        retargetVoiceNotifiers(part);
        writeEditorState(kSelectPart, part);
    }
    // A library opened for the mode left does not outlive it.
    if (currentLibrary)
        currentLibrary->externalClose();
    updateModeMenus();
}

// ---------------------------------------------------------------------------------------------------------
// Accessors

ModeSync* MainEditorIEditorExtensions::modeSyncPanel() const
{
    return modeSync;
}
MixerPartS* MainEditorIEditorExtensions::partMixerS() const
{
    return mixerPartS;
}
MixerPartL* MainEditorIEditorExtensions::partMixerL() const
{
    return mixerPartL;
}
MixerVoiceS* MainEditorIEditorExtensions::voiceMixerS() const
{
    return mixerVoiceS;
}
MixerVoiceL* MainEditorIEditorExtensions::voiceMixerL() const
{
    return mixerVoiceL;
}
MixerADzNetS* MainEditorIEditorExtensions::adMixerS() const
{
    return mixerADzNetS;
}
MixerADzNetL* MainEditorIEditorExtensions::adMixerL() const
{
    return mixerADzNetL;
}
QFrame* MainEditorIEditorExtensions::getPageFrame() const
{
    return pageFrame;
}
TreeAndInfo* MainEditorIEditorExtensions::getTreeAndInfo() const
{
    return treeAndInfo;
}
Keyboard* MainEditorIEditorExtensions::getKeyboard() const
{
    return keyboard;
}
CEditor* MainEditorIEditorExtensions::getCurrentPage() const
{
    return currentPage;
}
LibrarySuperClass* MainEditorIEditorExtensions::getCurrentLibrary() const
{
    return currentLibrary;
}
LibraryVoice* MainEditorIEditorExtensions::getVoiceLibrary() const
{
    return voiceLibraryPanel;
}
LibraryArpeggio* MainEditorIEditorExtensions::getArpeggioLibrary() const
{
    return arpeggioLibraryPanel;
}
LibraryWave* MainEditorIEditorExtensions::getWaveLibrary() const
{
    return waveLibraryPanel;
}
LibraryMulti* MainEditorIEditorExtensions::getMultiLibrary() const
{
    return multiLibraryPanel;
}

// A factory set here replaces the built-in choice in libraryPanel. It has to return a panel of the
// class that belongs to the kind asked for; another one is deleted and the opening fails.
void MainEditorIEditorExtensions::setLibraryFactory(LibraryFactory factory)
{
    libraryFactory = std::move(factory);
}

// Replaces steadyNow as the time source of the slide. The clock must count in milliseconds,
// because slideStep turns its difference into pixels.
void MainEditorIEditorExtensions::setSlideClock(SlideClock clock)
{
    slideClock = std::move(clock);
}

// ---------------------------------------------------------------------------------------------------------
// Helpers

void MainEditorIEditorExtensions::writeEditorState(int param, int value)
{
    // The selection methods may run before a memory API is bound; the write is then dropped and
    // the window's own members still change.
    if (!memAPI)
        return;
    memAPI->MAPI_setIndParam(MainEditorIEditorExtensions_cpp::kEditorState, static_cast<short>(param), 0,
                             value, memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
}

// Unlike writeEditorState, this sets the part in the parameter that the kCurrentSelectPart
// notifier watches, so a write can come back through updateSelectPart.
void MainEditorIEditorExtensions::writeCurrentSelectPart(int part)
{
    if (!memAPI)
        return;
    memAPI->MAPI_setIndParam(MainEditorIEditorExtensions_cpp::kPartSoloParam8,
                             MainEditorIEditorExtensions_cpp::kCurrentSelectPart, 0, part,
                             memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
}

// Killing the running timer first merges a burst of calls into one menu update, 10 ms after the
// last of them.
void MainEditorIEditorExtensions::restartMenuEnableTimer()
{
    if (menuEnableTimer != 0)
        killTimer(menuEnableTimer);
    menuEnableTimer = startTimer(MainEditorIEditorExtensions_cpp::kMenuEnableDelay);
}

void MainEditorIEditorExtensions::selectionEnding()
{
    copyFocus = 1;
    restartMenuEnableTimer();
}

// Calls may nest. Two increments followed by two decrements switch painting off at the first and
// on again at the last, so an inner pair cannot let a half-finished layout show.
void MainEditorIEditorExtensions::incUpdatesEnabled()
{
    if (updateNesting++ == 0)
        setUpdatesEnabled(false);
}

void MainEditorIEditorExtensions::decUpdatesEnabled()
{
    // A decrement without a matching increment is ignored, which keeps the count from going below
    // zero.
    if (updateNesting > 0 && --updateNesting == 0)
        setUpdatesEnabled(true);
}

CLabelDisplay* MainEditorIEditorExtensions::infoLabel() const
{
    return treeAndInfo ? treeAndInfo->info : nullptr;
}

void MainEditorIEditorExtensions::enablePanelUpdates()
{
    if (treeAndInfo)
        treeAndInfo->forceUpdatesEnabled();
    if (currentPage)
        currentPage->setUpdatesEnabled(true);
    if (keyboard)
        keyboard->setUpdatesEnabled(true);
}

void MainEditorIEditorExtensions::showInfoParam(TMemProxy* proxy)
{
    infoArea->showInfoParam(proxy);
}

void MainEditorIEditorExtensions::hideInfo()
{
    infoArea->hideInfo();
}

void MainEditorIEditorExtensions::updateInfo(bool updateParam)
{
    infoArea->updateInfo(updateParam);
}

void MainEditorIEditorExtensions::updateInfo()
{
    infoArea->updateInfo();
}

void MainEditorIEditorExtensions::setInfoHideMessage(const QString& message)
{
    infoArea->setInfoHideMessage(message);
}

void MainEditorIEditorExtensions::appendInfoMessageList(TMemProxy* proxy, const QString& text)
{
    infoArea->appendInfoMessageList(proxy, text);
}

void MainEditorIEditorExtensions::removeInfoMessageList(TMemProxy* proxy)
{
    infoArea->removeInfoMessageList(proxy);
}

void MainEditorIEditorExtensions::initialError(int msec, const QString& message)
{
    infoArea->initialError(msec, message);
}

void MainEditorIEditorExtensions::initialErrorAbort()
{
    infoArea->initialErrorAbort();
}

void MainEditorIEditorExtensions::updateWindowTitle(const QString& filePath)
{
    infoArea->updateWindowTitle(filePath);
}

// Moves the three voice notifiers to another part, keeping the notifier objects and their
// connections.
void MainEditorIEditorExtensions::retargetVoiceNotifiers(int part)
{
    if (!memAPI)
        return;
    // The notifiers can still be null: EX_postInitialize selects a part before it makes them, and
    // makes them only if the class has their slot.
    for (CSimpleNotifier* notifier : {voiceTypeNotifier, bankMsbNotifier, bankLsbNotifier})
        if (notifier)
            memAPI->MAPI_assignServerPart(notifier, part);
}

// The audio-input tab has one pair of mixers for both modes, while the part tab depends on
// voiceMode. For any other tab value the answer is null, and callers test for that.
QWidget* MainEditorIEditorExtensions::narrowMixer() const
{
    if (mixerTab == 2)
        return mixerADzNetS;
    if (mixerTab == 1)
        return voiceMode ? static_cast<QWidget*>(mixerVoiceS) : static_cast<QWidget*>(mixerPartS);
    return nullptr;
}

QWidget* MainEditorIEditorExtensions::wideMixer() const
{
    if (mixerTab == 2)
        return mixerADzNetL;
    if (mixerTab == 1)
        return voiceMode ? static_cast<QWidget*>(mixerVoiceL) : static_cast<QWidget*>(mixerPartL);
    return nullptr;
}

// Sets the resting positions from mixerTab, voiceMode, partEditLayout and libraryOpen, so those
// have to be up to date before the call. It shows one mixer of the current pair and hides the
// other; hiding the remaining pairs is left to the tab methods.
void MainEditorIEditorExtensions::layoutMixers()
{
    QWidget* narrow = narrowMixer();
    QWidget* wide = wideMixer();
    if (!narrow || !wide)
        return;
    if (!partEditLayout)
    {
        mixerFamilyOf(wide)->stretch(!libraryOpen);
        // In the mix layout the wide mixer reaches x 804, or x 492 when an open library begins at
        // 499.
        wide->setGeometry(bandRect(libraryOpen ? kWideLibraryRight : kWideRight));
        wide->show();
        narrow->hide();
        showCurrentPage(false);
    }
    else
    {
        mixerFamilyOf(narrow)->stretch(false);
        narrow->setGeometry(bandRect(kNarrowRight));
        narrow->show();
        wide->hide();
    }
}

void MainEditorIEditorExtensions::showCurrentPage(bool show)
{
    if (currentPage)
        currentPage->setVisible(show);
}

// Asks the open library to close because the selection moved on. Part selections pass true, since
// the voice library can follow to another part, and the other libraries close. While
// keepLibraryOnSelect is set, nothing is closed.
void MainEditorIEditorExtensions::closeLibraryExternally(bool keepVoiceLibrary)
{
    if (keepLibraryOnSelect || !currentLibrary)
        return;
    if (keepVoiceLibrary && currentLibrary == static_cast<LibrarySuperClass*>(voiceLibraryPanel.data()))
        return;
    currentLibrary->externalClose();
}

// Keeps the panel's view in the window, where ppd_save and a newly made panel find it. The multi
// library has no stored view and matches none of the branches.
void MainEditorIEditorExtensions::storeLibraryView(LibrarySuperClass* library)
{
    // Needed for the comparisons below: a panel that was never made is null too, and a null
    // argument would match it.
    if (!library)
        return;
    if (library == static_cast<LibrarySuperClass*>(voiceLibraryPanel.data()))
        voiceLibraryPanel->saveState(voiceLibraryState);
    else if (library == static_cast<LibrarySuperClass*>(arpeggioLibraryPanel.data()))
        arpeggioLibraryPanel->saveState(arpeggioLibraryState);
    else if (library == static_cast<LibrarySuperClass*>(waveLibraryPanel.data()))
        waveLibraryPanel->saveState(waveLibraryState);
}

// Takes back the marker that the matching open method set before its panel slid in.
void MainEditorIEditorExtensions::clearLibraryMarker(LibrarySuperClass* library)
{
    if (!library)
        return;
    if (library == static_cast<LibrarySuperClass*>(voiceLibraryPanel.data()))
    {
        // Uses the part remembered at opening, because selectedPart may have changed since. The
        // mixers of both modes are cleared, as the mode may have changed as well.
        mixerPartS->voiceLibraryOpen(voiceLibraryPart, false);
        mixerPartL->voiceLibraryOpen(voiceLibraryPart, false);
        mixerVoiceS->voiceLibraryOpen(false);
        mixerVoiceL->voiceLibraryOpen(false);
    }
    else if (library == static_cast<LibrarySuperClass*>(arpeggioLibraryPanel.data()))
        treeAndInfo->arpeggioLibraryOpen(false);
    else if (library == static_cast<LibrarySuperClass*>(waveLibraryPanel.data()))
        treeAndInfo->waveLibraryOpen(false, -1);
    else if (library == static_cast<LibrarySuperClass*>(multiLibraryPanel.data()))
    {
        mixerPartS->multiLibraryOpen(false);
        mixerPartL->multiLibraryOpen(false);
    }
}

// Names the mode now in force and the key that leaves it. With opening true the text reads "Part
// Edit Mode" and gives the Right key, which calls mixerMode; otherwise it gives the Left key,
// which calls editMode.
void MainEditorIEditorExtensions::setSwitchInfo(bool opening)
{
    slideSwitchInfo = QStringLiteral("Edit Mode Switch\n  ") +
                      (opening ? QStringLiteral("Part Edit Mode\n  ") : QStringLiteral("Mix Edit Mode\n  ")) +
                      QString::fromLatin1(ctrlCommandkey) +
                      (opening ? QStringLiteral("+Right") : QStringLiteral("+Left"));
    if (treeAndInfo && treeAndInfo->slideScreenButton)
        infoArea->appendInfoMessageList(treeAndInfo->slideScreenButton, slideSwitchInfo);
}

qint64 MainEditorIEditorExtensions::slideNow() const
{
    return slideClock ? slideClock() : steadyNow();
}

// ---------------------------------------------------------------------------------------------------------
// Tabs and selections

void MainEditorIEditorExtensions::selectPartTab(bool force)
{
    if (!force && mixerTab == 1)
        return;
    // The mixers are exchanged with painting off, so no state in between is seen.
    incUpdatesEnabled();
    // Set before layoutMixers, which picks the mixers by this value.
    mixerTab = 1;
    layoutMixers();
    decUpdatesEnabled();
    if (!voiceMode)
    {
        // The panels first take the selection now in force; the tab's own remembered choice
        // follows further down. Coming from the audio input, selectedEditArea is 2 while
        // partTabSelection may be 1: the common view is set here, then the two differ and
        // selectMultiPart brings the part back.
        if (selectedEditArea == 1)
        {
            mixerPartS->setPart(selectedPart);
            mixerPartL->setPart(selectedPart);
            treeAndInfo->setPart(selectedPart);
        }
        else
        {
            mixerPartS->setMultiCommon();
            mixerPartL->setMultiCommon();
            treeAndInfo->setMultiCommon();
        }
        // layoutMixers handles just the pair of the new tab, so the mixers of the other tab and
        // mode have to be hidden here.
        for (QWidget* mixer :
             std::initializer_list<QWidget*>{mixerVoiceS, mixerVoiceL, mixerADzNetS, mixerADzNetL})
            mixer->hide();
        if (force || selectedEditArea != partTabSelection)
        {
            if (partTabSelection == 1)
                selectMultiPart(selectedPart, force, false);
            else if (partTabSelection == 0)
                selectMultiCommon(force);
        }
    }
    else
    {
        if (selectedEditArea == 1)
        {
            mixerVoiceS->setVoicePart();
            mixerVoiceL->setVoicePart();
            treeAndInfo->setPart(0);
        }
        else
        {
            mixerPartS->setMultiCommon();
            mixerPartL->setMultiCommon();
            treeAndInfo->setMultiCommon();
        }
        for (QWidget* mixer :
             std::initializer_list<QWidget*>{mixerPartS, mixerPartL, mixerADzNetS, mixerADzNetL})
            mixer->hide();
        if (force || selectedEditArea != partTabSelection)
        {
            if (partTabSelection == 1)
                selectVoicePart(force);
            else if (partTabSelection == 0)
                selectMultiCommon(force);
        }
        restartMenuEnableTimer();
    }
    // The parameter numbers the tabs from 0, so the part tab is 0 here although mixerTab is 1.
    writeEditorState(kSelectTab, 0);
}

void MainEditorIEditorExtensions::selectADzNetTab(bool force)
{
    if (!force && mixerTab == 2)
        return;
    incUpdatesEnabled();
    // As in selectPartTab, the new tab must be known before the mixers are laid out.
    mixerTab = 2;
    layoutMixers();
    for (QWidget* mixer : std::initializer_list<QWidget*>{mixerPartS, mixerPartL, mixerVoiceS, mixerVoiceL})
        mixer->hide();
    decUpdatesEnabled();
    // Passing false closes the voice library too.
    closeLibraryExternally(false);
    // Goes back to what this tab last showed. With adTabSelection 2 and a part still selected, the
    // values differ and the audio input is selected again; if they agree, nothing needs to change.
    if (force || selectedEditArea != adTabSelection)
    {
        if (adTabSelection == 2)
            selectADzNet(selectedADPart, force);
        else if (adTabSelection == 0)
            selectMultiCommon(force);
    }
    if (voiceMode)
        restartMenuEnableTimer();
    writeEditorState(kSelectTab, 1);
}

// Selects the common strip of the tab in front and remembers the choice for that tab alone. The
// other tab keeps its own selection for the next time it is shown.
void MainEditorIEditorExtensions::selectMultiCommon(bool force)
{
    if (force || selectedEditArea != 0)
    {
        selectedEditArea = 0;
        if (mixerTab == 2)
        {
            adTabSelection = 0;
            mixerADzNetS->setMultiCommon();
            mixerADzNetL->setMultiCommon();
            writeEditorState(kSelectAudioInputPartBar, 0);
        }
        else
        {
            partTabSelection = 0;
            if (voiceMode)
            {
                mixerVoiceS->setMultiCommon();
                mixerVoiceL->setMultiCommon();
            }
            else
            {
                mixerPartS->setMultiCommon();
                mixerPartL->setMultiCommon();
            }
            writeEditorState(kSelectPartBar, 0);
        }
        treeAndInfo->setMultiCommon();
        closeLibraryExternally(false);
    }
    // Runs even when the selection did not change, so copyFocus and the menu state follow each
    // call.
    selectionEnding();
}

void MainEditorIEditorExtensions::selectMultiPart(int part, bool force, bool silent)
{
    // An unforced call does nothing to the panels in voice mode, or when this part is already
    // selected. force passes over all of these conditions, the voice mode test included.
    if (force || (!voiceMode && (selectedEditArea != 1 || selectedPart != part)))
    {
        selectedEditArea = 1;
        partTabSelection = 1;
        selectedPart = part;
        mixerPartS->setPart(part);
        mixerPartL->setPart(part);
        treeAndInfo->setPart(part);
        keyboard->setPart(part);
        // An open voice library is taken along to the new part; the close at the end of the block
        // then spares it and closes any other.
        if (currentLibrary && currentLibrary == static_cast<LibrarySuperClass*>(voiceLibraryPanel.data()))
            voiceLibraryPanel->setPart(part, silent);
        retargetVoiceNotifiers(part);
        writeEditorState(kSelectPartBar, 1);
        writeEditorState(kSelectPart, part);
        closeLibraryExternally(true);
    }
    // Writes the member and not the argument. An unforced call in voice mode skips the block
    // above, so the part that stays selected is written and not the one asked for.
    writeCurrentSelectPart(selectedPart);
    selectionEnding();
    updateInfo(true);
}

// Selects the single voice part of voice mode. selectedPart stays as it is, so multi mode can
// return to its own part.
void MainEditorIEditorExtensions::selectVoicePart(bool force)
{
    if (force || (voiceMode && selectedEditArea != 1))
    {
        selectedEditArea = 1;
        partTabSelection = 1;
        mixerVoiceS->setVoicePart();
        mixerVoiceL->setVoicePart();
        treeAndInfo->setPart(0);
        writeEditorState(kSelectPartBar, 1);
        closeLibraryExternally(true);
    }
    selectionEnding();
    updateInfo(true);
}

void MainEditorIEditorExtensions::selectADzNet(int part, bool force)
{
    // The selected part and its parameter are left alone, so the part tab finds its part again
    // afterwards.
    if (force || selectedEditArea != 2 || selectedADPart != part)
    {
        selectedEditArea = 2;
        adTabSelection = 2;
        selectedADPart = part;
        mixerADzNetS->setPart(part);
        mixerADzNetL->setPart(part);
        treeAndInfo->setADzNet(part);
        writeEditorState(kSelectAudioInputPartBar, 1);
        writeEditorState(kSelectAudioInputPart, part);
    }
    selectionEnding();
    updateInfo(true);
}

void MainEditorIEditorExtensions::partUp()
{
    // The selection stays put for as long as a voice compare runs.
    if (voiceCompare)
        return;
    // Moves one step up: part 5 goes to 4, part 0 and the voice part go to the common strip, and
    // from the common strip there is no further step.
    if (selectedEditArea == 2)
    {
        if (selectedADPart > 0)
            selectADzNet(selectedADPart - 1, false);
        else
            selectMultiCommon(false);
    }
    else if (selectedEditArea == 1)
    {
        if (!voiceMode && selectedPart > 0)
            selectMultiPart(selectedPart - 1, false, false);
        else
            selectMultiCommon(false);
    }
    setFocusBarSelect();
}

void MainEditorIEditorExtensions::partDown()
{
    if (voiceCompare)
        return;
    if (selectedEditArea == 2)
    {
        // The instrument has a single audio-input part, so there is nothing below it.
        if (selectedADPart < 0)
            selectADzNet(selectedADPart + 1, false);
    }
    else if (selectedEditArea == 1)
    {
        // 15 is the last part. The selection stops there and does not wrap round to the first.
        if (!voiceMode && selectedPart < 15)
            selectMultiPart(selectedPart + 1, false, false);
    }
    else if (selectedEditArea == 0)
    {
        // From the common strip the step down leads to the first part of whatever the tab and mode
        // show.
        if (mixerTab == 2)
            selectADzNet(0, false);
        else if (voiceMode)
            selectVoicePart(false);
        else
            selectMultiPart(0, false, false);
    }
    setFocusBarSelect();
}

void MainEditorIEditorExtensions::setFocusBarSelect()
{
    IMixerFamily* mixer = nullptr;
    if (voiceMode)
        mixer = partEditLayout ? static_cast<IMixerFamily*>(mixerVoiceS)
                               : static_cast<IMixerFamily*>(mixerVoiceL);
    else if (mixerTab == 2)
        mixer = partEditLayout ? static_cast<IMixerFamily*>(mixerADzNetS)
                               : static_cast<IMixerFamily*>(mixerADzNetL);
    else if (mixerTab == 1)
        mixer =
            partEditLayout ? static_cast<IMixerFamily*>(mixerPartS) : static_cast<IMixerFamily*>(mixerPartL);
    if (mixer)
        mixer->setFocusSelect();
}

void MainEditorIEditorExtensions::updateSelectPart(bool checkSubWindow)
{
    // A voice compare or an open library keeps its part, so a change from outside is not followed
    // meanwhile.
    if (voiceCompare || currentLibrary)
        return;
    // With checkSubWindow set, another visible editor window inside the host's main window makes
    // this one keep its selection.
    if (checkSubWindow && clientServices)
    {
        QWidget* main = nullptr;
        if (clientServices->CS_mainWidget(&main) == MainEditorIEditorExtensions_cpp::kOk && main)
        {
            for (QWidget* child : main->findChildren<QWidget*>())
                if (child != this && child->isVisible() && dynamic_cast<IEditorExtensions*>(child))
                    return;
        }
    }
    if (!memAPI)
        return;
    // The member is updated in voice mode as well, though the panels are not, so multi mode later
    // starts from the current part.
    selectedPart =
        memAPI->MAPI_getIndParam(MainEditorIEditorExtensions_cpp::kPartSoloParam8,
                                 MainEditorIEditorExtensions_cpp::kCurrentSelectPart, 0, false, nullptr);
    if (!voiceMode)
    {
        // If the common strip or the audio input is selected, the mixers and tree stay there while
        // the keyboard and notifiers still move to the new part.
        if (selectedEditArea == 1)
        {
            mixerPartS->setPart(selectedPart);
            mixerPartL->setPart(selectedPart);
            treeAndInfo->setPart(selectedPart);
        }
        keyboard->setPart(selectedPart);
        retargetVoiceNotifiers(selectedPart);
        // Just the window's own parameter is written. The current part was read a moment ago, and
        // writing it back would trigger the notifier again.
        writeEditorState(kSelectPart, selectedPart);
    }
}

void MainEditorIEditorExtensions::editMode()
{
    if (partEditLayout)
        return;
    // screenSlide refuses to change the layout while layoutHold is set, so an explicit request has
    // to release it first.
    layoutHold = false;
    screenSlide(true, AreaEdit);
}

void MainEditorIEditorExtensions::mixerMode()
{
    if (!partEditLayout)
        return;
    layoutHold = false;
    screenSlide(false, AreaEdit);
}

bool MainEditorIEditorExtensions::canSlideMixer() const
{
    // The wave and arpeggio libraries belong to the part edit layout, so an open one blocks the
    // way to the mix layout. screenSlide applies the same rule and has to be changed along with
    // this one.
    const LibrarySuperClass* library = currentLibrary;
    return partEditLayout &&
           !(library && (library == static_cast<LibrarySuperClass*>(waveLibraryPanel.data()) ||
                         library == static_cast<LibrarySuperClass*>(arpeggioLibraryPanel.data())));
}

bool MainEditorIEditorExtensions::canSlideEdit() const
{
    return !partEditLayout;
}

// ---------------------------------------------------------------------------------------------------------
// The slide

void MainEditorIEditorExtensions::screenSlide(bool open, int target)
{
    // One slide runs at a time. A request that arrives meanwhile is dropped, except the closing of
    // a library, which is noted and carried out by finishSlide.
    if (slideTimer != 0)
    {
        if (target == AreaLibrary && !open)
            pendingLibraryClose = true;
        return;
    }
    slideArea = target;
    if (target != AreaLibrary && target != AreaEdit)
        return;
    COnOffButton* slideSwitch = treeAndInfo ? treeAndInfo->slideScreenButton : nullptr;
    if (target == AreaEdit)
    {
        const LibrarySuperClass* library = currentLibrary;
        if (library && (library == static_cast<LibrarySuperClass*>(waveLibraryPanel.data()) ||
                        library == static_cast<LibrarySuperClass*>(arpeggioLibraryPanel.data())))
        {
            // A click has already toggled the switch, so it is set back to match the layout that
            // stays.
            if (slideSwitch)
                slideSwitch->setChecked(true);
            return;
        }
        if (partEditLayout == open || layoutHold)
            return;
        // Set before the switch is touched: setChecked can emit toggled, which leads back into
        // this method, and the nested call has to find the new layout already in place to return
        // early.
        partEditLayout = slideOpening = open;
        if (slideSwitch)
        {
            if (slideSwitch->isChecked() != open)
                slideSwitch->setChecked(open);
            // Image 1 marks the running slide, and finishSlide puts back image 0. repaint draws it
            // at once, before updates are switched off below.
            slideSwitch->setCurrentImage(1);
            slideSwitch->repaint();
        }
        setSwitchInfo(open);
        setUpdatesEnabled(false);
        // Stays disabled until finishSlide or screenShift enables it again, so no click falls into
        // the running slide.
        if (slideSwitch)
            slideSwitch->setEnabled(false);
        QWidget* narrow = narrowMixer();
        QWidget* wide = wideMixer();
        if (narrow && wide)
        {
            // The mixer that is visible at the start does the moving. Without a library, the
            // narrow one grows when the part edit layout closes and the wide one shrinks when it
            // opens; layoutMixers exchanges them at the end.
            if (!libraryOpen)
            {
                if (!open)
                {
                    mixerFamilyOf(narrow)->stretch(true);
                    narrow->setGeometry(bandRect(kNarrowRight));
                    narrow->show();
                    wide->hide();
                    slidingMixer = narrow;
                }
                else
                {
                    mixerFamilyOf(wide)->stretch(true);
                    wide->setGeometry(bandRect(kWideRight));
                    slidingMixer = wide;
                }
            }
            else
            {
                // With a library open the wide mixer serves both directions, starting at the edge
                // the old layout had: 492 when opening, 289 when closing.
                mixerFamilyOf(wide)->stretch(false);
                wide->setGeometry(bandRect(open ? kWideLibraryRight : kNarrowRight));
                wide->show();
                narrow->hide();
                slidingMixer = wide;
            }
        }
        // slideFrom is the left end and slideTo the right end in both directions; slideOpening
        // decides which way the frame travels. Without a library it runs between 296 and 811.
        slideFrom = kFramePartEdit;
        slideTo = libraryOpen ? kLibraryOpenX : kFrameMixEdit;
        setUpdatesEnabled(true);
        // The page has to be visible while the frame uncovers it. When closing it stays visible
        // during the slide, and finishSlide hides it.
        if (open)
            showCurrentPage(true);
    }
    else
    {
        if (libraryOpen == open)
            return;
        libraryOpen = slideOpening = open;
        restartMenuEnableTimer();
        setUpdatesEnabled(false);
        // The leaving library uncovers the page, so the page is shown before the slide begins.
        if (!open)
            showCurrentPage(true);
        QWidget* mixer = partEditLayout ? narrowMixer() : wideMixer();
        if (mixer)
        {
            // In the mix layout the mixer gives way to the library and starts from its old width,
            // 804 when opening or 492 when closing. In the part edit layout it stays narrow and
            // the library covers the page instead.
            if (!partEditLayout)
            {
                mixerFamilyOf(mixer)->stretch(true);
                mixer->setGeometry(bandRect(open ? kWideRight : kWideLibraryRight));
            }
            else
            {
                mixerFamilyOf(mixer)->stretch(false);
                mixer->setGeometry(bandRect(kNarrowRight));
            }
        }
        slidingMixer = mixer;
        pageFrame->move(partEditLayout ? kFramePartEdit : kFrameMixEdit, kPanelTop);
        // A library travels between x 499 and the window's right edge, where it is fully out of
        // sight.
        slideFrom = kLibraryOpenX;
        slideTo = width();
        if (currentLibrary)
        {
            // Placed at its starting point before it is shown, so it does not flash up at its old
            // position.
            currentLibrary->move(open ? slideTo : kLibraryOpenX, kPanelTop);
            currentLibrary->show();
        }
        setUpdatesEnabled(true);
    }
    // Takes the keyboard focus away from the library before it leaves.
    if (target == AreaLibrary && !open)
        setFocus(Qt::OtherFocusReason);
    // Read after the preparations above, so the time they take does not cut the slide short.
    slideStart = slideNow();
    slideTimer = startTimer(kSlideTick);
}

void MainEditorIEditorExtensions::slideStep()
{
    if (slideTimer == 0)
        return;
    // The position comes from the elapsed time and not from the number of ticks, so late ticks
    // make the steps larger but not the slide longer. At 2 pixels per millisecond the 515 pixels
    // from 811 to 296 take about 258 ms.
    const int elapsed = static_cast<int>(slideNow() - slideStart);
    int position = 0;
    bool more = false;
    if (!slideOpening)
    {
        // Closing moves to the right. From 296, after 100 ms, the position is 296 + 200 = 496, and
        // slideTo is the limit.
        const int unlimited = slideFrom + 2 * elapsed;
        position = std::min(unlimited, slideTo);
        more = unlimited < slideTo;
    }
    else
    {
        // Opening runs the other way from slideTo: 811 - 200 = 611 after 100 ms, never less than
        // slideFrom.
        const int unlimited = slideTo - 2 * elapsed;
        position = std::max(unlimited, slideFrom);
        more = slideFrom < unlimited;
    }
    if (slideArea == AreaLibrary)
    {
        // The mixer keeps its full width until the library reaches x 811 and then stays 7 pixels
        // to its left. A library at 700 puts the mixer's right edge at 693.
        if (!partEditLayout && slidingMixer)
            slidingMixer->setGeometry(bandRect(position < kFrameMixEdit ? position - kMixerGap : kWideRight));
        if (currentLibrary)
            currentLibrary->move(position, currentLibrary->y());
    }
    else
    {
        // The mixer's edge and the frame move from the same position, which keeps the gap between
        // them constant.
        if (slidingMixer)
            slidingMixer->setGeometry(bandRect(position - kMixerGap));
        pageFrame->move(position, pageFrame->y());
    }
    // The step that reaches the end still places the widgets there before the slide is finished.
    if (more)
        return;
    finishSlide();
}

// Turns the end of the animation into a resting state: exchanges the mixers, closes or settles the
// library, gives the switch back and releases the timer.
void MainEditorIEditorExtensions::finishSlide()
{
    // Paints the last position at once, before updates go off for the exchange of the mixers.
    repaint();
    setUpdatesEnabled(false);
    layoutMixers();
    COnOffButton* slideSwitch = treeAndInfo ? treeAndInfo->slideScreenButton : nullptr;
    bool librarySlidOpen = false;
    if (slideArea == AreaEdit)
    {
        if (slideSwitch)
            slideSwitch->setCurrentImage(0);
    }
    else if (slideArea == AreaLibrary)
    {
        // The view is read while the panel still exists and before close is called on it.
        if (!slideOpening && currentLibrary)
        {
            storeLibraryView(currentLibrary);
            currentLibrary->close();
            currentLibrary = nullptr;
        }
        else if (slideOpening)
        {
            // The marker set by the open method lasts until the panel has arrived.
            clearLibraryMarker(currentLibrary);
            librarySlidOpen = true;
        }
    }
    if (slideSwitch)
        slideSwitch->setEnabled(true);
    // The frame is hidden in one case, the mix layout with an open library, where the mixer and
    // the library take its place. The page needs the part edit layout and no library at the same
    // time.
    pageFrame->setVisible(partEditLayout || !libraryOpen);
    showCurrentPage(partEditLayout && !libraryOpen);
    setUpdatesEnabled(true);
    // A library that has just slid in is left out, so the window does not take the focus from it.
    if (!librarySlidOpen)
        setFocus(Qt::OtherFocusReason);
    // The timer id stays nonzero up to here, so a screenSlide caused by the steps above is turned
    // away, or noted if it closes a library.
    killTimer(slideTimer);
    slideTimer = 0;
    // Has to follow the reset of slideTimer, or the call would be refused as a second slide and
    // noted once more. The flag is cleared first so that the request runs once.
    if (pendingLibraryClose)
    {
        pendingLibraryClose = false;
        if (currentLibrary)
            screenSlide(false, AreaLibrary);
    }
}

void MainEditorIEditorExtensions::screenShift(bool open, int target)
{
    // A slide sets its flags at the start, so after an interrupted one they already have their
    // final values while the widgets stand halfway. Remembering the interruption keeps the early
    // returns below from leaving them there.
    const bool wasSliding = slideTimer != 0;
    if (slideTimer != 0)
    {
        killTimer(slideTimer);
        slideTimer = 0;
    }
    if (target == AreaLibrary)
    {
        if (libraryOpen == open && !wasSliding)
            return;
        libraryOpen = slideOpening = open;
        setUpdatesEnabled(false);
        if (!open)
        {
            // The same closing steps as at the end of a slide: the view is stored first, then the
            // panel is closed and forgotten.
            if (currentLibrary)
            {
                storeLibraryView(currentLibrary);
                currentLibrary->close();
                currentLibrary = nullptr;
            }
            showCurrentPage(true);
        }
        else
        {
            showCurrentPage(false);
            if (currentLibrary)
            {
                // No slide will run its end for this panel, so the marker is cleared here and the
                // panel goes straight to x 499.
                clearLibraryMarker(currentLibrary);
                currentLibrary->move(kLibraryOpenX, currentLibrary->y());
                currentLibrary->show();
            }
        }
        pageFrame->move(partEditLayout ? kFramePartEdit : kFrameMixEdit, kPanelTop);
    }
    else if (target == AreaEdit)
    {
        // layoutHold blocks a change of layout here too, unless a slide was cut off and has to be
        // brought to an end.
        if ((partEditLayout == open || layoutHold) && !wasSliding)
            return;
        partEditLayout = slideOpening = open;
        setUpdatesEnabled(false);
        if (COnOffButton* slideSwitch = treeAndInfo ? treeAndInfo->slideScreenButton : nullptr)
        {
            // partEditLayout is already set, so a toggled signal from this call finds the layout
            // as it should be. Image and enabled state are restored because an interrupted slide
            // may have left them changed.
            slideSwitch->setChecked(partEditLayout);
            slideSwitch->setCurrentImage(0);
            slideSwitch->setEnabled(true);
        }
        pageFrame->move(open ? kFramePartEdit : libraryOpen ? kLibraryOpenX : kFrameMixEdit, pageFrame->y());
        if (open)
            showCurrentPage(true);
    }
    else
        return;
    // From here on the state settles as in finishSlide; the visibility rules of both methods must
    // stay the same.
    layoutMixers();
    pageFrame->setVisible(partEditLayout || !libraryOpen);
    showCurrentPage(partEditLayout && !libraryOpen);
    setUpdatesEnabled(true);
    setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------------------
// Areas and pages

MainEditorIEditorExtensions::Area MainEditorIEditorExtensions::getArea(const QPoint& global) const
{
    const QPoint point = mapFromGlobal(global);
    // Asked first because an open library lies over the page frame and both would contain the
    // point.
    if (libraryOpen && currentLibrary && currentLibrary->geometry().contains(point))
        return AreaLibrary;
    // The six mixers share one place, so visibility has to be tested along with the geometry.
    for (QWidget* mixer : std::initializer_list<QWidget*>{mixerPartS, mixerPartL, mixerVoiceS, mixerVoiceL,
                                                          mixerADzNetS, mixerADzNetL})
        if (mixer && mixer->isVisible() && mixer->geometry().contains(point))
            return AreaMixer;
    if (keyboard && keyboard->geometry().contains(point))
        return AreaKeyboard;
    if (pageFrame && pageFrame->geometry().contains(point))
    {
        // The tree and the page are children of the frame, so their geometry is in its coordinates
        // and the point has to be converted once more.
        const QPoint inFrame = pageFrame->mapFrom(this, point);
        if (treeAndInfo && treeAndInfo->geometry().contains(inFrame))
            return AreaTree;
        if (currentPage && currentPage->geometry().contains(inFrame))
            return AreaEdit;
        // The point lies in the frame but beside both the tree and the page.
        return AreaNone;
    }
    return AreaNone;
}

// Puts another page into the frame, or none when the argument is null. The old page is detached if
// it asks to be kept and deleted otherwise, so a caller must not use a page without that wish
// after replacing it.
void MainEditorIEditorExtensions::edit(CEditor* page)
{
    // Comes before the comparison, so choosing the page already shown still closes an open
    // library.
    closeLibraryExternally(false);
    if (page == currentPage)
        return;
    if (CEditor* shown = currentPage)
    {
        auto* control = dynamic_cast<QWidget*>(infoArea->currentInfoParam());
        // The info area may be showing a control of the page about to go, and would go on
        // referring to it after the page is deleted.
        if (control && shown->isAncestorOf(control))
            hideInfo();
        shown->hide();
        // Taking the parent away keeps the page alive when the frame is destroyed; its lifetime is
        // then up to whoever holds it.
        if (shown->isKeepOnReplace())
            shown->setParent(nullptr);
        else
            delete shown;
    }
    currentPage = page;
    if (!page)
        return;
    page->setParent(pageFrame);
    page->move(kPageX, 0);
    page->lower();
    // In the mix layout the page is put in place but stays hidden until the layout changes.
    page->setVisible(partEditLayout);
    page->setUpdatesEnabled(true);
    page->repaint();
}

// ---------------------------------------------------------------------------------------------------------
// Libraries

bool MainEditorIEditorExtensions::openLibraryPreconditions(bool needPart) const
{
    // One library at a time, and none during a compare.
    if (currentLibrary || multiCompare || voiceCompare)
        return false;
    // The voice, arpeggio and wave libraries work on a part, so the part area must be selected.
    // The multi library does without one but needs the online parameter at its online value.
    if (needPart)
        return selectedEditArea == 1;
    return memAPI && memAPI->MAPI_getIndParam(MainEditorIEditorExtensions_cpp::kEditorState,
                                              MainEditorIEditorExtensions_cpp::kOnline, 0, false,
                                              nullptr) == MainEditorIEditorExtensions_cpp::kOnlineValue;
}

// Returns the panel for a kind, 0 voice, 1 arpeggio, 2 wave and otherwise multi, making it if none
// is alive. made tells the caller that the panel is new and still needs its stored view. Null
// means no usable panel, and a message has then been shown.
LibrarySuperClass* MainEditorIEditorExtensions::libraryPanel(int kind, bool& made)
{
    made = false;
    LibrarySuperClass* existing = kind == 0   ? static_cast<LibrarySuperClass*>(voiceLibraryPanel.data())
                                  : kind == 1 ? static_cast<LibrarySuperClass*>(arpeggioLibraryPanel.data())
                                  : kind == 2 ? static_cast<LibrarySuperClass*>(waveLibraryPanel.data())
                                              : static_cast<LibrarySuperClass*>(multiLibraryPanel.data());
    if (existing)
        return existing;
    LibrarySuperClass* panel = nullptr;
    if (libraryFactory)
        panel = libraryFactory(kind, this);
    else if (kind == 0)
        panel = new LibraryVoice(this, this);
    else if (kind == 1)
        panel = new LibraryArpeggio(this, this);
    else if (kind == 2)
        panel = new LibraryWave(this, this);
    else
        panel = new LibraryMulti(this, this);
    // Each member takes only a panel of its own class.
    bool fits = false;
    // The cast gives null for a panel of another class, so the member stays empty and the panel is
    // thrown away below. Deleting a null pointer is harmless when the factory returned none.
    if (kind == 0)
        fits = (voiceLibraryPanel = dynamic_cast<LibraryVoice*>(panel)) != nullptr;
    else if (kind == 1)
        fits = (arpeggioLibraryPanel = dynamic_cast<LibraryArpeggio*>(panel)) != nullptr;
    else if (kind == 2)
        fits = (waveLibraryPanel = dynamic_cast<LibraryWave*>(panel)) != nullptr;
    else
        fits = (multiLibraryPanel = dynamic_cast<LibraryMulti*>(panel)) != nullptr;
    if (!fits)
    {
        delete panel;
        NS_Utilities::showMessageBox(
            QMessageBox::Warning, window(), window()->windowTitle(),
            QCoreApplication::translate("mainEditorAddOn",
                                        "No more editor windows can be opened at this time.\n"
                                        "Please try closing other windows, and try again."));
        return nullptr;
    }
    made = true;
    // Each panel made brings its own right-click filter, a child of the window.
    QObject*& filter = kind == 0   ? voiceLibraryFilter
                       : kind == 1 ? arpeggioLibraryFilter
                       : kind == 2 ? waveLibraryFilter
                                   : multiLibraryFilter;
    // The arpeggio and wave libraries share one filter class; the voice and multi libraries each
    // have their own.
    filter = kind == 0   ? static_cast<CEventFilter*>(new CVoiceLibraryEventFilter(memAPI, panel, this))
             : kind == 3 ? static_cast<CEventFilter*>(new CSimpleLibraryEventFilter(memAPI, panel, this))
                         : static_cast<CEventFilter*>(new CWaveARPLibraryEventFilter(memAPI, panel, this));
    panel->installEventFilter(filter);
    // Waits hidden at the window's right edge, where its slide will begin.
    panel->move(width(), kPanelTop);
    panel->hide();
    // Done before the panel is returned, because the callers go on at once to set its part and
    // load its view.
    if (memAPI)
        panel->initialize(memAPI);
    return panel;
}

// The panel is raised above the page frame and recorded as currentLibrary first, since screenSlide
// positions, shows and moves whatever that member holds.
void MainEditorIEditorExtensions::slideLibraryIn(LibrarySuperClass* panel)
{
    panel->raise();
    currentLibrary = panel;
    screenSlide(true, AreaLibrary);
}

void MainEditorIEditorExtensions::voiceLibrary()
{
    if (!openLibraryPreconditions(true))
        return;
    // Voice mode has the single part 0, whatever multi mode last had selected.
    const int part = voiceMode ? 0 : selectedPart;
    auto setMarker = [this, part](bool open)
    {
        if (voiceMode)
        {
            mixerVoiceS->voiceLibraryOpen(open);
            mixerVoiceL->voiceLibraryOpen(open);
        }
        else
        {
            mixerPartS->voiceLibraryOpen(part, open);
            mixerPartL->voiceLibraryOpen(part, open);
        }
    };
    setMarker(true);
    // Kept for clearLibraryMarker, which must clear the marker of this part even if the selection
    // has moved on by then.
    voiceLibraryPart = part;
    bool made = false;
    if (!libraryPanel(0, made))
    {
        // A panel that is not made never slides in to clear its marker.
        setMarker(false);
        return;
    }
    voiceLibraryPanel->setPart(part, false);
    // A panel that is still alive keeps its own view; the stored one would replace it with an
    // older state.
    if (made)
        voiceLibraryPanel->loadState(voiceLibraryState);
    slideLibraryIn(voiceLibraryPanel);
}

void MainEditorIEditorExtensions::arpeggioLibrary(int sf)
{
    if (!openLibraryPreconditions(true))
        return;
    treeAndInfo->arpeggioLibraryOpen(true);
    bool made = false;
    if (!libraryPanel(1, made))
    {
        treeAndInfo->arpeggioLibraryOpen(false);
        return;
    }
    // Set on a reused panel as well, since the part may differ from that of its last opening.
    arpeggioLibraryPanel->setPartSF(voiceMode ? 0 : selectedPart, sf);
    if (made)
        arpeggioLibraryPanel->loadState(arpeggioLibraryState);
    slideLibraryIn(arpeggioLibraryPanel);
}

void MainEditorIEditorExtensions::waveLibrary(int element)
{
    if (!openLibraryPreconditions(true))
        return;
    treeAndInfo->waveLibraryOpen(true, element);
    bool made = false;
    if (!libraryPanel(2, made))
    {
        treeAndInfo->waveLibraryOpen(false, -1);
        return;
    }
    // As with the arpeggio library, the target is set at each opening, while the stored view goes
    // to a new panel only.
    waveLibraryPanel->setPartElement(voiceMode ? 0 : selectedPart, element);
    if (made)
        waveLibraryPanel->loadState(waveLibraryState);
    slideLibraryIn(waveLibraryPanel);
}

void MainEditorIEditorExtensions::multiLibrary()
{
    // False asks for the online state instead of a selected part.
    if (!openLibraryPreconditions(false))
        return;
    mixerPartS->multiLibraryOpen(true);
    mixerPartL->multiLibraryOpen(true);
    bool made = false;
    if (!libraryPanel(3, made))
    {
        mixerPartS->multiLibraryOpen(false);
        mixerPartL->multiLibraryOpen(false);
        return;
    }
    // The list is built at each opening, for a reused panel as well, and there is no stored view
    // to load, so made is not looked at.
    multiLibraryPanel->createList();
    slideLibraryIn(multiLibraryPanel);
}
