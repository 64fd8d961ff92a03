#pragma once
// The editor servers that the module's controllers hold now. A controller enters its server once it has it
// and removes it before it lets it go; the processor accepts a server from a connection message only when it
// is entered here, so that no other 8 bytes are ever called through.
//
// Any thread may call; one lock guards the list and is held for nothing else.

class VstIEditorConnect;

namespace VstR7qModule::ServerRegistry
{

void add(VstIEditorConnect* server);
// Removes one entry of the server (a lent server may be entered by two controllers in turn).
void remove(VstIEditorConnect* server);
bool holds(const VstIEditorConnect* server);

} // namespace VstR7qModule::ServerRegistry
