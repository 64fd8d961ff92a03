#include "memapi/IMemAPI.h"

#include "memapi/HostInterfaces.h"

// The key functions: each interface's type information lives in this library alone, so a dynamic_cast in
// another library finds the same one.
IMemAPI::~IMemAPI() = default;
TMIDIProxyInOut::~TMIDIProxyInOut() = default;
IPrefsQuery::~IPrefsQuery() = default;
