/*
 * Client side of an event port: the methods pack their arguments into a small record, send it as
 * one event, and hand back an unsigned result code. A record opens with an operation cell
 * (execute, begin or end), so several methods can share one event type and differ in that cell
 * alone. Most traffic passes through sendEvent, which either returns once the event is sent or
 * collects a reply and extracts the job's own result from it. Forms that take a bank index first
 * translate it to an MSB/LSB pair through lookup tables and reject an index out of range before
 * sending. The ModelInterface methods at the end accept raw byte arguments and turn them into the
 * same records.
 */
#include "assistant/ClientInterface.h"

#include "assistant/Assistant.h"
#include "cma/MultiModelTables.h"
#include "cma/VoiceModel.h"
#include "evtsrv/EvtResult.h"
#include "evtsrv/EvtTypes.h"
#include "evtsrv/MemoryHolder.h"
#include "message/EventTypes.h"
#include "message/JobResult.h"

namespace CMA
{

namespace client_interface
{

// One size serves both the outgoing argument records and the reply buffers.
constexpr unsigned int recordSize = JOB::ArgumentMemory::DefaultSize;
constexpr unsigned char opExecute = JOB::Operation_Execute;
// The end of a comparison or search and the recall jobs share this one operation value; the event
// type tells them apart.
constexpr unsigned char opEnd = JOB::Operation_Recall;
constexpr unsigned char opBegin = JOB::Operation_Escape;

// An argument record under construction: the operation cell, then one cell per field.
class Record
{
public:
    // Writing the operation here guarantees that it is the first cell, whatever fields follow. The
    // results of the writes are not checked in this class, so the operation and all fields
    // together must fit in recordSize.
    explicit Record(unsigned char operation) : memory_(recordSize) { (void)memory_.writeU8(operation); }
    // Keeps the low 8 bits only, so 0x1FF would go out as 0xFF; a bool arrives as 1 or 0.
    // Returning the record lets calls be chained, and the order of the chain is the layout the
    // receiver reads, so fields must not be reordered.
    Record& u8(unsigned int value)
    {
        (void)memory_.writeU8(static_cast<unsigned char>(value));
        return *this;
    }
    // Keeps the low 16 bits only. The width chosen for a field is part of the record layout, so
    // u8, u16 and u32 are not interchangeable even for small values.
    Record& u16(unsigned int value)
    {
        (void)memory_.writeU16(static_cast<unsigned short>(value));
        return *this;
    }
    Record& u32(unsigned int value)
    {
        (void)memory_.writeU32(value);
        return *this;
    }
    // Call this last, after the final field: it rewinds the memory so that reading starts at the
    // operation cell. The pointer refers to a member, so it is valid only while the Record lives;
    // callers here keep the Record in a local variable across the send.
    JOB::ArgumentMemory* ready()
    {
        memory_.rewind();
        return &memory_;
    }

private:
    JOB::ArgumentMemory memory_;
};

// The caller passes the limit because not every operation accepts the same banks: storing a mix
// voice allows voiceBankSelCount, while storing a voice or copying one into a performance stops at
// voiceBankSelCountNoMix. The limit must not exceed the number of table entries. With a limit of
// 10, bank 9 is looked up and bank 10 is refused.
bool voiceBank(unsigned char bank, unsigned short limit, unsigned char& msb, unsigned char& lsb)
{
    if (bank >= limit)
        return false;
    msb = voiceBankSelTable[bank].msb;
    lsb = voiceBankSelTable[bank].lsb;
    return true;
}

// Same contract as voiceBank, with the single limit multiBankSelCount: on false, msb and lsb keep
// their previous values and must not be used.
bool perfBank(unsigned char bank, unsigned char& msb, unsigned char& lsb)
{
    if (bank >= multiBankSelCount)
        return false;
    msb = multiBankSelTable[bank].msb;
    lsb = multiBankSelTable[bank].lsb;
    return true;
}

// Reads the reply's cells from the start of its payload.
bool replyCell(EvtSrv::MemoryHolder& reply, unsigned int index, unsigned int& value)
{
    // Seeking on every call makes the calls independent, so cells can be fetched in any order and
    // repeatedly.
    if (reply.seek(EvtSrv::MemoryHolder::HeaderSize, 0) != 0)
        return false;
    std::uint32_t cell = 0;
    // Reads through the earlier cells to reach the wanted one: index 1 reads cell 0, then cell 1,
    // and keeps the second. This treats the reply as consecutive 32-bit cells.
    for (unsigned int i = 0; i <= index; ++i)
        if (!reply.readU32(cell))
            return false;
    // Assigned only after every read succeeded, so on failure the caller's value stays as it was.
    // Callers rely on this by presetting an error code.
    value = cell;
    return true;
}

} // namespace client_interface

// The manager is handed to the base port and also kept in manager_. The connection is made in the
// body because the base port must be constructed first.
ClientInterface::ClientInterface(EvtSrv::EventPortManager* manager, const char* portName)
    : EvtSrv::EventPort(manager), manager_(manager)
{
    (void)connect(CmaEventPortName, portName, nullptr, nullptr, EvtSrv::ConBehave_Void);
}

// With wait false, the return value only says how the send went, not how the job ended, and a null
// argument is passed on unchanged. With wait true, the return value is the send's code if that
// failed, otherwise the first cell of the reply.
unsigned int ClientInterface::sendEvent(bool wait, unsigned int type, EvtSrv::MemoryHolder* argument)
{
    if (!wait)
        return sendServerPort(type, argument, nullptr, EvtSrv::EvtBehave_Void);
    // Declared outside the if because argument may point into it until sendServerPort has
    // returned. A waiting call without an argument thus still carries an execute operation.
    client_interface::Record own(client_interface::opExecute);
    if (argument == nullptr)
        argument = own.ready();
    EvtSrv::MemoryHolder reply(client_interface::recordSize);
    const unsigned int result = sendServerPort(type, argument, &reply, EvtSrv::EvtBehave_Void);
    // The reply is read only after a successful send; otherwise the port's code is returned in
    // place of a job result.
    if (result != EvtSrv::EvtRes_Success)
        return result;
    // Preset, because replyCell leaves it alone when the cell is missing; the caller then gets
    // Result_UnknownError rather than a success.
    unsigned int jobResult = JOB::Result_UnknownError;
    // A reply without its result cell cannot tell what the job did.
    (void)client_interface::replyCell(reply, 0, jobResult);
    return jobResult;
}

// --- stores ---
// Every store waits for the job's answer: a store that failed must not look successful.

unsigned int ClientInterface::storeUtility()
{
    client_interface::Record r(client_interface::opExecute);
    return sendEvent(true, EvtTyp_StoreOfSystem, r.ready());
}

// The flag travels as a byte holding 1 or 0, as do the other bool parameters written with u8.
unsigned int ClientInterface::storeMaster(unsigned char number, bool flag)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(number).u8(flag);
    return sendEvent(true, EvtTyp_StoreOfMaster, r.ready());
}

