// The editor server over the real component and product memory API, its ports on the loopback with the
// simulated instrument: the state, its damage, the close question, host automation to the instrument and the
// instrument's changes to the host.
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QMessageBox>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ServerDoubles.h"
#include "ServerTestSupport.h"
#include "VSTEditorConnect.h"
#include "VSTObserver.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "devicelink/MidiReceive.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/UserInterfaceServer.h"
#include "memapi/ParamInfo.h"
#include "memapi/PreferencesBlock.h"
#include "message/CoreModel.h"
#include "platform/testsupport/FakeHostView.h"
#include "r7q/R7QIMemAPI.h"
#include "siminstrument/SimInstrument.h"
#include "utilities/AutoAdjustMessageBox.h"

namespace product_test
{

using ServerTest::CallRecord;
using ServerTest::Log;
using ServerTest::ManualClock;
using ServerTest::RecordingController;
using ServerTest::spinUntil;

constexpr std::uint32_t kVolume = 50012000; // part 1's volume
constexpr unsigned int kAllFlags = 0xFFFFFFFFu;

// Message boxes answered in the user's place, their texts kept.
class AnsweringSeam : public NS_Utilities::DialogSeam
{
public:
    explicit AnsweringSeam(int answer) : m_answer(answer), m_former(NS_Utilities::setDialogSeam(this)) {}
    ~AnsweringSeam() override { NS_Utilities::setDialogSeam(m_former); }
    int execMessageBox(QMessageBox& box) override
    {
        texts.push_back(box.text().toStdString());
        return m_answer;
    }
    std::vector<std::string> texts;

private:
    int m_answer;
    NS_Utilities::DialogSeam* m_former;
};

class ProductServer : public testing::Test
{
protected:
    // One server for the suite: each starts a whole editor. Every test leaves it as a plug-in host's.
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(ServerTest::startProduct(s_instrument, s_server));
    }
    static void TearDownTestSuite()
    {
        if (s_server)
            s_server->release();
        s_server = nullptr;
        QCoreApplication::processEvents();
        delete s_instrument;
        s_instrument = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_instrument && s_instrument->plugged());
        server = s_server;
        ASSERT_NE(server, nullptr);
        api = server->memApi();
        ASSERT_NE(api, nullptr);
        server->setVstControllerInterface(&controller);
        server->setVSTHostType(VSTHostType::kDAWHost);
    }
    void TearDown() override
    {
        for (CVSTObserver* observer : observers)
        {
            server->removeObserver(observer);
            observer->release();
        }
        server->setVSTHostType(VSTHostType::kDAWHost);
        server->closeEditorWindow();
        server->setVstControllerInterface(nullptr);
        server->component()->setDocumentDirty(false);
        set(219, 5, 0, 0);
        QCoreApplication::processEvents();
    }
    int get(short element, short param, short channel) const
    {
        return api->MAPI_getIndParam(element, param, channel, false, nullptr);
    }
    void set(short element, short param, short channel, int value)
    {
        ASSERT_EQ(api->MAPI_setIndParam(element, param, channel, value, kAllFlags, IMemAPI::ePostUpdate), 0);
    }
    CVSTObserver* observe(std::uint32_t id)
    {
        auto* observer = new CVSTObserver(
            &calls, id, static_cast<std::int32_t>(id / 1000000), static_cast<std::int32_t>(id / 1000 % 1000),
            static_cast<std::int32_t>(id % 1000), &CallRecord::value, VstIObserver::kOutsideVoiceMode,
            &CallRecord::begin, &CallRecord::end);
        server->addObserver(observer);
        observers.push_back(observer);
        return observer;
    }
    int instrumentVolume(int part)
    {
        int value = -1;
        s_instrument->run(
            [&](CMA::Assistant& core, BDA::BulkDumpAssistant&)
            {
                unsigned char volume = 0;
                (void)core.getCoreModel()
                    .multi()
                    ->part(static_cast<unsigned short>(part))
                    ->param8.get(volume, 11, false);
                value = volume;
            });
        return value;
    }

    static SimInstrument::Instrument* s_instrument;
    static CVSTEditorConnect* s_server;
    Log log;
    RecordingController controller{log};
    CVSTEditorConnect* server = nullptr;
    R7QIMemAPI* api = nullptr;
    CallRecord calls;
    std::vector<CVSTObserver*> observers;
};

SimInstrument::Instrument* ProductServer::s_instrument = nullptr;
CVSTEditorConnect* ProductServer::s_server = nullptr;

TEST_F(ProductServer, TheStateSavedComesBackAfterAChangeAndTheEditFlagIsClear)
{
    set(50, 12, 0, 90);
    set(219, 5, 0, 1);
    const VstByteBlock state = *server->getSaveData();
    ASSERT_GT(state.size(), 4u);
    EXPECT_EQ(get(219, 5, 0), 0);
    set(50, 12, 0, 20);
    server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size()));
    EXPECT_EQ(server->lastLoadStatus(), 0);
    EXPECT_EQ(get(50, 12, 0), 90);
    EXPECT_EQ(get(219, 5, 0), 0);
    EXPECT_EQ(server->getValueStepCount(kVolume), 127);
}

