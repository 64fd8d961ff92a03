// The main window's command layer: the tests that say whether an edit command may run now, the pass that
// enables the host's menu entries from them, and the commands of the Edit menu, the keys and the panels
// (undo and redo with their summary, part copy and paste through the clipboard, initialise and store, mute
// all, solo, element on/off, MIDI reset, Escape). GUI thread only.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>

#include "library/LibrarySuperClass.h"
#include "library/LibraryVoice.h"
#include "maineditor/Editor.h"
#include "maineditor/InfoArea.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/PartClipboard.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "memapi/ParamInfo.h"
#include "mixer/MixerADzNetL.h"
#include "mixer/MixerADzNetS.h"
#include "mixer/MixerFamily.h"
#include "mixer/MixerPartL.h"
#include "mixer/MixerPartS.h"
#include "mixer/MixerVoiceL.h"
#include "mixer/MixerVoiceS.h"
#include "panels/Keyboard.h"
#include "panels/TreeAndInfo.h"
#include "r7q/LateSynchronizer.h"
#include "r7q/R7QIMemAPI.h"

namespace EditCommands_cpp
{

// Success code of the host and memory interfaces. MAPI_canUndoRedo() answers with it too, so 0
// there means that a step is available, the reverse of reading the result as a bool.
constexpr int kOk = 0;

// Model addresses (element, parameter).
using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagAll;
using EditorAddresses::kEditFlagVoice;
using EditorAddresses::kEditorState;
using EditorAddresses::kMultiPartParam8;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
constexpr short kCurrentSelectPart = 1;
constexpr short kSoloSwitch = 2;
constexpr short kPartMuteParam8 = 17;
constexpr short kMuteSwitch = 1;
constexpr short kPartMode = 3;
constexpr short kPortamentoTime = 22;
constexpr short kPortamentoMode = 23;
// Elements are counted from 1, so the sum gives addresses 67 for element 1 up to 74 for element 8.
// Adding a zero-based index would hit the address below the intended element.
constexpr short kVoiceElementBase = 66; // + element 1-8
constexpr short kElementAssign = 1;
constexpr int kStandaloneHost = 1;
constexpr int kParts = 16;

constexpr int kMenuEnableDelay = 10;
constexpr int kFlashTime = 500;
constexpr int kUndoSummaryTime = 3000;
constexpr int kFlashWideWidth = 801;
constexpr int kFlashNarrowWidth = 286;
constexpr int kFlashHeight = 22;
constexpr int kFlashX = 2;
// Row 0 starts at this y and each further part lies kFlashRowStep lower, so part 15 is at 96 + 27
// * 15 = 501. The values must follow the mixer's row layout, since nothing here asks the mixer for
// its geometry.
constexpr int kFlashTop = 96;
constexpr int kFlashRowStep = 27;
const QColor kFlashFrameColor(255, 255, 255, 255);

// Edit menu positions, separators counted.
constexpr int kUndoEntry = 0;
constexpr int kRedoEntry = 1;
constexpr int kCopyEntry = 3;
constexpr int kPasteEntry = 4;
constexpr int kMultiInitializeEntry = 6;
constexpr int kVoiceInitializeEntry = 7;
constexpr int kGlobalStoreEntry = 9;
constexpr int kMultiStoreEntry = 10;
constexpr int kVoiceStoreEntry = 11;
constexpr int kMultiCompareEntry = 13;
constexpr int kVoiceCompareEntry = 14;
// Counted in the File menu, unlike the positions above it: updateMenuEnable() uses it together
// with the "&File" title.
constexpr int kFileOnlineEntry = 8;

// Menus are looked up in the host by this translated title, ampersand included, so the text and
// the translation context must match what the host knows the menu by. A mismatch makes the lookup
// fail, and the enabling calls then do nothing.
QString menuTitle(const char* name)
{
    return QCoreApplication::translate("mainEditorAddOn", name);
}

} // namespace EditCommands_cpp
using EditCommands_cpp::kCopyEntry;
using EditCommands_cpp::kCurrentSelectPart;
using EditCommands_cpp::kElementAssign;
using EditCommands_cpp::kFileOnlineEntry;
using EditCommands_cpp::kFlashFrameColor;
using EditCommands_cpp::kFlashHeight;
using EditCommands_cpp::kFlashNarrowWidth;
using EditCommands_cpp::kFlashRowStep;
using EditCommands_cpp::kFlashTime;
using EditCommands_cpp::kFlashTop;
using EditCommands_cpp::kFlashWideWidth;
using EditCommands_cpp::kFlashX;
using EditCommands_cpp::kGlobalStoreEntry;
using EditCommands_cpp::kMultiInitializeEntry;
using EditCommands_cpp::kMultiStoreEntry;
using EditCommands_cpp::kMuteSwitch;
using EditCommands_cpp::kPartMode;
using EditCommands_cpp::kPartMuteParam8;
using EditCommands_cpp::kPasteEntry;
using EditCommands_cpp::kPortamentoMode;
using EditCommands_cpp::kPortamentoTime;
using EditCommands_cpp::kRedoEntry;
using EditCommands_cpp::kSoloSwitch;
using EditCommands_cpp::kStandaloneHost;
using EditCommands_cpp::kUndoEntry;
using EditCommands_cpp::kUndoSummaryTime;
using EditCommands_cpp::kVoiceElementBase;
using EditCommands_cpp::kVoiceInitializeEntry;
using EditCommands_cpp::kVoiceStoreEntry;
using EditCommands_cpp::menuTitle;
using EditorAddresses::kBankSelectLsb;
using EditorAddresses::kBankSelectMsb;
using EditorAddresses::kMultiPartVoice;
using EditorAddresses::kPartSoloParam8;
using EditorAddresses::kProgramNumber;

