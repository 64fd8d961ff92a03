#pragma once
// Helpers of the job tool box's tests: a tool box over a scratch set of models (with the editor's sizes) and
// tools of its own, updaters that record what they are told, and a content server in the process's file
// store for the tests that store and name contents.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../message/tests/CoreTestDoubles.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "contsrv/Configuration.h"
#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "contsrv/File.h"
#include "contsrv/Server.h"
#include "contsrv/Work.h"
#include "jobs/JobTools.h"
#include "jobs/TemporaryCoreModel.h"
#include "message/GeneralStateManagementTool.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"
#include "message/SendMessageTools.h"
#include "modelsrv/ModelUpdater.h"
#include "stmcsrv/StateTypes.h"

namespace JobsTest
{

using Bytes = std::vector<unsigned char>;

// One value an updater was told, with the message-group id and the action flags of that moment.
struct Heard
{
    std::string array;
    unsigned short index;
    unsigned int value;
    unsigned short groupId;
    unsigned int action;
    bool operator==(const Heard&) const = default;
};

template <class T> class Recorder : public ModelSrv::ModelUpdater<T>
{
public:
    Recorder(std::vector<Heard>& log, std::string array, const CMA::GroupIdManagementTool& groupId,
             const CMA::ActionStateManagementTool& action)
        : log_(log), array_(std::move(array)), groupId_(groupId), action_(action)
    {
    }
    void update(ModelSrv::ModelPart*, const T& value, unsigned short index) override
    {
        log_.push_back(
            {array_, index, static_cast<unsigned int>(value), groupId_.current(), action_.flags()});
    }
    using ModelSrv::ModelUpdater<T>::update;

private:
    std::vector<Heard>& log_;
    std::string array_;
    const CMA::GroupIdManagementTool& groupId_;
    const CMA::ActionStateManagementTool& action_;
};

// The memory image of a node, as a record holds it.
inline Bytes imageOf(ModelSrv::ModelPart& node)
{
    unsigned int length = 0;
    void* image = node.createMemoryImage(length, nullptr, ModelSrv::ModelPartIndex_All);
    Bytes bytes(static_cast<const unsigned char*>(image), static_cast<const unsigned char*>(image) + length);
    ModelSrv::ModelPart::destroyMemoryImage(image);
    return bytes;
}

inline Bytes payloadOf(const ContSrv::Data& data)
{
    return Bytes(data.payloadBytes(), data.payloadBytes() + data.payloadSize());
}

// A fresh content data block as the jobs make them.
inline std::unique_ptr<ContSrv::Data> newBlock()
{
    auto data = std::make_unique<ContSrv::Data>(ContSrv::OpenMode_Write, 992);
    data->asHolder().setByteOrderMark(2);
    return data;
}

// An argument record as the dispatcher hands it to a job: the operation cell (1) already read, the u8
// cells behind it still to come.
inline std::unique_ptr<CMA::JOB::ArgumentMemory> jobArguments(std::initializer_list<std::uint8_t> cells)
{
    auto argument = std::make_unique<CMA::JOB::ArgumentMemory>();
    (void)argument->writeU8(CMA::JOB::Operation_Execute);
    for (const std::uint8_t cell : cells)
        (void)argument->writeU8(cell);
    argument->rewind();
    std::uint8_t operation = 0;
    (void)argument->readU8(operation);
    return argument;
}

// One cell of an argument record: width 1, 2 or 4.
struct MixCell
{
    unsigned int value;
    unsigned char width;
};

inline void writeCells(CMA::JOB::ArgumentMemory& argument, std::initializer_list<MixCell> list)
{
    for (const MixCell& c : list)
    {
        if (c.width == 4)
            (void)argument.writeU32(c.value);
        else if (c.width == 2)
            (void)argument.writeU16(static_cast<std::uint16_t>(c.value));
        else
            (void)argument.writeU8(static_cast<std::uint8_t>(c.value));
    }
}

// An argument record of mixed cells, read position on the first.
inline std::unique_ptr<CMA::JOB::ArgumentMemory> cells(std::initializer_list<MixCell> list)
{
    auto argument = std::make_unique<CMA::JOB::ArgumentMemory>();
    writeCells(*argument, list);
    argument->rewind();
    return argument;
}

// A tool box whose content files cannot be opened for writing: every store fails.
class ReadOnlyTools : public CMA::JobTools
{
public:
    using CMA::JobTools::JobTools;
    ContSrv::DataFile* openContentDataFile(ContSrv::_ContType type, unsigned int number,
                                           unsigned int mode) override
    {
        return mode == ContSrv::OpenMode_Read ? CMA::JobTools::openContentDataFile(type, number, mode)
                                              : nullptr;
    }
    using CMA::JobTools::openContentDataFile;
};

// A tool box under which the content file being stored is removed just before its data is given back, so
// that the content service's own write of the data fails.
class VanishingFileTools : public CMA::JobTools
{
public:
    using CMA::JobTools::JobTools;
    unsigned int releaseContentData(ContSrv::DataFile* file, ContSrv::Data* data) override
    {
        if (file != nullptr && file->getMode() != ContSrv::OpenMode_Read)
            (void)ContSrv::File::remove(file->getPath().c_str());
        return CMA::JobTools::releaseContentData(file, data);
    }
};

// The event service of these tests: the in-process carrier only, connects give up at once.
inline void prepareEventService()
{
    setenv("EVTSRV_STOP_THREAD", "0", 1);
    setenv("EVTSRV_STOP_FIFO", "0", 1);
    setenv("EVTSRV_STOP_SOCKET", "0", 1);
    setenv("EVTSRV_STOP_CGCP", "0", 1);
    setenv("EVTSRV_CONNECT_RETRY_TIMES", "1", 1);
    setenv("EVTSRV_CONNECT_RETRY_SLEEP_TIME", "0", 1);
}

// A scratch set of models whose updater switches are remembered, so that a test can tell whether a write
// happened while an automatic reaction was switched off.
class SwitchedCoreModel : public CMA::TemporaryCoreModel
{
public:
    using CMA::TemporaryCoreModel::TemporaryCoreModel;
    void enableRemoteChange(bool on) override { remoteChange = on; }
    void enableMasterProgramChange(bool on) override { masterProgramChange = on; }
    void enableProgramChange(bool on) override { programChange = on; }

