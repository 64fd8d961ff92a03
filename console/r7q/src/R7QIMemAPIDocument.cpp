// The editor's document: the editor file as bytes, the plug-in state (the preferences block followed by the
// editor file) and the editor QObject's stream save and load, its document status and the close question.
//
// No document is lost: a file is parsed and checked whole before anything changes, a load that fails part
// way puts back the state taken before it, and a save hands on bytes only when the container was built
// whole.
#include <QBuffer>
#include <QCursor>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>

#include "MemAPISupport.h"
#include "assistant/Assistant.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/MultiModel.h"
#include "cma/VoiceModel.h"
#include "contsrv/Data.h"
#include "contsrv/File.h"
#include "contsrv/Result.h"
#include "contsrv/Server.h"
#include "jstd/JDebug.h"
#include "memapi/ApiLock.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "memapi/PreferencesBlock.h"
#include "message/CoreModel.h"
#include "modelsrv/ModelPart.h"
#include "platform/appserver/AppServer.h"
#include "r7q/BoundedRead.h"
#include "r7q/EditorProjectFile.h"
#include "r7q/ImportFiles.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "r7q/StorageAssistant.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/Helpers.h"

namespace r7q_document
{

// kEditorState kMode: the editor data's one byte.
using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagAll;
using EditorAddresses::kEditFlagGlobal;
using EditorAddresses::kEditFlagMulti;
using EditorAddresses::kEditFlagVst;
using EditorAddresses::kEditorState;
using EditorAddresses::kMode;
constexpr short kEditVst = 5;
// kEditFlag's marks of the whole document: all, global, multi, the plug-in's (kVoice is one per part).
constexpr short kDocumentFlags[] = {kEditFlagAll, kEditFlagGlobal, kEditFlagMulti, kEditFlagVst};
constexpr unsigned int kAllBits = 0xFFFFFFFFu;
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

// The largest editor file, and saved editor state, the editor reads (a saved state is the preferences and an
// editor file). Anything larger is refused unread.
constexpr qint64 kLargestEditorFile = static_cast<qint64>(ContSrv::File::kLargestEditorFile);

// The largest file of a load type: the editor file; the older sibling's multi-part file, which has one
// length; an all-data file, which may carry the instrument's wave memory.
qint64 largestOfType(int type)
{
    switch (type)
    {
    case 0:
        return kLargestEditorFile;
    case 1:
        return CMultiDataConverterD7ETOF5E::kFileLength;
    default:
        return static_cast<qint64>(ContSrv::File::kLargestDiskFile);
    }
}

} // namespace r7q_document

using MemAPI::ApiLock;

// --- the editor file as bytes ---------------------------------------------------------------------------

std::unique_ptr<CEditorProjectFile> R7QIMemAPI::takeEditorFile(ContSrv::Data& data)
{
    ApiLock lock(apiMutex());
    R7QAssistant* product = MAPI_getR7QAssistant();
    CR7QStorageAssistant* storage = product ? product->storageAssistant() : nullptr;
    if (!storage)
        return nullptr;
    const std::vector<char> editorData{static_cast<char>(
        MAPI_getIndParam(r7q_document::kEditorState, r7q_document::kMode, 0, false, nullptr))};
    return storage->takeR7QEditorFile(data, editorData);
}

bool R7QIMemAPI::writeTakenEditorFile(std::unique_ptr<CEditorProjectFile> taken, ContSrv::Data& data,
                                      QByteArray& file)
{
    const bool written = CR7QStorageAssistant::writeTakenR7QEditorFile(std::move(taken));
    file = written ? QByteArray(reinterpret_cast<const char*>(data.payloadBytes()),
                                static_cast<qsizetype>(data.payloadSize()))
                   : QByteArray();
    return written;
}