// ---------------------------------------------------------------------------------------------------------
// Model access

int MainEditorIEditorExtensions::readParam(short element, short param, short channel) const
{
    // Without a model the answer is 0, which the callers' "!= 0" and "> 0" tests take as switched
    // off. A caller that must tell "off" from "no model" has to test memAPI itself.
    return memAPI ? memAPI->MAPI_getIndParam(element, param, channel, false, nullptr) : 0;
}

void MainEditorIEditorExtensions::writeParam(short element, short param, short channel, int value)
{
    // The order here is element, parameter, channel, while the address lists built for
    // pushUndoRecords() give element, channel, parameter. All three are short integers, so the
    // compiler won't notice a swap.
    if (memAPI)
        memAPI->MAPI_setIndParam(element, param, channel, value, memAPI->MAPI_dirtyAllFlags(nullptr),
                                 IMemAPI::ePostUpdate);
}

// PA: the part tab shows and a part (or voice mode's single part) is selected on it.
bool MainEditorIEditorExtensions::partSelectionActive() const
{
    // Voice mode stands in only for the row selection; the mixer tab must still be 1. With another
    // tab showing, the result is false in both modes.
    return mixerTab == 1 && (partTabSelection == 1 || voiceMode);
}

// The part row of the part mixers is what Copy and Paste act on.
bool MainEditorIEditorExtensions::partAreaSelected() const
{
    return !voiceMode && mixerTab == 1 && partTabSelection == 1;
}

bool MainEditorIEditorExtensions::isOnline() const
{
    return memAPI && readParam(EditCommands_cpp::kEditorState, EditCommands_cpp::kOnline, 0) ==
                         EditCommands_cpp::kOnlineValue;
}

// ---------------------------------------------------------------------------------------------------------
// Tests

bool MainEditorIEditorExtensions::canFile() const
{
    return !libraryOpen;
}

bool MainEditorIEditorExtensions::canEdit() const
{
    return !libraryOpen;
}

bool MainEditorIEditorExtensions::canBulk() const
{
    return !libraryOpen && !multiCompare && !voiceCompare;
}

bool MainEditorIEditorExtensions::canUndo() const
{
    // The model is asked last, after the cheap state tests. Because a missing memAPI already gives
    // false, doUndo() can use the pointer without testing it again.
    return memAPI && !libraryOpen && !multiCompare && !voiceCompare &&
           memAPI->MAPI_canUndoRedo(true) == EditCommands_cpp::kOk;
}

bool MainEditorIEditorExtensions::canRedo() const
{
    return memAPI && !libraryOpen && !multiCompare && !voiceCompare &&
           memAPI->MAPI_canUndoRedo(false) == EditCommands_cpp::kOk;
}

// Not const, because it may move copyFocus: with the voice library open the focus is reset to 0
// before the panel is asked. Otherwise the answer depends on the area remembered in copyFocus. A
// true result also tells doCopy() that the page, tree or panel it is about to call exists.
bool MainEditorIEditorExtensions::canCopy()
{
    if (multiCompare || voiceCompare)
        return false;
    // An open library takes over Copy completely: the voice panel answers for itself, any other
    // library gives false, and the editor areas behind it are not considered.
    if (libraryOpen)
    {
        if (currentLibrary && currentLibrary == voiceLibraryPanel)
        {
            copyFocus = 0;
            return voiceLibraryPanel->canCopy();
        }
        return false;
    }
    switch (copyFocus)
    {
    case AreaEdit:
        return currentPage && currentPage->canCopy();
    case AreaTree:
        return treeAndInfo && treeAndInfo->canCopy();
    case AreaMixer:
        return partAreaSelected();
    default:
        return false;
    }
}

