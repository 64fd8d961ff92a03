/*
 * Drives the component through the COM-style interfaces that a host uses and checks answers,
 * reference counts and memory ownership. The fixture puts one add-on in a temporary tree and
 * installs a recording memory API factory before it constructs the component; a test then queries
 * an interface, calls it and compares what the recording API saw. ScriptedQueue and FakeHost play
 * the host's side for events and for connecting, and both live on the stack with counts that never
 * delete them. The last tests use the one-event queue alone. References taken in a fixture test
 * have to be given back, so that the Release in TearDown is the last one.
 */
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "GenericEditorTestSupport.h"
#include "StateTestSupport.h"
#include "fixture/FixtureEditorAddOn.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/HostServices.h"
#include "genericeditor/InputOutput.h"
#include "platform/com/InterfaceIds.h"
#include "platform/midi/MidiLoopback.h"

namespace HostServicesTest
{

using StateTesting::RecordingFactoryScope;
using StateTesting::RecordingMemAPI;

constexpr HRESULT kFail = static_cast<HRESULT>(0x80000008u);
constexpr HRESULT kUnexpected = static_cast<HRESULT>(0x8000FFFFu);

// A text handed across the boundary, read and freed.
QString take(unsigned short* text)
{
    // A missing text becomes a visible marker, so the comparison in the test fails with a readable
    // message. Otherwise the text is copied into the QString before the block is freed, and the
    // caller must not use the pointer again.
    if (!text)
        return QStringLiteral("<null>");
    const QString result = QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
    std::free(text);
    return result;
}

class HostServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tree and the factory scope are members, so they already exist here, and the add-on
        // is in place before the component is constructed. TearDown releases the component before
        // those members are destroyed.
        m_tree.addFixture(QStringLiteral("editor.so"));
        m_component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    }
    void TearDown() override { m_component->Release(); }
    // Returns the interface with the reference that the query added, which the caller has to
    // release. A failed query is recorded but doesn't stop the test, and the pointer starts as
    // null, so callers assert on it before using it.
    template <class Interface> Interface* ask(const CFUUIDBytes& iid)
    {
        void* asked = nullptr;
        EXPECT_EQ(S_OK, m_component->QueryInterface(iid, &asked));
        return static_cast<Interface*>(asked);
    }

    GenericEditorTesting::AddOnTree m_tree;
    RecordingFactoryScope m_factory;
    CompIMPInitialise* m_component = nullptr;
};

