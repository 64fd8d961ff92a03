/*
 * Keeps a queue of bulk block addresses and works it off one step at a time, in either direction.
 * The makeAddressList overloads append entries, then repeated calls of sendNextBulk or
 * requestNextBulk take them from the front until one returns false. Sending passes a dump request
 * to the engine as if the instrument had asked for the block, while requesting writes the same
 * kind of message out through the bridge. Both share takeFront, which announces changes of bulk
 * type, and getPercent compares the weight left in the queue with the total taken when entries
 * were last added.
 */
#include "devicelink/BulkAssistant.h"

#include "assistant/Assistant.h"
#include "devicelink/SendBridges.h"
#include "message/EventTypes.h"
#include "modelservice/ModelServiceIMemAPI.h"
#include "r7q/BridgeToIMemAPI.h"

using R7QEditorMidi::Address;
using R7QEditorMidi::AddressHasBulktype;
using R7QEditorMidi::CBulkDump;
using R7QEditorMidi::CBulkDumpRequest;
using R7QEditorMidi::CParameterRequest;
using R7QEditorMidi::kDrumVoiceGMAdrs;
using R7QEditorMidi::kDrumVoicePresetAdrs;
using R7QEditorMidi::kDrumVoiceUserAdrs;
using R7QEditorMidi::kMicroTuningNameTable1Adrs;
using R7QEditorMidi::kMicroTuningTable1Adrs;
using R7QEditorMidi::kNormalVoiceGMAdrs;
using R7QEditorMidi::kQuickSetupTable1Adrs;
using R7QEditorMidi::kQuickSetupTable2Adrs;
using R7QEditorMidi::kQuickSetupTable3Adrs;
using R7QEditorMidi::kStoreToFlashAdrs;
using R7QEditorMidi::kSystemAudioInputADAdrs;
using R7QEditorMidi::kSystemInsertionAAdrs;
using R7QEditorMidi::kSystemInsertionBAdrs;
using R7QEditorMidi::kSystemMasterEffectAdrs;
using R7QEditorMidi::kSystemMasterEQAdrs;
using R7QEditorMidi::kUserMultiNameAdrs;

namespace bulk_assistant
{

// The weights of the progress: a part block of the multi, anything else.
constexpr int kPartBlockWeight = 1;
// A multi shows the effect: its first block counts 10, the sixteen part blocks 16 together and the
// sixteen blocks at 0x0C 0x31 160, which makes 186 before the closing store entry.
constexpr int kBlockWeight = 10;

// The port the engine's messages are meant for: the instrument's.
constexpr BDA::DevicePortNum kDevicePort = 0;

// The low byte is left out of the test, so all sixteen part blocks that kMultiBulk queues match.
bool isPartBlock(const Address& address)
{
    return address.high == 0x0E && address.mid == 0x30;
}

// Appends count entries from base with the low (or mid) byte counting up from first.
void appendRange(std::deque<AddressHasBulktype>& queue, unsigned char high, unsigned char mid,
                 unsigned char first, int count, Bulk::BulkType type)
{
    // The low byte does the counting: 128 entries from 0x00 end at 0x7F.
    for (int i = 0; i < count; ++i)
        queue.emplace_back(high, mid, static_cast<unsigned char>(first + i), type);
}

} // namespace bulk_assistant

using bulk_assistant::appendRange;
using bulk_assistant::isPartBlock;
using bulk_assistant::kBlockWeight;
using bulk_assistant::kDevicePort;
using bulk_assistant::kPartBlockWeight;

const AddressHasBulktype CR7QBulkAssistant::kHasBulkTypeMultiDataAdrs(0x0E, 0x5F, 0x00, Bulk::kMultiBulk);
const AddressHasBulktype CR7QBulkAssistant::kHasBulkTypeVoiceNormalDataAdrs(0x0E, 0x0F, 0x00,
                                                                            Bulk::kCurrentVoiceBulk);
const AddressHasBulktype CR7QBulkAssistant::kHasBulkTypeVoiceDrumDataAdrs(0x0E, 0x2F, 0x00,
                                                                          Bulk::kCurrentVoiceBulk);
// This entry holds the store address and closes a list. sendNextBulk turns it into a store
// message, and requestNextBulk skips it.
const AddressHasBulktype CR7QBulkAssistant::kHasBulkTypeDrumVoiceDataAdrs(kStoreToFlashAdrs, Bulk::kNoBulk);

