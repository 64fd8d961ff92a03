#pragma once
// The host's own calls into the plug-in during which the plug-in calls nothing back through the host's
// component handler.
//
// A host may hold, for the length of a call such as loading a preset (the component's and the controller's
// state), what its handler's answers wait for: a restart requested from inside that call waits for good
// (Ardour 7 holds, around a preset's load, what its restartComponent waits for). So every entry
// point through which a host hands over a state, starts, connects or ends the plug-in, or attaches or removes
// a view opens a HostCallScope on its thread; what the editor or the controller would tell the host meanwhile
// (edits, the state's change, a restart) waits for the controller's next timer tick, after the call has
// returned.
//
// The scope is counted per thread: the editor reports its changes on the thread that made them, which inside
// a host call is the host's.

namespace VstR7qModule
{

class HostCallScope
{
public:
    HostCallScope() { ++t_depth; }
    ~HostCallScope() { --t_depth; }
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

    // Whether the calling thread is inside one of the host's calls.
    static bool inside() { return t_depth > 0; }

private:
    static inline thread_local int t_depth = 0;
};

} // namespace VstR7qModule