TEST_F(ProductServer, ADamagedStateChangesNothingAndTellsTheUserWhenTheWindowIsOpen)
{
    set(50, 12, 0, 90);
    const VstByteBlock good = *server->getSaveData();
    set(50, 12, 0, 33);
    set(219, 5, 0, 1);
    // The length runs past the data; the length is right but the payload is garbage.
    VstByteBlock pastTheData(good.begin(), good.begin() + 4 + (good.size() - 4) / 2);
    VstByteBlock garbage = {0x00, 0x00, 0x00, 0x08, 0xFF, 0x13, 0x00, 0x42, 0x99, 0x07, 0xAB, 0x01};
    for (const VstByteBlock* damaged : {&pastTheData, &garbage})
    {
        testing::internal::CaptureStderr();
        server->setLoadData(damaged->data(), static_cast<std::uint32_t>(damaged->size()));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(server->lastLoadStatus(), 0);
        EXPECT_EQ(get(50, 12, 0), 33);
        EXPECT_EQ(get(219, 5, 0), 1);
        EXPECT_NE(errors.find("was not loaded"), std::string::npos) << errors;
    }
    EXPECT_FALSE(api->isStopSendMidi());

    // With the editor shown, the user is told too.
    TestSupport::FakeHostView view;
    const tagRECT rect{0, 0, 1014, 679};
    ASSERT_EQ(server->createEditorWindow(reinterpret_cast<void*>(view.handle()), rect), 0);
    ASSERT_EQ(server->showEditorWindow(), 0);
    view.window()->show();
    ASSERT_TRUE(spinUntil(
        [&]
        {
            QWidget* main = server->component()->ui()->mainWidget();
            return main && main->isVisible();
        }));
    AnsweringSeam seam(QMessageBox::Ok);
    testing::internal::CaptureStderr();
    server->setLoadData(garbage.data(), static_cast<std::uint32_t>(garbage.size()));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(seam.texts.size(), 1u);
    EXPECT_NE(seam.texts[0].find("could not be loaded"), std::string::npos) << seam.texts[0];
    EXPECT_EQ(get(50, 12, 0), 33);
    EXPECT_EQ(server->closeEditorWindow(), 0);
}