unsigned int ClientInterface::storeRemote(unsigned char number)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(number).u8(1);
    return sendEvent(true, EvtTyp_StoreOfRemote, r.ready());
}

// This form takes the bank as an MSB/LSB pair; the overload with a bank index resolves the pair
// and ends up here. Only the number of arguments separates the two.
unsigned int ClientInterface::storePerf(unsigned char msb, unsigned char lsb, unsigned char program,
                                        bool flag)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(msb).u8(lsb).u8(program).u8(flag);
    return sendEvent(true, EvtTyp_JobPerformanceStore, r.ready());
}

unsigned int ClientInterface::storePerf(unsigned char bank, unsigned char program, bool flag)
{
    unsigned char msb = 0;
    unsigned char lsb = 0;
    // An unknown bank is answered locally and no event is sent.
    if (!client_interface::perfBank(bank, msb, lsb))
        return JOB::Result_ArgumentError;
    return storePerf(msb, lsb, program, flag);
}

// Does its own send instead of using sendEvent because the outcome is taken from the second reply
// cell, while sendEvent returns the first.
unsigned int ClientInterface::storeMix(unsigned char number, bool flag)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(number).u8(1).u8(flag).u8(2);
    EvtSrv::MemoryHolder reply(client_interface::recordSize);
    const unsigned int result = sendServerPort(EvtTyp_StoreOfMix, r.ready(), &reply, EvtSrv::EvtBehave_Void);
    if (result != EvtSrv::EvtRes_Success)
        return result;
    // Remains Result_UnknownError if the reply is too short to hold a second cell.
    unsigned int stored = JOB::Result_UnknownError;
    (void)client_interface::replyCell(reply, 1, stored);
    return stored;
}

// The part is a 16-bit field and comes before the bank pair, unlike reflectVoiceForComparison,
// where it follows the program.
unsigned int ClientInterface::storeMixVoice(unsigned short part, unsigned char msb, unsigned char lsb,
                                            unsigned char program, bool flag)
{
    client_interface::Record r(client_interface::opExecute);
    r.u16(part).u8(msb).u8(lsb).u8(program).u8(flag);
    return sendEvent(true, EvtTyp_StoreOfMixVoice, r.ready());
}

