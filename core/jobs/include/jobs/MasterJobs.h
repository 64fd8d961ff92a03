#pragma once
// The master jobs: recalling a stored master, storing the live one, and initialising it whole or with a
// ready zone layout.

#include "cma/cma_export.h"
#include "message/EventTypes.h"
#include "message/JobReceiver.h"

namespace ContSrv
{
class Data;
}

namespace CMA
{

// MasterReflect: argument u8 master number; master mode only (else JOB::Result_CurrentStateError). Loads the
// stored master into the live master model and makes its mode or program take effect: "Mode Change" is
// forced when the load changed it, otherwise "Program Number" is forced to itself, so that the master's
// program-change reaction always runs once. A master that cannot be read, or whose data is not one whole
// block, leaves the master model initialised (that reaction still runs) and answers
// JOB::Result_OpenContentsError.
//
// The first reflect after the master mode is entered compares with the general mode underneath the master
// (voice 0, performance 1, multi 3, any other 255) instead of the master's own "Mode Change"; the
// assistant arms it again on every entry with setFirstReflect.
class CMA_EXPORT MasterReflect : public JobReceiver
{
public:
    explicit MasterReflect(JobTools* tools, unsigned int type = EvtTyp_ReflectOfMaster);
    ~MasterReflect() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    // The stored master's block into `into` (a block in write mode), rewound to its payload:
    // JOB::Result_Success. A master that does not exist (or holds no whole block) gives, with create, the
    // block of an initial master and JOB::Result_Success, otherwise JOB::Result_OpenContentsError; a master
    // whose data cannot be caught gives JOB::Result_OpenContentsError.
    unsigned int getMasterData(unsigned int number, ContSrv::Data& into, bool create);
    // Loads the stored master into the live model (nothing else): JOB::Result_Success, or
    // JOB::Result_OpenContentsError with the model untouched.
    unsigned int reflectMasterFile(unsigned int number);
    // Loads a master block from its current offset into the live model; a block that is not whole is
    // refused (JOB::Result_OpenContentsError) before anything is loaded. Zones past the model's are passed
    // over.
    unsigned int recallMasterData(ContSrv::Data* data);
    // The whole recall, as the event runs it.
    unsigned int reflectMasterContents(unsigned int number);

    void setFirstReflect(bool on) { firstReflect_ = on; }
    bool isFirstReflect() const { return firstReflect_; }

private:
    bool firstReflect_ = true;
};

// JobMasterStore: arguments u8 master number, u8 select after store; master mode only. Stores the live
// master and names the content after it; then the master's edit flag is cleared and the additional master
// "Current Number" (with select, "Program Number" too) is forced to the number. A store that fails changes
// neither. Answers the store's result.
class CMA_EXPORT JobMasterStore : public JobReceiver
{
public:
    explicit JobMasterStore(JobTools* tools, unsigned int type = EvtTyp_StoreOfMaster);
    ~JobMasterStore() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    // The old content is replaced only by a complete block (JobTools::storeBlock).
    unsigned int storeMasterFile(unsigned int number);
    // The common record, the count 4 and the records of zones 0 to 3.
    void escapeMasterData(ContSrv::Data* data);
    // storeMasterFile and, on success, the content's name.
    unsigned int storeMasterContents(unsigned int number);
};

// JobMasterInit: arguments u8 all, u8 common, u8 zones (non-zero: true), u8 layout, u8 e, u8 f, u8 g; any
// mode. Initialises the common block and/or the zones; with zones alone it also lays the zones out:
//   layout 0, split at key g: zone 0 on channel f up to g - 1 (0 when g is 0); zone 1 on channel e from g,
//             its MIDI and tone-generator switches on;
//   layout 1, four zones: zone n on channel n, both switches on, over 0-35, 36-59, 60-83 and 84-127;
//   layout 2 and up, layer: zone 0 on channel e; zone 1 on channel f with both switches on.
// A new common block takes effect as a recall does. The master's edit flag is set afterwards.
class CMA_EXPORT JobMasterInit : public JobReceiver
{
public:
    explicit JobMasterInit(JobTools* tools, unsigned int type = EvtTyp_JobMasterInit);
    ~JobMasterInit() override;

    unsigned int execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply) override;

    unsigned int initialize(bool all, bool common, bool zones, unsigned char layout, unsigned char e,
                            unsigned char f, unsigned char g);
};

} // namespace CMA
