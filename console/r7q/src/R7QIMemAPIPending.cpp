// Operations of the product memory API whose work is not part of this build yet: each answers "not
// implemented" (0x80000001), false, null or an empty result, and changes nothing.
#include "r7q/R7QIMemAPI.h"

namespace r7qi_mem_api_pending
{
constexpr int kPending = IMemAPI::kNotImplemented;
} // namespace r7qi_mem_api_pending
using namespace r7qi_mem_api_pending;

// --- sync ---

bool R7QIMemAPI::MAPI_syncForcedEnd()
{
    return false;
}

// --- user banks ---

int R7QIMemAPI::MAPI_loadUserBankData(VoiceBank::Bank, unsigned int, const void*, unsigned int, bool)
{
    return kPending;
}
