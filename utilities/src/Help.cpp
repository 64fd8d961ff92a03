/*
 * Finds a help document in a bundle's resource folder and opens it through a launcher that can be
 * replaced at run time. ShowHelpDocumentation resolves the folder, looks for the document in the
 * user's language and then in English, and reports a failure in a message box. Both
 * LaunchHelpSystem and FinderLaunch open files through documentLauncher, so replacing the launcher
 * redirects both. The bundle registry is shared under its mutex, the launcher through an atomic
 * pointer.
 */
#include "utilities/Help.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMessageBox>

#include <atomic>
#include <mutex>

#include "platform/paths/InstallPaths.h"
#include "utilities/AutoAdjustMessageBox.h"

namespace NS_Utilities
{

namespace utilities_help
{

DocumentLauncher s_standardLauncher;
// Null stands for s_standardLauncher. The pointer is not owned, so an installed launcher must live
// until another one has taken its place and calls into it have ended.
std::atomic<DocumentLauncher*> s_launcher{nullptr};

struct BundleRegistry
{
    std::mutex mutex;
    QHash<QString, QString> folders; // guarded by mutex
};

BundleRegistry& bundles()
{
    // Built on the first call, so a registration made during static initialisation in another
    // source file finds it ready.
    static BundleRegistry registry;
    return registry;
}

QString withSlash(QString folder)
{
    // Folders are stored with their slash so that paths can be built by plain concatenation.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace utilities_help
using utilities_help::BundleRegistry;
using utilities_help::bundles;
using utilities_help::s_launcher;
using utilities_help::s_standardLauncher;
using utilities_help::withSlash;

DocumentLauncher::~DocumentLauncher() = default;

OSStatus DocumentLauncher::openDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? kNoErr : kLaunchFailedErr;
}

DocumentLauncher& documentLauncher()
{
    DocumentLauncher* launcher = s_launcher.load();
    return launcher ? *launcher : s_standardLauncher;
}

// Returns the launcher that was in force, never null, so that a caller can put it back later.
// Passing null brings the standard one back.
DocumentLauncher* setDocumentLauncher(DocumentLauncher* launcher)
{
    DocumentLauncher* former = s_launcher.exchange(launcher);
    return former ? former : &s_standardLauncher;
}

bool registerBundle(const QString& identifier, const QString& resourceFolder)
{
    if (identifier.isEmpty() || resourceFolder.isEmpty())
        return false;
    BundleRegistry& registry = bundles();
    const std::lock_guard lock(registry.mutex);
    // Registering an identifier again replaces its folder.
    registry.folders.insert(identifier, withSlash(resourceFolder));
    return true;
}

void unregisterBundle(const QString& identifier)
{
    BundleRegistry& registry = bundles();
    const std::lock_guard lock(registry.mutex);
    registry.folders.remove(identifier);
}

QString bundleResourceFolder(const QString* identifier)
{
    if (identifier)
    {
        BundleRegistry& registry = bundles();
        const std::lock_guard lock(registry.mutex);
        const auto found = registry.folders.constFind(*identifier);
        // The string is copied into the result before the lock is released, so a later
        // unregisterBundle cannot touch it.
        if (found != registry.folders.constEnd())
            return *found;
    }
    return QString::fromStdString(Platform::Paths::resourceFolder());
}

QString moduleLocation(QString*)
{
    return QString::fromStdString(Platform::Paths::supportFolder());
}

QUrl searchFileURL(const char* localization, const QString& bundleFolder, const QString& name)
{
    if (!localization || name.isEmpty())
        return QUrl();
    // Folder "/res", localization "English" and name "a.pdf" give "/res/English/a.pdf". A
    // directory of that name does not count, and the empty URL means not found.
    const QString path = withSlash(bundleFolder) + QLatin1String(localization) + QLatin1Char('/') + name;
    return QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl();
}

void ShowHelpDocumentation(const QString& title, QWidget*, const QString& documentName,
                           QString* bundleIdentifier)
{
    const QString folder = bundleResourceFolder(bundleIdentifier);
    // languageToString gives the English name of the language, such as "German", so the folders
    // are looked up by that name and not by a code like "de". The byte array stays in a local
    // because searchFileURL gets a pointer into it.
    const QByteArray language = QLocale::languageToString(QLocale().language()).toLatin1();
    QUrl document = searchFileURL(language.constData(), folder, documentName);
    if (document.isEmpty())
        document = searchFileURL("English", folder, documentName);
    const QString path = document.isEmpty() ? QString() : document.toLocalFile();
    if (!path.isEmpty() && LaunchHelpSystem(path, nullptr))
        return;
    // Over the window the user works in, so that it shows in front of it.
    QWidget* over = QApplication::activeWindow();
    // An empty path means that neither language had the document; otherwise it was found but could
    // not be opened, and the message below names it.
    if (path.isEmpty())
    {
        // Nothing to re-install from a path that is empty: the user is told what is missing and where it
        // goes.
        showMessageBox(QMessageBox::Warning, over, title,
                       QStringLiteral("No help document \"%1\" is installed.\r\nIt would be \"%2\".")
                           .arg(documentName, folder + QStringLiteral("English/") + documentName));
        return;
    }
    showMessageBox(
        QMessageBox::Warning, over, title,
        QStringLiteral("Failed to load \"%1\" help document.\r\nPlease try re-installing the package.")
            .arg(path));
}

bool LaunchHelpSystem(const QString& path, QWidget*)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return documentLauncher().openDocument(path) == kNoErr;
}

OSStatus FinderLaunch(int count, FSRef* files)
{
    if (count < 1 || !files)
        return count == 0 || !files ? kParamErr : kNoErr;
    // Stops at the first failure, and documents opened before it stay open: if the second of three
    // paths is empty, the first is opened and the third is not tried.
    for (int i = 0; i < count; ++i)
    {
        if (files[i].path.isEmpty())
            return kFileNotFoundErr;
        const OSStatus status = documentLauncher().openDocument(files[i].path);
        if (status != kNoErr)
            return status;
    }
    return kNoErr;
}

} // namespace NS_Utilities
