// The right-click menus: the main window's table and its kinds, the library kinds.
#include "maineditor/EventFilters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QRadioButton>

#include "library/LibraryArpeggio.h"
#include "library/LibraryProgram.h"
#include "library/LibrarySuperClass.h"
#include "library/LibraryVoice.h"
#include "library/LibraryWave.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "r7q/R7QIMemAPI.h"

namespace EventFilters_cpp
{

constexpr int kStandaloneHost = 1;

// Each row holds the text, the slot and the shortcut. The leading "1" of a slot is what Qt's
// SLOT() macro puts before a signature, so it has to stay. The two voice rows share one slot and
// one shortcut; the page rules below choose between them by voice mode, so that they do not appear
// together there.
const char* const kMainRows[15][3] = {
    {"&Undo", "1doUndo()", "Ctrl+Z"},
    {"&Redo", "1doRedo()", "Ctrl+Y"},
    {"&Copy", "1doCopy()", "Ctrl+C"},
    {"&Paste", "1doPaste()", "Ctrl+V"},
    {"", "", ""},
    {"&Initialize Current Mixing...", "1doMultiInitialize()", "Ctrl+Delete"},
    {"I&nitialize Current Part Voice...", "1doVoiceInitialize()", "Delete"},
    {"I&nitialize Current Voice...", "1doVoiceInitialize()", "Delete"},
    {"", "", ""},
    {"Store Global", "1doGlobalStore()", ""},
    {"Store Mixing...", "1doMultiStore()", ""},
    {"&Store Voice...", "1doVoiceStore()", ""},
    {"", "", ""},
    {"&Mixer", "1mixerMode()", "Ctrl+Right"},
    {"&Edit", "1editMode()", "Ctrl+Left"},
};

// The last two rows, a blank one and the VST preset, must stay at the end: the standalone host
// leaves them out by passing a shorter row count.
const char* const kLibraryRows[14][3] = {
    {"All &Open", "1allOpen()", ""},
    {"All C&lose", "1allClose()", ""},
    {"", "", ""},
    {"C&ategory", "1doCategory()", ""},
    {"&Bank", "1doBank()", ""},
    {"", "", ""},
    {"&Copy", "1doCopy()", ""},
    {"&Paste", "1doPaste()", ""},
    {"", "", ""},
    {"&Rename", "1doRename()", ""},
    {"", "", ""},
    {"Clear All &Favorites", "1doClearAllFavorites()", ""},
    {"", "", ""},
    {"&Save VST Preset", "1doSaveVSTPreset()", ""},
};

const char* const kKeyboardRows[2][3] = {
    {"Initialize key", "1doDrumInitializekey()", ""},
    {"Initialize key(with Wave)", "1doDrumInitializeKeyWithWav()", ""},
};

// Indexes into kLibraryRows. The numbers passed over (2, 5, 8, 10, 12) are its blank rows, so
// inserting a row there means renumbering here.
enum LibraryRow
{
    LibAllOpen = 0,
    LibAllClose = 1,
    LibCategory = 3,
    LibBank = 4,
    LibCopy = 6,
    LibPaste = 7,
    LibRename = 9,
    LibClearFavorites = 11,
    LibSaveVstPreset = 13
};

// Null for a null widget or one that is not the main window, so callers test the result before
// use.
MainEditorIEditorExtensions* mainWindowOf(QWidget* widget)
{
    return dynamic_cast<MainEditorIEditorExtensions*>(widget);
}

// The strip that a context-menu request lies in: the watched object or its nearest ancestor of one of the
// two strip classes; null when there is none.
QObject* enclosingStrip(QObject* watched, const char* narrow, const char* wide)
{
    // inherits compares class names, also those of base classes, so the strip classes need not be
    // included; renaming one of them would silently stop the match.
    for (QObject* object = watched; object; object = object->parent())
        if (object->inherits(narrow) || object->inherits(wide))
            return object;
    return nullptr;
}

bool standalone(R7QIMemAPI* api)
{
    // Without an API the answer is no, which gives a library panel the full table.
    return api && static_cast<int>(api->MAPI_getVSTHostType()) == kStandaloneHost;
}

// Asks a library panel a yes-or-no test that not every panel has; a panel without it answers no.
bool askPanel(QWidget* panel, const char* test)
{
    bool answer = false;
    // The lookup needs the full signature, "canRenameAtMenu()", while invokeMethod takes the bare
    // name. Looking first avoids Qt's warning about a method that does not exist. The direct
    // connection makes the answer available on return.
    if (panel && panel->metaObject()->indexOfMethod(QByteArray(test).append("()").constData()) >= 0)
        QMetaObject::invokeMethod(panel, test, Qt::DirectConnection, Q_RETURN_ARG(bool, answer));
    return answer;
}

} // namespace EventFilters_cpp

