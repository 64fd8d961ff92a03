/*
 * Lets the user open an editor file, pick voices or a bank in a source list and a place in a
 * target list, and copies the voices row by row into the instrument's user banks. initialize()
 * must follow construction, as it creates both lists; before it, openFile and applyView return at
 * once. Selection changes in either list reach selectChanged, which asks canImport whether to show
 * the import button. importClicked chooses a voice or a bank import; both end in the list form of
 * doImport, which writes through the memory API, starts the send and reports a failed voice.
 */
#include "importstore/Import.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QSettings>
#include <QVariant>

#include <atomic>

#include "importstore/ImportList.h"
#include "importstore/ImportStoreAddOn.h"
#include "importstore/PlaceText.h"
#include "importstore/UserBankList.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/DocuSaveLoad.h"
#include "utilities/FontAdjust.h"
#include "utilities/Helpers.h"
#include "widgets/Captions.h"

namespace Import_cpp
{
// The source list covers x 79 to 569, which leaves 11 pixels before the target list at x 581. Its
// height of 461 matches ImportUserBankList::kListSize; change them together to keep the lower
// edges level.
const QRect kImportListGeometry(79, 98, 491, 461);
const QPoint kUserBankListPosition(581, 98);
// "00kEditFlag/kAll": the editor's data is edited.
constexpr short kEditFlagTable = EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagAll;

// The drag tokens: one per window, never 0, never repeated in the process.
std::atomic<quint64> s_nextToken{1};

// The text after the last "/", then after the last "\" of what remains.
QString baseName(const QString& path)
{
    // Without a separator lastIndexOf answers -1, so mid(0) keeps the whole text. "C:/a\b.t5e"
    // becomes "a\b.t5e" here and "b.t5e" on the next line.
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

// The wait cursor for the span of a scope.
class WaitCursor
{
public:
    explicit WaitCursor(bool on) : m_on(on)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { restore(); }
    // Qt stacks override cursors, so a copy would restore a second time and take away a cursor
    // that other code had set.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void restore()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        // Makes restore() safe to repeat: after an early call the destructor does nothing.
        m_on = false;
    }

private:
    bool m_on;
};
} // namespace Import_cpp

// QFileDialog splits the filters at ";;". fileOpenClicked passes no selected filter, so the first
// one is preselected.
const QString Import::kImportFilter = QStringLiteral(
    "Tarnlow A / Tarnlow B Editor Files (*.t5e);;Ferrule Editor Files (*.f5e);;Ferrule Module Editor Files "
    "(*.f6e);;Wendle Voice Editor files (*.d5e);;Wendle Multi Part Editor files (*.d7e);;Tarnlow A / Tarnlow "
    "B "
    "All (*.t5a);;Tarnlow A / Tarnlow B All Voice (*.t5v);;Ferrule All (*.f5a);;Ferrule All Voice (*.f5v)");

// The token is taken from the counter before it is raised, so the first dialog gets 1. Closing the
// dialog deletes it, so callers must not keep a plain pointer past close().
Import::Import(QWidget* parent) : QFrame(parent), m_token(Import_cpp::s_nextToken.fetch_add(1))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(this);
    NS_Utilities::adjustFont(this);
    NS_Widgets::CCaptionLayer::install(this);
    connect(btnFileOpen, SIGNAL(clicked()), this, SLOT(fileOpenClicked()));
    connect(btnImport, SIGNAL(clicked()), this, SLOT(importClicked()));
    connect(buttonBank, SIGNAL(toggled(bool)), this, SLOT(bankClicked()));
    connect(buttonCategory, SIGNAL(toggled(bool)), this, SLOT(categoryClicked()));
    installShortcut(QStringLiteral("Escape"), SLOT(close()));
}

Import::~Import() = default;

R7QIMemAPI* Import::memapi() const
{
    return nullptr;
}

ImportList* Import::importList() const
{
    return m_importList;
}

ImportUserBankList* Import::userBankList() const
{
    return m_userBankList;
}