CR7QBulkAssistant::CR7QBulkAssistant(CMA::Assistant* core, EvtSrv::EventPortManager* manager,
                                     ModelServiceIMemAPI* api)
    : m_core(core), m_memApi(std::make_unique<CBridgeToIMemAPI>(api))
{
    // Without a core there is neither engine nor bridge. Lists can still be built and weighed, but
    // sending, requesting and receiving return false.
    if (m_core != nullptr)
    {
        BDA::JobReceiverList jobReceivers;
        for (unsigned int type :
             {CMA::EvtTyp_ReflectOfVoice, CMA::EvtTyp_ReflectOfMulti, CMA::EvtTyp_ReflectOfSystem,
              CMA::EvtTyp_StoreOfVoice, CMA::EvtTyp_StoreOfMix, CMA::EvtTyp_StoreOfMixVoice})
            (void)m_core->getJobReceiver(type, jobReceivers);
        m_engine =
            std::make_unique<BDA::BulkDumpAssistant>(manager, &jobReceivers, &m_core->getBulkReceiver(),
                                                     m_core->getJobTools(), m_core->getWork(), false);
        m_bridge = std::make_unique<CEditorSendBulk>(*m_engine, api);
    }
}

CR7QBulkAssistant::~CR7QBulkAssistant()
{
    m_memApi.reset();
    // The bridge was built on *m_engine, so it has to go before the engine.
    m_bridge.reset();
    m_engine.reset();
    m_queue.clear();
}

int CR7QBulkAssistant::weight(const AddressHasBulktype& entry)
{
    return isPartBlock(entry.getAddress()) ? kPartBlockWeight : kBlockWeight;
}

void CR7QBulkAssistant::recomputeWeight()
{
    // Only what is still queued counts. Adding entries halfway through a run therefore makes a new
    // total, and the percentage starts again from 0.
    m_totalWeight = 0;
    for (const AddressHasBulktype& entry : m_queue)
        m_totalWeight += weight(entry);
}

bool CR7QBulkAssistant::currentVoiceIsDrum() const
{
    // A missing core or voice counts as a normal voice.
    if (m_core == nullptr)
        return false;
    CMA::VoiceParameterModel* voice = m_core->getCoreModel().voice(0);
    return voice != nullptr && voice->voiceType() == 1;
}

bool CR7QBulkAssistant::makeAddressList(Bulk::BulkType type)
{
    // The entries are collected apart from m_queue, so an unknown type returns false with the
    // queue untouched. A known type is appended behind what is already waiting.
    std::deque<AddressHasBulktype> list;
    // The cases that must not end with a store message clear this flag.
    bool storeToFlash = true;
    switch (type)
    {
    case Bulk::kMultiBulk:
        // With the store entry this makes 34 entries: 1 + 16 + 16 + 1.
        list.push_back(kHasBulkTypeMultiDataAdrs);
        appendRange(list, 0x0E, 0x30, 0x00, 16, type);
        appendRange(list, 0x0C, 0x31, 0x00, 16, type);
        break;
    case Bulk::kQuickSetupBulk:
        for (const Address& a : {kQuickSetupTable1Adrs, kQuickSetupTable2Adrs, kQuickSetupTable3Adrs})
            list.emplace_back(a, type);
        storeToFlash = false;
        break;
    case Bulk::kSystemBulk:
        for (const Address& a : {kSystemInsertionAAdrs, kSystemInsertionBAdrs, kSystemMasterEQAdrs,
                                 kSystemMasterEffectAdrs, kSystemAudioInputADAdrs})
            list.emplace_back(a, type);
        break;
    case Bulk::kMicroTuningBulk:
        // The tables differ in the mid byte, not the low one, which is why appendRange is not used
        // here.
        for (unsigned char table = 0; table < 8; ++table)
            list.emplace_back(0x00, static_cast<unsigned char>(kMicroTuningTable1Adrs.mid + table), 0x00,
                              type);
        for (unsigned char table = 0; table < 8; ++table)
            list.emplace_back(0x00, static_cast<unsigned char>(kMicroTuningNameTable1Adrs.mid + table), 0x00,
                              type);
        break;
    case Bulk::kCurrentVoiceBulk:
        // The voice type is read when the list is built, not when the entry is sent. A switch
        // between normal and drum in between leaves the old address in the queue.
        list.push_back(currentVoiceIsDrum() ? kHasBulkTypeVoiceDrumDataAdrs
                                            : kHasBulkTypeVoiceNormalDataAdrs);
        break;
    case Bulk::kUserNormal1Bulk:
    case Bulk::kUserNormal2Bulk:
    case Bulk::kUserNormal3Bulk:
    case Bulk::kUserNormal4Bulk:
    {
        // This relies on the four bulk types being consecutive, just as the banks are. The third
        // one gives 0x0A + 2 = 0x0C, and the same byte then selects the bank's block under 0x71.
        const auto bank = static_cast<unsigned char>(0x0A + (type - Bulk::kUserNormal1Bulk));
        appendRange(list, 0x0C, bank, 0x00, 128, type);
        list.emplace_back(0x71, bank, 0x00, type);
        break;
    }
    case Bulk::kUserDrumBulk:
        appendRange(list, 0x0C, 0x28, 0x00, 32, type);
        list.emplace_back(kDrumVoiceUserAdrs, type);
        break;
    case Bulk::kPresetFavoriteBulk:
        for (unsigned char bank = 0; bank < 8; ++bank)
            list.emplace_back(0x71, bank, 0x00, type);
        for (const Address& a : {kNormalVoiceGMAdrs, kDrumVoiceGMAdrs, kDrumVoicePresetAdrs})
            list.emplace_back(a, type);
        break;
    case Bulk::kAllFavoriteBulk:
        // Each entry carries the type of its own bank instead of kAllFavoriteBulk, so takeFront
        // sees the type change from bank to bank.
        for (unsigned char bank = 0; bank < 8; ++bank)
            list.emplace_back(0x71, bank, 0x00, Bulk::kPresetFavoriteBulk);
        // The bank byte is mapped back to its type: 0x0B gives kUserNormal1Bulk + 1.
        for (unsigned char bank = 0x0A; bank <= 0x0D; ++bank)
            list.emplace_back(0x71, bank, 0x00,
                              static_cast<Bulk::BulkType>(Bulk::kUserNormal1Bulk + bank - 0x0A));
        for (const Address& a : {kNormalVoiceGMAdrs, kDrumVoiceGMAdrs, kDrumVoicePresetAdrs})
            list.emplace_back(a, Bulk::kPresetFavoriteBulk);
        list.emplace_back(kDrumVoiceUserAdrs, Bulk::kUserDrumBulk);
        storeToFlash = false;
        break;
    case Bulk::kUserArpNameBulk:
        appendRange(list, 0x70, 0x10, 0x00, 16, type);
        storeToFlash = false;
        break;
    case Bulk::kUserMultiNameBulk:
        list.emplace_back(kUserMultiNameAdrs, type);
        storeToFlash = false;
        break;
    default:
        return false;
    }
    if (storeToFlash)
        list.push_back(kHasBulkTypeDrumVoiceDataAdrs);
    m_queue.insert(m_queue.end(), list.begin(), list.end());
    recomputeWeight();
    return true;
}

