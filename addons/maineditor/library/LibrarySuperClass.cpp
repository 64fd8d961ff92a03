#include "library/LibrarySuperClass.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShowEvent>
#include <QSignalBlocker>

#include "library/LibraryList.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/EditorAddresses.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/Captions.h"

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
    // It only takes the clicks (it draws nothing): the words of the controls under it stay in sight.
    slideBlocker->setProperty(NS_Widgets::kDimmingOverlayProperty, true);
    slideBlocker->hide();

    searchWord->installEventFilter(this);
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
    // Unique: wiring the same list twice must not deliver its commits twice.
    connect(listView, SIGNAL(scrollChanged()), this, SLOT(scrollUpdate()), Qt::UniqueConnection);
    connect(listView, SIGNAL(committed(int)), this, SLOT(programChange(int)), Qt::UniqueConnection);
    connect(listView, SIGNAL(requestClose()), this, SLOT(decideClose()), Qt::UniqueConnection);
    connect(scrollBar, SIGNAL(valueChanged(int)), listView, SLOT(setScrollOffset(int)), Qt::UniqueConnection);
    connect(buttonFolderUp, SIGNAL(clicked()), listView, SLOT(folderUp()), Qt::UniqueConnection);
    connect(buttonFolderDown, SIGNAL(clicked()), listView, SLOT(folderDown()), Qt::UniqueConnection);
    connect(searchWord, SIGNAL(textChanged(QString)), listView, SLOT(search(QString)), Qt::UniqueConnection);
    connect(buttonFavorite, SIGNAL(toggled(bool)), listView, SLOT(narrowChecked(bool)), Qt::UniqueConnection);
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
    keepTries();
    slideOut();
}

void LibrarySuperClass::cancelClose()
{
    // The list's commit timer would otherwise deliver the held-back entry while (or after) the panel slides
    // out, auditioning a choice the user has just cancelled.
    dropHeldCommit();
    m_tried = false;
    if (memAPI)
        memAPI->releaseTry();
    slideOut();
}

LibrarySuperClass::TrialStep::TrialStep(LibrarySuperClass& panel) : m_api(panel.memAPI)
{
    // Until the tries are kept or taken back, the host saves the part as it is before the first of them.
    if (m_api && !panel.m_tried)
        m_api->holdBeforeTry(panel.triedPart());
    panel.m_tried = true;
    if (m_api)
        m_api->beginTrialStep();
}

LibrarySuperClass::TrialStep::~TrialStep()
{
    if (m_api)
        m_api->endTrialStep();
}

void LibrarySuperClass::keepTries()
{
    if (m_tried && memAPI)
    {
        // Kept, the tries are an edit of the plug-in's state as any other.
        (void)memAPI->MAPI_setIndParam(EditorAddresses::kEditFlag, EditorAddresses::kEditFlagVst, 0, 1,
                                       memAPI->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
        memAPI->noteSavedStateChange();
    }
    if (memAPI)
        memAPI->releaseTry();
    m_tried = false;
}

void LibrarySuperClass::dropHeldCommit()
{
    if (!listView)
        return;
    const QSignalBlocker quiet(listView);
    listView->flushCommit();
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

bool LibrarySuperClass::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != searchWord)
        return CBgFrame::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape ||
        static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
        return false;
    // The field takes its Escape before any shortcut does (the panel's cancel among them), and the release
    // too: the name field would otherwise end its edit on it.
    event->accept();
    if (type != QEvent::KeyPress)
        return type == QEvent::KeyRelease;
    if (!searchWord->text().isEmpty())
        searchWord->clear();
    else if (listView && listView->isVisible())
        listView->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    return true;
}

void LibrarySuperClass::showEvent(QShowEvent* event)
{
    CBgFrame::showEvent(event);
    slideBlocker->hide();
    // Every library shares the form's words; laid out when the panel first shows, over its list, and then
    // following the switches its kind hides.
    if (!NS_Widgets::CCaptionLayer::of(this))
        NS_Widgets::CCaptionLayer::install(this,
                                           NS_Widgets::captionTable(QStringLiteral("LibrarySuperClass")));
    if (listView)
        listView->setFocus(Qt::OtherFocusReason);
}

void LibrarySuperClass::closeEvent(QCloseEvent* event)
{
    searchWord->clear();
    dropHeldCommit();
    // Closed neither by deciding nor by cancelling: the tries stand.
    keepTries();
    if (listView)
    {
        listView->release();
        listView->allClose();
    }
    CBgFrame::closeEvent(event);
}