// The slot is a SLOT() string naming a slot without arguments. The action must be added to the
// widget, as its shortcut does not work otherwise.
void Import::installShortcut(const QString& key, const char* slot)
{
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(key));
    connect(action, SIGNAL(triggered()), this, slot);
    addAction(action);
}

void Import::initialize()
{
    m_importList = new ImportList(this, memapi(), ImportList::categoryView);
    m_importList->setGeometry(Import_cpp::kImportListGeometry);
    m_importList->setVisible(true);
    connect(searchWord, &QLineEdit::textChanged, m_importList.data(), &ImportList::search);
    connect(m_importList.data(), &ImportList::clickCategory, this, &Import::categoryClick);
    connect(m_importList.data(), &ImportList::clickBank, this, &Import::bankClick);
    connect(m_importList.data(), &ImportList::selectChanged, this, &Import::selectChanged);

    m_userBankList = new ImportUserBankList(this, memapi());
    m_userBankList->move(Import_cpp::kUserBankListPosition);
    m_userBankList->setVisible(true);
    connect(m_userBankList.data(), &UserBankList::selectChanged, this, &Import::selectChanged);

    // Comes after both lists exist, because the button's handler switches the view and the
    // resulting selectChanged looks at both.
    buttonCategory->click();
    btnImport->hide();
}

void Import::applyView(int view)
{
    if (!m_importList)
        return;
    m_importList->setCurrentView(static_cast<ImportList::ListView>(view));
    // A search reaches only the list on show, so the text in the search field has to be applied
    // again to the list just switched to.
    m_importList->search(searchWord->text());
    buttonBank->setFocusProxy(m_importList->currentList());
    buttonCategory->setFocusProxy(m_importList->currentList());
}

void Import::bankClicked()
{
    applyView(ImportList::bankView);
}

void Import::categoryClicked()
{
    applyView(ImportList::categoryView);
}

void Import::bankClick()
{
    // Goes through the button rather than applyView, so that the button's state and the view stay
    // in step.
    buttonBank->click();
}

void Import::categoryClick()
{
    buttonCategory->click();
}

void Import::fileOpenClicked()
{
    R7QIMemAPI* api = memapi();
    if (!api)
        return;
    auto* document = dynamic_cast<NS_Utilities::TDocuSaveLoad*>(api->MAPI_qself());
    IPrefsQuery* prefs = api->MAPI_prefs();
    if (!document || !prefs)
        return;
    document->DSL_setWorkingDirectry(prefs->getProperty(kWorkingFolderPreference).toString());
    const QString path = NS_Utilities::dialogSeam().getOpenFileName(
        QString(), document->DSL_getWorkingDirectry(), kImportFilter, nullptr, QFileDialog::Options());
    if (path.isEmpty())
        return;
    // The document is given the chosen file's path and asked for its folder, which is then stored.
    // This happens before the file is read, so the folder is remembered even if the file turns out
    // to be unreadable.
    document->DSL_setWorkingDirectry(path);
    QVariant folder(document->DSL_getWorkingDirectry());
    (void)prefs->setProperty(kWorkingFolderPreference, folder);
    QSettings settings(QSettings::UserScope, QString::fromUtf8(NS_Utilities::settingsOrganization()),
                       QStringLiteral("TarnlowEditor"));
    (void)prefs->setDefaultPreferences(settings);
    (void)openFile(path);
}

// The source list drops its old content before reading, so after a failure the list, the file name
// and the label are all empty. Returns whether the file could be read.
bool Import::openFile(const QString& path)
{
    if (!m_importList)
        return false;
    Import_cpp::WaitCursor cursor(NS_Utilities::mainThreadRunning());
    m_fileName = path;
    searchWord->clear();
    const bool read = m_importList->makeListFromFile(path);
    if (!read)
        m_fileName.clear();
    if (m_fileName.isEmpty())
        lblFileName->setText(QString());
    else
    {
        lblFileName->setText(Import_cpp::baseName(m_fileName));
        m_importList->repaint();
    }
    selectChanged();
    // The wait cursor has to go before the message box opens, or it would stay over the box while
    // the user answers it.
    cursor.restore();
    if (!read)
        reportFileError(path, m_importList->lastStatus(), m_importList->lastReason());
    return read;
}

