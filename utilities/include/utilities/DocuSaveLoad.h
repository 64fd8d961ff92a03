#pragma once

#include <QString>
#include <QStringList>

#include "utilities/utilities_export.h"

class QDataStream;
class QFile;
class QVariant;
class QWidget;

namespace SaveFile
{
class Disk;
}

namespace NS_Utilities
{

// The document half of the editor: a mixin that a QObject inherits as its second base to gain a document with
// a name, a dirty state, a remembered working folder, registered file types and the user dialogue of New,
// Open, Save and Save As (file dialogs, the overwrite and save-changes questions, the error boxes). The mixin
// never reads or writes document content: it opens the file and hands a QDataStream over it to the owner's
// stream operations.
//
// A file is saved to a temporary file beside it, which replaces the old file only when the owner's stream
// operation succeeded and everything was written; until then the old file stays as it was.
//
// Results: 0 success, 0x80000007 cancelled by the user, 0x80000008 failure; a failure code of the owner's
// stream operations is passed through. The type index of a file is the position of its type in the
// registration order; type 0 is the document's own type, the others are exports and imports through the same
// dialogs. At least one type must be registered before saving or loading; until then both fail.
//
// The dialog operations run on the GUI thread (their dialogs and boxes go through the dialog seam); the
// accessors and DSL_clearDocuSaveLoadState show nothing. The mixin has no lock.
class UTILITIES_EXPORT TDocuSaveLoad
{
public:
    TDocuSaveLoad();
    virtual ~TDocuSaveLoad();

    // The title of every box the mixin shows.
    virtual QString DSL_moduleName() const = 0;
    // Starts a new empty document.
    virtual int DSL_newSession() = 0;
    // Saves the document; asks for a file unless it has one of its own. A document with a file of its own is
    // written to exactly that file (its name as it was opened or saved, whatever the case of its extension),
    // as type 0; no other file changes. The int is not used.
    virtual int DSL_save(QWidget* parent, int unused);
    // Opens the file for reading; when it cannot, fails and keeps the reason for the load's message.
    virtual int DSL_okToLoad(QWidget* parent, int unused, QFile& file);
    // Asks whether to keep a changed document, then for a file, and loads it as the type of the chosen
    // filter (DSL_loadFile).
    virtual int DSL_load(QWidget* parent, int unused);
    // Saves under a name asked for every time.
    virtual int DSL_saveAs(QWidget* parent, int unused);
    virtual bool DSL_documentDirty() const;
    virtual bool DSL_documentSaved() const;
    // Writes the document as the type.
    virtual int DSL_saveViaStream(QDataStream& stream, int type) = 0;
    // Reads a file of the type. A file it refuses changes nothing; it then keeps the reason in
    // loadFailureReason. It answers 1 where the user abandoned the load, and where it refused the file in a
    // message box of its own, with the reason kept (DSL_loadFile then names the file on standard error only).
    virtual int DSL_loadViaStream(QDataStream& stream, int type) = 0;
    // 0 when the file may be loaded; this one answers 0.
    virtual int DSL_loadTest(QDataStream& stream, int type);
    // Empties the current document: after a load of type 0, which then names it.
    virtual void DSL_eraseCurrentDocument(int type) = 0;
    // Records that the document now lives at the path (the owner names the document after it, clears dirty,
    // sets saved).
    virtual void DSL_updateDocumentStatus(QString& path) = 0;
    virtual const char* DSL_hostAppName() const = 0;
    // The name of the document kind; empty here.
    virtual QString DSL_documentKind() const;

