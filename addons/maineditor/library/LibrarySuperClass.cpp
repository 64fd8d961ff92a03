#include "library/LibrarySuperClass.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QShowEvent>

#include "library/LibraryList.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "utilities/FontAdjust.h"

LibrarySuperClass::LibrarySuperClass(QWidget* parent, MainEditorIEditorExtensions* mainEditor)
    : CBgFrame(parent, nullptr), mainEditor(mainEditor)
{
    setupUi(this);
    NS_Utilities::adjustFont(this);

    // Queued, so that the panel closes after the button has finished its click.
    connect(closeButton, SIGNAL(clicked()), this, SLOT(cancelClose()), Qt::QueuedConnection);
    connect(closeCancel, SIGNAL(clicked()), this, SLOT(cancelClose()), Qt::QueuedConnection);
    connect(closeOK, SIGNAL(clicked()), this, SLOT(decideClose()), Qt::QueuedConnection);

    installShortcut(QStringLiteral("Return"), SLOT(decision()));
    installShortcut(QStringLiteral("Enter"), SLOT(decision()));

    slideBlocker = new QWidget(this);
    slideBlocker->setGeometry(rect());
    slideBlocker->hide();
}

LibrarySuperClass::~LibrarySuperClass() = default;

void LibrarySuperClass::initialize(R7QIMemAPI* api)
{
    memAPI = api;
}

void LibrarySuperClass::selectGlobalPos(const QPoint&) {}

void LibrarySuperClass::installShortcut(const QString& keys, const char* slot)
{
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(keys));
    connect(action, SIGNAL(triggered()), this, slot);
    addAction(action);
}

void LibrarySuperClass::connectListView()
{
    if (!listView)
        return;
    connect(listView, SIGNAL(scrollChanged()), this, SLOT(scrollUpdate()));
    connect(listView, SIGNAL(committed(int)), this, SLOT(programChange(int)));
    connect(listView, SIGNAL(requestClose()), this, SLOT(decideClose()));
    connect(scrollBar, SIGNAL(valueChanged(int)), listView, SLOT(setScrollOffset(int)));
    connect(buttonFolderUp, SIGNAL(clicked()), listView, SLOT(folderUp()));
    connect(buttonFolderDown, SIGNAL(clicked()), listView, SLOT(folderDown()));
    connect(searchWord, SIGNAL(textChanged(QString)), listView, SLOT(search(QString)));
    connect(buttonFavorite, SIGNAL(toggled(bool)), listView, SLOT(narrowChecked(bool)));
    listView->show();
    for (QWidget* widget : {static_cast<QWidget*>(buttonCategory), static_cast<QWidget*>(buttonBank),
                            static_cast<QWidget*>(scrollBar), static_cast<QWidget*>(buttonFolderUp),
                            static_cast<QWidget*>(buttonFolderDown)})
        widget->setFocusProxy(listView);
}

void LibrarySuperClass::disconnectListView()
{
    if (!listView)
        return;
    disconnect(listView, SIGNAL(scrollChanged()), this, SLOT(scrollUpdate()));
    disconnect(listView, SIGNAL(committed(int)), this, SLOT(programChange(int)));
    disconnect(listView, SIGNAL(requestClose()), this, SLOT(decideClose()));
    disconnect(scrollBar, SIGNAL(valueChanged(int)), listView, SLOT(setScrollOffset(int)));
    disconnect(buttonFolderUp, SIGNAL(clicked()), listView, SLOT(folderUp()));
    disconnect(buttonFolderDown, SIGNAL(clicked()), listView, SLOT(folderDown()));
    disconnect(searchWord, SIGNAL(textChanged(QString)), listView, SLOT(search(QString)));
    disconnect(buttonFavorite, SIGNAL(toggled(bool)), listView, SLOT(narrowChecked(bool)));
    listView->hide();
}

void LibrarySuperClass::scrollUpdate()
{
    if (!listView)
        return;
    const int last = listView->lineCount() - listView->pageLines();
    scrollBar->setRange(0, last > 0 ? last : 0);
    scrollBar->setPageStep(listView->pageLines());
    scrollBar->setValue(listView->scrollOffset());
}

void LibrarySuperClass::decision()
{
    if (listView)
        listView->decision();
}

void LibrarySuperClass::allOpen()
{
    if (listView)
        listView->allOpen();
}

void LibrarySuperClass::allClose()
{
    if (listView)
        listView->allClose();
}

void LibrarySuperClass::decideClose()
{
    if (listView)
        listView->flushCommit();
    slideOut();
}

void LibrarySuperClass::cancelClose()
{
    slideOut();
}

void LibrarySuperClass::slideOut()
{
    if (!mainEditor)
    {
        close();
        return;
    }
    slideBlocker->raise();
    slideBlocker->show();
    mainEditor->screenSlide(false, MainEditorIEditorExtensions::AreaLibrary);
}

void LibrarySuperClass::externalClose()
{
    decideClose();
}

void LibrarySuperClass::cancel()
{
    cancelClose();
}

void LibrarySuperClass::showEvent(QShowEvent* event)
{
    CBgFrame::showEvent(event);
    slideBlocker->hide();
    if (listView)
        listView->setFocus(Qt::OtherFocusReason);
}

void LibrarySuperClass::closeEvent(QCloseEvent* event)
{
    searchWord->clear();
    if (listView)
    {
        listView->release();
        listView->allClose();
    }
    CBgFrame::closeEvent(event);
}