namespace damaged_state
{

// All of the editor a host's state could change.
struct Editor
{
    QByteArray document;
    QByteArray preferences;
    std::vector<int> editFlags;
    int undoDepth = 0;
    bool operator==(const Editor&) const = default;
};

// The editor now, as far as a host's state could change it.
Editor editorOf(R7QIMemAPI* api)
{
    Editor now;
    EXPECT_TRUE(api->getR7QEditorFileData(now.document));
    QDataStream out(&now.preferences, QIODevice::WriteOnly);
    out.setVersion(7);
    (void)api->MAPI_prefs()->writeToStream(out);
    for (short flag : {1, 2, 3, 5})
        now.editFlags.push_back(api->MAPI_getIndParam(219, flag, 0, false, nullptr));
    for (short part = 0; part < 16; ++part)
        now.editFlags.push_back(api->MAPI_getIndParam(219, 4, part, false, nullptr));
    now.undoDepth = api->undoDepth(true);
    return now;
}

// One parameter value as the widgets record it for undo.
QBuffer* undoRecord(short element, short param, short channel, int value)
{
    auto* buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    {
        QDataStream stream(buffer);
        TParamInfo info;
        info.element = element;
        info.param = param;
        info.channel = channel;
        info.value = value;
        info.variant = value;
        TParamInfoWriter(info, &stream);
    }
    buffer->close();
    return buffer;
}

// A state block of the component's frame around a payload.
VstByteBlock framed(const QByteArray& payload)
{
    const auto length = static_cast<std::uint32_t>(payload.size());
    VstByteBlock block{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                       static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    block.insert(block.end(), payload.begin(), payload.end());
    return block;
}

} // namespace damaged_state

namespace host_save
{

// The edit marks of the document and of each part.
std::vector<int> editMarks(R7QIMemAPI* api)
{
    std::vector<int> marks;
    for (short flag : {1, 2, 3})
        marks.push_back(api->MAPI_getIndParam(219, flag, 0, false, nullptr));
    for (short part = 0; part < 16; ++part)
        marks.push_back(api->MAPI_getIndParam(219, 4, part, false, nullptr));
    return marks;
}

// A part's voice: its selection (bank select MSB, LSB, program) and its voice data.
struct PartVoice
{
    int msb = -1;
    int lsb = -1;
    int program = -1;
    QByteArray voice;
    bool operator==(const PartVoice&) const = default;
    friend void PrintTo(const PartVoice& v, std::ostream* out)
    {
        *out << "bank " << v.msb << "/" << v.lsb << " program " << v.program << ", voice data "
             << v.voice.toHex().left(24).constData() << "... (" << v.voice.size() << " bytes)";
    }
};

PartVoice partVoice(R7QIMemAPI* api, int part)
{
    const auto channel = static_cast<short>(part);
    PartVoice now;
    now.msb = api->MAPI_getIndParam(48, 1, channel, false, nullptr);
    now.lsb = api->MAPI_getIndParam(48, 2, channel, false, nullptr);
    now.program = api->MAPI_getIndParam(48, 3, channel, false, nullptr);
    EXPECT_EQ(api->MAPI_getVoiceParam(now.voice, part), 0);
    return now;
}

// A voice of a preset bank onto the part as the voice library tries it: the part held as it is before the
// first try, each try one trial step.
void tryVoice(R7QIMemAPI* api, int part, VoiceBank::Bank bank, unsigned int number, bool first = true)
{
    unsigned int msb = 0;
    unsigned int lsb = 0;
    ASSERT_EQ(api->MAPI_getVoiceMSBLSBFromBank(static_cast<unsigned int>(bank), &msb, &lsb), 0);
    if (first)
        api->holdBeforeTry(part);
    api->beginTrialStep();
    (void)api->MAPI_voiceChange(part, msb, lsb, number, false, false);
    api->endTrialStep();
}

} // namespace host_save

// A host takes the state whenever it likes (a backup, a snapshot, a habit of saving): the editor keeps its
// undo history, its edit marks and its compare references; only the plug-in's own mark goes, since the host
// holds what it marked.
TEST_F(ProductServer, AHostsSaveLeavesTheUndoHistoryTheEditMarksAndTheComparesAsTheyWere)
{
    // A document as loaded: part 1's volume 40 is the compare reference, nothing marked, no undo step.
    set(50, 12, 0, 40);
    ASSERT_EQ(api->MAPI_initialMultiParam(), 0);
    ASSERT_EQ(api->MAPI_flushUndoBuffers(), 0);
    // The edit: the volume to 90, one undo step back to 40, the document and part 1 marked.
    set(50, 12, 0, 90);
    ASSERT_EQ(api->MAPI_pushUndoObject(damaged_state::undoRecord(50, 12, 0, 40)), 0);
    set(219, 1, 0, 1);
    set(219, 3, 0, 1);
    set(219, 4, 0, 1);
    set(219, 5, 0, 1);
    QByteArray referenceVoice;
    ASSERT_EQ(api->MAPI_getInitialVoiceParam(0, referenceVoice), 0);
    const std::vector<int> marks = host_save::editMarks(api);

    for (int save = 0; save < 2; ++save)
    {
        const VstByteBlock state = *server->getSaveData();
        ASSERT_GT(state.size(), 4u);
        EXPECT_EQ(api->undoDepth(true), 1) << "save " << save;
        EXPECT_EQ(host_save::editMarks(api), marks) << "save " << save;
        EXPECT_EQ(get(219, 5, 0), 0) << "the host holds what the plug-in marked";
        QByteArray voice;
        ASSERT_EQ(api->MAPI_getInitialVoiceParam(0, voice), 0);
        EXPECT_EQ(voice, referenceVoice) << "save " << save;
        EXPECT_EQ(get(50, 12, 0), 90);
    }
    // The mixing compare plays the document as loaded, and gives the edit back when it ends.
    ASSERT_EQ(api->MAPI_compareMultiParam(true), 0);
    EXPECT_EQ(get(50, 12, 0), 40);
    ASSERT_EQ(api->MAPI_compareMultiParam(false), 0);
    EXPECT_EQ(get(50, 12, 0), 90);
    // Undo still undoes the edit.
    ASSERT_EQ(api->MAPI_performUndoRedo(true), 0);
    EXPECT_EQ(get(50, 12, 0), 40);
    ASSERT_EQ(api->MAPI_flushUndoBuffers(), 0);
    for (short flag : {1, 3})
        set(219, flag, 0, 0);
    set(219, 4, 0, 0);
}

// A host that saves while the voice library tries a voice on a part gets the part's voice from before the
// try, in either mode, and the state loads back so; the try stays on the part, the other parts' edits made
// meanwhile are saved, and once the tries are kept the host saves the tried voice.
TEST_F(ProductServer, AHostsSaveDuringALibraryTryHoldsThePartsVoiceFromBeforeTheTry)
{
    struct Case
    {
        const char* what;
        Mode::Mode mode;
        int part;
    };
    for (const Case& c : {Case{"multi mode, part 3", Mode::kMulti, 2}, Case{"voice mode", Mode::kVoice, 0}})
    {
        SCOPED_TRACE(c.what);
        api->MAPI_doModeChange(c.mode);
        QCoreApplication::processEvents();
        ASSERT_EQ(api->MAPI_isVoiceMode(), c.mode == Mode::kVoice);
        // The part's voice before: preset bank 1's voice 5.
        {
            unsigned int msb = 0;
            unsigned int lsb = 0;
            ASSERT_EQ(api->MAPI_getVoiceMSBLSBFromBank(VoiceBank::kNormalPreset1, &msb, &lsb), 0);
            ASSERT_EQ(api->MAPI_voiceChange(c.part, msb, lsb, 4, false, false), 0);
        }
        const host_save::PartVoice before = host_save::partVoice(api, c.part);

        host_save::tryVoice(api, c.part, VoiceBank::kNormalPreset2, 20);
        host_save::tryVoice(api, c.part, VoiceBank::kNormalPreset3, 33, false);
        const host_save::PartVoice tried = host_save::partVoice(api, c.part);
        ASSERT_NE(tried, before);
        ASSERT_EQ(tried.program, 33);
        // Another part's edit while the try stands (multi mode: part 6's volume) is the person's to keep.
        if (c.mode == Mode::kMulti)
            set(50, 12, 5, 77);

        const VstByteBlock duringTry = *server->getSaveData();
        ASSERT_GT(duringTry.size(), 4u);
        EXPECT_EQ(host_save::partVoice(api, c.part), tried) << "the save changed the try";
        EXPECT_TRUE(api->holdsTry());

        // The tries kept: the host now saves the tried voice.
        api->releaseTry();
        const VstByteBlock kept = *server->getSaveData();

        server->setLoadData(duringTry.data(), static_cast<std::uint32_t>(duringTry.size()));
        ASSERT_EQ(server->lastLoadStatus(), 0);
        EXPECT_EQ(host_save::partVoice(api, c.part), before);
        if (c.mode == Mode::kMulti)
            EXPECT_EQ(get(50, 12, 5), 77);
        server->setLoadData(kept.data(), static_cast<std::uint32_t>(kept.size()));
        ASSERT_EQ(server->lastLoadStatus(), 0);
        EXPECT_EQ(host_save::partVoice(api, c.part), tried);
    }
    api->MAPI_doModeChange(Mode::kMulti);
    QCoreApplication::processEvents();
}

// A hold of a try ends with the document it stood on: a state loaded while a try stands is saved as loaded.
// (The state differs from the one the editor holds: that one loads nothing, and the try stays as it was.)
TEST_F(ProductServer, ALoadedStateLetsAHeldTryGo)
{
    api->MAPI_doModeChange(Mode::kMulti);
    QCoreApplication::processEvents();
    const VstByteBlock state = *server->getSaveData();
    set(1, 10, 0, get(1, 10, 0) == 20 ? 21 : 20);
    host_save::tryVoice(api, 0, VoiceBank::kNormalPreset2, 7);
    ASSERT_TRUE(api->holdsTry());
    server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size()));
    ASSERT_EQ(server->lastLoadStatus(), 0);
    EXPECT_FALSE(api->holdsTry());
    // The synchronisation the load started ends before the next test: a close then would ask to stop it.
    EXPECT_TRUE(spinUntil([&] { return api->isSyncReady() && !api->isBusy(); }, 20000));
}