bool R7QIMemAPI::getR7QEditorFileData(QByteArray& file)
{
    // What the file holds is taken under the lock; the container is built from it after.
    ContSrv::Data data;
    std::unique_ptr<CEditorProjectFile> taken = takeEditorFile(data);
    return writeTakenEditorFile(std::move(taken), data, file);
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

EditorFileVerdict R7QIMemAPI::inspectEditorFile(const QByteArray& file)
{
    ApiLock lock(apiMutex());
    R7QAssistant* product = MAPI_getR7QAssistant();
    CR7QStorageAssistant* storage = product ? product->storageAssistant() : nullptr;
    if (!storage)
    {
        EditorFileVerdict refused;
        refused.kind = EditorFileVerdict::kNotAnEditorFile;
        return refused;
    }
    std::unique_ptr<ContSrv::Data> data = r7q_document::readRecord(file);
    return CEditorProjectFile::inspect(*data, storage->server(), storage->core(), storage->bridge());
}

EditorFileVerdict R7QIMemAPI::inspectAllDataFile(const QByteArray& file)
{
    ApiLock lock(apiMutex());
    R7QAssistant* product = MAPI_getR7QAssistant();
    CR7QStorageAssistant* storage = product ? product->storageAssistant() : nullptr;
    if (!storage)
    {
        EditorFileVerdict refused;
        refused.kind = EditorFileVerdict::kNotAnAllDataFile;
        return refused;
    }
    // Borrowed and only read.
    return storage->inspectAllDataFile(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(file.constData()), static_cast<std::size_t>(file.size())));
}

bool R7QIMemAPI::checkR7QEditorFileData(const QByteArray& file)
{
    return inspectEditorFile(file).sound();
}

namespace r7q_document
{
bool apply(R7QAssistant& product, const QByteArray& file, std::vector<char>& editorData)
{
    std::unique_ptr<ContSrv::Data> data = readRecord(file);
    return product.storageAssistant()->setR7QEditorFileData(*data, product.work(), editorData);
}
} // namespace r7q_document

bool R7QIMemAPI::applyEditorFileInMode(const QByteArray& file, int mode)
{
    // The file's mode first, so that its models go where they were saved from. The switch takes the
    // memory API's mutex itself and tells its receivers outside it.
    const int current = MAPI_isVoiceMode() ? Mode::kVoice : Mode::kMulti;
    const int target = mode == Mode::kVoice || mode == Mode::kMulti ? mode : current;
    if (target != current)
    {
        (void)MAPI_setIndParam(r7q_document::kEditorState, r7q_document::kMode, 0, target,
                               r7q_document::kAllBits, ePostUpdate);
        if (!changeMode(static_cast<Mode::Mode>(target)))
            return false;
    }
    ApiLock lock(apiMutex());
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product || !product->storageAssistant())
        return false;
    product->reloadConfiguration();
    // The snapshots of the document before (the switch has just taken one) go: nothing of it is kept for
    // the mode not shown.
    clearAllModeParamBuffer();
    if (m_editor)
        m_editor->clearInsEffArpSw();
    std::vector<char> editorData;
    return r7q_document::apply(*product, file, editorData);
}

R7QIMemAPI::DocumentSnapshot R7QIMemAPI::takeDocumentSnapshot()
{
    DocumentSnapshot snapshot;
    ApiLock lock(apiMutex());
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product || !product->storageAssistant())
        return snapshot;
    snapshot.mode = MAPI_isVoiceMode() ? Mode::kVoice : Mode::kMulti;
    snapshot.restorable = getR7QEditorFileData(snapshot.file);
    for (short flag : r7q_document::kDocumentFlags)
        snapshot.flags.push_back(MAPI_getIndParam(EditorAddresses::kEditFlag, flag, 0, false, nullptr));
    for (short part = 0; part < 16; ++part)
        snapshot.flags.push_back(MAPI_getIndParam(EditorAddresses::kEditFlag, EditorAddresses::kEditFlagVoice,
                                                  part, false, nullptr));
    std::copy(std::begin(m_multiModeSnapshot.voiceFlags), std::end(m_multiModeSnapshot.voiceFlags),
              std::begin(snapshot.snapshotVoiceFlags));
    snapshot.voiceModeSnapshotFlag = m_voiceModeSnapshotFlag;
    return snapshot;
}

void R7QIMemAPI::putBackDocumentSnapshot(const DocumentSnapshot& snapshot)
{
    if (!snapshot.restorable)
        return;
    // Applying a document marks what it changes: the marks are put back after it.
    (void)applyEditorFileInMode(snapshot.file, snapshot.mode);
    std::size_t at = 0;
    for (short flag : r7q_document::kDocumentFlags)
        (void)MAPI_setIndParam(EditorAddresses::kEditFlag, flag, 0, snapshot.flags.at(at++),
                               r7q_document::kAllBits, ePostUpdate);
    for (short part = 0; part < 16; ++part)
        (void)MAPI_setIndParam(EditorAddresses::kEditFlag, EditorAddresses::kEditFlagVoice, part,
                               snapshot.flags.at(at++), r7q_document::kAllBits, ePostUpdate);
    ApiLock lock(apiMutex());
    std::copy(std::begin(snapshot.snapshotVoiceFlags), std::end(snapshot.snapshotVoiceFlags),
              std::begin(m_multiModeSnapshot.voiceFlags));
    m_voiceModeSnapshotFlag = snapshot.voiceModeSnapshotFlag;
}