    // Loads the file at path as the type, without questions: on success a document of type 0 is erased and
    // named after the file; an import of another type leaves an unnamed document with unsaved changes. A file
    // that cannot be opened, is of another kind or is refused by the owner leaves the document exactly as it
    // was and is reported (DSL_reportRefusedFile; one the owner refused in a box of its own, on standard
    // error only). The int goes to DSL_okToLoad.
    int DSL_loadFile(QWidget* parent, const QString& path, int type, int unused);
    // Reports a file that was not opened, once, in the same words for every kind of file and every reason:
    // "\"<path>\" was not opened: <reason>." on standard error (as an error line, "!!! " first) and, unless
    // reportLoadFailures is cleared, in a warning box titled DSL_moduleName that adds that the open document
    // is unchanged. The reason ends a sentence naming the file, without its full stop.
    void DSL_reportRefusedFile(QWidget* parent, const QString& path, const QString& reason);
    // Why the last load failed, in words that end a sentence naming the file; empty after a load that did
    // not.
    QString DSL_loadFailureReason() const { return loadFailureReason; }

    // Appends a file type: its extension with the dot (".T5E") and its description.
    void DSL_registerExtension(const QString& extension, const QString& description);
    // Replaces the extension of a registered type; other indexes change nothing.
    void DSL_replaceExtension(int index, const QString& extension);
    // The extension of type 0; empty while no type is registered.
    QString DSL_defaultExt() const;
    // The open dialog's filter: "<description> (*<extension>)" per type, joined by ";;".
    QString DSL_prompt() const;
    // The type of a name asked for in the save dialog: the first registered extension that occurs (in any
    // case) in the selected filter, answering its type index; with a null filter, or none matching, type 0.
    // The extension is appended to the path unless the path already ends in it, in any case: "song.t5e"
    // stays, "song 0.5" becomes "song 0.5.T5E" (nothing is cut off a name).
    int DSL_appendExt(QString& path, const QString& selectedFilter) const;
    // The type whose extension the path ends in, in any case; -1 for none.
    int DSL_typeOfPath(const QString& path) const;
    // The document name; "Untitled <n>" is made up, with the next number, while it is empty.
    QString DSL_documentName() const;
    // Closes an open popup (0x80000007 if one stays open) and, for a changed document, asks whether to save
    // the changes: Yes saves, No forgets them, Cancel answers 0x80000007.
    int DSL_discardCurrentDocument(QWidget* parent, int unused);
    // The working folder: the folder of an absolute path, when it exists; a relative path or a missing folder
    // clears it. Kept in memory only.
    void DSL_setWorkingDirectry(const QString& path);
    // The working folder when it still exists; otherwise the user's Documents folder (the home folder when
    // there is none), which becomes the working folder. Ends in "/".
    QString DSL_getWorkingDirectry();
    // Appends "/" unless the path already ends in one.
    static void DSL_pathLastCharacterSlash(QString& path);
    // Back to the state of a new object; the registered types stay.
    void DSL_clearDocuSaveLoadState();
    // The byte length of the name in the local 8-bit encoding; 0 for an empty name.
    int DSL_getFilenameByteSize(const QString& name) const;
    // Tests of a document header "<a>;<version>;<b>;<kind>;...": empty pieces are dropped and fewer than
    // four pieces fail. The kind must equal piece 3; the version's integer part must equal piece 1's.
    bool DSL_checkFileFormat(const QString& kind, const QVariant& header) const;
    bool DSL_checkFileFormat(const float& version, const QVariant& header) const;

    // The document has unsaved changes.
    bool dirty = false;
    // The document has a file of its own: Save writes to the document name without asking.
    bool saved = false;
    // A document of type 0 was saved since the state was last cleared: a cancelled Save As restores saved.
    bool fileKnown = false;

protected:
    // After a save or load of type 0, the full path of the file.
    mutable QString documentName;
    QStringList extensions;
    QStringList descriptions;
    mutable int untitledCounter = 1;
    // Absolute, ending in "/", or empty.
    QString workingDirectory;
    // Set by DSL_okToLoad and the owner's DSL_loadViaStream when they refuse a file.
    QString loadFailureReason;
    // Whether DSL_loadFile shows its box (owners that show no dialogs, in tests, clear it).
    bool reportLoadFailures = true;
    // The disk a save writes through; null: the standard one (a test makes a step of it fail or hang).
    SaveFile::Disk* saveDisk = nullptr;

private:
    int writeDocument(QWidget* parent, QString& path, int type);
};

} // namespace NS_Utilities
