#pragma once
// LibraryVoice: the voice library of the main editor window. It shows the voices of the instrument's banks
// grouped by category (view 1) or by bank (view 2) and works on one target part: a voice chosen in a list is
// auditioned on that part at once (a voice change through the memory API, sent to the instrument while it is
// online). A snapshot of the part taken when it was targeted lets the user keep the auditioned voice (OK,
// decideClose) or get the part back as it was (Cancel, close, Escape: cancelClose). The panel also renames
// user voices in place, clears every favourite mark and saves user voices as plug-in presets.
//
// Voices travel as voice records (library/VoiceRecord.h): copied to the clipboard (selected rows, or the
// whole bank under the cursor in the bank view), pasted into the user banks, dragged to another row of the
// bank list (inside one bank of this editor window a drop reorders the bank), to another editor window or to
// a mixer strip. Every record is checked whole before any voice is written.
//
// Auditions never overlap: while a voice change of this panel runs (sending) or a deferred one waits
// (changeRequested), list commits only remember the latest voice, and deciding and cancelling retry on a
// 100 ms single-shot timer (injectable through setRetryTimer) until the audition is through.
//
// The main window makes the panel once (as its parent and main editor), initialises it with the memory API
// and keeps it, hidden, between uses. Neither is owned. GUI thread only; MAPI_voiceChange with its wait flag
// may block the GUI thread until the instrument confirms the change (the memory API bounds the wait).

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "library/LibraryProgram.h"
#include "library/VoiceLibraryLists.h"

class CLibraryList;
class CNameEditor;
class QLabel;
class QMimeData;
class QPixmap;

namespace VoiceRecord
{
struct Record;
}

// The list hooks of the voice library (installed by its constructor): each finds its panel as the list's
// parent; without one the drop hooks answer false and the drag hook does nothing.
void dragVoiceCallback(CLibraryList* list);
bool folderDragCallback(CLibraryList* list, int index, const QMimeData* mimeData, Qt::DropAction* action);
bool itemDragCallback(CLibraryList* list, int index, const QMimeData* mimeData, Qt::DropAction* action);
bool folderDropCallback(CLibraryList* list, int index, const QMimeData* mimeData, Qt::DropAction* action);
bool itemDropCallback(CLibraryList* list, int index, const QMimeData* mimeData, Qt::DropAction* action);

class LibraryVoice : public LibraryProgram
{
    Q_OBJECT

public:
    using VoiceProgram = VoiceLibraryLists::VoiceProgram;
    using VoiceInfoCategorySorted = VoiceLibraryLists::VoiceInfoCategorySorted;
    // Calls the receiver's slot (a SLOT() text) once after msec on the GUI thread.
    using RetryTimer = std::function<void(int msec, QObject* receiver, const char* slot)>;

    // The main editor passes itself as both.
    LibraryVoice(QWidget* parent, MainEditorIEditorExtensions* mainEditor);
    ~LibraryVoice() override;

    // The retry and deferred-audition timer (null: Qt's single-shot timer).
    void setRetryTimer(RetryTimer timer);

    // Copy: selected rows of the current view, or (bank view, nothing selected) the bank under the cursor.
    virtual bool canCopy() const;
    // Paste: a record on the clipboard that may land at the bank list's cursor.
    virtual bool canPaste() const;

    // The writer: the record of the selected rows or of the bank under the cursor; answers the number of
    // voices and, above 0, a new MIME object owned by the caller. names (when given) gets the names shown
    // while dragging: at most 15 voice names, or the bank's long name.
    int createMimeData(QMimeData** mimeData, QStringList* names) const;
    // The reader: writes the record at the bank list's row index (a whole bank into the row's bank, voices
    // from the row on; inside one bank of this window, unless pasted, voices are moved). A record that
    // breaks any rule, a target outside the user banks or of the other kind (normal, drum) writes nothing.
    void setMimeData(const QMimeData* mimeData, int index, bool paste);
    // Starts a drag of the selected rows (or of the bank under the cursor).
    void dragVoice();
    // Whether a drag may drop on the bank list's folder (index: its first row) or row, and with which action.
    bool canFolderDrop(int index, const QMimeData* mimeData, Qt::DropAction* action) const;
    bool canItemDrop(int index, const QMimeData* mimeData, Qt::DropAction* action) const;
    // The token that tells this editor window's records from others'.
    quint64 windowId() const;
    // The picture of a drag: one row per name (at most 15), fading from alpha 192.
    static QPixmap dragPixmap(const QStringList& names);
    // The bank order a move gives: position k receives the voice now at number result[k]; empty when the
    // moved numbers repeat or are not all numbers of the folder (folder: the bank's numbers in list order,
    // which must be 0 .. size - 1; target: the number the moved voices land in front of). *insert gets the
    // position of the first moved voice.
    static QList<quint32> moveOrder(const QList<quint32>& folder, const QList<quint32>& moved, quint32 target,
                                    int* insert);

