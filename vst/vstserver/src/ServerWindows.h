#pragma once
// What the editor server asks of the editor's windows.

class R7QIMemAPI;

namespace VstServer
{

// Whether the main editor window is open: the component's client services give an open window for the main
// editor add-on's first entry (class id 95304B36-33F5-4803-B8D7-8DFFC9E2C22B, entry 1). False without a
// memory API or client services.
bool isMainEditorDisplayed(R7QIMemAPI* api);

} // namespace VstServer