bool R7QIMemAPI::loadEditorFile(const QByteArray& file, int mode)
{
    DocumentSnapshot before = takeDocumentSnapshot();
    return loadEditorFile(file, mode, before);
}

bool R7QIMemAPI::loadEditorFile(const QByteArray& file, int mode, const DocumentSnapshot& before)
{
    {
        ApiLock lock(apiMutex());
        R7QAssistant* product = MAPI_getR7QAssistant();
        if (!product || !product->storageAssistant())
            return false;
    }
    // The widgets hear the loaded document once, when the updates resume.
    (void)MAPI_setUpdatesEnabled(false);
    const bool loaded = applyEditorFileInMode(file, mode);
    // Applying failed part way: the state taken before comes back, in its mode, with its edit marks.
    if (!loaded)
        putBackDocumentSnapshot(before);
    else
        releaseTry(); // a try held stood on the document that has gone
    {
        ApiLock lock(apiMutex());
        checkSelectedBank();
    }
    (void)MAPI_setUpdatesEnabled(true);
    return loaded;
}

// --- a library's try, as the host saves it -----------------------------------------------------------------

namespace r7q_document
{
// The nodes a library's try on the part changes, as its cancel puts them back: in the multi mode the part's
// voice, its arpeggio part, its part of the multi and its editor settings (the additional part); in the voice
// mode the voice, the multi, the arpeggio, the voice selection and the first part's editor settings. Empty
// without a core or for a part outside 0-15.
std::vector<ModelSrv::ModelPart*> tryNodes(R7QAssistant* product, int part, bool voiceMode)
{
    CMA::Assistant* core = product ? product->coreAssistant() : nullptr;
    if (!core || part < 0 || part > 15)
        return {};
    CMA::CoreModelServer& models = core->getCoreModel();
    const auto n = static_cast<unsigned short>(part);
    std::vector<ModelSrv::ModelPart*> nodes;
    CMA::AdditionalParameterModel* additional = models.additional();
    if (!additional)
        return {};
    if (voiceMode)
        nodes = {models.voice(0), models.multi(), models.arpeggio(), &additional->voice, additional->part(0)};
    else
        nodes = {models.voice(n), models.multi()->part(n), &models.arpeggio()->part(n), additional->part(n)};
    if (std::find(nodes.begin(), nodes.end(), nullptr) != nodes.end())
        return {};
    return nodes;
}

// The images of the nodes as they are now; empty when one holds none.
std::vector<std::vector<unsigned char>> imagesOf(const std::vector<ModelSrv::ModelPart*>& nodes)
{
    std::vector<std::vector<unsigned char>> images;
    for (ModelSrv::ModelPart* node : nodes)
    {
        std::vector<unsigned char> image(node->getMemorySize(ModelSrv::ModelPartIndex_All));
        if (!node->gatherImage(image.data(), ModelSrv::ModelPartIndex_All))
            return {};
        images.push_back(std::move(image));
    }
    return images;
}

// For its lifetime the nodes hold the images given, written silently; the images they held come back at its
// end, silently too. The caller holds the memory API's mutex throughout.
class SwappedImages
{
public:
    SwappedImages(std::vector<ModelSrv::ModelPart*> nodes, const std::vector<std::vector<unsigned char>>& in)
        : m_nodes(std::move(nodes)), m_kept(imagesOf(m_nodes))
    {
        if (m_kept.size() != m_nodes.size() || in.size() != m_nodes.size())
        {
            m_kept.clear();
            return;
        }
        for (std::size_t i = 0; i < m_nodes.size(); ++i)
            m_nodes[i]->scatterImage(in[i].data(), ModelSrv::ModelPartIndex_All);
    }
    ~SwappedImages()
    {
        for (std::size_t i = 0; i < m_kept.size(); ++i)
            m_nodes[i]->scatterImage(m_kept[i].data(), ModelSrv::ModelPartIndex_All);
    }
    SwappedImages(const SwappedImages&) = delete;
    SwappedImages& operator=(const SwappedImages&) = delete;
    bool swapped() const { return !m_kept.empty(); }

private:
    std::vector<ModelSrv::ModelPart*> m_nodes;
    std::vector<std::vector<unsigned char>> m_kept;
};
} // namespace r7q_document

