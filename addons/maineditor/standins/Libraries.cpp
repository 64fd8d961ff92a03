#include "standins/Libraries.h"

LibrarySuperClass::LibrarySuperClass(QWidget* parent, MainEditorIEditorExtensions* window,
                                     const QString& label)
    : CStandInPanel(parent, window, label, QSize(515, 540))
{
}

LibrarySuperClass::~LibrarySuperClass() = default;

void LibrarySuperClass::externalClose()
{
    record(QStringLiteral("externalClose"));
    if (mainWindow())
        mainWindow()->screenSlide(false, MainEditorIEditorExtensions::AreaLibrary);
}

void LibrarySuperClass::cancel()
{
    record(QStringLiteral("cancel"));
}

void LibrarySuperClass::allOpen()
{
    record(QStringLiteral("allOpen"));
}

void LibrarySuperClass::allClose()
{
    record(QStringLiteral("allClose"));
}

LibraryProgram::LibraryProgram(QWidget* parent, MainEditorIEditorExtensions* window, const QString& label)
    : LibrarySuperClass(parent, window, label)
{
}

void LibraryProgram::updateListView()
{
    record(QStringLiteral("updateListView"));
}

void LibraryProgram::saveState(KeepState& state) const
{
    state.view = view;
}

void LibraryProgram::loadState(const KeepState& state)
{
    record(QStringLiteral("loadState(%1)").arg(state.view));
    if (state.view == 1 || state.view == 2)
        view = state.view;
}

void LibraryProgram::doCategory()
{
    view = 1;
}

void LibraryProgram::doBank()
{
    view = 2;
}

LibraryVoice::LibraryVoice(QWidget* parent, MainEditorIEditorExtensions* window)
    : LibraryProgram(parent, window, QStringLiteral("LibraryVoice"))
{
}

void LibraryVoice::setPart(int part, bool silent)
{
    record(QStringLiteral("setPart(%1,%2)")
               .arg(part)
               .arg(silent ? QStringLiteral("true") : QStringLiteral("false")));
}

LibraryArpeggio::LibraryArpeggio(QWidget* parent, MainEditorIEditorExtensions* window)
    : LibraryProgram(parent, window, QStringLiteral("LibraryArpeggio"))
{
}

void LibraryArpeggio::setPartSF(int part, int sf)
{
    record(QStringLiteral("setPartSF(%1,%2)").arg(part).arg(sf));
}

LibraryWave::LibraryWave(QWidget* parent, MainEditorIEditorExtensions* window)
    : LibraryProgram(parent, window, QStringLiteral("LibraryWave"))
{
}

void LibraryWave::setPartElement(int part, int element)
{
    record(QStringLiteral("setPartElement(%1,%2)").arg(part).arg(element));
}

LibraryMulti::LibraryMulti(QWidget* parent, MainEditorIEditorExtensions* window)
    : LibrarySuperClass(parent, window, QStringLiteral("LibraryMulti"))
{
}

void LibraryMulti::createList()
{
    record(QStringLiteral("createList"));
}