bool CR7QBulkAssistant::makeAddressList(VoiceBank::Bank bank, int voice)
{
    unsigned char mid = 0;
    Bulk::BulkType type = Bulk::kNoBulk;
    switch (bank)
    {
    case VoiceBank::kNormalUser1:
    case VoiceBank::kNormalUser2:
    case VoiceBank::kNormalUser3:
    case VoiceBank::kNormalUser4:
        // Bank and bulk type advance together: kNormalUser1 gives 0x0A with kUserNormal1Bulk, the
        // bank after it 0x0B with the next type.
        mid = static_cast<unsigned char>(0x0A + (bank - VoiceBank::kNormalUser1));
        type = static_cast<Bulk::BulkType>(Bulk::kUserNormal1Bulk + (bank - VoiceBank::kNormalUser1));
        break;
    case VoiceBank::kDrumUser:
        mid = 0x28;
        type = Bulk::kUserDrumBulk;
        break;
    case VoiceBank::kMixing:
        mid = 0x31;
        type = Bulk::kMixVoiceBulk;
        break;
    default:
        return false;
    }
    m_queue.emplace_back(0x0C, mid, static_cast<unsigned char>(voice & 0xFF), type);
    // An earlier store entry is removed before a new one goes to the end. Three calls for three
    // voices thus leave three blocks and a single store, which comes after all of them.
    std::erase(m_queue, kHasBulkTypeDrumVoiceDataAdrs);
    m_queue.push_back(kHasBulkTypeDrumVoiceDataAdrs);
    recomputeWeight();
    return true;
}

void CR7QBulkAssistant::clearAddressList()
{
    m_queue.clear();
    m_totalWeight = 0;
    // An emptied list counts as receiving until sendNextBulk clears the flag.
    m_receive = true;
}

Address CR7QBulkAssistant::takeFront()
{
    // The queue must not be empty, which both callers check first. The entry is copied because
    // pop_front destroys the original.
    const AddressHasBulktype entry = m_queue.front();
    m_queue.pop_front();
    // Only a change of type is announced, so the 128 voices of a bank cause one signal. The
    // current type is updated even when the new one is not announced.
    if (entry.type != m_currentType)
    {
        m_currentType = entry.type;
        const bool announced = (entry.type >= Bulk::kMultiBulk && entry.type <= Bulk::kPresetFavoriteBulk) ||
                               entry.type == Bulk::kUserArpNameBulk || entry.type == Bulk::kUserMultiNameBulk;
        if (announced)
            m_memApi->emitBulkTypeChange(entry.type);
    }
    return entry.getAddress();
}

