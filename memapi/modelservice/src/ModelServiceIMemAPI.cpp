/*
 * Serves parameter reads and writes addressed by element, param and channel from two stores:
 * leaves of the model, reached through m_assistant, and inside values kept in this object. The
 * value accessors take the API lock, resolve the address with leafFromAddress() and fall back to
 * the inside table when there is no leaf or no assistant. Addresses listed in m_indexUsedMap show
 * callers a list index instead of the stored value, so reads and writes translate between the two.
 * initialize() resets the update state before the base class starts, and terminate() stops the
 * background task before it takes the assistant away. A reference-counted factory creates the API
 * object, and the calls this API does not serve answer with constants.
 */
#include "modelservice/ModelServiceIMemAPI.h"

#include <QThread>
#include <QVariant>

#include <cstdio>

#include "ServiceLock.h"
#include "jstd/JDebug.h"
#include "memapi/MemAPITask.h"
#include "modelservice/ModelServiceAssistant.h"
#include "modelservice/ModelServiceQObject.h"

using ModelService::ServiceLock;

namespace model_service_i_mem_api
{
void setError(int* error, int code)
{
    if (error)
        *error = code;
}
} // namespace model_service_i_mem_api

// --- factory --------------------------------------------------------------------------------------------

ModelServiceFactory::ModelServiceFactory() = default;

ModelServiceFactory::~ModelServiceFactory() = default;

// The out pointer is cleared before the id is compared, so an unknown id and a failed creation
// both leave null there and end in E_NOINTERFACE. A null out gives the same code without any
// write.
HRESULT ModelServiceFactory::QueryInterface(CFUUIDBytes iid, void** out)
{
    if (!out)
        return E_NOINTERFACE;
    *out = nullptr;
    if (iid == IID_IMemAPI)
        *out = createModelServiceIMemAPI();
    return *out ? S_OK : E_NOINTERFACE;
}

ULONG ModelServiceFactory::AddRef()
{
    return static_cast<ULONG>(m_refCount.fetch_add(1) + 1);
}

