#pragma once
// The concrete executor of a data slot of the creator; null where the slot's kind has none yet (the creator
// then puts the base executor there, which refuses every block).

#include <cstddef>
#include <memory>

#include "bda/BulkExecuter.h"

namespace BDA::Detail
{

std::unique_ptr<BulkExecuter> makeBlockExecuter(std::size_t slot, const BulkExecuterContext& context);

} // namespace BDA::Detail
