#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "krvsyssrv_export.h"

namespace UtilSrv
{

// Measure: a switchable time-stamp recorder for profiling.
//
// Code marks points with check and brackets regions with start and stop; each mark is a record of the wall
// clock, the process's clock ticks and CPU times, copied into one memory area, so that recording costs no
// system call beyond reading the clocks. When destroyed the recorder appends the area as one block to its
// report file (created 0644); loadMeasureData reads such a file back and hands each block to
// processMeasureData. A recorder built without an area (no "MEASURE_MEMORY_SIZE", or the reading
// constructor) records and writes nothing.
//
// Settings, read by the constructor: "MEASURE_MEMORY_SIZE" (bytes of the area), "MEASURE_MEMORY_EXPAND_SIZE"
// (growth step, default the size), "MEASURE_REPORT_FILE" (default "utilmeas.dat"), "MEASURE_DEBUG" ("ON":
// start and stop records and messages on standard output). Failures are written to standard error and the
// recorder goes on with what remains; a lost area turns the next dump into the "fatal error!" block.
// Threads: none; a recorder is used from one thread at a time.
class KRVSYSSRV_EXPORT Measure
{
public:
    enum _InfoType : std::uint32_t
    {
        InfoType_Start = 4,       // outermost start
        InfoType_Stop = 5,        // outermost stop
        InfoType_NestedStart = 6, // nested start
        InfoType_NestedStop = 7   // nested stop
    };

    // One record's data, 56 bytes in the writer's byte order.
    struct _MeasureInfo
    {
        std::uint32_t infoType;
        std::uint32_t reserved0;
        std::uint64_t seconds; // of the time of day; the process id in start and stop records
        std::uint64_t microseconds;
        std::uint64_t ticks; // of the system's process-times counter
        std::uint64_t userTicks;
        std::uint64_t systemTicks;
        std::uint32_t processId; // with debug, else 0
        std::uint32_t reserved1;
    };
    static_assert(sizeof(_MeasureInfo) == 56);

    // The saved scheduling of a process and the nesting of its starts.
    struct _SchedInfo
    {
        std::int32_t scheduling[4];
        std::int32_t nestCount;
    };

    Measure();
    explicit Measure(const char* reportFile);
    virtual ~Measure();
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;

    // The evaluation hook of loadMeasureData, called once per complete block; the base does nothing.
    virtual void processMeasureData(std::uint64_t& growthCount, std::int64_t& startStopCost,
                                    std::int64_t& timeCost, std::uint64_t& ticksPerSecond,
                                    std::vector<std::string>& names, std::vector<_MeasureInfo>& infos);

    void check(std::uint32_t infoType, const char* name);
    void start();
    void stop();
    bool getTime(_MeasureInfo& info);
    void saveMeasureData(const char* name, const _MeasureInfo& info);
    void dump();
    void loadMeasureData();

    // Priority hooks: nothing on this platform.
    void changePriorityHigh(int processId, _SchedInfo& info);
    void changePriorityOriginal(int processId, _SchedInfo& info);

    bool hasArea() const { return area != nullptr; }
    std::uint64_t getCapacity() const { return capacity; }
    std::uint64_t getExpandSize() const { return expandSize; }
    std::uint64_t getUsedSize() const { return used; }
    std::uint64_t getRecordCount() const { return recordCount; }
    std::uint64_t getGrowthCount() const { return growthCount; }
    const std::string& getReportFile() const { return reportFile; }
    bool isDebug() const { return debug; }
    bool isReportRemoved() const { return reportRemoved; }
    // The recorded bytes: records of a name, its terminating zero and 56 bytes of _MeasureInfo.
    const unsigned char* getArea() const { return area; }

private:
    unsigned char* area = nullptr;
    std::uint64_t capacity = 0;
    std::uint64_t expandSize = 0;
    std::uint64_t used = 0;
    std::uint64_t recordCount = 0;
    std::string reportFile;
    std::map<std::int32_t, _SchedInfo> schedTable;
    std::uint64_t growthCount = 0;
    bool debug = false;
    bool reportRemoved = false;
};

// The process-wide recorder, built when the library is loaded and written out when the process ends.
KRVSYSSRV_EXPORT extern Measure measureObject;

} // namespace UtilSrv
