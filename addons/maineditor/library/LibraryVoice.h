#pragma once
// LibraryVoice: the voice library of the main editor window. It shows the voices of the instrument's banks
// grouped by category (view 1) or by bank (view 2) and works on one target part: a voice chosen in a list is
// auditioned on that part at once (a voice change through the memory API, sent to the instrument while it is
// online). A snapshot of the part taken when it was targeted lets the user keep the auditioned voice (OK,
// decideClose) or get the part back as it was (Cancel, close, Escape: cancelClose). The panel also renames
// user voices in place, clears every favourite mark and saves user voices as plug-in presets.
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

#include <functional>
#include <vector>

#include "library/LibraryProgram.h"
#include "library/VoiceLibraryLists.h"

class CNameEditor;
class QDrag;
class QLabel;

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

    // Copy and paste of voices (the window's Edit menu while the panel is open); this panel offers none
    // yet.
    virtual bool canCopy() const { return false; }
    virtual bool canPaste() const { return false; }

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
    QPointer<QDrag> drag;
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
    virtual void doCopy() {}
    virtual void doPaste() {}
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

    RetryTimer retryTimer;
};