using EventFilters_cpp::askPanel;
using EventFilters_cpp::enclosingStrip;
using EventFilters_cpp::kKeyboardRows;
using EventFilters_cpp::kLibraryRows;
using EventFilters_cpp::kMainRows;
using EventFilters_cpp::LibAllClose;
using EventFilters_cpp::LibAllOpen;
using EventFilters_cpp::LibBank;
using EventFilters_cpp::LibCategory;
using EventFilters_cpp::LibCopy;
using EventFilters_cpp::LibPaste;
using EventFilters_cpp::LibRename;
using EventFilters_cpp::LibSaveVstPreset;
using EventFilters_cpp::mainWindowOf;
using EventFilters_cpp::standalone;

// --- Main table ----------------------------------------------------------------------------------------

CMainEditorEventFilter::CMainEditorEventFilter(QWidget* mainWindow, QObject* parent)
    : CEventFilter(mainWindow, parent)
{
    setMenuList(kMainRows, 15);
}

bool CMainEditorEventFilter::isEqualMenu(int row, int column, int tableRow, int tableColumn) const
{
    return isTableCell(row, column, kMainRows, 15, tableRow, tableColumn);
}

// Rows that the page and strip rules offer whatever area is selected; isMaskMenu still greys them
// when the window cannot do the action.
bool CMainEditorEventFilter::isCommonRow(int row)
{
    return row == RowUndo || row == RowRedo || row == RowStoreGlobal || row == RowStoreMixing ||
           row == RowMixer || row == RowEdit;
}

int CMainEditorEventFilter::area(QWidget* widget)
{
    MainEditorIEditorExtensions* window = mainWindowOf(widget);
    // With no main window the area is -1, which passes none of the "selected == 1" tests.
    return window ? window->getSelectedEditArea() : -1;
}

bool CMainEditorEventFilter::voice(QWidget* widget)
{
    MainEditorIEditorExtensions* window = mainWindowOf(widget);
    // False also when there is no main window, so a rule that asks for "not voice mode" has to
    // check the window or the area as well.
    return window && window->isVoiceMode();
}

bool CMainEditorEventFilter::isCreateAction(QWidget*, int)
{
    return true;
}

// True greys the row, so each case negates the window's "can" answer. Whether a row is in the menu
// at all is decided separately by isCreateAction.
bool CMainEditorEventFilter::isMaskMenu(QWidget* widget, int row)
{
    MainEditorIEditorExtensions* window = mainWindowOf(widget);
    if (!window)
        return false;
    switch (row)
    {
    case RowUndo:
        return !window->canUndo();
    case RowRedo:
        return !window->canRedo();
    case RowCopy:
        // Copy and paste depend on what lies under the click, so the menu position goes along.
        return !window->canCopy(menuPos);
    case RowPaste:
        return !window->canPaste(menuPos);
    case RowInitMixing:
        return !window->canMultiInitialize();
    case RowInitPartVoice:
    // Both voice rows run the same slot and so share one test.
    case RowInitVoice:
        return !window->canVoiceInitialize();
    case RowStoreGlobal:
        return !window->canGlobalStore();
    case RowStoreMixing:
        return !window->canMultiStore();
    case RowStoreVoice:
        return !window->canVoiceStore();
    case RowMixer:
        return !window->canSlideMixer();
    case RowEdit:
        return !window->canSlideEdit();
    default:
        return false;
    }
}

