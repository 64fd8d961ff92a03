/*
 * Turns the calls an editor server makes on its memory API and on the plug-in's interfaces into
 * lines of text in one shared Log, so tests can compare order and arguments as strings. A
 * RecordingServerScope has to come first: it sets the log and installs a factory whose
 * QueryInterface builds the recording memory API. Parameter calls, whether addressed by three
 * numbers or by one packed id, meet in a single mutex-guarded table where an address never written
 * reads 0. startProduct takes the other road and starts a server against a simulated instrument,
 * without the recording factory.
 */
#include "ServerDoubles.h"

#include <QDataStream>
#include <QDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "VSTEditorConnect.h"
#include "genericeditor/CompIMPInitialise.h"
#include "platform/com/InterfaceIds.h"
#include "platform/midi/MidiLoopback.h"
#include "siminstrument/SimInstrument.h"

namespace ServerTest
{

namespace server_doubles
{

// Gives the bytes in upper-case hex with single spaces and no zero padding, so F0 05 becomes "F0
// 5"; expected strings in tests must be written that way. Null data gives an empty text whatever
// the length. The cast to int matters, as an unsigned char would be streamed as a character.
std::string bytesText(const void* data, int length)
{
    std::ostringstream out;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; bytes && i < length; ++i)
        out << (i ? " " : "") << std::hex << std::uppercase << int(bytes[i]);
    return out.str();
}

const char* flag(bool on)
{
    return on ? "true" : "false";
}

} // namespace server_doubles
using namespace server_doubles;

void Log::add(std::string entry)
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

// Returns a copy taken under the lock, so starting() and has() can walk it while other threads go
// on adding.
std::vector<std::string> Log::entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<std::string> Log::starting(const std::string& prefix) const
{
    std::vector<std::string> found;
    // rfind with position 0 can only match at the start of the entry, so this is a prefix test
    // that doesn't search the rest. An empty prefix matches every entry.
    for (const std::string& entry : entries())
        if (entry.rfind(prefix, 0) == 0)
            found.push_back(entry);
    return found;
}

// Compares whole entries, arguments included; starting() is the one for matching by the call's
// name alone.
bool Log::has(const std::string& entry) const
{
    for (const std::string& e : entries())
        if (e == entry)
            return true;
    return false;
}

void Log::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

int RecordingPrefs::writeToStream(QDataStream& stream)
{
    // Written as a QString because MAPI_loadViaStream reads a QString first; the two have to stay
    // in step for a saved state to load again.
    stream << QStringLiteral("editor state");
    return 0;
}

QVariant RecordingPrefs::getProperty(int key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_values.find(key);
    // A key that was never set gives an invalid QVariant, which a caller can tell from a stored
    // value.
    return it == m_values.end() ? QVariant() : it->second;
}

int RecordingPrefs::setProperty(int key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    m_values[key] = value;
    return 0;
}

