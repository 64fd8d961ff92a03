#pragma once
// The large mixer of multi mode, the editor's main console in the wide layout: the multi-common row (multi
// name, effect switches and types of insertion, chorus, reverb and master effect, the master EQ and master
// volume), sixteen large part strips (MixerPartLBar.h), the column of sixteen mute buttons with mute-all, and
// the bottom row that leads to the audio-input mixers. The narrow layout (493 pixels) shows a shorter copy of
// the master effect and master EQ and hides the strips' right-hand controls. Besides the family contract
// (MixerFamily.h) it keeps compare twins of its select buttons (children of the compare mask, so they show
// above it), click zones between the mute buttons, the solo display, the multi name and the cover of the
// multi library while offline.
//
// The constructor builds the panel only; initialize binds it, so that construction stays cheap.
// GUI thread only, except updateNoteOn, which reaches the select buttons' own guarded note state.

#include <QFrame>
#include <QPointer>

#include <array>
#include <atomic>

#include "mixer/MixerFamily.h"
#include "mixer/MixerPartLBar.h"
#include "ui_MixerPartL.h"

class CMixerPartSelect;
class CMixerRadioEventFilter;
class CMultiBarEventFilter;
class CPartBarEventFilter;
class CSimpleNotifier;
class QLabel;

class MixerPartL : public QFrame, public Ui::MixerPartL, public IMixerFamily
{
    Q_OBJECT

public:
    MixerPartL(QWidget* parent, MainEditorIEditorExtensions* window);
    ~MixerPartL() override;

    // IMixerFamily (the slots below are its operations too).
    QWidget* mixerWidget() override { return this; }
    void initialize(R7QIMemAPI* memApi) override;
    void refresh() override;
    bool isStretched() const override { return m_stretched; }

    // Redraws the selection: the common highlight or each strip's.
    void updateSelect();

    MixerPartLBar* strip(int part) const { return m_strips.at(static_cast<std::size_t>(part)); }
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
    void partSelect();
    void updateEditFlag();
    void updateMultiName();
    void updateVoiceEditFlag(int part, bool flag);
    void updateNoteOn(int part, bool on) override;
    void setFocusSelect() override;
    void noteStatusClear(int part) override;

private slots:
    void soloChanged();
    void multiComparePartChange();
    void onlineChanged(int state);

private:
    static bool isPart(int part) { return part >= 0 && part < MixerFamily::kParts; }
    // The master effect and master EQ of the narrow layout, and the effect section of the wide one.
    void showNarrowGroup(bool shown);
    void showWideGroup(bool shown);
    // The select buttons and twins stay usable under the mixing mask.
    void exemptSelectButtons();

    MainEditorIEditorExtensions* m_window = nullptr;
    R7QIMemAPI* m_memAPI = nullptr;
    bool m_stretched = true;
    std::array<MixerPartLBar*, MixerFamily::kParts> m_strips{};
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
