#pragma once
// The voice library is its own panel (library/LibraryVoice.h). Stand-ins of the arpeggio, wave and multi
// libraries on the real panel bases (form, list wiring, decide and cancel through the window's slide, views
// and KeepState): each has the operations the window calls on it, records them as text ("setPartSF(3,1)")
// for the tests, and shows empty lists until its panel lands.

#include <QString>
#include <QStringList>

#include "library/LibraryProgram.h"
#include "library/LibrarySuperClass.h"
#include "library/LibraryVoice.h"
#include "maineditor/MainEditorIEditorExtensions.h"

// The record of calls a library stand-in keeps.
class LibraryStandInCalls
{
public:
    // The calls made so far, oldest first.
    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // How often a call (its whole text, "setPart(3,false)") was made.
    int callCount(const QString& call) const { return m_calls.count(call); }

protected:
    void record(const QString& call) { m_calls.append(call); }

private:
    QStringList m_calls;
};

// A program library stand-in: both lists exist, placed and empty.
class LibraryProgramStandIn : public LibraryProgram, public LibraryStandInCalls
{
    Q_OBJECT

public:
    LibraryProgramStandIn(QWidget* parent, MainEditorIEditorExtensions* window);

    void externalClose() override;
    void cancel() override;

protected:
    void programChange(int index) override;
    void createCategoryList() override;
    void createBankList() override;
    void refreshList() override;
};

class LibraryArpeggio : public LibraryProgramStandIn
{
    Q_OBJECT

public:
    LibraryArpeggio(QWidget* parent, MainEditorIEditorExtensions* window);

    void setPartSF(int part, int sf);
};

class LibraryWave : public LibraryProgramStandIn
{
    Q_OBJECT

public:
    LibraryWave(QWidget* parent, MainEditorIEditorExtensions* window);

    void setPartElement(int part, int element);
};

class LibraryMulti : public LibrarySuperClass, public LibraryStandInCalls
{
    Q_OBJECT

public:
    LibraryMulti(QWidget* parent, MainEditorIEditorExtensions* window);

    void createList();
    void externalClose() override;
    void cancel() override;

protected:
    void programChange(int index) override;
};