TEST_F(HostServicesTest, EachHostInterfaceIsAnsweredByItsSubObjectAndCountsOnTheComponent)
{
    struct Case
    {
        const char* name;
        CFUUIDBytes iid;
    };
    // Ids typed from the interface table of the component.
    const Case cases[] = {
        {"services", PlatformCom::uuid("FF804522-7B40-44D4-8C42-BEB656A28101")},
        {"event filter", PlatformCom::uuid("0958ECA3-6709-4267-9696-33D56FEC4F6A")},
        {"persist stream", PlatformCom::uuid("00000109-0000-0000-C000-000000000046")},
        {"notification sink", PlatformCom::uuid("0958ECAB-6709-4267-9696-33D56FEC4F6A")},
        {"property pages", PlatformCom::uuid("B196B28B-BAB4-101A-B69C-00AA00341D07")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* part = ask<IUnknown>(c.iid);
        ASSERT_NE(nullptr, part);
        // The part has to be an object of its own inside the component, at another address than
        // the IMPInitialise base. Asking it for IUnknown must still lead back to that base,
        // because COM compares IUnknown pointers to decide whether two interfaces belong to one
        // object.
        EXPECT_NE(static_cast<void*>(static_cast<IMPInitialise*>(m_component)), static_cast<void*>(part));
        // The sub-object's IUnknown is the component's.
        void* unknown = nullptr;
        EXPECT_EQ(S_OK, part->QueryInterface(IID_IUnknown, &unknown));
        EXPECT_EQ(static_cast<void*>(static_cast<IMPInitialise*>(m_component)), unknown);
        // Two references on the component: the query's and the IUnknown's.
        EXPECT_EQ(2u, part->Release());
        // The count is 1 after construction and 3 after the two queries, then 2 and 1. One Release
        // goes through the part and one through the component, so the numbers only fit if both
        // work on the same count.
        EXPECT_EQ(1u, m_component->Release());
    }
}

TEST_F(HostServicesTest, ErrorTextsAreTheCodesInDecimal)
{
    auto* services = ask<IMPServices>(IID_IMPServices);
    ASSERT_NE(nullptr, services);
    struct Case
    {
        int code;
        const char* text;
    };
    // The code is printed as a signed 32-bit number: 0x80000008 is 2147483656 unsigned, and less
    // 4294967296 that gives -2147483640.
    const Case cases[] = {{static_cast<int>(0x80000008u), "-2147483640"}, {0, "0"}, {42, "42"}};
    for (const Case& c : cases)
    {
        unsigned short* text = nullptr;
        EXPECT_EQ(S_OK, services->MPTranslateErrorCode(c.code, &text));
        EXPECT_EQ(QString::fromLatin1(c.text), take(text));
    }
    EXPECT_EQ(kUnexpected, services->MPTranslateErrorCode(1, nullptr));
    services->Release();
}

TEST_F(HostServicesTest, RecallGoesToTheMemoryApiAndTerminationAnswersCancelled)
{
    auto* services = ask<IMPServices>(IID_IMPServices);
    ASSERT_NE(nullptr, services);
    // No memory API yet.
    EXPECT_EQ(kUnexpected, services->MPRecall(true, nullptr, 3));
    EXPECT_EQ(kUnexpected, services->MPTerminateRecall());

    ASSERT_EQ(S_OK, m_component->createMemAPI());
    // Read only after createMemAPI, the call that has the factory make the recording API.
    RecordingMemAPI* api = RecordingFactoryScope::lastMade;
    // An invented address that is only passed along and compared. The recall path may not
    // dereference it or count references on it, or this test would crash.
    auto* progress = reinterpret_cast<IMPClientProgressHandler*>(0x1000);
    EXPECT_EQ(S_OK, services->MPRecall(true, progress, 3));
    ASSERT_EQ(1, api->recalls.size());
    EXPECT_TRUE(api->recalls[0].flag);
    EXPECT_EQ(3u, api->recalls[0].number);
    EXPECT_EQ(progress, api->recalls[0].progress);

    // The answer is the cancelled code even though the call got through, so the counter below is
    // what shows that the memory API was reached.
    EXPECT_EQ(static_cast<HRESULT>(0x80000007u), services->MPTerminateRecall());
    EXPECT_EQ(1, api->cancels);
    services->Release();
}

TEST_F(HostServicesTest, TheFeatureSetIsTheMemoryApisOrTheComponentsOwn)
{
    auto* services = ask<IMPServices>(IID_IMPServices);
    ASSERT_NE(nullptr, services);
    struct Answer
    {
        // The starting values differ from everything the component writes without a memory API, so
        // a field it forgot to set would fail its check.
        unsigned int count = 99;
        unsigned short* names = nullptr;
        unsigned int value = 99;
        bool flag = true;
        unsigned int other = 99;
    };
    auto query = [&](Answer& answer)
    {
        return services->MPRecallFeatureSet(&answer.count, &answer.names, &answer.value, &answer.flag,
                                            &answer.other);
    };
    // Without a memory API: "All;Current", 0, count 1, flag false, 0.
    Answer own;
    EXPECT_EQ(S_OK, query(own));
    EXPECT_EQ(QStringLiteral("All;Current"), take(own.names));
    EXPECT_EQ(1u, own.count);
    EXPECT_EQ(0u, own.value);
    EXPECT_FALSE(own.flag);
    EXPECT_EQ(0u, own.other);

    ASSERT_EQ(S_OK, m_component->createMemAPI());
    RecordingMemAPI* api = RecordingFactoryScope::lastMade;
    // With status 0 the memory API's own answer has to pass through unchanged, including its text
    // and the count 0xFFFFFFFF; the component's own set must not replace any of it.
    api->featureSetStatus = 0;
    Answer asked;
    EXPECT_EQ(S_OK, query(asked));
    EXPECT_EQ(QStringLiteral("According to Editor Setting"), take(asked.names));
    EXPECT_EQ(0xFFFFFFFFu, asked.count);

    // A memory API that refuses: the component's own set, the flag true while the low online bit is 0.
    api->featureSetStatus = kFail;
    // The value 2 is there to show that only the low bit matters: 2 & 1 is 0, so the flag is true
    // as it is for 0, while 1 gives false.
    for (unsigned int online : {0u, 1u, 2u})
    {
        SCOPED_TRACE(online);
        api->MAPI_setOnline(online);
        Answer fallback;
        EXPECT_EQ(S_OK, query(fallback));
        EXPECT_EQ(QStringLiteral("All;Current"), take(fallback.names));
        EXPECT_EQ((online & 1u) == 0, fallback.flag);
    }
    services->Release();
}

TEST_F(HostServicesTest, HostIconsAreFileUrlsInTheModuleFolder)
{
    auto* services = ask<IMPServices>(IID_IMPServices);
    ASSERT_NE(nullptr, services);
    unsigned short* off = nullptr;
    unsigned short* on = nullptr;
    EXPECT_EQ(S_OK, services->MPImageURL(&off, &on));
    // The install tree's support folder holds a space: the path stays unencoded.
    const QString folder = QStringLiteral("file://") + CompIMPServices::moduleLocation();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Tarnlow AB/")));
    EXPECT_EQ(folder + QStringLiteral("icon_host_off.png"), take(off));
    EXPECT_EQ(folder + QStringLiteral("icon_host_on.png"), take(on));
    // Both outputs may be null here, unlike the text pointer of MPTranslateErrorCode, which is
    // refused when null.
    EXPECT_EQ(S_OK, services->MPImageURL(nullptr, nullptr));
    services->Release();
}

TEST_F(HostServicesTest, GetPagesOffersTheViewObject)
{
    auto* pages = ask<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
    ASSERT_NE(nullptr, pages);
    tagCAUUID list{};
    ASSERT_EQ(S_OK, pages->GetPages(&list));
    // The count is asserted before the first element is read, so an empty list ends the test here
    // instead of reading past it.
    ASSERT_EQ(1u, list.cElems);
    ASSERT_NE(nullptr, list.pElems);
    // CC856532-1FF5-FD4E-AA10-EB5396C61ACE as the record.
    const GUID view{0xCC856532u, 0x1FF5u, 0xFD4Eu, {0xAA, 0x10, 0xEB, 0x53, 0x96, 0xC6, 0x1A, 0xCE}};
    EXPECT_EQ(view, list.pElems[0]);
    // The array was allocated by GetPages and belongs to the caller, who frees it with the C
    // library's free.
    std::free(list.pElems);
    EXPECT_EQ(static_cast<HRESULT>(0x80000002u), pages->GetPages(nullptr));
    pages->Release();
}

TEST_F(HostServicesTest, TimeFormatsAndEventsWithoutAMemoryApi)
{
    auto* filter = ask<IMPEventFilter>(IID_IMPEventFilter);
    ASSERT_NE(nullptr, filter);
    _MPTIME_FORMAT first{};
    _MPTIME_FORMAT second{};
    unsigned long mask = 0;
    EXPECT_EQ(S_OK, filter->MPGetSupportedTimeFormats(&first, &second, &mask));
    EXPECT_EQ(2u, static_cast<unsigned int>(first));
    EXPECT_EQ(2u, static_cast<unsigned int>(second));
    EXPECT_EQ(7u, mask);
    EXPECT_EQ(kFail, filter->MPGetSupportedTimeFormats(&first, nullptr, &mask));

    struct Case
    {
        unsigned int format;
        HRESULT result;
    };
    // The results fit an overlap test against the mask 7 reported above. 8 & 7 is 0 and is
    // refused, and so is 0, while 0x9 & 7 is 1 and is accepted although it also carries a bit
    // outside the mask.
    const Case cases[] = {{8, kFail}, {2, S_OK}, {1, S_OK}, {4, S_OK}, {0, kFail}, {0x9, S_OK}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.result, filter->MPSetTimeFormat(static_cast<_MPTIME_FORMAT>(c.format)));
    }

    tagMPQSTATUS status{};
    // The events flag is set for both calls below and both pass a null queue, so the memory API
    // alone makes the difference: without one the call fails, with one it succeeds and the null
    // queue is tolerated.
    status.flags = kMPQStatusEventsAvailable;
    EXPECT_EQ(kFail, filter->MPOnEvents(nullptr, status));
    ASSERT_EQ(S_OK, m_component->createMemAPI());
    EXPECT_EQ(S_OK, filter->MPOnEvents(nullptr, status));
    filter->Release();
}