void R7QIMemAPI::holdBeforeTry(int part)
{
    ApiLock lock(apiMutex());
    m_heldTry = HeldTry();
    const bool voiceMode = MAPI_isVoiceMode();
    std::vector<std::vector<unsigned char>> images =
        r7q_document::imagesOf(r7q_document::tryNodes(MAPI_getR7QAssistant(), part, voiceMode));
    if (images.empty())
        return;
    m_heldTry.held = true;
    m_heldTry.part = part;
    m_heldTry.voiceMode = voiceMode;
    m_heldTry.images = std::move(images);
}

void R7QIMemAPI::releaseTry()
{
    ApiLock lock(apiMutex());
    m_heldTry = HeldTry();
}

bool R7QIMemAPI::holdsTry() const
{
    ApiLock lock(apiMutex());
    return m_heldTry.held;
}

bool R7QIMemAPI::getKeptEditorFileData(QByteArray& file)
{
    ContSrv::Data data;
    std::unique_ptr<CEditorProjectFile> taken;
    {
        ApiLock lock(apiMutex());
        // A hold taken in the other mode is of nodes that hold other data now.
        if (m_heldTry.held && m_heldTry.voiceMode != MAPI_isVoiceMode())
            m_heldTry = HeldTry();
        if (m_heldTry.held)
        {
            // The try's part as it was before the try, while what the file holds is taken.
            const r7q_document::SwappedImages before(
                r7q_document::tryNodes(MAPI_getR7QAssistant(), m_heldTry.part, m_heldTry.voiceMode),
                m_heldTry.images);
            if (!before.swapped())
            {
                file.clear();
                return false;
            }
            taken = takeEditorFile(data);
            if (!taken)
            {
                file.clear();
                return false;
            }
        }
    }
    // Without a try the document is the editor file itself (a try begins on this same thread).
    if (!taken)
        return getR7QEditorFileData(file);
    return writeTakenEditorFile(std::move(taken), data, file);
}

bool R7QIMemAPI::setR7QEditorFileData(const QByteArray& file)
{
    // A file refused whole changes nothing.
    const EditorFileVerdict verdict = inspectEditorFile(file);
    return verdict.sound() && loadEditorFile(file, verdict.mode);
}

// --- the plug-in state ----------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_saveViaStream(QDataStream& stream)
{
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs || !m_editor)
        return kFailure;
    if (const int written = prefs->writeToStream(stream); written != 0)
        return written;
    // The host takes the state whenever it likes (its backups, a snapshot, a preset): the editor stays as
    // it is, its undo history, edit marks and compare references included, and a library's try is saved
    // as the part before it. The editor's own Save (DSL_saveViaStream) is the one that starts afresh.
    QByteArray file;
    QIODevice* device = stream.device();
    if (!device || !getKeptEditorFileData(file) || device->write(file) != file.size())
        return kFailure;
    m_editor->setFreshDocument(false);
    return kSuccess;
}

QString R7QIMemAPI::checkSavedState(const QByteArray& state, int version, QDataStream::ByteOrder order,
                                    qsizetype* documentStart)
{
    QDataStream in(state);
    in.setVersion(version);
    in.setByteOrder(order);
    QMap<int, QVariant> preferences;
    QString why;
    if (!MemAPI::readPreferencesBlock(in, preferences, &why))
        return QStringLiteral("its preferences are refused: %1").arg(why);
    const qsizetype start = static_cast<qsizetype>(in.device()->pos());
    const EditorFileVerdict verdict = inspectEditorFile(state.mid(start));
    if (!verdict.sound())
        return QStringLiteral("its document is refused: %1").arg(verdict.reason());
    if (documentStart)
        *documentStart = start;
    return QString();
}

