// The server library's exports, found by their plain names when the library is loaded at run time.

#include "EmbeddedWindow.h"
#include "VSTEditorConnect.h"
#include "VSTObserver.h"
#include "vstserver/vstserver_export.h"

// The caller ends the server with release(), which deletes it. A server whose memory API could not
// be created is handed out all the same, and its methods then work without one.
extern "C" VSTSERVER_EXPORT void getVSTEditorConnectObject(VstIEditorConnect** server)
{
    if (server)
        *server = new CVSTEditorConnect;
}

extern "C" VSTSERVER_EXPORT void
getVSTObserverObject(VstIObserver** observer, void* userData, std::uint32_t parameterId, std::int32_t element,
                     std::int32_t index, std::int32_t channel, VstObserverValueCallback valueCallback,
                     VstIObserver::ParamModeType mode, VstObserverEditCallback beginCallback,
                     VstObserverEditCallback endCallback)
{
    // Without a place to store the pointer nothing is created, as nobody could own it.
    if (observer)
        *observer = new CVSTObserver(userData, parameterId, element, index, channel, valueCallback, mode,
                                     beginCallback, endCallback);
}

// The pointer stored here can itself be null, when CEmbeddedWindow::create finds no X11 or no such
// window, so callers must test it.
extern "C" VSTSERVER_EXPORT void getVSTEmbeddedWindowObject(VstIEmbeddedWindow** window,
                                                            std::uint64_t nativeWindow, std::int32_t width,
                                                            std::int32_t height,
                                                            VstEmbeddedResizeCallback resized, void* userData)
{
    if (window)
        *window = CEmbeddedWindow::create(nativeWindow, width, height, resized, userData);
}