TEST_F(ProductServer, ADamagedStateIsRefusedWholeAndTheGoodOneAfterItLoads)
{
    using damaged_state::Editor;
    IPrefsQuery* prefs = api->MAPI_prefs();
    ASSERT_NE(prefs, nullptr);
    const auto editor = [&] { return damaged_state::editorOf(api); };

    // The good state: part 1's volume 90 and preference 2 at 0.
    set(50, 12, 0, 90);
    ASSERT_EQ(prefs->setProperty(2, 0), 0);
    const VstByteBlock good = *server->getSaveData();
    const QByteArray payload(reinterpret_cast<const char*>(good.data()) + 4,
                             static_cast<qsizetype>(good.size() - 4));
    qsizetype documentAt = 0;
    {
        QDataStream in(payload);
        in.setVersion(7);
        QMap<int, QVariant> values;
        ASSERT_TRUE(MemAPI::readPreferencesBlock(in, values));
        ASSERT_TRUE(values.contains(2));
        documentAt = static_cast<qsizetype>(in.device()->pos());
    }
    QByteArray pixmapValue = payload;
    pixmapValue[8 + 3] = 0x41; // the first preference's value type: a pixmap
    QByteArray hugeCount = payload;
    hugeCount.replace(0, 4, QByteArray::fromHex("7fffffff"));
    QByteArray damagedDocument = payload;
    damagedDocument[documentAt + 64 + 1] = 'x'; // the first chunk id of the document's catalogue

    // The editor as the user left it: other values, edited, with undo steps.
    set(50, 12, 0, 33);
    ASSERT_EQ(prefs->setProperty(2, 1), 0);
    set(219, 1, 0, 1);
    set(219, 5, 0, 1);
    set(219, 4, 3, 1);
    ASSERT_EQ(api->MAPI_pushUndoObject(damaged_state::undoRecord(50, 12, 0, 32)), 0);
    ASSERT_EQ(api->MAPI_pushUndoObject(damaged_state::undoRecord(50, 12, 0, 33)), 0);
    const Editor before = editor();

    struct Case
    {
        const char* what;
        VstByteBlock state;
        const char* cause;
    };
    const Case cases[] = {
        {"the frame cut inside its length", VstByteBlock(good.begin(), good.begin() + 3),
         "shorter than its length field"},
        {"the frame cut inside its payload", VstByteBlock(good.begin(), good.end() - 1),
         "its length field runs past the data"},
        {"a frame whose length is too small", damaged_state::framed(payload.left(2)),
         "its preferences are refused"},
        {"the preferences cut", damaged_state::framed(payload.left(documentAt - 2)),
         "its preferences are refused"},
        {"a preference of a type never written", damaged_state::framed(pixmapValue),
         "which the editor never writes"},
        {"the preferences' count damaged", damaged_state::framed(hugeCount),
         "it declares 2147483647 preferences"},
        {"the document cut",
         damaged_state::framed(payload.left(documentAt + (payload.size() - documentAt) / 2)),
         "its document is refused: the file is cut short"},
        {"the document damaged", damaged_state::framed(damagedDocument),
         "its document is refused: the file is damaged at byte 64"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        EXPECT_NE(server->setLoadData(c.state.data(), static_cast<std::uint32_t>(c.state.size())), 0);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(c.cause), std::string::npos) << errors;
        EXPECT_TRUE(editor() == before);
        EXPECT_EQ(get(50, 12, 0), 33);
        EXPECT_EQ(prefs->getProperty(2).toInt(), 1);
    }

    // The good state after them all loads whole.
    EXPECT_EQ(server->setLoadData(good.data(), static_cast<std::uint32_t>(good.size())), 0);
    EXPECT_EQ(get(50, 12, 0), 90);
    EXPECT_EQ(prefs->getProperty(2).toInt(), 0);
    EXPECT_EQ(api->undoDepth(true), 0);
    EXPECT_EQ(get(219, 5, 0), 0);
}