bool CR7QBulkAssistant::sendNextBulk()
{
    // Resetting the type makes the next run announce its first type again, even if it is the same.
    // A caller cannot tell this false from that of a failed send.
    if (m_queue.empty())
    {
        m_currentType = Bulk::kNoBulk;
        return false;
    }
    m_receive = false;
    const Address address = takeFront();
    if (address == kStoreToFlashAdrs)
        return sendStoreToFlash();
    if (m_engine == nullptr)
        return false;
    // The request is never sent out: it goes into the engine as if it had come in on the
    // instrument's port. Code_BulkRequest means the engine recognised it as a dump request.
    CBulkDumpRequest request;
    request.initialize();
    request.setAddress(address);
    request.setDeviceNumber(m_deviceNumber);
    return m_engine->receiveBulkDump(request.getMessage(), static_cast<std::uint32_t>(request.size()),
                                     kDevicePort) == BDA::BulkDumpAssistant::Code_BulkRequest;
}

bool CR7QBulkAssistant::writeRequest(const Address& address)
{
    CBulkDumpRequest request;
    request.initialize();
    request.setAddress(address);
    request.setDeviceNumber(m_deviceNumber);
    return m_bridge != nullptr && m_bridge->writeMIDI(request.getMessage(), request.size());
}

bool CR7QBulkAssistant::requestNextBulk()
{
    if (m_queue.empty())
    {
        m_currentType = Bulk::kNoBulk;
        return false;
    }
    m_receive = true;
    // Part blocks are requested in one burst, together with the first other block after them. For
    // a multi the first call asks for the block at 0x0E 0x5F alone, the second for all sixteen
    // part blocks plus the first one at 0x0C 0x31. Only the last write of a burst decides the
    // result.
    while (!m_queue.empty())
    {
        const Address address = takeFront();
        if (address == kStoreToFlashAdrs)
            continue;
        const bool written = writeRequest(address);
        if (!isPartBlock(address))
            return written;
    }
    // Reached when nothing but store entries or part blocks was left, for example on the call
    // after the last real block.
    m_currentType = Bulk::kNoBulk;
    return false;
}

int CR7QBulkAssistant::getRemainingWeight() const
{
    int remaining = 0;
    for (const AddressHasBulktype& entry : m_queue)
        remaining += weight(entry);
    return remaining;
}

int CR7QBulkAssistant::getPercent() const
{
    // Nothing has been queued since the last clear, and the division below would be by zero.
    if (m_totalWeight == 0)
        return 0;
    if (m_queue.empty())
        return 100;
    // With three entries of weight 10 and one taken, this is (30 - 20) * 100 / 30 = 33.
    const int percent = (m_totalWeight - getRemainingWeight()) * 100 / m_totalWeight;
    // 100 is kept for the empty queue. The queue is empty as soon as its last entry is taken, so
    // 100 does not yet mean that the last block has arrived.
    return percent == 100 ? 99 : percent;
}

bool CR7QBulkAssistant::receiveBulk(const unsigned char* bytes, int length)
{
    // The message is checked first, so that a dump request coming in is turned away here and not
    // answered by the engine. True only says that the message was a bulk dump, since the engine's
    // own result is dropped.
    if (m_engine == nullptr || bytes == nullptr || length <= 0 ||
        m_engine->checkBulkDumpMessage(bytes, static_cast<std::uint32_t>(length)) !=
            BDA::BulkDumpAssistant::Code_BulkDump)
        return false;
    (void)m_engine->receiveBulkDump(bytes, static_cast<std::uint32_t>(length), kDevicePort);
    return true;
}

bool CR7QBulkAssistant::sendStoreToFlash()
{
    CBulkDump store;
    store.initialize();
    store.setAddress(kStoreToFlashAdrs);
    store.setDeviceNumber(m_deviceNumber);
    // The checksum comes last, once the address it has to cover is in place.
    store.updateCheckSum();
    return m_bridge != nullptr && m_bridge->writeMIDI(store.getMessage(), store.size());
}

bool CR7QBulkAssistant::sendParameterChange(const Address& address)
{
    if (m_core == nullptr)
        return false;
    CParameterRequest request;
    request.initialize();
    request.setAddress(address);
    request.setDeviceNumber(m_deviceNumber);
    // The request goes into the program's own core, while sendParameterRequest writes the same
    // message out through the bridge.
    return m_core->receiveSystemExclusive(static_cast<unsigned int>(request.size()), request.getMessage(), 7,
                                          255) == ModelSrv::ModelRes_Success;
}

bool CR7QBulkAssistant::sendParameterRequest(const Address& address)
{
    CParameterRequest request;
    request.initialize();
    request.setAddress(address);
    request.setDeviceNumber(m_deviceNumber);
    return m_bridge != nullptr && m_bridge->writeMIDI(request.getMessage(), request.size());
}