int R7QIMemAPI::MAPI_loadViaStream(QDataStream& stream)
{
    IPrefsQuery* prefs = MAPI_prefs();
    QIODevice* device = stream.device();
    if (!prefs || !m_editor || !device)
        return kFailure;
    // The whole state is read and checked before any of it is applied: a refused one changes nothing.
    QByteArray state;
    QString why;
    qsizetype documentStart = 0;
    if (!R7QRead::readBounded(*device, r7q_document::kLargestEditorFile, QStringLiteral("saved editor state"),
                              state, why) ||
        !(why = checkSavedState(state, stream.version(), stream.byteOrder(), &documentStart)).isEmpty())
    {
        JSTD::JDebug::dumpError("!!! saved editor state refused: %s\n", why.toUtf8().constData());
        m_stateLoadFailure = why;
        return kFailure;
    }
    m_stateLoadFailure.clear();
    (void)MAPI_preventOpenSyncDialog(true);
    // The preferences block taken, with the ports, the device number and the audio ports it names.
    const auto takePreferences = [&](const QByteArray& block)
    {
        QDataStream preferences(block);
        preferences.setVersion(stream.version());
        preferences.setByteOrder(stream.byteOrder());
        if (const int read = prefs->readFromStream(preferences); read != 0)
            return read;
        (void)MAPI_setPortsFromPreferences();
        // Without a host audio port list only the audio ports are left alone: the document is still read.
        r7q_support::setAudioPortsFromPreferences(*this, *prefs);
        return kSuccess;
    };
    // The preferences as they are, to go back to should the document, checked whole, still not be applied.
    QByteArray preferencesBefore;
    {
        QDataStream out(&preferencesBefore, QIODevice::WriteOnly);
        out.setVersion(stream.version());
        out.setByteOrder(stream.byteOrder());
        if (prefs->writeToStream(out) != 0)
            preferencesBefore.clear();
    }
    // The document with its edit marks as they are, before the state's preferences change the device
    // number and the ports in it.
    const DocumentSnapshot documentBefore = takeDocumentSnapshot();
    if (const int taken = takePreferences(state.left(documentStart)); taken != kSuccess)
        return taken;
    QBuffer document;
    document.setData(state.mid(documentStart));
    document.open(QIODevice::ReadOnly);
    QDataStream documentStream(&document);
    setStreamLoading(true);
    const int loaded = m_editor->DSL_loadViaStream(documentStream, 0);
    setStreamLoading(false);
    if (loaded == kSuccess)
    {
        m_editor->DSL_eraseCurrentDocument(0);
        return kSuccess;
    }
    m_stateLoadFailure = m_editor->DSL_loadFailureReason();
    if (!preferencesBefore.isEmpty())
        (void)takePreferences(preferencesBefore);
    // The document load put back the document it found, which already held the refused preferences' device
    // number, and marked what that changed: the one from before them comes back last.
    (void)MAPI_setUpdatesEnabled(false);
    putBackDocumentSnapshot(documentBefore);
    (void)MAPI_setUpdatesEnabled(true);
    return loaded;
}

// --- the editor QObject's document operations -----------------------------------------------------------

int R7QQObject::DSL_save(QWidget* parent, int unused)
{
    if (m_api)
        (void)m_api->MAPI_cancelCompare();
    const int result = TDocuSaveLoad::DSL_save(parent, unused);
    // A save that failed leaves the edits unsaved whatever the flags say.
    showDocumentModified();
    return result;
}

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
    // The window takes the file's name once the file is complete and the document named after it
    // (DSL_updateDocumentStatus), not while it is still being written.
    m_freshDocument = false;
    return IMemAPI::kSuccess;
}

