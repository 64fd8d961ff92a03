#include "utilities/DocuSaveLoad.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QVariant>
#include <QWidget>

#include <cmath>

#include "jstd/JDebug.h"
#include "savefile/AtomicFile.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/Helpers.h"
#include "utilities/WidgetHelpers.h"

namespace NS_Utilities
{

namespace docu_save_load
{

const int kQuestionButtonWidth = 100;

void reactivate(const QPointer<QWidget>& parent)
{
    if (parent)
        parent->activateWindow();
}

QString fileErrorText(const QFileDevice& file)
{
    return QCoreApplication::translate("QFile", file.errorString().toUtf8().constData());
}

QStringList headerPieces(const QVariant& header)
{
    return header.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The words for a file that was not opened, said on standard error as an error line; answers them.
QString sayRefusal(const QString& path, const QString& reason)
{
    const QString sentence =
        QStringLiteral("\"%1\" was not opened: %2.").arg(QDir::toNativeSeparators(path), reason);
    JSTD::JDebug::dumpError("!!! %s\n", sentence.toLocal8Bit().constData());
    return sentence;
}

} // namespace docu_save_load
using docu_save_load::fileErrorText;
using docu_save_load::headerPieces;
using docu_save_load::kQuestionButtonWidth;
using docu_save_load::reactivate;
using docu_save_load::sayRefusal;

TDocuSaveLoad::TDocuSaveLoad() = default;

TDocuSaveLoad::~TDocuSaveLoad() = default;

bool TDocuSaveLoad::DSL_documentDirty() const
{
    return dirty;
}

bool TDocuSaveLoad::DSL_documentSaved() const
{
    return saved;
}

int TDocuSaveLoad::DSL_loadTest(QDataStream&, int)
{
    return 0;
}

QString TDocuSaveLoad::DSL_documentKind() const
{
    return QString();
}

void TDocuSaveLoad::DSL_registerExtension(const QString& extension, const QString& description)
{
    extensions.append(extension);
    descriptions.append(description);
}

void TDocuSaveLoad::DSL_replaceExtension(int index, const QString& extension)
{
    if (index >= 0 && index < extensions.size())
        extensions[index] = extension;
}

QString TDocuSaveLoad::DSL_defaultExt() const
{
    return extensions.isEmpty() ? QString() : extensions.first();
}

QString TDocuSaveLoad::DSL_prompt() const
{
    QStringList entries;
    for (qsizetype i = 0; i < extensions.size(); ++i)
        entries.append(descriptions.value(i) + QStringLiteral(" (*") + extensions[i] + QLatin1Char(')'));
    return entries.join(QStringLiteral(";;"));
}

int TDocuSaveLoad::DSL_appendExt(QString& path, const QString& selectedFilter) const
{
    qsizetype type = 0;
    if (!selectedFilter.isNull())
        for (qsizetype i = 0; i < extensions.size(); ++i)
            if (selectedFilter.contains(extensions[i], Qt::CaseInsensitive))
            {
                type = i;
                break;
            }
    // The name is the person's: one that ends in the type's extension, in either case, stays as it is, and
    // any other only gains it. A dot in a name is no extension to replace ("song 0.5"), and a file of another
    // case beside it ("song.T5E" beside "song.t5e") is another person's song.
    if (type < extensions.size() && !path.endsWith(extensions[type], Qt::CaseInsensitive))
        path += extensions[type];
    return static_cast<int>(type);
}

int TDocuSaveLoad::DSL_typeOfPath(const QString& path) const
{
    for (qsizetype i = 0; i < extensions.size(); ++i)
        if (path.endsWith(extensions[i], Qt::CaseInsensitive))
            return static_cast<int>(i);
    return -1;
}

QString TDocuSaveLoad::DSL_documentName() const
{
    if (documentName.isEmpty())
        documentName = QStringLiteral("Untitled %1").arg(untitledCounter++);
    return documentName;
}

int TDocuSaveLoad::DSL_discardCurrentDocument(QWidget* parentWidget, int)
{
    const QPointer<QWidget> parent = parentWidget ? parentWidget : dynamic_cast<QWidget*>(this);
    if (!cancelPopupWidgets())
        return kResultCancelled;
    if (!DSL_documentDirty())
        return kResultOk;

    const int answer = AutoAdjustMessageBox::question(
        parent, DSL_moduleName(), QStringLiteral("Save changes to ") + DSL_documentName() + QLatin1Char('?'),
        kQuestionButtonWidth, 0, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
        QMessageBox::Cancel);
    int result = kResultOk;
    switch (answer)
    {
    case QMessageBox::Yes:
        result = DSL_save(parent, 0);
        break;
    case QMessageBox::No:
        dirty = false;
        saved = false;
        break;
    case QMessageBox::Cancel:
        result = kResultCancelled;
        break;
    default:
        break;
    }
    reactivate(parent);
    return result;
}

int TDocuSaveLoad::DSL_save(QWidget* parentWidget, int)
{
    if (extensions.isEmpty())
        return kResultFailed;
    const QPointer<QWidget> parent = parentWidget ? parentWidget : dynamic_cast<QWidget*>(this);
    // A document with a file of its own is written to that very file, named as it was opened or saved, as
    // the document's own type.
    QString name = DSL_documentName();
    QString selectedFilter;
    int type = 0;

    if (!DSL_documentSaved())
    {
        const QString suggested = DSL_getWorkingDirectry() + QFileInfo(name).fileName();
        const QString filter =
            descriptions.value(0) + QStringLiteral(" (*") + extensions[0] + QLatin1Char(')');
        for (;;)
        {
            reactivate(parent);
            QString answer =
                dialogSeam().getSaveFileName(QStringLiteral("Choose a filename to save under"), suggested,
                                             filter, &selectedFilter, QFileDialog::DontConfirmOverwrite);
            if (answer.isEmpty())
            {
                if (fileKnown)
                    saved = true;
                return kResultCancelled;
            }
            DSL_setWorkingDirectry(answer);
            type = DSL_appendExt(answer, selectedFilter);
            // The old file is not removed here: it is replaced only once the new one is completely written.
            if (QFileInfo::exists(answer) &&
                AutoAdjustMessageBox::question(
                    parent, DSL_moduleName(),
                    QStringLiteral("A file called %1 already exists.\r\nDo you want to overwrite it?")
                        .arg(answer),
                    kQuestionButtonWidth, 0, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                    QMessageBox::No) != QMessageBox::Yes)
                continue;
            name = answer;
            break;
        }
        reactivate(parent);
    }

    if (name.isEmpty())
        return kResultFailed;
    return writeDocument(parent, name, type);
}

int TDocuSaveLoad::writeDocument(QWidget* parent, QString& path, int type)
{
    // The document goes to a temporary file beside the old one, which keeps its place until the new one is
    // complete on the disk.
    SaveFile::AtomicFile file(QFile::encodeName(path).toStdString(),
                              saveDisk ? *saveDisk : SaveFile::Disk::standard());
    if (const SaveFile::Outcome opened = file.open(); !opened.ok())
    {
        // A file the user made read-only is refused in the words the save always gave it.
        const QString why = opened.failed == SaveFile::Step::Permission
                                ? QStringLiteral("Existing file %1 is not writable").arg(path)
                                : QString::fromStdString(opened.reason());
        showMessageBox(QMessageBox::Warning, parent, DSL_moduleName(),
                       QStringLiteral("Could not open '%1' for writing:\r\n%2.").arg(path, why));
        dialogSeam().documentWriteEnded(path, false);
        return kResultFailed;
    }
    dialogSeam().documentWriteStarted(path, file.temporaryPath());
    QByteArray contents;
    int result;
    {
        QBuffer buffer(&contents);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        result = DSL_saveViaStream(stream, type);
    }
    if (result != kResultOk)
    {
        file.discard();
        showMessageBox(QMessageBox::Warning, parent, DSL_moduleName(),
                       QStringLiteral("'%1' save operation failed.\n").arg(path));
        dirty = true;
        saved = false;
        dialogSeam().documentWriteEnded(path, false);
        return result;
    }
    // Once the new file has the name, the write counts as done for whoever watches it (an end on a signal cut
    // short during the folder flush must not say that the file was left as it was).
    SaveFile::Outcome written = file.write(contents.constData(), static_cast<std::size_t>(contents.size()));
    if (written.ok())
        written = file.commit([&] { dialogSeam().documentWriteEnded(path, true); });
    // A folder that cannot be flushed after the rename (a drop box the user may write but not read) holds
    // the new file all the same: saved, with a warning that its name may not survive a power cut.
    const bool inPlace = written.ok() || written.failed == SaveFile::Step::FlushFolder;
    if (!inPlace)
    {
        file.discard();
        showMessageBox(QMessageBox::Critical, parent, DSL_moduleName(),
                       QStringLiteral("Document \"%1\" not saved.").arg(path));
        dirty = true;
        saved = false;
        dialogSeam().documentWriteEnded(path, false);
        return kResultFailed;
    }
    const QString warning =
        written.ok()
            ? QString()
            : QStringLiteral("Document \"%1\" saved, but its folder could not be flushed to the disk:"
                             "\r\n%2.\r\nA power cut soon may lose the new file.")
                  .arg(path, QString::fromStdString(written.reason()));
    if (type == 0)
    {
        DSL_updateDocumentStatus(path);
        fileKnown = true;
    }
    if (!warning.isEmpty())
        showMessageBox(QMessageBox::Warning, parent, DSL_moduleName(), warning);
    return kResultOk;
}

int TDocuSaveLoad::DSL_saveAs(QWidget* parent, int unused)
{
    saved = false;
    return DSL_save(parent, unused);
}

int TDocuSaveLoad::DSL_okToLoad(QWidget*, int, QFile& file)
{
    if (file.open(QIODevice::ReadOnly))
        return kResultOk;
    if (!file.exists())
        loadFailureReason = QStringLiteral("the file does not exist");
    else
        loadFailureReason = QStringLiteral("it cannot be read (%1)").arg(fileErrorText(file));
    return kResultFailed;
}

int TDocuSaveLoad::DSL_load(QWidget* parentWidget, int argument)
{
    if (extensions.isEmpty())
        return kResultFailed;
    const QPointer<QWidget> parent = parentWidget ? parentWidget : dynamic_cast<QWidget*>(this);
    const bool wasDirty = DSL_documentDirty();
    const bool wasSaved = DSL_documentSaved();

    int result = DSL_discardCurrentDocument(parent, 0);
    if (result != kResultOk)
        return result;
    // No to the save-changes question forgot the changes for the document about to come.
    const bool changesForgotten = wasDirty && !dirty && !saved;

    reactivate(parent);
    QString selectedFilter;
    const QString chosen =
        dialogSeam().getOpenFileName(QStringLiteral("Choose a document to load"), DSL_getWorkingDirectry(),
                                     DSL_prompt(), &selectedFilter, {});
    if (chosen.isEmpty())
    {
        dirty = wasDirty && !DSL_documentSaved();
        reactivate(parent);
        return kResultCancelled;
    }
    DSL_setWorkingDirectry(chosen);
    // The name's extension, in any case, decides the type: a multi-part file typed under the editor files'
    // filter is one. Only a name without an extension of a type leaves it to the filter. The file is the one
    // chosen, whatever the case of its extension (file names are case-sensitive here).
    QString normalised = chosen;
    const int named = DSL_typeOfPath(chosen);
    const int type = named >= 0 ? named : DSL_appendExt(normalised, selectedFilter);
    result = DSL_loadFile(parent, chosen, type, argument);
    if (result != kResultOk && changesForgotten)
    {
        // The document stays, and with it its changes.
        dirty = wasDirty;
        saved = wasSaved;
    }
    reactivate(parent);
    return result;
}

int TDocuSaveLoad::DSL_loadFile(QWidget* parentWidget, const QString& path, int type, int argument)
{
    const QPointer<QWidget> parent = parentWidget ? parentWidget : dynamic_cast<QWidget*>(this);
    loadFailureReason.clear();
    QFile file(path);
    int result = DSL_okToLoad(parent, argument, file);
    if (result == kResultOk)
    {
        {
            QDataStream stream(&file);
            result = DSL_loadTest(stream, type);
        }
        if (result != kResultOk)
        {
            loadFailureReason = QStringLiteral("it holds a different kind of data");
            result = kResultFailed;
        }
        else
        {
            file.seek(0);
            QDataStream stream(&file);
            result = DSL_loadViaStream(stream, type);
        }
        file.close();
    }
    if (result == kResultOk)
    {
        loadFailureReason.clear();
        if (type == 0)
        {
            DSL_eraseCurrentDocument(type);
            QString named = path;
            DSL_updateDocumentStatus(named);
        }
        else
        {
            // An import: the document is a new one, unnamed, with changes no file holds.
            documentName.clear();
            saved = false;
            fileKnown = false;
            dirty = true;
        }
        return kResultOk;
    }
    // A load the user abandoned (1) or cancelled has been answered already; a file the owner refused in a
    // box of its own (1, with a reason) is still named on standard error as every refused file is.
    if (result == 1 && !loadFailureReason.isEmpty())
        (void)sayRefusal(path, loadFailureReason);
    else if (static_cast<unsigned int>(result) >= 2u && !aborted(result))
    {
        if (loadFailureReason.isEmpty())
            loadFailureReason = QStringLiteral("the file could not be read");
        DSL_reportRefusedFile(parent, path, loadFailureReason);
    }
    return result;
}

void TDocuSaveLoad::DSL_reportRefusedFile(QWidget* parent, const QString& path, const QString& reason)
{
    const QString sentence = sayRefusal(path, reason);
    if (reportLoadFailures)
        showMessageBox(QMessageBox::Warning, parent, DSL_moduleName(),
                       sentence + QStringLiteral("\n\nThe open document is unchanged."));
}

void TDocuSaveLoad::DSL_setWorkingDirectry(const QString& path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
    {
        workingDirectory.clear();
        return;
    }
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
    {
        workingDirectory.clear();
        return;
    }
    workingDirectory = folder;
    DSL_pathLastCharacterSlash(workingDirectory);
}

QString TDocuSaveLoad::DSL_getWorkingDirectry()
{
    if (!workingDirectory.isEmpty() && QDir::isAbsolutePath(workingDirectory) &&
        QFileInfo(workingDirectory).isDir())
        return workingDirectory;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        documents = QDir::homePath();
    workingDirectory = documents;
    DSL_pathLastCharacterSlash(workingDirectory);
    return workingDirectory;
}

void TDocuSaveLoad::DSL_pathLastCharacterSlash(QString& path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
}

void TDocuSaveLoad::DSL_clearDocuSaveLoadState()
{
    dirty = false;
    saved = false;
    fileKnown = false;
    documentName.clear();
    workingDirectory.clear();
    untitledCounter = 1;
}

int TDocuSaveLoad::DSL_getFilenameByteSize(const QString& name) const
{
    return name.isEmpty() ? 0 : static_cast<int>(name.toLocal8Bit().size());
}

bool TDocuSaveLoad::DSL_checkFileFormat(const QString& kind, const QVariant& header) const
{
    const QStringList pieces = headerPieces(header);
    return pieces.size() >= 4 && pieces[3] == kind;
}

bool TDocuSaveLoad::DSL_checkFileFormat(const float& version, const QVariant& header) const
{
    const QStringList pieces = headerPieces(header);
    if (pieces.size() < 4)
        return false;
    bool number = false;
    const float stored = pieces[1].toFloat(&number);
    return number && std::floor(stored) == std::floor(version);
}

} // namespace NS_Utilities
