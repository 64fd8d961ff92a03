#pragma once
// The plug-in module's constants: its class ids, the building blocks of the editor server's library path, the
// names of the server's two exports, and the host device and track names the routing relies on.
//
// The server library lies where Platform::Paths::serverLibrary() says, computed here without linking the
// paths layer (a bundle links no library of the project): ROOT is "TARNLOW_ROOT" when it is an absolute path;
// else the install tree the bundle's file really lies in (ROOT/lib/vst3/Korvel/Tarnlow AB.vst3/..., also when
// the host reached it through a link, as an install into a prefix outside the hosts' folders leaves one in
// ~/.vst3); else, for a bundle copied alone elsewhere, the install prefix it was built for. The environment
// is read at every call. Any thread may call.

#include <string>

#include "vst3lite/FUnknown.h"

namespace VstR7qModule
{

// The processor class; also named by the preset files.
inline constexpr Steinberg::FUID Vstr7qUid{0x659A6D1C, 0xD0FE46A0, 0xBE55A481, 0xBE5E591F};
// The controller class, which the processor names as its controller.
inline constexpr Steinberg::FUID Vstr7qControllerUid{0x52E2848D, 0xFB9648B8, 0x978782F1, 0xA7B30A4D};

inline constexpr const char* kVendor = "Korvel Corporation";
inline constexpr const char* kVersion = "1.6.6";
inline constexpr const char* kSdkVersion = "VST 3.5.0";
inline constexpr const char* kProcessorName = "Tarnlow A / Tarnlow B VST";
inline constexpr const char* kControllerName = "Tarnlow A / Tarnlow B VST Controller";
inline constexpr const char* kProcessorSubCategories = "Instrument|External|OnlyRT|DSPBased";

inline constexpr const char* modelFolder = "Tarnlow AB";
inline constexpr const char* dllNameFront = "libvst_";
inline constexpr const char* productCode = "tarnlow";
inline constexpr const char* dllNameBack = "_vstserver";
inline constexpr const char* libraryExtension = ".so.1";
inline constexpr const char* connectFuncName = "getVSTEditorConnectObject";
inline constexpr const char* observerFuncName = "getVSTObserverObject";
inline constexpr const char* DeviceClassID = "Mixer";
inline constexpr const char* MIDITrackType = "MidiChannel";
inline constexpr const char* InstrumentTrackType = "Synth";

// ROOT/lib/korvel-vst/: the folder that holds one folder per model.
std::string dllInstallPath();
// The roots of the preset folders, as the paths layer gives them: the user's HOME/.vst3/presets/ (the
// password database's home when HOME is unset or not absolute) and the machine's ROOT/share/vst3/presets/.
std::string userPresetRoot();
std::string systemPresetRoot();
// dllInstallPath() + model folder + "/" + dllNameFront + productCode + dllNameBack + libraryExtension.
std::string serverLibraryPath();

} // namespace VstR7qModule
