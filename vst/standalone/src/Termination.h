#pragma once
// The standalone program's end on a signal (SIGINT, SIGTERM, SIGHUP when the terminal it was started from
// closes, SIGQUIT), whatever dialog is open, without dropping unsaved edits.
//
// From the program's first step, before any thread is made, holdSignals() blocks those signals, so that every
// thread inherits the mask and one that arrives during the start waits. install() sets the handler and
// unblocks them in its own thread (the GUI thread): one that arrived meanwhile is taken then, and is handled
// once the editor is built, as any later one is. SIGHUP stays ignored when the program was started with it
// ignored (under nohup). A child process made by fork() in any thread gets the mask the program was started
// with (a fork handler; posix_spawn runs none: the commands the program runs that way start with no signal
// blocked, station/CommandRunner.h).
//
// The signal handler only writes the signal's number into a pipe (and arms a last-resort alarm); the GUI
// thread reads it through a socket notifier, in whichever event loop runs, the nested loop of a modal dialog
// included. It then:
//   1. answers every later dialog of the editor in the user's place (the editor's dialogs all run through the
//      utilities' dialog seam): a question as a person keeping their work would, Yes (so "Save changes?"
//      saves the document), else the box's default button; the file to save under is a new file in the
//      recovery folder; an open-file dialog is cancelled; what a box says is written to standard error;
//   2. closes the pop-ups and the modal dialogs open now (a message box through its escape button), so that
//      their event loops unwind;
//   3. once no modal dialog is left, closes the main window through its ordinary path and ends the event
//      loop, whether or not the plug-in refused the close: the host's end then takes it down all the same.
//      While the seam is installed the editor knows that the program ends (DialogSeam::programEnding): it
//      saves the edits first (the question answered as in 1), then ends a transfer that holds the link, and
//      closes.
// A document with a file of its own is saved to that file, as "Yes" saves it; an untitled one, or one whose
// own file cannot be written (its folder gone, its disk full), to
// "<recovery folder>/<document name> <date and time>.T5E" (<recovery folder> is TarnlowEditor/recovery in the
// user's data folder, ~/.local/share by default). Standard error names the file written, or says that no file
// holds the edits; the exit code is then 1.
//
// The last resort: a program that is still running kHardLimitSeconds after the end began (after the signal
// once the start is over, kStartLimitSeconds after it during the start) is ended at once with exit code 1,
// whether it still ends the editor or is past uninstall(), in the process's own exit (the end signals are
// ignored by then, so nothing else could end an exit that hangs). It says so on standard error, and says what
// became of the edits: the file a save in progress was writing (that file is left as it was, and the save's
// unfinished temporary file beside it is removed), the file the end saved them to, or that any unsaved edits
// were not saved. From install() on, every document write the editor starts tells the seam its temporary
// file, which is kept for the alarm's handler. (A sanitizer build disarms it just before the sanitizers'
// own checks at the exit, which are the test build's.)
//
// GUI thread only, but for the signal handlers and holdSignals().

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "utilities/AutoAdjustMessageBox.h"

class QWidget;

namespace StandaloneTermination
{

// A sanitizer build (a test build) runs several times slower, on a loaded machine slower still; a last resort
// of a few seconds there ends healthy closes that a person would never have waited for.
// The start (the plug-in loaded, the editor built) takes seconds; its bound only ends a start that hangs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr unsigned kHardLimitSeconds = 30;
inline constexpr unsigned kStartLimitSeconds = 180;
#else
inline constexpr unsigned kHardLimitSeconds = 5;
inline constexpr unsigned kStartLimitSeconds = 60;
#endif

// Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT in the calling thread (those not blocked already) until
// install() takes them, and has every child forked from now on start with the mask the program was started
// with. The program's first step, before any thread is made.
void holdSignals();

// The longest file name, in bytes of the local encoding, that the file systems here take.
inline constexpr int kFileNameBytes = 255;

// The folder recovered documents are saved in (no "/" at its end).
QString recoveryFolder();
// A file in the recovery folder for a document named so (its folder and an editor file's extension, in either
// case, are dropped; any other dot is the name's): the name, the date and time and ".T5E"; a number is added
// while such a file exists. The name is cut, at a character
// boundary, so that the file's name fits kFileNameBytes.
QString recoveryPath(const QString& documentName);

// The seam installed from install() until the end begins: it hands everything on to the seam it replaced, and
// keeps the file a document write in progress is writing, for the last resort.
class WatchingSeam : public NS_Utilities::DialogSeam
{
public:
    explicit WatchingSeam(NS_Utilities::DialogSeam& next) : m_next(next) {}

