/*
 * Drives editor pages for tests against a simulated instrument that is reached over a MIDI
 * loopback. One shared OnlineRig holds the instrument, the ports and the memory API; it is built
 * on first use and removed after the last test. Each PageHarness puts a window on that rig, takes
 * over the pages a test hands it and sends them synthetic mouse and key events. An edit is then
 * followed from the editor's model over the recorded sends into the instrument's core, or the
 * other way round. Both directions rest on finding a leaf's place in the editor's core and reading
 * the same place in the instrument's core. Because events and port output run asynchronously, the
 * checks settle or poll before they judge.
 */
#include "PageHarness.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

#include "EditorPortSupport.h"
#include "MainEditorTestSupport.h"
#include "PagesTestSupport.h"
#include "assistant/Assistant.h"
#include "cma/MultiModel.h"
#include "cma/SystemModel.h"
#include "cma/VoiceModel.h"
#include "maineditor/Editor.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "message/CoreModel.h"
#include "platform/appserver/AppServer.h"
#include "platform/com/InterfaceIds.h"
#include "platform/midi/MidiLoopback.h"
#include "r7q/R7QAssistant.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "r7q/R7QTypes.h"
#include "siminstrument/SimInstrument.h"
#include "stmcsrv/StateTypes.h"
#include "transport/PortAccessor.h"
#include "widgets/BgFrame.h"
#include "widgets/EnvelopeEdit.h"
#include "widgets/Express.h"
#include "widgets/GraphEdit.h"
#include "widgets/ProductFonts.h"
#include "widgets/TwinSlider.h"

namespace PageKit
{

namespace PageHarness_cpp
{

namespace Loopback = Platform::MidiLoopback;

// The kit's values are the memory API's, as the widgets see them. At an address the memory API shows as
// positions in the leaf's list of values (an output select: 0, 1, 2 for the listed 0, 8, 64), the models
// and the wire hold the listed values: these two turn one into the other. Such an address has the range
// 0 .. count - 1 of the leaf's list; where that is also the leaf's own range, position and value coincide.
class ValueView
{
public:
    // An address that does not resolve leaves the assistant null and m_positions false, so both
    // conversions then hand their argument back unchanged.
    ValueView(R7QIMemAPI* api, const Resolved& at)
        : m_assistant(at.ok() ? api->MAPI_getR7QAssistant() : nullptr),
          m_leaf(at.ok() ? api->leafFromAddress(at.element, at.param, at.channel) : TMemLeaf{})
    {
        if (!m_assistant || !m_leaf.node)
            return;
        const long count = m_assistant->getIndexCount(m_leaf);
        // A leaf whose own range is already 0 .. count - 1 needs no conversion. With the listed
        // values 0, 8, 64 the count is 3 while the maximum is 64, so this is false.
        const bool ownRange =
            m_assistant->getMinimum(m_leaf) == 0 && m_assistant->getMaximum(m_leaf) == count - 1;
        // Positions are assumed only when the memory API itself reports 0 .. count - 1. In the
        // example above that is 0 .. 2, which turns the conversion on; an empty list never does.
        m_positions = count > 0 && !ownRange &&
                      api->MAPI_getIndParamMin(at.element, at.param, at.channel, nullptr) == 0 &&
                      api->MAPI_getIndParamMax(at.element, at.param, at.channel, nullptr) == count - 1;
    }
    // From the widgets' value to the one in the models and on the wire: with the list 0, 8, 64,
    // stored(1) gives 8.
    int stored(int shown) const
    {
        return m_positions ? static_cast<int>(
                                 m_assistant->getValueFromIndex(m_leaf, static_cast<unsigned long>(shown)))
                           : shown;
    }
    // The inverse of stored(): with the list 0, 8, 64, shown(8) gives 1. A negative value passes
    // through, so the -1 that stands for "not read" stays -1 and is not looked up in the list.
    int shown(int stored) const
    {
        return m_positions && stored >= 0 ? static_cast<int>(m_assistant->getIndexFromValue(
                                                m_leaf, static_cast<unsigned long>(stored)))
                                          : stored;
    }

private:
    R7QAssistant* m_assistant = nullptr;
    TMemLeaf m_leaf;
    bool m_positions = false;
};

// Element and parameter numbers for the memory API. The first pair is the editor's online state:
// waitOnline() waits for at least 1, and 2 counts as online. The second pair is a part's voice
// type, with the part given as channel.
constexpr short kEditorState = 220;
constexpr short kOnline = 4;
constexpr short kVoiceType = 2;
constexpr short kVoiceCommon = 61;

// Runs the GUI thread's events until the condition holds or the time is up.
bool runUntil(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0. The limit is looked at only between two tests, so a slow condition can run past
    // it.
    while (!condition())
    {
        if (clock.elapsed() > milliseconds)
            return false;
        // Events run for at most about 10 ms at a time, so a steady stream of them cannot keep the
        // condition from being tested again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The pause leaves the processor to the other threads whose work the condition may be
        // waiting for.
        QThread::msleep(1);
    }
    return true;
}

// The component's MIDI port object as the memory API reads it: a proxy that sends nothing and the port
// accessor over the MIDI layer, through which the port-name manager finds the instrument's ports.
class PortObject final : public TMIDIProxyInOut, public IMIDIPortAccessor
{
public:
    // Takes over the caller's reference to the layer; the destructor releases it.
    explicit PortObject(IMIDIPortAccessor* layer) : m_layer(layer) {}
    ~PortObject() override
    {
        if (m_layer)
            m_layer->Release();
    }
    // Reports the full length as read without touching the buffer. Real traffic goes through the
    // EditorPort the rig associates as its second port.
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int, const void*) override { return true; }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

