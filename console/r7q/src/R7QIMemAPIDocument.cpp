// The editor's document: the editor file as bytes, the plug-in state (the preferences block followed by the
// editor file) and the editor QObject's stream save and load, its document status and the close question.
//
// No document is lost: a file is parsed and checked whole before anything changes, a load that fails part
// way puts back the state taken before it, and a save hands on bytes only when the container was built
// whole.
#include <QCursor>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QSettings>
#include <QWidget>

#include <cstring>
#include <memory>

#include "contsrv/Data.h"
#include "contsrv/Result.h"
#include "contsrv/Server.h"
#include "memapi/ApiLock.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"
#include "r7q/EditorProjectFile.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "r7q/StorageAssistant.h"
#include "utilities/Helpers.h"

namespace r7q_document
{

// kEditorState kMode: the editor data's one byte.
constexpr short kEditorState = 220;
constexpr short kMode = 1;
constexpr short kEditFlag = 219;
constexpr short kEditVst = 5;
constexpr unsigned int kAllBits = 0xFFFFFFFFu;
constexpr int kAudioInputPorts[4] = {542, 543, 544, 545};
constexpr int kWorkingFolder = 537;
const char kApplication[] = "TarnlowEditor";

// The wait cursor while the GUI thread works.
class WaitCursor
{
public:
    WaitCursor()
        : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               NS_Utilities::mainThreadRunning())
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on;
};

QWidget* mainWidget(IMemAPI* api)
{
    QWidget* widget = nullptr;
    IClientServices* services = api ? api->MAPI_cs() : nullptr;
    if (services && services->CS_mainWidget(&widget) != 0)
        widget = nullptr;
    return widget;
}

} // namespace r7q_document

using MemAPI::ApiLock;

// --- the editor file as bytes ---------------------------------------------------------------------------

bool R7QIMemAPI::getR7QEditorFileData(QByteArray& file)
{
    ApiLock lock(apiMutex());
    R7QAssistant* product = MAPI_getR7QAssistant();
    CR7QStorageAssistant* storage = product ? product->storageAssistant() : nullptr;
    if (!storage)
        return false;
    const std::vector<char> editorData{static_cast<char>(
        MAPI_getIndParam(r7q_document::kEditorState, r7q_document::kMode, 0, false, nullptr))};
    ContSrv::Data data;
    const bool written = storage->getR7QEditorFileData(data, product->work(), editorData);
    file = written ? QByteArray(reinterpret_cast<const char*>(data.payloadBytes()),
                                static_cast<qsizetype>(data.payloadSize()))
                   : QByteArray();
    return written;
}

namespace r7q_document
{
// The bytes as a read record positioned at the start of its payload.
std::unique_ptr<ContSrv::Data> readRecord(const QByteArray& file)
{
    auto data =
        std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Read, static_cast<unsigned int>(file.size()));
    if (!file.isEmpty())
        std::memcpy(data->payloadBytes(), file.constData(), static_cast<std::size_t>(file.size()));
    (void)data->seekPayload(0);
    return data;
}
} // namespace r7q_document

bool R7QIMemAPI::checkR7QEditorFileData(const QByteArray& file)
{
    ApiLock lock(apiMutex());
    R7QAssistant* product = MAPI_getR7QAssistant();
    CR7QStorageAssistant* storage = product ? product->storageAssistant() : nullptr;
    if (!storage || file.isEmpty())
        return false;
    std::unique_ptr<ContSrv::Data> data = r7q_document::readRecord(file);
    unsigned int result = ContSrv::ContRes_Void;
    CEditorProjectFile parsed(data.get(), ContSrv::OpenMode_Read, storage->server(), 1, result,
                              storage->core(), storage->bridge());
    return result == ContSrv::ContRes_Success && parsed.validateModelData() == ContSrv::ContRes_Success;
}

namespace r7q_document
{
bool apply(R7QAssistant& product, const QByteArray& file, std::vector<char>& editorData)
{
    std::unique_ptr<ContSrv::Data> data = readRecord(file);
    return product.storageAssistant()->setR7QEditorFileData(*data, product.work(), editorData);
}
} // namespace r7q_document

bool R7QIMemAPI::setR7QEditorFileData(const QByteArray& file)
{
    ApiLock lock(apiMutex());
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product || !product->storageAssistant())
        return false;
    // A file refused whole changes nothing.
    if (!checkR7QEditorFileData(file))
        return false;
    QByteArray before;
    const bool restorable = getR7QEditorFileData(before);

    (void)MAPI_setUpdatesEnabled(false);
    product->reloadConfiguration();
    std::vector<char> editorData;
    bool loaded = r7q_document::apply(*product, file, editorData);
    if (!loaded && restorable)
    {
        // Applying failed part way: the state taken before comes back, mode byte and all.
        std::vector<char> previous;
        if (r7q_document::apply(*product, before, previous))
            editorData = previous;
        else
            editorData.clear();
    }
    if ((loaded || restorable) && !editorData.empty())
        (void)MAPI_setIndParam(r7q_document::kEditorState, r7q_document::kMode, 0,
                               static_cast<signed char>(editorData[0]), r7q_document::kAllBits, ePostUpdate);
    checkSelectedBank();
    (void)MAPI_setUpdatesEnabled(true);
    return loaded;
}

