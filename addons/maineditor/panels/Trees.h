#pragma once
// The three page trees of the centre panel (global settings and multi common, the current part, the
// audio-input part). Each tree is a 203 x 419 panel with a tab and page buttons; it keeps its selection in
// its own KeepState record (16, 28 and 4 bytes, inside the panel's record and so inside the window's private
// record), follows the panel's selection (selected), the window's compare and voice or multi mode, and the
// part it is bound to. A page button chooses its page: the copy focus moves to the centre panel and the
// window slides to the part-edit layout. Each tree makes the three right-click filters: the tree filter on
// itself, the button filter on each tab and page button, and the page filter kept for its pages. GUI thread
// only.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "maineditor/Editor.h"
#include "panels/PageClipboard.h"
#include "widgets/BgFrame.h"

class CEditEventFilter;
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

    virtual void pageChosen(int page);

    MainEditorIEditorExtensions* m_window = nullptr;
    R7QIMemAPI* m_memApi = nullptr;

private:
    QList<QPushButton*> m_buttons;
    CEditEventFilter* m_editFilter = nullptr;
    CTreeOtherEventFilter* m_otherFilter = nullptr;
    CTreeRadioEventFilter* m_radioFilter = nullptr;
    int m_page = -1;
    bool m_selected = false;
    bool m_compare = false;
    bool m_voiceMode = false;
};

class TreePart : public CPageTree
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
    // The tree's pages; a page whose class is not in this build stays null and its button shows nothing.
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
    // The buttons after the part-common tab, in selectionButtons() order (index + 1).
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

    TreePart(QWidget* parent, MainEditorIEditorExtensions* window);
    ~TreePart() override;

    void initialize(R7QIMemAPI* memApi);
    void refresh();
    void saveState(KeepState& state) const { state = m_state; }
    // Takes each value that lies in its range (a value out of range keeps the current one; a drum voice keeps
    // its group when asked for all elements), then chooses the page again while the tree is shown.
    void loadState(const KeepState& state);

    // The part the tree is bound to (-1 before the first setPart).
    int part() const { return m_part; }
    bool isDrumVoice() const { return m_drum; }
    bool isFrozen() const { return m_frozen; }
    bool arpeggioLibraryMarker() const { return m_arpeggioMarker; }
    // The element whose wave library marker is shown, -1 none.
    int waveLibraryMarker() const { return m_waveMarker; }
    CEditor* currentEditor() const { return m_current; }
    CEditor* page(Page which) const { return m_pages[which]; }
    QPushButton* button(Button which) const { return selectionButtons().at(which + 1); }
    QPushButton* elementTab(int element) const { return m_elementTabs.at(element); }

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
    void selected(bool on = true) override;
    void compareMode(bool on) override;
    void setPart(int part);
    void arpeggioLibraryOpen(bool open) { m_arpeggioMarker = open; }
    void waveLibraryOpen(bool open, int element = -1) { m_waveMarker = open ? element : -1; }
    // Follows the part's voice type; while a voice change is under way the tree is frozen.
    void updateVoiceChange(bool force = false);
    void updateDrumKey();

protected:
    void pageChosen(int page) override;

private:
    void tabChosen();
    void elementChosen(int element);
    // Chooses the page of the state's group and editors, creating it first; hands it to the window.
    void choosePage();
    CEditor* createPage(Page which);
    void bindCurrent();
    // The element the element pages are bound to: the selected drum key for a drum voice.
    int boundElement() const;
    void layOut();
    // Copy and paste helpers (TreePartCopyPaste.cpp).
    void bindForCopy(CEditor* page);
    template <class P> void collectPage(Page which, PageClipboard::ParameterList& list);
    template <class P> void applyPage(Page which, const PageClipboard::ParameterList& list, bool modeDiffers);
    // Collects (apply false) or applies each page of the selection's row, in the row's order.
    void visitCopyPages(PageClipboard::ParameterList& list, bool apply, bool modeDiffers);
    QWidget* flashTarget(QRect& rect) const;

    KeepState m_state;
    int m_copyScope = 5;
    QPointer<QLabel> m_flashLabel;
    NS_Widgets::CWidgetTimer* m_flashTimer = nullptr;
    QList<QPushButton*> m_elementTabs;
    QPointer<CEditor> m_pages[PageCount];
    QPointer<CEditor> m_current;
    QHash<QObject*, int> m_assignedPart;
    QHash<QObject*, int> m_assignedElement;
    CSimpleNotifier* m_voiceChangeNotifier = nullptr;
    CSimpleNotifier* m_selectElementNotifier = nullptr;
    int m_part = -1;
    bool m_drum = false;
    bool m_frozen = false;
    bool m_arpeggioMarker = false;
    int m_waveMarker = -1;
};

// The two trees built on their own forms.
#include "panels/TreeADzNet.h"
#include "panels/TreeMultiCommon.h"