int WindowServices::CS_isEditorOpened(const QUuid& classId, int number, QWidget** widget)
{
    // The one editor this double knows: the answer is "open" just for this class id with number 1
    // while mainWindowOpen is set. In every other case the caller's widget pointer is set to null
    // and the call fails.
    static const QUuid kMainEditor(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
    const bool open = mainWindowOpen.load() && classId == kMainEditor && number == 1;
    if (widget)
        *widget = open ? &window : nullptr;
    return open ? 0 : kFailed;
}

// --- the memory API ----------------------------------------------------------------------------------------

RecordingMemAPI::RecordingMemAPI() : R7QIMemAPI(Bare{}), log(*RecordingServerScope::s_log)
{
    // The server creates this object through the factory, so the test has no pointer of its own;
    // this is how lastMade() finds it. The initialiser above dereferences s_log, so a scope must
    // have set it by now.
    RecordingServerScope::s_lastMade = this;
}

RecordingMemAPI::~RecordingMemAPI()
{
    // Cleared only if it still points here: when a newer memory API has been made before this one
    // dies, lastMade() must go on naming the newer one.
    if (RecordingServerScope::s_lastMade == this)
        RecordingServerScope::s_lastMade = nullptr;
}

HRESULT RecordingMemAPI::QueryInterface(CFUUIDBytes iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IMemAPI)
    {
        // The caller receives a counted reference and must release it; on failure the out pointer
        // is null and the count is unchanged.
        AddRef();
        *out = static_cast<IMemAPI*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG RecordingMemAPI::AddRef()
{
    return ++m_references;
}

ULONG RecordingMemAPI::Release()
{
    // The count is kept in a local because the member is gone after delete this. The object starts
    // at one reference, which belongs to whoever had it made.
    const int count = --m_references;
    if (count == 0)
        delete this;
    return count;
}

int RecordingMemAPI::MAPI_getIndParam(short element, short param, short channel, bool, int* error) const
{
    if (error)
        *error = 0;
    // An unknown address is no error here: it reads 0 with error 0.
    return this->param(element, param, channel);
}

int RecordingMemAPI::MAPI_setIndParam(short element, short param, short channel, int value,
                                      unsigned int flags, EPostAction action)
{
    std::ostringstream entry;
    // Hex is switched on for the flags alone and off again before the action. Setting 64 at
    // 50,12,0 with all flags starts "set 50,12,0=64 group FFFFFFFF post ".
    entry << "set " << element << "," << param << "," << channel << "=" << value << " group " << std::hex
          << std::uppercase << flags << std::dec << " post " << int(action);
    log.add(entry.str());
    setParam(element, param, channel, value);
    return 0;
}

unsigned int RecordingMemAPI::MAPI_dirtyAllFlags(int* error) const
{
    if (error)
        *error = 0;
    return 0xFFFFFFFFu;
}

int RecordingMemAPI::MAPI_getVSTParam(quint32 id, int* status)
{
    if (status)
        *status = 0;
    // The packed id holds the element in the millions, the parameter in the thousands and the
    // channel in the last three digits: 50012000 gives 50, 12, 0.
    return param(static_cast<short>(id / 1000000), static_cast<short>(id / 1000 % 1000),
                 static_cast<short>(id % 1000));
}

int RecordingMemAPI::MAPI_setVSTParam(quint32 id, int value)
{
    log.add("setVSTParam " + std::to_string(id) + "=" + std::to_string(value));
    // Stored under the unpacked address, so a value set by id is also what MAPI_getIndParam reads
    // there.
    setParam(static_cast<short>(id / 1000000), static_cast<short>(id / 1000 % 1000),
             static_cast<short>(id % 1000), value);
    return 0;
}

bool RecordingMemAPI::MAPI_isVoiceMode() const
{
    // A table without this address reads 0, so a new double starts in voice mode.
    // MAPI_doModeChange writes the same address.
    return param(220, 1, 0) == 0;
}

int RecordingMemAPI::MAPI_saveViaStream(QDataStream& stream)
{
    log.add("saveViaStream");
    (void)prefs.writeToStream(stream);
    QByteArray document;
    (void)getR7QEditorFileData(document);
    // Raw bytes without a length in front, directly after the preferences' text. The document is
    // fetched through getR7QEditorFileData, so each save also raises documentsWritten.
    stream.writeRawData(document.constData(), static_cast<int>(document.size()));
    // The bytes are already in the stream, so a document the hook sets now is not part of this
    // save.
    if (duringSave)
        duringSave();
    return 0;
}

bool RecordingMemAPI::getR7QEditorFileData(QByteArray& file)
{
    ++documentsWritten;
    std::lock_guard lock(m_mutex);
    file = m_document;
    return true;
}

void RecordingMemAPI::setDocument(const QByteArray& text)
{
    std::lock_guard lock(m_mutex);
    m_document = text;
}

int RecordingMemAPI::MAPI_loadViaStream(QDataStream& stream)
{
    log.add("loadViaStream");
    // A refused load is still logged, but reads nothing from the stream, leaves loaded as it was
    // and doesn't run duringLoad.
    if (failLoad.load())
        return static_cast<int>(0x80000008u);
    QString text;
    // Takes the preferences' text only; the document's bytes behind it stay unread.
    stream >> text;
    loaded = text.toUtf8();
    if (duringLoad)
        duringLoad();
    return 0;
}

int RecordingMemAPI::MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0,
                                           bool channelMessage)
{
    // Bytes 90 3C 40 on port 0 with the flags false and true give "readMIDIFromPort 0 90 3C 40
    // false true".
    log.add("readMIDIFromPort " + std::to_string(port) + " " + bytesText(data, length) + " " + flag(addF0) +
            " " + flag(channelMessage));
    return 0;
}

int RecordingMemAPI::MAPI_editorDataInit()
{
    log.add("editorDataInit");
    return 0;
}

bool RecordingMemAPI::MAPI_syncForcedEnd()
{
    log.add("syncForcedEnd");
    return true;
}

int RecordingMemAPI::MAPI_setStopSendMidi(bool stop)
{
    log.add(std::string("setStopSendMidi ") + flag(stop));
    return 0;
}

void RecordingMemAPI::MAPI_releaseMidiPort()
{
    log.add("releaseMidiPort");
}

int RecordingMemAPI::MAPI_cancelCompare()
{
    log.add("cancelCompare");
    return 0;
}

int RecordingMemAPI::MAPI_cancelLibrary()
{
    log.add("cancelLibrary");
    return 0;
}

int RecordingMemAPI::MAPI_preventOpenSyncDialog(bool prevent)
{
    log.add(std::string("preventOpenSyncDialog ") + flag(prevent));
    return 0;
}

int RecordingMemAPI::MAPI_openSyncDialog(bool automatic, bool unconditional, bool force)
{
    log.add(std::string("openSyncDialog ") + flag(automatic) + "," + flag(unconditional) + "," + flag(force));
    return 0;
}

int RecordingMemAPI::MAPI_VSTNoScreenSync()
{
    log.add("VSTNoScreenSync");
    return 0;
}

void RecordingMemAPI::MAPI_doModeChange(Mode::Mode mode)
{
    log.add("doModeChange " + std::to_string(int(mode)));
    // Keeps the table in line with the change, so MAPI_isVoiceMode answers for the new mode at
    // once.
    setParam(220, 1, 0, int(mode));
}

int RecordingMemAPI::MAPI_getVoiceMSBLSBFromBank(unsigned int bank, unsigned int* msb, unsigned int* lsb)
{
    // Normal presets 1-8 and users 1-4 are 63/0-11; anything past the mixing bank has no bank select.
    if (bank > 16)
        return static_cast<int>(0x80000008u);
    *msb = 63;
    *lsb = bank;
    return 0;
}

int RecordingMemAPI::MAPI_voiceChange(int part, unsigned int msb, unsigned int lsb, unsigned int number,
                                      bool wait, bool force)
{
    std::ostringstream entry;
    entry << "voiceChange " << part << " " << msb << "/" << lsb << "/" << number << " " << flag(wait) << ","
          << flag(force);
    log.add(entry.str());
    // The test picks the answer through voiceChangeStatus; the call is logged whether it succeeds
    // or not.
    return voiceChangeStatus.load();
}

int RecordingMemAPI::MAPI_loadUserBankData(VoiceBank::Bank bank, unsigned int number, const void* data,
                                           unsigned int size, bool wait)
{
    log.add("loadUserBankData " + std::to_string(int(bank)) + " " + std::to_string(number) + " [" +
            bytesText(data, static_cast<int>(size)) + "] " + flag(wait));
    return 0;
}

int RecordingMemAPI::MAPI_getVoiceName(unsigned int bank, unsigned int program, QString* text)
{
    const auto it = voiceNames.find({bank, program});
    if (it == voiceNames.end())
        return static_cast<int>(0x80000008u);
    *text = it->second;
    return 0;
}

int RecordingMemAPI::MAPI_getVoiceCategoryName(unsigned int category, QString* text)
{
    // Categories 0 to 17 succeed. Beyond them the text is filled in and the call fails all the
    // same, unlike MAPI_getVoiceName, which leaves the text alone on failure.
    if (category > 17)
    {
        *text = QStringLiteral("No Assign");
        return static_cast<int>(0x80000008u);
    }
    *text = QStringLiteral("Category %1").arg(category);
    return 0;
}

int RecordingMemAPI::MAPI_getVoiceSubCategoryName(unsigned int main, unsigned int sub, QString* text)
{
    *text = QStringLiteral("Sub %1.%2").arg(main).arg(sub);
    return 0;
}

int RecordingMemAPI::MAPI_getVoiceList(QMap<unsigned int, QMap<unsigned int, QString>>& voices)
{
    voices.clear();
    voices[0][0] = QStringLiteral("First");
    voices[0][1] = QStringLiteral("Second");
    voices[1][0] = QStringLiteral("Other bank");
    return 0;
}

int RecordingMemAPI::MAPI_getBankVoiceParam(QByteArray& block, VoiceBank::Bank bank, int number)
{
    if (bank != VoiceBank::kNormalUser1 || number != 3)
        return static_cast<int>(0x80000008u);
    // The length is given explicitly, so the block is exactly these three bytes. Any other bank or
    // number fails and leaves the block untouched.
    block = QByteArray("\x01\x02\x03", 3);
    return 0;
}

bool RecordingMemAPI::MAPI_trySetSyncReadyFlag()
{
    log.add("trySetSyncReadyFlag");
    // Logged, then passed on: the base class decides the answer, whereas the bulk calls below only
    // log and report success.
    return R7QIMemAPI::MAPI_trySetSyncReadyFlag();
}

int RecordingMemAPI::MAPI_resetSyncReadyFlag()
{
    log.add("resetSyncReadyFlag");
    return R7QIMemAPI::MAPI_resetSyncReadyFlag();
}

int RecordingMemAPI::MAPI_abortBulk()
{
    log.add("abortBulk");
    return 0;
}

int RecordingMemAPI::MAPI_prepareBulk(Bulk::BulkType type)
{
    log.add("prepareBulk " + std::to_string(int(type)));
    return 0;
}

int RecordingMemAPI::MAPI_sendNextBulk()
{
    log.add("sendNextBulk");
    return 0;
}

void RecordingMemAPI::MAPI_emitWaitBulk(bool on) const
{
    // Possible in a const method because log is a reference member: constness of this object
    // doesn't extend to the Log it refers to.
    log.add(std::string("emitWaitBulk ") + flag(on));
}

int RecordingMemAPI::MAPI_allReceivedBulkProcess()
{
    log.add("allReceivedBulkProcess");
    return 0;
}

void RecordingMemAPI::setParam(short element, short param, short channel, int value)
{
    // Writes no log entry, so a test can prepare values without disturbing the calls it compares.
    std::lock_guard lock(m_mutex);
    m_params[{element, param, channel}] = value;
}

int RecordingMemAPI::param(short element, short param, short channel) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_params.find({element, param, channel});
    return it == m_params.end() ? 0 : it->second;
}

