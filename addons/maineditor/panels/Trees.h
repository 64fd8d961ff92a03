#pragma once
// The three page trees of the centre panel (global settings and multi common, the current part, the
// audio-input part). Each tree is a 203 x 419 panel with a tab and page buttons; it keeps its selection in
// its own KeepState record (16, 28 and 4 bytes, inside the panel's record and so inside the window's private
// record), follows the panel's selection (selected), the window's compare and voice or multi mode, and the
// part it is bound to. A page button chooses its page: the copy focus moves to the centre panel and the
// window slides to the part-edit layout. Each tree makes the three right-click filters: the tree filter on
// itself, the button filter on each tab and page button, and the page filter kept for its pages. GUI thread
// only.

#include <QColor>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "maineditor/Editor.h"
#include "panels/PageClipboard.h"
#include "ui_TreePart.h"
#include "widgets/BgFrame.h"

class CEditEventFilter;
class CExpress;
class CRadioButton;
class QAbstractButton;
class CSimpleNotifier;
class CTreeOtherEventFilter;
class CTreeRadioEventFilter;
class MainEditorIEditorExtensions;
class QLabel;
class QMimeData;
class QPushButton;
class R7QIMemAPI;
namespace NS_Widgets
{
class CWidgetTimer;
}

class CPageTree : public CBgFrame
{
    Q_OBJECT

public:
    CPageTree(QWidget* parent, MainEditorIEditorExtensions* window, const QString& name,
              const QStringList& pages);
    ~CPageTree() override;

    void initialize(R7QIMemAPI* memApi) { m_memApi = memApi; }
    void refresh() {}

    // The tab button, then the page buttons.
    const QList<QPushButton*>& selectionButtons() const { return m_buttons; }
    // The page button chosen last (-1 none).
    int selectedPage() const { return m_page; }
    bool isSelected() const { return m_selected; }
    bool isCompareMode() const { return m_compare; }
    bool isVoiceMode() const { return m_voiceMode; }
    CEditEventFilter* editFilter() const { return m_editFilter; }

public slots:
    // Shows (true) or hides the tree.
    virtual void selected(bool on = true);
    virtual void compareMode(bool on);
    virtual void voiceMode(bool on);

protected:
    // A tree built on its own form: only the three right-click filters, the tree filter installed on the
    // tree.
    CPageTree(QWidget* parent, MainEditorIEditorExtensions* window);
    CTreeOtherEventFilter* otherFilter() const { return m_otherFilter; }
    CTreeRadioEventFilter* radioFilter() const { return m_radioFilter; }
    // The notifiers of the file, global and multi edit flags on the memory API, each calling the tree's
    // updateEditFlag() slot.
    void watchEditFlags(R7QIMemAPI* memApi);
    // The page's file, global and multi edit flags as the notifiers say (the multi flag hidden in voice
    // mode); nothing without a page or before watchEditFlags.
    void showEditFlags(CEditor* page) const;

    virtual void pageChosen(int page);

    MainEditorIEditorExtensions* m_window = nullptr;
    R7QIMemAPI* m_memApi = nullptr;

private:
    QList<QPushButton*> m_buttons;
    CEditEventFilter* m_editFilter = nullptr;
    CTreeOtherEventFilter* m_otherFilter = nullptr;
    CTreeRadioEventFilter* m_radioFilter = nullptr;
    CSimpleNotifier* m_editFlagAll = nullptr;
    CSimpleNotifier* m_editFlagGlobal = nullptr;
    CSimpleNotifier* m_editFlagMulti = nullptr;
    int m_page = -1;
    bool m_selected = false;
    bool m_compare = false;
    bool m_voiceMode = false;
};

