#pragma once
// What the tests of the import and store add-on share: a product memory API with nothing behind it that
// answers voice lists and file contents from tables and logs the calls the windows make, preferences in a
// map, client services that answer a main widget, an editor window of another add-on, and the drag data of
// the import voice list built by hand.

#include <QAction>
#include <QByteArray>
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "AddOnTestSupport.h"
#include "memapi/AddOnInterface.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/DocuSaveLoad.h"

namespace ImportStoreTestSupport
{

using AddOnTesting::EditorWindow;
using AddOnTesting::FakeClientServices;
using AddOnTesting::flushEvents;
using AddOnTesting::MapPrefs;
using AddOnTesting::shortcutAction;

// One voice written by MAPI_setBankVoiceParam.
struct WrittenVoice
{
    std::string name;
    QByteArray data;
    int bank;
    int number;
};

// The product memory API of these tests. The bank tables, names and error texts are the memory API's own;
// the voice list, the files and the writes are tables here. A file is a path with a map of content number
// to entry text and to voice data; an unknown path answers 0x80000008. Calls are logged as the recording
// memory API logs them, and "storeSystem", "setBankVoiceParam <bank>/<number>", "bulkSend".
class ImportMemAPI final : public AddOnTesting::RecordingMemAPI
{
public:
    ImportMemAPI();
    ~ImportMemAPI() override;

    struct File
    {
        std::map<unsigned int, std::string> entries;
        std::map<unsigned int, QByteArray> data;
    };

    int MAPI_getIndParamMin(short element, short param, short channel, int* error) const override;
    int MAPI_getIndParamMax(short element, short param, short channel, int* error) const override;
    QObject* MAPI_qself() const override { return qself; }
    IPrefsQuery* MAPI_prefs() const override { return prefs; }
    int MAPI_storeSystem() override;
    bool MAPI_isVoiceMode() const override { return voiceMode; }
    int MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices) override;
    int MAPI_getVoiceListFromFile(QString path, std::map<unsigned int, std::string>& voices) override;
    int MAPI_getVoiceDataFromFile(QString path, unsigned int number, QByteArray& voice) override;
    // The files are the table below: a read notes the path and hands out an empty record; the lists and the
    // data come from the table by the path.
    int MAPI_readVoiceFile(QString path, std::shared_ptr<ContSrv::Data>& file, QString* why) override;
    int MAPI_getVoiceListFromFileData(QString path, ContSrv::Data& file,
                                      std::map<unsigned int, std::string>& voices) override;
    int MAPI_getVoiceDataFromFileData(QString path, ContSrv::Data& file, unsigned int number,
                                      QByteArray& voice) override;
    int MAPI_setBankVoiceParam(const char* name, QByteArray& block, VoiceBank::Bank bank,
                               int number) override;
    int MAPI_synchronousBulkSendStart() override;

    // The user banks as the editor holds them: every storable place named "Init Voice".
    void fillUserBanks();

    QObject* qself = nullptr;
    IPrefsQuery* prefs = nullptr;
    bool voiceMode = false;
    int storeSystemResult = 0;
    // MAPI_setBankVoiceParam fails for this (bank, number), or for none.
    int failBank = -1;
    int failNumber = -1;
    QMap<unsigned int, QMap<unsigned int, QString>> voiceList;
    QMap<QString, File> files;
    // The paths read, in order.
    QStringList reads;
    std::vector<WrittenVoice> written;
    // The writes the bulk send has taken so far, and the number of its runs.
    int sentVoices = 0;
    int bulkRuns = 0;
};

using MemAPIHolder = AddOnTesting::MemAPIHolder<ImportMemAPI>;

// The memory API's document object: only its working folder matters here.
class Document final : public QObject, public NS_Utilities::TDocuSaveLoad
{
public:
    QString DSL_moduleName() const override { return QStringLiteral("test"); }
    int DSL_newSession() override { return 0; }
    int DSL_saveViaStream(QDataStream&, int) override { return 0; }
    int DSL_loadViaStream(QDataStream&, int) override { return 0; }
    void DSL_eraseCurrentDocument(int) override {}
    void DSL_updateDocumentStatus(QString&) override {}
    const char* DSL_hostAppName() const override { return "test"; }
};

// A dialog seam that records the message boxes and answers the open dialog with a set path.
class RecordingSeam final : public NS_Utilities::DialogSeam
{
public:
    RecordingSeam();
    ~RecordingSeam() override;
    int execMessageBox(QMessageBox& box) override;
    QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                            QString* selectedFilter, QFileDialog::Options options) override;

    QStringList messages;
    QString answer;
    QString askedFolder;
    QString askedFilter;
    int openDialogs = 0;

private:
    NS_Utilities::DialogSeam* m_former;
};

// The import drag data as the voice list lays it out: token, bank flag, 3 bytes padding, count, indices.
QByteArray dragData(quint64 token, bool folder, qint32 count, const QList<qint32>& indices);

// Content numbers: bank select MSB, LSB and voice.
constexpr unsigned int content(unsigned int msb, unsigned int lsb, unsigned int voice)
{
    return (msb << 16) | (lsb << 8) | voice;
}

} // namespace ImportStoreTestSupport