// The server's own saved state (taken in voice mode) with one byte changed, so that an empty user-voice entry
// claims 2,048 bytes it does not hold. Refused whole before anything is applied: the document, the
// preferences with the ports in them, the device number, the edit marks with the plug-in's and the online
// state stay as they were.
TEST_F(ProductServer, AStateWithAUserVoiceClaimingMoreThanItHoldsIsRefusedBeforeAnythingChanges)
{
    const std::string source = __FILE__;
    QFile fixture(
        QString::fromStdString(source.substr(0, source.rfind('/')) +
                               "/../../../console/r7q/tests/data/server-state-user-voice-overrun.bin"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << fixture.fileName().toStdString();
    const QByteArray bytes = fixture.readAll();
    const VstByteBlock state(bytes.begin(), bytes.end());

    IPrefsQuery* prefs = api->MAPI_prefs();
    ASSERT_NE(prefs, nullptr);
    const int deviceNumber = get(1, 19, 0);
    const QVariant devicePreference = prefs->getProperty(0);
    set(1, 19, 0, 16);
    ASSERT_EQ(prefs->setProperty(0, 16), 0);
    set(219, 1, 0, 1);
    set(219, 4, 3, 1);
    set(219, 5, 0, 1);
    const auto editor = [&] { return damaged_state::editorOf(api); };
    const damaged_state::Editor before = editor();
    const int online = get(220, 4, 0);
    const bool voiceMode = api->MAPI_isVoiceMode();

    testing::internal::CaptureStderr();
    EXPECT_NE(server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size())), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("its document is refused: the file is damaged at byte "), std::string::npos)
        << errors;
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor() == before);
    EXPECT_EQ(get(1, 19, 0), 16);
    EXPECT_EQ(prefs->getProperty(0).toInt(), 16);
    EXPECT_EQ(get(220, 4, 0), online);
    EXPECT_EQ(api->MAPI_isVoiceMode(), voiceMode);

    for (const auto& [flag, part] : {std::pair<short, short>{1, 0}, {5, 0}})
        set(219, flag, part, 0);
    set(219, 4, 3, 0);
    set(1, 19, 0, deviceNumber);
    ASSERT_EQ(prefs->setProperty(0, devicePreference), 0);
}

// The server's saved states taken in voice mode with three bytes changed (a multi-mode document keeping a
// voice-mode snapshot whose voice entry is numbered 1 and whose data item is damaged), the second of a
// document whose part 3 voice was edited: refused before anything is applied. The device number "all" in
// the model and in the preferences, and the edit marks, part 3's voice unmarked, stay.
TEST_F(ProductServer, AStateWithADamagedVoiceModeSnapshotEntryIsRefusedAndTheDeviceNumberAndMarksStay)
{
    IPrefsQuery* prefs = api->MAPI_prefs();
    ASSERT_NE(prefs, nullptr);
    const int deviceNumber = get(1, 19, 0);
    const QVariant devicePreference = prefs->getProperty(0);
    set(1, 19, 0, 16);
    ASSERT_EQ(prefs->setProperty(0, 16), 0);
    set(219, 1, 0, 1);
    set(219, 5, 0, 1);
    set(219, 4, 2, 0);
    const auto editor = [&] { return damaged_state::editorOf(api); };
    const damaged_state::Editor before = editor();
    const bool voiceMode = api->MAPI_isVoiceMode();

    const std::string source = __FILE__;
    const std::string data = source.substr(0, source.rfind('/')) + "/../../../console/r7q/tests/data/";
    for (const char* name :
         {"server-state-voice-snapshot-damaged.bin", "server-state-voice-snapshot-damaged-edited.bin"})
    {
        SCOPED_TRACE(name);
        QFile fixture(QString::fromStdString(data + name));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << fixture.fileName().toStdString();
        const QByteArray bytes = fixture.readAll();
        const VstByteBlock state(bytes.begin(), bytes.end());
        testing::internal::CaptureStderr();
        EXPECT_NE(server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size())), 0);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("its document is refused: the file is damaged at byte "), std::string::npos)
            << errors;
        QCoreApplication::processEvents();
        EXPECT_TRUE(editor() == before);
        EXPECT_EQ(get(1, 19, 0), 16);
        EXPECT_EQ(prefs->getProperty(0).toInt(), 16);
        EXPECT_EQ(get(219, 4, 2), 0);
        EXPECT_EQ(api->MAPI_isVoiceMode(), voiceMode);
    }

    set(219, 1, 0, 0);
    set(219, 5, 0, 0);
    set(1, 19, 0, deviceNumber);
    ASSERT_EQ(prefs->setProperty(0, devicePreference), 0);
}

