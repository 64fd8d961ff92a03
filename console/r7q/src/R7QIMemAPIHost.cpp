// The memory API's side of the plug-in connection: the host type, the host's audio and MIDI output port lists
// and the choice of ports in them, the display order of the instrument's audio ports, whether the plug-in's
// audio and editor ports are connected, the synchronisation started without the editor window and the mode
// change the editor server asks for, and the user voices the host hands over. Without a plug-in connection
// every forwarder does nothing and answers its empty value. The forwarders take no lock: the connection is
// set once while the editor server connects.
#include <QFile>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QRegularExpression>

#include "memapi/ApiLock.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "utilities/Helpers.h"

namespace r7q_host
{

// The instrument's audio ports by name: group 3 the unit number in parentheses, 5 the unit number after a
// blank, 6 the port's own name.
const QRegularExpression& productAudioPortNameRE()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("^Tarnlow [AB]((\\(([0-9]+)\\))?|( ([0-9]+))?) (.+)$")));
    return pattern;
}

// The order of the port names within one unit.
const char* const kAudioPortNumberTable[4] = {"Main L", "Main R", "Assignable L", "Assignable R"};

const char kNotAssigned[] = "Not Assigned";

// Preferences: the stored audio port identifiers, the sync features, the automatic start, the device number.
constexpr int kFirstAudioPort = 542;
constexpr int kLastAudioPort = 557;
constexpr int kSyncSwitch[3] = {560, 562, 564};
constexpr int kSyncDirection[3] = {561, 563, 565};
constexpr int kAutoSyncStart = EditorAddresses::kPrefAutoSyncStart;
constexpr int kDeviceNumber = 0;

// kEditorState kMode and kSelectPart.
using EditorAddresses::kEditorState;
using EditorAddresses::kMode;
using EditorAddresses::kSelectPart;

// How long a user voice from the host is waited for in its part.
constexpr int kVoiceLoadWaitMs = 5000;

// The key an identifier is compared by when it is not found as it is: behind its last "|", a trailing
// " - n" read as " n".
QString identifierKey(const QString& identifier)
{
    static const QRegularExpression dashNumber(QStringLiteral(" - ([0-9]+)$"));
    QString key = identifier.mid(identifier.lastIndexOf(QLatin1Char('|')) + 1);
    key.replace(dashNumber, QStringLiteral(" \\1"));
    return key;
}

int unitNumber(const QRegularExpressionMatch& match)
{
    if (!match.captured(3).isEmpty())
        return match.captured(3).toInt();
    if (!match.captured(5).isEmpty())
        return match.captured(5).toInt();
    return 1;
}

int portPosition(const QRegularExpressionMatch& match)
{
    const QString name = match.captured(6);
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(kAudioPortNumberTable[i]))
            return i;
    return 4;
}

} // namespace r7q_host

int compareAudioPort(const QString& a, const QString& b)
{
    const QRegularExpressionMatch first = r7q_host::productAudioPortNameRE().match(a);
    const QRegularExpressionMatch second = r7q_host::productAudioPortNameRE().match(b);
    if (!first.hasMatch())
        return second.hasMatch() ? 1 : 0;
    if (!second.hasMatch())
        return -1;
    const int units = r7q_host::unitNumber(first) - r7q_host::unitNumber(second);
    if (units != 0)
        return units;
    return r7q_host::portPosition(first) - r7q_host::portPosition(second);
}

// --- forwarders -----------------------------------------------------------------------------------------

void R7QIMemAPI::MAPI_emitWaitBulk(bool on) const
{
    if (m_editor)
        emit m_editor->waitBulk(on);
}

void R7QIMemAPI::MAPI_changeLatencyTrigger()
{
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
        connection->changeLatencyTrigger();
}

std::vector<VSTiAudioPort::AudioPortInfo>* R7QIMemAPI::MAPI_getAudioPortList()
{
    const VstConnectionLink::Use connection = m_vstConnection.use();
    return connection ? connection->getAudioPortList() : nullptr;
}

void R7QIMemAPI::MAPI_setAudioPort(const char** identifiers)
{
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
        connection->setAudioPortList(identifiers);
}