unsigned int ClientInterface::storeMixVoice(unsigned short part, unsigned char bank, unsigned char program,
                                            bool flag)
{
    unsigned char msb = 0;
    unsigned char lsb = 0;
    // Uses the wider limit voiceBankSelCount, so banks that storeVoice refuses can be valid here.
    if (!client_interface::voiceBank(bank, voiceBankSelCount, msb, lsb))
        return JOB::Result_ArgumentError;
    return storeMixVoice(part, msb, lsb, program, flag);
}

unsigned int ClientInterface::storeVoice(unsigned char msb, unsigned char lsb, unsigned char program,
                                         bool flag)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(msb).u8(lsb).u8(program).u8(flag);
    return sendEvent(true, EvtTyp_StoreOfVoice, r.ready());
}

unsigned int ClientInterface::storeVoice(unsigned char bank, unsigned char program, bool flag)
{
    unsigned char msb = 0;
    unsigned char lsb = 0;
    // Checks against voiceBankSelCountNoMix rather than the full count, so the banks beyond it are
    // refused with Result_ArgumentError.
    if (!client_interface::voiceBank(bank, voiceBankSelCountNoMix, msb, lsb))
        return JOB::Result_ArgumentError;
    return storeVoice(msb, lsb, program, flag);
}

// --- reflects by event ---

unsigned int ClientInterface::reflect(EvtSrv::MemoryHolder* pending)
{
    // The null test must come first, since the size is read through the pointer. A missing or
    // empty buffer gets the same code as one too short to hold an event type.
    if (pending == nullptr || pending->getPayloadSize() == 0)
        return JOB::Result_NoneArgumentBufferError;
    if (pending->seek(EvtSrv::MemoryHolder::HeaderSize, 0) != 0)
        return JOB::Result_NoneArgumentBufferError;
    // Expected payload, in order: 32-bit event type, 32-bit number, 16-bit part, 8-bit flag.
    std::uint32_t type = 0;
    if (!pending->readU32(type))
        return JOB::Result_NoneArgumentBufferError;
    // Only a voice reflect is forwarded. Another type yields Result_Void with nothing sent, and
    // its remaining fields are not read.
    if (type != EvtTyp_ReflectOfVoice)
        return JOB::Result_Void;
    std::uint32_t number = 0;
    std::uint16_t part = 0;
    std::uint8_t flag = 0;
    // The reads run left to right and stop at the first failure, so a record cut off after the
    // type is refused instead of being sent with zeros.
    if (!pending->readU32(number) || !pending->readU16(part) || !pending->readU8(flag))
        return JOB::Result_ArgumentError;
    client_interface::Record r(client_interface::opExecute);
    // The event type is not copied into the new record, since it is passed to sendEvent
    // separately. Any nonzero flag is normalised to 1.
    r.u32(number).u16(part).u8(flag != 0 ? 1 : 0);
    return sendEvent(false, EvtTyp_ReflectOfVoice, r.ready());
}

// Shares its event with reflectPresetMulti and reflectInitialMulti. The first field tells the
// three apart: 1 here, 23 and 24 there; the rest of the layout is the same and must stay so.
unsigned int ClientInterface::reflectMulti(unsigned char number, bool wait)
{
    client_interface::Record r(client_interface::opExecute);
    r.u32(1).u32(number).u8(1);
    return sendEvent(wait, EvtTyp_ReflectOfMulti, r.ready());
}

unsigned int ClientInterface::reflectPresetMulti(unsigned short number, bool wait)
{
    client_interface::Record r(client_interface::opExecute);
    r.u32(23).u32(number).u8(1);
    return sendEvent(wait, EvtTyp_ReflectOfMulti, r.ready());
}

unsigned int ClientInterface::reflectInitialMulti(unsigned short number, bool wait)
{
    client_interface::Record r(client_interface::opExecute);
    r.u32(24).u32(number).u8(1);
    return sendEvent(wait, EvtTyp_ReflectOfMulti, r.ready());
}

// The trailing 1 is a fixed field that callers cannot choose; only flag is theirs.
unsigned int ClientInterface::reflectPerformanceCommon(unsigned char msb, unsigned char lsb,
                                                       unsigned char program, bool flag, bool wait)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(msb).u8(lsb).u8(program).u8(flag).u8(1);
    return sendEvent(wait, EvtTyp_ReflectOfPerfCommonBlock, r.ready());
}

unsigned int ClientInterface::reflectPerformancePart(unsigned char part, bool flag, bool wait)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(part).u8(flag);
    return sendEvent(wait, EvtTyp_ReflectOfPerfPartBlock, r.ready());
}

