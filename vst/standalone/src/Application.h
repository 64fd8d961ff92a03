#pragma once
// The standalone program's application object: it takes the files the desktop asks it to open (a file-open
// event, or the path given on the command line) to the current host.

#include <QApplication>
#include <QString>

class QFileOpenEvent;

class CApplication : public QApplication
{
    Q_OBJECT

public:
    // Connects fileOpenRequest to applicationFileOpen, queued: a file asked for before the window exists is
    // opened once the event loop runs.
    CApplication(int& argc, char** argv);
    ~CApplication() override;

    bool event(QEvent* event) override;

    // A file-open event: the main window, when there is one, is shown normally if it is minimised and
    // activated, then the file is opened. Usable with any application object.
    static bool handleFileOpenEvent(const QFileOpenEvent* event);
    // Opens the file at once when the current host has a main window; otherwise queues it for the event loop.
    static void fileOpen(const QString& path);

signals:
    void fileOpenRequest(const QString& path);

public:
    // The path to the current host's applicationFileOpen (as UTF-16); false without a host or when the
    // plug-in did not take it, which is then said on standard error and, with a main window, in a box
    // ("\"<path>\" was not opened: <reason>.", the words the editor gives a file it refuses).
    static bool applicationFileOpen(const QString& path);
};
