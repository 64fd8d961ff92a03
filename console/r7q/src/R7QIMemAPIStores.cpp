// Stores into the instrument's memory and its user banks, the initialisation jobs, the editor data's new
// start, and the queries and loads of files. The work is the product assistant's (its job and storage
// assistants); here are the order of the steps, the SysEx messages, the waits and the edit flags.
//
// The store messages carry the device number of the preferences and a multi number in one data byte: a
// device number outside 0-15 or a multi number outside 0-127 would change the message, so both are refused
// with kFailure and nothing is sent.
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QThread>
#include <QVariant>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <vector>

#include "contsrv/Data.h"
#include "contsrv/File.h"
#include "memapi/ApiLock.h"
#include "memapi/HostInterfaces.h"
#include "r7q/BoundedRead.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/EditorMidi.h"
#include "r7q/LateSynchronizer.h"
#include "r7q/MemContents.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

#include "MemAPISupport.h"
#include "memapi/EditorAddresses.h"

using MemAPI::ApiLock;
using r7q_support::deviceNumber;
using r7q_support::WaitCursor;

namespace r7q_stores
{

constexpr int kFailure = IMemAPI::kFailure;
constexpr int kSuccess = IMemAPI::kSuccess;
constexpr unsigned int kAllFlags = 0xFFFFFFFFu;

using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagVoice;
using EditorAddresses::kEditorState;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
// The master volume, which a new start puts back to its default.
constexpr short kMasterVolume = 1;
constexpr const char* kUserTemplatePath = "/UserTemplate";

// The file kinds by the whole path, in the order they are tried (kinds 1 to 7).
const char* const kFilePatterns[] = {"..*\\.(F5E|f5e)", "..*\\.(F6E|f6e)",         "..*\\.(F5A|F5V|f5a|f5v)",
                                     "..*\\.(T5E|t5e)", "..*\\.(T5A|T5V|t5a|t5v)", "..*\\.(D5E|d5e)",
                                     "..*\\.(D7E|d7e)"};

bool online(const R7QIMemAPI& api)
{
    return api.MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) == kOnlineValue;
}

void clearFlag(R7QIMemAPI& api, short flag, short channel)
{
    (void)api.MAPI_setIndParam(kEditFlag, flag, channel, 0, kAllFlags, IMemAPI::ePostUpdate);
}

// The late synchronisation of an initialisation, made and ended at once.
void lateSynchronise(R7QIMemAPI& api)
{
    if (online(api))
        LateSynchronizer synchronizer(&api);
}

} // namespace r7q_stores

using EditorAddresses::kEditFlagGlobal;
using EditorAddresses::kEditFlagVoice;
using EditorAddresses::kSystemParam8;
using r7q_stores::clearFlag;
using r7q_stores::kFilePatterns;
using r7q_stores::kMasterVolume;
using r7q_stores::kUserTemplatePath;
using r7q_stores::lateSynchronise;
using r7q_stores::online;

// --- stores -----------------------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_storeSystem()
{
    if (!online(*this))
        return kSuccess;
    int device = 0;
    if (!deviceNumber(*this, device))
        return kFailure;
    R7QEditorMidi::CParameterChange message;
    message.initialize();
    message.setDeviceNumber(device);
    message.setAddress(R7QEditorMidi::kSystemStoreAdrs);
    const int result = MAPI_writeMIDI(message.getMessage(), message.size());
    // Only settings the instrument was told to store count as saved.
    if (result >= 0)
        clearFlag(*this, kEditFlagGlobal, 0);
    return result;
}