// The number is widened to a 32-bit field although the parameter is a single byte, as in
// reflectDemoCommon, which sends the same record without the flag.
unsigned int ClientInterface::reflectMultiCommon(unsigned char number, bool flag, bool wait)
{
    client_interface::Record r(client_interface::opExecute);
    r.u32(number).u8(flag).u8(1);
    return sendEvent(wait, EvtTyp_ReflectOfMultiCommonBlock, r.ready());
}

unsigned int ClientInterface::reflectMultiPart(unsigned char part, bool flag, bool wait)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(part).u8(flag);
    return sendEvent(wait, EvtTyp_ReflectOfMultiPartBlock, r.ready());
}

unsigned int ClientInterface::reflectDemoCommon(unsigned char number, bool wait)
{
    client_interface::Record r(client_interface::opExecute);
    r.u32(number).u8(1);
    return sendEvent(wait, EvtTyp_ReflectOfDemoCommonBlock, r.ready());
}

unsigned int ClientInterface::reflectDemoPart(unsigned char part, bool wait)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(part);
    return sendEvent(wait, EvtTyp_ReflectOfDemoPartBlock, r.ready());
}

// --- comparisons and searches ---

unsigned int ClientInterface::changeComparisonOfMulti(unsigned char on, bool wait)
{
    // Only 0 and 1 have a meaning: 1 sends the begin operation and 0 the end operation. A value
    // such as 2 is refused rather than treated as on.
    if (on > 1)
        return JOB::Result_ArgumentError;
    // The record consists of the operation cell alone. It is built directly in a MemoryHolder, so
    // the seek back to the start of the payload does what Record::ready does elsewhere.
    EvtSrv::MemoryHolder record(client_interface::recordSize);
    (void)record.writeU8(on == 1 ? client_interface::opBegin : client_interface::opEnd);
    (void)record.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    return sendEvent(wait, EvtTyp_TryComparisonOfMulti, &record);
}

// Uses the same event as changeComparisonOfMulti, with the execute operation in place of begin or
// end, and always waits for the answer.
unsigned int ClientInterface::reflectMultiForComparison(unsigned char number)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(number);
    return sendEvent(true, EvtTyp_TryComparisonOfMulti, r.ready());
}

// Begin, end and reflectVoiceForComparison share one event. Begin and end carry only the part; the
// execute form puts the bank pair and program ahead of it.
unsigned int ClientInterface::beginComparisonOfVoice(unsigned short part)
{
    client_interface::Record r(client_interface::opBegin);
    r.u16(part);
    return sendEvent(true, EvtTyp_TryComparisonOfVoice, r.ready());
}

unsigned int ClientInterface::endComparisonOfVoice(unsigned short part)
{
    client_interface::Record r(client_interface::opEnd);
    r.u16(part);
    return sendEvent(true, EvtTyp_TryComparisonOfVoice, r.ready());
}

unsigned int ClientInterface::reflectVoiceForComparison(unsigned char msb, unsigned char lsb,
                                                        unsigned char program, unsigned short part)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(msb).u8(lsb).u8(program).u16(part).u8(1);
    return sendEvent(true, EvtTyp_TryComparisonOfVoice, r.ready());
}

// Same rules as changeComparisonOfMulti: 0 ends, 1 begins, anything larger is refused before a
// record is built.
unsigned int ClientInterface::changeComparisonOfPerf(unsigned char on, bool wait)
{
    if (on > 1)
        return JOB::Result_ArgumentError;
    EvtSrv::MemoryHolder record(client_interface::recordSize);
    (void)record.writeU8(on == 1 ? client_interface::opBegin : client_interface::opEnd);
    (void)record.seek(EvtSrv::MemoryHolder::HeaderSize, 0);
    return sendEvent(wait, EvtTyp_TryComparisonOfPerf, &record);
}

unsigned int ClientInterface::reflectPerfForComparison(unsigned char msb, unsigned char lsb,
                                                       unsigned char program)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(msb).u8(lsb).u8(program);
    return sendEvent(true, EvtTyp_TryComparisonOfPerf, r.ready());
}

// The 16-bit zero stands where beginCategorySearchOfMixVoice puts its part, so both records have
// the same shape although their events differ.
unsigned int ClientInterface::beginCategorySearch(bool flag)
{
    client_interface::Record r(client_interface::opBegin);
    r.u16(0).u8(flag);
    return sendEvent(true, EvtTyp_TryComparisonOfVoiceCtgrySrch, r.ready());
}

unsigned int ClientInterface::endCategorySearch(bool a, bool b)
{
    client_interface::Record r(client_interface::opEnd);
    r.u16(0).u8(a).u8(b);
    return sendEvent(true, EvtTyp_TryComparisonOfVoiceCtgrySrch, r.ready());
}

