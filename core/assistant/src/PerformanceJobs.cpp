// The performance jobs: reflects, initialise, store, the compare buffer, the edit recall and the copies.
#include "assistant/PerformanceJobs.h"

#include <algorithm>
#include <cstdint>

#include "PerformanceLeaves.h"
#include "cma/AdditionalModel.h"
#include "cma/ArpeggioParameterModel.h"
#include "cma/EffectNode.h"
#include "cma/MultiModelTables.h"
#include "cma/SystemModel.h"
#include "contsrv/Constants.h"
#include "contsrv/Data.h"
#include "evtsrv/MemoryHolder.h"
#include "jobs/CompareBrackets.h"
#include "jobs/CompareDispatch.h"
#include "jobs/ContentBlock.h"
#include "jobs/JobTools.h"
#include "jobs/JobToolsNodes.h"
#include "jobs/MultiJobTools.h"
#include "jobs/MultiLeaves.h"
#include "jobs/NodeRecord.h"
#include "message/JobResult.h"
#include "message/ManagementTools.h"

namespace CMA
{

namespace performance_jobs
{

using MultiJobTools::readCells;

// Upper limit for initPartBlockParam8, which leaves any leaf from 58 on as it is.
constexpr unsigned short partLeafSum = 58;
// Rows of voiceBankSelTable searched by execCopyVoice. As valid rows are 0 to 15, the value 16
// also serves there as the mark for no match.
constexpr unsigned short voiceBankSum = 16;

// Part copy codes.
constexpr unsigned char CodeCommon = 0;
// Codes 1 to 4 less CodeFirstPart give part indexes 0 to 3, and codes 5 and 6 less CodeAdPart give
// audio part indexes 0 and 1. Each run must stay unbroken for those subtractions to work.
constexpr unsigned char CodeFirstPart = 1;
constexpr unsigned char CodeLastPart = 4;
constexpr unsigned char CodeAdPart = 5;
constexpr unsigned char CodeZNetPart = 6;

// The initial performance, through a job that is not registered.
unsigned int initialPerformance(JobTools* tools)
{
    // The first true already selects every block, so the other six add nothing. Calling
    // initPerformance directly passes by execEvent, so there is no state check, no arpeggio stop
    // and no edit flag.
    JobPerformanceInit scratch(tools);
    return scratch.initPerformance(true, true, true, true, true, true, true);
}

} // namespace performance_jobs

// Tells whether bank and number lead to a performance content other than the temporary one, and
// hands back its content number. For a bank with 4 programs, numbers 0 to 3 pass the range test
// and 4 fails it.
bool PerfLeaf::userPerformance(unsigned char msb, unsigned char lsb, unsigned char number,
                               unsigned int& content)
{
    unsigned short index = 0;
    unsigned short count = 0;
    // The tests run left to right and stop at the first failure, so index is checked against count
    // before it is used as a subscript.
    if (!MultiParameterModel::getPerfBankSelectIndx(msb, lsb, index, count) || index >= count ||
        number >= multiProgramNumberSum[index])
        return false;
    // This is written before the last test, so callers may use content only after a true result.
    content = JobTools::getPerfContentNumber(msb, lsb, number);
    return content != ContSrv::ContentNumber_Temporary;
}

// --- PerformanceReflect ---

PerformanceReflect::PerformanceReflect(JobTools* tools, unsigned int type) : MultiReflect(tools, type) {}
PerformanceReflect::~PerformanceReflect() = default;

// Loads the performance named by three cells: bank msb, bank lsb and number. Any result other than
// success from readStateCells is returned as it is, before playback or contents are touched.
unsigned int PerformanceReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    std::uint8_t cells[3] = {};
    if (const unsigned int checked = MultiJobTools::readStateCells(isStatePerformance(), argument, cells);
        checked != JOB::Result_Success)
        return checked;
    const unsigned int content = JobTools::getPerfContentNumber(cells[0], cells[1], cells[2]);
    // Playback stops after the argument has been accepted and before the contents change, so a
    // refused request leaves it running.
    if (jobTools->isConnectMmsEventPort())
        jobTools->sendMmsEventPortStopAllPlay(true, nullptr);
    return reflectMultiContents(ContSrv::ContType_Performance, content, true);
}