void CMainEditorEventFilter::createMenu(const QPoint& globalPos)
{
    if (!target)
        return;
    showMenu<MainEditorIEditorExtensions>(globalPos,
                                          [this]
                                          {
                                              // Lifts the layout hold that
                                              // CTreeRadioEventFilter::preStep puts on; without
                                              // this the hold would outlast the menu. The target
                                              // is cast again here because the callback looks it
                                              // up when it runs.
                                              if (MainEditorIEditorExtensions* window = mainWindowOf(target))
                                                  window->setLayoutHold(false);
                                          });
}

bool CEditEventFilter::isCreateAction(QWidget* widget, int row)
{
    return pageRule(widget, row);
}

// The rule for edit pages. With area 1 selected outside voice mode it offers the common rows, the
// part voice initialize and the voice store; in voice mode the plain voice initialize takes the
// place of the part one. Copy, paste and the mixing initialize fall to the default and are left
// out.
bool CMainEditorEventFilter::pageRule(QWidget* widget, int row)
{
    if (isCommonRow(row))
        return true;
    const int selected = area(widget);
    switch (row)
    {
    case RowInitPartVoice:
        return selected == 1 && !voice(widget);
    case RowInitVoice:
        return selected == 1 && voice(widget);
    case RowStoreVoice:
        return selected == 1;
    default:
        return false;
    }
}

bool CEditCopyableEventFilter::isCreateAction(QWidget* widget, int row)
{
    // Offered whatever the area; isMaskMenu greys them when the spot clicked has nothing to copy
    // or cannot take a paste.
    if (row == RowCopy || row == RowPaste)
        return true;
    if (row == RowInitMixing)
        return false;
    return pageRule(widget, row);
}

void CEditCopyableEventFilter::preStep(QObject* watched)
{
    // A right-click on a radio button selects it first, so that the menu then works on the button
    // under the pointer and not on the one selected before.
    if (auto* radio = qobject_cast<QRadioButton*>(watched); radio && mainWindowOf(target))
        radio->click();
}

bool CMixerOtherEventFilter::isCreateAction(QWidget* widget, int row)
{
    if (isCommonRow(row))
        return true;
    // The window is tested too, because voice() also answers false when there is none.
    return row == RowInitMixing && mainWindowOf(widget) && !voice(widget);
}

bool CTreeRadioEventFilter::isCreateAction(QWidget* widget, int row)
{
    if (isCommonRow(row))
        return true;
    // Needed before the area is used: the -1 of a missing window would pass the copy and paste
    // test below.
    if (!mainWindowOf(widget))
        return false;
    const int selected = area(widget);
    switch (row)
    {
    case RowCopy:
    case RowPaste:
        // Comes down to any area other than 0 and 2.
        return selected == 1 || (selected != 0 && selected != 2);
    case RowInitPartVoice:
        return selected == 1 && !voice(widget);
    case RowInitVoice:
        return selected == 1 && voice(widget);
    case RowStoreVoice:
        return selected == 1;
    default:
        return false;
    }
}

void CTreeRadioEventFilter::preStep(QObject* watched)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    MainEditorIEditorExtensions* window = mainWindowOf(target);
    if (!button || !window)
        return;
    // The hold goes on before the click, so that it already covers whatever the click sets off.
    // The callback in createMenu takes it off again.
    window->setLayoutHold(true);
    button->click();
}

bool CBarEventFilter::isCreateAction(QWidget* widget, int row)
{
    return stripRule(widget, row);
}

// Shared by the bar and mixer radio filters. Unlike pageRule it offers copy and paste in area 1,
// and the mixing initialize in any area outside voice mode. For example, area 0 outside voice mode
// gives the common rows and the mixing initialize.
bool CMainEditorEventFilter::stripRule(QWidget* widget, int row)
{
    if (isCommonRow(row))
        return true;
    if (!mainWindowOf(widget))
        return false;
    const int selected = area(widget);
    switch (row)
    {
    case RowCopy:
    case RowPaste:
    case RowStoreVoice:
        return selected == 1;
    case RowInitMixing:
        return !voice(widget);
    case RowInitPartVoice:
        return selected == 1 && !voice(widget);
    case RowInitVoice:
        return selected == 1 && voice(widget);
    default:
        return false;
    }
}