// --- host events to the port objects ----------------------------------------------------------------------

// A host queue that hands out its events in order, each with its data block, which the receiver frees.
class ScriptedQueue final : public IMPEventQueue
{
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the queue is a local of the test and must not be deleted
    // through Release.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT MPQSetFilter(tagMPIDLIST*, tagMPIDLIST*) override { return E_NOTIMPL; }
    HRESULT MPQGetFirstEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                             unsigned int typeMask) override
    {
        // Rewinds and then shares the path of MPQGetNextEvent, so a first fetch is also recorded
        // in masks. Data pointers are handed out as they are and the receiver frees them, so a
        // script holding data blocks can be played only once.
        next = 0;
        return MPQGetNextEvent(found, event, more, typeMask);
    }
    HRESULT MPQGetNextEvent(unsigned long* found, tagMPEVENT* event, unsigned long* more,
                            unsigned int typeMask) override
    {
        // The mask is recorded but not applied; every event is handed out whatever its type. A
        // receiver that goes on while more is 1 makes exactly one call per event: with eight
        // events the eighth call answers found 1 and more 0.
        masks.push_back(typeMask);
        *found = next < events.size() ? 1 : 0;
        // With nothing left, the caller's event stays untouched and only found and more say so.
        if (*found)
            *event = events[next++];
        *more = next < events.size() ? 1 : 0;
        return S_OK;
    }
    HRESULT MPQGetPrevEvent(unsigned long*, tagMPEVENT*, unsigned long*, unsigned int) override
    {
        return E_NOTIMPL;
    }
    HRESULT MPQReserved1() override { return E_NOTIMPL; }
    HRESULT MPQReserved2() override { return E_NOTIMPL; }
    HRESULT MPQReserved3() override { return E_NOTIMPL; }
    HRESULT MPQReserved4() override { return E_NOTIMPL; }
    virtual ~ScriptedQueue() = default;

    std::vector<tagMPEVENT> events;
    std::size_t next = 0;
    std::vector<unsigned int> masks;
};

