/*
 * Loads, stores and initializes masters, which consist of a common record and a list of zones.
 * Loading goes from the stored content through a block into the live master model, and storing
 * takes the reverse path in the same order of common, zone count and zones. The load and
 * initialize jobs remember the old mode before they touch the common record, and let the new mode
 * take effect once the model is filled. Both keep the master-reflect status raised during that
 * work, so its calls must stay paired on every path.
 */
#include "jobs/MasterJobs.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "JobLeaves.h"
#include "cma/AdditionalModel.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/CoreModel.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"

namespace CMA
{

namespace master_jobs
{

using JobLeaf::StoredZoneSum;

// Lies outside the values 0, 1 and 3 that generalMode returns for a known state, so it cannot be
// mistaken for one of them.
constexpr unsigned char noGeneralMode = 255;

// The general mode underneath the master, as "Mode Change" would name it.
unsigned char generalMode(const JobTools& tools)
{
    // The first state that holds decides. The values follow the mode cell and not a running count:
    // voice gives 0, performance 1 and multi 3, so 2 is never returned.
    if (tools.isStateVoice())
        return 0;
    if (tools.isStatePerformance())
        return 1;
    if (tools.isStateMulti())
        return 3;
    return noGeneralMode;
}

// A master without zones gives null, because zoneNode(0) would then ask for a node that does not
// exist.
ModelSrv::ModelPart* firstZone(MasterParameterModel& master)
{
    return master.getZoneSum() > 0 ? &master.zoneNode(0) : nullptr;
}

// Reads the u8 cells behind the operation byte; false when one is missing.
template <std::size_t N> bool readCells(EvtSrv::MemoryHolder& argument, std::uint8_t (&cells)[N])
{
    // The cells are filled in the order of the argument bytes. On a short argument the earlier
    // cells are already overwritten, so callers must drop the whole array when false comes back.
    for (std::uint8_t& cell : cells)
    {
        if (!argument.readU8(cell))
            return false;
    }
    return true;
}

// One row of the four-zone layout.
struct ZoneRow
{
    unsigned char channel;
    unsigned char low;
    unsigned char high;
};
// The rows cover notes 0 to 127 without gap or overlap: each low is the previous high plus one, as
// in 35 and 36, 59 and 60, 83 and 84. Keep that when changing a limit.
constexpr ZoneRow fourZones[StoredZoneSum] = {{0, 0, 35}, {1, 36, 59}, {2, 60, 83}, {3, 84, 127}};

} // namespace master_jobs
using CMA::JobLeaf::AddCurrentNumber;
using CMA::JobLeaf::AddProgramNumber;
using CMA::JobLeaf::MidiSwitch;
using CMA::JobLeaf::ModeChange;
using CMA::JobLeaf::NoteLimitHigh;
using CMA::JobLeaf::NoteLimitLow;
using CMA::JobLeaf::StoredZoneSum;
using CMA::JobLeaf::takeEffect;
using CMA::JobLeaf::TgSwitch;
using CMA::JobLeaf::TransmitChannel;
using CMA::JobLeaf::ZoneOnOff;
using master_jobs::firstZone;
using master_jobs::fourZones;
using master_jobs::generalMode;
using master_jobs::readCells;

// --- MasterReflect ---

MasterReflect::MasterReflect(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
MasterReflect::~MasterReflect() = default;

// Refuses outside the master state before looking at the argument, then takes one byte as the
// number of the master to load.
unsigned int MasterReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (!isStateMaster())
        return JOB::Result_CurrentStateError;
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t number = 0;
    if (!argument->readU8(number))
        return JOB::Result_ArgumentError;
    return reflectMasterContents(number);
}

// Passes the live common node and first zone along with the request, plus a function that can
// produce a block from a freshly initialized temporary master.
unsigned int MasterReflect::getMasterData(unsigned int number, ContSrv::Data& into, bool create)
{
    MasterParameterModel* master = getMstModel();
    if (master == nullptr)
        return JOB::Result_UnknownError;
    return Block::getListData(
        *jobTools, ContSrv::ContType_Master, number, into, create, master->common, firstZone(*master),
        [this](ContSrv::Data& block)
        {
            // The temporary model belongs to this function. It has to live until serialization is
            // done and is destroyed before the result is returned, whatever that result is.
            TemporaryCoreModel* initial = jobTools->createTemporaryModel();
            (void)jobTools->initTemporaryMasterModel(initial);
            const unsigned int result = jobTools->serializeMasterDataFromTemporaryModel(initial, &block);
            jobTools->destroyTemporaryModel(initial);
            return result;
        });
}

unsigned int MasterReflect::reflectMasterFile(unsigned int number)
{
    return Block::readContent(*jobTools, ContSrv::ContType_Master, number,
                              [this](ContSrv::Data& data) { return recallMasterData(&data); });
}

// The block is first split into items and then applied. A block that cannot be split returns
// Result_OpenContentsError while the live master is still unchanged.
unsigned int MasterReflect::recallMasterData(ContSrv::Data* data)
{
    MasterParameterModel* master = getMstModel();
    if (data == nullptr || master == nullptr)
        return JOB::Result_UnknownError;
    std::vector<Record::Item> items;
    if (!Block::collectList(*data, master->common, firstZone(*master), items))
        return JOB::Result_OpenContentsError;
    // Items carry their own position and size, so they are applied one after another. A zone whose
    // repetition reaches getZoneSum is skipped: in a model with 4 zones, repetitions 0 to 3 are
    // applied and a fifth is dropped without an error.
    for (const Record::Item& item : items)
    {
        if (item.step == Record::Step::Record)
        {
            // The stored mode and program are taken as they are; they take effect afterwards, once.
            master->common.spec8.enableInitAtChangeType(false);
            jobTools->enableMasterProgramChangeFromParamUpdate(false);
            Record::apply(*data, item.image, item.value, master->common);
            jobTools->enableMasterProgramChangeFromParamUpdate(true);
            master->common.spec8.enableInitAtChangeType(true);
        }
        else if (item.step == Record::Step::Repeated && item.repetition < master->getZoneSum())
        {
            Record::apply(*data, item.image, item.value,
                          master->zoneNode(static_cast<unsigned short>(item.repetition)));
        }
    }
    (void)master->flush(0);
    return JOB::Result_Success;
}

// Loads a master and puts it into effect. The status, the mode change and the cleared edit flag
// are handled on success and failure alike; just the content of the model differs.
unsigned int MasterReflect::reflectMasterContents(unsigned int number)
{
    MasterParameterModel* master = getMstModel();
    if (master == nullptr)
        return JOB::Result_UnknownError;
    jobTools->changeStatusReflectMasterExecut(true);
    // The old mode must be read before the load, which overwrites this cell.
    unsigned char old = Record::get(master->common.param8, ModeChange);
    // On the first load by this object the cell is not used; the running state tells the mode
    // instead. In the performance state, for example, old becomes 1 whatever the cell holds.
    if (firstReflect_)
        old = generalMode(*jobTools);
    firstReflect_ = false;

    const unsigned int result = reflectMasterFile(number);
    // A load that fails leaves an initialized master and not a half-filled one. The error is still
    // returned at the end.
    if (result != JOB::Result_Success)
        master->initialize(true);
    // Has to come after the model is filled, because it is given the new master together with the
    // mode that was there before.
    takeEffect(*master, old);

    jobTools->clearEditFlagToMaster();
    jobTools->changeStatusReflectMasterExecut(false);
    (void)jobTools->sendSysExGeneralOperateChangeMaster();
    return result;
}

// --- JobMasterStore ---

JobMasterStore::JobMasterStore(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
JobMasterStore::~JobMasterStore() = default;

// Expects two bytes: the number to store to, and a flag that, when not zero, also selects the
// stored master.
unsigned int JobMasterStore::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (!isStateMaster())
        return JOB::Result_CurrentStateError;
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t cells[2] = {};
    if (!readCells(*argument, cells))
        return JOB::Result_ArgumentError;
    const unsigned char number = cells[0];
    const bool select = cells[1] != 0;

    const unsigned int result = storeMasterContents(number);
    // A failed store leaves the master edited and the current master where it was.
    if (result != JOB::Result_Success)
        return result;
    jobTools->clearEditFlagToMaster();
    if (AdditionalParameterModel* additional = getAddModel())
    {
        // The current number follows every successful store, while the program number is written
        // just for a selecting one. Storing to 5 with the flag at 0 therefore sets the current
        // number to 5 and leaves the program number alone.
        Record::set(additional->master.param8, AddCurrentNumber, number, true);
        if (select)
            Record::set(additional->master.param8, AddProgramNumber, number, true);
    }
    return result;
}

// Goes through a local block, so the live master is read and never altered by a store.
unsigned int JobMasterStore::storeMasterFile(unsigned int number)
{
    if (getMstModel() == nullptr)
        return JOB::Result_UnknownError;
    Block::Local local;
    escapeMasterData(&local.data);
    return jobTools->storeBlock(ContSrv::ContType_Master, number, local.data);
}

void JobMasterStore::escapeMasterData(ContSrv::Data* data)
{
    MasterParameterModel* master = getMstModel();
    if (data == nullptr || master == nullptr)
        return;
    // The same clamped number is written as the count and used for the loop. They must agree, or a
    // reader would expect more or fewer zone records than follow.
    const unsigned short zones = std::min(StoredZoneSum, master->getZoneSum());
    unsigned int length = 0;
    (void)Record::write(*data, master->common, length);
    (void)Record::writeCount(*data, zones);
    for (unsigned short z = 0; z < zones; ++z)
        (void)Record::write(*data, master->zoneNode(z), length);
}

// The content name is set just after a successful store, so a failure does not rename what is
// already there.
unsigned int JobMasterStore::storeMasterContents(unsigned int number)
{
    const unsigned int result = storeMasterFile(number);
    if (result == JOB::Result_Success)
        (void)jobTools->setMasterContentName(number, nullptr);
    return result;
}

// --- JobMasterInit ---

JobMasterInit::JobMasterInit(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
JobMasterInit::~JobMasterInit() = default;

// Unlike the other two jobs this one does not ask for the master state. Its seven bytes are three
// flags (all, common, zones), the layout, and three values whose use depends on the layout.
unsigned int JobMasterInit::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t cells[7] = {};
    if (!readCells(*argument, cells))
        return JOB::Result_ArgumentError;
    const unsigned int result =
        initialize(cells[0] != 0, cells[1] != 0, cells[2] != 0, cells[3], cells[4], cells[5], cells[6]);
    jobTools->setEditFlagToMaster();
    return result;
}

// With all set, common and zones are reset and the layout is ignored. With zones alone, the zones
// are reset and then arranged by layout, where e and f are transmit channels and g is the split
// note of layout 0.
unsigned int JobMasterInit::initialize(bool all, bool common, bool zones, unsigned char layout,
                                       unsigned char e, unsigned char f, unsigned char g)
{
    MasterParameterModel* master = getMstModel();
    if (master == nullptr)
        return JOB::Result_UnknownError;
    jobTools->suspendOutputMidi(GroupId_Transition);
    jobTools->changeStatusReflectMasterExecut(true);
    // Read ahead of the reset of the common node, which would replace the mode.
    const unsigned char old = Record::get(master->common.param8, ModeChange);

    if (all || common)
    {
        // The program-change reaction is off while the common cells are reset and back on directly
        // afterwards.
        jobTools->enableMasterProgramChangeFromParamUpdate(false);
        master->common.initialize(true);
        jobTools->enableMasterProgramChangeFromParamUpdate(true);
    }
    const unsigned short zoneSum = std::min(StoredZoneSum, master->getZoneSum());
    if (all || zones)
    {
        for (unsigned short z = 0; z < zoneSum; ++z)
            master->zoneNode(z).initialize(true);
    }
    // The layout is written over freshly reset zones. Cells it does not name, such as the switches
    // of zone 0 in layout 0, keep their reset values.
    if (zones && !all)
    {
        Record::set(master->common.param8, ZoneOnOff, static_cast<unsigned char>(1), false);
        auto set = [&](unsigned short zone, unsigned short leaf, unsigned char value)
        {
            // Zones the model does not have are ignored, so the layouts below can name zones
            // freely without checking the count themselves.
            if (zone < zoneSum)
                Record::set(master->zoneNode(zone).param8, leaf, value, false);
        };
        // Layout 0 splits the keyboard at g, with zone 0 below on channel f and zone 1 from g
        // upward on channel e. With g at 60, zone 0 ends at 59 and zone 1 starts at 60. With g at
        // 0 the upper limit stays 0, because g - 1 would become 255 in an unsigned char. Layouts
        // other than 0 and 1 set two channels but no note limits.
        if (layout == 0)
        {
            set(0, TransmitChannel, f);
            set(0, NoteLimitHigh, g > 0 ? static_cast<unsigned char>(g - 1) : 0);
            set(1, TransmitChannel, e);
            set(1, MidiSwitch, 1);
            set(1, TgSwitch, 1);
            set(1, NoteLimitLow, g);
        }
        else if (layout == 1)
        {
            for (unsigned short zone = 0; zone < StoredZoneSum; ++zone)
            {
                set(zone, TransmitChannel, fourZones[zone].channel);
                set(zone, MidiSwitch, 1);
                set(zone, TgSwitch, 1);
                set(zone, NoteLimitLow, fourZones[zone].low);
                set(zone, NoteLimitHigh, fourZones[zone].high);
            }
        }
        else
        {
            set(0, TransmitChannel, e);
            set(1, TransmitChannel, f);
            set(1, MidiSwitch, 1);
            set(1, TgSwitch, 1);
        }
    }
    // Resetting zones alone leaves the mode cell as it was, so there is no mode change to carry
    // out.
    if (all || common)
        takeEffect(*master, old);

    // Closes in the reverse order of the opening: the status goes down while MIDI output is still
    // suspended.
    jobTools->changeStatusReflectMasterExecut(false);
    jobTools->resumeOutputMidi();
    return JOB::Result_Success;
}

} // namespace CMA