// --- the plug-in -------------------------------------------------------------------------------------------

std::vector<VSTiAudioPort::AudioPortInfo>* RecordingController::getAudioPortList()
{
    log.add("controller getAudioPortList");
    // The list remains the controller's own member; the pointer is good for as long as the
    // controller lives.
    return &audioPorts;
}

void RecordingController::setAudioPortList(const char** portIds)
{
    // Only the first id is logged. A null array or a null first id leaves the entry ending in a
    // space.
    log.add(std::string("controller setAudioPortList ") + (portIds && portIds[0] ? portIds[0] : ""));
}

std::vector<VSTiMidiPort::MidiOutPortInfo>* RecordingController::getMidiOutPortList()
{
    log.add("controller getMidiOutPortList");
    return &midiPorts;
}

void RecordingController::setMidiOutPort(const char* portId)
{
    // Null is spelled out so that it differs from an empty port id in the log.
    log.add(std::string("controller setMidiOutPort ") + (portId ? portId : "null"));
}

void RecordingController::editorPartSyncMidiCh(std::uint32_t part)
{
    log.add("controller editorPartSyncMidiCh " + std::to_string(part));
}

void RecordingController::storeUserBank(VoiceBank::Bank bank, std::int32_t number)
{
    log.add("controller storeUserBank " + std::to_string(int(bank)) + " " + std::to_string(number));
}