std::vector<VSTiMidiPort::MidiOutPortInfo>* R7QIMemAPI::MAPI_getMidiOutPortList()
{
    const VstConnectionLink::Use connection = m_vstConnection.use();
    return connection ? connection->getMidiOutPortList() : nullptr;
}

void R7QIMemAPI::MAPI_setMidiOutPort(const char* identifier)
{
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
        connection->setMidiOutPort(identifier);
}

void R7QIMemAPI::MAPI_editorPartSyncMidiCh(unsigned int part)
{
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
        connection->editorPartSyncMidiCh(part);
}

void R7QIMemAPI::MAPI_writeUserBankToVST(VoiceBank::Bank bank, int number)
{
    if (const VstConnectionLink::Use connection = m_vstConnection.use())
        connection->storeUserBank(bank, number);
}

QString R7QIMemAPI::MAPI_saveUserBankAsHostPreset(VoiceBank::Bank bank, int number)
{
    const VstConnectionLink::Use connection = m_vstConnection.use();
    return connection
               ? QFile::decodeName(QByteArray::fromStdString(connection->storeUserBankPreset(bank, number)))
               : QString();
}

void R7QIMemAPI::MAPI_doModeChange(Mode::Mode mode)
{
    if (MAPI_getIndParam(r7q_host::kEditorState, r7q_host::kMode, 0, false, nullptr) ==
        static_cast<int>(mode))
        return;
    (void)MAPI_setIndParam(r7q_host::kEditorState, r7q_host::kMode, 0, static_cast<int>(mode), 0xFFFFFFFFu,
                           ePostUpdate);
    (void)changeMode(mode);
}

// --- audio ports ----------------------------------------------------------------------------------------

QList<VSTiAudioPort::AudioPortInfo>
R7QIMemAPI::MAPI_getSortedAudioPortList(std::vector<VSTiAudioPort::AudioPortInfo>* ports)
{
    QList<VSTiAudioPort::AudioPortInfo> sorted;
    if (!ports)
        return sorted;
    for (const auto& port : *ports)
        sorted.append(port);
    // Bubble passes: equal entries keep their order.
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (qsizetype i = 0; i + 1 < sorted.size(); ++i)
            if (compareAudioPort(QString::fromLocal8Bit(sorted[i].name),
                                 QString::fromLocal8Bit(sorted[i + 1].name)) > 0)
            {
                sorted.swapItemsAt(i, i + 1);
                swapped = true;
            }
    }
    // The list begins with the "Not Assigned" entry: the host's own one when it lists it, else a new one.
    for (qsizetype i = 0; i < sorted.size(); ++i)
        if (sorted[i].name == r7q_host::kNotAssigned && sorted[i].id == r7q_host::kNotAssigned)
        {
            sorted.move(i, 0);
            return sorted;
        }
    sorted.prepend(VSTiAudioPort::AudioPortInfo{r7q_host::kNotAssigned, r7q_host::kNotAssigned});
    return sorted;
}

int R7QIMemAPI::getAudioInputPortFromIdentifier(std::vector<VSTiAudioPort::AudioPortInfo>* ports,
                                                const QString& identifier) const
{
    if (!ports)
        return -1;
    const QByteArray exact = identifier.toLocal8Bit();
    for (std::size_t i = 0; i < ports->size(); ++i)
        if ((*ports)[i].id == exact.toStdString())
            return static_cast<int>(i);
    const QString key = r7q_host::identifierKey(identifier);
    if (key.isEmpty())
        return -1;
    for (std::size_t i = 0; i < ports->size(); ++i)
        if (r7q_host::identifierKey(QString::fromLocal8Bit((*ports)[i].id)) == key)
            return static_cast<int>(i);
    return -1;
}

bool R7QIMemAPI::MAPI_isAudioPortConnection()
{
    if (const VstConnectionLink::Use connection = m_vstConnection.use();
        connection && !connection->isAudioPortConnectNecessaryHost())
        return true;
    std::vector<VSTiAudioPort::AudioPortInfo>* ports = MAPI_getAudioPortList();
    IPrefsQuery* prefs = MAPI_prefs();
    if (!ports || !prefs)
        return false;
    for (int key = r7q_host::kFirstAudioPort; key <= r7q_host::kLastAudioPort; ++key)
    {
        const std::string stored = prefs->getProperty(key).toString().toLocal8Bit().toStdString();
        for (const auto& port : *ports)
            if (port.id == stored)
                return true;
    }
    return false;
}