tagMPEVENT channelEvent(std::uint32_t type, std::uint64_t port, std::uint32_t channel, std::uint32_t first,
                        std::uint32_t second = 0)
{
    tagMPEVENT made{};
    made.type = type;
    made.port = port;
    made.channel = channel;
    // The shift binds tighter than the or, so the first byte is the low one: 60 and 100 give
    // 0x643C. The status byte isn't in here; the receiver has to build it from type and channel.
    made.shortData = first | second << 8;
    return made;
}

tagMPEVENT sysexEvent(std::uint64_t port, const QByteArray& bytes)
{
    tagMPEVENT made{};
    made.type = 0x10000;
    made.port = port;
    made.length = static_cast<std::uint32_t>(bytes.size());
    // Allocated with malloc because ownership goes to the receiver, which frees the block even
    // when it drops the event.
    made.data = std::malloc(static_cast<std::size_t>(bytes.size()));
    std::memcpy(made.data, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return made;
}

TEST_F(HostServicesTest, HostEventsReachThePortObjectWhoseSelectedInputHasTheirPort)
{
    namespace Loopback = Platform::MidiLoopback;
    ASSERT_TRUE(Loopback::chooseUnlessChosen());
    Loopback::reset();
    Loopback::addSource(std::string("USB MIDI Interface"), std::string("Port 1"));
    Loopback::addSource(std::string("USB MIDI Interface"), std::string("Port 2"));
    ASSERT_EQ(S_OK, m_component->createMemAPI());
    ASSERT_EQ(S_OK, m_component->VST_MPConnect());
    RecordingMemAPI* api = RecordingFactoryScope::lastMade;
    TInputOutput* midi = m_component->inputOutput(0);
    TInputOutput* editor = m_component->inputOutput(1);
    ASSERT_TRUE(midi && editor);
    // As the product memory API's association does: the MIDI port takes channel messages, the editor port
    // not.
    midi->setReceiveChannelMessages(true);
    // Each port object gets two identities, of which the second is left null. The text holds a
    // number, a semicolon, then the source's name and its port name as they were added to the
    // loopback above.
    const QUuid first[2] = {midi->portIdentity(QStringLiteral("1;USB MIDI Interface Port 1"), false),
                            QUuid()};
    const QUuid second[2] = {editor->portIdentity(QStringLiteral("2;USB MIDI Interface Port 2"), false),
                             QUuid()};
    // A null identity would mean that the name wasn't found. Stopping here keeps that apart from a
    // routing failure further down.
    ASSERT_FALSE(first[0].isNull() || second[0].isNull());
    midi->selectPorts(first, 0);
    editor->selectPorts(second, 0);
    ASSERT_EQ(first[0], midi->portIdentity(0));

    auto* filter = ask<IMPEventFilter>(IID_IMPEventFilter);
    ASSERT_NE(nullptr, filter);
    tagMPQSTATUS status{};
    ScriptedQueue queue;
    // Four of the eight events get through: the first three to port object 0 and the seventh to
    // port object 1. The other four each test a different reason or kind of event for being left
    // out, and none of them may stop the events behind it.
    queue.events = {
        channelEvent(0x40, 1, 2, 60, 100),                      // note on, channel 2
        channelEvent(0x200, 1, 0, 5),                           // program change 5, channel 0
        channelEvent(0x400, 1, 15, 70),                         // channel pressure 70, channel 15
        channelEvent(0x40, 3, 0, 60, 1),                        // no input has port 3
        sysexEvent(3, QByteArray::fromHex("F07E7F0601F7")),     // dropped, its block freed
        channelEvent(0x40, 2, 0, 61, 1),                        // the editor port takes no channel messages
        sysexEvent(2, QByteArray::fromHex("F043107F0D0000F7")), // to the editor port
        channelEvent(0x1000, 1, 0, 1),                          // no channel kind
    };
    // Nothing is fetched unless the host says events are there.
    EXPECT_EQ(S_OK, filter->MPOnEvents(&queue, status));
    EXPECT_TRUE(queue.masks.empty());
    status.flags = kMPQStatusEventsAvailable;
    EXPECT_EQ(S_OK, filter->MPOnEvents(&queue, status));
    // Eight fetches for eight events: the last one reports more as 0, so no ninth call follows.
    // Each fetch has to ask with the same type mask.
    EXPECT_EQ(std::vector<unsigned int>(8, 0x3F0FFFu), queue.masks);

    struct Expected
    {
        int port;
        QByteArray bytes;
        bool addF0;
        bool channel;
    };
    // Type 0x40 on channel 2 with 60 and 100 becomes 92 3C 64, the channel being the low half of
    // the status byte. Types 0x200 and 0x400 carry one data byte, so their messages are two bytes
    // long: C0 05, and DF 46 for value 70 on channel 15. The system exclusive block arrives whole,
    // with its own F0 in front and both flags false.
    const Expected expected[] = {
        {0, QByteArray::fromHex("923C64"), true, true},
        {0, QByteArray::fromHex("C005"), true, true},
        {0, QByteArray::fromHex("DF46"), true, true},
        {1, QByteArray::fromHex("F043107F0D0000F7"), false, false},
    };
    // Asserted because the loop indexes four entries.
    ASSERT_EQ(4, api->portReads.size());
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].port, api->portReads[i].port);
        EXPECT_EQ(expected[i].bytes.toHex(), api->portReads[i].data.toHex());
        EXPECT_EQ(expected[i].addF0, api->portReads[i].addF0);
        EXPECT_EQ(expected[i].channel, api->portReads[i].channelMessage);
    }
    filter->Release();
    // The component is disconnected before the loopback is reset, so the sources are still there
    // while it lets go of its ports.
    m_component->MPDisconnect();
    Loopback::reset();
}