    // Does nothing because the rig holds this object in a unique_ptr. Deleting it here would
    // destroy it twice.
    void Release() override {}
    QUuid portIdentity(const QString& name, bool direction) const override
    {
        return m_layer->portIdentity(name, direction);
    }
    QString portName(const QUuid& identity) const override { return m_layer->portName(identity); }
    int numberOfPlugs(bool direction) const override { return m_layer->numberOfPlugs(direction); }
    QMap<QUuid, QString> plugs(bool direction) const override { return m_layer->plugs(direction); }

private:
    IMIDIPortAccessor* m_layer;
};

// Where a model leaf of the editor's core lies, so that the same leaf can be found in the instrument's core.
struct LeafPlace
{
    // The 8 or 16 at the end of a kind tells which parameter block is meant, param8 or param16,
    // and with it the value width accessLeaf() uses.
    enum Kind
    {
        // The leaf lies in none of the blocks placeOf() compares; accessLeaf() returns false for
        // it.
        None,
        VoiceCommon8,
        VoiceElement8,
        VoiceElement16,
        MultiPart8,
        MultiCommon8,
        System8,
        // The 16-bit leaves of the multi's system effect blocks.
        Chorus16,
        Reverb16,
        MasterEffect16,
        // The audio-input parts, the A/D insertion's blocks and the master EQ.
        AudioInputPart8,
        ADBlock16,
        MasterEq8,
        // A part voice's insertion settings (connect type, the vocoder) and its insertion blocks (element:
        // the block).
        VoiceInsertion8,
        VoiceInsertion16,
        VoiceInsertionBlock16
    };
    Kind kind = None;
    // The part of a voice or a multi part, or the number of the audio-input part; it stays 0 for
    // the kinds that exist once per multi or system.
    int part = 0;
    // A voice element, or the block number for VoiceInsertionBlock16 and ADBlock16.
    int element = 0;
    // The parameter's index within its block, copied from the leaf.
    int index = 0;
};

// Finds the block by comparing the address of the leaf's node with the address of each known
// parameter block. The leaf must therefore belong to this very model: one from another core ends
// as None. The result holds only numbers, no pointers, which is what lets it be used on a second
// core.
LeafPlace placeOf(CMA::CoreModel& model, const TMemLeaf& leaf)
{
    LeafPlace place;
    place.index = leaf.index;
    // The blocks have different types, so the comparison is made on plain addresses.
    auto* node = static_cast<void*>(leaf.node);
    for (unsigned short p = 0; p < 16; ++p)
    {
        CMA::VoiceParameterModel* voice = model.voice(p);
        if (!voice)
            continue;
        if (node == static_cast<void*>(&voice->common.param8))
        {
            place.kind = LeafPlace::VoiceCommon8;
            place.part = p;
            return place;
        }
        // Elements are searched up to the number this voice has, so the search depends on the
        // voice now in the part.
        for (unsigned short e = 0; e < voice->getElementSum(); ++e)
        {
            CMA::VoiceParameterModel::ElementNode* element = voice->element(e);
            if (!element)
                continue;
            if (node == static_cast<void*>(&element->param8) || node == static_cast<void*>(&element->param16))
            {
                place.kind = node == static_cast<void*>(&element->param8) ? LeafPlace::VoiceElement8
                                                                          : LeafPlace::VoiceElement16;
                place.part = p;
                place.element = e;
                return place;
            }
        }
        // The two widths share one test here; the inner comparison then tells which of them
        // matched.
        if (node == static_cast<void*>(&voice->insertion.param8) ||
            node == static_cast<void*>(&voice->insertion.param16))
        {
            place.kind = node == static_cast<void*>(&voice->insertion.param8) ? LeafPlace::VoiceInsertion8
                                                                              : LeafPlace::VoiceInsertion16;
            place.part = p;
            return place;
        }
        // Insertion blocks are numbered within their voice, so both the part and the block number
        // are needed to find one again.
        for (unsigned short b = 0; b < voice->getInsBlockSum(); ++b)
        {
            CMA::BlockNode* block = voice->insertion.block(b);
            if (block && node == static_cast<void*>(&block->param16))
            {
                place.kind = LeafPlace::VoiceInsertionBlock16;
                place.part = p;
                place.element = b;
                return place;
            }
        }
        if (node == static_cast<void*>(&model.multi()->part(p)->param8))
        {
            place.kind = LeafPlace::MultiPart8;
            place.part = p;
            return place;
        }
    }
    // Reached only when no per-part block matched, since each match in the loop returns at once.
    // These blocks exist once, so the kind and the index are enough.
    if (node == static_cast<void*>(&model.multi()->common.param8))
        place.kind = LeafPlace::MultiCommon8;
    else if (node == static_cast<void*>(&model.system()->system.param8))
        place.kind = LeafPlace::System8;
    else if (node == static_cast<void*>(&model.multi()->chorus.param16))
        place.kind = LeafPlace::Chorus16;
    else if (node == static_cast<void*>(&model.multi()->reverb.param16))
        place.kind = LeafPlace::Reverb16;
    else if (node == static_cast<void*>(&model.multi()->masterEffect.param16))
        place.kind = LeafPlace::MasterEffect16;
    else if (node == static_cast<void*>(&model.multi()->masterEq.param8))
        place.kind = LeafPlace::MasterEq8;
    // The test for None skips this loop when a block above has matched and ends it after the first
    // hit, so a later pass cannot overwrite the place.
    for (unsigned short p = 0; place.kind == LeafPlace::None && p < model.multi()->getAudioInputPartSum();
         ++p)
        if (node == static_cast<void*>(&model.multi()->audioInputPart(p)->param8))
        {
            place.kind = LeafPlace::AudioInputPart8;
            place.part = p;
        }
    // The last candidates: the A/D insertion's blocks, under the same rule that an earlier match
    // wins. If none fits, the place goes back as None with its index filled in.
    CMA::ADInsertionNode& insertion = model.multi()->adInsertion;
    for (unsigned short b = 0; place.kind == LeafPlace::None && b < insertion.getBlockSum(); ++b)
        if (node == static_cast<void*>(&insertion.block(b)->param16))
        {
            place.kind = LeafPlace::ADBlock16;
            place.element = b;
        }
    return place;
}

// Reads (write false) or writes (write true, as a change on the panel) the leaf at the place in a core.
bool accessLeaf(CMA::CoreModel& model, const LeafPlace& place, int& value, bool write)
{
    // value works both ways: a write takes it and leaves it alone, a read stores its result there.
    // The numbers in it are the model's stored ones, so callers convert with ValueView.
    const auto index = static_cast<unsigned short>(place.index);
    // Access to a block of 8-bit parameters. A written value is narrowed to one byte, so it has to
    // lie in 0 .. 255.
    auto eight = [&](ModelSrv::ModelParameters<unsigned char>& params)
    {
        if (write)
            return params.set(static_cast<unsigned char>(value), index, true) == 0;
        unsigned char v = 0;
        const bool ok = params.get(v, index, false) == 0;
        value = v;
        return ok;
    };
    // The same for 16-bit parameters, with values in 0 .. 65535.
    auto sixteen = [&](ModelSrv::ModelParameters<unsigned short>& params)
    {
        if (write)
            return params.set(static_cast<unsigned short>(value), index, true) == 0;
        unsigned short v = 0;
        const bool ok = params.get(v, index, false) == 0;
        value = v;
        return ok;
    };
    // The place was found in another core, so the block is looked up afresh in this one. That
    // works only while both cores hold a voice with that element in the part.
    switch (place.kind)
    {
    case LeafPlace::VoiceCommon8:
        return eight(model.voice(static_cast<unsigned short>(place.part))->common.param8);
    case LeafPlace::VoiceElement8:
        return eight(model.voice(static_cast<unsigned short>(place.part))
                         ->element(static_cast<unsigned short>(place.element))
                         ->param8);
    case LeafPlace::VoiceElement16:
    {
        auto& params = model.voice(static_cast<unsigned short>(place.part))
                           ->element(static_cast<unsigned short>(place.element))
                           ->param16;
        if (write)
            return params.set(static_cast<unsigned short>(value), index, true) == 0;
        unsigned short v = 0;
        const bool ok = params.get(v, index, false) == 0;
        value = v;
        return ok;
    }
    case LeafPlace::MultiPart8:
        return eight(model.multi()->part(static_cast<unsigned short>(place.part))->param8);
    case LeafPlace::MultiCommon8:
        return eight(model.multi()->common.param8);
    case LeafPlace::System8:
        return eight(model.system()->system.param8);
    case LeafPlace::Chorus16:
        return sixteen(model.multi()->chorus.param16);
    case LeafPlace::Reverb16:
        return sixteen(model.multi()->reverb.param16);
    case LeafPlace::MasterEffect16:
        return sixteen(model.multi()->masterEffect.param16);
    case LeafPlace::AudioInputPart8:
        return eight(model.multi()->audioInputPart(static_cast<unsigned short>(place.part))->param8);
    case LeafPlace::ADBlock16:
        return sixteen(model.multi()->adInsertion.block(static_cast<unsigned short>(place.element))->param16);
    case LeafPlace::MasterEq8:
        return eight(model.multi()->masterEq.param8);
    case LeafPlace::VoiceInsertion8:
        return eight(model.voice(static_cast<unsigned short>(place.part))->insertion.param8);
    case LeafPlace::VoiceInsertion16:
        return sixteen(model.voice(static_cast<unsigned short>(place.part))->insertion.param16);
    case LeafPlace::VoiceInsertionBlock16:
    {
        // The block can be missing in this core; the result is then false and value keeps what the
        // caller put in.
        CMA::BlockNode* block = model.voice(static_cast<unsigned short>(place.part))
                                    ->insertion.block(static_cast<unsigned short>(place.element));
        return block && sixteen(block->param16);
    }
    case LeafPlace::None:
        break;
    }
    return false;
}

// Accepts a system-exclusive message (F0 .. F7) whose third byte has 1 as its upper four bits; the
// lower four may be anything. The minimum of 10 bytes is the shortest form changeValue() decodes,
// and testing the size first keeps the index accesses in range.
bool isParameterChange(const Bytes& bytes)
{
    return bytes.size() >= 10 && bytes[0] == 0xF0 && bytes[1] == 0x43 && (bytes[2] & 0xF0) == 0x10 &&
           bytes[3] == 0x7F && bytes.back() == 0xF7;
}

// The value a parameter change carries: one data byte, or two of seven bits each.
int changeValue(const Bytes& bytes)
{
    // Ten bytes leave room for one data byte, at index 8, just before the closing F7.
    if (bytes.size() == 10)
        return bytes[8];
    // Eleven bytes carry two data bytes, the upper seven bits first: 01 48 gives 1 * 128 + 72 =
    // 200.
    if (bytes.size() == 11)
        return (bytes[8] << 7) | bytes[9];
    // Other lengths carry no single value. -1 matches no value a test would look for, so such a
    // message is passed over.
    return -1;
}

// A product memory API of its own, made through the exported factory as the component makes it.
R7QIMemAPI* makeMemoryApi()
{
    // The factory is needed only for the query and is released right after it; the caller owns the
    // memory API and has to release it.
    R7QFactory* factory = MemAPI_Factory();
    void* out = nullptr;
    const int result = factory->QueryInterface(IID_IMemAPI, &out);
    factory->Release();
    // The void pointer goes back to IMemAPI first, the interface that was asked for, and only then
    // down to the product class. Casting it straight to R7QIMemAPI would skip any pointer
    // adjustment between the two. An object of another class gives null.
    return result == 0 ? dynamic_cast<R7QIMemAPI*>(static_cast<IMemAPI*>(out)) : nullptr;
}

} // namespace PageHarness_cpp