int R7QIMemAPI::MAPI_storeMulti(int multi)
{
    if (!online(*this))
        return kSuccess;
    WaitCursor cursor;
    int device = 0;
    if (multi < 0 || multi > 0x7F || !deviceNumber(*this, device))
        return kFailure;
    {
        std::lock_guard<std::mutex> lock(m_multiStoreMutex);
        m_waitingMultiStore = true;
    }
    R7QEditorMidi::CParameterChangeRequest message;
    message.initialize();
    message.setDeviceNumber(device);
    message.setAddress(R7QEditorMidi::kMultiStoreAdrs);
    message.insertData(static_cast<unsigned char>(multi));
    const int result = MAPI_writeMIDI(message.getMessage(), message.size());
    std::unique_lock<std::mutex> lock(m_multiStoreMutex);
    // Nothing will report a store that did not leave; and a store that timed out clears its flag, so that a
    // late report cannot end the next store early.
    if (result >= 0)
        (void)m_multiStoreReply.wait_for(lock, std::chrono::milliseconds(m_storeMultiTimeoutMs.load()),
                                         [this] { return !m_waitingMultiStore; });
    m_waitingMultiStore = false;
    return result;
}

int R7QIMemAPI::MAPI_storeVoice(VoiceBank::Bank bank, int number)
{
    return MAPI_storeMixVoice(-1, bank, number);
}

int R7QIMemAPI::MAPI_storeMixVoice(int part, VoiceBank::Bank bank, int number)
{
    // part -1: the edited voice (MAPI_storeVoice), selected on part 0 afterwards.
    if (part < -1 || part > 15)
        return kFailure;
    bool stored = false;
    if (R7QAssistant* product = MAPI_getR7QAssistant())
    {
        ApiLock lock(apiMutex());
        // A refused store still selects the target voice on the instrument.
        stored = part < 0 ? product->storeVoice(bank, number) : product->storeMixVoice(part, bank, number);
    }
    // The voice went into a user bank of the document.
    if (stored)
        noteSavedStateChange();
    unsigned int msb = 0;
    unsigned int lsb = 0;
    if (MAPI_getVoiceMSBLSBFromBank(static_cast<unsigned int>(bank), &msb, &lsb) != kSuccess)
        return kFailure;
    return MAPI_voiceChange(part < 0 ? 0 : part, msb, lsb, static_cast<unsigned int>(number), true, false);
}

// --- bank voices ------------------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_getBankVoiceParam(QByteArray& block, VoiceBank::Bank bank, int number)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product)
        return kFailure;
    R7QRawData voice;
    {
        ApiLock lock(apiMutex());
        if (!product->getBankVoiceParam(voice, bank, number))
            return kFailure;
    }
    block = QByteArray(voice.data, voice.size);
    return kSuccess;
}

int R7QIMemAPI::MAPI_setBankVoiceParam(const char* name, QByteArray& block, VoiceBank::Bank bank, int number)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!name || !product)
        return kFailure;
    {
        R7QRawData voice(block.data(), static_cast<int>(block.size()));
        ApiLock lock(apiMutex());
        if (!product->setBankVoiceParam(name, voice, bank, number))
            return kFailure;
    }
    // A user bank is part of the document the plug-in's host saves, though no value of the model holds it.
    noteSavedStateChange();
    if (online(*this))
        m_deviceLink->prepareSynchronousBulk(m_bulkSender, bank, number);
    return kSuccess;
}

// --- files ------------------------------------------------------------------------------------------------

int R7QIMemAPI::getFileType(const QString& path)
{
    for (int kind = 0; kind < 7; ++kind)
    {
        const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(QLatin1String(kFilePatterns[kind])));
        if (pattern.match(path).hasMatch())
            return kind + 1;
    }
    return R7QFile::kUnknown;
}