bool MainEditorIEditorExtensions::canPaste()
{
    if (multiCompare || voiceCompare)
        return false;
    if (currentLibrary && currentLibrary == voiceLibraryPanel)
    {
        copyFocus = 0;
        return voiceLibraryPanel->canPaste();
    }
    if (libraryOpen)
        return false;
    switch (copyFocus)
    {
    case AreaEdit:
        return currentPage && currentPage->canPaste();
    case AreaTree:
        return treeAndInfo && treeAndInfo->canPaste();
    case AreaMixer:
    {
        // Only the presence of the part format is tested, which is cheap enough for each menu
        // pass. Whether the content can be decoded is found out in doPaste(), so an enabled Paste
        // entry may still end in no change.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return partAreaSelected() && data && data->hasFormat(QLatin1String(PartClipboard::kMimeType));
    }
    default:
        return false;
    }
}

// Variant for a screen position. It stores the area under the point in copyFocus, so that a
// doCopy() that follows, which looks at copyFocus and not at the pointer, acts on the area that
// was tested here.
bool MainEditorIEditorExtensions::canCopy(const QPoint& global)
{
    if (multiCompare || voiceCompare)
        return false;
    switch (getArea(global))
    {
    case AreaLibrary:
        if (currentLibrary && currentLibrary == voiceLibraryPanel)
        {
            copyFocus = 0;
            return voiceLibraryPanel->canCopy();
        }
        return false;
    case AreaMixer:
        if (libraryOpen || !partAreaSelected())
            return false;
        // The number stored in each branch has to be the value of that branch's Area name, because
        // canCopy(), canPaste(), doCopy() and doPaste() switch on copyFocus by those names.
        copyFocus = 1;
        return true;
    case AreaTree:
        if (libraryOpen || !treeAndInfo)
            return false;
        // The focus moves before the tree is asked, so it stays on the tree even if the tree then
        // refuses the copy.
        copyFocus = 2;
        return treeAndInfo->canCopy();
    case AreaEdit:
        if (libraryOpen || !currentPage)
            return false;
        copyFocus = 3;
        return currentPage->canCopy();
    default:
        return false;
    }
}

bool MainEditorIEditorExtensions::canPaste(const QPoint& global)
{
    if (multiCompare || voiceCompare)
        return false;
    switch (getArea(global))
    {
    case AreaLibrary:
        return currentLibrary && currentLibrary == voiceLibraryPanel && voiceLibraryPanel->canPaste();
    case AreaMixer:
    {
        if (libraryOpen || !partAreaSelected())
            return false;
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data && data->hasFormat(QLatin1String(PartClipboard::kMimeType));
    }
    case AreaTree:
        if (libraryOpen || !treeAndInfo)
            return false;
        copyFocus = 2;
        return treeAndInfo->canPaste();
    case AreaEdit:
        if (libraryOpen || !currentPage)
            return false;
        copyFocus = 3;
        return currentPage->canPaste();
    default:
        return false;
    }
}

bool MainEditorIEditorExtensions::canMultiInitialize() const
{
    return !libraryOpen && !voiceMode;
}

bool MainEditorIEditorExtensions::canVoiceInitialize() const
{
    return !libraryOpen && partSelectionActive();
}

bool MainEditorIEditorExtensions::canGlobalStore() const
{
    return !libraryOpen && !multiCompare && !voiceCompare && isOnline();
}

bool MainEditorIEditorExtensions::canMultiStore() const
{
    return !libraryOpen && !multiCompare && !voiceCompare && !voiceMode && isOnline();
}

bool MainEditorIEditorExtensions::canVoiceStore() const
{
    return !libraryOpen && !multiCompare && !voiceCompare && partSelectionActive();
}

bool MainEditorIEditorExtensions::canMultiCompare() const
{
    // A running compare keeps its own entry enabled whatever the other conditions say, because the
    // same command is used to leave it. Starting one needs a set edit flag, no open library and
    // multi mode.
    return multiCompare || (readParam(EditCommands_cpp::kEditFlag, EditCommands_cpp::kEditFlagAll, 0) != 0 &&
                            !libraryOpen && !voiceMode);
}

bool MainEditorIEditorExtensions::canVoiceCompare() const
{
    // Voice mode has a single part, whose edit flag is kept at channel 0; selectedPart is ignored
    // there and may hold a leftover multi-mode value.
    const short channel = static_cast<short>(voiceMode ? 0 : selectedPart);
    return voiceCompare ||
           (readParam(EditCommands_cpp::kEditFlag, EditCommands_cpp::kEditFlagVoice, channel) != 0 &&
            !libraryOpen && partSelectionActive());
}

bool MainEditorIEditorExtensions::canDrumInitialize(const QPoint& global)
{
    return !multiCompare && !voiceCompare && keyboard && keyboard->canDrumInitialize(global);
}