using namespace PageHarness_cpp;

// --- OnlineRig --------------------------------------------------------------------------------------------

struct OnlineRig::Parts
{
    // Not owned through a smart pointer: the rig's destructor gives it back with release().
    CAppServer* server = nullptr;
    std::unique_ptr<SimInstrument::Instrument> instrument;
    // Has to outlive the memory API, which is associated with it. It does, because the
    // destructor's body releases the API before the members go.
    std::unique_ptr<PortObject> ports;
    SimInstrumentTest::EditorPort device;
    PagesTestSupport::FakePrefs prefs;
    MainEditorTesting::HostConnection connection;
    R7QIMemAPI* api = nullptr;
    // True only after all the steps of the constructor have succeeded; available() reports it.
    bool made = false;
};

namespace PageHarness_cpp
{

// The one place that holds the rig. It returns a reference so that instance(), discard() and the
// teardown can set the pointer, and reading it never builds a rig.
OnlineRig*& rigSlot()
{
    static OnlineRig* rig = nullptr;
    return rig;
}

// A parameter change the editor sends twice or more while no test runs: something a test left behind keeps
// sending it (a repeating timer, a loop through the instrument). Such a change fails the program, named.
void expectNothingRepeats(OnlineRig& rig)
{
    // Starts from an empty record, so that only what is sent during the next 750 ms counts.
    rig.clearSends();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 750)
    {
        // Events have to keep running here, or a repeating timer in the GUI thread would never
        // fire and go unnoticed.
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    // Changes are grouped by their complete bytes, so the same parameter sent with two different
    // values counts as two changes sent once each.
    std::map<Bytes, int> counts;
    for (const Bytes& change : rig.parameterChanges())
        ++counts[change];
    for (const auto& [change, count] : counts)
    {
        // A single late change is tolerated, as it may be the tail of the last test's work; two
        // equal ones are taken as a repetition.
        if (count < 2)
            continue;
        std::string bytes;
        for (const std::uint8_t byte : change)
            bytes += QString::asprintf(" %02X", byte).toStdString();
        ADD_FAILURE() << "after the last test the editor sent" << bytes << " " << count << " times in 750 ms";
    }
}

// The rig ends after the last test, while the application still exists.
class RigEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // The slot is tested first because available() goes through instance() and would build a
        // rig just to tear it down again.
        if (rigSlot() && OnlineRig::available() && rigSlot()->isOnline())
            expectNothingRepeats(*rigSlot());
        delete rigSlot();
        // Cleared at once, since settle() and instance() read the slot and would otherwise use a
        // deleted rig.
        rigSlot() = nullptr;
        QCoreApplication::processEvents();
    }
};