TEST_F(ProductServer, TheMainWindowIsOpenExactlyWhileTheMainEditorAddOnsWindowIsShown)
{
    EXPECT_FALSE(server->isMainEditorDisplayed());
    TestSupport::FakeHostView view;
    const tagRECT rect{0, 0, 1014, 679};
    ASSERT_EQ(server->createEditorWindow(reinterpret_cast<void*>(view.handle()), rect), 0);
    ASSERT_EQ(server->showEditorWindow(), 0);
    view.window()->show();
    ASSERT_TRUE(spinUntil([&] { return server->isMainEditorDisplayed(); }));
    // The window the client services answer for the main editor's entry 1 is the add-on's main window.
    QWidget* window = nullptr;
    api->MAPI_cs()->CS_isEditorOpened(QUuid(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}")), 1,
                                      &window);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->metaObject()->className(), "MainEditorIEditorExtensions");

    ASSERT_EQ(server->closeEditorWindow(), 0);
    EXPECT_TRUE(spinUntil(
        [&]
        {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !server->isMainEditorDisplayed();
        }));
}

// A mode change the instrument left unanswered for the whole wait is forgotten by the load that finds it, so
// it costs no later load anything; the mode clock is moved instead of waiting.
TEST_F(ProductServer, ALoadForgetsAModeChangeLeftUnansweredLongerThanTheWait)
{
    const VstByteBlock state = *server->getSaveData();
    // The editor's state changed since: the load loads.
    set(1, 10, 0, get(1, 10, 0) == 20 ? 21 : 20);
    CMidiReceive* receive = api->receiveDispatcher();
    ASSERT_NE(receive, nullptr);
    std::atomic<std::int64_t> nowMs{3600000};
    receive->setModeClock(
        [&nowMs] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load())); });
    receive->modechangeCountInc();
    nowMs += 3000;
    server->setLoadData(state.data(), static_cast<std::uint32_t>(state.size()));
    EXPECT_EQ(receive->getModeChangeCount(), 0);
    receive->setModeClock(nullptr);
    // The synchronisation the load started ends before the next test: a close then would ask to stop it.
    EXPECT_TRUE(spinUntil([&] { return api->isSyncReady() && !api->isBusy(); }, 20000));
}

TEST_F(ProductServer, OnlyTheStandaloneAsksToSaveAtCloseAndACancelKeepsTheWindow)
{
    TestSupport::FakeHostView view;
    const tagRECT rect{0, 0, 1014, 679};
    ASSERT_EQ(server->createEditorWindow(reinterpret_cast<void*>(view.handle()), rect), 0);
    set(219, 5, 0, 1);
    server->component()->setDocumentDirty(true);
    AnsweringSeam seam(QMessageBox::Cancel);
    for (VSTHostType::HostType type : {VSTHostType::kDAWHost, VSTHostType::kOtherHost})
    {
        server->setVSTHostType(type);
        ASSERT_EQ(server->createEditorWindow(reinterpret_cast<void*>(view.handle()), rect), 0);
        EXPECT_EQ(server->closeEditorWindow(), 0);
        EXPECT_EQ(server->propertyPage(), nullptr);
    }
    EXPECT_TRUE(seam.texts.empty());
    server->setVSTHostType(VSTHostType::kStandaloneHost);
    ASSERT_EQ(server->createEditorWindow(reinterpret_cast<void*>(view.handle()), rect), 0);
    EXPECT_NE(server->closeEditorWindow(), 0);
    EXPECT_EQ(seam.texts.size(), 1u);
    EXPECT_NE(server->propertyPage(), nullptr);
    set(219, 5, 0, 0);
    server->component()->setDocumentDirty(false);
    EXPECT_EQ(server->closeEditorWindow(), 0);
    EXPECT_EQ(server->propertyPage(), nullptr);
}