unsigned int ClientInterface::beginCategorySearchOfPerf(bool flag)
{
    client_interface::Record r(client_interface::opBegin);
    r.u8(flag);
    return sendEvent(true, EvtTyp_TryComparisonOfPerfCtgrySrch, r.ready());
}

unsigned int ClientInterface::endCategorySearchOfPerf(bool a, bool b)
{
    client_interface::Record r(client_interface::opEnd);
    r.u8(a).u8(b);
    return sendEvent(true, EvtTyp_TryComparisonOfPerfCtgrySrch, r.ready());
}

// Callers supply the first flag only; the second is fixed at 1, whereas the other two-flag end
// calls let the caller choose both.
unsigned int ClientInterface::endCategorySearchOfPerfVoice(bool a)
{
    client_interface::Record r(client_interface::opEnd);
    r.u8(a).u8(1);
    return sendEvent(true, EvtTyp_TryComparisonOfPerfVceCtgrySrch, r.ready());
}

unsigned int ClientInterface::reflectPerfVoiceForCategorySearch(unsigned char a, unsigned char b,
                                                                unsigned char c, unsigned char d,
                                                                unsigned char e)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(a).u8(b).u8(c).u8(d).u8(e);
    return sendEvent(true, EvtTyp_TryComparisonOfPerfVceCtgrySrch, r.ready());
}

unsigned int ClientInterface::beginCategorySearchOfMixVoice(unsigned short part, bool flag)
{
    client_interface::Record r(client_interface::opBegin);
    r.u16(part).u8(flag);
    return sendEvent(true, EvtTyp_TryComparisonOfMultiVceCtgrySrch, r.ready());
}

unsigned int ClientInterface::endCategorySearchOfMixVoice(unsigned short part, bool a, bool b)
{
    client_interface::Record r(client_interface::opEnd);
    r.u16(part).u8(a).u8(b);
    return sendEvent(true, EvtTyp_TryComparisonOfMultiVceCtgrySrch, r.ready());
}

// Same field order as reflectVoiceForComparison, including the closing 1, but sent under the
// category search event.
unsigned int ClientInterface::reflectMixVoiceForCategorySearch(unsigned char msb, unsigned char lsb,
                                                               unsigned char program, unsigned short part)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(msb).u8(lsb).u8(program).u16(part).u8(1);
    return sendEvent(true, EvtTyp_TryComparisonOfMultiVceCtgrySrch, r.ready());
}

// Delivers two values from one reply: cell 0 is returned as the job result and cell 1 goes to
// reference, which is why sendEvent is not enough. The reference is written on every path, with
// 0xFFFFFFFF meaning that no number was obtained.
unsigned int ClientInterface::getVoiceContentsNumber(unsigned char a, unsigned short b,
                                                     unsigned int& reference)
{
    client_interface::Record r(client_interface::opExecute);
    r.u32(1).u32(a).u16(b);
    EvtSrv::MemoryHolder reply(client_interface::recordSize);
    const unsigned int result =
        sendServerPort(EvtTyp_GetProgramNumberForAppointPart, r.ready(), &reply, EvtSrv::EvtBehave_Void);
    if (result != EvtSrv::EvtRes_Success)
    {
        reference = 0xFFFFFFFF;
        return result;
    }
    unsigned int jobResult = JOB::Result_UnknownError;
    unsigned int number = 0xFFFFFFFF;
    (void)client_interface::replyCell(reply, 0, jobResult);
    if (!client_interface::replyCell(reply, 1, number))
        number = 0xFFFFFFFF;
    // Set even when cell 0 reports a failed job, so callers should check the returned code before
    // using the number.
    reference = number;
    return jobResult;
}

unsigned int ClientInterface::changeLockStateOfMasterModel(bool lock, bool wait)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(lock);
    return sendEvent(wait, EvtTyp_ChangeLockStateOfMasterModel, r.ready());
}

// Does not wait, so success here means only that the event was sent, not that the reload has
// finished.
unsigned int ClientInterface::reloadUserWaveform()
{
    client_interface::Record r(client_interface::opExecute);
    return sendEvent(false, EvtTyp_UserWaveformReload, r.ready());
}

// --- jobs ---

unsigned int ClientInterface::jobVoiceInitNormal()
{
    // The leading 1 selects everything. The two flags and the mask are filled in as well, with 255
    // setting all eight mask bits.
    client_interface::Record r(client_interface::opExecute);
    r.u8(1).u8(1).u8(1).u8(255);
    return sendEvent(true, EvtTyp_JobVoiceInit_Normal, r.ready());
}

