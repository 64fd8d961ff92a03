#pragma once
// Content data blocks the jobs make for themselves, and the check of a master or remote block before any of
// it reaches a model.

#include <vector>

#include "contsrv/Constants.h"
#include "contsrv/Data.h"
#include "contsrv/DataFile.h"
#include "jobs/JobTools.h"
#include "jobs/NodeRecord.h"
#include "message/JobResult.h"

namespace CMA::Block
{

// A local content data block: payload capacity 992, write mode, byte-order mark 2.
struct Local
{
    Local() : data(ContSrv::OpenMode_Write, JobTools::LocalBlockSize)
    {
        data.asHolder().setByteOrderMark(EvtSrv::MemoryHolder::ByteOrder_Little);
    }
    ContSrv::Data data;
};

// Empties a block and rewinds it to its payload.
inline void clear(ContSrv::Data& data)
{
    data.resizePayload(0);
    (void)data.seekPayload(0);
}

// The target takes the source's payload as its own, rewound to its start; false when the target refuses
// the bytes (a block opened for reading).
inline bool copy(ContSrv::Data& into, const ContSrv::Data& from)
{
    clear(into);
    const unsigned int size = from.payloadSize();
    const bool written = size == 0 || into.write(from.payloadBytes(), size) == size;
    (void)into.seekPayload(0);
    return written;
}

// A master or remote block: the common record, a count word and as many records. It is taken only whole:
// every length and count word within the block, and every record holding at least the image of the node
// it is for (`child` stands for all the counted ones; null when the model has none). False, with the offset
// where it was, otherwise.
inline bool collectList(ContSrv::Data& data, ModelSrv::ModelPart& common, ModelSrv::ModelPart* child,
                        std::vector<Record::Item>& items)
{
    const unsigned int start = data.getOffset();
    if (!Record::collect(data, Record::listLayout, items))
        return false;
    const unsigned int commonSize = common.getMemorySize(ModelSrv::ModelPartIndex_All);
    const unsigned int childSize = child != nullptr ? child->getMemorySize(ModelSrv::ModelPartIndex_All) : 0;
    for (const Record::Item& item : items)
    {
        const bool shortRecord = (item.step == Record::Step::Record && item.value < commonSize) ||
                                 (item.step == Record::Step::Repeated && item.value < childSize);
        if (shortRecord)
        {
            items.clear();
            (void)data.seek(start, 0);
            return false;
        }
    }
    return true;
}

// Opens a stored content for reading and hands its data to `use`, which answers the result; the data is
// given back and the file closed in every case. JOB::Result_OpenContentsError when the content does not
// open or its data cannot be caught.
template <class Use>
unsigned int readContent(JobTools& tools, ContSrv::_ContType type, unsigned int number, Use use)
{
    ContSrv::DataFile* file = tools.openContentDataFile(type, number, ContSrv::OpenMode_Read);
    if (file == nullptr)
        return JOB::Result_OpenContentsError;
    ContSrv::Data* data = tools.catchContentData(file);
    const unsigned int result = data != nullptr ? use(*data) : JOB::Result_OpenContentsError;
    (void)tools.releaseContentData(file, data);
    tools.closeContentDataFile(file);
    return result;
}

// A stored block into `into` (write mode), rewound to its payload. A content that does not exist, or whose
// data `whole` does not find one whole block, counts as missing: with create, `makeInitial` (into, emptied
// first) writes the block of the initial model; otherwise JOB::Result_OpenContentsError. Data that cannot be
// caught is JOB::Result_OpenContentsError.
template <class Whole, class MakeInitial>
unsigned int getStoredData(JobTools& tools, ContSrv::_ContType type, unsigned int number, ContSrv::Data& into,
                           bool create, Whole whole, MakeInitial makeInitial)
{
    if (ContSrv::DataFile* file = tools.openContentDataFile(type, number, ContSrv::OpenMode_Read))
    {
        ContSrv::Data* data = tools.catchContentData(file);
        const bool caught = data != nullptr;
        const bool isWhole = caught && whole(*data);
        const bool taken = isWhole && copy(into, *data);
        (void)tools.releaseContentData(file, data);
        tools.closeContentDataFile(file);
        if (!caught)
            return JOB::Result_OpenContentsError;
        if (isWhole)
            return taken ? JOB::Result_Success : JOB::Result_OpenContentsError;
    }
    if (!create)
        return JOB::Result_OpenContentsError;
    clear(into);
    return makeInitial(into);
}

// A stored master or remote block: a common record and its child records, as getStoredData.
template <class MakeInitial>
unsigned int getListData(JobTools& tools, ContSrv::_ContType type, unsigned int number, ContSrv::Data& into,
                         bool create, ModelSrv::ModelPart& common, ModelSrv::ModelPart* child,
                         MakeInitial makeInitial)
{
    return getStoredData(
        tools, type, number, into, create,
        [&](ContSrv::Data& data)
        {
            std::vector<Record::Item> items;
            return collectList(data, common, child, items);
        },
        makeInitial);
}

} // namespace CMA::Block