bool CMixerRadioEventFilter::isCreateAction(QWidget* widget, int row)
{
    return stripRule(widget, row);
}

void CPartBarEventFilter::preStep(QObject* watched)
{
    // Selects the part whose strip was clicked before the menu opens, so that the menu's actions
    // apply to that part. Nothing is selected unless mixer tab 1 is showing.
    MainEditorIEditorExtensions* window = mainWindowOf(target);
    QObject* strip = enclosingStrip(watched, "MixerPartSBar", "MixerPartLBar");
    if (!window || !strip || window->getMixerTab() != 1)
        return;
    const QVariant part = strip->property("partNumber");
    // A strip without the property gives an invalid value, which toInt would turn into 0 and so
    // select the wrong strip.
    if (part.isValid())
        window->selectMultiPart(part.toInt(), false, false);
}

void CADzNetBarEventFilter::preStep(QObject* watched)
{
    MainEditorIEditorExtensions* window = mainWindowOf(target);
    QObject* strip = enclosingStrip(watched, "MixerADzNetSBar", "MixerADzNetLBar");
    // The same step for the strips of mixer tab 2; here too the index is kept in the strip's
    // "partNumber" property.
    if (!window || !strip || window->getMixerTab() != 2)
        return;
    const QVariant index = strip->property("partNumber");
    if (index.isValid())
        window->selectADzNet(index.toInt(), false);
}

void CMultiBarEventFilter::preStep(QObject* watched)
{
    MainEditorIEditorExtensions* window = mainWindowOf(target);
    // Climbs from the clicked object to its ancestors, so a click on a child of the bar counts as
    // a click on the bar. Without a window or a bar the loop does not start.
    for (QObject* object = watched; window && barFrame && object; object = object->parent())
        if (object == barFrame)
        {
            window->selectMultiCommon(false);
            return;
        }
}

void CVoiceBarEventFilter::preStep(QObject* watched)
{
    MainEditorIEditorExtensions* window = mainWindowOf(target);
    // The same climb, but reaching the bar selects the voice's common part and not the mixing's.
    for (QObject* object = watched; window && barFrame && object; object = object->parent())
        if (object == barFrame)
        {
            window->selectVoicePart(false);
            return;
        }
}

// --- Libraries -----------------------------------------------------------------------------------------

CLibraryEventFilter::CLibraryEventFilter(R7QIMemAPI* api, QWidget* panel, QObject* parent)
    : CEventFilter(panel, parent), memApi(api)
{
    // The table is cut to 12 rows in the standalone host, which drops the VST preset and the blank
    // row before it.
    setMenuList(kLibraryRows, standalone(api) ? 12 : 14);
}

bool CLibraryEventFilter::isMaskMenu(QWidget*, int)
{
    return false;
}

bool CLibraryEventFilter::isCreateAction(QWidget*, int)
{
    return true;
}

void CLibraryEventFilter::createMenu(const QPoint& globalPos)
{
    // A menu that is already open stays as it is, and the selection under it does not move.
    if (isActivePopupWidget())
        return;
    // The entry under the pointer is selected before the menu is built, so that the mask tests and
    // the chosen action see that entry.
    if (auto* library = dynamic_cast<LibrarySuperClass*>(target))
        library->selectGlobalPos(globalPos);
    showMenu<LibrarySuperClass>(globalPos);
}

bool CWaveARPLibraryEventFilter::isCreateAction(QWidget*, int row)
{
    return isRow(row, kLibraryRows, LibAllOpen) || isRow(row, kLibraryRows, LibAllClose) ||
           isRow(row, kLibraryRows, LibCategory) || isRow(row, kLibraryRows, LibBank);
}