// Registered during static initialisation, because an environment has to be known before the tests
// are started. GoogleTest owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const rigEnvironment =
    ::testing::AddGlobalTestEnvironment(new RigEnvironment);

} // namespace PageHarness_cpp

// Each early return leaves made false and the rest of the parts empty or half set up, which the
// destructor copes with. A test asks available() before it relies on the rig.
OnlineRig::OnlineRig() : d(std::make_unique<Parts>())
{
    if (!Loopback::active())
        return;
    d->server = CAppServer::Instance();
    SimInstrument::Settings settings;
    // waitOnline() waits for the instrument's first heartbeat, so a short interval keeps the start
    // of a test run short.
    settings.heartbeatInterval = std::chrono::milliseconds(100);
    d->instrument = std::make_unique<SimInstrument::Instrument>(settings);
    if (!d->instrument->plugged())
        return;
    d->ports = std::make_unique<PortObject>(
        MIDIPortAccessor(QStringLiteral("Korvel"), QStringLiteral("Tarnlow Page Kit")));
    // The instrument's Port4 is the second source and the second destination.
    if (!d->device.open(2, 2, d->ports.get()))
        return;
    d->prefs.values.insert(0, 0);
    d->prefs.values.insert(566, 0);
    d->api = makeMemoryApi();
    if (!d->api)
        return;
    // No user is there to answer a dialog during a test, so they are switched off before the ports
    // are associated.
    if (R7QQObject* editor = d->api->editorObject())
        editor->setShowDialogs(false);
    d->connection.hostType = VSTHostType::kStandaloneHost;
    d->api->MAPI_setVSTConnectInterface(&d->connection);
    // Port 0 is the object that sends nothing and port 1 the one that carries the editor's
    // traffic. Both associations have to return 0 for the rig to count as made.
    if (d->api->MAPI_associate(d->ports.get(), &d->prefs, 0, nullptr) != 0 ||
        d->api->MAPI_associate(&d->device, &d->prefs, 1, nullptr) != 0)
        return;
    // The device gets to know the memory API only after both associations have succeeded; the
    // destructor undoes this link first.
    d->device.attach(d->api);
    // Set before the wait, because waitOnline() gives up at once while it is false. The wait's
    // result is not kept: a rig can be available and yet not online.
    d->made = true;
    (void)waitOnline();
}

// The order counts. The device lets go of the memory API before that is released, and the host
// connection is withdrawn because it is a member that dies with the parts. The pending events run
// while the instrument still exists, and the server is given back last.
OnlineRig::~OnlineRig()
{
    d->device.attach(nullptr);
    if (d->api)
    {
        d->api->MAPI_setVSTConnectInterface(nullptr);
        d->api->Release();
    }
    QCoreApplication::processEvents();
    d->instrument.reset();
    if (d->server)
        d->server->release();
}

// Builds the rig on the first call. A rig whose construction failed stays in the slot too, so it
// is not tried again until discard() has emptied it.
OnlineRig& OnlineRig::instance()
{
    OnlineRig*& rig = rigSlot();
    if (!rig)
        rig = new OnlineRig;
    return *rig;
}

// The next call of instance() builds a fresh rig. References to the old one are invalid
// afterwards, and a PageHarness must not be alive, since its window was initialised with the old
// rig's memory API.
void OnlineRig::discard()
{
    OnlineRig*& rig = PageHarness_cpp::rigSlot();
    delete rig;
    rig = nullptr;
    QCoreApplication::processEvents();
}

// Asking this builds the rig if there is none yet.
bool OnlineRig::available()
{
    return instance().d->made;
}

// A pointer here is not proof of a usable rig: it is also set when associating the ports failed.
// available() is the test for that.
R7QIMemAPI* OnlineRig::api() const
{
    return d->api;
}

// Call it only on an available rig; without an active loopback there is no instrument to refer to.
SimInstrument::Instrument& OnlineRig::instrument() const
{
    return *d->instrument;
}

bool OnlineRig::isOnline() const
{
    return d->api && d->api->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) == 2;
}

// The limit applies to each of the two waits separately, so a call can take up to twice the given
// time.
bool OnlineRig::waitOnline(int milliseconds)
{
    if (!d->made)
        return false;
    // The first heartbeat makes the instrument heard (1); the sync that would follow is the sync add-on's
    // business, so the state is taken on to online as the end of a sync does.
    if (!runUntil([this] { return d->api->MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr) >= 1; },
                  milliseconds))
        return false;
    // An editor that is already online is left alone, which makes repeated calls cheap; each new
    // PageHarness makes one.
    if (!isOnline())
        (void)d->api->MAPI_setIndParam(kEditorState, kOnline, 0, 2, 0xFFFFFFFFu, IMemAPI::ePostUpdate);
    return runUntil([this] { return isOnline(); }, milliseconds);
}

