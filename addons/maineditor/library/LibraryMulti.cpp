/*
 * Shows the user multis as rows under one folder and turns a confirmed row into a multi change.
 * createList fills the list and multiNumbers in step, so an item index is also the position of its
 * multi number. programChange only records the committed index; decideClose later looks the number
 * up and sends it. Refreshing takes two steps: refreshList requests the names, and acquiredList
 * rebuilds the list when bulkEnd arrives.
 */
#include "library/LibraryMulti.h"

#include <QApplication>
#include <QMap>
#include <QPixmap>

#include "library/LibraryList.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/EditorAddresses.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"

namespace LibraryMultiDetail
{
using EditorAddresses::kEditorState;
using EditorAddresses::kOnlineValue;
constexpr short kMultiNumber = 3;
// The bulk of the user multis' names.
constexpr int kUserMultiNamesBulk = 14;
} // namespace LibraryMultiDetail

QString LibraryMulti::UserBank()
{
    return QStringLiteral("User");
}

QString LibraryMulti::numberText(unsigned int multi)
{
    // Banks hold 16 multis, with letter and slot taken from the zero-based number: 127 gives 127 /
    // 16 = 7 and 127 % 16 + 1 = 16, so "128  (H-16)".
    return QString::asprintf("%d  (%c-%02d)", int(multi + 1), char('A' + multi / 16), int(multi % 16 + 1));
}

LibraryMulti::LibraryMulti(QWidget* parent, MainEditorIEditorExtensions* mainEditor)
    : LibrarySuperClass(parent, mainEditor)
{
    setObjectName(QStringLiteral("LibraryMulti"));
    label->setBackgroundPixmap(QPixmap(QStringLiteral(":/img/library/frul_txt_multi_lib.png")));
    frameCategoryBankSelect->hide();
    frameFavorite->hide();
    connect(buttonRefresh, SIGNAL(clicked()), this, SLOT(refreshList()));
    // The last argument leaves immediateCommit off, so a keyboard move commits only after the
    // list's delay; decideClose has to flush it for that reason.
    listView = new CLibraryList(this, QStringLiteral("Bank/Name"), 135, Qt::AlignLeft | Qt::AlignVCenter,
                                false, -1, true, false);
    listView->setGeometry(LibraryListRect);
    listView->addColumn(QStringLiteral("No."), 56, Qt::AlignRight | Qt::AlignVCenter);
}

LibraryMulti::~LibraryMulti() = default;

void LibraryMulti::initialize(R7QIMemAPI* api)
{
    LibrarySuperClass::initialize(api);
    connectListView();
    if (api)
        (void)CSimpleNotifier::Create(*api, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                      SLOT(updateOnlineState(int)));
}

void LibraryMulti::createList()
{
    using namespace LibraryMultiDetail;
    // A choice belongs to the opening it was made in.
    committed = false;
    committedIndex = -1;
    QMap<unsigned int, QString> multis;
    int current = -1;
    if (memAPI)
    {
        (void)memAPI->MAPI_getMultiList(multis);
        current = memAPI->MAPI_getIndParam(kEditorState, kMultiNumber, 0, false, nullptr);
    }
    listView->clearItem();
    multiNumbers.clear();
    int cursor = -1;
    for (auto multi = multis.cbegin(); multi != multis.cend(); ++multi)
    {
        // The sign test must come before the cast: -1 as unsigned would become a huge key. The
        // size is read before the append below, so it is this item's index.
        if (current >= 0 && multi.key() == unsigned(current))
            cursor = int(multiNumbers.size());
        listView->addItem(UserBank(), multi.value(), QStringList{numberText(multi.key())}, 0, false, false,
                          false);
        multiNumbers.append(multi.key());
    }
    listView->restoreCondition();
    if (cursor >= 0)
        listView->moveCursor(cursor);
}

void LibraryMulti::programChange(int index)
{
    committedIndex = index;
    committed = true;
}

void LibraryMulti::decideClose()
{
    // A keyboard move still waiting for its commit delay is the choice the user confirms.
    if (listView)
        listView->flushCommit();
    // The index is a row, not a multi number: with multiNumbers 0, 1, 5, row 2 sends 5. Without a
    // commit, nothing is sent and the panel just closes.
    if (memAPI && committed && committedIndex >= 0 && committedIndex < multiNumbers.size())
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        (void)memAPI->MAPI_flushUndoBuffers();
        (void)memAPI->MAPI_multiChange(multiNumbers.at(committedIndex));
        QApplication::restoreOverrideCursor();
    }
    // Clears the record so that a second confirmation without a new commit sends nothing.
    committed = false;
    LibrarySuperClass::decideClose();
}

void LibraryMulti::externalClose()
{
    cancelClose();
}

void LibraryMulti::refreshList()
{
    // The button stays hidden until acquiredList shows it again, so a second click cannot start
    // another request meanwhile.
    buttonRefresh->hide();
    if (mainEditor)
        mainEditor->waitBulk(true, true);
    if (!memAPI)
        return;
    (void)memAPI->MAPI_signalSlot(SIGNAL(bulkEnd(bool)), this, SLOT(acquiredList()), true);
    (void)memAPI->MAPI_prepareBulk(static_cast<Bulk::BulkType>(LibraryMultiDetail::kUserMultiNamesBulk));
    (void)memAPI->MAPI_requestNextBulk();
}

void LibraryMulti::acquiredList()
{
    // Undoes the hookup made in refreshList, so later bulk transfers do not rebuild the list.
    if (memAPI)
        (void)memAPI->MAPI_signalSlot(SIGNAL(bulkEnd(bool)), this, SLOT(acquiredList()), false);
    // The rebuilt list has its cursor on the current multi again: a choice made before is forgotten with it.
    createList();
    listView->repaint();
    buttonRefresh->show();
}

void LibraryMulti::updateOnlineState(int value)
{
    // Only an open panel closes; the main window keeps it hidden between uses.
    if (value != LibraryMultiDetail::kOnlineValue && !isHidden())
        cancelClose();
}
