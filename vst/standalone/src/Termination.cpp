#include "Termination.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace StandaloneTermination
{

namespace termination
{

constexpr const char* kProgram = "tarnlow_standalone";
constexpr const char* kExtension = ".T5E";
// How often the end looks again for a modal dialog that has not gone yet.
constexpr int kRetryMs = 10;

// The signals that end the program.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t kEndSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];

// The end signals holdSignals() blocked (those the program was not started with blocked). Written before any
// thread is made; read by install() and in forked children.
sigset_t g_held;
bool g_holding = false;

// Everything the signal handlers share with the program's threads is a lock-free atomic: a process-directed
// signal is taken by whichever thread does not block it (a library's thread may unblock them), so the
// handler can run on any thread while the GUI thread writes these. (volatile sig_atomic_t is only for a
// handler that interrupts the very thread that writes.)
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<char>::is_always_lock_free);

// The pipe through which the signal handler reaches the GUI thread: its ends are made by install() and closed
// by uninstall() on the GUI thread; the handler writes into the second.
std::atomic<int> g_pipe[2] = {-1, -1};
// Whether the first end signal has come (the handler's own, so that the handlers of two threads agree).
std::atomic<int> g_signals{0};
// Set once the start is over (by the GUI thread); read by the handler to choose the last resort's bound.
std::atomic<bool> g_started{false};
// What the last resort cuts short when it goes off: the end (after the signal, once the start is over), the
// start (a signal that came during it), or the process's exit (the end is done, the alarm still counts).
enum Stage : int
{
    kEndStage = 0,
    kStartStage = 1,
    kExitStage = 2,
    kStages = 3
};
// Written by the GUI thread and the end signal's handler, read by the alarm's handler; a stage's words
// below are written before the stage is stored.
std::atomic<int> g_stage{kEndStage};
// The handlers the signals had before install(), and whether install() replaced them.
struct sigaction g_formerActions[kEndSignalCount] = {};
bool g_handled[kEndSignalCount] = {};

// A text that a signal handler reads: written a character at a time by the GUI thread, read so by the handler
// (the stores that publish it, of g_stage and g_lastWords, order them).
template <std::size_t N> using SharedText = std::atomic<char>[N];

template <std::size_t N> void storeText(SharedText<N>& to, const char* text)
{
    std::size_t i = 0;
    for (; i + 1 < N && text[i] != '\0'; ++i)
        to[i].store(text[i], std::memory_order_relaxed);
    to[i].store('\0', std::memory_order_relaxed);
}

// Writes a shared text to standard error in pieces copied out of it (async-signal-safe).
template <std::size_t N> void writeSharedText(const SharedText<N>& text)
{
    char piece[256];
    std::size_t at = 0;
    bool ended = false;
    while (!ended && at < N)
    {
        std::size_t length = 0;
        for (; length < sizeof piece && at < N; ++length, ++at)
        {
            piece[length] = text[at].load(std::memory_order_relaxed);
            if (piece[length] == '\0')
            {
                ended = true;
                break;
            }
        }
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, piece, length);
    }
}

// The last resort's first line, for each stage, without its line end; written before its stage is stored
// and read only by the alarm's handler.
SharedText<160> g_alarmHead[kStages] = {};

// What the last resort says of the edits, and the unfinished temporary file it removes (empty when none),
// in the file system's bytes. Written on the GUI thread into the record the handler is not reading (there
// are two, taken in turn) and then published through g_lastWords; -1 while none is.
struct LastWords
{
    SharedText<2 * PATH_MAX + 256> text;
    SharedText<PATH_MAX> temporary;
};
LastWords g_words[2] = {};
std::atomic<int> g_lastWords{-1};

void publishLastWords(const QByteArray& text, const std::string& temporary = std::string())
{
    const int next = g_lastWords.load() == 0 ? 1 : 0;
    LastWords& words = g_words[next];
    storeText(words.text, text.constData());
    // A name the buffer cannot hold whole is not removed: a cut one could name another file.
    storeText(words.temporary, temporary.size() < PATH_MAX ? temporary.c_str() : "");
    g_lastWords.store(next);
}

// No save is running and none has been made by the end.
void noSaveInProgress()
{
    publishLastWords("any unsaved edits were not saved");
}

void saveInProgress(const QString& path, const std::string& temporary)
{
    publishLastWords("the edits being saved to " + QFile::encodeName(path) +
                         " were not saved (that file was left as it was)",
                     temporary);
}

void writeText(const char* text)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

void onSignal(int number)
{
    const int saved = errno;
    if (g_signals.exchange(1) == 0)
    {
        const unsigned char byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = write(g_pipe[1].load(), &byte, 1);
        const bool started = g_started.load();
        g_stage.store(started ? kEndStage : kStartStage);
        alarm(started ? kHardLimitSeconds : kStartLimitSeconds);
    }
    errno = saved;
}

