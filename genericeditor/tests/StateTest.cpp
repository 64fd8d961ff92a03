/*
 * Checks how a component saves and loads its state through IPersistStream, and how ClientIStream
 * turns a Qt device into an IStream. A saved state is a four-byte big-endian length followed by
 * the payload that the memory API supplies. The first tests put a recording memory API behind the
 * component and either a buffer or a scripted stream in front, so both ends of a transfer can be
 * inspected. Next, ClientIStream is driven alone over a patterned buffer. The last test runs the
 * whole path with the product memory API and reads parameters and preferences back.
 */
#include <QBuffer>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

#include "GenericEditorTestSupport.h"
#include "StateTestSupport.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPersistStream.h"
#include "memapi/HostInterfaces.h"
#include "memapi/IMemAPI.h"
#include "platform/com/InterfaceIds.h"

namespace StateTest
{

using StateTesting::RecordingFactoryScope;
using StateTesting::RecordingMemAPI;
using StateTesting::ScriptedStream;

// The general failure status here. IsDirty also answers it for a clean document, so clean is
// reported as a failure code and not as S_FALSE.
constexpr HRESULT kFail = static_cast<HRESULT>(0x80000008u);

// A component with its recording memory API and its persist stream, reached as the host reaches it.
class PersistStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tree.addFixture(QStringLiteral("editor.so"));
        m_component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
        void* asked = nullptr;
        // QueryInterface adds a reference, so the fixture holds two: one from new and one through
        // m_persist. TearDown gives back both.
        ASSERT_EQ(S_OK, m_component->QueryInterface(IID_IPersistStream, &asked));
        m_persist = static_cast<IPersistStream*>(asked);
    }
    void TearDown() override
    {
        // Still null when the ASSERT in SetUp failed, because TearDown runs even then.
        if (m_persist)
            m_persist->Release();
        m_component->Release();
    }
    // A failed EXPECT does not stop the test, so callers check the returned pointer before using
    // it. They don't release it.
    RecordingMemAPI* connect()
    {
        EXPECT_EQ(S_OK, m_component->createMemAPI());
        return RecordingFactoryScope::lastMade;
    }
    // Saves through a ClientIStream over a buffer, as the editor server does.
    HRESULT save(QByteArray& out, bool clearDirty = true)
    {
        // The stream is handed this local device by reference, so it is released before the buffer
        // goes out of scope.
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        auto* stream = new ClientIStream(nullptr, IID_IUnknown, false);
        stream->Init_ClientIStream();
        stream->setIODevice(buffer);
        const HRESULT result = m_persist->Save(stream, clearDirty);
        stream->Release();
        return result;
    }
    // Takes the bytes by value because QBuffer needs a modifiable array, which also lets callers
    // pass temporaries.
    HRESULT load(QByteArray bytes)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        auto* stream = new ClientIStream(nullptr, IID_IUnknown, false);
        stream->Init_ClientIStream();
        stream->setIODevice(buffer);
        const HRESULT result = m_persist->Load(stream);
        stream->Release();
        return result;
    }

    GenericEditorTesting::AddOnTree m_tree;
    RecordingFactoryScope m_factory;
    CompIMPInitialise* m_component = nullptr;
    IPersistStream* m_persist = nullptr;
};

TEST_F(PersistStreamTest, SaveFramesThePayloadWithItsBigEndianLengthAndMarksTheDocumentClean)
{
    RecordingMemAPI* api = connect();
    ASSERT_NE(nullptr, api);
    // 300 is 0x012C, which fills two bytes of the length field, so a wrong byte order would show.
    // A length below 256 would leave the middle bytes untested.
    for (int i = 0; i < 300; ++i)
        api->payload.append(static_cast<char>(i * 7));
    m_component->setDocumentDirty(true);
    EXPECT_EQ(S_OK, m_persist->IsDirty());

    QByteArray saved;
    ASSERT_EQ(S_OK, save(saved));
    // 4 length bytes plus 300 payload bytes.
    ASSERT_EQ(304, saved.size());
    EXPECT_EQ(QByteArray::fromHex("0000012C"), saved.left(4));
    EXPECT_EQ(api->payload, saved.mid(4));
    EXPECT_EQ(kFail, m_persist->IsDirty());

    // Without the flag the document keeps its state.
    m_component->setDocumentDirty(true);
    ASSERT_EQ(S_OK, save(saved, false));
    EXPECT_EQ(S_OK, m_persist->IsDirty());
}