// --- the plug-in state ----------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_saveViaStream(QDataStream& stream)
{
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs || !m_editor)
        return kFailure;
    if (const int written = prefs->writeToStream(stream); written != 0)
        return written;
    if (const int saved = m_editor->DSL_saveViaStream(stream, 0); saved != 0)
        return saved;
    m_editor->clearAllEditFlags();
    m_editor->initialAllCompareData();
    return kSuccess;
}

int R7QIMemAPI::MAPI_loadViaStream(QDataStream& stream)
{
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs || !m_editor)
        return kFailure;
    (void)MAPI_preventOpenSyncDialog(true);
    const int read = prefs->readFromStream(stream);
    (void)MAPI_setPortsFromPreferences();
    // Without a host audio port list only the audio ports are left alone: the document is still read.
    if (std::vector<VSTiAudioPort::AudioPortInfo>* ports = MAPI_getAudioPortList())
    {
        // The host is handed its identifiers as it now names them (what setAudioPortList takes).
        QByteArray texts[4];
        const char* identifiers[4];
        for (int i = 0; i < 4; ++i)
        {
            const QString stored = prefs->getProperty(r7q_document::kAudioInputPorts[i]).toString();
            if (!stored.isEmpty())
            {
                const int index = getAudioInputPortFromIdentifier(ports, stored);
                if (index >= 0)
                    texts[i] = QByteArray::fromStdString((*ports)[static_cast<std::size_t>(index)].id);
            }
            identifiers[i] = texts[i].constData();
        }
        MAPI_setAudioPort(identifiers);
    }
    if (read != 0)
        return read;
    setStreamLoading(true);
    const int loaded = m_editor->DSL_loadViaStream(stream, 0);
    setStreamLoading(false);
    m_editor->DSL_eraseCurrentDocument(0);
    return loaded;
}

// --- the editor QObject's document operations -----------------------------------------------------------

int R7QQObject::DSL_saveViaStream(QDataStream& stream, int type)
{
    bool saved = false;
    {
        r7q_document::WaitCursor cursor;
        QByteArray file;
        QIODevice* device = stream.device();
        // Only the editor's own document is written; the bytes go as they are, all or the save fails.
        if (type == 0 && device && m_api->getR7QEditorFileData(file))
            saved = device->write(file) == file.size();
        (void)m_api->MAPI_flushUndoBuffers();
    }
    if (!saved)
        return IMemAPI::kFailure;
    m_freshDocument = false;
    if (m_api->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost)
        if (auto* file = qobject_cast<QFile*>(stream.device()))
            emit setWindowTitleWithFileName(file->fileName());
    return IMemAPI::kSuccess;
}

int R7QQObject::DSL_loadViaStream(QDataStream& stream, int type)
{
    QIODevice* device = stream.device();
    const QByteArray bytes = device ? device->readAll() : QByteArray();
    if (bytes.isEmpty())
        return IMemAPI::kFailure;
    (void)m_api->MAPI_waitBulk();
    (void)m_api->MAPI_changeOffline();
    const bool arpeggioApplied = m_api->m_arpeggioBufferApplied;
    m_api->m_arpeggioBufferApplied = false;
    int result = IMemAPI::kFailure;
    {
        r7q_document::WaitCursor cursor;
        if (type == 0)
        {
            // Checked whole before the snapshots and switches change; a failure puts the state back.
            if (m_api->checkR7QEditorFileData(bytes))
            {
                QByteArray before;
                const bool restorable = m_api->getR7QEditorFileData(before);
                m_api->clearAllModeParamBuffer();
                clearInsEffArpSw();
                if (m_api->setR7QEditorFileData(bytes))
                    result = IMemAPI::kSuccess;
                else if (restorable)
                    (void)m_api->setR7QEditorFileData(before);
            }
        }
        else if (type == 2)
        {
            result = loadSongFromAllData(bytes);
        }
        // Type 1, the older sibling's multi-part file, is read by the import of older files.
        m_api->m_arpeggioBufferApplied = arpeggioApplied;
        (void)m_api->MAPI_flushUndoBuffers();
    }
    if (result != IMemAPI::kSuccess)
        return result;
    m_freshDocument = false;
    if (m_api->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost)
        if (auto* file = qobject_cast<QFile*>(device))
            emit setWindowTitleWithFileName(file->fileName());
    return IMemAPI::kSuccess;
}

