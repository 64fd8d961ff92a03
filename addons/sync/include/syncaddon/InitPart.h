#pragma once
// InitPart: the dialog that initialises the voice of the selected part to the instrument's initial voice of
// the same type, wholly or in chosen pieces: the common block, any of the eight elements (normal voice) or of
// the 73 drum keys (drum voice), each with or without its wave. Start, Return or Enter hands the selection to
// the memory API in one call and closes the dialog. While it is open, the drum keyboard plays the key it is
// pressed on through the instrument's MIDI output (with the part's receive channel, and the fixed velocity
// when the velocity-fix preference is on).
//
// A frame of 1014 x 655 laid over the editor window; its binding (SyncInitIEditorExtensions) supplies
// memapi(), calls initialize() once the memory API is set and terminate() when the dialog hides (a sounding
// key then gets its note-off). When the part's voice type changes while the dialog is open, Start hides: the
// marks no longer fit the voice. GUI thread only.

#include <QFrame>
#include <QPointer>

#include <memory>

#include "ui_initPart.h"

class CExpress;
class CSimpleNotifier;
class R7QIMemAPI;
class SyncEnterHighlight;
class QTimerEvent;

class InitPart : public QFrame, public Ui::initPart
{
    Q_OBJECT

public:
    static constexpr int kElementCount = 8;
    static constexpr int kDrumKeyCount = 73;

    // The selection kept between openings.
    struct KeepState
    {
        bool common = false;
        bool wave = false;
        bool element[kElementCount] = {};
        // Entry i is the keyboard's drum key i (note 24 + i).
        bool key[kDrumKeyCount] = {};
    };

    explicit InitPart(QWidget* parent);
    ~InitPart() override;

    virtual R7QIMemAPI* memapi() = 0;

    void loadState(const KeepState& state);
    void saveState(KeepState& state) const;
    void initialize();
    void terminate();
    void allOnOff(bool on);

    // What the dialog holds, for the tests of the library.
    bool keyOnActive() const { return m_keyOnActive; }
    int keyOnNote() const { return m_keyOnNote; }
    int voiceType() const { return m_voiceType; }
    CSimpleNotifier* voiceTypeNotifier() const { return m_voiceTypeNotifier; }
    const SyncEnterHighlight& enterHighlight() const { return *m_enter; }
    CExpress* enterFrame() const { return frameEnter; }

public slots:
    void accept();
    void allClicked();
    void clearClicked();
    void buttonChanged();
    void keyboardOn(int note, int velocity);
    void keyboardOff(int note, int velocity);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // The fixed velocity when the velocity-fix preference is on, else the given one.
    int velocityFor(int velocity);
    bool anyKeyMarked() const;
    bool anyElementOn() const;

    CExpress* frameEnter;
    bool m_keyOnActive = false;
    int m_keyOnChannel = 0;
    int m_keyOnNote = 0;
    int m_voiceType = 0;
    QPointer<CSimpleNotifier> m_voiceTypeNotifier;
    std::unique_ptr<SyncEnterHighlight> m_enter;
};