// ---------------------------------------------------------------------------------------------------------
// Menu enabling

QAction* MainEditorIEditorExtensions::getMenuAction(const QString& menuName, int position) const
{
    // Gives null if there is no host, the title is unknown or the position is outside the menu, so
    // callers must test the result. QMenu::actions() returns separators as well, which is why the
    // position constants count them: Copy is 3 because a separator takes position 2.
    QMenu* menu = nullptr;
    if (!clientServices || clientServices->CS_menuObject(menuName, &menu) != EditCommands_cpp::kOk || !menu)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    return position >= 0 && position < actions.size() ? actions[position] : nullptr;
}

void MainEditorIEditorExtensions::menuEnableChange(const QString& menuName, bool enable)
{
    QMenu* menu = nullptr;
    if (!clientServices || clientServices->CS_menuObject(menuName, &menu) != EditCommands_cpp::kOk || !menu)
        return;
    menuEnableChange(menu, enable);
}

void MainEditorIEditorExtensions::menuEnableChange(const QString& menuName, int position, bool enable)
{
    QMenu* menu = nullptr;
    if (!clientServices || clientServices->CS_menuObject(menuName, &menu) != EditCommands_cpp::kOk || !menu)
        return;
    const QList<QAction*> actions = menu->actions();
    if (position < 0 || position >= actions.size())
        return;
    // Enabling one entry also enables the menu's title, since an entry under a disabled title
    // could not be reached. Disabling an entry leaves the title alone, as its neighbours may still
    // be usable.
    actions[position]->setEnabled(enable);
    if (enable)
        menu->menuAction()->setEnabled(true);
}

void MainEditorIEditorExtensions::menuEnableChange(const QMenu* menu, bool enable)
{
    if (!menu)
        return;
    // Walks down into submenus, so a single call sets a whole tree of entries. The comparison with
    // the menu itself stops an entry that points back to its own menu from recursing without end.
    for (QAction* action : menu->actions())
    {
        action->setEnabled(enable);
        if (auto* sub = action->menu<QMenu*>(); sub && sub != menu)
            menuEnableChange(sub, enable);
    }
}

// Without immed the call only restarts a timer, so a burst of state changes leads to one later
// pass instead of one for each change. Menu states can therefore lag behind the model for a
// moment, which is why the commands repeat their own test before they act.
void MainEditorIEditorExtensions::updateMenuEnable(bool immed)
{
    if (!immed)
    {
        restartMenuEnableTimer();
        return;
    }
    // The host window is taken to be the parent of the main widget. If that parent is missing or
    // is not a QMainWindow, host stays null: the menu bar is left alone, but the entries are still
    // set below.
    QMainWindow* host = nullptr;
    QWidget* main = nullptr;
    if (clientServices && clientServices->CS_mainWidget(&main) == EditCommands_cpp::kOk && main &&
        main->parentWidget())
        host = qobject_cast<QMainWindow*>(main->parentWidget());
    // While the lock is on, the bar as a whole is disabled and the entries keep their last state.
    // Nothing here waits for the lock to end, so another pass is needed after it is released to
    // enable the bar again.
    if (memAPI && memAPI->MAPI_isLockMenuBar())
    {
        if (host)
            host->menuBar()->setEnabled(false);
        return;
    }
    if (host)
        host->menuBar()->setEnabled(true);

    const QString file = menuTitle("&File");
    const QString edit = menuTitle("&Edit");
    // The pass over a whole menu must come before the calls for its single entries, because it
    // overwrites every one of them. With the voice library open, for instance, canEdit() first
    // disables the entire Edit menu, then canCopy() may switch Copy back on, and the menu title
    // with it. In the reverse order Copy would end up disabled.
    menuEnableChange(file, canFile());
    menuEnableChange(file, kFileOnlineEntry, isOnline());
    menuEnableChange(edit, canEdit());
    menuEnableChange(edit, kUndoEntry, canUndo());
    menuEnableChange(edit, kRedoEntry, canRedo());
    // This test and the Paste test below are not plain queries: with the voice library current
    // they also reset copyFocus to 0.
    menuEnableChange(edit, kCopyEntry, canCopy());
    menuEnableChange(edit, kPasteEntry, canPaste());
    menuEnableChange(edit, kMultiInitializeEntry, canMultiInitialize());
    menuEnableChange(edit, kVoiceInitializeEntry, canVoiceInitialize());
    menuEnableChange(edit, kGlobalStoreEntry, canGlobalStore());
    menuEnableChange(edit, kMultiStoreEntry, canMultiStore());
    menuEnableChange(edit, kVoiceStoreEntry, canVoiceStore());
    menuEnableChange(edit, EditCommands_cpp::kMultiCompareEntry, canMultiCompare());
    menuEnableChange(edit, EditCommands_cpp::kVoiceCompareEntry, canVoiceCompare());
    menuEnableChange(menuTitle("&Bulk"), canBulk());
}

