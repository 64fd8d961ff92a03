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

#include "memapi/AddOnInterface.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/DocuSaveLoad.h"

namespace ImportStoreTestSupport
{

class MapPrefs final : public IPrefsQuery
{
public:
    QVariant getProperty(int key) const override { return values.value(key); }
    QUuid getGUID(bool) const override { return {}; }
    int setProperty(int key, const QVariant& value) override
    {
        values[key] = value;
        return 0;
    }
    int getClientInfo(IMPClientInfo**) override { return 0; }
    int writeToStream(QDataStream&) override { return 0; }
    int readFromStream(QDataStream&) override { return 0; }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings&) override
    {
        ++settingsWritten;
        return 0;
    }
    int setClient(bool) override { return 0; }

    QMap<int, QVariant> values;
    int settingsWritten = 0;
};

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
// to entry text and to voice data; an unknown path answers 0x80000008. Calls are logged as "lockMenuBar 1",
// "cancelCompare", "cancelLibrary", "hideInformation", "assignServer", "storeSystem", "setBankVoiceParam
// <bank>/<number>", "bulkSend", "set <element>/<param>/<channel>=<value>".
class ImportMemAPI final : public R7QIMemAPI
{
public:
    ImportMemAPI();
    ~ImportMemAPI() override;

    struct File
    {
        std::map<unsigned int, std::string> entries;
        std::map<unsigned int, QByteArray> data;
    };

    std::vector<std::string> events(const std::string& prefix = {}) const;
    void clearLog() { m_log.clear(); }
    int menuBarLocks() const { return m_locks; }
    int value(short element, short param, short channel) const;

    int MAPI_getIndParam(short element, short param, short channel, bool flag, int* error) const override;
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override;
    int MAPI_getIndParamMin(short element, short param, short channel, int* error) const override;
    int MAPI_getIndParamMax(short element, short param, short channel, int* error) const override;
    int MAPI_assignServer(QObject* root, int channel, int elementOffset, int paramOffset) override;
    QObject* MAPI_qself() const override { return qself; }
    IPrefsQuery* MAPI_prefs() const override { return prefs; }
    int MAPI_cancelCompare() override;
    int MAPI_cancelLibrary() override;
    int MAPI_lockMenuBar(bool lock) override;
    int MAPI_hideInformation() override;
    int MAPI_storeSystem() override;
    bool MAPI_isVoiceMode() const override { return voiceMode; }
    int MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices) override;
    int MAPI_getVoiceListFromFile(QString path, std::map<unsigned int, std::string>& voices) override;
    int MAPI_getVoiceDataFromFile(QString path, unsigned int number, QByteArray& voice) override;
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
    std::vector<WrittenVoice> written;
    // The writes the bulk send has taken so far, and the number of its runs.
    int sentVoices = 0;
    int bulkRuns = 0;

private:
    std::map<std::tuple<short, short, short>, int> m_values;
    mutable std::vector<std::string> m_log;
    int m_locks = 0;
};

struct MemAPIHolder
{
    MemAPIHolder() : api(new ImportMemAPI) {}
    ~MemAPIHolder() { api->Release(); }
    MemAPIHolder(const MemAPIHolder&) = delete;
    MemAPIHolder& operator=(const MemAPIHolder&) = delete;
    ImportMemAPI* operator->() const { return api; }
    ImportMemAPI& operator*() const { return *api; }

    ImportMemAPI* api;
};

class FakeClientServices final : public IClientServices
{
public:
    int CS_mainWidget(QWidget** widget) override;
    int CS_modulePath(IUnknown*, QString&) override { return kFail; }
    int CS_iUnk(const QUuid&, IUnknown**) override { return kFail; }
    int CS_isEditorOpened(const QUuid&, int, QWidget**) override { return kFail; }
    int CS_reparent(QWidget*, QWidget*, const QPoint&, bool) override { return kFail; }
    int CS_openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return kFail; }
    int CS_closeEditor(QWidget*) override { return kFail; }
    int CS_reopenDefaultEditors(bool) override { return kFail; }
    int CS_menuObject(const QString&, QMenu**) override { return kFail; }
    int CS_menuObjectFromID(int, QMenu**) override { return kFail; }
    int CS_activeWindow(QWidget**) override { return kFail; }
    int CS_updatePortInformation() override { return kFail; }
    int CS_closeParent() override { return kFail; }
    int CS_showHelp(const QString&) override { return kFail; }
    int CS_saveViaStream(QDataStream&) override { return kFail; }
    int CS_loadViaStream(QDataStream&) override { return kFail; }
    CompIMPInitialise* CS_compInitialize() override { return nullptr; }
    void* CS_queryInterface(const QUuid&) override { return nullptr; }

    static constexpr int kFail = static_cast<int>(0x80000008u);
    QWidget* main = nullptr;
    bool fail = false;
};

// An editor window of another add-on, counting the key and mouse presses it receives.
class EditorWindow final : public QFrame, public IEditorExtensions
{
public:
    explicit EditorWindow(QWidget* parent) : QFrame(parent) {}
    int ppd_save(QVariant*) override { return 0; }
    int ppd_load(const QVariant*) override { return 0; }
    int EX_postInitialize(IMemAPI*) override { return 0; }
    int EX_execute() override { return 0; }
    int EX_module(IGenericEditorPluginInterface**) override { return 0; }

    int keyPresses = 0;
    int mousePresses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keyPresses; }
    void mousePressEvent(QMouseEvent*) override { ++mousePresses; }
};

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

void flushEvents();

QAction* shortcutAction(QWidget* widget, const QString& keys);

} // namespace ImportStoreTestSupport