// The part tree: the page selector of the current part, built on its form. The left column holds the tabs
// (part common; the eight element tabs or, for a drum voice, the drum-key tab; all elements), the right one
// the page buttons (five part-common pages, four element pages, two of them with a pair of sub-pages). A tab
// and a button make one of twelve pages the window's page, bound to the part (and element, or selected drum
// key) through the memory API; a connector line joins the chosen tab to the chosen button. The tree follows
// the part's voice type (normal or drum layout), freezes while a voice change is under way, shows the current
// page's edit flags, masks the element switches during a compare, names the selected drum key, lets the
// arrow keys walk between its columns and keeps its selection in its KeepState record. GUI thread only.
class TreePart : public CBgFrame
{
    Q_OBJECT

public:
    enum Group
    {
        GroupPartCommon,
        GroupElement,
        GroupElementAll,
        GroupNone
    };
    enum PartCommonEditor
    {
        PartCommonGeneralEditor,
        PartCommonArpeggiatorEditor,
        PartCommonControlSetEditor,
        PartCommonLFOEditor,
        PartCommonEffectEditor,
        PartCommonNone
    };
    enum ElementEditor
    {
        ElementOscillatorPitchEditor,
        ElementFilterEditor,
        ElementAmplitudeEditor,
        ElementLFOEQEditor,
        ElementNone
    };
    enum FilterEditor
    {
        FilterTypeFEGEditor,
        FilterScaleEditor,
        FilterNone
    };
    enum AmplitudeEditor
    {
        AmplitudeLevelPanAEGEditor,
        AmplitudeScaleEditor,
        AmplitudeNone
    };
    // The tree's pages.
    enum Page
    {
        PageGeneral,
        PageArpeggiator,
        PageControlSet,
        PageLFO,
        PageEffect,
        PageOscillatorPitch,
        PageFilterTypeFEG,
        PageFilterScale,
        PageAmplitudeLevelPanAEG,
        PageAmplitudeScale,
        PageLFOEQ,
        PageElementAll,
        PageCount
    };
    // The tree's buttons by what they choose (button() maps each to the form's button of the current layout).
    enum Button
    {
        ButtonGeneral,
        ButtonArpeggiator,
        ButtonControlSet,
        ButtonLFO,
        ButtonEffect,
        ButtonElement,
        ButtonOscillatorPitch,
        ButtonFilterTypeFEG,
        ButtonFilterScale,
        ButtonAmplitudeLevelPanAEG,
        ButtonAmplitudeScale,
        ButtonLFOEQ,
        ButtonElementAll,
        ButtonCount
    };
    // What a copy takes: the whole part common, the part-common page, the whole element, the element page,
    // all elements, nothing.
    enum CopyScope
    {
        CopyPartCommon,
        CopyPartCommonPage,
        CopyElement,
        CopyElementPage,
        CopyElementAll,
        CopyNothing
    };

    // The active group, the page last chosen in the part-common group and the element group, the filter and
    // amplitude sub-pages, the element (0-7) and the effect block of the part-common effect page.
    struct KeepState
    {
        std::int32_t group = GroupNone;
        std::int32_t partCommonEditor = PartCommonNone;
        std::int32_t elementEditor = ElementNone;
        std::int32_t filterEditor = FilterNone;
        std::int32_t amplitudeEditor = AmplitudeNone;
        std::int32_t element = 0;
        std::int32_t effectSelect = 0;
    };
    static_assert(sizeof(KeepState) == 28);

    static const QColor DrumKeySelectColor;

    TreePart(QWidget* parent, MainEditorIEditorExtensions* mainEditor);
    ~TreePart() override;

    void initialize(R7QIMemAPI* memApi);
    // Calls refresh of every page that exists.
    void refresh();
    void saveState(KeepState& state) const;
    // Checks the buttons of each value that is in range and valid for the voice type (a value out of range,
    // or all elements for a drum voice, is skipped), then chooses the page again while the tree is shown.
    void loadState(const KeepState& state);

    // Binds a page to the tree's part (and element: the selected drum key for a drum voice); without force
    // only when its recorded binding differs. Nothing without the memory API.
    void assignPartEditor(CPartEditor* page, bool force);
    void assignElementEditor(CElementEditor* page, bool force);

