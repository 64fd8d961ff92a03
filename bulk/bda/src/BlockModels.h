#pragma once
// The model an executor works on: the live one of the job tool box's core model while the group is an
// edit buffer (server model), else the temporary one of the group being received or requested. And the
// length check every executor makes before it touches anything.

#include <cstdint>

#include "Report.h"
#include "assistant/CoreModel.h"
#include "bda/BulkExecuter.h"
#include "jobs/JobTools.h"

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

} // namespace BDA::Detail