void RecordingController::setVSTManageParameter(std::uint32_t parameterId, std::int32_t editorValue)
{
    log.add("controller setVSTManageParameter " + std::to_string(parameterId) + " " +
            std::to_string(editorValue));
}

void RecordingController::setInitialStartFileLoad(bool loaded)
{
    log.add(std::string("controller setInitialStartFileLoad ") + flag(loaded));
}

void RecordingController::editorStateChanged()
{
    log.add("controller editorStateChanged");
}

bool RecordingController::isSetVSTValue(std::uint32_t, double normalized, std::int32_t& editorValue)
{
    // Scales 0..1 to 0..127, adding a half so that the cast rounds to nearest: 0.25 gives 31.75,
    // then 32.25, so 32. The parameter id plays no part, and the call isn't logged.
    editorValue = static_cast<std::int32_t>(normalized * 127.0 + 0.5);
    return true;
}

void RecordingController::changeLatencyTrigger()
{
    log.add("controller changeLatencyTrigger");
}

void RecordingProcessor::writeMidi(const void* data, std::int32_t size)
{
    log.add("processor writeMidi " + bytesText(data, size));
}

// --- the scope ---------------------------------------------------------------------------------------------

Log* RecordingServerScope::s_log = nullptr;
RecordingMemAPI* RecordingServerScope::s_lastMade = nullptr;