TEST_F(PersistStreamTest, ClassIdAndSizeMax)
{
    GUID id{};
    ASSERT_EQ(S_OK, m_persist->GetClassID(&id));
    // 1C98298E-CF4A-E14C-AC50-797B3F2BC13E as the record.
    const GUID expected{0x1C98298Eu, 0xCF4Au, 0xE14Cu, {0xAC, 0x50, 0x79, 0x7B, 0x3F, 0x2B, 0xC1, 0x3E}};
    EXPECT_EQ(expected, id);
    EXPECT_EQ(kFail, m_persist->GetClassID(nullptr));

    ULARGE_INTEGER size{};
    EXPECT_EQ(S_OK, m_persist->GetSizeMax(&size));
    // 16 MiB, the same number that bounds a payload in the Load tests below.
    EXPECT_EQ(16777216u, size.QuadPart);
    EXPECT_EQ(kFail, m_persist->GetSizeMax(nullptr));
}

TEST_F(PersistStreamTest, LoadHandsThePayloadOverOrRefusesABadLengthWithoutAskingTheMemoryApi)
{
    RecordingMemAPI* api = connect();
    ASSERT_NE(nullptr, api);
    // A value Load would not produce by itself, so seeing it as the result proves that the memory
    // API's answer is passed through.
    api->loadStatus = 0x1234;
    struct Case
    {
        const char* name;
        QByteArray bytes;
        HRESULT result;
        // False means the length was refused before the memory API was called; payload is then not
        // compared.
        bool asked;
        QByteArray payload;
    };
    // The refused lengths sit at the edges: 0x7FFFFFFF is the largest signed 32-bit value,
    // 0xFFFFFFFF would be -1 if read as signed, and 0x01000001 is one above the limit. 0x0000000A
    // announces 10 bytes where 9 follow.
    const Case cases[] = {
        {"five bytes", QByteArray::fromHex("00000005") + "abcde", 0x1234, true, "abcde"},
        {"nothing after the payload is read", QByteArray::fromHex("00000002") + "abcde", 0x1234, true, "ab"},
        {"length 0: an empty stream", QByteArray::fromHex("00000000"), 0x1234, true, ""},
        {"length 2^31 - 1", QByteArray::fromHex("7FFFFFFF") + QByteArray(64, 'x'), kFail, false, ""},
        {"length 2^32 - 1", QByteArray::fromHex("FFFFFFFF") + QByteArray(64, 'x'), kFail, false, ""},
        {"one byte over 16 MiB", QByteArray::fromHex("01000001") + QByteArray(64, 'x'), kFail, false, ""},
        {"past the bytes left", QByteArray::fromHex("0000000A") + "123456789", kFail, false, ""},
        {"length field cut short", QByteArray::fromHex("000000"), kFail, false, ""},
        {"empty state", QByteArray(), kFail, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one memory API, so earlier loads must go or the count below would add
        // up.
        api->loads.clear();
        // GoogleTest allows one stderr capture at a time, so each round has to end its own before
        // the next begins. The check in between is an EXPECT for that reason: an ASSERT would
        // return with the capture open. The captured text is dropped.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.result, load(c.bytes));
        testing::internal::GetCapturedStderr();
        // An ASSERT, since loads[0] below must not be read from an empty list.
        ASSERT_EQ(c.asked ? 1 : 0, api->loads.size());
        if (c.asked)
        {
            EXPECT_EQ(c.payload, api->loads[0]);
        }
    }
}

TEST_F(PersistStreamTest, APayloadOfExactly16MiBIsLoaded)
{
    RecordingMemAPI* api = connect();
    ASSERT_NE(nullptr, api);
    // 0x01000000 is 16777216, the last length accepted; the table above refuses the next one.
    QByteArray bytes = QByteArray::fromHex("01000000") + QByteArray(16777216, 'z');
    EXPECT_EQ(S_OK, load(bytes));
    ASSERT_EQ(1, api->loads.size());
    EXPECT_EQ(16777216, api->loads[0].size());
}

TEST_F(PersistStreamTest, ALoadFromAStreamThatCannotSeekStillRefusesAStateThatEndsEarly)
{
    RecordingMemAPI* api = connect();
    ASSERT_NE(nullptr, api);
    ScriptedStream stream;
    // Announces 0x10, that is 16 bytes, and supplies 5.
    stream.bytes = QByteArray::fromHex("00000010") + "short";
    testing::internal::CaptureStderr();
    EXPECT_EQ(kFail, m_persist->Load(&stream));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(api->loads.isEmpty());

    // The same kind of stream with a complete state loads, so the refusal above comes from the
    // missing bytes and not from the stream type.
    ScriptedStream whole;
    whole.bytes = QByteArray::fromHex("00000003") + "abc";
    EXPECT_EQ(S_OK, m_persist->Load(&whole));
    ASSERT_EQ(1, api->loads.size());
    EXPECT_EQ(QByteArray("abc"), api->loads[0]);
}

TEST_F(PersistStreamTest, SaveAnswersTheFirstFailingWriteAndKeepsTheDocumentDirty)
{
    RecordingMemAPI* api = connect();
    ASSERT_NE(nullptr, api);
    api->payload = "payload";
    struct Case
    {
        const char* name;
        // Index of the write that goes wrong: 0 is the length, 1 the payload, -1 none.
        int failAt;
        // With status 0 the write reports success but moves fewer bytes than asked. Save must
        // compare the count too, and answers kFail.
        HRESULT failStatus;
        HRESULT result;
        // Counts the failing write as well. A failed length write gives 1, which shows the payload
        // is not attempted after it.
        std::size_t writes;
    };
    const Case cases[] = {
        {"length write fails", 0, static_cast<HRESULT>(0x80030070u), static_cast<HRESULT>(0x80030070u), 1},
        {"length write moves two of four bytes", 0, 0, kFail, 1},
        {"payload write fails", 1, static_cast<HRESULT>(0x80030070u), static_cast<HRESULT>(0x80030070u), 2},
        {"payload write moves half", 1, 0, kFail, 2},
        {"all written", -1, 0, S_OK, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set again in each round, because a successful Save with the flag clears it.
        m_component->setDocumentDirty(true);
        ScriptedStream stream;
        stream.failAt = c.failAt;
        stream.failStatus = c.failStatus;
        EXPECT_EQ(c.result, m_persist->Save(&stream, true));
        EXPECT_EQ(c.writes, stream.writes.size());
        // The two statuses look swapped: after a successful save the document is clean, which
        // IsDirty answers with kFail; after a failed one it is still dirty, which is S_OK.
        EXPECT_EQ(c.result == S_OK ? kFail : S_OK, m_persist->IsDirty());
    }
}

TEST_F(PersistStreamTest, AFailingMemoryApiSaveWritesNothing)
{
    RecordingMemAPI* api = connect();
    ASSERT_NE(nullptr, api);
    // The top bit is clear, so a check for negative statuses would take this for success. Save
    // still stops on it and returns it.
    api->saveStatus = 0x4321;
    m_component->setDocumentDirty(true);
    ScriptedStream stream;
    EXPECT_EQ(0x4321, m_persist->Save(&stream, true));
    EXPECT_TRUE(stream.writes.empty());
    EXPECT_EQ(S_OK, m_persist->IsDirty());
    // Nothing for a null stream.
    EXPECT_EQ(kFail, m_persist->Save(nullptr, true));
}

TEST_F(PersistStreamTest, AMemoryApiThatSavesAndLoadsStreamsItselfIsAnsweredUnchanged)
{
    RecordingMemAPI* api = connect();
    ASSERT_NE(nullptr, api);
    // With this status set, the memory API deals with the stream itself. Save and Load return its
    // answer and skip the length framing, so no payload is asked for or handed over.
    api->directStatus = 0x77;
    ScriptedStream stream;
    stream.bytes = QByteArray::fromHex("00000001") + "x";
    EXPECT_EQ(0x77, m_persist->Save(&stream, true));
    EXPECT_EQ(0x77, m_persist->Load(&stream));
    EXPECT_TRUE(stream.writes.empty());
    EXPECT_EQ(0, api->saves);
    EXPECT_TRUE(api->loads.isEmpty());
}

TEST_F(PersistStreamTest, WithoutAMemoryApiSaveFailsAndALoadOffTheGuiThreadWaitsForIt)
{
    QByteArray saved;
    EXPECT_EQ(kFail, save(saved));
    EXPECT_TRUE(saved.isEmpty());
    // On this thread the load fails at once and is not kept for later; otherwise "q" could turn up
    // first in the loads checked below.
    EXPECT_EQ(kFail, load(QByteArray::fromHex("00000001") + "q"));

    // From another thread the load is carried to the GUI thread and answered at once.
    QByteArray bytes = QByteArray::fromHex("00000003") + "abc";
    // Has to outlive the deferred load, as the stream refers to it. Being a local of the test, it
    // lasts past the wait below.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto* stream = new ClientIStream(nullptr, IID_IUnknown, false);
    stream->Init_ClientIStream();
    stream->setIODevice(buffer);
    HRESULT answered = kFail;
    std::thread host([&] { answered = m_persist->Load(stream); });
    // This thread is blocked here until Load returns, so a Load that waited for the GUI thread
    // would hang the test. The join also makes it correct to read answered afterwards.
    host.join();
    // S_OK means the load was accepted, not that it has happened: there is no memory API yet.
    EXPECT_EQ(S_OK, answered);
    // The memory API exists by the time the GUI thread runs the load.
    RecordingMemAPI* api = connect();
    ASSERT_NE(nullptr, api);
    ASSERT_TRUE(GenericEditorTesting::spinUntil([&] { return api->loads.size() == 1; }));
    EXPECT_EQ(QByteArray("abc"), api->loads[0]);
    // The record let go of its stream reference.
    EXPECT_EQ(0u, stream->Release());
}

// --- ClientIStream -----------------------------------------------------------------------------------------

class ClientIStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 100000 bytes need more than one 64 KiB block in CopyTo. The pattern repeats every 251
        // bytes, which does not divide 65536, so the second block starts with 25 and not 0, and a
        // block copied from the wrong place would show.
        m_bytes = QByteArray(100000, '\0');
        for (int i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = static_cast<char>(i % 251);
        // QBuffer ignores setBuffer while open, so this comes before open.
        m_buffer.setBuffer(&m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_stream = new ClientIStream(nullptr, IID_IUnknown, false);
        EXPECT_EQ(0, m_stream->Init_ClientIStream());
        m_stream->setIODevice(m_buffer);
    }
    // Runs before the members are destroyed, so the device outlives this reference to the stream.
    void TearDown() override { m_stream->Release(); }

    QByteArray m_bytes;
    QBuffer m_buffer;
    ClientIStream* m_stream = nullptr;
};

TEST_F(ClientIStreamTest, SeekFromEachOriginReportsThePosition)
{
    struct Case
    {
        const char* name;
        std::int64_t offset;
        unsigned int origin;
        HRESULT result;
        // The expected position is checked for refused seeks too: they must report the unmoved 10.
        std::uint64_t position;
    };
    // Each case starts at position 10.
    const Case cases[] = {
        {"start", 40, 0, S_OK, 40},
        {"current", 5, 1, S_OK, 15},
        {"current back", -10, 1, S_OK, 0},
        {"end", 0, 2, S_OK, 100000},
        {"end back", -1, 2, S_OK, 99999},
        {"origin 3", 0, 3, kFail, 10},
        {"before the start", -11, 1, kFail, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_buffer.seek(10));
        // A preset that matches no case, so a Seek that left the output untouched would be
        // noticed.
        ULARGE_INTEGER position{12345};
        EXPECT_EQ(c.result, m_stream->Seek(LARGE_INTEGER{c.offset}, c.origin, &position));
        EXPECT_EQ(c.position, position.QuadPart);
    }
}

TEST_F(ClientIStreamTest, CopyToMovesAtMost64KiBAtATimeAndStopsAtTheDeviceEnd)
{
    ScriptedStream destination;
    // Both counters start at 7 to show that CopyTo overwrites them and does not add to them.
    ULARGE_INTEGER read{7};
    ULARGE_INTEGER written{7};
    EXPECT_EQ(S_OK, m_stream->CopyTo(&destination, ULARGE_INTEGER{150000}, &read, &written));
    // 150000 bytes are asked for and 100000 exist: one full block of 65536, then the remaining
    // 34464. Running out early still answers S_OK.
    EXPECT_EQ((std::vector<unsigned int>{65536, 34464}), destination.writes);
    EXPECT_EQ(100000u, read.QuadPart);
    EXPECT_EQ(100000u, written.QuadPart);
    EXPECT_EQ(m_bytes, destination.bytes);
}

TEST_F(ClientIStreamTest, CopyToAnswersTheDestinationsFailureAndCountsWhatItWasGiven)
{
    ScriptedStream destination;
    destination.failAt = 1;
    destination.failStatus = static_cast<HRESULT>(0x80030070u);
    ULARGE_INTEGER read{};
    ULARGE_INTEGER written{};
    EXPECT_EQ(static_cast<HRESULT>(0x80030070u),
              m_stream->CopyTo(&destination, ULARGE_INTEGER{100000}, &read, &written));
    // The second block had been read when its write failed, so read counts both blocks and written
    // just the first. After a failure the two can differ.
    EXPECT_EQ(100000u, read.QuadPart);
    EXPECT_EQ(65536u, written.QuadPart);

    // A null destination has a status of its own, different from kFail.
    EXPECT_EQ(static_cast<HRESULT>(0x80030009u),
              m_stream->CopyTo(nullptr, ULARGE_INTEGER{1}, &read, &written));
    // A count of 0 copies nothing and clears the counters.
    read.QuadPart = written.QuadPart = 9;
    EXPECT_EQ(S_OK, m_stream->CopyTo(&destination, ULARGE_INTEGER{0}, &read, &written));
    EXPECT_EQ(0u, read.QuadPart);
    EXPECT_EQ(0u, written.QuadPart);
}

TEST_F(ClientIStreamTest, ReadAnswersWhatTheDeviceHadAndTheRestIsNotImplemented)
{
    ASSERT_TRUE(m_buffer.seek(99998));
    char bytes[8] = {};
    unsigned int count = 99;
    // 2 bytes are left at 99998, so a request for 8 succeeds with a count of 2. Callers have to
    // look at the count, not just the status.
    EXPECT_EQ(S_OK, m_stream->Read(bytes, 8, &count));
    EXPECT_EQ(2u, count);
    // 99998 is 398 * 251 + 100, so the byte is 100.
    EXPECT_EQ(static_cast<char>(99998 % 251), bytes[0]);

    // Differs from kFail, so a caller can tell an unsupported call from a failed one.
    const HRESULT notImplemented = static_cast<HRESULT>(0x80000001u);
    EXPECT_EQ(notImplemented, m_stream->SetSize(ULARGE_INTEGER{1}));
    EXPECT_EQ(notImplemented, m_stream->Commit(0));
    EXPECT_EQ(notImplemented, m_stream->Revert());
    EXPECT_EQ(notImplemented, m_stream->LockRegion(ULARGE_INTEGER{}, ULARGE_INTEGER{}, 0));
    EXPECT_EQ(notImplemented, m_stream->UnlockRegion(ULARGE_INTEGER{}, ULARGE_INTEGER{}, 0));
    EXPECT_EQ(notImplemented, m_stream->Stat(nullptr, 0));
    IStream* clone = nullptr;
    EXPECT_EQ(notImplemented, m_stream->Clone(&clone));
}

TEST(ClientIStreamDeviceTest, WithoutADeviceEveryTransferFails)
{
    auto* bare = new ClientIStream(nullptr, IID_IUnknown, false);
    char byte = 0;
    unsigned int count = 5;
    ULARGE_INTEGER position{};
    ScriptedStream destination;
    EXPECT_EQ(kFail, bare->Read(&byte, 1, &count));
    EXPECT_EQ(kFail, bare->Write(&byte, 1, &count));
    EXPECT_EQ(kFail, bare->Seek(LARGE_INTEGER{0}, 0, &position));
    EXPECT_EQ(kFail, bare->CopyTo(&destination, ULARGE_INTEGER{1}, nullptr, nullptr));
    bare->Init_ClientIStream();
    // Init_ClientIStream does not supply a device; transfers go on failing until setIODevice is
    // called.
    EXPECT_EQ(kFail, bare->Read(&byte, 1, &count));
    void* asked = nullptr;
    EXPECT_EQ(S_OK, bare->QueryInterface(IID_IStream, &asked));
    // Compared as an IStream pointer, since a base class may lie at a different address from the
    // whole object.
    EXPECT_EQ(static_cast<void*>(static_cast<IStream*>(bare)), asked);
    // QueryInterface added a second reference, so the first Release leaves 1 and the second ends
    // the object.
    EXPECT_EQ(1u, bare->Release());
    EXPECT_EQ(0u, bare->Release());
}

} // namespace StateTest

namespace StateTest
{

// The product memory API, made by the component from the staged install tree.
TEST(ProductStateTest, SaveEditAndLoadThroughTheComponentRestoresTheDocumentAndTheRecordedPreferences)
{
    testing::internal::CaptureStderr();
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(S_OK, component->createMemAPI());
    ASSERT_EQ(S_OK, component->VST_MPConnect());
    IMemAPI* api = component->memApi();
    IPrefsQuery* prefs = api->MAPI_prefs();
    ASSERT_NE(nullptr, prefs);
    void* asked = nullptr;
    ASSERT_EQ(S_OK, component->QueryInterface(IID_IPersistStream, &asked));
    auto* persist = static_cast<IPersistStream*>(asked);

    // Reads the same parameter that set writes, so the two can be compared directly.
    auto value = [&] { return api->MAPI_getIndParam(50, 12, 5, false, nullptr); };
    auto set = [&](int v) { (void)api->MAPI_setIndParam(50, 12, 5, v, 0xFFFFFFFFu, IMemAPI::ePostUpdate); };
    set(41);
    // 10 is carried by the state, 531 is not.
    prefs->setProperty(10, 0);
    prefs->setProperty(531, 50);
    QByteArray saved;
    {
        // The inner scope ends the buffer before saved is examined, as QBuffer works directly on
        // that array.
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        auto* stream = new ClientIStream(nullptr, IID_IUnknown, false);
        stream->Init_ClientIStream();
        stream->setIODevice(buffer);
        ASSERT_EQ(S_OK, persist->Save(stream, true));
        stream->Release();
    }
    // Guards the reads of the four length bytes below and requires a payload that isn't empty.
    ASSERT_GT(saved.size(), 4);
    // char may be signed, so each byte goes through quint8 first; otherwise a byte of 0x80 or more
    // would turn negative and spoil the higher bits. Bytes 00 00 01 2C give 256 + 44 = 300.
    const quint32 length = static_cast<quint8>(saved[0]) << 24 | static_cast<quint8>(saved[1]) << 16 |
                           static_cast<quint8>(saved[2]) << 8 | static_cast<quint8>(saved[3]);
    EXPECT_EQ(static_cast<quint32>(saved.size() - 4), length);

    set(90);
    // Both preferences now differ from their values at save time. After the load 10 must be back
    // at 0, while 531 must keep this 70 and not return to 50.
    prefs->setProperty(10, 1);
    prefs->setProperty(531, 70);
    // Without this check the 41 found after loading could simply mean that the edit never took
    // effect.
    ASSERT_EQ(90, value());
    // A state whose length runs past its bytes changes nothing, and the editor goes on.
    {
        // One byte short: the length field still announces the full payload.
        QByteArray cut = saved.left(saved.size() - 1);
        QBuffer buffer(&cut);
        buffer.open(QIODevice::ReadOnly);
        auto* stream = new ClientIStream(nullptr, IID_IUnknown, false);
        stream->Init_ClientIStream();
        stream->setIODevice(buffer);
        testing::internal::CaptureStderr();
        EXPECT_EQ(kFail, persist->Load(stream));
        testing::internal::GetCapturedStderr();
        stream->Release();
        EXPECT_EQ(90, value());
        EXPECT_EQ(1, prefs->getProperty(10).toInt());
    }
    {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::ReadOnly);
        auto* stream = new ClientIStream(nullptr, IID_IUnknown, false);
        stream->Init_ClientIStream();
        stream->setIODevice(buffer);
        EXPECT_EQ(S_OK, persist->Load(stream));
        stream->Release();
    }
    // Read straight after Load returns: on this thread the state is applied during the call, not
    // queued.
    EXPECT_EQ(41, value());
    EXPECT_EQ(0, prefs->getProperty(10).toInt());
    EXPECT_EQ(70, prefs->getProperty(531).toInt());

    persist->Release();
    // Reaching 0 shows that neither saving nor loading left a reference to the component behind.
    EXPECT_EQ(0u, component->Release());
}

} // namespace StateTest
