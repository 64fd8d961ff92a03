#pragma once
// Helpers of the multi copy and compare tests: the tool box's scratch models in the multi state with a
// content server, argument records of mixed cell widths, and stored multis and performances.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "JobsTestSupport.h"
#include "cma/MultiModel.h"
#include "jobs/MultiStoreJobs.h"
#include "message/EventTypes.h"

namespace JobsTest
{

// An argument record as the dispatcher hands it on: the operation cell already read.
inline std::unique_ptr<CMA::JOB::ArgumentMemory> mixArguments(std::uint8_t operation,
                                                              std::initializer_list<MixCell> list)
{
    auto argument = std::make_unique<CMA::JOB::ArgumentMemory>();
    (void)argument->writeU8(operation);
    writeCells(*argument, list);
    argument->rewind();
    std::uint8_t read = 0;
    (void)argument->readU8(read);
    return argument;
}

class MixJobsTest : public ToolBoxTest
{
protected:
    // The parts' "Volume", the arpeggio part's "MIDI Out Channel", the common's A/D connection.
    static constexpr unsigned short volume = 11;
    static constexpr unsigned short receiveChannel = 1;
    static constexpr unsigned short arpOutChannel = 2;
    static constexpr unsigned short adConnect = 40;

    MixJobsTest()
    {
        startContentServer();
        general.changeState(StmcSrv::StateTyp_GeneralMulti);
        multi().initialize(true);
        arpeggio().initialize(false, true, true);
    }

    CMA::MultiParameterModel::PartNode& part(unsigned short p) { return *multi().part(p); }

    // The live multi stored as content: 16 parts as a multi, parts 0 to 3 as a performance.
    void storeMulti(ContSrv::_ContType type, unsigned int number)
    {
        CMA::MultiStoreBase store(tools.get(), CMA::EvtTyp_StoreOfMix);
        ASSERT_EQ(store.storeMultiFile(type, number, type == ContSrv::ContType_Performance ? 4 : 16),
                  0x00100001u);
    }

    // The general-operate "change to multi" message (device 16: n = 0).
    static Bytes changeMulti() { return {0xF0, 0x43, 0x10, 0x7F, 0x0D, 0x70, 0x00, 0x04, 0xF7}; }
    std::size_t sent(const Bytes& message) const
    {
        std::size_t count = 0;
        for (const Bytes& m : bridge.messages())
            count += m == message ? 1 : 0;
        return count;
    }

    // Images of the multi's and the arpeggio's whole state.
    Bytes multiImage() { return imageOf(multi()); }
    Bytes arpeggioImage() { return imageOf(arpeggio()); }
};

} // namespace JobsTest
