/*
 * Collects named time samples in one growing memory area and writes them to a report file as a
 * binary block. The environment sets the memory size, the file and debug output; without a memory
 * size nothing is recorded. check() stores a sample, start() and stop() bracket a stretch with
 * nesting counted per process, and dump(), which the destructor also calls, appends the block.
 * loadMeasureData() reads such a file back and hands complete blocks to processMeasureData(), so
 * its reading order and the writing order in dump() must stay alike.
 */
#include "utilsrv/Measure.h"

#include <fcntl.h>
#include <sys/time.h>
#include <sys/times.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace UtilSrv
{

// Built during static initialization and destroyed at normal program end, when its destructor
// writes the report.
Measure measureObject;

namespace utilsrv_measure
{

constexpr const char* DefaultReportFile = "utilmeas.dat";
constexpr std::size_t InfoSize = sizeof(Measure::_MeasureInfo);
constexpr std::size_t ReadStep = 8192;
// "fatal error!\n" and its terminating zero.
constexpr char FatalBlock[] = "fatal error!\n";

// Text that does not start with a number, zero and negative values all become 0, which as the
// memory size switches recording off.
std::uint64_t readSize(const char* text)
{
    const long long value = std::atoll(text);
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0)
    {
        // write may take only part of the data, so the loop goes on from where it stopped; a
        // signal that interrupts it before any byte went out just causes a retry.
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

template <class T> bool writeValue(int fd, const T& value)
{
    return writeAll(fd, &value, sizeof value);
}

std::int64_t microsecondsBetween(const Measure::_MeasureInfo& from, const Measure::_MeasureInfo& to)
{
    // Converted to signed first, because the microsecond part may go down: from 10 s 900000 to 12
    // s 100000 is 2 * 1000000 - 800000 = 1200000.
    return (static_cast<std::int64_t>(to.seconds) - static_cast<std::int64_t>(from.seconds)) * 1000000 +
           (static_cast<std::int64_t>(to.microseconds) - static_cast<std::int64_t>(from.microseconds));
}

void reportFileError(const char* operation, const char* what, const std::string& file, int error)
{
    std::fprintf(stderr, "Measure::%s:: can't %s report file. [%s/%s]\n", operation, what, file.c_str(),
                 std::strerror(error));
}

} // namespace utilsrv_measure
using utilsrv_measure::DefaultReportFile;
using utilsrv_measure::FatalBlock;
using utilsrv_measure::InfoSize;
using utilsrv_measure::microsecondsBetween;
using utilsrv_measure::readSize;
using utilsrv_measure::ReadStep;
using utilsrv_measure::reportFileError;
using utilsrv_measure::writeAll;
using utilsrv_measure::writeValue;

Measure::Measure()
{
    const char* debugText = std::getenv("MEASURE_DEBUG");
    debug = debugText && std::strcmp(debugText, "ON") == 0;
    const char* file = std::getenv("MEASURE_REPORT_FILE");
    reportFile = file ? file : DefaultReportFile;

    const char* size = std::getenv("MEASURE_MEMORY_SIZE");
    if (!size)
        return;
    capacity = readSize(size);
    const char* expand = std::getenv("MEASURE_MEMORY_EXPAND_SIZE");
    expandSize = expand ? readSize(expand) : capacity;
    if (capacity > 0)
    {
        // On failure capacity keeps its value: that is how dump() tells lost memory, which it
        // reports, from recording that was not asked for.
        area = static_cast<unsigned char*>(std::malloc(capacity));
        if (!area)
            std::fputs("Measure::Measure:: memory allocate error.\n", stderr);
        // One run leaves its own report.
        if (std::remove(reportFile.c_str()) == 0)
            reportRemoved = true;
        else if (errno != ENOENT)
            std::fprintf(stderr, "Measure::Measure:: remove \"%s\" error. [%s]\n", reportFile.c_str(),
                         std::strerror(errno));
    }
    if (debug)
    {
        std::printf("Measure class uses ...\n");
        std::printf("    memory size [ initial: %llu bytes / expand: %llu bytes ]\n",
                    static_cast<unsigned long long>(capacity), static_cast<unsigned long long>(expandSize));
        std::printf("    report file [ %s ]\n", reportFile.c_str());
        std::fflush(stdout);
    }
}

// Reserves no memory, as suits an object that reads a report. A null or empty name falls back to
// the environment and then to the default file.
Measure::Measure(const char* file)
{
    const char* fromEnvironment = std::getenv("MEASURE_REPORT_FILE");
    reportFile = file && file[0] ? file : fromEnvironment ? fromEnvironment : DefaultReportFile;
}

Measure::~Measure()
{
    dump();
    std::free(area);
    area = nullptr;
}

void Measure::processMeasureData(std::uint64_t&, std::int64_t&, std::int64_t&, std::uint64_t&,
                                 std::vector<std::string>&, std::vector<_MeasureInfo>&)
{
}

void Measure::changePriorityHigh(int, _SchedInfo&) {}
void Measure::changePriorityOriginal(int, _SchedInfo&) {}

bool Measure::getTime(_MeasureInfo& info)
{
    timeval now{};
    if (gettimeofday(&now, nullptr) != 0)
    {
        std::fputs("Measure::getTime:: gettimeofday error.\n", stderr);
        return false;
    }
    tms cpu{};
    const clock_t ticks = times(&cpu);
    if (ticks == static_cast<clock_t>(-1))
    {
        std::fputs("Measure::getTime:: times error.\n", stderr);
        return false;
    }
    // The fields are filled only after both clocks answered, so a failure leaves info as it was.
    info.seconds = static_cast<std::uint64_t>(now.tv_sec);
    info.microseconds = static_cast<std::uint64_t>(now.tv_usec);
    info.ticks = static_cast<std::uint64_t>(ticks);
    info.userTicks = static_cast<std::uint64_t>(cpu.tms_utime);
    info.systemTicks = static_cast<std::uint64_t>(cpu.tms_stime);
    return true;
}

void Measure::check(std::uint32_t infoType, const char* name)
{
    if (!area)
        return;
    _MeasureInfo info{};
    info.infoType = infoType;
    if (!getTime(info))
        return;
    if (debug)
        info.processId = static_cast<std::uint32_t>(getpid());
    saveMeasureData(name, info);
}

void Measure::start()
{
    if (!area)
        return;
    // The table is keyed by process id, so threads of one process share a nesting count while a
    // forked child gets its own entry.
    const std::int32_t pid = getpid();
    std::uint32_t type = InfoType_Start;
    auto it = schedTable.find(pid);
    if (it != schedTable.end() && it->second.nestCount > 0)
    {
        ++it->second.nestCount;
        type = InfoType_NestedStart;
    }
    else
    {
        _SchedInfo& entry = schedTable[pid];
        entry.nestCount = 1;
        changePriorityHigh(pid, entry);
    }
    if (debug)
    {
        _MeasureInfo info{};
        info.infoType = type;
        // Start and stop records carry no time: seconds holds the process id instead.
        info.seconds = static_cast<std::uint64_t>(pid);
        saveMeasureData("", info);
    }
}

void Measure::stop()
{
    if (!area)
        return;
    const std::int32_t pid = getpid();
    auto it = schedTable.find(pid);
    if (it == schedTable.end())
    {
        std::fputs("Measure::stop:: can't find SchedInfo.\n", stderr);
        return;
    }
    // nesting is the count before the decrement. After two starts the first stop sees 2 and
    // records InfoType_NestedStop; the second sees 1, calls changePriorityOriginal and records
    // InfoType_Stop.
    const std::int32_t nesting = it->second.nestCount--;
    if (nesting <= 1)
        changePriorityOriginal(pid, it->second);
    if (debug)
    {
        _MeasureInfo info{};
        info.infoType = nesting <= 1 ? InfoType_Stop : InfoType_NestedStop;
        info.seconds = static_cast<std::uint64_t>(pid);
        saveMeasureData("", info);
    }
}

void Measure::saveMeasureData(const char* name, const _MeasureInfo& info)
{
    if (!area)
        return;
    const char* text = name ? name : "";
    const std::size_t nameLength = std::strlen(text);
    // A record is the name, its zero byte and the raw _MeasureInfo: with used at 100 and the name
    // "draw" it ends at 100 + 4 + 1 + InfoSize.
    const std::uint64_t end = used + nameLength + 1 + InfoSize;
    if (capacity <= end)
    {
        // One record causes at most one growth step and is dropped if that is too little; the
        // second test catches a sum that wraps around.
        if (capacity + expandSize <= end || capacity + expandSize < capacity)
            return; // even one growth step would not hold it
        ++growthCount;
        auto* grown = static_cast<unsigned char*>(std::realloc(area, capacity + expandSize));
        if (!grown)
        {
            std::fputs("Measure::saveMeasureData:: memory reallocate error.\n", stderr);
            // A failed realloc leaves the old block allocated, so it is freed here. The null area
            // stops all further recording, while capacity remains set and makes dump() write the
            // fatal block.
            std::free(area);
            area = nullptr;
            return;
        }
        area = grown;
        capacity += expandSize;
    }
    std::memcpy(area + used, text, nameLength + 1);
    std::memcpy(area + used + nameLength + 1, &info, InfoSize);
    used = end;
    ++recordCount;
}

void Measure::dump()
{
    if (capacity == 0)
        return;
    const int fd = ::open(reportFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        reportFileError("~Measure", "open", reportFile, errno);
        return;
    }
    bool written = true;
    if (!area)
    {
        // Standing alone, these 14 bytes fail in loadMeasureData(): the first field takes 8, the
        // second finds only 6 left, and a format error is reported.
        written = writeAll(fd, FatalBlock, sizeof FatalBlock);
    }
    else
    {
        written = writeValue(fd, growthCount);
        _MeasureInfo before{};
        _MeasureInfo after{};
        // startStopCost covers start(), stop() and a clock reading, timeCost the clock reading
        // alone, so whoever evaluates the report can take the overhead out.
        getTime(before);
        start();
        stop();
        getTime(after);
        const std::int64_t startStopCost = microsecondsBetween(before, after);
        getTime(before);
        getTime(after);
        const std::int64_t timeCost = microsecondsBetween(before, after);
        const std::uint64_t ticksPerSecond = static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
        // recordCount is written this late because in debug mode the trial start() and stop()
        // above add records of their own.
        written = written && writeValue(fd, startStopCost) && writeValue(fd, timeCost) &&
                  writeValue(fd, ticksPerSecond) && writeValue(fd, recordCount) &&
                  (!area || writeAll(fd, area, static_cast<std::size_t>(used)));
    }
    if (!written)
    {
        reportFileError("~Measure", "write", reportFile, errno);
        ::close(fd);
        return;
    }
    if (::close(fd) != 0)
    {
        reportFileError("~Measure", "close", reportFile, errno);
        return;
    }
    // Only a complete write empties the area; the next dump, at the latest the destructor's, then
    // appends a block with just the later records.
    used = 0;
    recordCount = 0;
    if (debug)
    {
        std::printf("Measure class generate a report file.\n");
        std::fflush(stdout);
    }
}

void Measure::loadMeasureData()
{
    const int fd = ::open(reportFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        reportFileError("loadMeasureData", "open", reportFile, errno);
        return;
    }
    unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t room = 0;
    for (;;)
    {
        // A read gets at least ReadStep bytes of free room: after a first read of 5000 only 3192
        // of 8192 are left, so the buffer grows to 16384.
        if (room - size < ReadStep)
        {
            ++growthCount;
            auto* grown = static_cast<unsigned char*>(std::realloc(data, room + ReadStep));
            if (!grown)
            {
                std::fputs("Measure::loadMeasureData:: memory reallocate error.\n", stderr);
                std::free(data);
                ::close(fd);
                return;
            }
            data = grown;
            room += ReadStep;
        }
        const ssize_t n = ::read(fd, data + size, room - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            std::fputs("Measure::loadMeasureData:: read error.\n", stderr);
            // What arrived before the error is still parsed below.
            break;
        }
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
    {
        reportFileError("loadMeasureData", "close", reportFile, errno);
        std::free(data);
        return;
    }

    std::size_t at = 0;
    const auto take = [&](void* out, std::size_t n)
    {
        // size - at cannot wrap, because at does not pass size; when too little is left, nothing
        // is consumed.
        if (size - at < n)
            return false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    };
    while (at < size)
    {
        std::uint64_t blockGrowth = 0;
        std::int64_t startStopCost = 0;
        std::int64_t timeCost = 0;
        std::uint64_t ticksPerSecond = 0;
        std::uint64_t count = 0;
        // The five fields take 40 bytes. A record needs at least a zero byte plus InfoSize, so a
        // larger count cannot fit; dividing avoids the overflow that multiplying count could
        // cause.
        bool whole = take(&blockGrowth, 8) && take(&startStopCost, 8) && take(&timeCost, 8) &&
                     take(&ticksPerSecond, 8) && take(&count, 8) && count <= (size - at) / (1 + InfoSize);
        std::vector<std::string> names;
        std::vector<_MeasureInfo> infos;
        for (std::uint64_t i = 0; whole && i < count; ++i)
        {
            // The search is bounded by the data, so building the string below cannot run past its
            // end.
            const auto* nameEnd = static_cast<const unsigned char*>(std::memchr(data + at, 0, size - at));
            if (!nameEnd)
            {
                whole = false;
                break;
            }
            names.emplace_back(reinterpret_cast<const char*>(data + at));
            at = static_cast<std::size_t>(nameEnd - data) + 1;
            _MeasureInfo info{};
            whole = take(&info, InfoSize);
            infos.push_back(info);
        }
        if (!whole)
        {
            // After a broken block the start of the next one is unknown, so the rest is dropped;
            // blocks already handed on stand.
            std::fputs("Measure::loadMeasureData:: data format error.\n", stderr);
            break;
        }
        processMeasureData(blockGrowth, startStopCost, timeCost, ticksPerSecond, names, infos);
    }
    std::free(data);
}

} // namespace UtilSrv