// A performance needs no extra work before or after its reflect here, so this and postReflect only
// report success.
unsigned int PerformanceReflect::preReflect(bool)
{
    return JOB::Result_Success;
}

unsigned int PerformanceReflect::postReflect(bool)
{
    return JOB::Result_Success;
}

unsigned int PerformanceReflect::initialize()
{
    return performance_jobs::initialPerformance(jobTools);
}

// --- PerformanceCommonReflect ---

PerformanceCommonReflect::PerformanceCommonReflect(JobTools* tools, unsigned int type)
    : MultiReflect(tools, type)
{
}
PerformanceCommonReflect::~PerformanceCommonReflect() = default;

unsigned int PerformanceCommonReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    std::uint8_t cells[4] = {};
    if (const unsigned int checked = MultiJobTools::readStateCells(isStatePerformance(), argument, cells);
        checked != JOB::Result_Success)
        return checked;
    return reflect(ContSrv::ContType_Performance,
                   JobTools::getPerfContentNumber(cells[0], cells[1], cells[2]), true);
}

unsigned int PerformanceCommonReflect::initialize()
{
    return performance_jobs::initialPerformance(jobTools);
}

// Hands the bracket two callbacks, one that reflects the common contents and one that clears the
// edit flag. CompareBrackets::reflectBracketed decides when each of them runs.
unsigned int PerformanceCommonReflect::reflect(ContSrv::_ContType type, unsigned int number, bool full)
{
    return CompareBrackets::reflectBracketed(
        *this, [&] { return reflectMultiCommonContents(type, number, full); },
        [this] { jobTools->clearEditFlagToMulti(); });
}

// --- PerformancePartReflect ---

PerformancePartReflect::PerformancePartReflect(JobTools* tools, unsigned int type) : MultiReflect(tools, type)
{
}
PerformancePartReflect::~PerformancePartReflect() = default;

unsigned int PerformancePartReflect::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    // The state is tested before the argument, so a null argument outside the performance state
    // answers with the state error.
    if (!isStatePerformance())
        return JOB::Result_CurrentStateError;
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    std::uint8_t part = 0;
    std::uint8_t unused = 0;
    // The second byte has to be present although its value has no effect, so an argument of one
    // byte is refused.
    if (!argument->readU8(part) || !argument->readU8(unused))
        return JOB::Result_ArgumentError;
    return reflect(part);
}

unsigned int PerformancePartReflect::reflect(unsigned char part)
{
    // The metronome part releases a held-back change to Performance.
    return CompareBrackets::reflectPartOrDone(
        *this, part, PerfLeaf::PerformancePartSum, JobTools::MetronomePart,
        [this] { (void)jobTools->sendSysExGeneralOperateChangePerf(); });
}

// --- JobPerformanceInit ---

JobPerformanceInit::JobPerformanceInit(JobTools* tools, unsigned int type) : MultiInitBase(tools, type) {}
JobPerformanceInit::~JobPerformanceInit() = default;

// Initialises the blocks chosen by seven flags in the order all, common, parts 1 to 4, audio. The
// cells 0 1 0 1 0 0 0, for example, reset the common block and part 2 only.
unsigned int JobPerformanceInit::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    if (!isStatePerformance())
        return JOB::Result_CurrentStateError;
    // This comes before the flags are read, so the arpeggio is stopped even when the argument then
    // proves too short.
    jobTools->sendMmsEventPortStopArpeggio(true, nullptr);
    std::uint8_t cells[7] = {};
    if (!MultiJobTools::readCells(*argument, cells, 7))
        return JOB::Result_ArgumentError;
    // The status is on for the whole initialisation and the edit flag. The result is held in a
    // variable so that the status is switched off again before any return, whether or not the
    // initialisation worked.
    jobTools->changeStatusReflectMultiExecut(true);
    const unsigned int result = initPerformance(cells[0] != 0, cells[1] != 0, cells[2] != 0, cells[3] != 0,
                                                cells[4] != 0, cells[5] != 0, cells[6] != 0);
    jobTools->setEditFlagToMulti();
    jobTools->changeStatusReflectMultiExecut(false);
    return result;
}