    int execMessageBox(QMessageBox& box) override;
    QString getSaveFileName(const QString& caption, const QString& suggestedPath, const QString& filter,
                            QString* selectedFilter, QFileDialog::Options options) override;
    QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                            QString* selectedFilter, QFileDialog::Options options) override;
    bool programEnding() const override;
    void documentWriteStarted(const QString& path, const std::string& temporary) override;
    void documentWriteEnded(const QString& path, bool written) override;

private:
    NS_Utilities::DialogSeam& m_next;
};

// The seam through which the editor's dialogs are answered while the program ends.
class ClosingSeam : public NS_Utilities::DialogSeam
{
public:
    int execMessageBox(QMessageBox& box) override;
    QString getSaveFileName(const QString& caption, const QString& suggestedPath, const QString& filter,
                            QString* selectedFilter, QFileDialog::Options options) override;
    QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                            QString* selectedFilter, QFileDialog::Options options) override;

    bool programEnding() const override { return true; }
    void documentWriteStarted(const QString& path, const std::string& temporary) override;
    void documentWriteEnded(const QString& path, bool written) override;

    // The recovery file handed out, empty when none was asked for.
    const QString& recoveryFile() const { return m_recoveryFile; }
    // Whether a question was answered Yes.
    bool answeredYes() const { return m_answeredYes; }
    // The last document file written in full, empty when none was.
    const QString& writtenFile() const { return m_writtenFile; }
    // Whether a save was tried (a write, or a file asked for) and no file was written.
    bool saveFailed() const { return m_triedSave && m_writtenFile.isEmpty(); }

private:
    QString m_recoveryFile;
    QString m_writtenFile;
    bool m_answeredYes = false;
    bool m_triedSave = false;
};

// The button a person keeping their work presses: Yes or Save when the box has one, else its default
// button, else its escape button, else its first button (a QMessageBox::StandardButton, or
// QMessageBox::NoButton for a box without buttons).
int keepingAnswer(const QMessageBox& box);

// Closes the open pop-ups and modal dialogs (a message box through its escape button, or as closing its
// window does, or else through its default button). True when one was open.
bool dismissModalDialogs();

// Owns the signal pipe and its notifier, and runs the steps above when a signal arrives. One per process.
class Termination : public QObject
{
    Q_OBJECT

public:
    // `window` gives the main window at the time of the signal, or null.
    explicit Termination(std::function<QWidget*()> window, QObject* parent = nullptr);
    ~Termination() override;

    // Installs the handlers of the signals and the watching seam, then unblocks the signals that
    // holdSignals() blocked in the calling thread (one that came meanwhile is taken now); false when the pipe
    // cannot be made.
    bool install();
    // The start is over (the editor is built and the event loop runs): from now on the last resort counts
    // kHardLimitSeconds from the signal.
    void markStarted();
    // Puts the former seam back (after the host has ended). Without an end begun, puts the former handlers
    // back and disarms the last resort's alarm; once a signal has begun the end, ignores the end signals for
    // the rest of the process's exit and leaves the alarm armed, counting from the signal.
    void uninstall();
    // Whether a signal started the end.
    bool ending() const { return m_signal != 0; }
    // Whether the end found edits to save and no file holds them (the program's exit code is then 1).
    bool savingFailed() const { return m_savingFailed; }
    // Runs the steps for the signal as if it had arrived.
    void begin(int signal);

private:
    void readPipe();
    void finish();
    void report();

    std::function<QWidget*()> m_window;
    std::unique_ptr<ClosingSeam> m_seam;
    NS_Utilities::DialogSeam* m_former = nullptr;
    std::unique_ptr<WatchingSeam> m_watch;
    NS_Utilities::DialogSeam* m_watchFormer = nullptr;
    int m_signal = 0;
    bool m_reported = false;
    bool m_savingFailed = false;
};

} // namespace StandaloneTermination
