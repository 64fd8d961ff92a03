#pragma once
// SetupVSTi: the VSTi setup dialog (File > VSTi Setup..., offered only in a host recognised through the VST 3
// host-application interface). The instrument's four audio outputs (Main L, Main R, Assignable L, Assignable
// R) come back into the host through the host's audio input ports; one list per output chooses the port.
//
// The lists offer the host's ports as the memory API sorts them, "Not Assigned" first. When two lists show
// the same port, the list chosen most recently keeps it: the others are drawn red and show the port with "! "
// in front, and OK sets them back to "Not Assigned". OK hands the four identifiers to the host, stores them
// as preferences 542 to 545 and writes the preferences to the user's settings; Cancel, the close button and
// Escape change nothing. Clear sets every list to "Not Assigned" (stored only by OK).
//
// Host port names become list entries, which the list separates by ";": a ";" inside a name is shown as ","
// so that every entry stays at the index of its port, whose identity is read from the port list itself.
//
// The frame is 1014 x 655, laid over the editor window, and deletes itself when it closes. The add-on wraps
// it in its binding template, which supplies memapi() and calls initialize() and terminate(). Return and
// Enter press OK, Escape closes; the frame behind OK pulses. GUI thread only.

#include <QFrame>
#include <QList>
#include <QString>

#include <memory>

#include "ui_setupVSTi.h"
#include "vstapi/ServerTypes.h"

class QTimerEvent;
class R7QIMemAPI;
class SyncEnterHighlight;

class SetupVSTi : public QFrame, public Ui::setupVSTi
{
    Q_OBJECT

public:
    // The preference of list 1 (Main L); lists 2 to 4 follow.
    static constexpr int kFirstPortPreference = 542;
    static constexpr int kLists = 4;

    explicit SetupVSTi(QWidget* parent);
    ~SetupVSTi() override;

    // The memory API of the editor, or null; given by the binding template.
    virtual R7QIMemAPI* memapi() = 0;

    // Fills the lists from the host's ports and sets each to its remembered port.
    void initialize();
    // Forgets the lists and the ports (OK then only closes).
    void terminate();
    // Makes the list the one chosen most recently and redraws the lists.
    void priorityBack(CVPopup* list);
    // Colours and entries of every list from who owns which port.
    void updateAudioInputPortList();
    // The index in audioPorts of a remembered identifier: the exact identifier first, else the same last
    // "|" section with " - n" read as " n"; 0 ("Not Assigned") when nothing matches.
    int getPortIndexFromIdentifier(const QString& identifier) const;
    void installShortcut(const QString& key, const char* slot);

    // The sorted port list; a list's value is an index into it.
    QList<VSTiAudioPort::AudioPortInfo> audioPorts;
    // The four lists in form order, and the same lists with the most recently chosen last.
    QList<CVPopup*> popups;
    QList<CVPopup*> priority;

    // The pulse of the frame behind OK, made at construction.
    const SyncEnterHighlight& enterHighlight() const { return *m_enter; }

public slots:
    // OK: a port shown by several lists stays with the list chosen last; the choice goes to the host, the
    // preferences and the user's settings; the dialog closes.
    virtual void accept();
    void slotAudioPortList1(int);
    void slotAudioPortList2(int);
    void slotAudioPortList3(int);
    void slotAudioPortList4(int);
    void clearPort();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // For each index of audioPorts, the list that owns the port (null: none).
    QList<CVPopup*> owners() const;
    // The list's entries for the current owners.
    QString labelsFor(const CVPopup* list, const QList<CVPopup*>& owner) const;

    std::unique_ptr<SyncEnterHighlight> m_enter;
};