void Import::reportFileError(const QString& path, int status, const QString& why)
{
    // The reason in words when the read gave one (a file too large for its kind), else the status's text.
    QString reason = why;
    if (R7QIMemAPI* api = memapi(); api && reason.isEmpty())
        (void)api->MAPI_translateErrorCode(status, &reason);
    // The three-argument arg() replaces all places in one pass, so a file name that contains "%2"
    // is shown as it is.
    NS_Utilities::showMessageBox(
        QMessageBox::Warning, this, QCoreApplication::translate("import", "Import"),
        QCoreApplication::translate("import",
                                    "The file \"%1\" could not be read as a voice file.\n\n%2\n\n%3")
            .arg(Import_cpp::baseName(path), path, reason));
}

void Import::reportVoiceError(int source, int status)
{
    QString name;
    if (m_importList)
        (void)m_importList->getVoiceName(source, nullptr, &name);
    QString reason;
    if (R7QIMemAPI* api = memapi())
        (void)api->MAPI_translateErrorCode(status, &reason);
    NS_Utilities::showMessageBox(
        QMessageBox::Warning, this, QCoreApplication::translate("import", "Import"),
        QCoreApplication::translate("import",
                                    "The voice \"%1\" could not be imported from \"%2\"; the import stopped "
                                    "there.\n\n%3")
            .arg(name, Import_cpp::baseName(m_fileName), reason));
}

// A voice pair takes precedence: a cursor on a target row plus a selection. Only the first
// selected voice is tested here; doImport tests each one again. Without such a pair, two bank
// folders count, but only in the bank view, since folders of the category view are not banks.
void Import::selectChanged()
{
    if (!m_importList || !m_userBankList || !m_userBankList->libraryList())
    {
        btnImport->hide();
        return;
    }
    const QList<int> selection = m_importList->getSelectItemList();
    const int cursor = m_userBankList->libraryList()->getCursorItem();
    if (cursor >= 0 && !selection.isEmpty())
    {
        btnImport->setVisible(canImport(selection.first(), cursor));
        return;
    }
    const int sourceBank = m_importList->getCursorFolder();
    const int targetBank = m_userBankList->libraryList()->getCursorFolder();
    if (m_importList->currentView() == ImportList::bankView && sourceBank >= 0 && targetBank >= 0)
    {
        btnImport->setVisible(canImport(sourceBank, targetBank));
        return;
    }
    btnImport->hide();
}

void Import::importClicked()
{
    CAppServer::PrepareForBusyAction();
    if (!m_importList || !m_userBankList || !m_userBankList->libraryList())
        return;
    const QList<int> selection = m_importList->getSelectItemList();
    const int cursor = m_userBankList->libraryList()->getCursorItem();
    if (cursor >= 0 && !selection.isEmpty())
    {
        (void)doImport(selection, cursor);
        return;
    }
    const int sourceBank = m_importList->getCursorFolder();
    const int targetBank = m_userBankList->libraryList()->getCursorFolder();
    if (sourceBank >= 0 && targetBank >= 0)
        (void)doBankImport(sourceBank, targetBank);
}

// Both arguments are row numbers, source in the view on show; a bank is given by its first row.
// The bank types must be equal, not the banks.
bool Import::canImport(int source, int target)
{
    R7QIMemAPI* api = memapi();
    if (!api || !m_importList || !m_userBankList || source < 0 || target < 0)
        return false;
    VoiceBank::Bank sourceBank{};
    VoiceBank::Bank targetBank{};
    if (!m_importList->getVoiceBankNumber(source, &sourceBank, nullptr) ||
        !m_userBankList->getVoiceBankNumber(target, &targetBank, nullptr))
        return false;
    return api->MAPI_getVoiceBankType(sourceBank) == api->MAPI_getVoiceBankType(targetBank);
}