bool OnlineRig::waitForOutput(int milliseconds) const
{
    // A rig that was not made has nothing to send, so this reports success at once.
    return !d->made || d->device.waitForOutput(milliseconds);
}

// Waits for the port's writer first, so that a change written just before the call is already in
// the record.
std::vector<Bytes> OnlineRig::parameterChanges() const
{
    std::vector<Bytes> out;
    if (!d->instrument)
        return out;
    (void)waitForOutput();
    // The record holds all sends on the loopback. Only changes addressed to the port the
    // constructor opened as the second destination come from the editor's road.
    for (const Loopback::Send& send : Loopback::sends())
        if (send.destination == d->instrument->destination(4) && isParameterChange(send.bytes))
            out.push_back(send.bytes);
    return out;
}

// Call it before the edit under test: expectWrite() accepts a matching change sent at any time
// since the last clearing.
void OnlineRig::clearSends()
{
    Loopback::clearSends();
}

// --- addresses and forms ----------------------------------------------------------------------------------

Resolved resolve(R7QIMemAPI* api, const QString& address, int part, int element)
{
    // Returned as it is when there is no memory API, no probe or no resolution; callers test it
    // with ok().
    Resolved out;
    if (!api)
        return out;
    // A probe bound as a page's widget is: the memory API resolves "FE" and "FC" for the part and element.
    QObject holder;
    CSimpleNotifier* probe = CSimpleNotifier::Create(*api, &holder, address, -1, nullptr, nullptr, nullptr);
    if (!probe)
        return out;
    (void)api->MAPI_assignServerPartElement(&holder, part, element);
    // The probe knows its numbers only once part and element have been assigned to its holder.
    // They are copied out, so the result does not depend on the probe.
    if (probe->memAPIReady())
    {
        out.element = probe->element;
        out.param = probe->param;
        out.channel = probe->channel;
    }
    return out;
}

namespace PageHarness_cpp
{

// Compares the exact class name. A cast to QFrame would also accept derived classes such as
// QLabel, and their inner widgets would then show up as rows.
bool isContainer(QObject* object)
{
    const QByteArray name = object->metaObject()->className();
    return name == "QFrame" || name == "CBgFrame";
}

// The order of the tests matters: the special widgets come before the general ones. An envelope
// without the extra notifier falls through to the graph branch, and anything without an address
// gives an empty string.
QString addressOf(QObject* object)
{
    // A twin slider shows two parameters, so its row holds both addresses, low first, joined by a
    // semicolon.
    if (auto* twin = qobject_cast<CTwinSlider*>(object))
        return twin->lowAddress() + QLatin1Char(';') + twin->highAddress();
    // An amplitude envelope keeps its last address (the half-damper switch) on a notifier of its own.
    if (auto* envelope = qobject_cast<CEnvelopeEdit*>(object); envelope && envelope->amplitudeKindNotifier())
        return envelope->namedAddressList() + QLatin1Char(';') +
               envelope->amplitudeKindNotifier()->namedAddress();
    if (auto* graph = qobject_cast<CGraphEdit*>(object))
        return graph->namedAddressList();
    if (auto* proxy = dynamic_cast<TMemProxy*>(object))
        return proxy->namedAddress();
    return {};
}

// A CExpress is not a QWidget and has to be asked for its own rectangle.
QRect geometryOf(QObject* object)
{
    if (auto* express = qobject_cast<CExpress*>(object))
        return express->geometry();
    if (object->isWidgetType())
        return static_cast<QWidget*>(object)->geometry();
    return {};
}

struct Found
{
    QObject* object;
    // The name of the container the object was found in; empty for direct children of the page.
    QString parent;
};

// The named widgets and windowless labels below the root in creation order, containers entered.
void collect(QObject* root, const QString& parentName, bool isRoot, std::vector<Found>& out)
{
    // Qt keeps children in creation order, but raising or lowering a widget moves it in this list,
    // so a page that does so changes the order of its rows.
    for (QObject* child : root->children())
    {
        const bool express = qobject_cast<CExpress*>(child) != nullptr;
        if (!express && !child->isWidgetType())
            continue;
        // An unnamed widget is skipped together with its contents: named widgets inside an unnamed
        // frame are not listed.
        if (child->objectName().isEmpty())
            continue;
        out.push_back({child, isRoot ? QString() : parentName});
        // The container is listed before its contents, so the rows read depth first.
        if (child->isWidgetType() && isContainer(child))
            collect(child, child->objectName(), false, out);
    }
}

} // namespace PageHarness_cpp