// The state a host has just taken, set again (as a host does that answers every restart so): the editor holds
// it already and loads nothing, so an edit's undo step made after the save stays. Once a value differs, the
// same state loads, and the load empties the undo history.
TEST_F(ProductServer, TheStateJustTakenLoadsNothingAndKeepsTheUndoHistory)
{
    using damaged_state::undoRecord;
    set(50, 12, 0, 90);
    const VstByteBlock taken = *server->getSaveData();
    ASSERT_GT(taken.size(), 4u);
    EXPECT_TRUE(server->savedStateNow() ==
                QByteArray(reinterpret_cast<const char*>(taken.data()) + 4, qsizetype(taken.size() - 4)));
    ASSERT_EQ(api->MAPI_pushUndoObject(undoRecord(50, 12, 0, 90)), 0);
    const int depth = api->undoDepth(true);
    ASSERT_GT(depth, 0);
    EXPECT_EQ(server->setLoadData(taken.data(), static_cast<std::uint32_t>(taken.size())), 0);
    EXPECT_EQ(api->undoDepth(true), depth);
    EXPECT_EQ(get(50, 12, 0), 90);

    set(50, 12, 0, 91);
    EXPECT_EQ(server->setLoadData(taken.data(), static_cast<std::uint32_t>(taken.size())), 0);
    EXPECT_EQ(get(50, 12, 0), 90);
    EXPECT_EQ(api->undoDepth(true), 0);
    // The synchronisation the load started ends before the next test: a close then would ask to stop it.
    EXPECT_TRUE(spinUntil([&] { return api->isSyncReady() && !api->isBusy(); }, 20000));
}

// A server of its own: its ports are chosen and the instrument heard.
class ProductEndToEnd : public ProductServer
{
};

TEST_F(ProductEndToEnd, HostAutomationReachesTheInstrumentAndTheInstrumentsChangeReachesTheHost)
{
    // The standalone program's server takes the instrument's ports from the MIDI layer (a plug-in host's own
    // MIDI outputs are not simulated here); the plug-in applies them once the host is ready for ports.
    server->setVSTHostType(VSTHostType::kStandaloneHost);
    server->reflectionMidiAudioPortPreferences(true);
    ASSERT_TRUE(spinUntil([&] { return get(220, 4, 0) == 1; }, 30000)) << "the instrument is never heard";
    // Heard; the synchronisation that follows would make it online.
    set(220, 4, 0, 2);
    observe(kVolume);
    server->connectSimpleNotifier();
    calls.clear();
    server->setVSTValue(kVolume, 0.5);
    EXPECT_EQ(get(50, 12, 0), 64);
    ASSERT_TRUE(spinUntil([&] { return instrumentVolume(0) == 64; }));
    // The host's own value does not come back as an edit.
    EXPECT_TRUE(calls.calls().empty());

    // The instrument's panel changes part 1's volume; with the document edited, it is an edit gesture.
    set(219, 5, 0, 1);
    s_instrument->panel([](CMA::Assistant& core)
                        { (void)core.getCoreModel().multi()->part(0)->param8.set(100, 11, true); });
    ASSERT_TRUE(spinUntil([&] { return !calls.calls().empty() && calls.calls().back() == "value 100"; }));
    EXPECT_EQ(calls.calls().front(), "begin");
}

} // namespace product_test