// Resets the chosen blocks with MIDI output suspended. The flag all overrides the others, and
// audio on its own reaches only audio part block 0, while block 1 is reset through all alone.
unsigned int JobPerformanceInit::initPerformance(bool all, bool common, bool part1, bool part2, bool part3,
                                                 bool part4, bool audio)
{
    if (jobTools == nullptr || getMltModel() == nullptr)
        return JOB::Result_UnknownError;
    // Every path from here must reach resumeOutputMidi, so the checks that can fail stand before
    // this line.
    jobTools->suspendOutputMidi(GroupId_Transition);
    const bool parts[PerfLeaf::PerformancePartSum] = {part1, part2, part3, part4};
    if (all || common)
        initCommonBlock(true, true);
    for (unsigned short part = 0; part < PerfLeaf::PerformancePartSum; ++part)
    {
        if (all || parts[part])
            initPartBlock(part, false, true);
    }
    if (all || audio)
        initAudioPartBlock(0, true);
    if (all)
        initAudioPartBlock(1, true);
    jobTools->resumeOutputMidi();
    return JOB::Result_Success;
}

// Sets the byte leaves of one part to their initial values, up to partLeafSum or the size of the
// node, whichever is smaller.
void JobPerformanceInit::initPartBlockParam8(unsigned short part, MultiParameterModel::PartNode& node,
                                             bool force)
{
    const unsigned short last =
        std::min<unsigned short>(performance_jobs::partLeafSum, node.param8.getElementSum());
    for (unsigned short leaf = 0; leaf < last; ++leaf)
    {
        unsigned char value = Record::initial(node.param8, leaf);
        // The part switch does not take its initial value from the node. Part 0 gets 1 and parts 1
        // to 3 get 0, so an initialised performance starts with only its first part on.
        if (leaf == MultiJobLeaf::PartSwitch)
            value = part == 0 ? 1 : 0;
        Record::set(node.param8, leaf, value, force);
    }
}

std::string JobPerformanceInit::getCommonDefaultName()
{
    return "InitializedPerform";
}

// --- JobPerformanceStore ---

JobPerformanceStore::JobPerformanceStore(JobTools* tools, unsigned int type) : MultiStoreBase(tools, type) {}
JobPerformanceStore::~JobPerformanceStore() = default;

// Stores the edited performance under the bank and number in the first three cells, then points
// the model at that place. A fourth byte says whether Program is to follow as well.
unsigned int JobPerformanceStore::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    std::uint8_t cells[3] = {};
    if (const unsigned int checked = MultiJobTools::readStateCells(isStatePerformance(), argument, cells);
        checked != JOB::Result_Success)
        return checked;
    unsigned int content = 0;
    // A destination without a content number of its own is refused here, before anything is
    // stored.
    if (!PerfLeaf::userPerformance(cells[0], cells[1], cells[2], content))
        return JOB::Result_ArgumentError;
    // Read ahead of the store, so an argument that lacks this byte stores nothing.
    std::uint8_t select = 0;
    if (!argument->readU8(select))
        return JOB::Result_ArgumentError;
    const unsigned int result =
        storeMultiContents(ContSrv::ContType_Performance, content, PerfLeaf::PerformancePartSum);
    // A failed store leaves the edits shown as unsaved and the performance where it was.
    if (result != JOB::Result_Success)
        return result;
    jobTools->clearEditFlagToMulti();
    if (AdditionalParameterModel* additional = getAddModel())
    {
        Record::set(additional->performance.param8, ADD::BankLeaf::Msb, static_cast<unsigned char>(cells[0]),
                    true);
        Record::set(additional->performance.param8, ADD::BankLeaf::Lsb, static_cast<unsigned char>(cells[1]),
                    true);
        Record::set(additional->performance.param8, ADD::BankLeaf::Current,
                    static_cast<unsigned char>(cells[2]), true);
        // Current takes the new number after every successful store, Program only on request.
        // Storing to number 9 with select 0 leaves Current at 9 and Program at its old value.
        if (select != 0)
            Record::set(additional->performance.param8, ADD::BankLeaf::Program,
                        static_cast<unsigned char>(cells[2]), true);
    }
    return result;
}

