#include "vst3lite/hosting/Module.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "jstd/JDebug.h"
#include "platform/paths/DynamicLibrary.h"

namespace Steinberg::Vst::Hosting
{

using ModuleEntryFunction = bool (*)(void*);
using ModuleExitFunction = bool (*)();
using GetPluginFactoryFunction = IPluginFactory* (*)();

// What the module owns of its library. Kept apart from Module so that an unload that must wait can hand it to
// the waiting list and complete later.
struct Module::Library
{
    std::string binaryPath;
    void* handle = nullptr;
    IPluginFactory* factory = nullptr; // one reference
    ModuleExitFunction exit = nullptr;

    std::mutex mutex;               // guards tracked
    std::vector<FUnknown*> tracked; // one reference each, in the order they were tracked
};

namespace hosting_module
{

const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

// The libraries loaded now, by handle, and those whose unload waits for their objects. Never destroyed: what
// is still waiting when the process ends stays loaded, and its objects stay reachable.
struct Registry
{
    std::mutex mutex; // guards both members; never held while module code runs
    std::map<void*, std::weak_ptr<Module::Library>> loaded;
    std::vector<std::shared_ptr<Module::Library>> pending;
};

Registry& registry()
{
    static auto* instance = new Registry;
    return *instance;
}

// True when `object` has no reference but the one the caller holds. The caller's reference keeps it alive
// while it is asked.
bool onlyOwnReference(FUnknown* object)
{
    object->addRef();
    return object->release() == 1;
}

// Releases every tracked object that nobody else holds. Releasing one may drop the last outside reference of
// another (a component holds its peer), so passes repeat while they free something. Answers how many remain.
int collectObjects(Module::Library& library)
{
    std::vector<FUnknown*> objects;
    {
        std::lock_guard lock(library.mutex);
        objects.swap(library.tracked);
    }
    for (bool freed = true; freed && !objects.empty();)
    {
        freed = false;
        std::vector<FUnknown*> held;
        for (FUnknown* object : objects)
        {
            if (onlyOwnReference(object))
            {
                object->release();
                freed = true;
            }
            else
            {
                held.push_back(object);
            }
        }
        objects.swap(held);
    }
    std::lock_guard lock(library.mutex);
    // Objects tracked meanwhile by another thread come after the survivors.
    objects.insert(objects.end(), library.tracked.begin(), library.tracked.end());
    library.tracked.swap(objects);
    return static_cast<int>(library.tracked.size());
}

// Factory release, ModuleExit and close, once nothing the library made is held elsewhere. True when done.
bool finishUnload(Module::Library& library)
{
    if (collectObjects(library) > 0)
        return false;
    if (library.factory && !onlyOwnReference(library.factory))
        return false;
    if (library.factory)
        library.factory->release();
    library.factory = nullptr;
    if (library.exit && !library.exit())
        JSTD::JDebug::dumpError("!!! module \"%s\": ModuleExit answered false\n", library.binaryPath.c_str());
    library.exit = nullptr;
    {
        // A later load of the same bundle must open it afresh.
        std::lock_guard lock(registry().mutex);
        registry().loaded.erase(library.handle);
    }
    if (library.handle && !Platform::closeLibrary(library.handle))
        JSTD::JDebug::dumpError("!!! module \"%s\" could not be closed\n", library.binaryPath.c_str());
    library.handle = nullptr;
    return true;
}

// The library of the handle when it is loaded already; taken back from the waiting list when it waited there.
std::shared_ptr<Module::Library> loadedLibrary(void* handle)
{
    std::lock_guard lock(registry().mutex);
    const auto it = registry().loaded.find(handle);
    std::shared_ptr<Module::Library> library = it == registry().loaded.end() ? nullptr : it->second.lock();
    if (library)
    {
        auto& pending = registry().pending;
        pending.erase(std::remove(pending.begin(), pending.end(), library), pending.end());
    }
    return library;
}

void refuse(std::string* error, std::string why, bool report)
{
    if (report)
        JSTD::JDebug::dumpError("!!! %s\n", why.c_str());
    if (error)
        *error = std::move(why);
}

} // namespace hosting_module
using hosting_module::collectObjects;
using hosting_module::emptyText;
using hosting_module::finishUnload;
using hosting_module::loadedLibrary;
using hosting_module::refuse;
using hosting_module::registry;

std::string Module::binaryPathOf(const std::string& bundlePath)
{
    std::string bundle = bundlePath;
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    const std::size_t slash = bundle.find_last_of('/');
    const std::string folder = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    const std::string suffix = ".vst3";
    if (folder.size() <= suffix.size() ||
        folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    const std::string name = folder.substr(0, folder.size() - suffix.size());
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

std::unique_ptr<Module> Module::load(const std::string& bundlePath, std::string* error)
{
    const std::string binary = binaryPathOf(bundlePath);
    if (binary.empty())
    {
        refuse(error, "\"" + bundlePath + "\" is not a bundle folder ending in \".vst3\"", true);
        return nullptr;
    }
    // The loader reports what it refuses itself; our text only goes to the caller.
    void* handle = Platform::openLibrary(binary);
    if (!handle)
    {
        refuse(error, "cannot open library \"" + binary + "\"", false);
        return nullptr;
    }
    if (std::shared_ptr<Library> shared = loadedLibrary(handle))
    {
        // Loaded already: this open only counted the library once more.
        Platform::closeLibrary(handle);
        return std::unique_ptr<Module>(new Module(bundlePath, std::move(shared)));
    }

    // Every export is found before any code of the library runs.
    void* symbols[3] = {};
    const char* names[3] = {"ModuleEntry", "ModuleExit", "GetPluginFactory"};
    for (int i = 0; i < 3; ++i)
    {
        symbols[i] = Platform::librarySymbol(handle, binary, names[i]);
        if (!symbols[i])
        {
            refuse(error, "library \"" + binary + "\" has no symbol \"" + names[i] + "\"", false);
            Platform::closeLibrary(handle);
            return nullptr;
        }
    }
    const auto entry = reinterpret_cast<ModuleEntryFunction>(symbols[0]);
    const auto exit = reinterpret_cast<ModuleExitFunction>(symbols[1]);
    const auto getFactory = reinterpret_cast<GetPluginFactoryFunction>(symbols[2]);

    if (!entry(handle))
    {
        refuse(error, "module \"" + binary + "\": its symbol \"ModuleEntry\" answered false", true);
        Platform::closeLibrary(handle);
        return nullptr;
    }
    IPluginFactory* factory = getFactory();
    if (!factory)
    {
        refuse(error, "module \"" + binary + "\": its symbol \"GetPluginFactory\" gave no factory", true);
        exit();
        Platform::closeLibrary(handle);
        return nullptr;
    }

    auto library = std::make_shared<Library>();
    library->binaryPath = binary;
    library->handle = handle;
    library->factory = factory;
    library->exit = exit;
    {
        std::lock_guard lock(registry().mutex);
        registry().loaded[handle] = library;
    }
    return std::unique_ptr<Module>(new Module(bundlePath, std::move(library)));
}

Module::Module(std::string bundlePath, std::shared_ptr<Library> library)
    : m_bundlePath(std::move(bundlePath)), m_library(std::move(library))
{
}

Module::~Module()
{
    unload();
}

const std::string& Module::binaryPath() const
{
    return m_library ? m_library->binaryPath : emptyText();
}

void* Module::handle() const
{
    return m_library ? m_library->handle : nullptr;
}

IPluginFactory* Module::factory() const
{
    return m_library ? m_library->factory : nullptr;
}

PFactoryInfo Module::factoryInfo() const
{
    PFactoryInfo info;
    if (IPluginFactory* f = factory())
        f->getFactoryInfo(&info);
    return info;
}

std::vector<PClassInfo2> Module::classes() const
{
    std::vector<PClassInfo2> result;
    IPluginFactory* f = factory();
    if (!f)
        return result;
    IPtr<IPluginFactory2> f2 = queryAs<IPluginFactory2>(f);
    const int32 count = f->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo2 info;
        if (f2)
        {
            if (f2->getClassInfo2(i, &info) == kResultOk)
                result.push_back(info);
            continue;
        }
        PClassInfo basic;
        if (f->getClassInfo(i, &basic) == kResultOk)
            result.emplace_back(basic.cid, basic.cardinality, basic.category, basic.name, 0, "", "", "", "");
    }
    return result;
}

void* Module::instantiate(const FUID& cid, const FUID& iid)
{
    IPluginFactory* f = factory();
    if (!f)
        return nullptr;
    void* obj = nullptr;
    if (f->createInstance(cid.toTUID(), iid.toTUID(), &obj) != kResultOk || !obj)
        return nullptr;
    // Every interface pointer begins with its FUnknown part.
    track(static_cast<FUnknown*>(obj));
    return obj;
}

void Module::track(FUnknown* object)
{
    if (!object || !m_library)
        return;
    object->addRef();
    std::lock_guard lock(m_library->mutex);
    m_library->tracked.push_back(object);
}

int Module::collect()
{
    return m_library ? collectObjects(*m_library) : 0;
}

bool Module::unload()
{
    if (!m_library)
        return true;
    std::shared_ptr<Library> library = std::move(m_library);
    // Other modules share the library: it stays for them.
    if (library.use_count() > 1)
        return true;
    if (finishUnload(*library))
        return true;
    std::lock_guard lock(registry().mutex);
    registry().pending.push_back(std::move(library));
    return false;
}

int Module::collectPending()
{
    std::vector<std::shared_ptr<Library>> waiting;
    {
        std::lock_guard lock(registry().mutex);
        waiting.swap(registry().pending);
    }
    std::vector<std::shared_ptr<Library>> still;
    for (auto& library : waiting)
        if (!finishUnload(*library))
            still.push_back(std::move(library));
    std::lock_guard lock(registry().mutex);
    auto& pending = registry().pending;
    for (auto& library : still)
        pending.push_back(std::move(library));
    return static_cast<int>(pending.size());
}

} // namespace Steinberg::Vst::Hosting
