#pragma once

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class CSimpleNotifier;
class MainEditorInfoHost;
class QTimerEvent;
class R7QIMemAPI;
class TMemProxy;

// The main window's message surfaces: the info area (the tree-and-info panel's "info" label, telling what the
// control under the pointer edits and its value), the start-up error overlay shown when the editor inside a
// VST host misses its audio or editor port connection, and the standalone host's window title. The main
// window owns one, connects the memory API's information, port and title signals to its slots and forwards
// its own slots of the same names to it.
//
// What the info area shows, highest first: nothing changes while a held text stands (holdInfo); a message
// (showInfoMessage); the text a page registered for the control (appendInfoMessageList); the composed text of
// the control's parameters ("path\nname\n  value\n" per address, and the controller-set targets of an
// assignable knob or switch); the idle text (setInfoHideMessage).
//
// GUI thread only; the memory API takes its own lock inside each request.
class MainEditorInfoArea : public QObject
{
    Q_OBJECT

public:
    // Fill of the error overlay, fill of its box, frame and text of the box.
    static const QColor PleaseWaitColor;
    static const QColor InitialErrorBackgroundColor;
    static const QColor InitialErrorColor;
    // The error box in window coordinates.
    static const QRect SyncBarRect;
    static const char* const AudioPortError;
    static const char* const EditorPortError;
    // How long the start-up check shows its error, and how long a held text stands.
    static constexpr int kPortErrorTime = 5000;
    static constexpr int kInfoHoldTime = 3000;

    MainEditorInfoArea(MainEditorInfoHost* host, QObject* parent);
    ~MainEditorInfoArea() override;

    // The memory API whose parameters the info area shows; null before the main window's post-initialisation.
    void initialize(R7QIMemAPI* api);

    // The text of a control that a page composes itself: shown instead of the parameter text, at once when
    // the control is the one shown. The control's owner removes it before the control goes away.
    void appendInfoMessageList(TMemProxy* proxy, const QString& text);
    void removeInfoMessageList(TMemProxy* proxy);
    // The text registered for a widget (empty: none).
    QString infoMessageFor(TMemProxy* proxy) const { return infoMessageList.value(proxy); }
    // The native view handle of the window that the host gave the editor, or 0.
    long getForeignWindowWrapperID() const;

    // The start-up check, inside a VST host only (host type 0): an error for 5000 ms (portErrorTime) when the
    // audio port connection, or else the editor port connection, is missing.
    void startupPortCheck();
    // The time the port errors stand (5000 ms; tests shorten it).
    void setPortErrorTime(int ms) { portErrorTime = ms; }
    int getPortErrorTime() const { return portErrorTime; }

    // Writes a transient text into the info area and keeps it there, untouched, for ms milliseconds; the
    // text is then recomposed from the state at that time.
    void holdInfo(const QString& text, int ms = kInfoHoldTime);

    // The state, for the main window and for tests.
    TMemProxy* currentInfoParam() const;
    QString currentInfoMessage() const { return infoMessage; }
    QString currentInfoHideMessage() const { return infoHideMessage; }
    int infoNotifierCount() const { return static_cast<int>(infoNotifiers.size()); }
    int controllerSetNotifierCount() const { return static_cast<int>(controllerSetNotifiers.size()); }
    bool infoHeld() const { return infoHoldTimer != 0; }
    // The start-up error overlay; null when none is shown.
    QLabel* initialErrorOverlay() const { return initialErrorLabel; }
    bool initialErrorTimed() const { return initialErrorTimer != 0; }

public slots:
    void showInfoMessage(const QString& message);
    void showInfoParam(TMemProxy* proxy);
    void hideInfo();
    // Recomposes and shows the info text; with updateParam the notifiers of the shown control are made
    // afresh first (after the selected part changed, the controls address another channel).
    void updateInfo(bool updateParam);
    void updateInfo();
    void setInfoHideMessage(const QString& message);
    // Shows the start-up error overlay for msec with the message, or removes it (msec below 1 or no message).
    void initialError(int msec, const QString& message);
    void initialError(int msec);
    void initialError();
    // Re-checks the port connections while the overlay is shown.
    void initialErrorAbort();
    // The standalone host's window title: the name of the document, " - " and the editor's name. A document
    // with a file is named by the file's name without its folder; an untitled one (filePath empty: a new
    // document, an import) by the name the document gives itself ("Untitled 1"), read once the command that
    // made it has ended (the document lets go of its former name after the signal).
    void updateWindowTitle(const QString& filePath);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // The destination text of one controller set whose source is sourceValue.
    void appendAssignableMessage(QStringList* targets, int element, int sourceParam, int destinationParam,
                                 int sourceValue);
    void rebuildNotifiers();
    void clearNotifiers();
    // The text the composition ends with; nothing without the label.
    void showText(const QString& text);
    // Gives the shown control the info text as its tooltip.
    void showTip(TMemProxy* proxy, const QString& text);
    // Sets the window title naming the document.
    void setWindowTitleNaming(const QString& documentName);

    MainEditorInfoHost* host;
    R7QIMemAPI* memAPI = nullptr;
    QHash<TMemProxy*, QString> infoMessageList;
    QString infoMessage;
    QList<CSimpleNotifier*> infoNotifiers;
    QList<CSimpleNotifier*> controllerSetNotifiers;
    QString infoHideMessage;
    int infoHoldTimer = 0;
    TMemProxy* infoParam = nullptr;
    // The shown control's QObject side: a control that goes away while shown is no longer asked.
    QPointer<QObject> infoParamObject;
    bool infoParamGuarded = false;
    QPointer<QLabel> initialErrorLabel;
    int initialErrorTimer = 0;
    int portErrorTime = kPortErrorTime;
};