// --- PerformanceRecallCompare ---

PerformanceRecallCompare::PerformanceRecallCompare(JobTools* tools, unsigned int type)
    : PerformanceReflect(tools, type), buffer_(PerfLeaf::newLocalBuffer())
{
}
PerformanceRecallCompare::~PerformanceRecallCompare() = default;

unsigned int PerformanceRecallCompare::execOther(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder* reply,
                                                 unsigned char operation)
{
    return CompareDispatch::other(*this, argument, reply, operation);
}

// Puts the saved edit back and then empties the buffer, even if the recall failed, so a second
// call finds nothing and answers DoNothing. The models setting is turned on first, as the
// counterpart of the false that escapeEditBuffer ends with.
unsigned int PerformanceRecallCompare::execRecall(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    changeModelsSetting(true);
    ContSrv::Data* buffer = getCompareBuffer(true);
    jobTools->sendMmsEventPortStopArpeggio(true, nullptr);
    unsigned int result = JOB::Result_DoNothing;
    if (!isEmpty(*buffer))
        result = recallPerformanceContents(buffer);
    delCompareBuffer();
    return result;
}

// Saves the edit without the mode word and asks for the stored performance to be shown in its
// place.
unsigned int PerformanceRecallCompare::execEscape(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return escapeEditBuffer(false, true);
}

// Saves the edit and, if asked, replaces it with the stored performance. The save has to come
// first, because reflecting the stored contents changes the models it reads from.
unsigned int PerformanceRecallCompare::escapeEditBuffer(bool withMode, bool reflectStored)
{
    ContSrv::Data* buffer = getCompareBuffer(true);
    Block::clear(*buffer);
    jobTools->sendMmsEventPortStopArpeggio(true, nullptr);
    escapeMultiData(buffer, PerfLeaf::PerformancePartSum);
    AdditionalParameterModel* additional = getAddModel();
    // The mode word goes behind the contents, and recellEditBuffer looks for it there, so both
    // calls need the same withMode. Without a model a 0 is written, which keeps the layout the
    // same.
    if (withMode)
        (void)buffer->write(static_cast<unsigned int>(
            additional != nullptr ? Record::get(additional->common.param8, ADD::ModeEditCompareIndex) : 0));
    unsigned int result = JOB::Result_Success;
    if (reflectStored && additional != nullptr)
    {
        unsigned int content = 0;
        // If the current bank and number have no stored content, nothing is reflected, the edit
        // stays in the models and the result is still success.
        if (PerfLeaf::userPerformance(Record::get(additional->performance.param8, ADD::BankLeaf::Msb),
                                      Record::get(additional->performance.param8, ADD::BankLeaf::Lsb),
                                      Record::get(additional->performance.param8, ADD::BankLeaf::Current),
                                      content))
            result = reflectMultiContents(ContSrv::ContType_Performance, content, false);
    }
    changeModelsSetting(false);
    return result;
}

// Counterpart of escapeEditBuffer. With clear false the saved edit stays in the buffer and can be
// recalled again.
unsigned int PerformanceRecallCompare::recellEditBuffer(bool withMode, bool clear)
{
    changeModelsSetting(true);
    ContSrv::Data* buffer = getCompareBuffer(true);
    jobTools->sendMmsEventPortStopArpeggio(true, nullptr);
    unsigned int result = JOB::Result_DoNothing;
    if (!isEmpty(*buffer))
    {
        result = recallPerformanceContents(buffer);
        unsigned int mode = 0;
        AdditionalParameterModel* additional = getAddModel();
        // The mode follows the contents in the buffer, so it is read only after their recall has
        // succeeded. If no word can be read, ModeEditCompareIndex keeps its value.
        if (withMode && result == JOB::Result_Success && additional != nullptr && buffer->read(&mode) == 1)
            Record::set(additional->common.param8, ADD::ModeEditCompareIndex,
                        static_cast<unsigned char>(mode), false);
    }
    if (clear)
        delCompareBuffer();
    return result;
}