ULONG ModelServiceFactory::Release()
{
    // fetch_sub returns the count from before the call, so subtracting 1 gives the count that
    // remains: the last holder sees 1, gets 0 and deletes the object. The count sits in a local
    // because m_refCount is gone after the delete, yet the return still needs the number.
    const std::int32_t count = m_refCount.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

// --- life -----------------------------------------------------------------------------------------------

ModelServiceIMemAPI::ModelServiceIMemAPI() = default;

ModelServiceIMemAPI::~ModelServiceIMemAPI() = default;

// Puts the update and cache state back to its start values, with updates enabled and no commit
// requested or running, and only then lets the base class initialize. The result is that of the
// base class.
int ModelServiceIMemAPI::initialize()
{
    m_assistant = nullptr;
    m_updateRequested = false;
    m_updatesEnabled = true;
    m_committing = false;
    m_cacheAddress = TSingleBaseAddress{};
    m_cacheLeaf = TMemLeaf{nullptr, -1};
    return StdIMemAPI::initialize();
}

// Takes things down in order of dependence: first the task that reads the model, then the
// updaters, then the assistant, last the base class. On kFailure the task, the assistant and the
// base state are all still in place, so the call can be repeated later.
int ModelServiceIMemAPI::terminate()
{
    if (MemAPITask* running = task())
    {
        // This only asks the task to end; the wait below is what makes sure that its thread has
        // finished before the object is deleted.
        running->requestTermination();
        // A task that does not stop still reads the model: then nothing it reads goes, and the caller learns
        // it.
        const int waitMs = m_taskStopWaitMs.load();
        if (!running->wait(static_cast<unsigned long>(waitMs)))
        {
            JSTD::JDebug::dumpError(
                "!!! memory API: its background task did not stop within %d ms; the memory "
                "API is kept\n",
                waitMs);
            return kFailure;
        }
        delete running;
        setTask(nullptr);
    }
    // The updaters are removed through the assistant, so they have to go while it still exists.
    if (m_assistant)
    {
        // The loop runs over a copy, so a change to m_updaterLeaves while an updater is being
        // deleted cannot invalidate its iterators.
        const std::vector<void*> nodes = m_updaterLeaves;
        for (void* node : nodes)
            m_assistant->deleteUpdater(node);
        delete m_assistant;
        m_assistant = nullptr;
    }
    return StdIMemAPI::terminate();
}

// --- values ---------------------------------------------------------------------------------------------

int ModelServiceIMemAPI::MAPI_getIndParam(short element, short param, short channel, bool defaultValue,
                                          int* error) const
{
    ServiceLock lock(apiMutex());
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    // A null node means that the address does not lead to a model leaf. Then, or while there is no
    // assistant, only the inside table can answer.
    if (leaf.node && m_assistant)
    {
        model_service_i_mem_api::setError(error, kSuccess);
        long value = defaultValue ? m_assistant->getDefault(leaf) : m_assistant->getCurrent(leaf);
        // The assistant hands out the stored value; for an indexed address the caller expects the
        // position in the value list, so it is translated before it is returned.
        if (indexUsed(element, param, channel))
            value = m_assistant->getIndexFromValue(leaf, static_cast<unsigned long>(value));
        return static_cast<int>(value);
    }
    const InsideValue* inside = insideValue(element, param, channel);
    if (!inside)
    {
        // 0 can also be a genuine value, so only the error code tells a caller that the address is
        // unknown.
        model_service_i_mem_api::setError(error, kFailure);
        return 0;
    }
    model_service_i_mem_api::setError(error, kSuccess);
    return defaultValue ? inside->defaultValue : inside->current;
}

// Writes to the model leaf if there is one, otherwise to the inside value. The flags and the post
// action are ignored. Limits are applied here for inside values only; a value for a leaf goes to
// the assistant as it came, apart from the index translation.
int ModelServiceIMemAPI::MAPI_setIndParam(short element, short param, short channel, int value, unsigned int,
                                          EPostAction)
{
    ServiceLock lock(apiMutex());
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    if (leaf.node && m_assistant)
    {
        long stored = value;
        if (indexUsed(element, param, channel))
            stored = m_assistant->getValueFromIndex(leaf, static_cast<unsigned long>(value));
        // Addresses in m_forceUpdateMap pass force to setCurrent(); the rest pass false.
        const bool force = m_forceUpdateMap.contains(key(element, param, channel));
        m_assistant->setCurrent(leaf, static_cast<unsigned long>(stored), force);
        return kSuccess;
    }
    auto it = m_insideValues.find(key(element, param, channel));
    if (it == m_insideValues.end())
        return kFailure;
    if (value == it->current)
        return kSuccess;
    // The value is brought into range before it is compared again. With a range of 0 to 10 and a
    // current value of 10, writing 15 clips to 10, which changes nothing: no update goes out and
    // the call still succeeds.
    int clipped = value;
    if (clipped < it->minimum)
        clipped = it->minimum;
    if (clipped > it->maximum)
        clipped = it->maximum;
    if (clipped != it->current)
    {
        // The new value is stored before the update is announced, because an update carries only
        // the address and whoever reacts to it has to read the value back. updateInside() takes
        // the API lock again on this thread, so the lock must allow nesting.
        it->current = clipped;
        updateInside(element, param, channel);
    }
    return kSuccess;
}

// Gives the same result as MAPI_getIndParam() with defaultValue set; the unnamed bool has no
// influence.
int ModelServiceIMemAPI::MAPI_getIndParamDefault(short element, short param, short channel, bool,
                                                 int* error) const
{
    ServiceLock lock(apiMutex());
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    if (leaf.node && m_assistant)
    {
        model_service_i_mem_api::setError(error, kSuccess);
        const long value = m_assistant->getDefault(leaf);
        if (indexUsed(element, param, channel))
            return static_cast<int>(m_assistant->getIndexFromValue(leaf, static_cast<unsigned long>(value)));
        return static_cast<int>(value);
    }
    const InsideValue* inside = insideValue(element, param, channel);
    model_service_i_mem_api::setError(error, inside ? kSuccess : kFailure);
    return inside ? inside->defaultValue : 0;
}

int ModelServiceIMemAPI::MAPI_getIndParamMin(short element, short param, short channel, int* error) const
{
    ServiceLock lock(apiMutex());
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    if (leaf.node && m_assistant)
    {
        model_service_i_mem_api::setError(error, kSuccess);
        // Indices count from 0 whatever the stored values are, so the model's own minimum does not
        // matter here.
        if (indexUsed(element, param, channel))
            return 0;
        return static_cast<int>(m_assistant->getMinimum(leaf));
    }
    const InsideValue* inside = insideValue(element, param, channel);
    model_service_i_mem_api::setError(error, inside ? kSuccess : kFailure);
    return inside ? inside->minimum : 0;
}

int ModelServiceIMemAPI::MAPI_getIndParamMax(short element, short param, short channel, int* error) const
{
    ServiceLock lock(apiMutex());
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    if (leaf.node && m_assistant)
    {
        model_service_i_mem_api::setError(error, kSuccess);
        // The last index is one less than the number of entries: with 5 entries the range runs
        // from 0 to 4.
        if (indexUsed(element, param, channel))
            return static_cast<int>(m_assistant->getIndexCount(leaf) - 1);
        return static_cast<int>(m_assistant->getMaximum(leaf));
    }
    const InsideValue* inside = insideValue(element, param, channel);
    model_service_i_mem_api::setError(error, inside ? kSuccess : kFailure);
    return inside ? inside->maximum : 0;
}

// Returns the stored value without the index translation, so for an indexed address the number can
// differ from that of MAPI_getIndParam(). On failure the caller's value stays as it was.
int ModelServiceIMemAPI::MAPI_getIndParamDirectMemAPI(int& value, short element, short param,
                                                      short channel) const
{
    ServiceLock lock(apiMutex());
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    if (leaf.node && m_assistant)
    {
        value = static_cast<int>(m_assistant->getCurrent(leaf));
        return kSuccess;
    }
    const InsideValue* inside = insideValue(element, param, channel);
    if (!inside)
        return kFailure;
    value = inside->current;
    return kSuccess;
}

// The type already held by info.variant chooses how the parameter is read, so the caller has to
// set it beforehand; other types leave info unchanged. Failures are not reported: an unknown
// address gives an empty text or 0. A UInt variant comes back as Int.
void ModelServiceIMemAPI::getParamInfo(TParamInfo& info)
{
    switch (info.variant.typeId())
    {
    case QMetaType::QString:
    {
        QString text;
        MAPI_getStringParam(info.element, info.param, info.channel, text);
        info.variant = text;
        break;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
        info.value = MAPI_getIndParam(info.element, info.param, info.channel, false, nullptr);
        info.variant = static_cast<int>(info.value);
        break;
    default:
        break;
    }
}

void ModelServiceIMemAPI::setParamInfo(const TParamInfo& info)
{
    switch (info.variant.typeId())
    {
    case QMetaType::QString:
        MAPI_setStringParam(info.element, info.param, info.channel, info.variant.toString());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
        // The number written is info.value, not the content of the variant, which only selects the
        // type.
        MAPI_setIndParam(info.element, info.param, info.channel, info.value, MAPI_dirtyAllFlags(nullptr),
                         ePostUpdate);
        break;
    default:
        break;
    }
}

// Creates and starts the task on first use. Check and creation happen under one lock, so two
// callers cannot each start a task. After terminate() has cleared the pointer, a further call
// would create a new one.
MemAPITask* ModelServiceIMemAPI::MAPI_memApiTaskObject(int* error) const
{
    ServiceLock lock(apiMutex());
    if (!task())
    {
        auto* made = new MemAPITask(const_cast<ModelServiceIMemAPI*>(this));
        setTask(made);
        made->start(QThread::InheritPriority);
    }
    MemAPITask* result = task();
    model_service_i_mem_api::setError(error, result ? kSuccess : kFailure);
    return result;
}

// --- what this memory API does not serve ---------------------------------------------------------------

int ModelServiceIMemAPI::MAPI_totalRecall(void*, bool, unsigned int, IMPClientProgressHandler*, int*)
{
    return kFailure;
}

int ModelServiceIMemAPI::MAPI_pairCopy(short, int, int, bool)
{
    return kFailure;
}

int ModelServiceIMemAPI::MAPI_pairBreak(short, int, int)
{
    return kFailure;
}

// Answers kSuccess without touching the buffer or the int behind the last pointer.
int ModelServiceIMemAPI::MAPI_getLibData(bool, int, short, short, unsigned char*, int, int*) const
{
    return kSuccess;
}

int ModelServiceIMemAPI::MAPI_setLibData(int, short, short, const unsigned char*, int, bool)
{
    return kSuccess;
}

int ModelServiceIMemAPI::MAPI_getLibInfo(int, short, QObject**, TLibData*, bool, unsigned char) const
{
    return kFailure;
}

// Sets all 32 bits. setParamInfo() passes this mask along with its integer writes.
unsigned int ModelServiceIMemAPI::MAPI_dirtyAllFlags(int* error) const
{
    model_service_i_mem_api::setError(error, kSuccess);
    return 0xFFFFFFFFu;
}

unsigned int ModelServiceIMemAPI::MAPI_lcdFlags(int* error) const
{
    model_service_i_mem_api::setError(error, kFailure);
    return 0;
}

unsigned int ModelServiceIMemAPI::MAPI_smFlags(int* error) const
{
    model_service_i_mem_api::setError(error, kSuccess);
    return 1;
}

int ModelServiceIMemAPI::MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler*) const
{
    return kSuccess;
}

int ModelServiceIMemAPI::MAPI_writeMIDI(const void*, int) const
{
    return kFailure;
}

int ModelServiceIMemAPI::MAPI_readMIDI(const void*, int, bool, bool)
{
    return kFailure;
}

int ModelServiceIMemAPI::MAPI_getElementDirty(short, unsigned int)
{
    return 1;
}

int ModelServiceIMemAPI::MAPI_getIndParamDirty(short, short, short, unsigned int, bool)
{
    std::fputs("MAPI_getIndParamDirty : Not implement !!\n", stderr);
    return kNotImplemented;
}

int ModelServiceIMemAPI::MAPI_getIndFloatParam(int, float, int)
{
    return 0;
}

int ModelServiceIMemAPI::MAPI_frequency(int* error) const
{
    model_service_i_mem_api::setError(error, kSuccess);
    return 48000;
}

int ModelServiceIMemAPI::MAPI_faderConvertLinearToNonLinear(int&, short, short, int)
{
    return kNotImplemented;
}

int ModelServiceIMemAPI::MAPI_faderConvertNonLinearToLinear(int&, short, short, int)
{
    return kNotImplemented;
}

// There is no extended interface, so the null result and the kFailure code say the same thing.
void* ModelServiceIMemAPI::MAPI_xtndInterface(int* error)
{
    model_service_i_mem_api::setError(error, kFailure);
    return nullptr;
}

int ModelServiceIMemAPI::MAPI_translateSymbolicNames(TSymbolQuery*) const
{
    std::fputs("MAPI_translateSymbolicNames : Not implement !!\n", stderr);
    return kNotImplemented;
}

int ModelServiceIMemAPI::MAPI_maxAllChannels(int* error) const
{
    model_service_i_mem_api::setError(error, kSuccess);
    return 0;
}

int ModelServiceIMemAPI::MAPI_postParamChangeMIDImsg(short, short, short, int) const
{
    return kSuccess;
}

bool ModelServiceIMemAPI::MAPI_identicalElements(short, short, short, int* error) const
{
    model_service_i_mem_api::setError(error, 0);
    return false;
}

void ModelServiceIMemAPI::initializeLeaves(void*) {}