// ---------------------------------------------------------------------------------------------------------
// Undo and redo

void MainEditorIEditorExtensions::doUndo()
{
    if (canUndo())
        memAPI->MAPI_performUndoRedo(true);
}

void MainEditorIEditorExtensions::doRedo()
{
    if (canRedo())
        memAPI->MAPI_performUndoRedo(false);
}

void MainEditorIEditorExtensions::redoKey()
{
    if (memAPI && memAPI->MAPI_isLockMenuBar())
        return;
    // Through the menu's own entry, whose enabled state is its rule; a window without the host's menu has
    // only its own.
    if (QAction* redo = getMenuAction(QCoreApplication::translate("mainEditorAddOn", "&Edit"), 1))
    {
        // A disabled entry ends the key press here; it does not fall through to doRedo(), which is
        // meant just for a window where the menu entry cannot be found.
        if (redo->isEnabled())
            redo->trigger();
        return;
    }
    doRedo();
}

// Delete initialises the voice and Ctrl+Delete the multi. Both go by menu position, so inserting
// an entry or a separator into the Edit menu means adapting the position constants, or the keys
// will trigger a neighbour.
void MainEditorIEditorExtensions::deleteKey()
{
    editEntryKey(kVoiceInitializeEntry);
}

void MainEditorIEditorExtensions::ctrlDeleteKey()
{
    editEntryKey(kMultiInitializeEntry);
}

void MainEditorIEditorExtensions::editEntryKey(int position)
{
    if (memAPI && memAPI->MAPI_isLockMenuBar())
        return;
    // Through the menu's own entry, as its Backspace key does: only while the entry is shown and enabled.
    if (QAction* action = getMenuAction(menuTitle("&Edit"), position))
        if (action->isVisible() && action->isEnabled())
            action->trigger();
}

// The callback is registered with this object as its context, so monitoring has to be switched off
// before the object is destroyed.
void MainEditorIEditorExtensions::setNoteMonitor(bool enable)
{
    if (!memAPI)
        return;
    if (enable)
        memAPI->MAPI_setNoteOnCallback(&MainEditorIEditorExtensions::noteOnCallBack, this);
    else
        memAPI->MAPI_clearNoteOnCallback();
}

// Performs no undo or redo itself; doUndo() and doRedo() start those. It turns a list of changed
// addresses into text for the info area. The values are read from the model at the time of the
// call, so the text shows the state after the step only if the step has already been applied.
void MainEditorIEditorExtensions::performUndoRedo(bool undo,
                                                  const QList<IMemAPI::TSingleBaseAddress>& changes)
{
    if (!memAPI)
        return;
    QString text = undo ? QStringLiteral("Undo\n") : QStringLiteral("Redo\n");
    QString previousPath;
    bool first = true;
    for (const IMemAPI::TSingleBaseAddress& address : changes)
    {
        QString path;
        memAPI->MAPI_getParamPath(address.element, address.param, address.channel, path);
        // A path is printed only when it differs from the one just before it, which groups
        // neighbouring changes under one heading. Changes with the paths A, A, B, A give the
        // headings A, B, A: the list is not sorted, so a path can come up again. The first flag
        // makes even an empty first path print its line.
        if (first || path != previousPath)
            text += path + QLatin1Char('\n');
        first = false;
        previousPath = path;
        QString name;
        memAPI->MAPI_getParamName(address.element, address.param, address.channel, name, nullptr);
        if (!name.isEmpty())
            text += name + QLatin1Char('\n');
        const int value = readParam(address.element, address.param, address.channel);
        QString display;
        memAPI->MAPI_getDisplayStringForValue(address.channel, 0, &display, nullptr, value, 0,
                                              address.element, address.param);
        text += QStringLiteral("  ") + display + QLatin1Char('\n');
    }
    infoArea->holdInfo(text, kUndoSummaryTime);
}

// ---------------------------------------------------------------------------------------------------------
// Copy and paste

void MainEditorIEditorExtensions::flashPartRow(int part)
{
    // The narrow frame fits the layout in which the part mixer shares the window with the edit
    // area, the wide one the layout without it.
    QPixmap pixmap(partEditLayout ? kFlashNarrowWidth : kFlashWideWidth, kFlashHeight);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied or shown while a painter is still active on it.
        QPainter painter(&pixmap);
        painter.setPen(kFlashFrameColor);
        // An outline drawn with a one-pixel pen covers one pixel more than the given size, so
        // width and height are reduced by 1. At the full size the right and bottom edges would
        // fall outside the pixmap.
        painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    }
    flashLabel->setGeometry(kFlashX, kFlashTop + kFlashRowStep * part, pixmap.width(), pixmap.height());
    flashLabel->setPixmap(pixmap);
    flashLabel->lower();
    flashLabel->show();
    flashLabel->raise();
    // Painted at once and not through the event loop, because the caller goes on with model work
    // on this same thread and the frame would otherwise appear only after it.
    flashLabel->repaint();
}