// An empty list means that the page matches the table. Rows and widgets are paired by position, so
// the table has to follow the order of collect().
QStringList compareWidgetTree(QWidget* page, const std::vector<WidgetRow>& rows)
{
    QStringList differences;
    if (!page)
        return {QStringLiteral("no page")};
    std::vector<Found> found;
    collect(page, page->objectName(), true, found);
    const std::size_t common = std::min(found.size(), rows.size());
    for (std::size_t i = 0; i < common; ++i)
    {
        const WidgetRow& row = rows[i];
        QObject* object = found[i].object;
        const QString at = QStringLiteral("#%1 %2: ").arg(i).arg(QString::fromLatin1(row.name));
        if (object->objectName() != QLatin1String(row.name))
        {
            differences << at + QStringLiteral("found %1").arg(object->objectName());
            // With a different name the other checks would compare unrelated widgets. One missing
            // widget shifts all that follow, so the first difference in the list is the one to
            // look at.
            continue;
        }
        if (QLatin1String(object->metaObject()->className()) != QLatin1String(row.className))
            differences
                << at + QStringLiteral("class %1").arg(QLatin1String(object->metaObject()->className()));
        // A row whose place the form's table leaves open gives only the size (x and y below 0).
        const bool sizeOnly = row.geometry.x() < 0 && row.geometry.y() < 0;
        // A row at (-1, -1) with size 40x20 accepts a 40x20 widget anywhere; a row with only one
        // negative coordinate is still compared in full.
        if (sizeOnly ? geometryOf(object).size() != row.geometry.size() : geometryOf(object) != row.geometry)
        {
            const QRect g = geometryOf(object);
            differences << at + QStringLiteral("geometry %1,%2 %3x%4")
                                    .arg(g.x())
                                    .arg(g.y())
                                    .arg(g.width())
                                    .arg(g.height());
        }
        if (addressOf(object) != row.address)
            differences << at + QStringLiteral("address \"%1\"").arg(addressOf(object));
        if (found[i].parent != QLatin1String(row.parent))
            differences << at + QStringLiteral("parent \"%1\"").arg(found[i].parent);
    }
    // Only one of the two closing loops can find work. With 5 widgets and 7 rows, common is 5 and
    // rows #5 and #6 are reported as missing.
    for (std::size_t i = common; i < found.size(); ++i)
        differences << QStringLiteral("#%1: an extra widget %2").arg(i).arg(found[i].object->objectName());
    for (std::size_t i = common; i < rows.size(); ++i)
        differences << QStringLiteral("#%1: %2 is missing").arg(i).arg(QString::fromLatin1(rows[i].name));
    return differences;
}

// Checks only that each address can be parsed, without binding it to a part or element as
// resolve() does.
QStringList unresolvedAddresses(R7QIMemAPI* api, QWidget* page)
{
    QStringList out;
    if (!api || !page)
        return {QStringLiteral("no memory API or page")};
    std::vector<Found> found;
    collect(page, page->objectName(), true, found);
    for (const Found& entry : found)
    {
        QObject* object = entry.object;
        QStringList addresses;
        // Besides its low and high address a twin slider has the one of its base proxy; all three
        // have to parse if they are set.
        if (auto* twin = qobject_cast<CTwinSlider*>(object))
            addresses << twin->lowAddress() << twin->highAddress() << twin->namedAddress();
        else if (auto* graph = qobject_cast<CGraphEdit*>(object))
        {
            // The addresses are needed one by one here, not as the joined string that addressOf()
            // compares.
            addresses = graph->addressList();
            if (auto* envelope = qobject_cast<CEnvelopeEdit*>(object);
                envelope && envelope->amplitudeKindNotifier())
                addresses << envelope->amplitudeKindNotifier()->namedAddress();
        }
        else if (auto* proxy = dynamic_cast<TMemProxy*>(object))
            addresses << proxy->namedAddress();
        for (const QString& address : addresses)
        {
            if (address.isEmpty())
                continue;
            IMemAPI::TCompleteAddress parsed;
            const int result = api->MAPI_parse(parsed, &address);
            // The array in entries belongs to the caller and is freed whatever the result. The
            // count is a separate member and can still be read afterwards.
            delete[] parsed.entries;
            if (result != 0 || parsed.count < 1)
                out << object->objectName() + QStringLiteral(": ") + address;
        }
    }
    return out;
}

// Checks in two passes: first the product's font families, then the fonts the page's widgets
// really get. Without a page only the first pass runs.
QStringList unmappedFonts(QWidget* page)
{
    QStringList out;
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : NS_Widgets::productFontFamilies())
    {
        // QFont::substitute() returns the family itself when no substitution is set, so a product
        // font that is installed passes as well.
        if (!installed.contains(QFont::substitute(family), Qt::CaseInsensitive))
            out << family + QStringLiteral(" -> ") + QFont::substitute(family);
    }
    if (!page)
        return out;
    QList<QWidget*> widgets = page->findChildren<QWidget*>();
    // findChildren() returns only descendants, so the page itself is added.
    widgets.prepend(page);
    for (QWidget* widget : widgets)
    {
        // QFontInfo tells the font that Qt matched, while widget->font() tells only the one that
        // was asked for; the message shows both.
        const QFontInfo info(widget->font());
        if (!installed.contains(info.family(), Qt::CaseInsensitive))
            out << widget->objectName() + QStringLiteral(": ") + widget->font().family() +
                       QStringLiteral(" -> ") + info.family();
    }
    return out;
}

// --- input ------------------------------------------------------------------------------------------------

Edit Edit::drag(int steps)
{
    Edit e;
    e.kind = Drag;
    e.steps = steps;
    return e;
}

Edit Edit::click(QPoint at)
{
    Edit e;
    e.kind = Click;
    e.at = at;
    return e;
}

Edit Edit::typed(const QString& text)
{
    Edit e;
    e.kind = Text;
    e.text = text;
    return e;
}

// --- PageHarness ------------------------------------------------------------------------------------------

struct PageHarness::Parts
{
    MainEditorTesting::RecordingServices services;
    // Guarded pointers, as the window or a page may be deleted elsewhere during a test. The
    // destructor then deletes a null pointer, which does nothing.
    QPointer<MainEditorIEditorExtensions> window;
    QList<QPointer<CPartEditor>> pages;
};

PageHarness::PageHarness() : d(std::make_unique<Parts>())
{
    // Installed before any window exists, so that the widgets find the substitutions when they are
    // made.
    NS_Widgets::installProductFonts();
    OnlineRig& rig = OnlineRig::instance();
    // Without a rig there is no window: window() gives null, and the other methods check for it.
    if (!OnlineRig::available())
        return;
    (void)rig.waitOnline();
    d->window =
        new MainEditorIEditorExtensions(false, nullptr, &d->services, nullptr, nullptr, Qt::WindowFlags());
    // Set before EX_postInitialize(), so that the services can already name the main widget if the
    // initialisation asks for it.
    d->services.mainWidget = d->window;
    (void)d->window->EX_postInitialize(rig.api());
    // The window has to be visible, as edit() looks for a line edit that isVisible(), which is
    // false below a hidden window.
    d->window->show();
    d->window->screenShift(true, MainEditorIEditorExtensions::AreaEdit);
    // Every test starts in multi mode on both sides, whatever the test before it left.
    setVoiceMode(false);
}

