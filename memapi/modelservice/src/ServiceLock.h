#pragma once

#include "memapi/ApiLock.h"

namespace ModelService
{

// Holds the API mutex for a scope; does nothing when it does not exist (before initialize, after terminate).
using ServiceLock = MemAPI::ApiLock;

} // namespace ModelService