int R7QIMemAPI::MAPI_loadAllSongFile(QByteArray& file, int multi)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product)
        return kFailure;
    ApiLock lock(apiMutex());
    // Borrowed and only read: data() would copy the whole file again while another QByteArray shares it.
    R7QRawData bytes(const_cast<char*>(file.constData()), static_cast<int>(file.size()));
    // The file must hold the chosen multi: the user's voices, multis and live multi stay when it does not.
    if (!product->loadAllSongFileData(bytes, multi))
        return kFailure;
    if (multi != 0 && !product->copySong(multi, 0))
        return kFailure;
    return product->reflectSongMulti(0) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_getSongListFromFile(QByteArray& file, QStringList& names)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product)
        return kFailure;
    std::list<std::string> texts;
    {
        ApiLock lock(apiMutex());
        // Borrowed and only read, as above.
        R7QRawData bytes(const_cast<char*>(file.constData()), static_cast<int>(file.size()));
        if (!product->getSongListFromFileData(bytes, texts))
            return kFailure;
    }
    names.clear();
    for (const std::string& text : texts)
        names.append(QString::fromLatin1(text.c_str()));
    return kSuccess;
}

int R7QIMemAPI::MAPI_readVoiceFile(QString path, std::shared_ptr<ContSrv::Data>& file, QString* why)
{
    file.reset();
    const std::string name = QFile::encodeName(path).toStdString();
    const int kind = getFileType(path);
    const QString what = kind == 7                ? QStringLiteral("multi-part editor file")
                         : kind == 3 || kind == 5 ? QStringLiteral("all-data or voice file")
                                                  : QStringLiteral("editor file");
    const auto limit = static_cast<qint64>(ContSrv::File::largestDiskFile(name));
    ContSrv::Data* data = nullptr;
    const ContSrv::File::DiskRead read = ContSrv::File::readDiskFile(name, data);
    const int error = errno;
    QString reason;
    switch (read)
    {
    case ContSrv::File::DiskRead::Read:
        // The byte order the import's readers are given their bytes in.
        data->asHolder().setByteOrderMark(2);
        file.reset(data);
        return kSuccess;
    case ContSrv::File::DiskRead::TooLarge:
    {
        const QFileInfo info(path);
        reason =
            info.isFile() ? R7QRead::tooLarge(info.size(), limit, what) : R7QRead::goesOnPast(limit, what);
        break;
    }
    case ContSrv::File::DiskRead::NotOpened:
        reason = QString::fromLocal8Bit(std::strerror(error));
        break;
    case ContSrv::File::DiskRead::Failed:
        reason =
            QStringLiteral("it could not be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
        break;
    }
    if (why)
        *why = reason;
    return kFailure;
}

int R7QIMemAPI::MAPI_getVoiceListFromFileData(QString path, ContSrv::Data& file,
                                              std::map<unsigned int, std::string>& voices)
{
    voices.clear();
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product)
        return kFailure;
    const auto kind = static_cast<R7QFile::Type>(getFileType(path));
    ApiLock lock(apiMutex());
    (void)file.seekPayload(0);
    return product->getVoiceListFromFile(kind, file, voices) ? kSuccess : kFailure;
}

int R7QIMemAPI::MAPI_getVoiceDataFromFileData(QString path, ContSrv::Data& file, unsigned int number,
                                              QByteArray& voice)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product)
        return kFailure;
    const auto kind = static_cast<R7QFile::Type>(getFileType(path));
    R7QRawData data;
    {
        ApiLock lock(apiMutex());
        (void)file.seekPayload(0);
        if (!product->getVoiceDataFromFile(kind, file, number, data))
            return kFailure;
    }
    voice = QByteArray(data.data, data.size);
    return kSuccess;
}

int R7QIMemAPI::MAPI_getVoiceListFromFile(QString path, std::map<unsigned int, std::string>& voices)
{
    voices.clear();
    if (!MAPI_getR7QAssistant())
        return kFailure;
    std::shared_ptr<ContSrv::Data> file;
    if (MAPI_readVoiceFile(path, file) != kSuccess)
        return kFailure;
    return MAPI_getVoiceListFromFileData(path, *file, voices);
}

int R7QIMemAPI::MAPI_getVoiceDataFromFile(QString path, unsigned int number, QByteArray& voice)
{
    if (!MAPI_getR7QAssistant())
        return kFailure;
    std::shared_ptr<ContSrv::Data> file;
    if (MAPI_readVoiceFile(path, file) != kSuccess)
        return kFailure;
    return MAPI_getVoiceDataFromFileData(path, *file, number, voice);
}

