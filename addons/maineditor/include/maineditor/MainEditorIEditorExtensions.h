#pragma once
// MainEditorIEditorExtensions: the main editor window, a 1014 x 655 frame that the component's user-interface
// server embeds in the host's view. It owns the mode and online panel, the six mixers (one shown at a time),
// the page frame with the tree-and-info panel and the page being edited, the keyboard panel, the library
// panels it makes on first use, and a watchdog thread. It moves between the mix-edit layout (a wide mixer,
// only the tree strip of the page frame at the right edge) and the part-edit layout (a narrow mixer, the page
// frame with the page) and slides a library panel in over the right part, animated on a 10 ms timer by an
// injectable clock, or at once (screenShift).
//
// Made by the main editor add-on's entry 1, post-initialised once with the memory API, shown and hidden with
// the host's view, saved and restored through a 92-byte private-data record, and deleted by the
// user-interface server. Everything runs on the GUI thread; the watchdog's time-out arrives there through a
// queued connection.

#include <QElapsedTimer>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

#include "maineditor/MainEditorHosts.h"
#include "memapi/AddOnInterface.h"
#include "memapi/IMemAPI.h"
#include "r7q/BulkTypes.h"

class CEditor;
class CSimpleNotifier;
class CTimerThread;
class CVPopup;
class IClientServices;
class Keyboard;
class LibraryArpeggio;
class LibraryMulti;
class LibrarySuperClass;
class LibraryVoice;
class LibraryWave;
class MixerADzNetL;
class MixerADzNetS;
class MixerPartL;
class MixerPartS;
class MixerVoiceL;
class MixerVoiceS;
class MainEditorInfoArea;
class ModeSync;
class QAction;
class QLabel;
class QMenu;
class CLabelDisplay;
class R7QIMemAPI;
class TMemProxy;
class TreeAndInfo;

// The view of a library panel kept while the panel is closed (1 category view, 2 bank view).
struct LibraryProgramKeepState
{
    std::int32_t view = 0;
};

