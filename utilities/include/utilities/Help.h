#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>

#include "utilities/utilities_export.h"

class QWidget;

// The editor's installed support folder, and opening documents (the manual) with the user's default
// application. Help documents are localized resources of a bundle: the bundle's resource folder holds one
// folder per English language name ("English/", "Japanese/", ...). The main bundle's resources are the
// editor's installed resources; other bundles are known by the identifier they were registered under.
namespace NS_Utilities
{

using OSStatus = std::int32_t;
inline constexpr OSStatus kNoErr = 0;
inline constexpr OSStatus kParamErr = -50;
inline constexpr OSStatus kFileNotFoundErr = -43;
inline constexpr OSStatus kLaunchFailedErr = -10810;

// A reference to a file to open: its path (empty for none).
struct FSRef
{
    QString path;
};

// Opens documents with the user's default application. The standard launcher asks the desktop to open the
// file; a test replaces it to see what would be opened. GUI thread only.
class UTILITIES_EXPORT DocumentLauncher
{
public:
    virtual ~DocumentLauncher();
    // kNoErr when the document was handed to its application.
    virtual OSStatus openDocument(const QString& path);
};

// The current launcher.
UTILITIES_EXPORT DocumentLauncher& documentLauncher();
// Installs a launcher (not owned) and answers the former one; null puts the standard launcher back.
UTILITIES_EXPORT DocumentLauncher* setDocumentLauncher(DocumentLauncher* launcher);

// Makes a bundle's resources known under its identifier (a folder, "/" appended when missing); false for an
// empty identifier or folder. Any thread may call.
UTILITIES_EXPORT bool registerBundle(const QString& identifier, const QString& resourceFolder);
UTILITIES_EXPORT void unregisterBundle(const QString& identifier);
// The resource folder of the bundle with the identifier, or of the main bundle when the identifier is null or
// unknown; it ends in "/". Any thread may call.
UTILITIES_EXPORT QString bundleResourceFolder(const QString* identifier);

// The support folder in which the editor's libraries, add-ons and translation catalogues are installed,
// ending in "/"; the argument is not used. Any thread may call.
UTILITIES_EXPORT QString moduleLocation(QString* unused = nullptr);

// Opens the help document of the bundle (the main bundle without a known identifier) in the user's language,
// or in English when there is none in that language. When there is neither, a warning titled title says that
// the document is not installed and names the English place it would have; when it cannot be opened, the
// warning "Failed to load ..." names its path. The warning shows over the active window; the parent is not
// used.
UTILITIES_EXPORT void ShowHelpDocumentation(const QString& title, QWidget* parent,
                                            const QString& documentName, QString* bundleIdentifier);

// Opens the document with its default application; false when the file does not exist or could not be
// opened. The parent is not used.
UTILITIES_EXPORT bool LaunchHelpSystem(const QString& path, QWidget* parent);

// Opens count files in order and answers the status of the last step: kParamErr for a count of 0 or no list,
// kNoErr at once for a negative count with a list, kFileNotFoundErr for a reference without a path, else the
// first failing open's status.
UTILITIES_EXPORT OSStatus FinderLaunch(int count, FSRef* files);

// The file URL of the resource name in the localization's folder of a bundle's resource folder; an empty URL
// when there is no such file.
UTILITIES_EXPORT QUrl searchFileURL(const char* localization, const QString& bundleFolder,
                                    const QString& name);

} // namespace NS_Utilities
