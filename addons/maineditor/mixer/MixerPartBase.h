#pragma once
// What the two multi-mode mixers (MixerPartS, MixerPartL) share: the multi-common row with its "G" select
// button and the multi name (a click opens the multi library), sixteen part strips (MixerPartBarBase.h) with
// their select buttons "1" to "16", the column of sixteen mute buttons with click zones between them, the
// solo display, the cover of the multi library while offline, and the family contract (MixerFamily.h). Under
// the mixing-compare mask each select button has a compare twin, a child of the mask, so it shows above it.
// Each size brings its form and strip class, its mute zones and what else its layout switches.
//
// The constructor builds the panel only; initialize binds it, so that construction stays cheap.
// GUI thread only, except updateNoteOn, which reaches the select buttons' own guarded note state.

#include <QFrame>
#include <QPointer>

#include <array>
#include <atomic>

#include "mixer/MixerFamily.h"

class CLabelDisplay;
class CMixerPartSelect;
class CMixerRadioEventFilter;
class CMultiBarEventFilter;
class CPartBarEventFilter;
class CPluralButtons;
class CSimpleNotifier;
class MixerPartBarBase;
class QLabel;

class MixerPartBase : public QFrame, public IMixerFamily
{
    Q_OBJECT

public:
    ~MixerPartBase() override;

    // IMixerFamily (the slots below are its operations too).
    QWidget* mixerWidget() override { return this; }
    void initialize(R7QIMemAPI* memApi) override;
    void refresh() override;
    bool isStretched() const override { return m_stretched; }

    // Redraws the selection: the common highlight or each strip's.
    void updateSelect();

    MixerPartBarBase* barAt(int part) const { return m_strips.at(static_cast<std::size_t>(part)); }
    CMixerPartSelect* commonSelect() const { return m_commonSelect; }
    CMixerPartSelect* commonTwin() const { return m_commonTwin; }
    CMixerPartSelect* partSelect(int part) const { return m_partSelects.at(static_cast<std::size_t>(part)); }
    CMixerPartSelect* partTwin(int part) const { return m_partTwins.at(static_cast<std::size_t>(part)); }
    QLabel* compareMask() const { return m_compareMask; }
    R7QIMemAPI* memoryApi() const { return m_memAPI; }
    // The part whose select button is on, -1 for the common row or none.
    int checkedPart() const;

public slots:
    void setMultiCommon() override;
    void setPart(int part) override;
    void multiCompareMode(bool on) override;
    void voiceCompareMode(bool on) override;
    void voiceLibraryOpen(int part, bool open) override;
    void multiLibraryOpen(bool open) override;
    void stretch(bool wide) override;
    void updateNoteOn(int part, bool on) override;
    void noteStatusClear(int part) override;
    void setFocusSelect() override;
    void partSelect();
    void updateEditFlag();
    void updateMultiName();
    void updateVoiceEditFlag(int part, bool flag);
    void soloChanged();
    void multiComparePartChange();
    void onlineChanged(int state);

protected:
    // The widgets of a size's form that the shared behaviour drives, and where the sizes differ in it.
    struct PanelForm
    {
        QFrame* frameMultiCommon = nullptr;
        QFrame* mixerPartSelectGroup = nullptr;
        MixerFamily::LayoutPair background;
        MixerFamily::LayoutPair select;
        CExpress* disableMultiLibrary = nullptr;
        CExpress* openMultiLibrary = nullptr;
        CExpress* labelMultiName = nullptr;
        CLabelDisplay* labelMultiLibrary = nullptr;
        CPluralButtons* buttonsMute = nullptr;
        // The form's common highlight of the starting layout is hidden too (nothing is selected yet).
        bool hideStartingHighlight = false;
        // The click zone below a mute button reaches down to the end of the select button (otherwise it is
        // as high as the zone above).
        bool lowerZoneToButtonEnd = false;
        // A layout change and the multi name's info text repaint at once (otherwise they update).
        bool repaintOnStretch = false;
        bool repaintMultiLibrary = false;
    };

    // The panel of a size's form: the widgets both forms name alike, and the size's pairs of images.
    template <typename Form>
    static PanelForm panelOf(Form& form, MixerFamily::LayoutPair background, MixerFamily::LayoutPair select)
    {
        PanelForm panel;
        panel.frameMultiCommon = form.frameMultiCommon;
        panel.mixerPartSelectGroup = form.mixerPartSelectGroup;
        panel.background = background;
        panel.select = select;
        panel.disableMultiLibrary = form.disableMultiLibrary;
        panel.openMultiLibrary = form.openMultiLibrary;
        panel.labelMultiName = form.labelMultiName;
        panel.labelMultiLibrary = form.labelMultiLibrary;
        panel.buttonsMute = form.buttonsMute;
        return panel;
    }

    // Starts wide (true) or narrow; makes the compare mask, below the form the size sets up next.
    MixerPartBase(QWidget* parent, MainEditorIEditorExtensions* window, bool wide);
    // After the size's setupUi: the common row's select button and twin, the sixteen strips (makeStrip) with
    // their select buttons and twins, the mute zones and the context-menu filters.
    void buildPanel(const PanelForm& form);

    // A new strip of the size at (x, y) of the select group, for the part.
    virtual MixerPartBarBase* makeStrip(int part, int x, int y) = 0;
    // What else binding and a layout change show (after the backgrounds and the common highlight, before the
    // strips).
    virtual void bindCommonRow() {}
    virtual void layoutChanged() {}

    MainEditorIEditorExtensions* m_window = nullptr;
    R7QIMemAPI* m_memAPI = nullptr;
    bool m_stretched = true;

private:
    static bool isPart(int part) { return part >= 0 && part < MixerFamily::kParts; }
    // The select buttons and twins stay usable under the mixing mask.
    void exemptSelectButtons();
    void makeMuteZones();

    PanelForm m_form;
    std::array<MixerPartBarBase*, MixerFamily::kParts> m_strips{};
    CMixerPartSelect* m_commonSelect = nullptr;
    CMixerPartSelect* m_commonTwin = nullptr;
    std::array<CMixerPartSelect*, MixerFamily::kParts> m_partSelects{};
    std::array<CMixerPartSelect*, MixerFamily::kParts> m_partTwins{};
    QLabel* m_compareMask = nullptr;
    QPointer<CSimpleNotifier> m_editFlagNotifier;
    QPointer<CSimpleNotifier> m_multiNameNotifier;
    QPointer<CSimpleNotifier> m_soloPartNotifier;
    QPointer<CSimpleNotifier> m_soloSwitchNotifier;
    // The compare twins are shown (written on the GUI thread, read by the note calls).
    std::atomic<bool> m_twinsShown{false};
    // Not Qt children: deleted by the destructor.
    CPartBarEventFilter* m_partBarFilter = nullptr;
    CMultiBarEventFilter* m_multiBarFilter = nullptr;
    CMixerRadioEventFilter* m_partRadioFilter = nullptr;
    CMixerRadioEventFilter* m_commonRadioFilter = nullptr;
};