    const Ui::TreePart& form() const { return ui; }
    int part() const { return m_part; }
    bool isDrumVoice() const { return m_drum; }
    bool isFrozen() const { return m_frozen; }
    bool isSelected() const { return m_selected; }
    bool isCompareMode() const { return m_compare; }
    bool isVoiceMode() const { return m_voiceMode; }
    bool arpeggioLibraryMarker() const { return m_arpeggioMarker; }
    // The element whose wave library marker is shown, -1 none.
    int waveLibraryMarker() const { return m_waveMarker; }
    CEditor* currentEditor() const { return m_current; }
    CEditor* page(Page which) const { return m_pages[which]; }
    QAbstractButton* button(Button which) const;
    QAbstractButton* elementTab(int element) const;
    // The ends of the link line in tree coordinates ((0, 0) both: no line).
    QPoint linkStart() const { return m_linkFrom; }
    QPoint linkEnd() const { return m_linkTo; }
    // The picture the link line is drawn on (the tree's size), the compare masks, the flash.
    CExpress* linkOverlay() const { return m_linkOverlay; }
    QLabel* normalCompareMask() const { return m_normalCompareMask; }
    QLabel* drumCompareMask() const { return m_drumCompareMask; }
    // The image file a tree button, label or frame shows now (under ":/img/center/").
    QString imageName(QObject* widget) const { return m_imageNames.value(widget); }

    // Page copy and paste (TreePartCopyPaste.cpp). What is copied follows the copy scope: 0 the whole part
    // common, 1 the part-common page, 2 the whole element (or drum key), 3 the element page, 4 all elements,
    // 5 nothing. Values are keyed by the widgets' named addresses with "FE" and "FC" unresolved, so a copy
    // applies to any part and element; a paste writes under the batch guard (no MIDI per value, one bulk at
    // the end while online) and empties the undo history. Pages never opened are made for the one call.
    int copyScope() const { return m_copyScope; }
    bool canCopy() const;
    bool canPaste() const;
    void doCopy();
    void doPaste();
    // The data holds a payload under the type whose voice type fits the current part's.
    bool isEnableMimeData(const QMimeData* data, const char* type) const;
    // The payload of the list under the type, with the current mode and the part's voice type; null when
    // the list yields no entry. The caller owns it.
    QMimeData* createMimeData(const PageClipboard::ParameterList& list, const char* type) const;
    PageClipboard::ParameterList parseMimeData(const QMimeData* data, const char* type,
                                               bool* modeDiffers) const;
    // Collects the values of the object's bound "F" widgets (graph editors left out, the first widget of a
    // key wins), or writes the list's values through them.
    void getParameterList(QObject* object, PageClipboard::ParameterList& list,
                          const QList<QString>& exclude) const;
    void setParameterList(QObject* object, const PageClipboard::ParameterList& list,
                          const QList<QString>& exclude) const;
    // A one-pixel frame over the widget (or the valid rectangle of it) for 500 ms; a second flash moves it.
    void flashWidget(QWidget* widget, const QRect& rect);
    QLabel* flashLabel() const { return m_flashLabel; }
    bool isFlashing() const;

public slots:
    // Shows (true) or hides the tree; showing it selects the checked group again.
    void selected(bool on = true);
    void compareMode(bool on);
    void voiceMode(bool on);
    void setPart(int part);
    void arpeggioLibraryOpen(bool open);
    void waveLibraryOpen(bool open, int element = -1);

