#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <utility>

#include "memapi/HostInterfaces.h"
#include "memapi/IMemAPI.h"
#include "r7q/R7QIMemAPI.h"
#include "saveloadaddon/SaveLoadAddOn.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/DocuSaveLoad.h"
#include "utilities/Helpers.h"

namespace SaveLoadHelper_cpp
{
// The preference that keeps the document working folder of the file dialogs.
constexpr int kWorkingFolderPreference = 537;
} // namespace SaveLoadHelper_cpp

SaveLoadHelper::SaveLoadHelper(IMemAPI* memApi, QWidget* dialogParent, int action)
    : m_memApi(dynamic_cast<R7QIMemAPI*>(memApi)), m_parent(dialogParent), m_action(action)
{
    if (!m_memApi || !NS_Utilities::mainThreadRunning())
    {
        deleteLater();
        return;
    }
    // The memory API stays locked until the command starts, so nothing changes the document in between.
    (void)m_memApi->MAPI_lock(true);
    m_locked = true;
    // The keys typed before the command's own dialog shows are that dialog's.
    using NS_Utilities::CommandDialog;
    const CommandDialog own = action == SaveLoadAddOn::kOpen ? CommandDialog::OpenFile
                              : action == SaveLoadAddOn::kSave || action == SaveLoadAddOn::kSaveAs
                                  ? CommandDialog::SaveFile
                                  : CommandDialog::None;
    m_dialogComing = std::make_unique<NS_Utilities::DialogComing>(dialogParent, own);
    QTimer::singleShot(kDelayMs, this, &SaveLoadHelper::performAction);
}

SaveLoadHelper::~SaveLoadHelper()
{
    // A helper destroyed before its command started (the event loop ended, the component went) must not
    // leave the memory API locked: every other thread needing it would wait for ever.
    if (m_locked && m_memApi)
        (void)m_memApi->MAPI_lock(false);
    m_locked = false;
}

void SaveLoadHelper::performAction()
{
    using namespace SaveLoadHelper_cpp;
    // Counted as on its way to a dialog until the command has run, whichever way it ends.
    const std::unique_ptr<NS_Utilities::DialogComing> dialogComing = std::move(m_dialogComing);
    if (m_locked)
    {
        m_locked = false;
        (void)m_memApi->MAPI_lock(false);
    }
    NS_Utilities::TDocuSaveLoad* document = SaveLoadAddOn::documentOf(m_memApi);
    if (!document)
    {
        deleteLater();
        return;
    }
    (void)m_memApi->MAPI_cancelCompare();
    (void)m_memApi->MAPI_cancelLibrary();
    QWidget* parent = m_parent.data();
    IPrefsQuery* prefs = m_memApi->MAPI_prefs();
    if (!prefs)
    {
        deleteLater();
        return;
    }
    document->DSL_setWorkingDirectry(prefs->getProperty(kWorkingFolderPreference).toString());

    switch (m_action)
    {
    case SaveLoadAddOn::kNew:
        (void)document->DSL_newSession();
        break;
    case SaveLoadAddOn::kOpen:
    {
        // A file the document refuses is reported by the document itself, in one box.
        int result = document->DSL_load(parent, 0);
        if (result == NS_Utilities::kResultOk)
        {
            // A loaded document differs from the instrument: offer the automatic sync again.
            (void)m_memApi->MAPI_preventOpenSyncDialog(false);
            result = m_memApi->MAPI_openSyncDialog(false, false, false);
            if (static_cast<std::uint32_t>(result) >= 2u && !NS_Utilities::aborted(result))
                showSyncError(result, document->DSL_moduleName());
        }
        if (IClientServices* services = m_memApi->MAPI_cs())
            (void)services->CS_reopenDefaultEditors(true);
        break;
    }
    case SaveLoadAddOn::kSave:
        (void)document->DSL_save(parent, 0);
        break;
    case SaveLoadAddOn::kSaveAs:
        // A document that has a file of its own is saved anew beside it (while its folder is there); an
        // untitled one where the user was last.
        if (document->DSL_documentSaved())
        {
            const QFileInfo file(document->DSL_documentName());
            if (file.isAbsolute() && QFileInfo(file.absolutePath()).isDir())
                document->DSL_setWorkingDirectry(file.absoluteFilePath());
        }
        (void)document->DSL_saveAs(parent, 0);
        break;
    default:
        break;
    }

    // The next file dialog opens where the user was last, also after a restart.
    (void)prefs->setProperty(kWorkingFolderPreference, QVariant(document->DSL_getWorkingDirectry()));
    {
        QSettings settings(QSettings::UserScope, QString::fromUtf8(NS_Utilities::settingsOrganization()),
                           QStringLiteral("TarnlowEditor"));
        (void)prefs->setDefaultPreferences(settings);
    }
    deleteLater();
}

void SaveLoadHelper::showSyncError(int result, const QString& title) const
{
    // The code in the memory API's own words, as every other report of a failed operation gives it.
    QString code;
    (void)m_memApi->MAPI_translateErrorCode(result, &code);
    const QString text = QStringLiteral("The file was opened, but the editor could not start the "
                                        "synchronisation with the instrument.\n\n%1")
                             .arg(code);
    (void)NS_Utilities::showMessageBox(QMessageBox::Warning,
                                       SaveLoadAddOn::dialogParentOf(m_memApi->MAPI_cs()), title, text);
}
