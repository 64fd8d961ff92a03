#pragma once
// The import dialog (File > Import...): copies voices from an editor file or an all-data or all-voice file,
// of this instrument or of a sibling model, into the editor's user banks. The file's voices are listed on
// the left (ImportList), the storable user banks on the right (ImportUserBankList); the Import button or a
// drag from left to right copies voices or whole banks. Each voice is written into the editor's model of the
// target slot through the memory API; while the instrument is online the written voices then go out as bulk
// dumps in one synchronous run.
//
// Only an Import or an accepted drop writes: picking, listing or failing to read a file, a refused drop and
// closing leave every user voice, name and edit flag as they were, and an import writes only the slots it
// flashes. A file that cannot be read is reported with its name and the memory API's error text.
//
// A frame of 1014 x 655 laid over the editor window, deleting itself when closed; its wrapper
// (ImportStoreIEditorExtensions) supplies memapi() and calls initialize() once the memory API is known.
// GUI thread only.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include "ui_import.h"

class ImportList;
class ImportUserBankList;
class R7QIMemAPI;

class Import : public QFrame, public Ui::import
{
    Q_OBJECT

public:
    explicit Import(QWidget* parent);
    ~Import() override;

    // The memory API; none here, the wrapper's once it is known.
    virtual R7QIMemAPI* memapi() const;

    // Creates the two lists and opens the category view. Called once.
    void initialize();

    bool canImport(int source, int target);
    bool doImport(int source, int target);
    bool doImport(const QList<int>& sources, int target);
    bool doBankImport(int source, int target);

    // The window's drag token: drawn once per window, unique in the process, never 0.
    quint64 windowToken() const { return m_token; }

    const QString& fileName() const { return m_fileName; }
    ImportList* importList() const;
    ImportUserBankList* userBankList() const;

    // The working-folder preference of the file dialogs.
    static constexpr int kWorkingFolderPreference = 537;

    // The file dialog's filter list, the editor's own files first.
    static const QString kImportFilter;

public slots:
    void fileOpenClicked();
    void importClicked();
    void bankClicked();
    void categoryClicked();
    void bankClick();
    void categoryClick();
    void selectChanged();
    // Reads the file and lists its voices; a file that cannot be read is reported to the user and leaves the
    // lists empty. The Open button runs it with the chosen file.
    bool openFile(const QString& path);

private:
    void installShortcut(const QString& key, const char* slot);
    void applyView(int view);
    void reportFileError(const QString& path, int status, const QString& why = QString());
    void reportVoiceError(int source, int status);

    QString m_fileName;
    QPointer<ImportList> m_importList;
    QPointer<ImportUserBankList> m_userBankList;
    quint64 m_token;
    // The status of the last failed step of a voice import.
    int m_voiceStatus = 0;
};