class MainEditorIEditorExtensions : public QFrame,
                                    public IEditorExtensions,
                                    public MainEditorPageHost,
                                    public MainEditorInfoHost
{
    Q_OBJECT

public:
    // The screen areas; as a slide target 0 is the library area and 3 the part-edit layout.
    enum Area
    {
        AreaLibrary = 0,
        AreaMixer = 1,
        AreaTree = 2,
        AreaEdit = 3,
        AreaKeyboard = 4,
        AreaNone = 5
    };

    // The clock the slide reads: milliseconds since an arbitrary start. Tests install their own.
    using SlideClock = std::function<qint64()>;

    static constexpr int kWidth = 1014;
    static constexpr int kHeight = 655;
    static constexpr int kRecordSize = 92;

    // locked adds " [Locked]" to the title; addOn is answered by EX_module; the services are not owned. The
    // object name is not used; the flags are given to the frame.
    MainEditorIEditorExtensions(bool locked, IGenericEditorPluginInterface* addOn, IClientServices* services,
                                QWidget* parent, const char* name, Qt::WindowFlags flags);
    ~MainEditorIEditorExtensions() override;

    // IEditorExtensions.
    int ppd_save(QVariant* data) override;
    int ppd_load(const QVariant* data) override;
    int EX_postInitialize(IMemAPI* memApi) override;
    int EX_execute() override;
    int EX_module(IGenericEditorPluginInterface** addOn) override;
    virtual R7QIMemAPI* memapi() const;

    // Key input of a widget's subtree (null rectangle: the whole subtree; otherwise the controls lying under
    // the rectangle, given in the widget's coordinates) is swallowed (on) or let through again (off).
    void disableKeyEvent(QWidget* widget, bool on, const QRect& rect = QRect()) override;
    // Installs a filter on a widget and all its descendant widgets, children first.
    void eventFilterInstall(QWidget* widget, QObject* filter);
    bool checkCreateEditor();
    bool checkSystemResources();
    void installShortcut(const QString& keys, const char* slot);

    // The area a global point lies in.
    Area getArea(const QPoint& global) const;
    bool canSlideMixer() const;
    bool canSlideEdit() const;

    // Navigation state, read by the panels, the info area and the tests.
    int getSelectedEditArea() const { return selectedEditArea; }
    int getMixerTab() const { return mixerTab; }
    int getSelectedPart() const { return selectedPart; }
    int getSelectedADPart() const { return selectedADPart; }
    int getPartTabSelection() const { return partTabSelection; }
    int getAdTabSelection() const { return adTabSelection; }
    bool isPartEditLayout() const { return partEditLayout; }
    bool isLibraryOpen() const { return libraryOpen; }
    bool isSliding() const { return slideTimer != 0; }
    bool isWatchdogStarted() const { return timerThreadStarted; }
    bool isVoiceMode() const { return voiceMode; }
    int getCopyFocus() const { return copyFocus; }
    void setCopyFocus(int focus) { copyFocus = focus; }
    int getCompareKind() const { return compareKind; }
    int currentCompareKind() const override { return compareKind; }

    // MainEditorInfoHost.
    QWidget* infoWindow() override { return this; }
    CLabelDisplay* infoLabel() const override;
    int infoSelectedPart() const override { return selectedPart; }
    bool infoVoiceMode() const override { return voiceMode; }
    IClientServices* infoClientServices() const override { return clientServices; }
    void enablePanelUpdates() override;
    // The info area and message surfaces.
    MainEditorInfoArea* getInfoArea() const { return infoArea; }
    bool isMultiCompare() const { return multiCompare; }
    bool isVoiceCompare() const { return voiceCompare; }
    bool getLayoutHold() const { return layoutHold; }
    void setLayoutHold(bool hold) { layoutHold = hold; }
    bool getKeepLibraryOnSelect() const { return keepLibraryOnSelect; }
    void setKeepLibraryOnSelect(bool keep) { keepLibraryOnSelect = keep; }
    CEditor* getCurrentPage() const;
    LibrarySuperClass* getCurrentLibrary() const;

    // The child panels.
    ModeSync* modeSyncPanel() const;
    MixerPartS* partMixerS() const;
    MixerPartL* partMixerL() const;
    MixerVoiceS* voiceMixerS() const;
    MixerVoiceL* voiceMixerL() const;
    MixerADzNetS* adMixerS() const;
    MixerADzNetL* adMixerL() const;
    QFrame* getPageFrame() const;
    TreeAndInfo* getTreeAndInfo() const;
    Keyboard* getKeyboard() const;
    LibraryVoice* getVoiceLibrary() const;
    LibraryArpeggio* getArpeggioLibrary() const;
    LibraryWave* getWaveLibrary() const;
    LibraryMulti* getMultiLibrary() const;

    // Makes a library panel (0 voice, 1 arpeggio, 2 wave, 3 multi) as a child of the window; null when it
    // cannot be made. The default makes the panel classes.
    using LibraryFactory = std::function<LibrarySuperClass*(int kind, MainEditorIEditorExtensions* window)>;
    void setLibraryFactory(LibraryFactory factory);

    // The info text registered for the edit-mode switch.
    const QString& switchInfoText() const { return slideSwitchInfo; }

    // The slide's clock (null: a steady clock of the process).
    void setSlideClock(SlideClock clock);
    // One slide step, as the 10 ms timer runs it; tests call it with their clock set.
    void slideStep();

    // The look of a running compare (kind 0 mixing, 1 voice): the panels lay their compare masks over
    // themselves and the idle info text names the compare; off takes both away. The compare commands call it.
    Q_INVOKABLE void showCompare(int kind, bool on);

    // The edit commands' tests (see EditCommands.cpp): whether a command may run now. The position forms take
    // a global point and are asked by the right-click menus, the copy test before the paste test; the copy
    // tests may move copyFocus to the area they answer for.
    bool canFile() const;
    bool canEdit() const;
    bool canBulk() const;
    bool canUndo() const;
    bool canRedo() const;
    bool canCopy();
    bool canCopy(const QPoint& global);
    bool canPaste();
    bool canPaste(const QPoint& global);
    bool canMultiInitialize() const;
    bool canVoiceInitialize() const;
    bool canGlobalStore() const;
    bool canMultiStore() const;
    bool canVoiceStore() const;
    bool canMultiCompare() const;
    bool canVoiceCompare() const;
    bool isOnline() const;
    bool isDrumVoice() const { return drumVoice; }

    // The host's menus by name (translated in the context "mainEditorAddOn") and position, separators
    // counted: enables or disables an entry (enabling also enables the menu itself) or a whole menu
    // recursively; nothing without client services or when the menu or entry is not there.
    void menuEnableChange(const QString& menuName, bool enable);
    void menuEnableChange(const QString& menuName, int position, bool enable);
    void menuEnableChange(const QMenu* menu, bool enable);
    QAction* getMenuAction(const QString& menuName, int position) const;

    // The labels of an effect-type pop-up: "category:type" for every type value of the pop-up's effect
    // block, joined by ";", the categories "Trem&Rotary", "Distortion" and "Compressor" in their short forms.
    // part is the channel of every request. Nothing when the pop-up or the memory API is null.
    static void setEffectCategoryTypeList(CVPopup* popup, R7QIMemAPI* memApi, int part);

    // Element on/off of element 1-8 of the selected part's voice; other numbers do nothing.
    void elementOnOff(int element);

public slots:
    // Edit commands. Each tests its own rule again first; a failed rule is silent.
    void updateMenuEnable(bool immed = false);
    bool canDrumInitialize(const QPoint& global);
    void performUndoRedo(bool undo, const QList<IMemAPI::TSingleBaseAddress>& changes);
    void doUndo();
    void doRedo();
    void doMultiInitialize();
    void doVoiceInitialize();
    void doGlobalStore();
    void doMultiStore();
    void doVoiceStore();
    void doDrumInitializekey();
    void doDrumInitializeKeyWithWav();
    void muteAll();
    void soloChange(int part, bool on);
    void selectVoice(int part, int bank, int number);
    void element1OnOff() { elementOnOff(1); }
    void element2OnOff() { elementOnOff(2); }
    void element3OnOff() { elementOnOff(3); }
    void element4OnOff() { elementOnOff(4); }
    void element5OnOff() { elementOnOff(5); }
    void element6OnOff() { elementOnOff(6); }
    void element7OnOff() { elementOnOff(7); }
    void element8OnOff() { elementOnOff(8); }
    void allNoteOff();
    void cancel();
    // On: the note-ons the instrument sends light the note lamps; off: only note-offs are taken.
    void setNoteMonitor(bool enable);
    // Redo from the second key of redo (the menu shows the first): runs the Edit menu's Redo entry while it
    // is enabled, nothing while the menu bar is locked.
    void redoKey();
    // Delete and Ctrl+Delete: the Edit menu's voice and mixing initialise entries, as Backspace and
    // Ctrl+Backspace run them (shown "Del (BS)"), while the entry is shown and enabled and the bar unlocked.
    void deleteKey();
    void ctrlDeleteKey();

public slots:
    // Commands of the "&Edit" menu that the add-on runs on the window; Copy and Paste are also the
    // right-click menus' entries, which reach them by their slot names.
    virtual void doCopy();
    virtual void doPaste();
    virtual void doMultiCompare();
    virtual void doVoiceCompare();
    virtual void doMIDIReset();

public:
    // Compares, the batch and paint guards, the overlays that lock the editor while the instrument is busy,
    // the synchronisation display and the note lamps (CompareAndLock.cpp).
    class LateSynchronizer
    {
    public:
        // wait raises the bulk-wait overlay at once; MIDI output stops until the guard ends. Online and not
        // aborted, the end sends the solo and mute settings and the edit buffer as a bulk, the overlay up
        // until the memory API's "bulkEnd"; otherwise the end only lowers the overlay.
        LateSynchronizer(MainEditorIEditorExtensions* window, bool wait);
        ~LateSynchronizer();
        LateSynchronizer(const LateSynchronizer&) = delete;
        LateSynchronizer& operator=(const LateSynchronizer&) = delete;
        void abort() { active = false; }

    private:
        MainEditorIEditorExtensions* window;
        R7QIMemAPI* api;
        bool active = true;
    };
    class LateUpdater
    {
    public:
        explicit LateUpdater(MainEditorIEditorExtensions* window);
        ~LateUpdater();
        LateUpdater(const LateUpdater&) = delete;
        LateUpdater& operator=(const LateUpdater&) = delete;

    private:
        MainEditorIEditorExtensions* window;
    };
    // A single-shot timer: calls the function after msec on the GUI thread. Tests install their own.
    using SingleShot = std::function<void(int msec, QObject* context, std::function<void()> call)>;
    void setSingleShot(SingleShot shot);
    static void noteOnCallBack(QObject* receiver, int channel, int note, int velocity);
    static void noteOffCallBack(QObject* receiver, int channel, int note, int velocity);
    bool isLockOverlay() const { return lockOverlay; }
    bool isJobOverlay() const { return jobOverlay; }
    bool isBulkWait() const { return bulkWait; }
    bool isSyncWait() const { return syncWait; }
    int getComparePart() const { return comparePart; }
    int getUpdateNesting() const { return updateNesting; }
    QLabel* getLockLabel() const { return lockLabel; }
    QLabel* getJobLabel() const { return jobLabel; }
    QLabel* getWaitLabel() const { return waitLabel; }
    QLabel* getSyncLabel() const { return syncLabel; }

public slots:
    void selfCompare(bool on);
    void selfAudition(bool on);
    void selfJob(bool on);
    void selfLock(bool on);
    void cancelCompare();
    void cancelLibrary();
    void abortVoiceCompare();
    void waitBulk(bool on = false, bool changeSyncReadyFlag = true);
    void translucentScreenSync();
    void waitSync(bool on = false);
    void progressSync(int percent);
    void errorSync(Bulk::Error error);
    void completeSync(int percent);
    void modeChanging(bool on);
    void updateVoiceType();
    void updateOnline();
    // Called on the receive thread: the lamps are drawn on the GUI thread, in the order the notes came.
    void noteOnReceive(int channel, int note, int velocity);
    void noteOffReceive(int channel, int note, int velocity);

private:
    enum OverlayKind
    {
        OverlayLock,
        OverlayJob,
        OverlayBulk
    };
    void overlaySwitch(OverlayKind kind, bool on, bool changeSyncReadyFlag);
    void abortEdit();
    // The hide event: both instrument states cleared, the lock, job, bulk and sync overlays down.
    void endOverlaysOnHide();
    void compareToggle(bool multi);
    void comparePanels(bool multi, bool on);
    void showIdleCompareText(const QString& text);
    void setCompareCheck(int position, bool on);
    // The Edit menu of the mode: the mixing entries (initialise, store, compare) hidden in voice mode, the
    // voice-initialise entry labelled for the mode.
    void updateModeMenus();
    QPixmap syncPixmap(bool image) const;
    void drawSyncFrame(QPixmap& pixmap, const QColor& frame, const QColor& text, const QString& label) const;
    void disconnectSync();
    void runSingleShot(int msec, std::function<void()> call);
    void noteOnGui(int channel, int note);
    void noteOffGui(int channel, int note, int velocity);

    int comparePart = 0;
    bool lockOverlay = false;
    bool jobOverlay = false;
    bool bulkWait = false;
    // Whether the raised wait overlay took the memory API's sync token, which it gives back when it is
    // lowered (or, when the window goes first, at the end of the bulk).
    bool bulkWaitHoldsSync = false;
    bool syncWait = false;
    bool syncConnected = false;
    QPointer<QLabel> lockLabel;
    QPointer<QLabel> jobLabel;
    QPointer<QLabel> waitLabel;
    QPointer<QLabel> syncLabel;
    QPointer<QWidget> savedFocus[3];
    QList<QPointer<QAction>> disabledActions[3];
    // Written and read on the GUI thread only: the receive thread posts every note there first.
    int voiceNoteState = -1;
    SingleShot singleShot;

public:
public slots:
    void refresh();

    // Navigation.
    void selectPartTab(bool force = false);
    void selectADzNetTab(bool force = false);
    void selectMultiCommon(bool force = false);
    void selectMultiPart(int part, bool force = false, bool silent = false);
    void selectVoicePart(bool force = false);
    void selectADzNet(int part, bool force = false);
    void partUp();
    void partDown();
    void setFocusBarSelect();
    void updateSelectPart(bool checkSubWindow = true);
    void screenSlide(bool open = true, int target = AreaEdit);
    void screenShift(bool open = true, int target = AreaEdit);
    void edit(CEditor* page);
    void voiceLibrary();
    void arpeggioLibrary(int sf);
    void waveLibrary(int element);
    void multiLibrary();

    // Layout keys.
    void editMode();
    void mixerMode();

    // The info area, messages and window title (see MainEditorInfoArea).
    void showInfoParam(TMemProxy* proxy);
    void hideInfo();
    void updateInfo(bool updateParam);
    void updateInfo();
    void setInfoHideMessage(const QString& message);
    void appendInfoMessageList(TMemProxy* proxy, const QString& text);
    void removeInfoMessageList(TMemProxy* proxy);
    void initialError(int msec, const QString& message);
    void initialErrorAbort();
    void updateWindowTitle(const QString& filePath);

    // The mode: reads the editor's mode parameter (0 voice mode, 5 multi mode).
    void updateMode();

    // Swallows key input of every widget it watches, and right clicks on the start-up error overlay.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The edit commands' helpers (EditCommands.cpp).
    void flashPartRow(int part);
    void activateEditEntry(int position);
    // The key of an Edit entry: runs it when it is shown and enabled and the menu bar is not locked.
    void editEntryKey(int position);
    void pushUndoRecords(const QList<IMemAPI::TSingleBaseAddress>& addresses);
    int readParam(short element, short param, short channel) const;
    void writeParam(short element, short param, short channel, int value);
    bool partAreaSelected() const;
    bool partSelectionActive() const;

    void layoutMixers();
    QWidget* narrowMixer() const;
    QWidget* wideMixer() const;
    void writeEditorState(int param, int value);
    void writeCurrentSelectPart(int part);
    void selectionEnding();
    void restartMenuEnableTimer();
    void closeLibraryExternally(bool keepVoiceLibrary);
    void storeLibraryView(LibrarySuperClass* library);
    void clearLibraryMarker(LibrarySuperClass* library);
    void showCurrentPage(bool show);
    void finishSlide();
    void setSwitchInfo(bool opening);
    qint64 slideNow() const;
    bool openLibraryPreconditions(bool needPart) const;
    // The library panel of kind (0 voice, 1 arpeggio, 2 wave, 3 multi), made, placed and bound when it does
    // not exist yet (made then true); null, after the warning box, when it cannot be made.
    LibrarySuperClass* libraryPanel(int kind, bool& made);
    void slideLibraryIn(LibrarySuperClass* panel);
    void retargetVoiceNotifiers(int part);
    void incUpdatesEnabled();
    void decUpdatesEnabled();
    bool hasSlot(const char* slot) const;
    // The info area (composed texts, start-up errors); wired when it lands.
    void infoUpdate(bool updateParam);
    void infoHide();

    IClientServices* clientServices = nullptr;
    R7QIMemAPI* memAPI = nullptr;
    // The memory API's QObject, which goes with it: whether memAPI still lives.
    QPointer<QObject> memApiObject;
    IGenericEditorPluginInterface* addOn = nullptr;
    bool locked = false;

    int selectedEditArea = 3;
    int partTabSelection = 1;
    int adTabSelection = 2;
    int mixerTab = 1;
    int selectedPart = 0;
    int selectedADPart = 0;

    CSimpleNotifier* modeNotifier = nullptr;
    CSimpleNotifier* voiceTypeNotifier = nullptr;
    CSimpleNotifier* bankMsbNotifier = nullptr;
    CSimpleNotifier* bankLsbNotifier = nullptr;
    LibraryProgramKeepState voiceLibraryState;
    LibraryProgramKeepState arpeggioLibraryState;
    LibraryProgramKeepState waveLibraryState;
    int copyFocus = 5;

    QPointer<ModeSync> modeSync;
    QPointer<MixerPartS> mixerPartS;
    QPointer<MixerPartL> mixerPartL;
    QPointer<MixerVoiceS> mixerVoiceS;
    QPointer<MixerVoiceL> mixerVoiceL;
    QPointer<MixerADzNetS> mixerADzNetS;
    QPointer<MixerADzNetL> mixerADzNetL;
    QPointer<QFrame> pageFrame;
    QPointer<TreeAndInfo> treeAndInfo;
    QPointer<Keyboard> keyboard;

    QPointer<QWidget> slidingMixer;
    QPointer<CEditor> currentPage;
    QPointer<LibrarySuperClass> currentLibrary;
    QPointer<LibraryVoice> voiceLibraryPanel;
    QPointer<LibraryArpeggio> arpeggioLibraryPanel;
    QPointer<LibraryWave> waveLibraryPanel;
    QPointer<LibraryMulti> multiLibraryPanel;

    QObject* mainEventFilter = nullptr;
    QObject* voiceLibraryFilter = nullptr;
    QObject* arpeggioLibraryFilter = nullptr;
    QObject* waveLibraryFilter = nullptr;
    QObject* multiLibraryFilter = nullptr;
    CTimerThread* timerThread = nullptr;
    bool timerThreadStarted = false;
    QLabel* flashLabel = nullptr;
    MainEditorInfoArea* infoArea = nullptr;

    int menuEnableTimer = 0;
    int flashTimer = 0;

    // Compare, lock and mode state (the compares and overlays come with the edit commands).
    int compareKind = 2;
    bool voiceMode = false;
    bool drumVoice = false;
    bool multiCompare = false;
    bool voiceCompare = false;
    bool selfCompareOn = false;
    bool selfAuditionOn = false;
    int channelNoteState[16];
    int keyNoteState[88];
    int updateNesting = 0;

    // Navigation and slide.
    bool partEditLayout = false;
    bool libraryOpen = false;
    bool slideOpening = false;
    bool pendingLibraryClose = false;
    bool layoutHold = false;
    bool keepLibraryOnSelect = false;
    int voiceLibraryPart = 0;
    int slideTimer = 0;
    qint64 slideStart = 0;
    bool slideClockStarted = false;
    SlideClock slideClock;
    int slideFrom = 0;
    int slideTo = 0;
    int slideArea = 0;
    LibraryFactory libraryFactory;
    QString slideSwitchInfo;
};