PageHarness::~PageHarness()
{
    // Takes the current page out of the window before it is deleted below.
    if (d->window)
        d->window->edit(nullptr);
    // The pages go before the window: a page takes its info texts off the window.
    for (const QPointer<CPartEditor>& page : d->pages)
        delete page.data();
    delete d->window.data();
    QCoreApplication::processEvents();
}

R7QIMemAPI* PageHarness::api() const
{
    return OnlineRig::instance().api();
}

MainEditorIEditorExtensions* PageHarness::window() const
{
    return d->window;
}

SimInstrument::Instrument& PageHarness::instrument() const
{
    return OnlineRig::instance().instrument();
}

// Takes ownership of the page, so it has to be allocated with new and not deleted while the
// harness still uses it. The page is initialised with the memory API before the window shows it.
void PageHarness::adopt(CPartEditor* page)
{
    if (!page)
        return;
    d->pages.append(page);
    page->initialize(api());
    if (d->window)
        d->window->edit(page);
    settle();
}

void PageHarness::bind(CElementEditor* page, int part, int element)
{
    if (!page)
        return;
    page->setPartElement(part, element);
    settle();
}

// A part page has no element; the argument exists only so that both kinds of page can be bound
// with the same call.
void PageHarness::bind(CPartEditor* page, int part, int /*element*/)
{
    if (!page)
        return;
    page->setPart(part);
    settle();
}

void PageHarness::setVoiceMode(bool voice)
{
    // The instrument first, as when the user switches it on its panel; the editor follows.
    if (OnlineRig::available())
    {
        const unsigned int state = voice ? StmcSrv::StateTyp_GeneralVoice : StmcSrv::StateTyp_GeneralMulti;
        instrument().run(
            [state](CMA::Assistant& core, BDA::BulkDumpAssistant&)
            {
                // A core that is already in the wanted state is not switched again, so repeated
                // calls cause no needless state change.
                if (core.currentState() != state)
                    core.changeState(state, StmcSrv::StateTyp_GeneralMain);
            });
        // The instrument finishes its switch before the editor's mode changes below.
        instrument().settle();
    }
    if (R7QIMemAPI* memory = api())
        memory->MAPI_doModeChange(voice ? Mode::kVoice : Mode::kMulti);
    settle();
}

