#pragma once
// Setup: the editor setup dialog (File > Setup...). Its own controls set how knobs, sliders and inc/dec
// buttons follow the mouse, whether popup knobs open their guide, whether the editor's keyboards play a fixed
// velocity, and the mode the editor starts in; its upper part is the MIDI port setup panel (SetupUpper),
// which it creates in initialize. OK stores every setting in the preferences object and writes the
// preferences to the user's settings; the close button, Cancel and Escape leave both untouched.
//
// The dialog is a frame of 1014 x 655 laid over the editor window; the add-on wraps it in its binding
// template, which supplies memapi() and calls initialize() once the memory API is known. Return and Enter
// press OK (or commit a velocity being typed), Escape presses Cancel (or drops a velocity being typed); the
// frame around OK pulses. The dialog deletes itself when it closes. GUI thread only.

#include <QFrame>

#include <memory>

#include "ui_setup.h"

class QTimerEvent;
class R7QIMemAPI;
class SetupUpper;
class SyncEnterHighlight;

class Setup : public QFrame, public Ui::setup
{
    Q_OBJECT

public:
    // Preferences of the dialog's own controls.
    enum Preference
    {
        kPrefKnobMouseControl = 517,
        kPrefSliderMouseControl = 518,
        kPrefKnobGuide = 520,
        kPrefVelocityFix = 530,
        kPrefFixedVelocity = 531,
        kPrefIncDecAction = 540,
        kPrefStartupMode = 567,
    };

    explicit Setup(QWidget* parent);
    ~Setup() override;

    // The memory API of the editor, or null; given by the binding template.
    virtual R7QIMemAPI* memapi() = 0;

    // Creates the port setup panel at (225, 81) and loads both from the preferences; on the GUI thread only.
    void initialize();
    void terminate();
    void loadPrefsFromMemAPI();
    void savePrefsToMemAPI();

    // The port setup panel once initialize has run.
    SetupUpper* setupUpper = nullptr;
    // The pulse of the frame around OK, made at construction.
    const SyncEnterHighlight& enterHighlight() const { return *m_enter; }

public slots:
    // OK: stores, writes the settings, tells the host the latency may have changed, closes.
    virtual void accept();
    void enter();
    void cancel();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::unique_ptr<SyncEnterHighlight> m_enter;
};
