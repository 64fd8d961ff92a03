#pragma once
// The small mixer of multi mode: the multi-common row (multi name, master level), sixteen part strips (voice
// category and name, pan, level, solo), the column of sixteen mute buttons with mute-all, and the bottom row
// that leads to the audio-input mixers. Besides the family contract (MixerFamily.h) it keeps compare twins of
// its select buttons (children of the compare mask, so they show above it), click zones between the mute
// buttons, the solo display, the multi name and the cover of the multi library while offline.
//
// GUI thread only, except updateNoteOn, which reaches the select buttons' own guarded note state.

#include <QFrame>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <optional>

#include "mixer/MixerFamily.h"
#include "ui_MixerPartS.h"
#include "ui_MixerPartSBar.h"

class CMixerPartSelect;
class CMixerRadioEventFilter;
class CMultiBarEventFilter;
class COnOffButton;
class CPartBarEventFilter;
class CSimpleNotifier;
class QLabel;

// One part row. Its widgets carry "FE" addresses that setPart re-targets to its part; its part index is the
// "partNumber" property that the part-strip context-menu filter reads.
class MixerPartSBar : public QFrame, public Ui::MixerPartSBar
{
    Q_OBJECT
    Q_PROPERTY(int partNumber READ part)

public:
    // Parent, window, position in the parent.
    MixerPartSBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y);
    ~MixerPartSBar() override;

    void initialize(R7QIMemAPI* memApi);
    // The four voice displays again.
    void refresh();

    int part() const { return m_part; }
    bool isSelected() const { return m_selected; }
    bool isStretched() const { return m_stretched; }
    QString categoryName() const { return m_categoryName; }
    QString bankName() const { return m_bankName; }
    QString programNumberText() const { return m_programNumberText; }
    QLabel* dropHighlight() const { return m_dropHighlight; }

public slots:
    void setPart(int part);
    void select(bool on);
    void select();
    void stretch(bool wide);
    void updateEditFlag();
    void updateCategory();
    void updateBank();
    void updateProgramNumber();
    void updateVoiceName();
    void soloChanged(bool on);

signals:
    void editFlagChanged(int part, bool flag);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<MixerFamily::VoiceDrop> acceptedDrop(const QMimeData* mime) const;
    void updateVoiceLibraryInfo();

    MainEditorIEditorExtensions* m_window = nullptr;
    R7QIMemAPI* m_memAPI = nullptr;
    int m_part = 0;
    bool m_selected = false;
    bool m_stretched = false;
    QString m_categoryName;
    QString m_bankName;
    QString m_programNumberText;
    QLabel* m_dropHighlight = nullptr;
    QPointer<CSimpleNotifier> m_editFlagNotifier;
    QPointer<CSimpleNotifier> m_categoryNotifier;
    QPointer<CSimpleNotifier> m_bankMsbNotifier;
    QPointer<CSimpleNotifier> m_bankLsbNotifier;
    QPointer<CSimpleNotifier> m_programNumberNotifier;
    QPointer<CSimpleNotifier> m_voiceNameNotifier;
};

class MixerPartS : public QFrame, public Ui::MixerPartS, public IMixerFamily
{
    Q_OBJECT

public:
    MixerPartS(QWidget* parent, MainEditorIEditorExtensions* window);
    ~MixerPartS() override;

    // IMixerFamily (the slots below are its operations too).
    QWidget* mixerWidget() override { return this; }
    void initialize(R7QIMemAPI* memApi) override;
    void refresh() override;
    bool isStretched() const override { return m_stretched; }

    // Redraws the selection: the common highlight or each strip's.
    void updateSelect();

    MixerPartSBar* strip(int part) const { return m_strips.at(static_cast<std::size_t>(part)); }
    CMixerPartSelect* commonSelect() const { return m_commonSelect; }
    CMixerPartSelect* commonTwin() const { return m_commonTwin; }
    CMixerPartSelect* partSelect(int part) const { return m_partSelects.at(static_cast<std::size_t>(part)); }
    CMixerPartSelect* partTwin(int part) const { return m_partTwins.at(static_cast<std::size_t>(part)); }
    QLabel* compareMask() const { return m_compareMask; }
    R7QIMemAPI* memoryApi() const { return m_memAPI; }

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

private:
    static bool isPart(int part) { return part >= 0 && part < MixerFamily::kParts; }
    // The select buttons and twins (the buttons that stay usable under the mixing mask).
    void exemptSelectButtons();

    MainEditorIEditorExtensions* m_window = nullptr;
    R7QIMemAPI* m_memAPI = nullptr;
    bool m_stretched = false;
    std::array<MixerPartSBar*, MixerFamily::kParts> m_strips{};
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
