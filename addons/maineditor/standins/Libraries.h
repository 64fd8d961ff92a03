#pragma once
// Stand-ins of the four library panels (515 x 540, slid in at (499, 3) of the window). A panel that closes
// itself calls the window's screenSlide (false, 0), as externalClose does here.

#include "maineditor/MainEditorIEditorExtensions.h"
#include "standins/StandInPanel.h"

class LibrarySuperClass : public CStandInPanel
{
    Q_OBJECT

public:
    LibrarySuperClass(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label);
    ~LibrarySuperClass() override;

    // Closes the panel from outside: it slides out through the window.
    virtual void externalClose();
    virtual void cancel();
    void selectGlobalPos(const QPoint&) {}

public slots:
    void allOpen();
    void allClose();
};

// The libraries with a list view (1 category view, 2 bank view).
class LibraryProgram : public LibrarySuperClass
{
    Q_OBJECT

public:
    using KeepState = LibraryProgramKeepState;

    LibraryProgram(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label);

    void updateListView();
    void saveState(KeepState& state) const;
    // 1 or 2 set the view; other values leave it.
    void loadState(const KeepState& state);

    int view = 1;

public slots:
    void doCategory();
    void doBank();
};

class LibraryVoice : public LibraryProgram
{
    Q_OBJECT

public:
    LibraryVoice(QWidget* parent, MainEditorIEditorExtensions* window);

    void setPart(int part, bool silent);
};

class LibraryArpeggio : public LibraryProgram
{
    Q_OBJECT

public:
    LibraryArpeggio(QWidget* parent, MainEditorIEditorExtensions* window);

    void setPartSF(int part, int sf);
};

class LibraryWave : public LibraryProgram
{
    Q_OBJECT

public:
    LibraryWave(QWidget* parent, MainEditorIEditorExtensions* window);

    void setPartElement(int part, int element);
};

class LibraryMulti : public LibrarySuperClass
{
    Q_OBJECT

public:
    LibraryMulti(QWidget* parent, MainEditorIEditorExtensions* window);

    void createList();
};