bool Import::doImport(int source, int target)
{
    // Zero marks a refusal without an error, such as unequal bank types. Only a failed read or
    // write sets a status, and only that makes the list form show a message.
    m_voiceStatus = 0;
    if (!canImport(source, target))
        return false;
    R7QIMemAPI* api = memapi();
    unsigned int content = 0;
    if (!m_importList->getVoiceContentNumber(source, &content))
        return false;
    VoiceBank::Bank bank{};
    int number = 0;
    if (!m_userBankList->getVoiceBankNumber(target, &bank, &number))
        return false;
    QByteArray data;
    if (!m_importList->getVoiceData(&data, content))
    {
        m_voiceStatus = m_importList->lastStatus();
        return false;
    }
    QString entryText;
    QString name;
    (void)m_importList->getVoiceName(source, &entryText, &name);
    // The text was made with fromLatin1, so toLatin1 gives back the file's exact bytes. The array
    // needs a name to keep constData() valid for the call.
    const QByteArray entry = entryText.toLatin1();
    const int written = api->MAPI_setBankVoiceParam(entry.constData(), data, bank, number);
    if (written < 0)
    {
        m_voiceStatus = written;
        return false;
    }
    // Reached only after a successful write, so the row and the edit flag do not change for a
    // voice that was refused.
    m_userBankList->libraryList()->updateItem(target, name, {ImportStoreText::placeText(number)}, false);
    (void)api->MAPI_setIndParam(Import_cpp::kEditFlagTable, Import_cpp::kEditFlagAll, 0, 1,
                                api->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
    return true;
}

// Source k goes to row target + k, and the import ends quietly at the end of the target bank. With
// a bank on rows 0 to 127, three voices dropped on row 126 fill 126 and 127; the third is left out
// and the result is still true. The first voice that fails stops the rest.
bool Import::doImport(const QList<int>& sources, int target)
{
    R7QIMemAPI* api = memapi();
    VoiceBank::Bank targetBank{};
    if (!api || !m_userBankList || !m_userBankList->getVoiceBankNumber(target, &targetBank, nullptr))
        return false;
    Import_cpp::WaitCursor cursor(true);
    // Asks for the button's own hidden state, as a drop can start an import while the button is
    // hidden; it then stays hidden afterwards.
    const bool buttonShown = !btnImport->isHidden();
    btnImport->hide();
    // Paints at once, because the loop below keeps the event loop from doing it.
    repaint();
    bool done = true;
    int failed = -1;
    for (qsizetype k = 0; k < sources.size(); ++k)
    {
        VoiceBank::Bank bank{};
        const int row = target + static_cast<int>(k);
        if (!m_userBankList->getVoiceBankNumber(row, &bank, nullptr) || bank != targetBank)
            break;
        if (!doImport(sources.at(k), row))
        {
            done = false;
            failed = sources.at(k);
            break;
        }
    }
    // The voices written before a failure are in the model and, online, queued for the instrument: they are
    // sent now (offline the queue is dropped), or a later import would send them.
    (void)api->MAPI_synchronousBulkSendStart();
    if (CLibraryList* list = m_userBankList->libraryList())
        list->repaint();
    if (buttonShown)
        btnImport->setVisible(true);
    cursor.restore();
    if (!done && m_voiceStatus != 0)
        reportVoiceError(failed, m_voiceStatus);
    return done;
}

bool Import::doBankImport(int source, int target)
{
    if (!m_importList || !m_userBankList || !m_userBankList->libraryList())
        return false;
    const QList<int> sources = m_importList->getFolderItemList(source);
    const QList<int> targets = m_userBankList->libraryList()->getFolderItemList(target);
    if (sources.isEmpty() || targets.isEmpty())
        return false;
    // The first target row is enough, since the list form stops at the bank's end. A shorter
    // source bank leaves the remaining target slots as they were.
    return doImport(sources, targets.first());
}