// Says why the program ends and what became of the edits, removes the temporary file of a save that did not
// finish, and ends the process.
void onAlarm(int)
{
    const int stage = g_stage.load();
    writeSharedText(g_alarmHead[stage >= kEndStage && stage < kStages ? stage : kEndStage]);
    const int index = g_lastWords.load();
    if (index < 0)
    {
        writeText("\n");
        _exit(1);
    }
    const LastWords& words = g_words[index];
    writeText(": ");
    writeSharedText(words.text);
    writeText("\n");
    char temporary[PATH_MAX];
    for (std::size_t i = 0; i < PATH_MAX; ++i)
        if ((temporary[i] = words.temporary[i].load(std::memory_order_relaxed)) == '\0')
            break;
    temporary[PATH_MAX - 1] = '\0';
    if (temporary[0] != '\0' && unlink(temporary) != 0 && errno != ENOENT)
    {
        writeText(kProgram);
        writeText(": the unfinished file ");
        writeText(temporary);
        writeText(" could not be removed\n");
    }
    _exit(1);
}

[[maybe_unused]] void disarmAtExit()
{
    alarm(0);
}

// In a child forked by any thread: the end signals as the program was started with them.
void releaseInChild()
{
    pthread_sigmask(SIG_UNBLOCK, &g_held, nullptr);
}

const char* signalName(int number)
{
    switch (number)
    {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGQUIT:
        return "SIGQUIT";
    default:
        return "a signal";
    }
}

void printLine(const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", kProgram, text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The name cut at its end, a whole character at a time, until it takes at most `bytes` bytes in the local
// encoding (file names are stored in it).
QString fittedName(QString name, qsizetype bytes)
{
    while (!name.isEmpty() && QFile::encodeName(name).size() > bytes)
    {
        qsizetype cut = name.size() - 1;
        if (cut > 0 && name.at(cut).isLowSurrogate() && name.at(cut - 1).isHighSurrogate())
            --cut;
        name.truncate(cut);
    }
    return name;
}

} // namespace termination
using termination::fittedName;
using termination::g_alarmHead;
using termination::g_formerActions;
using termination::g_handled;
using termination::g_held;
using termination::g_holding;
using termination::g_lastWords;
using termination::g_pipe;
using termination::g_signals;
using termination::g_stage;
using termination::g_started;
using termination::kEndSignalCount;
using termination::kEndSignals;
using termination::kExtension;
using termination::kProgram;
using termination::kRetryMs;
using termination::noSaveInProgress;
using termination::onAlarm;
using termination::onSignal;
using termination::printLine;
using termination::publishLastWords;
using termination::releaseInChild;
using termination::saveInProgress;
using termination::signalName;

void holdSignals()
{
    if (!g_holding)
    {
        sigset_t blocked;
        sigemptyset(&blocked);
        pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        sigemptyset(&g_held);
        for (const int number : kEndSignals)
            if (sigismember(&blocked, number) == 0)
                sigaddset(&g_held, number);
        pthread_atfork(nullptr, nullptr, &releaseInChild);
        g_holding = true;
    }
    pthread_sigmask(SIG_BLOCK, &g_held, nullptr);
}

QString recoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/TarnlowEditor/recovery");
}

QString recoveryPath(const QString& documentName)
{
    // Only an editor file's extension goes: a dot in a name is part of it ("song 0.5").
    QString name = QFileInfo(documentName).fileName();
    if (name.endsWith(QLatin1String(kExtension), Qt::CaseInsensitive))
        name.chop(qsizetype(std::strlen(kExtension)));
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    const QString folder = recoveryFolder() + QLatin1Char('/');
    QString path;
    for (int number = 1; number == 1 || QFileInfo::exists(path); ++number)
    {
        const QString tail = QLatin1Char(' ') + stamp +
                             (number == 1 ? QString() : QStringLiteral(" (%1)").arg(number)) +
                             QLatin1String(kExtension);
        path = folder + fittedName(name, kFileNameBytes - QFile::encodeName(tail).size()) + tail;
    }
    return path;
}

int keepingAnswer(const QMessageBox& box)
{
    for (const QMessageBox::StandardButton keep : {QMessageBox::Yes, QMessageBox::Save})
        if (box.button(keep))
            return keep;
    if (QPushButton* button = box.defaultButton())
        return box.standardButton(button);
    if (QAbstractButton* button = box.escapeButton())
        return box.standardButton(button);
    const QList<QAbstractButton*> buttons = box.buttons();
    return buttons.isEmpty() ? QMessageBox::NoButton : box.standardButton(buttons.front());
}

int ClosingSeam::execMessageBox(QMessageBox& box)
{
    const int answer = keepingAnswer(box);
    if (answer == QMessageBox::Yes || answer == QMessageBox::Save)
        m_answeredYes = true;
    else
        printLine(box.text().simplified());
    return answer;
}