bool CWaveARPLibraryEventFilter::isMaskMenu(QWidget* widget, int row)
{
    // The view is a member of LibraryProgram, but only the wave and arpeggio panels get this
    // masking, hence the further casts.
    auto* library = dynamic_cast<LibraryProgram*>(widget);
    if (!library || (!dynamic_cast<LibraryWave*>(widget) && !dynamic_cast<LibraryArpeggio*>(widget)))
        return false;
    // The row of the view already showing is greyed: view 1 greys Category and view 2 greys Bank.
    return (isRow(row, kLibraryRows, LibCategory) && library->view == 1) ||
           (isRow(row, kLibraryRows, LibBank) && library->view == 2);
}

bool CVoiceLibraryEventFilter::isMaskMenu(QWidget* widget, int row)
{
    auto* library = dynamic_cast<LibraryVoice*>(widget);
    if (!library)
        return false;
    if (isRow(row, kLibraryRows, LibCategory))
        return library->view == 1;
    if (isRow(row, kLibraryRows, LibBank))
        return library->view == 2;
    if (isRow(row, kLibraryRows, LibCopy))
        return !library->canCopy();
    if (isRow(row, kLibraryRows, LibPaste))
        return !library->canPaste();
    // Asked by name, since not every panel has this test; a panel without it answers no and the
    // row is greyed.
    if (isRow(row, kLibraryRows, LibRename))
        return !askPanel(library, "canRenameAtMenu");
    if (isRow(row, kLibraryRows, LibSaveVstPreset))
        return !askPanel(library, "canSaveVSTPreset");
    // The remaining rows, such as clearing the favorites, stay enabled.
    return false;
}

bool CSimpleLibraryEventFilter::isCreateAction(QWidget*, int row)
{
    return isRow(row, kLibraryRows, LibAllOpen) || isRow(row, kLibraryRows, LibAllClose);
}

// --- Drum keys ------------------------------------------------------------------------------------------

CKeyboardEventFilter::CKeyboardEventFilter(QWidget* mainWindow, QObject* parent)
    : CEventFilter(mainWindow, parent)
{
    setMenuList(kKeyboardRows, 2);
}

bool CKeyboardEventFilter::isEqualMenu(int row, int column, int tableRow, int tableColumn) const
{
    return isTableCell(row, column, kKeyboardRows, 2, tableRow, tableColumn);
}

bool CKeyboardEventFilter::isCreateAction(QWidget*, int)
{
    return true;
}

bool CKeyboardEventFilter::isMaskMenu(QWidget* widget, int)
{
    MainEditorIEditorExtensions* window = mainWindowOf(widget);
    // Contrary to the main menu, a missing window greys the rows here. Both rows share one test,
    // made for the key at the menu position.
    return !window || !window->canDrumInitialize(menuPos);
}

void CKeyboardEventFilter::createMenu(const QPoint& globalPos)
{
    if (!target)
        return;
    showMenu<MainEditorIEditorExtensions>(globalPos);
}

// --- The context-menu key -------------------------------------------------------------------------------

CContextMenuKey::CContextMenuKey(QWidget* owner) : QObject(owner), window(owner)
{
    // Installed on the application, so that the menu key is seen whichever control has the focus.
    if (qApp)
        qApp->installEventFilter(this);
}

CContextMenuKey::~CContextMenuKey()
{
    // The application object may already be gone when this is destroyed during shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool CContextMenuKey::eventFilter(QObject* watched, QEvent* event)
{
    // The cast to a key event is valid only after the type test, so the order of the two matters.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Menu)
        return false;
    auto* control = qobject_cast<QWidget*>(watched);
    // An application filter also sees events for objects that are not widgets, and for other
    // windows. isAncestorOf accepts only children in the same window, so a separate dialog keeps
    // its own handling of the key.
    if (!control || !window || (control != window && !window->isAncestorOf(control)))
        return false;
    // The key reaches the focused control first; it goes no further, so no second menu comes of it.
    const QPoint local = control->rect().center();
    // A key press has no pointer position, so the request is placed at the middle of the control,
    // in both local and global coordinates.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, local, control->mapToGlobal(local),
                              static_cast<QKeyEvent*>(event)->modifiers());
    // Delivered before the call returns, which is why the event can live on the stack.
    QCoreApplication::sendEvent(control, &request);
    return true;
}