unsigned int PerformanceRecallCompare::recallPerformanceContents(ContSrv::Data* data)
{
    unsigned int parts = 0;
    return recallPerformanceContents(data, parts);
}

// Writes a saved performance back into the models and then loads the voice of each part. The
// caller must have placed data at the start of the record, as getCompareBuffer(true) does.
unsigned int PerformanceRecallCompare::recallPerformanceContents(ContSrv::Data* data, unsigned int& partCount)
{
    if (data == nullptr || jobTools == nullptr)
        return JOB::Result_UnknownError;
    jobTools->changeStatusReflectMultiExecut(true);
    partCount = 0;
    // A saved record that is not whole is refused before anything is written.
    const unsigned int result = recallMultiData(data, partCount);
    if (result == JOB::Result_Success)
    {
        // The voice numbers are asked for only now, when the recalled parts are in place. With
        // partCount at 4 this covers parts 0 to 3. A voice that fails to load does not change the
        // result.
        for (unsigned short part = 0; part < partCount; ++part)
            (void)reflectVoiceContents(getCurrentVoiceContentNumber(part), part, false);
    }
    // Also reached when the record was refused, so the status set above never stays on.
    jobTools->changeStatusReflectMultiExecut(false);
    return result == JOB::Result_Success ? JOB::Result_Success : result;
}

// Neither clears nor rewinds data itself, so that is left to the caller.
unsigned int PerformanceRecallCompare::escapePerformanceContents(ContSrv::Data* data)
{
    if (data == nullptr)
        return JOB::Result_UnknownError;
    escapeMultiData(data, PerfLeaf::PerformancePartSum);
    return JOB::Result_Success;
}

// Rewinding moves only the position and leaves the contents alone. The buffer stays owned by
// buffer_, so callers must not delete the pointer.
ContSrv::Data* PerformanceRecallCompare::getCompareBuffer(bool rewind)
{
    if (rewind)
        (void)buffer_->seekPayload(0);
    return buffer_.get();
}

// Empties the buffer but does not free it, so a pointer from getCompareBuffer stays usable.
void PerformanceRecallCompare::delCompareBuffer()
{
    Block::clear(*buffer_);
}

// Goes by the payload size and not by the position, so a buffer that has been read to its end
// still counts as filled.
bool PerformanceRecallCompare::isEmpty(const ContSrv::Data& buffer)
{
    return buffer.payloadSize() == 0;
}

// --- JobPerformanceRecall ---

JobPerformanceRecall::JobPerformanceRecall(JobTools* tools, unsigned int type)
    : PerformanceRecallCompare(tools, type)
{
}
JobPerformanceRecall::~JobPerformanceRecall() = default;

// Switches the edit recall on or off by one byte. Only enabled_ changes, and a saved edit stays in
// the buffer.
unsigned int JobPerformanceRecall::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    if (argument == nullptr)
        return JOB::Result_NoneArgumentBufferError;
    if (!isStatePerformance())
        return JOB::Result_CurrentStateError;
    std::uint8_t on = 0;
    if (!argument->readU8(on))
        return JOB::Result_ArgumentError;
    enabled_ = on != 0;
    return JOB::Result_Success;
}

// Each escape replaces the edit saved before. While the job is off it returns early, and the
// buffer keeps what it had.
unsigned int JobPerformanceRecall::execEscape(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    if (!enabled_)
        return JOB::Result_CurrentStateError;
    ContSrv::Data* buffer = getCompareBuffer(true);
    Block::clear(*buffer);
    escapeMultiData(buffer, PerfLeaf::PerformancePartSum);
    return JOB::Result_Success;
}

// Unlike the recall in the base class, this one keeps the buffer, so the same edit can be brought
// back more than once. An empty buffer counts as success here and not as DoNothing.
unsigned int JobPerformanceRecall::execRecall(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    if (!enabled_)
        return JOB::Result_CurrentStateError;
    ContSrv::Data* buffer = getCompareBuffer(true);
    if (isEmpty(*buffer))
        return JOB::Result_Success;
    (void)recallPerformanceContents(buffer);
    jobTools->setEditFlagToMulti();
    return JOB::Result_Success;
}

