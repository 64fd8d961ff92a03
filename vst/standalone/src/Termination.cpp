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
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace StandaloneTermination
{

namespace termination
{

constexpr const char* kProgram = "tarnlow_standalone";
constexpr const char* kExtension = ".T5E";
// How often the end looks again for a modal dialog that has not gone yet.
constexpr int kRetryMs = 10;

// The pipe through which the signal handler reaches the GUI thread; written only by the handler.
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signals = 0;
// The last resort's line, written before any signal can come; read only by the alarm's handler.
char g_alarmText[128] = {};

void onSignal(int number)
{
    const int saved = errno;
    if (g_signals == 0)
    {
        g_signals = 1;
        const unsigned char byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
        alarm(kHardLimitSeconds);
    }
    errno = saved;
}

void onAlarm(int)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, g_alarmText, std::strlen(g_alarmText));
    _exit(1);
}

const char* signalName(int number)
{
    return number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "a signal";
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
using namespace termination;

QString recoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/TarnlowEditor/recovery");
}

QString recoveryPath(const QString& documentName)
{
    QString name = QFileInfo(documentName).completeBaseName();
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

void ClosingSeam::documentWriteEnded(const QString& path, bool written)
{
    m_triedSave = true;
    if (written)
        m_writtenFile = path;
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
    if (g_pipe[0] >= 0)
        return true;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    std::snprintf(g_alarmText, sizeof g_alarmText,
                  "%s: still running %u s after the signal; ended without closing the editor\n", kProgram,
                  kHardLimitSeconds);
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Termination::readPipe);
    struct sigaction action
    {
    };
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction alarmAction
    {
    };
    alarmAction.sa_handler = &onAlarm;
    sigemptyset(&alarmAction.sa_mask);
    sigaction(SIGALRM, &alarmAction, nullptr);
    return true;
}

void Termination::uninstall()
{
    if (m_seam)
    {
        NS_Utilities::setDialogSeam(m_former);
        report();
        m_seam.reset();
    }
    if (g_pipe[0] < 0)
        return;
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // The end the last resort guards has come: what follows (the process's own exit) must not be cut off.
    alarm(0);
    g_signals = 0;
    for (int& fd : g_pipe)
    {
        close(fd);
        fd = -1;
    }
}

void Termination::readPipe()
{
    unsigned char bytes[16];
    ssize_t got = 0;
    int number = 0;
    while ((got = read(g_pipe[0], bytes, sizeof bytes)) > 0)
        number = bytes[0];
    if (number != 0)
        begin(number);
}

void Termination::begin(int number)
{
    if (m_signal != 0)
        return;
    m_signal = number;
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