// --- the host's road: connect, advise, disconnect ----------------------------------------------------------

// A host with one connection point, for the notification sink's interface only.
class FakeHost final : public IConnectionPointContainer, public IConnectionPoint
{
public:
    // Each successful query adds to count, so a test can tell from the final number whether the
    // component gave everything back. With offersPoint false the container is refused while
    // IUnknown still works, which makes a host that can be kept but not advised.
    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override
    {
        if (iid == IID_IConnectionPointContainer && offersPoint)
        {
            ++count;
            *out = static_cast<IConnectionPointContainer*>(this);
            return S_OK;
        }
        if (iid == IID_IUnknown)
        {
            ++count;
            *out = static_cast<IConnectionPointContainer*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(CFUUIDBytes iid, IConnectionPoint** point) override
    {
        if (iid != IID_IMPNotificationSink)
        {
            *point = nullptr;
            return E_NOINTERFACE;
        }
        // The returned point carries a reference of its own, which the caller releases once it has
        // advised.
        ++count;
        *point = this;
        return S_OK;
    }
    HRESULT GetConnectionInterface(GUID*) override { return E_NOTIMPL; }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
    HRESULT Advise(IUnknown* given, unsigned int* cookie) override
    {
        // The sink is kept exactly as given, without querying it for another interface, so a test
        // can compare it with the component's address. The reference taken here is dropped in
        // Unadvise.
        sink = given;
        sink->AddRef();
        *cookie = 42;
        return S_OK;
    }
    HRESULT Unadvise(unsigned int cookie) override
    {
        // The cookie is recorded without being checked; the tests compare the list with the 42
        // that Advise gave out. A call without a sink is recorded too, so a superfluous Unadvise
        // shows up in the list.
        unadvised.push_back(cookie);
        if (sink)
            sink->Release();
        sink = nullptr;
        return S_OK;
    }
    HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
    virtual ~FakeHost() = default;
    // IUnknown is a base twice over, through both interfaces, so the cast has to name one. It
    // takes the same one as QueryInterface, which keeps the address comparable with the
    // component's hostClient.
    IUnknown* unknown() { return static_cast<IConnectionPointContainer*>(this); }

    int count = 1;
    bool offersPoint = true;
    IUnknown* sink = nullptr;
    std::vector<unsigned int> unadvised;
};

TEST_F(HostServicesTest, ConnectKeepsTheHostAdvisesTheComponentAndDisconnectUndoesIt)
{
    FakeHost host;
    // Starts at a value that no connect writes, so the check after the two refused calls shows
    // that they left it alone.
    unsigned long capabilities = 0xFFFF;
    EXPECT_EQ(static_cast<HRESULT>(0x80000003u),
              m_component->MPConnect(host.unknown(), nullptr, _MPINITIALISE_MODE{}, 0, nullptr));
    EXPECT_EQ(static_cast<HRESULT>(0x80000003u),
              m_component->MPConnect(nullptr, nullptr, _MPINITIALISE_MODE{}, 0, &capabilities));
    EXPECT_EQ(nullptr, m_component->hostClient());
    EXPECT_EQ(0xFFFFu, capabilities);

    ASSERT_EQ(S_OK, m_component->MPConnect(host.unknown(), nullptr, _MPINITIALISE_MODE{}, 0, &capabilities));
    EXPECT_EQ(0x40u, capabilities);
    EXPECT_EQ(host.unknown(), m_component->hostClient());
    EXPECT_NE(nullptr, m_component->memApi());
    // The fixture's add-on, at index 0, is initialised by the first successful connect. The same
    // counter is read again after the second host has connected.
    EXPECT_EQ(1, GenericEditorTesting::counters(m_component, 0)->initializes);
    // The component itself is the advised sink; the connection keeps a reference of it.
    EXPECT_EQ(static_cast<IUnknown*>(static_cast<IMPInitialise*>(m_component)), host.sink);
    EXPECT_EQ(42u, m_component->adviseCookie());
    // The references for the container and for the connection point must already be back by now;
    // one left over would make this 3 or 4.
    EXPECT_EQ(2, host.count); // the initial one and the component's

    // A second host: the first is unadvised and let go.
    FakeHost second;
    ASSERT_EQ(S_OK,
              m_component->MPConnect(second.unknown(), nullptr, _MPINITIALISE_MODE{}, 0, &capabilities));
    // Connecting without a disconnect in between has to undo the old connection completely: its
    // cookie handed back, the sink released and the host's count at 1 again.
    EXPECT_EQ(std::vector<unsigned int>{42}, host.unadvised);
    EXPECT_EQ(nullptr, host.sink);
    EXPECT_EQ(1, host.count);
    // Still 1, because a change of host must not initialise the add-ons a second time.
    EXPECT_EQ(1, GenericEditorTesting::counters(m_component, 0)->initializes);

    EXPECT_EQ(S_OK, m_component->MPDisconnect());
    EXPECT_EQ(std::vector<unsigned int>{42}, second.unadvised);
    EXPECT_EQ(1, second.count);
    EXPECT_EQ(0u, m_component->adviseCookie());
    EXPECT_EQ(nullptr, m_component->hostClient());
    // Disconnecting again changes nothing.
    EXPECT_EQ(S_OK, m_component->MPDisconnect());
    EXPECT_EQ(1u, second.unadvised.size());
}

TEST_F(HostServicesTest, AHostWithoutConnectionPointsIsConnectedButNotAdvised)
{
    FakeHost host;
    host.offersPoint = false;
    unsigned long capabilities = 0;
    ASSERT_EQ(S_OK, m_component->MPConnect(host.unknown(), nullptr, _MPINITIALISE_MODE{}, 0, &capabilities));
    // Cookie 0 means that there is no advise connection. MPDisconnect then has nothing to undo at
    // the connection point and only gives back the host itself.
    EXPECT_EQ(0u, m_component->adviseCookie());
    EXPECT_EQ(nullptr, host.sink);
    EXPECT_EQ(S_OK, m_component->MPDisconnect());
    EXPECT_TRUE(host.unadvised.empty());
    EXPECT_EQ(1, host.count);
}

// Doesn't use the fixture, whose factory scope would supply a working memory API.
TEST(HostConnectionTest, WithoutAMemoryApiFactoryConnectAnswersUnexpected)
{
    GenericEditorTesting::AddOnTree tree;
    tree.addFixture(QStringLiteral("editor.so"));
    CompIMPInitialise::setMemAPIFactorySource([]() -> IUnknown* { return nullptr; });
    auto* component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    // Null is put back as soon as the component is constructed, so this source doesn't stay
    // installed for later tests.
    CompIMPInitialise::setMemAPIFactorySource(nullptr);
    FakeHost host;
    host.offersPoint = false;
    unsigned long capabilities = 0;
    EXPECT_EQ(kUnexpected,
              component->MPConnect(host.unknown(), nullptr, _MPINITIALISE_MODE{}, 0, &capabilities));
    EXPECT_EQ(nullptr, component->memApi());
    EXPECT_EQ(S_OK, component->MPDisconnect());
    // After the failed connect and the disconnect, no reference on the host may be left behind.
    EXPECT_EQ(1, host.count);
    component->Release();
}

// --- the one-event queue
// -------------------------------------------------------------------------------------

class OneEventQueue final : public ClientIMPEventQueue
{
public:
    OneEventQueue() : ClientIMPEventQueue(nullptr, IID_IUnknown, false) {}
    HRESULT MPQReserved1() override { return E_NOTIMPL; }
    HRESULT MPQReserved2() override { return E_NOTIMPL; }
    HRESULT MPQReserved3() override { return E_NOTIMPL; }
    HRESULT MPQReserved4() override { return E_NOTIMPL; }
};

// The length and the data pointer stay zero, so the event has no data block unless the test adds
// one.
tagMPEVENT event(std::uint32_t type, std::uint64_t port, std::uint32_t value)
{
    tagMPEVENT made{};
    made.type = type;
    made.port = port;
    made.filterValue = value;
    return made;
}

TEST(EventQueueTest, TheStoredEventPassesTheKindMaskAndBothFilters)
{
    auto* queue = new OneEventQueue;
    ASSERT_EQ(S_OK, queue->MPQSetEvent(1, event(0x40, 0x100000005ull, 9)));
    // The second entry differs from the stored port 0x100000005 in its upper half but has the same
    // low 32 bits, 5. The case that lists it expects a match, so only the low halves may be
    // compared.
    std::uint64_t ports[] = {3, 0xFFFFFFFF00000005ull};
    std::uint64_t values[] = {9};
    tagMPIDLIST portList{2, ports};
    tagMPIDLIST valueList{1, values};
    tagMPIDLIST broken{1, nullptr};
    struct Case
    {
        const char* name;
        tagMPIDLIST* ports;
        tagMPIDLIST* values;
        unsigned int mask;
        unsigned long found;
    };
    // A null list lets everything pass. Swapping the lists gives the misses: the value list holds
    // only 9, which isn't port 5, and the port list holds 3 and 5 but not the value 9. In the
    // second case the kind fails first, since 0x40 & 0x20 is 0.
    const Case cases[] = {
        {"no filters", nullptr, nullptr, 0x3F0FFF, 1},
        {"kind not in the mask", nullptr, nullptr, 0x20, 0},
        {"port and value listed", &portList, &valueList, 0x40, 1},
        {"port not listed", &valueList, nullptr, 0x40, 0},
        {"value not listed", nullptr, &portList, 0x40, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(S_OK, queue->MPQSetFilter(c.ports, c.values));
        // Both start at 7 to show that they are written even when no event passes.
        unsigned long found = 7;
        unsigned long more = 7;
        tagMPEVENT got{};
        EXPECT_EQ(S_OK, queue->MPQGetFirstEvent(&found, &got, &more, c.mask));
        EXPECT_EQ(c.found, found);
        EXPECT_EQ(0u, more);
        if (c.found)
        {
            EXPECT_EQ(0x100000005ull, got.port);
        }
    }
    // A list with a count but no entries changes nothing.
    ASSERT_EQ(S_OK, queue->MPQSetFilter(&valueList, nullptr));
    // The refused call also passes null for the ports, which would clear that filter if it were
    // applied. Port 5 is still rejected and port 9 still accepted afterwards, and since there is
    // still no value filter, 1234 passes.
    EXPECT_EQ(static_cast<HRESULT>(0x80000005u), queue->MPQSetFilter(nullptr, &broken));
    EXPECT_FALSE(queue->checkFilter(5, 0));
    EXPECT_TRUE(queue->checkFilter(9, 1234));
    EXPECT_EQ(0u, queue->Release());
}

TEST(EventQueueTest, ADataBlockIsHandedOutAsACopyAndTheRestAnswersAsTheProtocolSays)
{
    auto* queue = new OneEventQueue;
    unsigned char sysex[] = {0xF0, 0x43, 0x10, 0xF7};
    tagMPEVENT stored = event(0x10000, 1, 0);
    stored.length = 4;
    // The block is a local array, so the queue may not free it and may not hand out this pointer.
    // The reader gets a malloc copy instead, which it frees itself below.
    stored.data = sysex;
    ASSERT_EQ(S_OK, queue->MPQSetEvent(1, stored));
    // Only index 1 is kept.
    ASSERT_EQ(S_OK, queue->MPQSetEvent(2, event(0x40, 2, 0)));

    unsigned long found = 0;
    unsigned long more = 0;
    tagMPEVENT got{};
    ASSERT_EQ(S_OK, queue->MPQGetFirstEvent(&found, &got, &more, 0x3F0FFF));
    ASSERT_EQ(1u, found);
    ASSERT_EQ(4u, got.length);
    ASSERT_NE(nullptr, got.data);
    EXPECT_NE(static_cast<void*>(sysex), got.data);
    EXPECT_EQ(0, std::memcmp(sysex, got.data, 4));
    std::free(got.data);

    EXPECT_EQ(kFail, queue->MPQGetFirstEvent(nullptr, &got, &more, 0x3F0FFF));
    EXPECT_EQ(kFail, queue->MPQGetFirstEvent(&found, nullptr, &more, 0x3F0FFF));
    EXPECT_EQ(kFail, queue->MPQGetFirstEvent(&found, &got, nullptr, 0x3F0FFF));
    // Access by index is refused even for index 1, the one that holds the event; it can only be
    // read through MPQGetFirstEvent.
    EXPECT_EQ(kFail, queue->MPQGetEvent(1, &got, 0x3F0FFF));
    EXPECT_EQ(kFail, queue->MPQInsertEvent(1, stored));
    EXPECT_EQ(kFail, queue->MPQDeleteEvent(1));
    found = more = 5;
    // There is never a second event, so the call succeeds and sets both numbers from 5 to 0.
    EXPECT_EQ(S_OK, queue->MPQGetNextEvent(&found, &got, &more, 0x3F0FFF));
    EXPECT_EQ(0u, found);
    EXPECT_EQ(0u, more);
    void* asked = nullptr;
    EXPECT_EQ(S_OK, queue->QueryInterface(IID_IMPEventQueue, &asked));
    // The query raised the count to 2, so two Releases are needed and the second one ends the
    // queue.
    EXPECT_EQ(1u, queue->Release());
    EXPECT_EQ(0u, queue->Release());
}

} // namespace HostServicesTest