// The leading 0 marks a selective initialise. b1 and b2 travel as bytes of their own, while b3 to
// b10 are packed into one mask byte.
unsigned int ClientInterface::jobVoiceInitNormal(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6,
                                                 bool b7, bool b8, bool b9, bool b10)
{
    const bool bits[8] = {b3, b4, b5, b6, b7, b8, b9, b10};
    unsigned int mask = 0;
    // b3 becomes bit 0 and b10 bit 7. With only b3 and b5 true, i is 0 and 2, giving 1 | 4 = 5.
    // Eight entries fill the byte exactly, so a ninth would be cut off by u8.
    for (unsigned int i = 0; i < 8; ++i)
        if (bits[i])
            mask |= 1u << i;
    client_interface::Record r(client_interface::opExecute);
    r.u8(0).u8(b1).u8(b2).u8(mask);
    return sendEvent(true, EvtTyp_JobVoiceInit_Normal, r.ready());
}

unsigned int ClientInterface::jobVoiceInitDrum()
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(1).u8(1).u8(1).u8(1).u8(255);
    return sendEvent(true, EvtTyp_JobVoiceInit_Drum, r.ready());
}

// Unlike the normal voice form, there are three separate flags, and d is already a complete byte
// that is sent as given.
unsigned int ClientInterface::jobVoiceInitDrum(bool b1, bool b2, bool b3, unsigned char d)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(0).u8(b1).u8(b2).u8(b3).u8(d);
    return sendEvent(true, EvtTyp_JobVoiceInit_Drum, r.ready());
}

// Waits for the job's answer, whereas jobMixRecall and jobPerfRecall return after the send.
unsigned int ClientInterface::jobVoiceRecall()
{
    client_interface::Record r(client_interface::opEnd);
    return sendEvent(true, EvtTyp_JobVoiceRecall, r.ready());
}

unsigned int ClientInterface::jobMixInit()
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(1).u8(0).u8(1).u16(0xFFFF).u8(255);
    return sendEvent(false, EvtTyp_JobMixInit, r.ready());
}

// The array reference accepts exactly 18 flags, so an array of another length does not compile.
// b[0] and b[17] become bytes of their own and the sixteen between them form the mask.
unsigned int ClientInterface::jobMixInit(const bool (&b)[18])
{
    unsigned int mask = 0;
    // n counts the flags from 1, so b[n - 1] lands in bit n - 2. With only b[1] and b[3] true, n
    // is 2 and 4, giving 1 | 4 = 5. The last round takes b[16] into bit 15, the top of the 16-bit
    // field.
    for (unsigned int n = 2; n <= 17; ++n)
        if (b[n - 1])
            mask |= 1u << (n - 2);
    client_interface::Record r(client_interface::opExecute);
    r.u8(0).u8(0).u8(b[0]).u16(mask).u8(b[17]);
    return sendEvent(false, EvtTyp_JobMixInit, r.ready());
}

unsigned int ClientInterface::jobMixRecall()
{
    client_interface::Record r(client_interface::opEnd);
    return sendEvent(false, EvtTyp_JobMixRecall, r.ready());
}

// Begin and end send nothing but the operation cell; jobMixCopyPart uses the same event with the
// execute operation and its four fields. The voice and performance copies below follow the same
// pattern.
unsigned int ClientInterface::beginComparisonOfMixCopyPart()
{
    client_interface::Record r(client_interface::opBegin);
    return sendEvent(true, EvtTyp_JobMixCopy_Part, r.ready());
}

unsigned int ClientInterface::endComparisonOfMixCopyPart()
{
    client_interface::Record r(client_interface::opEnd);
    return sendEvent(true, EvtTyp_JobMixCopy_Part, r.ready());
}

unsigned int ClientInterface::jobMixCopyPart(unsigned char a, unsigned char b, unsigned char c,
                                             unsigned char d)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(a).u8(b).u8(c).u8(d);
    return sendEvent(true, EvtTyp_JobMixCopy_Part, r.ready());
}

unsigned int ClientInterface::beginComparisonOfMixCopyVoice()
{
    client_interface::Record r(client_interface::opBegin);
    return sendEvent(true, EvtTyp_JobMixCopy_Voice, r.ready());
}

unsigned int ClientInterface::endComparisonOfMixCopyVoice()
{
    client_interface::Record r(client_interface::opEnd);
    return sendEvent(true, EvtTyp_JobMixCopy_Voice, r.ready());
}

unsigned int ClientInterface::jobMixCopyVoice(unsigned char a, unsigned char b, bool f1, bool f2, bool f3,
                                              bool f4)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(a).u8(b).u8(f1).u8(f2).u8(f3).u8(f4);
    return sendEvent(true, EvtTyp_JobMixCopy_Voice, r.ready());
}