// --- initialisation jobs ----------------------------------------------------------------------------------

int R7QIMemAPI::MAPI_mixInit(bool all, bool b, bool c, bool* parts, bool* flags, bool fromTemplate,
                             int templateNumber)
{
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product || (!fromTemplate && (!parts || !flags)))
        return kFailure;
    {
        ApiLock lock(apiMutex());
        const bool done = fromTemplate ? product->reflectInitialMulti(templateNumber, false)
                                       : product->mixInit(all, b, c, parts, flags);
        if (!done)
            return kFailure;
    }
    (void)MAPI_initialMultiParam();
    for (short part = 0; part < 16; ++part)
    {
        if (all || (parts && parts[part]))
            clearFlag(*this, kEditFlagVoice, part);
    }
    (void)MAPI_flushUndoBuffers();
    lateSynchronise(*this);
    return kSuccess;
}

namespace r7q_stores
{

template <class Job> int voiceInit(R7QIMemAPI& api, MemAPI::ApiMutex* mutex, int part, bool* array, Job job)
{
    R7QAssistant* product = api.MAPI_getR7QAssistant();
    if (!product || part < 0 || part > 15 || !array)
        return kFailure;
    {
        ApiLock lock(mutex);
        if (!job(*product))
            return kFailure;
    }
    clearFlag(api, kEditFlagVoice, static_cast<short>(part));
    (void)api.MAPI_flushUndoBuffers();
    (void)api.MAPI_initialVoiceParam(part);
    lateSynchronise(api);
    return kSuccess;
}

} // namespace r7q_stores
using r7q_stores::voiceInit;

int R7QIMemAPI::MAPI_voiceInitNormal(int part, bool a, bool b, bool c, bool* flags)
{
    return voiceInit(*this, apiMutex(), part, flags,
                     [&](R7QAssistant& product) { return product.voiceInitNormal(part, a, b, c, flags); });
}

int R7QIMemAPI::MAPI_voiceInitDrum(int part, bool a, bool b, bool c, bool* keys)
{
    return voiceInit(*this, apiMutex(), part, keys,
                     [&](R7QAssistant& product) { return product.voiceInitDrum(part, a, b, c, keys); });
}

int R7QIMemAPI::MAPI_editorDataInit()
{
    m_initialisingEditorData = true;
    if (!initUserDataDir() || !initializeModeParam())
    {
        m_initialisingEditorData = false;
        return kFailure;
    }
    (void)MAPI_initializeMicroTuning();
    (void)MAPI_initializeControllerAssign();
    (void)MAPI_initializeEffectBypass();
    (void)MAPI_initializeIndParam(kSystemParam8, kMasterVolume, 0);
    clearAllModeParamBuffer();
    if (m_editor)
        m_editor->DSL_eraseCurrentDocument(0);
    (void)MAPI_flushUndoBuffers();
    m_initialisingEditorData = false;
    return kSuccess;
}

bool R7QIMemAPI::initUserDataDir()
{
    const QString folder = m_instanceRoot + QLatin1String(kUserTemplatePath);
    R7QAssistant::removeContents((folder + QLatin1String("/*")).toLocal8Bit().constData());
    const QString root = m_instanceRoot + QLatin1Char('/');
    const R7Q_MemContents::Table user = R7Q_MemContents::userTemplateContents();
    for (std::size_t i = 0; i < user.count; ++i)
        R7QAssistant::appendContents(
            (root + QString::fromLatin1(user.entries[i].name)).toLocal8Bit().constData(),
            user.entries[i].bytes, user.entries[i].size, false);
    R7QAssistant* product = MAPI_getR7QAssistant();
    if (!product)
        return false;
    ApiLock lock(apiMutex());
    product->reloadConfiguration();
    return true;
}
