#pragma once
// The model an executor works on: the live one of the job tool box's core model while the group is an
// edit buffer (server model), else the temporary one of the group being received or requested. And the
// node and length checks every executor makes before it touches anything.

#include <cstdint>

#include "Report.h"
#include "bda/BulkExecuter.h"
#include "jobs/JobTools.h"
#include "message/CoreModel.h"

namespace BDA::Detail
{

template <class Model>
Model* chooseModel(const BulkExecuter& executer, Model* (CMA::CoreModel::*live)(),
                   Model* (CMA::JobTools::*temporary)(CMA::TemporaryCoreModel*))
{
    CMA::JobTools* tools = executer.getJobTools();
    if (tools == nullptr)
        return nullptr;
    if (executer.isServerModel())
    {
        CMA::CoreModel* core = tools->getCoreModel();
        return core != nullptr ? (core->*live)() : nullptr;
    }
    if (executer.getTemporaryModel() == nullptr)
        return nullptr;
    return (tools->*temporary)(executer.getTemporaryModel());
}

// False (with the report `format`, which takes the correct and the given length) when `size` is not the
// executor's data size or there are no bytes.
inline bool lengthFits(const BulkExecuter& executer, const void* data, std::uint32_t size, const char* file,
                       int line, const char* format)
{
    if (size == executer.getDataSize() && data != nullptr)
        return true;
    report(file, line, format, static_cast<unsigned int>(executer.getDataSize()),
           static_cast<unsigned int>(size));
    return false;
}

// The checks an executor makes before it touches anything: its node (none: `nullMessage` and
// BDA_ERROR_ALL), then the length (as lengthFits: BDA_ERROR_MSG_SIZE). BDA_SUCCESS when both hold.
template <class Node>
std::uint32_t checkBlock(const BulkExecuter& executer, const Node* node, const void* data, std::uint32_t size,
                         const char* file, int line, const char* format,
                         const char* nullMessage = "Temporary Model is NULL !!!\n")
{
    if (node == nullptr)
    {
        report(file, line, nullMessage);
        return BDA_ERROR_ALL;
    }
    return lengthFits(executer, data, size, file, line, format) ? BDA_SUCCESS : BDA_ERROR_MSG_SIZE;
}

// Switches the cross-leaf correction of a leaf array (a voice element's, a master EQ's) off while a block is
// loaded into it, so that each value arrives as it was sent whatever the leaves already held, and back to
// what it was afterwards.
template <class Leaves> class CorrectionOff
{
public:
    explicit CorrectionOff(Leaves& leaves) : leaves_(leaves), was_(leaves.isCorrectType())
    {
        leaves_.changeCorrectType(false);
    }
    ~CorrectionOff() { leaves_.changeCorrectType(was_); }
    CorrectionOff(const CorrectionOff&) = delete;
    CorrectionOff& operator=(const CorrectionOff&) = delete;

private:
    Leaves& leaves_;
    bool was_;
};

} // namespace BDA::Detail