QString ClosingSeam::getSaveFileName(const QString&, const QString& suggestedPath, const QString& filter,
                                     QString* selectedFilter, QFileDialog::Options)
{
    if (!QDir().mkpath(recoveryFolder()))
    {
        if (!m_triedSave)
            printLine(QStringLiteral("cannot make the recovery folder %1").arg(recoveryFolder()));
        m_triedSave = true;
        return QString();
    }
    m_recoveryFile = recoveryPath(suggestedPath);
    if (selectedFilter)
        *selectedFilter = filter;
    return m_recoveryFile;
}

void ClosingSeam::documentWriteStarted(const QString& path, const std::string& temporary)
{
    saveInProgress(path, temporary);
}

void ClosingSeam::documentWriteEnded(const QString& path, bool written)
{
    m_triedSave = true;
    if (written)
    {
        m_writtenFile = path;
        publishLastWords("the unsaved edits were saved to " + QFile::encodeName(path));
    }
    else
        noSaveInProgress();
}

int WatchingSeam::execMessageBox(QMessageBox& box)
{
    return m_next.execMessageBox(box);
}

QString WatchingSeam::getSaveFileName(const QString& caption, const QString& suggestedPath,
                                      const QString& filter, QString* selectedFilter,
                                      QFileDialog::Options options)
{
    return m_next.getSaveFileName(caption, suggestedPath, filter, selectedFilter, options);
}

QString WatchingSeam::getOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                                      QString* selectedFilter, QFileDialog::Options options)
{
    return m_next.getOpenFileName(caption, folder, filter, selectedFilter, options);
}

bool WatchingSeam::programEnding() const
{
    return m_next.programEnding();
}

void WatchingSeam::documentWriteStarted(const QString& path, const std::string& temporary)
{
    saveInProgress(path, temporary);
    m_next.documentWriteStarted(path, temporary);
}

void WatchingSeam::documentWriteEnded(const QString& path, bool written)
{
    // A save of the user's own: the edits made after it are not in the file.
    noSaveInProgress();
    m_next.documentWriteEnded(path, written);
}

QString ClosingSeam::getOpenFileName(const QString&, const QString&, const QString&, QString*,
                                     QFileDialog::Options)
{
    return QString();
}

bool dismissModalDialogs()
{
    bool found = false;
    while (QWidget* popup = QApplication::activePopupWidget())
    {
        found = true;
        if (!popup->close())
            break;
    }
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        if (!widget->isVisible() || !widget->isModal())
            continue;
        found = true;
        if (auto* box = qobject_cast<QMessageBox*>(widget))
        {
            // Its escape button, or what closing the box does (Qt's own escape button of the box), or, for a
            // box that cannot be closed so, its default or first button.
            if (QAbstractButton* escape = box->escapeButton())
                escape->click();
            else if (!box->close())
                if (QAbstractButton* button =
                        box->defaultButton() ? box->defaultButton() : box->buttons().value(0))
                    button->click();
            continue;
        }
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    }
    return found;
}

Termination::Termination(std::function<QWidget*()> window, QObject* parent)
    : QObject(parent), m_window(std::move(window))
{
}

Termination::~Termination()
{
    uninstall();
}

bool Termination::install()
{
    if (g_pipe[0].load() >= 0)
        return true;
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    g_pipe[0].store(ends[0]);
    g_pipe[1].store(ends[1]);
    using termination::kEndStage;
    using termination::kExitStage;
    using termination::kStartStage;
    char head[sizeof g_alarmHead[0] / sizeof g_alarmHead[0][0]];
    std::snprintf(head, sizeof head,
                  "%s: still running %u s after the signal; ended without closing the editor", kProgram,
                  kHardLimitSeconds);
    termination::storeText(g_alarmHead[kEndStage], head);
    std::snprintf(head, sizeof head,
                  "%s: still running %u s after the signal; ended without closing the editor", kProgram,
                  kStartLimitSeconds);
    termination::storeText(g_alarmHead[kStartStage], head);
    g_stage.store(kEndStage);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer build's own checks at the process's exit (the leak check scans the whole heap: seconds, on
    // a loaded machine tens of them) are the test build's, not the program's exit: the last resort is
    // disarmed before them, once the exit handlers registered from here on have run.
    static const bool disarmedAtExit = std::atexit(&termination::disarmAtExit) == 0;
    (void)disarmedAtExit;
#endif
    noSaveInProgress();
    m_watch = std::make_unique<WatchingSeam>(NS_Utilities::dialogSeam());
    m_watchFormer = NS_Utilities::setDialogSeam(m_watch.get());
    auto* notifier = new QSocketNotifier(g_pipe[0].load(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Termination::readPipe);
    struct sigaction alarmAction
    {
    };
    alarmAction.sa_handler = &onAlarm;
    sigemptyset(&alarmAction.sa_mask);
    sigaction(SIGALRM, &alarmAction, nullptr);
    struct sigaction action
    {
    };
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : kEndSignals)
        sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignalCount; ++i)
    {
        struct sigaction& former = g_formerActions[i];
        sigaction(kEndSignals[i], nullptr, &former);
        // Started under nohup, the program is to outlive its terminal. (A shell also starts a job in the
        // background with SIGINT and SIGQUIT ignored; those still end the program, as SIGINT always has.)
        g_handled[i] = kEndSignals[i] != SIGHUP || former.sa_handler != SIG_IGN;
        if (g_handled[i])
            sigaction(kEndSignals[i], &action, nullptr);
    }
    // A signal that came while they were held is taken here, by this thread.
    if (g_holding)
        pthread_sigmask(SIG_UNBLOCK, &g_held, nullptr);
    return true;
}

