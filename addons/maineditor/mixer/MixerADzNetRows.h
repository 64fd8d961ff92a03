#pragma once
// The rows both audio-input mixers (MixerADzNetS, MixerADzNetL) are made of, and what they do with them: the
// multi-common row with its "G" select button and common highlight, the audio-input strip
// (MixerADzNetBarBase.h) with its "AD" select button, the backgrounds of the layouts and of multi and voice
// mode, and the mixing-compare mask. The two mixers are frames of different kinds, so each holds these rows
// through MixerADzNetFamily (below), which answers the mixer family's calls with them; each mixer keeps its
// form, its strip, its slots and how it binds.
//
// Made before the mixer's setupUi (the compare mask then lies below the form the mixer sets up next), built
// after it. The context-menu filters are not Qt children: the destructor deletes them. GUI thread only.

#include "mixer/MixerFamily.h"

class CADzNetBarEventFilter;
class CMixerPartSelect;
class CMixerRadioEventFilter;
class CMultiBarEventFilter;
class CSimpleNotifier;
class MixerADzNetBarBase;
class QFrame;
class QLabel;

class MixerADzNetRows
{
public:
    // The strip's place in the mixer.
    static constexpr int kStripX = 2;
    static constexpr int kStripY = 70;

    // The mixer's form widgets the rows drive.
    struct Form
    {
        QFrame* frameMultiCommon = nullptr;
        MixerFamily::LayoutPair background;
        MixerFamily::LayoutPair select;
    };
    // The backgrounds of multi mode and of voice mode.
    struct Backgrounds
    {
        const char* wide;
        const char* narrow;
        const char* voiceWide;
        const char* voiceNarrow;
    };

    // The mixer (receiver of the select buttons' signals, which it passes on to partSelect), the window, the
    // starting layout.
    MixerADzNetRows(QFrame* mixer, MainEditorIEditorExtensions* editor, bool wide);
    ~MixerADzNetRows();
    MixerADzNetRows(const MixerADzNetRows&) = delete;
    MixerADzNetRows& operator=(const MixerADzNetRows&) = delete;

    // After the mixer's setupUi: hides what the starting layout does not show (no row is selected yet) and
    // makes the "G" button.
    void buildCommonRow(const Form& form);
    // The strip the mixer made at (kStripX, kStripY): its "AD" button (no edit mark) and the context-menu
    // filters of both rows.
    void buildStripRow(MixerADzNetBarBase* strip);
    // Initialises the strip with the memory API and part 0, then, with a memory API, makes the edit-flag
    // notifier (its slot the mixer's updateEditFlag) and shows the mark of "G".
    void bindStrip(R7QIMemAPI* memApi);

    void updateEditFlag();
    void setMultiCommon();
    // Only part 0 selects.
    void setPart(int part);
    void partSelect();
    void updateSelect();
    // Swaps both backgrounds between the multi-mode and the voice-mode images.
    void showVoiceMode(bool on, const Backgrounds& images);
    // Keeps the new layout and swaps backgrounds and the common highlight; false (nothing done) for the
    // current layout.
    bool switchLayout(bool wide);
    void multiCompareMode(bool on);
    void setFocusSelect();

    R7QIMemAPI* memAPI = nullptr;
    bool stretched = true;
    bool voiceModeOn = false;
    MixerADzNetBarBase* bar = nullptr;
    CMixerPartSelect* commonSelect = nullptr;
    CMixerPartSelect* adSelect = nullptr;
    QLabel* compareMask = nullptr;

private:
    QFrame* mixer;
    MainEditorIEditorExtensions* editor;
    Form form;
    CSimpleNotifier* editFlagNotifier = nullptr;
    CADzNetBarEventFilter* barFilter = nullptr;
    CMultiBarEventFilter* multiBarFilter = nullptr;
    CMixerRadioEventFilter* adRadioFilter = nullptr;
    CMixerRadioEventFilter* commonRadioFilter = nullptr;
};

// The mixer family's calls and the state the window and the tests read, as both audio-input mixers answer
// them from their rows. A base of the mixer after its frame and form, so the rows are made before the mixer
// sets up its form and go before the frame does.
class MixerADzNetFamily : public IMixerFamily
{
public:
    R7QIMemAPI* memapi() const { return rows.memAPI; }
    CMixerPartSelect* commonSelectButton() const { return rows.commonSelect; }
    CMixerPartSelect* adSelectButton() const { return rows.adSelect; }
    QLabel* compareMaskLabel() const { return rows.compareMask; }
    bool isStretched() const override { return rows.stretched; }
    bool isVoiceMode() const { return rows.voiceModeOn; }

    void setMultiCommon() override { rows.setMultiCommon(); }
    // Only 0 (the one audio-input part) selects; any other index is ignored.
    void setPart(int part) override { rows.setPart(part); }
    void multiCompareMode(bool on) override { rows.multiCompareMode(on); }
    void setFocusSelect() override { rows.setFocusSelect(); }

protected:
    MixerADzNetFamily(QFrame* mixer, MainEditorIEditorExtensions* editor, bool wide)
        : rows(mixer, editor, wide)
    {
    }

    MixerADzNetRows rows;
};