    bool remoteChange = true;
    bool masterProgramChange = true;
    bool programChange = true;
};

// A tool box over a scratch set of models with the editor's sizes, and tools of its own: nothing else is
// subscribed to these models, so a recorder subscribed here is each array's first updater. The device
// number is 16 ("all"), the state Voice unless a test changes it. A test that needs the content service
// calls startContentServer before it uses `work`.
class ToolBoxTest : public ::testing::Test
{
protected:
    ToolBoxTest()
        : environment((prepareEventService(), 0)), core(&manager, CMA::editorCoreModelSpec),
          deviceId(core.system()), sendTools(&bridge, &action, &receivedMidiCtrl, &deviceId),
          general(&manager, nullptr, nullptr, nullptr, StmcSrv::StateTyp_GeneralMain)
    {
        core.system()->initialize(false);
        setDeviceNumber(16);
        general.changeState(StmcSrv::StateTyp_GeneralVoice);
        bridge.watch(sendTools);
        makeTools();
    }

    ~ToolBoxTest() override
    {
        tools.reset();
        work.reset();
        if (lock.owns_lock())
            lock.unlock();
        server.reset();
    }

    void makeTools()
    {
        tools = std::make_unique<CMA::JobTools>(&core, &sendTools, &general, &action, &groupId,
                                                &receivedMidiCtrl, work.get(), &manager);
    }

    // What a test's content server holds beyond the fixed sums: 8 templates, 4 masters, 8 performances, 8
    // normal and 2 drum voices, 4 sample voices, 4 patterns, 4 songs, the preset arpeggios 1 "Up" and
    // 2 "Down", and the preset voices listed here (none unless a test gives some).
    struct ContentSums
    {
        std::uint16_t mixingVoices = 4;
        std::uint16_t remotes = 4;
        std::uint16_t waveforms = 5;
        std::uint16_t arpeggios = 4;
        std::vector<ContSrv::_ContentInfo> presetVoices;
    };

    // A content server of type S (the plain server or one derived from it) in a tree of the file store of
    // its own, and a work client on it; the tool box is made again over that client.
    // A tree of the file store that no other server of this process has used. The store outlives every
    // server, so a tree used twice would show one test the contents another left.
    static std::string freshRoot()
    {
        static std::atomic<int> counter{0};
        return "/jobs-test/" + std::to_string(counter.fetch_add(1));
    }