void PageHarness::setDrumVoice(CPartEditor* page, int part, bool drum)
{
    if (R7QIMemAPI* memory = api())
    {
        const int type = drum ? 1 : 0;
        // The type is written only if it differs, so a part that already has the right kind of
        // voice sends no extra parameter change.
        if (memory->MAPI_getIndParam(kVoiceCommon, kVoiceType, static_cast<short>(part), false, nullptr) !=
            type)
            (void)memory->MAPI_setIndParam(kVoiceCommon, kVoiceType, static_cast<short>(part), type,
                                           memory->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
    }
    // The model's change is worked off first; only then is the page told, so that it switches over
    // on settled data. With a null page only the model changes.
    settle();
    if (page)
        page->setVoiceType(drum);
    settle();
}

namespace PageHarness_cpp
{

// sendEvent() delivers at once, so the event can live on the stack and its effects have run on
// return. button is the one that changed, buttons those held afterwards: a move passes no button
// but still holds the left one.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void sendKey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace PageHarness_cpp

// Returns false when there is no widget or, for text, no visible line edit below it; true says
// only that the events were delivered, not that a value changed.
bool PageHarness::edit(QWidget* widget, const Edit& input)
{
    if (!widget)
        return false;
    const QPoint middle(widget->width() / 2, widget->height() / 2);
    switch (input.kind)
    {
    case Edit::Click:
    {
        // A null point means the middle. QPoint(0, 0) counts as null too, so the top left corner
        // cannot be chosen.
        const QPoint at = input.at.isNull() ? middle : input.at;
        sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        break;
    }
    case Edit::Drag:
    {
        sendMouse(widget, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
        // Screen coordinates grow downwards, so going up means -1. A drag of 5 steps on a widget
        // 40 pixels high goes from y = 20 to y = 15, in five separate moves.
        const int step = input.steps < 0 ? 1 : -1;
        QPoint at = middle;
        for (int i = 0; i < std::abs(input.steps); ++i)
        {
            at.ry() += step;
            sendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        }
        sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        break;
    }
    case Edit::Text:
    {
        // The same sequence Qt delivers for a real double click: the second press arrives as a
        // double-click event.
        sendMouse(widget, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
        sendMouse(widget, QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
        sendMouse(widget, QEvent::MouseButtonDblClick, middle, Qt::LeftButton, Qt::LeftButton);
        sendMouse(widget, QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
        // The double click is expected to open a line edit inside the widget. If several are
        // visible, the last one found is used.
        QLineEdit* box = nullptr;
        for (QLineEdit* candidate : widget->findChildren<QLineEdit*>())
            if (candidate->isVisible())
                box = candidate;
        if (!box)
            return false;
        // Selecting everything and pressing Backspace empties the box, so the typed text replaces
        // the old value and is not added to it.
        box->selectAll();
        sendKey(box, Qt::Key_Backspace, QString());
        for (const QChar c : input.text)
            sendKey(box, 0, QString(c));
        // Return ends the input, as a user would confirm it.
        sendKey(box, Qt::Key_Return, QStringLiteral("\r"));
        break;
    }
    }
    settle();
    return true;
}

// Gives the value as the widgets see it, that is a position where ValueView speaks of positions;
// -1 if the address does not resolve.
int PageHarness::editorValue(const QString& address, int part, int element) const
{
    const Resolved at = resolve(api(), address, part, element);
    if (!at.ok())
        return -1;
    return api()->MAPI_getIndParam(at.element, at.param, at.channel, false, nullptr);
}

int PageHarness::instrumentValue(const QString& address, int part, int element) const
{
    const Resolved at = resolve(api(), address, part, element);
    R7QAssistant* assistant = at.ok() ? api()->MAPI_getR7QAssistant() : nullptr;
    CMA::Assistant* core = assistant ? assistant->coreAssistant() : nullptr;
    if (!core)
        return -1;
    // The leaf comes from the editor's core, so its place is looked up there; only the place is
    // carried over to the instrument.
    const LeafPlace place =
        placeOf(core->getCoreModel(), api()->leafFromAddress(at.element, at.param, at.channel));
    if (place.kind == LeafPlace::None)
        return -1;
    int value = -1;
    // The instrument first works off what has reached it, or the value read could be older than
    // the last change sent.
    instrument().settle();
    instrument().run([&](CMA::Assistant& own, BDA::BulkDumpAssistant&)
                     { (void)accessLeaf(own.getCoreModel(), place, value, false); });
    // Converted to the widgets' view, so that the result can be compared directly with
    // editorValue() and with the value a test wrote.
    return ValueView(api(), at).shown(value);
}

// Takes the value as the widgets see it, without a ValueView, because the memory API does that
// conversion itself. An address that does not resolve writes nothing.
void PageHarness::write(const QString& address, int part, int element, int value)
{
    const Resolved at = resolve(api(), address, part, element);
    if (at.ok())
        (void)api()->MAPI_setIndParam(at.element, at.param, at.channel, value,
                                      api()->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostUpdate);
    settle();
}

::testing::AssertionResult PageHarness::expectWrite(const QString& address, int part, int element, int value)
{
    const Resolved at = resolve(api(), address, part, element);
    if (!at.ok())
        return ::testing::AssertionFailure() << address.toStdString() << " does not resolve";
    // The first of three stages: the editor's model, then the wire, then the instrument. Each has
    // its own message, so a failure tells how far the change came.
    const int editor = api()->MAPI_getIndParam(at.element, at.param, at.channel, false, nullptr);
    if (editor != value)
        return ::testing::AssertionFailure()
               << address.toStdString() << ": the editor's model holds " << editor << ", not " << value;
    // The change leaves on the editor's send road, which may run after the write returned: both ends are
    // waited for.
    const int onTheWire = ValueView(api(), at).stored(value);
    const auto sent = [&]
    {
        // Looks for the value alone, not for the address, among all changes since the last
        // clearSends().
        for (const Bytes& change : OnlineRig::instance().parameterChanges())
            if (changeValue(change) == onTheWire)
                return true;
        return false;
    };
    if (!runUntil(sent, 5000))
        return ::testing::AssertionFailure() << address.toStdString() << ": no parameter change with "
                                             << value << " left for the instrument";
    int held = -1;
    const bool arrived = runUntil(
        [&]
        {
            // Kept outside the lambda so that the failure message can name the value last read.
            held = instrumentValue(address, part, element);
            return held == value;
        },
        5000);
    if (!arrived)
        return ::testing::AssertionFailure()
               << address.toStdString() << ": the instrument holds " << held << ", not " << value;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PageHarness::fromInstrument(const QString& address, int part, int element,
                                                       int value)
{
    const Resolved at = resolve(api(), address, part, element);
    R7QAssistant* assistant = at.ok() ? api()->MAPI_getR7QAssistant() : nullptr;
    CMA::Assistant* core = assistant ? assistant->coreAssistant() : nullptr;
    if (!core)
        return ::testing::AssertionFailure() << address.toStdString() << " does not resolve";
    const LeafPlace place =
        placeOf(core->getCoreModel(), api()->leafFromAddress(at.element, at.param, at.channel));
    if (place.kind == LeafPlace::None)
        return ::testing::AssertionFailure() << address.toStdString() << " lies in no model the kit reaches";
    // A value the instrument already holds would not be sent: it goes there by way of a neighbouring one.
    const ValueView view(api(), at);
    // Read in the instrument's stored form, so it is compared with view.stored(value), not with
    // value.
    int held = -1;
    instrument().run([&](CMA::Assistant& own, BDA::BulkDumpAssistant&)
                     { (void)accessLeaf(own.getCoreModel(), place, held, false); });
    if (held == view.stored(value))
    {
        // The neighbour is chosen among the shown values, so it is a listed one: for value 1 in
        // the list 0, 8, 64 it is 0, and the instrument goes from 8 to 0 and back to 8. For value
        // 0 the neighbour is 1, as nothing lies below.
        int step = view.stored(value > 0 ? value - 1 : value + 1);
        instrument().panel([&](CMA::Assistant& own)
                           { (void)accessLeaf(own.getCoreModel(), place, step, true); });
    }
    int written = view.stored(value);
    instrument().panel([&](CMA::Assistant& own)
                       { (void)accessLeaf(own.getCoreModel(), place, written, true); });
    instrument().settle();
    // The editor shows the change only after its message has come in and been handled by the event
    // loop, so the memory API is polled for the value for up to 10 s.
    const bool arrived = runUntil(
        [&] { return api()->MAPI_getIndParam(at.element, at.param, at.channel, false, nullptr) == value; },
        10000);
    settle();
    if (!arrived)
        return ::testing::AssertionFailure()
               << address.toStdString() << ": the editor holds "
               << api()->MAPI_getIndParam(at.element, at.param, at.channel, false, nullptr) << ", not "
               << value;
    return ::testing::AssertionSuccess();
}

// Returns the path of the picture, or an empty string if there is no widget or the folder or file
// could not be written. An existing picture of the same name is overwritten.
QString PageHarness::render(QWidget* widget, const QString& name)
{
    if (!widget)
        return {};
    settle();
    QWidget* shown = widget;
    // A widget inside the window is shown with the whole window around it; one outside is taken
    // alone.
    if (d->window && d->window->isAncestorOf(widget))
        shown = d->window;
    const QString folder = QStringLiteral(MAINEDITOR_SNAPSHOT_DIR);
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const QImage image = shown->grab().toImage();
    return image.save(path) ? path : QString();
}

// Reads the slot directly, as going through instance() would build a rig merely to wait for it.
void PageHarness::settle()
{
    // What the editor writes leaves through its port's writer: settled once it has left, also what the
    // events run here wrote.
    OnlineRig* rig = rigSlot();
    if (rig)
        (void)rig->waitForOutput();
    // Handling one event can post others, so a few rounds let such chains run out. The number is
    // fixed, so a timer that keeps firing cannot hold this up for ever.
    for (int i = 0; i < 3; ++i)
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (rig)
        (void)rig->waitForOutput();
}

} // namespace PageKit
