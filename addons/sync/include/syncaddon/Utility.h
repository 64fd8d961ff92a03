#pragma once
// Utility: the hardware utility dialog (File > Hardware Utility...). One screen of the instrument's global
// settings that the editor's pages do not show: note shift and master tune (the tune also in hertz), power-on
// mode, basic channels, MIDI sync and clock out, the bank select and program change switches, local control,
// controller reset and the three quick setups. Every control is a parameter widget bound to the system area,
// so a change is an ordinary edit and a change on the instrument shows at once. Store sends the instrument's
// store command for the global settings and closes; the dialog also closes as soon as the instrument is no
// longer online. It keeps nothing of its own.
//
// The frame is 1014 x 655, laid over the editor window, and deletes itself when it closes. The add-on wraps
// it in its binding template, which supplies memapi() and calls initialize() once the memory API is known.
// Escape closes it. GUI thread only.

#include <QFrame>
#include <QString>

#include "ui_utility.h"

class CSimpleNotifier;
class R7QIMemAPI;

class Utility : public QFrame, public Ui::utility
{
    Q_OBJECT

public:
    explicit Utility(QWidget* parent);
    ~Utility() override;

    // The memory API of the editor, or null; given by the binding template.
    virtual R7QIMemAPI* memapi() = 0;

    // Follows the instrument's online state (the dialog closes when it is not 2).
    void initialize();
    void terminate();
    // An action owned by the dialog with the key sequence of the text, triggering the dialog's slot.
    void installShortcut(const QString& key, const char* slot);

    // The text the hertz label shows for a master tune value: 440 Hz moved by (value - 1024) tenths of a
    // cent, one decimal, "Hz" without a blank.
    static QString tuneText(int value);

    // The notifier on the online state once initialize has run.
    CSimpleNotifier* onlineNotifier() const { return m_online; }

public slots:
    // Store: the memory API stores the global settings (when the instrument is online); the dialog closes
    // whatever the answer.
    virtual void accept();

protected slots:
    void updateTune();
    void onlineChanged(int state);

private:
    CSimpleNotifier* m_online = nullptr;
};