namespace server_doubles
{

// The factory whose QueryInterface for the memory API's id makes a RecordingMemAPI.
class RecordingFactory final : public IUnknown
{
public:
    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override
    {
        // Each query makes a new memory API, whose initial reference goes to the caller, so no
        // AddRef is needed. Other ids, IUnknown included, are refused.
        if (iid == IID_IMemAPI)
        {
            *out = static_cast<IMemAPI*>(new RecordingMemAPI);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        const int count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

private:
    // The first reference belongs to whoever receives the factory from the source function.
    std::atomic<int> m_count{1};
};

} // namespace server_doubles

RecordingServerScope::RecordingServerScope(Log& log)
{
    // Must be set before a server is made, as the memory API binds its log reference on
    // construction.
    s_log = &log;
    QDir().mkpath(m_tree.path() + QStringLiteral("/lib/korvel-vst/Tarnlow AB/Plugins"));
    m_root = std::make_unique<TestSupport::ScopedEnvironment>("TARNLOW_ROOT", m_tree.path().toStdString());
    CompIMPInitialise::setMemAPIFactorySource([]() -> IUnknown* { return new RecordingFactory; });
}

RecordingServerScope::~RecordingServerScope()
{
    // Without this, components made after the scope would still get recording memory APIs.
    CompIMPInitialise::setMemAPIFactorySource(nullptr);
}

// The server is returned without initialize() having been called, so a test can look at that step
// itself. The caller has the server to release.
CVSTEditorConnect* RecordingServerScope::makeServer()
{
    testing::internal::CaptureStderr();
    auto* server = new CVSTEditorConnect;
    testing::internal::GetCapturedStderr();
    return server;
}

// Returns void because the ASSERT macros leave by a plain return; a caller has to check for a
// fatal failure before using the pointers. If the driver check fails, both pointers stay as they
// were passed in.
void startProduct(SimInstrument::Instrument*& instrument, CVSTEditorConnect*& server)
{
    ASSERT_TRUE(Platform::MidiLoopback::active()) << "the tests run with TARNLOW_MIDI_DRIVER=loopback";
    SimInstrument::Settings settings;
    settings.model = 'B';
    settings.heartbeatInterval = std::chrono::milliseconds(100);
    instrument = new SimInstrument::Instrument(settings);
    testing::internal::CaptureStderr();
    server = new CVSTEditorConnect;
    const std::int32_t initialized = server->initialize();
    // The capture ends before the result is checked: a failing ASSERT returns at once and would
    // leave stderr captured for the tests that follow.
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(initialized, 0);
}

} // namespace ServerTest