// Does not look at enabled_, because the category search fills this buffer while it has the job
// switched off and turns it on again afterwards.
void JobPerformanceRecall::setRecallBuffer(const ContSrv::Data& data)
{
    (void)Block::copy(*getCompareBuffer(true), data);
}

// --- the copy bracket ---

PerformanceCopyBase::PerformanceCopyBase(JobTools* tools, unsigned int type)
    : PerformanceRecallCompare(tools, type)
{
}
PerformanceCopyBase::~PerformanceCopyBase() = default;

// Shares compareActive_ with execRecall and inBracket, so opening, closing and the copies in
// between all work on the same bracket state.
unsigned int PerformanceCopyBase::execEscape(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return CompareBrackets::openCopy(*this, compareActive_);
}

unsigned int PerformanceCopyBase::execRecall(EvtSrv::MemoryHolder*, EvtSrv::MemoryHolder*)
{
    return CompareBrackets::closeCopy(*this, compareActive_);
}

// Being a template defined in this source file, it can be used only where this definition is
// visible. Both copy jobs below call it, each with its own lambda type.
template <class Copy> unsigned int PerformanceCopyBase::inBracket(Copy copy)
{
    return CompareBrackets::copyInBracket(*this, compareActive_, copy);
}

// --- JobPerformanceCopyPart ---

JobPerformanceCopyPart::JobPerformanceCopyPart(JobTools* tools, unsigned int type)
    : PerformanceCopyBase(tools, type)
{
}
JobPerformanceCopyPart::~JobPerformanceCopyPart() = default;

// The six cells are the from-current flag, bank msb, bank lsb, number, source code and destination
// code. They are read before the bracket is entered, so a bad argument does not touch it.
unsigned int JobPerformanceCopyPart::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    std::uint8_t cells[6] = {};
    if (const unsigned int checked = MultiJobTools::readStateCells(isStatePerformance(), argument, cells);
        checked != JOB::Result_Success)
        return checked;
    return inBracket(
        [&] { return execCopyPart(cells[0] != 0, cells[1], cells[2], cells[3], cells[4], cells[5]); });
}

// Copies one block, either within the current performance or from a stored one. The whole source
// performance goes into a scratch buffer first, and the block is then taken from there.
unsigned int JobPerformanceCopyPart::execCopyPart(bool fromCurrent, unsigned char msb, unsigned char lsb,
                                                  unsigned char number, unsigned char source,
                                                  unsigned char destination)
{
    // Copying a block onto itself is refused only within the current performance. From a stored
    // one, equal codes are valid, as with part 2 there to part 2 here.
    if (fromCurrent && source == destination)
        return JOB::Result_ArgumentError;
    const auto isPart = [](unsigned char code)
    { return code >= performance_jobs::CodeFirstPart && code <= performance_jobs::CodeLastPart; };
    const auto isAudio = [](unsigned char code)
    { return code == performance_jobs::CodeAdPart || code == performance_jobs::CodeZNetPart; };
    // Source and destination must be of the same kind. 0 to 0, 2 to 4 and 5 to 6 are accepted,
    // while 0 to 1 and 4 to 5 are refused.
    const bool known =
        (source == performance_jobs::CodeCommon && destination == performance_jobs::CodeCommon) ||
        (isPart(source) && isPart(destination)) || (isAudio(source) && isAudio(destination));
    // A pairing outside the table reads nothing.
    if (!known)
        return JOB::Result_ArgumentError;

    Block::Local scratch;
    if (fromCurrent)
    {
        // The position is set back to the start after the save, because the copy reads the same
        // buffer from its beginning.
        escapeMultiData(&scratch.data, PerfLeaf::PerformancePartSum);
        (void)scratch.data.seekPayload(0);
    }
    else
    {
        // Bank and number matter only on this path. They must name a performance that
        // userPerformance accepts, and a failed load ends the copy before any block is written.
        unsigned int content = 0;
        if (!PerfLeaf::userPerformance(msb, lsb, number, content))
            return JOB::Result_ArgumentError;
        const unsigned int result = getMultiData(ContSrv::ContType_Performance, content, scratch.data, true);
        if (result != JOB::Result_Success)
            return result;
    }
    if (source == performance_jobs::CodeCommon)
        return copyCommonToCommon(&scratch.data);
    // Codes become indexes here, so source 2 and destination 4 copy part index 1 to part index 3.
    if (isPart(source))
        return copyPartToPart(&scratch.data,
                              static_cast<unsigned short>(source - performance_jobs::CodeFirstPart),
                              static_cast<unsigned short>(destination - performance_jobs::CodeFirstPart));
    // The source code picks the method and the destination code picks the audio part. Source 6
    // with destination 5 therefore calls copyZNetPartToAudioPart with index 0.
    if (source == performance_jobs::CodeAdPart)
        return copyADPartToAudioPart(&scratch.data,
                                     static_cast<unsigned short>(destination - performance_jobs::CodeAdPart));
    return copyZNetPartToAudioPart(&scratch.data,
                                   static_cast<unsigned short>(destination - performance_jobs::CodeAdPart));
}