void Termination::markStarted()
{
    g_started.store(true);
}

void Termination::uninstall()
{
    if (m_seam)
    {
        NS_Utilities::setDialogSeam(m_former);
        report();
        m_seam.reset();
    }
    if (m_watch)
    {
        NS_Utilities::setDialogSeam(m_watchFormer);
        m_watch.reset();
    }
    if (g_pipe[0].load() < 0)
        return;
    // Once a signal has begun the end, what is left is the process's own exit: a second signal then (a person
    // pressing Ctrl+C again, a service manager repeating SIGTERM) must not kill it half way, with a signal's
    // exit status, after the edits were kept. The end signals are ignored from here on; without an end begun,
    // the former handlers come back.
    const bool endBegun = g_signals.load() != 0 || m_signal != 0;
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < kEndSignalCount; ++i)
        if (std::exchange(g_handled[i], false))
            sigaction(kEndSignals[i], endBegun ? &ignore : &g_formerActions[i], nullptr);
    if (endBegun)
    {
        // The exit is part of the end the signal asked for, and with the end signals ignored the last resort
        // is all that can still end it: it stays armed, counting from the signal, and says what became of
        // the edits should the exit hang (a library's teardown waiting for ever). Its words are written
        // before they are used: the handler reads the stage's own.
        using termination::kExitStage;
        char head[sizeof g_alarmHead[0] / sizeof g_alarmHead[0][0]];
        std::snprintf(head, sizeof head, "%s: still running %u s after the signal; its exit was cut short",
                      kProgram,
                      g_stage.load() == termination::kStartStage ? kStartLimitSeconds : kHardLimitSeconds);
        termination::storeText(g_alarmHead[kExitStage], head);
        g_stage.store(kExitStage);
    }
    else
    {
        alarm(0);
        g_lastWords = -1;
    }
    g_signals.store(0);
    g_started.store(false);
    for (std::atomic<int>& end : g_pipe)
        close(end.exchange(-1));
}

void Termination::readPipe()
{
    unsigned char bytes[16];
    ssize_t got = 0;
    int number = 0;
    while ((got = read(g_pipe[0].load(), bytes, sizeof bytes)) > 0)
        number = bytes[0];
    if (number != 0)
        begin(number);
}

void Termination::begin(int number)
{
    if (m_signal != 0)
        return;
    m_signal = number;
    // The end begins now: the last resort counts from here (a signal of the start was held until the editor
    // was built).
    if (g_pipe[0].load() >= 0)
    {
        g_stage.store(termination::kEndStage);
        alarm(kHardLimitSeconds);
    }
    printLine(QStringLiteral("%1: closing").arg(QLatin1String(signalName(number))));
    m_seam = std::make_unique<ClosingSeam>();
    m_former = NS_Utilities::setDialogSeam(m_seam.get());
    (void)dismissModalDialogs();
    QTimer::singleShot(0, this, &Termination::finish);
}

void Termination::finish()
{
    // The dialogs dismissed above end their event loops only once control is back in them.
    if (dismissModalDialogs())
    {
        QTimer::singleShot(kRetryMs, this, &Termination::finish);
        return;
    }
    if (QWidget* window = m_window ? m_window() : nullptr; window && window->isVisible())
        window->close();
    report();
    // Unlike quit(), not refused when a window would not close.
    QCoreApplication::exit(m_savingFailed ? 1 : 0);
}

void Termination::report()
{
    if (!m_seam || m_reported)
        return;
    if (const QString& file = m_seam->writtenFile(); !file.isEmpty())
    {
        m_reported = true;
        printLine(QStringLiteral("unsaved edits saved to %1").arg(file));
    }
    else if (m_seam->saveFailed())
    {
        m_reported = true;
        m_savingFailed = true;
        printLine(QStringLiteral("the unsaved edits could not be saved: no file holds them"));
    }
}

} // namespace StandaloneTermination