unsigned int ClientInterface::beginComparisonOfMixCopyPerf()
{
    client_interface::Record r(client_interface::opBegin);
    return sendEvent(true, EvtTyp_JobMixCopy_Perf, r.ready());
}

unsigned int ClientInterface::endComparisonOfMixCopyPerf()
{
    client_interface::Record r(client_interface::opEnd);
    return sendEvent(true, EvtTyp_JobMixCopy_Perf, r.ready());
}

// The six flags are sent as separate bytes in array order, not packed, and the 16-bit c must come
// after them.
unsigned int ClientInterface::jobMixCopyPerf(unsigned char a, unsigned char b, const bool (&f)[6],
                                             unsigned short c)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(a).u8(b);
    for (bool flag : f)
        r.u8(flag);
    r.u16(c);
    return sendEvent(true, EvtTyp_JobMixCopy_Perf, r.ready());
}

unsigned int ClientInterface::jobPerfInit()
{
    client_interface::Record r(client_interface::opExecute);
    // Seven ones: the leading select-all byte and the six flags that the overload below lets the
    // caller choose after a leading 0.
    for (int i = 0; i < 7; ++i)
        r.u8(1);
    return sendEvent(false, EvtTyp_JobPerfInit, r.ready());
}

unsigned int ClientInterface::jobPerfInit(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(0).u8(b1).u8(b2).u8(b3).u8(b4).u8(b5).u8(b6);
    return sendEvent(false, EvtTyp_JobPerfInit, r.ready());
}

unsigned int ClientInterface::jobPerfRecall()
{
    client_interface::Record r(client_interface::opEnd);
    return sendEvent(false, EvtTyp_JobPerfRecall, r.ready());
}

unsigned int ClientInterface::beginComparisonOfPerfCopyPart()
{
    client_interface::Record r(client_interface::opBegin);
    return sendEvent(true, EvtTyp_JobPerfCopy_Part, r.ready());
}

unsigned int ClientInterface::endComparisonOfPerfCopyPart()
{
    client_interface::Record r(client_interface::opEnd);
    return sendEvent(true, EvtTyp_JobPerfCopy_Part, r.ready());
}

// The leading 1 picks the current performance as the source. The three zeros fill the bank pair
// and program that jobPerfCopyPartUser sends, keeping a and b in the same positions.
unsigned int ClientInterface::jobPerfCopyPartCurrent(unsigned char a, unsigned char b)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(1).u8(0).u8(0).u8(0).u8(a).u8(b);
    return sendEvent(false, EvtTyp_JobPerfCopy_Part, r.ready());
}

unsigned int ClientInterface::jobPerfCopyPartUser(unsigned char msb, unsigned char lsb, unsigned char program,
                                                  unsigned char a, unsigned char b)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(0).u8(msb).u8(lsb).u8(program).u8(a).u8(b);
    return sendEvent(false, EvtTyp_JobPerfCopy_Part, r.ready());
}

// Resolves the bank and passes on to the five-argument overload. Every parameter is an unsigned
// char, so a dropped or extra argument would select the other form without a type error.
unsigned int ClientInterface::jobPerfCopyPartUser(unsigned char bank, unsigned char program, unsigned char a,
                                                  unsigned char b)
{
    unsigned char msb = 0;
    unsigned char lsb = 0;
    if (!client_interface::perfBank(bank, msb, lsb))
        return JOB::Result_ArgumentError;
    return jobPerfCopyPartUser(msb, lsb, program, a, b);
}

unsigned int ClientInterface::beginComparisonOfPerfCopyVoice()
{
    client_interface::Record r(client_interface::opBegin);
    return sendEvent(true, EvtTyp_JobPerfCopy_Voice, r.ready());
}

unsigned int ClientInterface::endComparisonOfPerfCopyVoice()
{
    client_interface::Record r(client_interface::opEnd);
    return sendEvent(true, EvtTyp_JobPerfCopy_Voice, r.ready());
}

// Returns after the send, although the begin and end calls on the same event wait for their
// answer.
unsigned int ClientInterface::jobPerfCopyVoice(unsigned char msb, unsigned char lsb, unsigned char program,
                                               bool f1, bool f2, bool f3, bool f4)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(msb).u8(lsb).u8(program).u8(f1).u8(f2).u8(f3).u8(f4);
    return sendEvent(false, EvtTyp_JobPerfCopy_Voice, r.ready());
}