bool R7QIMemAPI::MAPI_isMyAudioPort(const char* name)
{
    return name && r7q_host::productAudioPortNameRE().match(QString::fromLocal8Bit(name)).hasMatch();
}

bool R7QIMemAPI::MAPI_isEditorPortConnection()
{
    TMIDIProxyInOut* proxy = MAPI_ioProxy(1);
    return proxy && !proxy->portIdentity(0).isNull() && !proxy->portIdentity(1).isNull();
}

// --- user voices from the host --------------------------------------------------------------------------

int R7QIMemAPI::MAPI_loadUserBankData(VoiceBank::Bank bank, unsigned int, const void* data, unsigned int size,
                                      bool wait)
{
    unsigned int msb = 0;
    unsigned int lsb = 0;
    if (MAPI_getVoiceMSBLSBFromBank(bank, &msb, &lsb) != kSuccess)
        return kFailure;
    int part = 0;
    int result = kFailure;
    {
        MemAPI::ApiLock lock(apiMutex());
        part = MAPI_getIndParam(r7q_host::kEditorState, r7q_host::kSelectPart, 0, false, nullptr);
        R7QAssistant* product = MAPI_getR7QAssistant();
        if (!product || !product->writeUserBankDataToVce(data, size))
            return kFailure;
        // Cleared by the part's voice change when the core carries it out.
        setPartVoiceChanging(part, true);
        result = product->reflectVoiceFile(part) ? kSuccess : kFailure;
        // A voice that never went in leaves no change pending to wait for, nor one that keeps the part's
        // edits from counting.
        if (result != kSuccess)
            setPartVoiceChanging(part, false);
    }
    // The wait is outside the memory API's mutex: the change that ends it takes that mutex.
    if (wait && result == kSuccess && isPartVoiceChanging(part))
        (void)waitVoiceChangeDone(part, r7q_host::kVoiceLoadWaitMs);
    return result;
}

// --- synchronisation without the editor window ----------------------------------------------------------

int R7QIMemAPI::MAPI_VSTNoScreenSync()
{
    if (!NS_Utilities::mainThreadRunning())
    {
        if (m_editor)
            (void)CAppServer::postMarshallEvent(
                new TMarshallEvent(m_editor, &R7QIMemAPI::MAPI_VSTNoScreenSync_bridge));
        return kSuccess;
    }
    if (!MAPI_isAudioPortConnection())
        return kSuccess;
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs)
        return kFailure;
    if (prefs->getProperty(r7q_host::kAutoSyncStart).toInt() == 0)
        return kSuccess;
    if (!m_autoSync || !m_deviceLink)
        return kSuccess;
    R7QDeviceLinkFactory::AutoSyncSettings settings;
    for (int i = 0; i < 3; ++i)
    {
        settings.enabled[i] = prefs->getProperty(r7q_host::kSyncSwitch[i]).toInt() != 0;
        settings.fromInstrument[i] = prefs->getProperty(r7q_host::kSyncDirection[i]).toInt() != 0;
    }
    // A device number outside 0-15 would change the kind of every message built with it.
    const int device = prefs->getProperty(r7q_host::kDeviceNumber).toInt();
    if (device < 0 || device > 15)
        return kFailure;
    settings.deviceNumber = device;
    (void)m_deviceLink->startAutoSync(m_autoSync, settings);
    if (m_editor)
        emit m_editor->translucentScreenSync();
    return kSuccess;
}

void R7QIMemAPI::MAPI_VSTNoScreenSync_bridge(QObject* object)
{
    auto* companion = qobject_cast<ModelServiceQObject*>(object);
    if (!companion)
        return;
    if (auto* api = dynamic_cast<R7QIMemAPI*>(companion->memAPI()))
        (void)api->MAPI_VSTNoScreenSync();
}