void MainEditorIEditorExtensions::doCopy()
{
    // Tests again even when the menu entry was enabled, since the state may have changed since the
    // last menu pass. It also establishes that the pointer used in the chosen branch below is not
    // null.
    if (!canCopy())
        return;
    if (libraryOpen && currentLibrary && currentLibrary == voiceLibraryPanel)
    {
        voiceLibraryPanel->doCopy();
        return;
    }
    switch (copyFocus)
    {
    case AreaEdit:
        currentPage->doCopy();
        return;
    case AreaTree:
        treeAndInfo->doCopy();
        return;
    case AreaMixer:
        break;
    default:
        return;
    }
    if (!memAPI || !partAreaSelected())
        return;
    const int part = selectedPart;
    flashPartRow(part);

    PartClipboard::TPart payload;
    memAPI->MAPI_getMultiPartParam(payload.multiPart, part);
    // These three values are read one by one in addition to the multi part block, and doPaste()
    // writes them back the same way. A value added here needs a field in TPart, its encoding and
    // decoding, and a matching write in doPaste().
    payload.portamentoMode =
        readParam(EditCommands_cpp::kMultiPartParam8, kPortamentoMode, static_cast<short>(part));
    payload.portamentoTime =
        readParam(EditCommands_cpp::kMultiPartParam8, kPortamentoTime, static_cast<short>(part));
    payload.partMode = readParam(EditCommands_cpp::kMultiPartParam8, kPartMode, static_cast<short>(part));
    memAPI->MAPI_getArpeggioPartParam(payload.arpeggioPart, part);
    memAPI->MAPI_getArpeggioPartFlag(payload.arpeggioFlag, part);
    memAPI->MAPI_getVoiceParam(payload.voice, part);
    // An empty voice block is marked in the payload, so that a paste leaves out the voice data
    // instead of writing an empty block over the target.
    payload.hasVoice = !payload.voice.isEmpty();
    auto* data = new QMimeData;
    data->setData(QLatin1String(PartClipboard::kMimeType), PartClipboard::encode(payload));
    // The clipboard takes ownership of the QMimeData object, so it must be neither deleted nor
    // used after this call.
    QApplication::clipboard()->setMimeData(data);

    restartMenuEnableTimer();
    // A QObject timer keeps firing until it is killed. Starting a second one without killing the
    // first would lose the first one's id, and a copy soon after another would have its flash cut
    // short by the older timer.
    if (flashTimer != 0)
        killTimer(flashTimer);
    flashTimer = startTimer(kFlashTime);
}

