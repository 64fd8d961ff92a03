#pragma once
// A VST 3 module loaded from its bundle, as a host loads it.
//
// A bundle is a folder "<Name>.vst3"; its library is "<bundle>/Contents/x86_64-linux/<Name>.so". Loading
// opens the library by its absolute path, finds its three exports (ModuleEntry, ModuleExit and
// GetPluginFactory) before running any of its code, calls ModuleEntry with the library's handle, which must
// answer true, and takes the factory that GetPluginFactory gives. A library that lacks an export, whose entry
// answers false or that gives no factory is refused: the error names the path and the symbol, it is reported
// once through the error channel, and the library is closed again (after ModuleExit when the entry had
// succeeded).
//
// Unloading releases the factory, calls ModuleExit and closes the library, in that order, but never while
// code of the library can still be called: every object made through createInstance, and every other plug-in
// object handed to track, keeps the module loaded. The module holds one reference to each such object, so it
// can safely ask whether anyone else still holds it; once only its own reference is left it releases it. An
// unload that finds objects (or the factory) still held elsewhere leaves the library loaded and waiting, and
// collectPending completes it once they are released. A module that is never collected stays loaded for the
// life of the process, which is safe.
//
// Loading a bundle whose library is loaded already (by another Module, or waiting to be unloaded) gives a
// Module that shares it: the entry is not called again, the factory and the tracked objects are the same, and
// the library is unloaded when the last Module sharing it unloads.
//
// Threads: load, unload, collect and collectPending on the host's main thread, where module exports are
// called. createInstance and track may be called from any thread while the module is loaded (not during its
// unload); one lock guards the list of tracked objects and is never held while plug-in code runs.

#include <memory>
#include <string>
#include <vector>

#include "vst3lite/PluginFactory.h"

namespace Steinberg::Vst::Hosting
{

class Module
{
public:
    // The module of the bundle, or null with the reason in *error (when given).
    static std::unique_ptr<Module> load(const std::string& bundlePath, std::string* error = nullptr);
    // The bundle's library: "<bundle>/Contents/x86_64-linux/<Name>.so"; empty when the path does not name a
    // folder ending in ".vst3".
    static std::string binaryPathOf(const std::string& bundlePath);

    // Unloads (see unload).
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& bundlePath() const { return m_bundlePath; }
    const std::string& binaryPath() const;
    // The library's handle, as given to ModuleEntry; null once unloaded.
    void* handle() const;
    // The module's factory (borrowed); null once unloaded.
    IPluginFactory* factory() const;

    PFactoryInfo factoryInfo() const;
    // The classes in the factory's order, in the extended form when the factory offers it (else the further
    // fields are empty).
    std::vector<PClassInfo2> classes() const;

    // Creates an object of class `cid` answering interface I; the module stays loaded while it lives. Null
    // when the factory refuses or the module is unloaded.
    template <class I> IPtr<I> createInstance(const FUID& cid)
    {
        return IPtr<I>::adopt(static_cast<I*>(instantiate(cid, I::iid)));
    }
    // Keeps the module loaded while `object`, a plug-in object of this module obtained another way (a view,
    // an object a plug-in object made), lives. Null is ignored.
    void track(FUnknown* object);
    // Releases the module's reference to every tracked object that nobody else holds any more (those objects
    // end now, in the order they were tracked); answers how many tracked objects are still held elsewhere.
    int collect();

    // Unloads the library when nothing it made is held any more and answers true; otherwise leaves it loaded,
    // waiting for collectPending, and answers false. Either way this object no longer reaches the library.
    bool unload();
    // Completes the waiting unloads whose objects have all been released; answers how many modules still
    // wait.
    static int collectPending();

    struct Library;

private:
    Module(std::string bundlePath, std::shared_ptr<Library> library);
    void* instantiate(const FUID& cid, const FUID& iid);

    std::string m_bundlePath;
    std::shared_ptr<Library> m_library;
};

} // namespace Steinberg::Vst::Hosting