int R7QQObject::loadSongFromAllData(const QByteArray& bytes)
{
    QByteArray file = bytes;
    QStringList songs;
    if (m_api->MAPI_getSongListFromFile(file, songs) < 0)
        return IMemAPI::kFailure;
    QWidget* parent = r7q_document::mainWidget(m_api);
    const QString title = tr("Multi data select");
    if (songs.isEmpty())
    {
        if (m_showDialogs)
            QMessageBox::warning(parent, title, QStringLiteral("File open error.\nNo song data."),
                                 QMessageBox::Ok);
        return 1;
    }
    bool chosen = false;
    const QString item = m_chooseSong
                             ? m_chooseSong(songs, &chosen)
                             : QInputDialog::getItem(parent, title, QString(), songs, 0, false, &chosen);
    if (!chosen)
        return 1;
    if (m_api->MAPI_getIndParam(r7q_document::kEditorState, r7q_document::kMode, 0, false, nullptr) !=
        Mode::kMulti)
    {
        (void)m_api->MAPI_setIndParam(r7q_document::kEditorState, r7q_document::kMode, 0, Mode::kMulti,
                                      r7q_document::kAllBits, IMemAPI::ePostUpdate);
        (void)m_api->changeMode(Mode::kMulti);
    }
    const QStringList pieces = item.split(QStringLiteral(" : "), Qt::SkipEmptyParts);
    bool number = false;
    const int multi = pieces.isEmpty() ? 0 : pieces.first().toInt(&number);
    if (!number || multi < 1 || multi > 128)
        return IMemAPI::kFailure;
    clearInsEffArpSw();
    return m_api->MAPI_loadAllSongFile(file, multi - 1);
}

void R7QQObject::DSL_updateDocumentStatus(QString& path)
{
    documentName = path;
    dirty = false;
    saved = true;
    clearAllEditFlags();
    initialAllCompareData();
}

int R7QQObject::closeConfirm()
{
    if (!m_api ||
        m_api->MAPI_getIndParam(r7q_document::kEditFlag, r7q_document::kEditVst, 0, false, nullptr) == 0)
        return 0;
    IPrefsQuery* prefs = m_api->MAPI_prefs();
    if (!prefs)
        return 0;
    DSL_setWorkingDirectry(prefs->getProperty(r7q_document::kWorkingFolder).toString());
    QWidget* parent = m_api->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost
                          ? r7q_document::mainWidget(m_api)
                          : nullptr;
    const int answer = DSL_discardCurrentDocument(parent, 0);
    (void)prefs->setProperty(r7q_document::kWorkingFolder, DSL_getWorkingDirectry());
    QSettings settings(QSettings::UserScope, QLatin1String(NS_Utilities::settingsOrganization()),
                       QLatin1String(r7q_document::kApplication));
    (void)prefs->setDefaultPreferences(settings);
    return answer;
}

int R7QQObject::postLoadEditorFileFromPath(QString& path)
{
    if (!m_api || m_api->MAPI_getVSTHostType() != VSTHostType::kStandaloneHost)
        return IMemAPI::kFailure;
    {
        std::lock_guard<std::mutex> lock(m_pathMutex);
        m_pendingPaths.append(path);
    }
    (void)CAppServer::postMarshallEvent(new TMarshallEvent(this, &R7QQObject::loadEditorFileFromPath_bridge));
    return IMemAPI::kSuccess;
}

void R7QQObject::loadEditorFileFromPath_bridge(QObject* object)
{
    auto* editor = qobject_cast<R7QQObject*>(object);
    if (!editor)
        return;
    QString path;
    {
        std::lock_guard<std::mutex> lock(editor->m_pathMutex);
        if (editor->m_pendingPaths.isEmpty())
            return;
        path = editor->m_pendingPaths.takeFirst();
    }
    (void)editor->loadEditorFileFromPath(path);
}

QString R7QQObject::errorText(int code) const
{
    QString text;
    (void)m_api->MAPI_translateErrorCode(code, &text);
    return text;
}

int R7QQObject::loadEditorFileFromPath(QString& path)
{
    if (!m_api || m_api->MAPI_getVSTHostType() != VSTHostType::kStandaloneHost ||
        !(path.endsWith(QLatin1String(kTarnlowEditorFileExtension)) ||
          path.endsWith(QLatin1String(kTarnlowAllFileExtension))))
        return IMemAPI::kFailure;
    (void)m_api->MAPI_cancelCompare();
    const int type = static_cast<int>(extensions.indexOf(path.right(4)));
    QWidget* parent = r7q_document::mainWidget(m_api);
    const bool wasDirty = dirty;
    if (const int answer = DSL_discardCurrentDocument(parent, type); answer != 0)
        return answer;
    DSL_eraseCurrentDocument(type);
    QFile file(path);
    int result = DSL_okToLoad(parent, type, file);
    if (result != 0)
    {
        dirty = wasDirty;
    }
    else
    {
        QDataStream stream(&file);
        result = DSL_loadViaStream(stream, type);
        file.close();
        if (result != 0)
        {
            dirty = true;
            saved = false;
        }
        else
        {
            if (type == 0)
                DSL_updateDocumentStatus(path);
            (void)m_api->MAPI_preventOpenSyncDialog(false);
            result = m_api->MAPI_openSyncDialog(false, false, false);
        }
    }
    if (IClientServices* services = m_api->MAPI_cs())
        (void)services->CS_reopenDefaultEditors(true);
    if (static_cast<unsigned int>(result) >= 2 && !NS_Utilities::aborted(result) && m_showDialogs)
        QMessageBox::warning(
            parent, QString(),
            QStringLiteral("Load operation not complete due to an error.\n\n%1").arg(errorText(result)),
            QMessageBox::Ok);
    return result;
}
