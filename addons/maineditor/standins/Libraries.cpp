/*
 * Builds library panels whose lists are real widgets that stay empty. The panels derived from
 * LibraryProgramStandIn own two lists, by category and by bank; the multi library owns one and
 * hides the view selector and the refresh frame. An operation passes its own text to record first
 * and then, where it has an effect, goes on to the base class or updates the view, so the text
 * shows what was asked even when nothing visible changes.
 */
#include "standins/Libraries.h"

#include <QPixmap>

#include "library/LibraryList.h"

namespace LibrariesStandInDetail
{
// Each list gets the same LibraryListRect, so the category and bank lists of one panel lie on top
// of each other. Both start hidden; one has to be shown before anything appears there.
CLibraryList* makeList(QWidget* panel, const QString& title)
{
    auto* list = new CLibraryList(panel, title, 135, Qt::AlignLeft | Qt::AlignVCenter, false, -1, true, true);
    list->setGeometry(LibraryListRect);
    list->hide();
    return list;
}
} // namespace LibrariesStandInDetail

LibraryProgramStandIn::LibraryProgramStandIn(QWidget* parent, MainEditorIEditorExtensions* window)
    : LibraryProgram(parent, window)
{
    categoryList = LibrariesStandInDetail::makeList(this, QStringLiteral("Category/Name"));
    bankList = LibrariesStandInDetail::makeList(this, QStringLiteral("Bank/Name"));
}

void LibraryProgramStandIn::externalClose()
{
    // Recorded before the base class runs, so this entry stands ahead of whatever the base does
    // while closing.
    record(QStringLiteral("externalClose"));
    LibraryProgram::externalClose();
}

void LibraryProgramStandIn::cancel()
{
    record(QStringLiteral("cancel"));
    LibraryProgram::cancel();
}

void LibraryProgramStandIn::programChange(int index)
{
    // Nothing is selected or loaded: index 3 only gives the text "programChange(3)".
    record(QStringLiteral("programChange(%1)").arg(index));
}

void LibraryProgramStandIn::createCategoryList()
{
    categoryList->clearItem();
    categoryList->restoreCondition();
}

void LibraryProgramStandIn::createBankList()
{
    bankList->clearItem();
    bankList->restoreCondition();
}

void LibraryProgramStandIn::refreshList()
{
    record(QStringLiteral("refreshList"));
    updateListView();
}

LibraryArpeggio::LibraryArpeggio(QWidget* parent, MainEditorIEditorExtensions* window)
    : LibraryProgramStandIn(parent, window)
{
    setObjectName(QStringLiteral("LibraryArpeggio"));
    label->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/library/frul_txt_arp_lib.png")));
}

void LibraryArpeggio::setPartSF(int part, int sf)
{
    // Both numbers go into the text alone, "setPartSF(3,1)" for part 3 and sf 1; no member keeps
    // them, and the view is updated the same way for any values.
    record(QStringLiteral("setPartSF(%1,%2)").arg(part).arg(sf));
    updateListView();
}

LibraryWave::LibraryWave(QWidget* parent, MainEditorIEditorExtensions* window)
    : LibraryProgramStandIn(parent, window)
{
    setObjectName(QStringLiteral("LibraryWave"));
    label->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/library/frul_txt_wave_lib.png")));
}

void LibraryWave::setPartElement(int part, int element)
{
    record(QStringLiteral("setPartElement(%1,%2)").arg(part).arg(element));
    updateListView();
}

LibraryMulti::LibraryMulti(QWidget* parent, MainEditorIEditorExtensions* window)
    : LibrarySuperClass(parent, window)
{
    setObjectName(QStringLiteral("LibraryMulti"));
    label->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/library/frul_txt_multi_lib.png")));
    // One list and no view selector or refresh.
    frameCategoryBankSelect->hide();
    frameRefresh->hide();
    // connectListView takes no list as argument, so listView has to be assigned before the call.
    listView = LibrariesStandInDetail::makeList(this, QStringLiteral("Name"));
    connectListView();
}

void LibraryMulti::createList()
{
    record(QStringLiteral("createList"));
    listView->clearItem();
    listView->restoreCondition();
}

void LibraryMulti::externalClose()
{
    record(QStringLiteral("externalClose"));
    LibrarySuperClass::externalClose();
}

void LibraryMulti::cancel()
{
    record(QStringLiteral("cancel"));
    LibrarySuperClass::cancel();
}

void LibraryMulti::programChange(int index)
{
    record(QStringLiteral("programChange(%1)").arg(index));
}