int R7QQObject::DSL_loadViaStream(QDataStream& stream, int type)
{
    loadFailureReason.clear();
    QIODevice* device = stream.device();
    // A file larger than any of its type is refused unread, and any file whole before the editor goes
    // offline or anything else changes.
    QByteArray bytes;
    if (device && !R7QRead::readBounded(*device, r7q_document::largestOfType(type),
                                        type == 0   ? QStringLiteral("editor file")
                                        : type == 1 ? QStringLiteral("multi-part editor file")
                                                    : QStringLiteral("all-data file"),
                                        bytes, loadFailureReason))
        return IMemAPI::kFailure;
    // Everything the load will read is read and checked here, and the user's choice made: a file refused,
    // or a choice cancelled, leaves the document, the mode, the switches, the online state and a running
    // compare as they were.
    EditorFileVerdict verdict;
    int multi = -1;
    if (type == 0)
        verdict = m_api->inspectEditorFile(bytes);
    else if (bytes.isEmpty())
        verdict.kind = EditorFileVerdict::kEmpty;
    if (!verdict.sound())
    {
        loadFailureReason = verdict.reason();
        return IMemAPI::kFailure;
    }
    if (type == 1)
    {
        if (const int checked = checkMultiPartEditorFile(bytes); checked != IMemAPI::kSuccess)
            return checked;
    }
    else if (type == 2)
    {
        if (const int chosen = chooseMultiOfAllData(bytes, multi); chosen != IMemAPI::kSuccess)
            return chosen;
    }
    else if (type != 0)
        return IMemAPI::kFailure;

    // Accepted: a running compare ends (its edited data comes back first), then the editor goes offline.
    (void)m_api->MAPI_cancelCompare();
    (void)m_api->MAPI_waitBulk();
    // An import changes the mode, the switches and the user voices (and multis): should it still fail part
    // way, the document taken here comes back, in its mode, with its edit marks. Without that copy nothing
    // is imported.
    R7QIMemAPI::DocumentSnapshot before;
    if (type != 0 && !(before = m_api->takeDocumentSnapshot()).restorable)
    {
        loadFailureReason = QStringLiteral("the editor could not keep a copy of its document to go back to");
        return IMemAPI::kFailure;
    }
    // An all-data file replaces the user multis too, which the document does not hold: they are kept aside
    // as well.
    std::unique_ptr<ContSrv::Data> userContents;
    if (type == 2)
    {
        MemAPI::ApiLock lock(m_api->apiMutex());
        R7QAssistant* product = m_api->MAPI_getR7QAssistant();
        CR7QStorageAssistant* storage = product ? product->storageAssistant() : nullptr;
        if (storage)
            userContents = storage->keepUserContents();
        if (!userContents)
        {
            loadFailureReason = QStringLiteral(
                "the editor could not keep a copy of its user voices and multis to go back to");
            return IMemAPI::kFailure;
        }
    }
    const bool wasOnline = m_api->MAPI_getIndParam(r7q_document::kEditorState, EditorAddresses::kOnline, 0,
                                                   false, nullptr) == EditorAddresses::kOnlineValue;
    (void)m_api->MAPI_changeOffline();
    const bool arpeggioApplied = m_api->m_arpeggioBufferApplied;
    m_api->m_arpeggioBufferApplied = false;
    int result = IMemAPI::kFailure;
    {
        r7q_document::WaitCursor cursor;
        if (type == 0)
        {
            // Checked whole above; a failure part way puts the state back.
            if (m_api->loadEditorFile(bytes, verdict.mode))
                result = IMemAPI::kSuccess;
            else
                loadFailureReason = QStringLiteral("the editor could not apply it, and kept its document");
        }
        else
        {
            result = type == 1 ? loadMultiPartEditorFile(bytes) : loadMultiOfAllData(bytes, multi);
            if (result != IMemAPI::kSuccess)
            {
                (void)m_api->MAPI_setUpdatesEnabled(false);
                if (userContents)
                {
                    MemAPI::ApiLock lock(m_api->apiMutex());
                    R7QAssistant* product = m_api->MAPI_getR7QAssistant();
                    if (CR7QStorageAssistant* storage = product ? product->storageAssistant() : nullptr)
                        (void)storage->putBackUserContents(*userContents);
                }
                m_api->putBackDocumentSnapshot(before);
                (void)m_api->MAPI_setUpdatesEnabled(true);
            }
        }
        m_api->m_arpeggioBufferApplied = arpeggioApplied;
        // The undo history belongs to the document: it goes with a loaded one only.
        if (result == IMemAPI::kSuccess)
            (void)m_api->MAPI_flushUndoBuffers();
    }
    if (result != IMemAPI::kSuccess)
    {
        // The document is the one from before, as the instrument still has it: nothing of the load was sent.
        if (wasOnline)
            (void)m_api->MAPI_setIndParam(r7q_document::kEditorState, EditorAddresses::kOnline, 0,
                                          EditorAddresses::kOnlineValue, r7q_document::kAllBits,
                                          IMemAPI::ePostUpdate);
        return result;
    }
    m_freshDocument = false;
    // An editor file names the document (DSL_updateDocumentStatus retitles the window); an imported file
    // leaves an untitled document, and an untitled window.
    if (type != 0 && m_api->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost &&
        qobject_cast<QFileDevice*>(device))
        emit setWindowTitleWithFileName(QString());
    return IMemAPI::kSuccess;
}