    void partCommonSelected(bool on = true);
    void partElementSelected(bool on = true);
    void partElementFilterSelected(bool on = true);
    void partElementAmplitudeSelected(bool on = true);
    void partElementAllSelected(bool on = true);
    void partCommonSelectClicked(bool on = true);
    void partCommonEditorClicked(bool on = true);
    void partElementSelectClicked(bool on = true);
    void partElementEditorClicked(bool on = true);
    void partElementFilterClicked(bool on = true);
    void partElementAmplitudeClicked(bool on = true);
    void partElementAllClicked(bool on = true);
    void assignRelease(QObject* pObject);
    void clickDrumKey();
    void toggleDrumKey(bool on);
    // Follows the part's voice type; while a voice change is under way the tree is frozen.
    void updateVoiceChange(bool force = false);
    void updateEditFlag();
    void updateDrumKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void editorSelected(PartCommonEditor editor);
    void editorSelected(ElementEditor editor);
    void editorSelected(FilterEditor editor);
    void editorSelected(AmplitudeEditor editor);
    void editorSelected(Group group);
    // After a page choice, changed or not: edit flags, the voice type, the page handed to the window.
    void showCurrent();
    CEditor* createPage(Page which);
    void initializeEditor(CEditor* page);
    void setEditorPartElement();
    void link(QWidget* from, QWidget* to);
    int getSelectedElement(CRadioButton** tab) const;
    void buttonStateChange(QAbstractButton* button, bool on, bool visible);
    void labelStateChange(CExpress* label, bool on, bool checked);
    void frameStateChange(CBgFrame* frame, bool on, bool checked);
    void updateCompareMask();
    void saveEffectSelect();
    // The group of the checked tab chosen again (showing the tree, or after a voice type change).
    void reselect();
    void suspendCurrent();
    void layOut();
    bool handleKey(QObject* watched, int key);
    // The element the element pages are bound to: the selected drum key for a drum voice.
    int boundElement() const;
    // Copy and paste helpers (TreePartCopyPaste.cpp).
    void bindForCopy(CEditor* page);
    template <class P> void collectPage(Page which, PageClipboard::ParameterList& list);
    template <class P> void applyPage(Page which, const PageClipboard::ParameterList& list, bool modeDiffers);
    // Collects (apply false) or applies each page of the selection's row, in the row's order.
    void visitCopyPages(PageClipboard::ParameterList& list, bool apply, bool modeDiffers);
    QWidget* flashTarget(QRect& rect) const;

    Ui::TreePart ui;
    MainEditorIEditorExtensions* m_window = nullptr;
    R7QIMemAPI* m_memApi = nullptr;
    KeepState m_state;
    NS_Widgets::CWidgetTimer* m_flashTimer = nullptr;
    QPointer<CEditor> m_pages[PageCount];
    QPointer<CEditor> m_current;
    QPointer<CEditor> m_suspended;
    CRadioButton* m_currentElementButton = nullptr;
    QHash<QObject*, int> m_assignedPart;
    QHash<QObject*, int> m_assignedElement;
    QHash<QObject*, QString> m_imageNames;
    QHash<QObject*, bool> m_imageStates;
    QLabel* m_normalCompareMask = nullptr;
    QLabel* m_drumCompareMask = nullptr;
    QPointer<CExpress> m_linkOverlay;
    QPointer<QLabel> m_flashLabel;
    QPoint m_linkFrom;
    QPoint m_linkTo;
    QSize m_drumSwitchCell;
    CSimpleNotifier* m_selectElementNotifier = nullptr;
    CSimpleNotifier* m_editFlagAllNotifier = nullptr;
    CSimpleNotifier* m_editFlagGlobalNotifier = nullptr;
    CSimpleNotifier* m_editFlagMultiNotifier = nullptr;
    CSimpleNotifier* m_editFlagVoiceNotifier = nullptr;
    CSimpleNotifier* m_voiceChangeNotifier = nullptr;
    CEditEventFilter* m_editFilter = nullptr;
    CTreeOtherEventFilter* m_otherFilter = nullptr;
    CTreeRadioEventFilter* m_radioFilter = nullptr;
    int m_part = 0;
    int m_copyScope = CopyNothing;
    int m_flashTimerId = 0;
    bool m_selected = false;
    bool m_compare = false;
    bool m_voiceMode = false;
    bool m_drum = false;
    bool m_settingPart = false;
    bool m_frozen = false;
    bool m_arpeggioMarker = false;
    int m_waveMarker = -1;
};

// The two trees built on their own forms.
#include "panels/TreeADzNet.h"
#include "panels/TreeMultiCommon.h"