namespace product_test
{

// A host's program change through the plug-in's program list: a bank's place, filled or empty.
struct ProgramRow
{
    const char* name;
    VoiceBank::Bank bank;
    std::int32_t program;
};

bool drumBank(VoiceBank::Bank bank)
{
    return bank == VoiceBank::kDrumGM || bank == VoiceBank::kDrumPreset || bank == VoiceBank::kDrumUser;
}

class ProgramChange : public ProductServer, public testing::WithParamInterface<ProgramRow>
{
protected:
    // Until what a step started with the instrument is over (its answers and the transfers they start, in
    // which it tells its mode too): the link free for 300 ms on end, as a host that saves a moment later
    // finds it.
    bool linkSettles() const
    {
        using Clock = std::chrono::steady_clock;
        Clock::time_point freeSince = Clock::now();
        bool wasFree = false;
        return spinUntil(
            [&]
            {
                const bool free = api->isSyncReady() && !api->isBusy();
                if (free && !wasFree)
                    freeSince = Clock::now();
                wasFree = free;
                return free && Clock::now() - freeSince > std::chrono::milliseconds(300);
            },
            20000);
    }
};

// A new editor's model holds the device number of its preference from the start, as a host that never says it
// is ready for port connections (any but ours) leaves it: the port re-scan that another instance's end starts
// takes the preference into the model again, and the state saved before it is the state saved after it.
TEST_F(ProductServer, TheDeviceNumberFollowsThePreferenceFromTheStartSoAPortRescanChangesNoSavedByte)
{
    testing::internal::CaptureStderr();
    auto* fresh = new CVSTEditorConnect;
    const std::int32_t initialized = fresh->initialize();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(initialized, 0);
    R7QIMemAPI* freshApi = fresh->memApi();
    ASSERT_NE(freshApi, nullptr);
    ASSERT_NE(freshApi->MAPI_prefs(), nullptr);
    ASSERT_EQ(fresh->connectEditor(), 0);
    const int preference = freshApi->MAPI_prefs()->getProperty(0).toInt();
    EXPECT_EQ(freshApi->MAPI_getIndParam(1, 19, 0, false, nullptr), preference)
        << "the model's own default is 16 (all devices)";
    const VstByteBlock before = *fresh->getSaveData();
    ASSERT_GT(before.size(), 4u);
    freshApi->MAPI_doPortRescan();
    const VstByteBlock after = *fresh->getSaveData();
    EXPECT_TRUE(before == after) << "the state saved changed with the re-scan";
    fresh->release();
    QCoreApplication::processEvents();
}

// After the change the state the host saves loads back and is saved again as the same bytes, in the same
// editor and in a new one (a project opened again): the voice comes back whether its place held a stored
// voice or was empty (the part then plays the initial voice of the bank's kind). The part plays a voice of
// the other kind before, whose values the new voice leaves in the leaves it does not have.
TEST_P(ProgramChange, TheStateSavedAfterItLoadsBackAndIsSavedAsTheSameBytes)
{
    const ProgramRow row = GetParam();
    ASSERT_EQ(server->connectEditor(), 0);
    ASSERT_TRUE(linkSettles());
    ASSERT_EQ(server->voiceChange(drumBank(row.bank) ? VoiceBank::kNormalPreset1 : VoiceBank::kDrumPreset, 0),
              0);
    ASSERT_TRUE(linkSettles());
    ASSERT_EQ(server->voiceChange(row.bank, row.program), 0);
    ASSERT_TRUE(linkSettles());
    const VstByteBlock first = *server->getSaveData();
    ASSERT_GT(first.size(), 4u);
    const auto firstDifference = [&first](const VstByteBlock& second)
    {
        std::size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at])
            ++at;
        return at == first.size() && second.size() == first.size() ? std::string("none")
                                                                   : "byte " + std::to_string(at);
    };

    ASSERT_EQ(server->voiceChange(drumBank(row.bank) ? VoiceBank::kNormalPreset2 : VoiceBank::kDrumGM, 5), 0);
    ASSERT_EQ(server->setLoadData(first.data(), static_cast<std::uint32_t>(first.size())), 0);
    ASSERT_TRUE(linkSettles());
    EXPECT_EQ(firstDifference(*server->getSaveData()), "none") << "loaded into the same editor";

    testing::internal::CaptureStderr();
    auto* fresh = new CVSTEditorConnect;
    const std::int32_t initialized = fresh->initialize();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(initialized, 0);
    EXPECT_EQ(fresh->setLoadData(first.data(), static_cast<std::uint32_t>(first.size())), 0);
    EXPECT_EQ(firstDifference(*fresh->getSaveData()), "none") << "loaded into a new editor";
    fresh->release();
}

// Every bank's first, middle and last program; the places past the drum preset bank's 64 voices and the drum
// GM bank's voice are empty, as a user bank's may be.
INSTANTIATE_TEST_SUITE_P(ProgramList, ProgramChange,
                         testing::Values(ProgramRow{"NormalPreset1First", VoiceBank::kNormalPreset1, 0},
                                         ProgramRow{"NormalPreset1Middle", VoiceBank::kNormalPreset1, 64},
                                         ProgramRow{"NormalPreset1Last", VoiceBank::kNormalPreset1, 127},
                                         ProgramRow{"NormalPreset4Middle", VoiceBank::kNormalPreset4, 63},
                                         ProgramRow{"NormalPreset8First", VoiceBank::kNormalPreset8, 0},
                                         ProgramRow{"NormalPreset8Last", VoiceBank::kNormalPreset8, 127},
                                         ProgramRow{"NormalUser1First", VoiceBank::kNormalUser1, 0},
                                         ProgramRow{"NormalUser2Middle", VoiceBank::kNormalUser2, 64},
                                         ProgramRow{"NormalUser4Last", VoiceBank::kNormalUser4, 127},
                                         ProgramRow{"NormalGmFirst", VoiceBank::kNormalGM, 0},
                                         ProgramRow{"NormalGmLast", VoiceBank::kNormalGM, 127},
                                         ProgramRow{"DrumGmFirst", VoiceBank::kDrumGM, 0},
                                         ProgramRow{"DrumGmProgram62", VoiceBank::kDrumGM, 62},
                                         ProgramRow{"DrumGmFirstEmpty", VoiceBank::kDrumGM, 63},
                                         ProgramRow{"DrumGmLastEmpty", VoiceBank::kDrumGM, 127},
                                         ProgramRow{"DrumPresetFirst", VoiceBank::kDrumPreset, 0},
                                         ProgramRow{"DrumPresetLastStored", VoiceBank::kDrumPreset, 63},
                                         ProgramRow{"DrumPresetFirstEmpty", VoiceBank::kDrumPreset, 64},
                                         ProgramRow{"DrumPresetMiddleEmpty", VoiceBank::kDrumPreset, 96},
                                         ProgramRow{"DrumPresetLastEmpty", VoiceBank::kDrumPreset, 127},
                                         ProgramRow{"DrumUserFirst", VoiceBank::kDrumUser, 0},
                                         ProgramRow{"DrumUserMiddle", VoiceBank::kDrumUser, 16},
                                         ProgramRow{"DrumUserLast", VoiceBank::kDrumUser, 31}),
                         [](const testing::TestParamInfo<ProgramRow>& info)
                         { return std::string(info.param.name); });

} // namespace product_test