    // Whether the row under the global position is a user voice whose name lies there; the row is
    // remembered for doRename() either way.
    bool canRename(const QPoint& globalPos) const;
    // canRename at the pointer (the context menu asks while the pointer is where the user clicked).
    Q_INVOKABLE bool canRenameAtMenu() const;
    // Every selected row of the current view is a voice of a normal or drum user bank with voice data.
    Q_INVOKABLE bool canSaveVSTPreset() const;

    // The rows of the current view refreshed in place (names and favourite marks).
    void updateCategoryList();
    void updateBankList();
    // Rebuilds categorySorted from voiceList.
    void createVoiceCategoryList();
    void createCategoryItem(const QString& bankName, const VoiceInfoCategorySorted& record, QString& folder,
                            QStringList& subTexts);
    void createBankItem(const QString& entry, int number, QString& name, QStringList& subTexts);

    // Target part 0-15; -1 while the panel has none.
    int part = -1;
    // A voice change was made on the target part since it was targeted.
    bool auditioned = false;
    VoiceLibraryLists::VoiceList voiceList;
    std::vector<VoiceInfoCategorySorted> categorySorted;
    // Row of the current view to rename; -1 when none.
    mutable int renameIndex = -1;
    // A voice change of this panel runs (its MAPI_voiceChange has not returned).
    bool sending = false;
    // A deferred audition waits for its timer; pendingBank and pendingNumber are its voice.
    bool changeRequested = false;
    quint32 pendingBank = 0;
    quint32 pendingNumber = 0;

    // The snapshot of the target part taken by setPart (blocks are the memory API's, kept opaque).
    int savedEditFlag = 0;
    int savedBankMsb = 0;
    int savedBankLsb = 0;
    int savedProgramNumber = 0;
    QByteArray savedMultiWithVoice;
    QByteArray savedArpeggioPart;
    QByteArray savedMulti;
    QByteArray savedArpeggio;
    QByteArray savedVoice;
    QByteArray savedInitialVoice;
    QByteArray savedInitialMulti;
    QByteArray savedInitialArpeggio;

    // The voice of each row of the category and bank lists, same index.
    QList<VoiceProgram> categoryPrograms;
    QList<VoiceProgram> bankPrograms;
    QPointer<CNameEditor> nameEditor;
    // The drag that runs: a QDrag, or an InWindowDrag (library/InWindowDrag.h).
    QPointer<QObject> drag;
    // Who carries a drag: the window system (QDrag), the editor's own widgets (InWindowDrag), or, by
    // default, the editor's own widgets while a window of the editor lies inside another program's window
    // (a host's), where the window system's drag cannot find the editor's widgets.
    enum class DragRoad : std::uint8_t
    {
        automatic,
        windowSystem,
        editorWidgets
    };
    DragRoad dragRoad = DragRoad::automatic;
    // The lit OK button, shown for 200 ms when the panel follows another part after an audition.
    QLabel* okFlash = nullptr;

public slots:
    // Targets a part and takes its snapshot; unless silent, rebuilds the current view.
    void setPart(int part, bool silent = false);
    // Auditions a voice on the target part (also the voice dropped on a mixer strip).
    void voiceChange(int bank, int number);
    // OK: keeps the auditioned voice; the undo history is emptied.
    void decideClose() override;
    // Cancel: the target part gets its snapshot back when a voice was auditioned; the undo history is
    // emptied.
    void cancelClose() override;
    // Escape: cancels, unless a name is being edited.
    void cancel() override;
    virtual void doCopy();
    virtual void doPaste();
    void doFolderDrop(int index, const QMimeData* pMimeData);
    void doItemDrop(int index, const QMimeData* pMimeData);
    // Opens the name field over the row (index -1: the row canRename remembered).
    void doRename(int index = -1);
    void doClearAllFavorites();
    // Hands every selected user-bank voice to the plug-in, which writes it as a preset file.
    void doSaveVSTPreset();

protected slots:
    // The current list committed a row: audition its voice, or defer it while a change runs.
    void programChange(int index) override;
    void refreshList() override;
    void favoriteChangeCategory(int index, bool on);
    void favoriteChangeBank(int index, bool on);
    void nameEditorAbort();
    void nameEditorAccept();
    void voiceChangeRequest();

protected:
    int triedPart() const override { return part; }
    void createCategoryList() override;
    void createBankList() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The programs of the current view (null outside the category and bank views).
    const QList<VoiceProgram>* currentPrograms() const;
    // A voice change on the target part with sending set around it; false when none was made (no memory
    // API, no target part, a bank without bank select).
    bool auditionVoice(quint32 bank, quint32 number);
    void retry(int msec, const char* slot);
    void flashOk();
    // The acceptance checks shared by paste and drops: a user bank of the record's kind and the count rule.
    bool acceptsAt(const VoiceRecord::Record& record, int row) const;
    // Writes entries to the rows in order (each entry its own row) and answers the rows written to.
    QList<int> writeEntries(const VoiceRecord::Record& record, const QList<int>& rows);
    // Reorders the bank of row *index for a move of the record's voices; false (nothing written) when the
    // move is refused. *index becomes the row the moved voices start at.
    bool moveInBank(const VoiceRecord::Record& record, int* index);

    RetryTimer retryTimer;
};
