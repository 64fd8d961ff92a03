#pragma once
// The user-bank lists: the instrument's storable voice banks as folders of a CLibraryList, one row per
// voice slot with its name and its place ("17  (B-01)").
//
// UserBankList is the base every such list shares: it owns the list widget with the columns "Bank/Name" and
// "No.", installs the All Open / All Close menu on it, passes its selection signal on and opens or closes
// all folders. The store dialogs' lists derive from it and fill it their own way.
//
// ImportUserBankList is the import dialog's target list: it fills itself once from the memory API's voice
// list (the banks MAPI_canStoreVoiceBank allows), adds a scroll bar and two folder-step buttons, and takes
// drops of voices or whole banks dragged from the same dialog's import voice list, which it hands to the
// dialog. Its parent must be the import dialog; under any other parent every drop is refused.
//
// GUI thread only. The memory API is not owned and must outlive the list.

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "library/LibraryList.h"
#include "vstapi/ServerTypes.h"

#include "ui_importUserBankList.h"

class CUserBankEventFilter;
class Import;
class QMimeData;
class QShowEvent;
class R7QIMemAPI;

class UserBankList : public QWidget
{
    Q_OBJECT

public:
    UserBankList(QWidget* parent, R7QIMemAPI* memApi);
    ~UserBankList() override;

    CLibraryList* libraryList() const { return list; }
    CUserBankEventFilter* eventFilterObject() const { return filter; }
    R7QIMemAPI* memoryApi() const { return memApi; }

    static constexpr QPoint kListPoint{0, 0};

public slots:
    void allOpen();
    void allClose();

signals:
    void selectChanged();

protected:
    void showEvent(QShowEvent* event) override;

    R7QIMemAPI* memApi;
    QPointer<CLibraryList> list;
    CUserBankEventFilter* filter = nullptr;
};

class ImportUserBankList : public UserBankList, public Ui::importUserBankList
{
    Q_OBJECT

public:
    struct VoiceProgram
    {
        VoiceBank::Bank bank;
        int number;
    };

    ImportUserBankList(QWidget* parent, R7QIMemAPI* memApi);

    // The bank and number of a row; false for a row that does not exist or a negative number.
    bool getVoiceBankNumber(int item, VoiceBank::Bank* bank, int* number) const;
    // The same for the row under the cursor (false on a bank row or without cursor).
    bool getCurrentVoiceBankNumber(VoiceBank::Bank* bank, int* number) const;

    // Whether the drag data may go onto the bank whose first row is item, or onto the voice row item; on
    // acceptance the action (when given) becomes a copy.
    bool canFolderDrop(int item, const QMimeData* mime, Qt::DropAction* action) const;
    bool canItemDrop(int item, const QMimeData* mime, Qt::DropAction* action) const;
    // Carries out an accepted drop through the import dialog.
    void doFolderDrop(int item, const QMimeData* mime);
    void doItemDrop(int item, const QMimeData* mime);

    const QList<VoiceProgram>& programList() const { return programs; }

    static constexpr QSize kListSize{338, 461};

public slots:
    void scrollUpdate();

private:
    Import* importDialog() const;
    // The common checks of both drops: the data's length, the dialog parent and the drag's window token.
    // Answers the bank flag, count and indices through the out arguments.
    bool readDragData(const QMimeData* mime, bool* folder, QList<int>* indices) const;

    QMap<unsigned int, QMap<unsigned int, QString>> voices;
    QList<VoiceProgram> programs;
};

// The target list's drop callbacks, installed in its list widget.
bool folderDragCallback(CLibraryList* list, int item, const QMimeData* mime, Qt::DropAction* action);
bool itemDragCallback(CLibraryList* list, int item, const QMimeData* mime, Qt::DropAction* action);
bool folderDropCallback(CLibraryList* list, int item, const QMimeData* mime, Qt::DropAction* action);
bool itemDropCallback(CLibraryList* list, int item, const QMimeData* mime, Qt::DropAction* action);
