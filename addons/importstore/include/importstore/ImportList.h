#pragma once
// The import dialog's voice list: the voices of the file the user picked, shown by bank or by category in
// two CLibraryList widgets on a stacked widget, with one scroll bar and two folder-step buttons bound to the
// list shown. The file is read once, when it is opened, and its bytes kept while it is the dialog's file: the
// voices the dialog imports are taken from them.
//
// Content numbers (the keys of the memory API's file voice list): bank select MSB in bits 16-23, LSB in bits
// 8-15, the voice in bits 0-7; MSB 63 with an LSB of 128 or more stands for the mixing bank (63/60).
//
// Drag data, format "application/x-korvel-vst_tarnlow-import", native byte order, never leaving the process:
// 8 bytes the dialog's window token, 1 byte the bank flag, 3 bytes padding, a signed 32-bit count, then count
// signed 32-bit item indices of the list current when the drag began. The token is one the dialog draws once
// per window (not a platform window id, which may be reused or not exist offscreen); peers only compare it.
//
// GUI thread only. The memory API is not owned and must outlive the list.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "library/LibraryList.h"
#include "vstapi/ServerTypes.h"

#include "ui_importList.h"

namespace ContSrv
{
class Data;
}
class CImportEventFilter;
class QMimeData;
class R7QIMemAPI;

class ImportList : public QWidget, public Ui::importList
{
    Q_OBJECT

public:
    enum ListView
    {
        bankView = 0,
        categoryView = 1
    };

    struct VoiceProgram
    {
        unsigned int contentNumber = 0;
        VoiceBank::Bank bank = VoiceBank::kNormalPreset1;
        QString bankName;
        int number = 0;
        QString name;
        QString entryText;
    };

    ImportList(QWidget* parent, R7QIMemAPI* memApi, ListView view);
    ~ImportList() override;

    // Reads the file (once) and fills both views from it; false (both views empty, the path and the bytes
    // cleared) when the memory API cannot read it. lastStatus() then holds the memory API's answer, and
    // lastReason() the reason in words when the memory API gave one (a file too large for its kind).
    bool makeListFromFile(const QString& path);
    int lastStatus() const { return m_lastStatus; }
    const QString& lastReason() const { return m_lastReason; }

    void setCurrentView(ListView view);
    ListView currentView() const { return m_view; }
    CLibraryList* currentList() const;
    CLibraryList* getLibraryList(ListView view) const;
    const QList<VoiceProgram>& getCurrentVoiceProgramList() const;
    const QList<VoiceProgram>& getVoiceProgramList(ListView view) const;
    const QString& filePath() const { return m_path; }

    // The getters answer false for an index outside the current view's voices and write nothing then.
    // getVoiceContentNumber answers whether the voice lies in a user or mixing bank place (0x3F0800 to
    // 0x3FFFFF) after writing it.
    bool getVoiceContentNumber(int index, unsigned int* contentNumber) const;
    bool getVoiceBankNumber(int index, VoiceBank::Bank* bank, int* number) const;
    bool getCurrentVoiceBankNumber(VoiceBank::Bank* bank, int* number) const;
    bool getVoiceName(int index, QString* entryText, QString* name) const;
    VoiceBank::Bank getBankFromContentNumber(unsigned int contentNumber) const;
    // The voice's data from the loaded file's bytes; false when the memory API fails (lastStatus() tells
    // why).
    bool getVoiceData(QByteArray* data, unsigned int contentNumber) const;

    int getCursorFolder() const;
    int getCursorItem() const;
    QList<int> getSelectItemList() const;
    QList<int> getFolderItemList(int item) const;

    // Builds the drag data of the selection (or, in the bank view without a selection, of the bank at the
    // cursor); answers the number of indices, 0 when there is nothing to drag (mime untouched then). names
    // receives the names the drag picture shows, at most 15.
    int createMimeData(QMimeData** mime, QStringList* names) const;
    // The drag picture of the names: one tinted line per name, fading line by line.
    static QPixmap dragPixmap(const QStringList& names);

    static const QString ImportMimeSignature;
    static const QString NoVoiceName;
    static const QString NoCategory;

public slots:
    void scrollUpdate();
    void search(const QString& text);
    void dragVoice();
    void allOpen();
    void allClose();
    void doCategory();
    void doBank();

signals:
    void clickCategory();
    void clickBank();
    void selectChanged();

private:
    void bindList(CLibraryList* list, bool bind);
    // The token of the window the list belongs to (its parent, the import dialog); 0 without one.
    quint64 windowToken() const;

    R7QIMemAPI* memApi;
    ListView m_view;
    QString m_path;
    // The loaded file's bytes, read once by makeListFromFile; null without a file.
    std::shared_ptr<ContSrv::Data> m_file;
    QString m_lastReason;
    QList<VoiceProgram> m_lists[2];
    CLibraryList* m_bankList = nullptr;
    CLibraryList* m_categoryList = nullptr;
    CImportEventFilter* m_filter = nullptr;
    mutable int m_lastStatus = 0;
};

// The lists' drag hook: starts the drag of the ImportList that holds the list.
void dragVoiceCallback(CLibraryList* list);
