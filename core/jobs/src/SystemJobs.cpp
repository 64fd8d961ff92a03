/*
 * Loads the system model from a file and stores it as one block of length-prefixed records.
 * recordNodes fixes the record order for both directions, so SystemReflect and SystemStore must
 * keep using the same list. Loading checks the whole block before it changes a node, falls back to
 * initial values on failure and then loads the click voice that the sequencer settings name.
 * Storing builds the block in memory before it replaces the file content.
 */
#include "jobs/SystemJobs.h"

#include <string>
#include <vector>

#include "cma/AdditionalModel.h"
#include "cma/SystemModel.h"
#include "contsrv/Constants.h"
#include "contsrv/DataFile.h"
#include "contsrv/File.h"
#include "contsrv/Result.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/NodeRecord.h"
#include "jobs/VoiceJobs.h"
#include "jstd/JDebug.h"
#include "message/JobResult.h"

namespace CMA
{

namespace system_jobs
{

// Sequencer "Click Type" (0 to 9).
constexpr unsigned short clickTypeLeaf = 3;
// Utility "Mode Edit".
constexpr unsigned short utilityModeEditLeaf = 0;
// The click voices are the contents 0xFF0000 | click type.
constexpr unsigned int clickVoiceBank = 0xFF0000;
// The system is stored as content 0 of its type.
constexpr unsigned int systemNumber = 0;

// The nodes of a system block, in record order.
std::vector<ModelSrv::ModelPart*> recordNodes(SystemParameterModel& system)
{
    // Records carry no name or type, so position alone ties a record to its node. Changing this
    // order or a count makes stored blocks fail the load check or puts images into the wrong
    // nodes. There are six fixed nodes plus the repeated ones: 1 audio input part, 1 micro tuning
    // and 2 quick setups give 10 records.
    std::vector<ModelSrv::ModelPart*> nodes;
    nodes.push_back(&system.system);
    for (unsigned short i = 0; i < system.getAudioInputPartSum(); ++i)
        nodes.push_back(system.audioInputPart(i));
    nodes.push_back(&system.adInsertion);
    nodes.push_back(&system.masterEq);
    nodes.push_back(&system.masterEffect);
    for (unsigned short i = 0; i < system.getMicroTuningSum(); ++i)
        nodes.push_back(system.microTuning(i));
    nodes.push_back(&system.sequencer);
    for (unsigned short i = 0; i < system.getQuickSetupSum(); ++i)
        nodes.push_back(system.quickSetup(i));
    nodes.push_back(&system.remote);
    return nodes;
}

// Accepts null, so callers can pass getAddModel() unchecked.
void clearModeEdit(AdditionalParameterModel* additional)
{
    if (additional != nullptr)
        Record::set(additional->utility.param8, utilityModeEditLeaf, static_cast<unsigned char>(0), false);
}

} // namespace system_jobs
using system_jobs::clearModeEdit;
using system_jobs::clickTypeLeaf;
using system_jobs::clickVoiceBank;
using system_jobs::recordNodes;
using system_jobs::systemNumber;

// --- SystemReflect ---

SystemReflect::SystemReflect(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
SystemReflect::~SystemReflect() = default;

void SystemReflect::reflectSystemContents(const char* path)
{
    SystemParameterModel* system = getSysModel();
    if (system == nullptr)
        return;
    // Metronome changes are held off while the sequencer node is loaded or initialized; the click
    // voice is then loaded once, explicitly, at the end.
    jobTools->enableMetronomeChangeFromParamUpdate(false);
    // A missing file and a damaged block are treated alike: the system ends up initialized.
    if (reflectSystemFile(path) != JOB::Result_Success)
        system->initialize(true);
    jobTools->enableMetronomeChangeFromParamUpdate(true);
    clearModeEdit(getAddModel());
    // Read after the load or the fallback, so it is the click type now in force. Type 3 gives
    // content 0xFF0003.
    const unsigned char click = Record::get(system->sequencer.param8, clickTypeLeaf);
    reflectClickVoice(clickVoiceBank | click, JobTools::MetronomePart);
}

unsigned int SystemReflect::reflectSystemFile(const char* path)
{
    // The empty text stands in for a null path in the messages only; the open call gets the path
    // as it came.
    const char* shown = path != nullptr ? path : "";
    ContSrv::DataFile* file = jobTools->openContentDataFile(path, ContSrv::OpenMode_Read);
    if (file == nullptr)
    {
        JSTD::JDebug::dumpError("The specified system file doesn't open it. ( path=%s )\n", shown);
        return JOB::Result_OpenContentsError;
    }
    ContSrv::Data* data = jobTools->catchContentData(file);
    // A block that is not whole is as unreadable as one that cannot be caught.
    const unsigned int result = data != nullptr ? recallSystemData(data) : JOB::Result_OpenContentsError;
    if (result != JOB::Result_Success)
        JSTD::JDebug::dumpError("Data doesn't break out in the specified system file. ( path=%s )\n", shown);
    (void)jobTools->releaseContentData(file, data);
    // The data is given back before its file is closed, on success and on failure alike.
    jobTools->closeContentDataFile(file);
    return result;
}

unsigned int SystemReflect::recallSystemData(ContSrv::Data* data)
{
    SystemParameterModel* system = getSysModel();
    if (data == nullptr || system == nullptr)
        return JOB::Result_UnknownError;

    // The whole block is walked before any record is loaded.
    const std::vector<ModelSrv::ModelPart*> nodes = recordNodes(*system);
    // Remembered so that each refusal below can put the position back where the block began.
    const unsigned int start = data->getOffset();
    std::vector<std::pair<unsigned int, unsigned int>> records; // image offset, length
    records.reserve(nodes.size());
    for (ModelSrv::ModelPart* node : nodes)
    {
        unsigned int image = 0;
        unsigned int length = 0;
        // An image may be longer than its node but not shorter: for a node of 40 bytes, lengths 40
        // and 44 pass and 39 is refused.
        if (!Record::take(*data, image, length) || length < node->getMemorySize(ModelSrv::ModelPartIndex_All))
        {
            (void)data->seek(start, 0);
            return JOB::Result_OpenContentsError;
        }
        records.emplace_back(image, length);
    }
    // Bytes left over mean that the block was written for a different list of nodes, so it is
    // refused even though each record could be read.
    if (data->getRemainingSize() != 0)
    {
        (void)data->seek(start, 0);
        return JOB::Result_OpenContentsError;
    }

    // From here on nothing is refused. The records and nodes run in parallel, so index i names the
    // same entry in both lists.
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const auto [image, length] = records[i];
        ModelSrv::ModelPart* node = nodes[i];
        // Nodes are told apart by address. The insertion, master EQ and master effect go through
        // loaders of their own, while the others take the image directly.
        if (node == &system->adInsertion)
            (void)Nodes::loadInsertion(*data, image, length, &system->adInsertion);
        else if (node == &system->masterEq)
            (void)Nodes::loadMasterEq(*data, image, length, &system->masterEq);
        else if (node == &system->masterEffect)
            (void)Nodes::loadEffect(*data, image, length, &system->masterEffect);
        else
            Record::apply(*data, image, length, *node);
    }
    return JOB::Result_Success;
}

void SystemReflect::reflectClickVoice(unsigned int content, unsigned short part)
{
    // A short-lived job on the same tools does the loading; its result is dropped, so a missing
    // click voice does not make the system load fail.
    MetronomeReflect metronome(jobTools, EvtTyp_ReflectOfMetronome);
    (void)metronome.reflectMetronomeContents(content, part);
}

// --- SystemStore ---

SystemStore::SystemStore(JobTools* tools, unsigned int type) : JobReceiver(tools, type) {}
SystemStore::~SystemStore() = default;

unsigned int SystemStore::execEvent(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    // The edit flag is cleared and the message sent only after a successful store, so a failed one
    // still shows the system as edited.
    const unsigned int result = storeSystemFile();
    if (result == JOB::Result_Success)
    {
        clearModeEdit(getAddModel());
        (void)jobTools->sendSysExGeneralOperateStoreSystem();
    }
    return result;
}

unsigned int SystemStore::storeSystemFile()
{
    if (getSysModel() == nullptr)
        return JOB::Result_UnknownError;
    // The file is opened without emptying it; its content is replaced whole when the block is given back.
    ContSrv::DataFile* file =
        jobTools->openContentDataFile(ContSrv::ContType_System, systemNumber, ContSrv::OpenMode_ReadWrite);
    if (file == nullptr)
    {
        JSTD::JDebug::dumpError("The specified system file doesn't open it. \n");
        return JOB::Result_OpenContentsError;
    }
    // Both values are taken while the file is open, because the clean-up below needs them after it
    // has been closed.
    const bool created = file->isCreated();
    const std::string path = file->getPath();
    ContSrv::Data* data = jobTools->catchContentData(file);
    if (data == nullptr)
    {
        JSTD::JDebug::dumpError("Data doesn't break out in the specified system file. \n");
        jobTools->closeContentDataFile(file);
        // A file made by this open and never filled does not stay behind as an empty content.
        if (created)
            (void)ContSrv::File::remove(path.c_str());
        return JOB::Result_OpenContentsError;
    }
    // The block is complete in local memory before the file data is cleared, which keeps the time
    // between clearing and writing short.
    Block::Local local;
    escapeSystemData(&local.data);
    Block::clear(*data);
    const unsigned int size = local.data.payloadSize();
    // The byte count returned by write must equal the block size; a partial write counts as a
    // failure.
    const bool written = size == 0 || data->write(local.data.payloadBytes(), size) == size;
    const unsigned int released = jobTools->releaseContentData(file, data);
    jobTools->closeContentDataFile(file);
    // Success needs both the full write and a successful release.
    return written && released == ContSrv::ContRes_Success ? JOB::Result_Success
                                                           : JOB::Result_OpenContentsError;
}

void SystemStore::escapeSystemData(ContSrv::Data* data)
{
    SystemParameterModel* system = getSysModel();
    if (data == nullptr || system == nullptr)
        return;
    // Required by Record::write, but each record overwrites it and it is not used here.
    unsigned int length = 0;
    for (ModelSrv::ModelPart* node : recordNodes(*system))
        (void)Record::write(*data, *node, length);
}

} // namespace CMA