unsigned int ClientInterface::jobPerfCopyVoice(unsigned char bank, unsigned char program, bool f1, bool f2,
                                               bool f3, bool f4)
{
    unsigned char msb = 0;
    unsigned char lsb = 0;
    // Banks beyond voiceBankSelCountNoMix are refused, as in storeVoice.
    if (!client_interface::voiceBank(bank, voiceBankSelCountNoMix, msb, lsb))
        return JOB::Result_ArgumentError;
    return jobPerfCopyVoice(msb, lsb, program, f1, f2, f3, f4);
}

unsigned int ClientInterface::jobMasterInit()
{
    client_interface::Record r(client_interface::opExecute);
    // Select-all byte and both flags are 1, and the four value bytes are 0. The overload sends 0
    // first and takes c to f as whole bytes, not as flags.
    r.u8(1).u8(1).u8(1).u8(0).u8(0).u8(0).u8(0);
    return sendEvent(false, EvtTyp_JobMasterInit, r.ready());
}

unsigned int ClientInterface::jobMasterInit(bool b1, bool b2, unsigned char c, unsigned char d,
                                            unsigned char e, unsigned char f)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(0).u8(b1).u8(b2).u8(c).u8(d).u8(e).u8(f);
    return sendEvent(false, EvtTyp_JobMasterInit, r.ready());
}

unsigned int ClientInterface::jobMixBulk()
{
    client_interface::Record r(client_interface::opExecute);
    return sendEvent(false, EvtTyp_JobMixBulk, r.ready());
}

unsigned int ClientInterface::jobVoiceBulk()
{
    // The event depends on the type of the current model, so the model is consulted before
    // anything is sent. A missing model and a type other than 0 or 1 give the same
    // Result_VoiceTypeError.
    VoiceParameterModel* voice = getVceModel(0);
    if (voice == nullptr)
        return JOB::Result_VoiceTypeError;
    const unsigned char type = voice->voiceType();
    unsigned int event = 0;
    if (type == 0)
        event = EvtTyp_JobNormalVoiceBulk;
    else if (type == 1)
        event = EvtTyp_JobDrumVoiceBulk;
    else
        return JOB::Result_VoiceTypeError;
    // Like the other bulk requests, the record holds the execute operation and no fields, and the
    // call does not wait for the job.
    client_interface::Record r(client_interface::opExecute);
    return sendEvent(false, event, r.ready());
}

unsigned int ClientInterface::jobPerfBulk()
{
    client_interface::Record r(client_interface::opExecute);
    return sendEvent(false, EvtTyp_JobPerfBulk, r.ready());
}

unsigned int ClientInterface::jobMasterBulk()
{
    client_interface::Record r(client_interface::opExecute);
    return sendEvent(false, EvtTyp_JobMasterBulk, r.ready());
}

unsigned int ClientInterface::jobAllBulk()
{
    client_interface::Record r(client_interface::opExecute);
    return sendEvent(false, EvtTyp_JobAllBulk, r.ready());
}

// --- the console's forms ---

unsigned int ModelInterface::jobVoiceInitNormal(unsigned char all, unsigned char a, unsigned char b,
                                                unsigned char mask)
{
    // Any nonzero value selects the full initialise, and a, b and mask are then ignored.
    if (all != 0)
        return jobVoiceInitNormal();
    // Unpacks the mask so that the ten-flag overload can pack it again; bit n must match its bit
    // order. A mask of 5 gives true for bits 0 and 2, which arrive as b3 and b5 and become 5
    // again.
    auto bit = [mask](unsigned int n) { return (mask >> n & 1u) != 0; };
    return jobVoiceInitNormal(a != 0, b != 0, bit(0), bit(1), bit(2), bit(3), bit(4), bit(5), bit(6), bit(7));
}

unsigned int ModelInterface::jobVoiceInitDrum(unsigned char all, unsigned char a, unsigned char b,
                                              unsigned char c, unsigned char d)
{
    if (all != 0)
        return jobVoiceInitDrum();
    // a, b and c are reduced to flags, so 7 is sent as 1, while d keeps its full value. The
    // overload is chosen by argument count.
    return jobVoiceInitDrum(a != 0, b != 0, c != 0, d);
}

// Passes its five values straight into the record without testing a for a select-all case; the
// caller must supply the layout that the ClientInterface forms build, with d as the 16-bit mask.
unsigned int ModelInterface::jobMixInit(unsigned char a, unsigned char b, unsigned char c, unsigned short d,
                                        unsigned char e)
{
    client_interface::Record r(client_interface::opExecute);
    r.u8(a).u8(b).u8(c).u16(d).u8(e);
    // Waits for the job so that a failed initialise is reported as such.
    return sendEvent(true, EvtTyp_JobMixInit, r.ready());
}

} // namespace CMA