void MainEditorIEditorExtensions::doPaste()
{
    if (!canPaste())
        return;
    if (libraryOpen && currentLibrary && currentLibrary == voiceLibraryPanel)
    {
        voiceLibraryPanel->doPaste();
        return;
    }
    switch (copyFocus)
    {
    case AreaEdit:
        currentPage->doPaste();
        return;
    case AreaTree:
        treeAndInfo->doPaste();
        return;
    case AreaMixer:
        break;
    default:
        return;
    }
    if (!memAPI || libraryOpen || !partAreaSelected())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QLatin1String(PartClipboard::kMimeType)))
        return;
    // Any program can put this type on the clipboard: the whole payload is checked before anything changes.
    PartClipboard::TPart payload;
    // Nothing has been touched up to this point, so a payload that fails to decode leaves the
    // part, the undo buffers and the display as they were.
    if (!PartClipboard::decode(data->data(QLatin1String(PartClipboard::kMimeType)), payload))
        return;

    const int part = selectedPart;
    const auto channel = static_cast<short>(part);
    flashPartRow(part);
    {
        ::LateSynchronizer batch(memAPI);
        // The part block must be written first, because the bank and program numbers are then read
        // back from the model. They are the pasted ones only after this write; read earlier, they
        // would select the voice the target part had before.
        memAPI->MAPI_setMultiPartParam(payload.multiPart, part);
        const auto msb = static_cast<unsigned int>(readParam(kMultiPartVoice, kBankSelectMsb, channel));
        const auto lsb = static_cast<unsigned int>(readParam(kMultiPartVoice, kBankSelectLsb, channel));
        const auto program = static_cast<unsigned int>(readParam(kMultiPartVoice, kProgramNumber, channel));
        memAPI->MAPI_voiceChange(part, msb, lsb, program, true, false);
        writeParam(EditCommands_cpp::kMultiPartParam8, kPortamentoMode, channel, payload.portamentoMode);
        writeParam(EditCommands_cpp::kMultiPartParam8, kPortamentoTime, channel, payload.portamentoTime);
        writeParam(EditCommands_cpp::kMultiPartParam8, kPartMode, channel, payload.partMode);
        memAPI->MAPI_setArpeggioPartParam(payload.arpeggioPart, part);
        memAPI->MAPI_setArpeggioPartFlag(payload.arpeggioFlag, part);
        // Clears the flag that canVoiceCompare() reads for this channel.
        writeParam(EditCommands_cpp::kEditFlag, EditCommands_cpp::kEditFlagVoice, channel, 0);
        // Written after the voice change, so the copied voice data lands on top of the voice that
        // was just selected. In the other order the voice change would come last and could replace
        // it.
        if (payload.hasVoice)
            memAPI->MAPI_setVoiceParam(payload.voice, part);

        if (flashTimer != 0)
            killTimer(flashTimer);
        flashTimer = startTimer(kFlashTime);
        memAPI->MAPI_initialVoiceParam(part);
        // The paste pushes no undo record of its own, unlike muteAll() and soloChange(). The
        // buffers are flushed after the last write, because older records hold values from before
        // the paste. The menu pass requested next then brings the Undo and Redo entries up to
        // date.
        memAPI->MAPI_flushUndoBuffers();
        restartMenuEnableTimer();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Initialise and store: the entries' owners (other add-ons) ask and run the job.

void MainEditorIEditorExtensions::activateEditEntry(int position)
{
    // QAction::trigger() does nothing on a disabled entry, so besides the caller's test the state
    // left by the last menu pass counts as well. Without the host's menu the command has no
    // effect, as there is no fallback like the one in redoKey().
    if (QAction* action = getMenuAction(menuTitle("&Edit"), position))
        action->trigger();
}

void MainEditorIEditorExtensions::doMultiInitialize()
{
    if (canMultiInitialize())
        activateEditEntry(kMultiInitializeEntry);
}

void MainEditorIEditorExtensions::doVoiceInitialize()
{
    if (canVoiceInitialize())
        activateEditEntry(kVoiceInitializeEntry);
}

void MainEditorIEditorExtensions::doGlobalStore()
{
    if (canGlobalStore())
        activateEditEntry(kGlobalStoreEntry);
}

void MainEditorIEditorExtensions::doMultiStore()
{
    if (canMultiStore())
        activateEditEntry(kMultiStoreEntry);
}

void MainEditorIEditorExtensions::doVoiceStore()
{
    if (canVoiceStore())
        activateEditEntry(kVoiceStoreEntry);
}

void MainEditorIEditorExtensions::doDrumInitializekey()
{
    if (keyboard)
        keyboard->doDrumInitializekey();
}

void MainEditorIEditorExtensions::doDrumInitializeKeyWithWav()
{
    if (keyboard)
        keyboard->doDrumInitializeKeyWithWav();
}

// ---------------------------------------------------------------------------------------------------------
// Mute, solo, voice by drop, element on/off

void MainEditorIEditorExtensions::pushUndoRecords(const QList<IMemAPI::TSingleBaseAddress>& addresses)
{
    auto* buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    {
        // The stream is confined to its own block, so it is gone before the buffer it writes to is
        // closed and passed on.
        QDataStream stream(buffer);
        for (const IMemAPI::TSingleBaseAddress& address : addresses)
        {
            TParamInfo info;
            info.element = address.element;
            info.channel = address.channel;
            info.param = address.param;
            info.value = readParam(address.element, address.param, address.channel);
            TParamInfoWriter writer(info, &stream);
        }
    }
    buffer->close();
    // The buffer is created with new and not deleted here: it is handed over with this call and
    // must not be used afterwards.
    memAPI->MAPI_pushUndoObject(buffer);
}

// One command with three outcomes. If solo is on, only solo is cleared and the mutes stay.
// Otherwise, if at least one part is muted, all are unmuted; if none is, all are muted. With parts
// 3 and 5 muted and solo off, the first call writes 0 to all sixteen parts and the next writes 1
// to all.
void MainEditorIEditorExtensions::muteAll()
{
    if (!memAPI)
        return;
    QList<IMemAPI::TSingleBaseAddress> addresses;
    bool anyMuted = false;
    for (short part = 0; part < EditCommands_cpp::kParts; ++part)
    {
        addresses.append({kPartMuteParam8, part, kMuteSwitch});
        anyMuted = anyMuted || readParam(kPartMuteParam8, kMuteSwitch, part) > 0;
    }
    // Sixteen mutes and the solo switch make 17 records, saved together before it is decided which
    // of them will change. One undo step thus covers whichever outcome follows.
    addresses.append({kPartSoloParam8, 0, kSoloSwitch});
    pushUndoRecords(addresses);

    if (readParam(kPartSoloParam8, kSoloSwitch, 0) > 0)
    {
        writeParam(kPartSoloParam8, kSoloSwitch, 0, 0);
        return;
    }
    for (short part = 0; part < EditCommands_cpp::kParts; ++part)
        writeParam(kPartMuteParam8, kMuteSwitch, part, anyMuted ? 0 : 1);
}

void MainEditorIEditorExtensions::soloChange(int part, bool on)
{
    if (!memAPI)
        return;
    // Solo is held as one part number and one switch, both at channel 0, so soloing another part
    // replaces the previous one. Both values are recorded, as restoring the switch alone would
    // leave the new part number in place.
    pushUndoRecords({{kPartSoloParam8, 0, kCurrentSelectPart}, {kPartSoloParam8, 0, kSoloSwitch}});
    // Updates are held back across the two writes, so that no view is refreshed with the new part
    // number and the old switch state. Every path from here must reach the call that enables them
    // again.
    memAPI->MAPI_setUpdatesEnabled(false);
    writeParam(kPartSoloParam8, kCurrentSelectPart, 0, part);
    writeParam(kPartSoloParam8, kSoloSwitch, 0, on ? 1 : 0);
    memAPI->MAPI_setUpdatesEnabled(true);
}

void MainEditorIEditorExtensions::selectVoice(int part, int bank, int number)
{
    if (!currentLibrary || currentLibrary != voiceLibraryPanel)
        return;
    // The part is selected before the voice is changed, because voiceChange() receives only a bank
    // and a number and no part.
    selectMultiPart(part, false, true);
    voiceLibraryPanel->voiceChange(bank, number);
    voiceLibraryPanel->updateListView();
}

void MainEditorIEditorExtensions::elementOnOff(int element)
{
    if (element < 1 || element > 8 || multiCompare || voiceCompare || drumVoice || selectedEditArea != 1 ||
        !memAPI)
        return;
    const auto channel = static_cast<short>(voiceMode ? 0 : selectedPart);
    const auto address = static_cast<short>(kVoiceElementBase + element);
    // A toggle on the stored value: 0 becomes 1, and any other value becomes 0.
    writeParam(address, kElementAssign, channel, readParam(address, kElementAssign, channel) == 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------------------
// MIDI reset, notes, Escape, refresh

void MainEditorIEditorExtensions::doMIDIReset()
{
    // Runs only when the host type is the standalone one; inside another host the command does
    // nothing.
    if (!memAPI || static_cast<int>(memAPI->MAPI_getVSTHostType()) != kStandaloneHost)
        return;
    memAPI->MAPI_sendMIDIReset(0);
    if (voiceMode)
        return;
    // Channel 0 has already been reset above, as the one channel voice mode uses, so the loop
    // starts at 1 and brings multi mode to sixteen resets.
    for (int channel = 1; channel < EditCommands_cpp::kParts; ++channel)
        memAPI->MAPI_sendMIDIReset(channel);
}

void MainEditorIEditorExtensions::allNoteOff()
{
    if (voiceMode)
    {
        // Either mixer of the pair may not exist, so each is tested. Voice mode has one status to
        // clear, while the part mixers below are cleared part by part; the mixers of the other
        // mode are left alone.
        for (IMixerFamily* mixer : std::initializer_list<IMixerFamily*>{mixerVoiceS, mixerVoiceL})
            if (mixer)
                mixer->noteStatusClear();
    }
    else
    {
        for (IMixerFamily* mixer : std::initializer_list<IMixerFamily*>{mixerPartS, mixerPartL})
            if (mixer)
                for (int part = 0; part < EditCommands_cpp::kParts; ++part)
                    mixer->noteStatusClear(part);
    }
    if (keyboard)
        keyboard->allNoteOff();
}

void MainEditorIEditorExtensions::cancel()
{
    // The three tests are independent, not alternatives, so a single Escape can end a compare and
    // cancel the open library as well. The compare commands are called only while their flag is
    // set, when they act as the way out.
    if (multiCompare)
        doMultiCompare();
    if (voiceCompare)
        doVoiceCompare();
    if (libraryOpen && currentLibrary)
        currentLibrary->cancel();
}

void MainEditorIEditorExtensions::refresh()
{
    // Covers the mixers of both modes, not just the pair in use, so a later mode change does not
    // bring up one with old content.
    for (IMixerFamily* mixer :
         std::initializer_list<IMixerFamily*>{mixerPartS, mixerPartL, mixerVoiceS, mixerVoiceL})
        if (mixer)
            mixer->refresh();
    if (treeAndInfo)
        treeAndInfo->refresh();
}