    template <class S = ContSrv::Server> S& startContentServer(const ContentSums& sums)
    {
        const std::string root = freshRoot();
        const std::string presets = root + "/preset/contents/";
        std::vector<ContSrv::_ContentInfo> arpeggios(2);
        arpeggios[0].contentNumber = 1;
        arpeggios[0].contentName = "Up";
        arpeggios[0].fileName = "001-Up.arp";
        arpeggios[1].contentNumber = 2;
        arpeggios[1].contentName = "Down";
        arpeggios[1].fileName = "002-Down.arp";
        writeCatalogue(presets + "arpeggio.cfg", arpeggios);
        if (!sums.presetVoices.empty())
            writeCatalogue(presets + "voice.cfg", sums.presetVoices);
        lock = std::unique_lock<std::recursive_mutex>(manager.mutex);
        ContSrv::ServerHandle<S> started = ContSrv::startServer<S>(
            &manager, 8, 4, 8, 8, 2, sums.mixingVoices, 4, sums.waveforms, sums.arpeggios, 4, 4, sums.remotes,
            (root + "/preset").c_str(), (root + "/user").c_str(), true);
        S& kept = *started;
        server = std::move(started);
        work = std::make_unique<ContSrv::Work>(&manager, "Port_JobsTest");
        makeTools();
        return kept;
    }

    void startContentServer(std::uint16_t mixingVoices = 4, std::uint16_t remotes = 4)
    {
        ContentSums sums;
        sums.mixingVoices = mixingVoices;
        sums.remotes = remotes;
        (void)startContentServer(sums);
    }

    static void writeCatalogue(const std::string& path, const std::vector<ContSrv::_ContentInfo>& list)
    {
        const std::vector<unsigned char> catalogue = ContSrv::Configuration::encode(list);
        ContSrv::File::setFile(path.c_str(), reinterpret_cast<const char*>(catalogue.data()),
                               catalogue.size());
    }

    // The device tool is told directly rather than subscribed, so that the system array has no updater.
    void setDeviceNumber(unsigned char number)
    {
        (void)core.system()->system.param8.set(number, 49, false);
        deviceId.update(&core.system()->system.param8, number, 49);
    }

    template <class T> void listen(ModelSrv::ModelParameters<T>& leaves, const char* name)
    {
        (void)leaves.subscribe(new Recorder<T>(heard, name, groupId, action), false);
    }

    // What the recorders heard of one array.
    std::vector<Heard> heardOf(const std::string& array) const
    {
        std::vector<Heard> out;
        for (const Heard& h : heard)
        {
            if (h.array == array)
                out.push_back(h);
        }
        return out;
    }

    CMA::MultiParameterModel& multi() { return *core.multi(); }
    CMA::VoiceParameterModel& voice(unsigned short part) { return *core.voice(part); }
    CMA::AdditionalParameterModel& additional() { return *core.additional(); }
    CMA::ArpeggioParameterModel& arpeggio() { return *core.arpeggio(); }

    static unsigned char get8(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index)
    {
        unsigned char value = 0;
        leaves.currentElement = index;
        (void)leaves.get(value, index, false);
        return value;
    }
    static void set8(ModelSrv::ModelParameters<unsigned char>& leaves, unsigned short index,
                     unsigned char value)
    {
        leaves.currentElement = index;
        (void)leaves.set(value, index, false);
    }

    int environment;
    CoreTest::QuickConnectManager manager;
    SwitchedCoreModel core;
    CoreTest::RecordingBridge bridge;
    CMA::ActionStateManagementTool action;
    CMA::GroupIdManagementTool groupId;
    CMA::RecevedMidiCtrlManagementTool receivedMidiCtrl{16, 0};
    CMA::DeviceIdManagementTool deviceId;
    CMA::SendMessageTools sendTools;
    CMA::GeneralStateManagementTool general;
    std::unique_lock<std::recursive_mutex> lock;
    ContSrv::ServerHandle<ContSrv::Server> server;
    std::unique_ptr<ContSrv::Work> work;
    std::unique_ptr<CMA::JobTools> tools;
    std::vector<Heard> heard;
};

} // namespace JobsTest
