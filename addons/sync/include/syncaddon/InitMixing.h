#pragma once
// InitMixing: the dialog that initialises the current mixing, wholly from a listed initialise template or in
// chosen pieces (the common settings, any of the sixteen parts, the audio-input part) to the normal or the GM
// initial values. Start, Return or Enter hands the choice to the memory API in one MAPI_mixInit call and
// closes the dialog; the close button and Escape only close it.
//
// A frame of 1014 x 655 laid over the editor window; its binding (SyncInitIEditorExtensions) supplies
// memapi(), calls initialize() once the memory API is set and terminate() when the dialog hides. The add-on
// keeps the dialog's choice between openings (saveState, loadState). The part selected in the main window
// is preset at opening and wins over the kept pieces while the user leaves it untouched. GUI thread only.

#include <QFrame>
#include <QHash>

#include <memory>

// The popup's list window completes the popup's guarded pointer to it.
#include "widgets/ValuePopupList.h"

#include "ui_initMixing.h"

class CExpress;
class R7QIMemAPI;
class SyncEnterHighlight;
class QTimerEvent;

class InitMixing : public QFrame, public Ui::initMixing
{
    Q_OBJECT

public:
    // The choice kept between openings.
    struct KeepState
    {
        // Popup index of lstTemplate: 0 "Normal", 1 "GM", 2 and up the listed templates.
        int templateIndex = 0;
        bool master = false;
        bool part[16] = {};
        bool audioInput = false;
    };

    explicit InitMixing(QWidget* parent);
    ~InitMixing() override;

    virtual R7QIMemAPI* memapi() = 0;

    // Keeps the state; initialize() applies it.
    void loadState(const KeepState& state);
    void saveState(KeepState& state) const;
    void initialize();
    void terminate();
    void allOnOff(bool on);
    bool isSelectPatternTemplate() const;

    // What the dialog holds, for the tests of the library.
    bool presetFromEditor() const { return m_presetFromEditor; }
    const QHash<int, unsigned int>& templateKeys() const { return m_templateKeys; }
    const SyncEnterHighlight& enterHighlight() const { return *m_enter; }
    // The Enter frame's picture element (not a widget: a picture drawn into the background).
    CExpress* enterFrame() const { return frameEnter; }

public slots:
    void accept();
    void allClicked();
    void clearClicked();
    void buttonChanged();
    void changedInitializeTemplate();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    CExpress* frameEnter;
    bool m_presetFromEditor = false;
    QHash<int, unsigned int> m_templateKeys;
    KeepState m_keptState{};
    bool m_stateLoaded = false;
    std::unique_ptr<SyncEnterHighlight> m_enter;
};