int R7QQObject::chooseMultiOfAllData(QByteArray& bytes, int& multi)
{
    // A file refused says why, in the words of its fault: an editor file in the place of an all-data file,
    // a number repeated, more related names than a file may hold.
    if (const EditorFileVerdict verdict = m_api->inspectAllDataFile(bytes); !verdict.sound())
    {
        loadFailureReason = verdict.reason();
        return IMemAPI::kFailure;
    }
    QStringList songs;
    if (m_api->MAPI_getSongListFromFile(bytes, songs) < 0)
    {
        loadFailureReason = QStringLiteral("it is not an all-data file this editor reads");
        return IMemAPI::kFailure;
    }
    QWidget* parent = r7q_document::mainWidget(m_api);
    const QString title = tr("Multi data select");
    if (songs.isEmpty())
    {
        // Its own box, and the common line on standard error (DSL_loadFile).
        loadFailureReason = QStringLiteral("it holds no multis");
        if (m_showDialogs)
            (void)NS_Utilities::showMessageBox(QMessageBox::Warning, parent, title,
                                               QStringLiteral("File open error.\nNo song data."));
        return 1;
    }
    bool chosen = false;
    const QString item = m_chooseSong
                             ? m_chooseSong(songs, &chosen)
                             : QInputDialog::getItem(parent, title, QString(), songs, 0, false, &chosen);
    if (!chosen)
        return 1;
    const QStringList pieces = item.split(QStringLiteral(" : "), Qt::SkipEmptyParts);
    bool number = false;
    const int named = pieces.isEmpty() ? 0 : pieces.first().toInt(&number);
    if (!number || named < 1 || named > 128)
    {
        loadFailureReason = QStringLiteral("it has no multi numbered \"%1\"").arg(pieces.value(0));
        return IMemAPI::kFailure;
    }
    // The multi and every entry the load takes must be in the file whole.
    bool whole = false;
    {
        MemAPI::ApiLock lock(m_api->apiMutex());
        R7QAssistant* product = m_api->MAPI_getR7QAssistant();
        const R7QRawData raw(const_cast<char*>(bytes.constData()), static_cast<int>(bytes.size()));
        whole = product && product->checkAllSongFileData(raw, named - 1);
    }
    if (!whole)
    {
        loadFailureReason = QStringLiteral("its multi %1 could not be read").arg(named);
        return IMemAPI::kFailure;
    }
    multi = named - 1;
    return IMemAPI::kSuccess;
}

int R7QQObject::loadMultiOfAllData(QByteArray& bytes, int multi)
{
    switchToMultiMode();
    clearInsEffArpSw();
    const int loaded = m_api->MAPI_loadAllSongFile(bytes, multi);
    if (loaded != IMemAPI::kSuccess)
        loadFailureReason =
            QStringLiteral("its multi %1 could not be loaded; the editor kept its document").arg(multi + 1);
    return loaded;
}

void R7QQObject::switchToMultiMode()
{
    if (m_api->MAPI_getIndParam(r7q_document::kEditorState, r7q_document::kMode, 0, false, nullptr) !=
        Mode::kMulti)
    {
        (void)m_api->MAPI_setIndParam(r7q_document::kEditorState, r7q_document::kMode, 0, Mode::kMulti,
                                      r7q_document::kAllBits, IMemAPI::ePostUpdate);
        (void)m_api->changeMode(Mode::kMulti);
    }
}

int R7QQObject::checkMultiPartEditorFile(const QByteArray& bytes)
{
    // The length the converter takes, with an older sibling's voice container whose entries lie inside it,
    // and every voice of it read and converted. The reason says which of them the file fails.
    if (bytes.size() != CMultiDataConverterD7ETOF5E::kFileLength)
    {
        loadFailureReason =
            QStringLiteral("the file is %1 bytes long, and a multi-part editor file is %2 bytes "
                           "long")
                .arg(bytes.size())
                .arg(CMultiDataConverterD7ETOF5E::kFileLength);
        return IMemAPI::kFailure;
    }
    if (!CMultiDataConverterD7ETOF5E::isConvertible(bytes))
    {
        loadFailureReason = QStringLiteral(
            "it has the length of a multi-part editor file, but its contents cannot be read as one");
        return IMemAPI::kFailure;
    }
    bool read = false;
    {
        MemAPI::ApiLock lock(m_api->apiMutex());
        R7QAssistant* product = m_api->MAPI_getR7QAssistant();
        // Borrowed: the record only reads the bytes.
        const R7QRawData file(const_cast<char*>(bytes.constData()), static_cast<int>(bytes.size()));
        read = product && product->checkBrindleEditorVoiceData(file);
    }
    if (!read)
    {
        loadFailureReason = QStringLiteral("its voices could not be read");
        return IMemAPI::kFailure;
    }
    return IMemAPI::kSuccess;
}

int R7QQObject::loadMultiPartEditorFile(const QByteArray& bytes)
{
    R7QAssistant* product = m_api->MAPI_getR7QAssistant();
    if (!product)
        return IMemAPI::kFailure;
    switchToMultiMode();
    clearInsEffArpSw();
    // Borrowed: the record only reads the bytes.
    const R7QRawData file(const_cast<char*>(bytes.constData()), static_cast<int>(bytes.size()));
    if (!product->setBrindleEditorVoiceData(file))
    {
        loadFailureReason = QStringLiteral("its voices could not be loaded; the editor kept its document");
        return IMemAPI::kFailure;
    }
    CMultiDataConverterD7ETOF5E converter(*m_api);
    if (converter.convert(bytes))
        return IMemAPI::kSuccess;
    loadFailureReason = QStringLiteral("its multi could not be converted; the editor kept its document");
    return IMemAPI::kFailure;
}