// --- JobPerformanceCopyVoice ---

JobPerformanceCopyVoice::JobPerformanceCopyVoice(JobTools* tools, unsigned int type)
    : PerformanceCopyBase(tools, type)
{
}
JobPerformanceCopyVoice::~JobPerformanceCopyVoice() = default;

// The cells hold the voice's bank msb, bank lsb and program, followed by the flags for chorus,
// reverb, master effect and master EQ.
unsigned int JobPerformanceCopyVoice::execEvent(EvtSrv::MemoryHolder* argument, EvtSrv::MemoryHolder*)
{
    std::uint8_t cells[7] = {};
    if (const unsigned int checked = MultiJobTools::readStateCells(isStatePerformance(), argument, cells);
        checked != JOB::Result_Success)
        return checked;
    return inBracket(
        [&]
        {
            return execCopyVoice(cells[0], cells[1], cells[2], cells[3] != 0, cells[4] != 0, cells[5] != 0,
                                 cells[6] != 0);
        });
}

// Takes chorus and reverb from a stored voice and the master nodes from the system model. Bank and
// program are checked only if chorus or reverb is wanted, so a copy of master settings alone works
// with any voice number.
unsigned int JobPerformanceCopyVoice::execCopyVoice(unsigned char msb, unsigned char lsb,
                                                    unsigned char program, bool chorus, bool reverb,
                                                    bool masterEffect, bool masterEq)
{
    MultiParameterModel* multi = getMltModel();
    SystemParameterModel* system = getSysModel();
    if (jobTools == nullptr || multi == nullptr || system == nullptr)
        return JOB::Result_UnknownError;
    unsigned int result = JOB::Result_DoNothing;
    if (chorus || reverb)
    {
        // Starts as the mark for no match. The loop runs to the end, so if two rows were equal the
        // later one would count.
        unsigned short bank = performance_jobs::voiceBankSum;
        for (unsigned short i = 0; i < performance_jobs::voiceBankSum; ++i)
        {
            if (voiceBankSelTable[i].msb == msb && voiceBankSelTable[i].lsb == lsb)
                bank = i;
        }
        // The no-match test has to stand first, because 16 is not a valid row for the program
        // limit. A rejected voice returns here, before the master nodes are copied.
        if (bank == performance_jobs::voiceBankSum || program >= voiceProgramNumberSum[bank])
            return JOB::Result_ArgumentError;
        // The flags are passed as reverb, then chorus, the reverse of this method's own parameter
        // order.
        result = MultiJobTools::loadStoredVoiceEffects(
            *this, JobTools::getVoiceContentNumber(msb, lsb, program), reverb, chorus);
    }

    // Here too the order is turned round, with EQ ahead of effect.
    MultiJobTools::copyMasterNodes(*system, *multi, masterEq, masterEffect);
    // Only DoNothing is raised to success, so an error from loading the voice effects is kept.
    // With master EQ alone the answer is success, and with all four flags off it stays DoNothing.
    if ((masterEq || masterEffect) && result == JOB::Result_DoNothing)
        result = JOB::Result_Success;
    return result;
}

} // namespace CMA