int R7QQObject::DSL_newSession()
{
    QWidget* parent = r7q_document::mainWidget(m_api);
    if (const int answer = DSL_discardCurrentDocument(parent, 0); answer < 0)
        return answer;
    int initialised = IMemAPI::kFailure;
    {
        r7q_document::WaitCursor cursor;
        (void)m_api->MAPI_waitBulk();
        (void)m_api->MAPI_changeOffline();
        initialised = m_api->MAPI_editorDataInit();
    }
    if (initialised < 0)
        return initialised;
    m_freshDocument = true;
    if (m_api->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost)
        emit setWindowTitleWithFileName(QString());
    (void)m_api->MAPI_preventOpenSyncDialog(false);
    return m_api->MAPI_openSyncDialog(false, false, false);
}

void R7QQObject::DSL_updateDocumentStatus(QString& path)
{
    documentName = path;
    dirty = false;
    saved = true;
    clearAllEditFlags();
    initialAllCompareData();
    if (m_api->MAPI_getVSTHostType() == VSTHostType::kStandaloneHost)
        emit setWindowTitleWithFileName(path);
    showDocumentModified();
}

bool R7QQObject::documentModified() const
{
    // What closeConfirm asks about: kVST marks the edits a person made (not those of a load, a mode change
    // or the editor's own set-up), and DSL_discardCurrentDocument asks only for a dirty document.
    return m_api &&
           m_api->MAPI_getIndParam(r7q_document::kEditFlag, r7q_document::kEditVst, 0, false, nullptr) != 0 &&
           DSL_documentDirty();
}

void R7QQObject::showDocumentModified()
{
    if (!m_api || m_api->MAPI_getVSTHostType() != VSTHostType::kStandaloneHost)
        return;
    if (QWidget* main = r7q_document::mainWidget(m_api))
        main->window()->setWindowModified(documentModified());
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
    if (!m_api || m_api->MAPI_getVSTHostType() != VSTHostType::kStandaloneHost)
        return IMemAPI::kFailure;
    QWidget* parent = r7q_document::mainWidget(m_api);
    // An editor file or an all-data file, whatever the case of its extension; the document is then the file
    // named, under its own name. Any other file is refused in words, before any question.
    const int type = DSL_typeOfPath(path);
    const QString extension = type >= 0 ? extensions.at(type) : QString();
    if (extension != QLatin1String(kTarnlowEditorFileExtension) &&
        extension != QLatin1String(kTarnlowAllFileExtension))
    {
        DSL_reportRefusedFile(
            parent, path,
            QStringLiteral("its name ends neither in %1 (an editor file) nor in %2 (an all-data file)")
                .arg(QLatin1String(kTarnlowEditorFileExtension), QLatin1String(kTarnlowAllFileExtension)));
        return IMemAPI::kFailure;
    }
    // A running compare ends only once the file is accepted (DSL_loadViaStream), or before a save the
    // question leads to (DSL_save).
    const bool wasDirty = dirty;
    const bool wasSaved = saved;
    if (const int answer = DSL_discardCurrentDocument(parent, type); answer != 0)
        return answer;
    const bool changesForgotten = wasDirty && !dirty && !saved;
    // One message names the file and the reason when it is refused; the document then stays as it was.
    const int loaded = DSL_loadFile(parent, path, type, type);
    int result = loaded;
    if (loaded == 0)
    {
        (void)m_api->MAPI_preventOpenSyncDialog(false);
        result = m_api->MAPI_openSyncDialog(false, false, false);
    }
    else if (changesForgotten)
    {
        // The document stays, and with it its changes.
        dirty = wasDirty;
        saved = wasSaved;
    }
    if (IClientServices* services = m_api->MAPI_cs())
        (void)services->CS_reopenDefaultEditors(true);
    if (loaded == 0 && static_cast<unsigned int>(result) >= 2 && !NS_Utilities::aborted(result) &&
        m_showDialogs)
        (void)NS_Utilities::showMessageBox(
            QMessageBox::Warning, parent, DSL_moduleName(),
            QStringLiteral("The file was opened, but the editor could not start the synchronisation with the "
                           "instrument.\n\n%1")
                .arg(errorText(result)));
    return result;
}
