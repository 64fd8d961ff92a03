// The plug-in's parameters: ranges, values and texts by plug-in parameter id, and the host's writes.
#include <QRecursiveMutex>
#include <QThread>

#include <string>

#include "memapi/ApiLock.h"
#include "modelservice/ModelServiceAssistant.h"
#include "r7q/R7QIMemAPI.h"

namespace R7QVst
{

// Callers may pass a null status when only the value matters to them.
void report(int* status, int code)
{
    if (status)
        *status = code;
}

// The four reads.
enum class Read
{
    kDefault,
    kMinimum,
    kMaximum,
    kCurrent
};

} // namespace R7QVst

using MemAPI::ApiLock;

using R7QVst::Read;
using R7QVst::report;

// Looks the id up in two places in turn: first as a leaf served by the model service helper, then,
// without a leaf or helper, in m_vstInsideValues, which gives an element, parameter and channel
// address. The status tells whether the id was found, and an unknown id gives kFailure and 0.
int R7QIMemAPI::readVSTParam(quint32 id, int which, int* status)
{
    ApiLock lock(apiMutex());
    const TMemLeaf leaf = leafFromParamID(id);
    ModelServiceAssistant* helper = assistant();
    if (leaf.node && helper)
    {
        report(status, kSuccess);
        long value = 0;
        switch (static_cast<Read>(which))
        {
        case Read::kDefault:
            value = helper->getDefault(leaf);
            break;
        case Read::kMinimum:
            value = helper->getMinimum(leaf);
            break;
        case Read::kMaximum:
            value = helper->getMaximum(leaf);
            break;
        case Read::kCurrent:
            value = helper->getCurrent(leaf);
            break;
        }
        // Applies to all four reads, so the minimum, maximum and default of an indexed id are
        // indices on the same scale as its current value. An id missing from m_vstIndexUsed counts
        // as not indexed.
        if (m_vstIndexUsed.value(id, false))
            value = helper->getIndexFromValue(leaf, static_cast<unsigned long>(value));
        return static_cast<int>(value);
    }
    const auto inside = m_vstInsideValues.constFind(id);
    if (inside == m_vstInsideValues.constEnd())
    {
        report(status, kFailure);
        return 0;
    }
    report(status, kSuccess);
    const IMemAPI::TSingleBaseAddress& a = inside.value();
    int error = kSuccess;
    int value = 0;
    // Without a default case, a number outside Read leaves value at 0.
    switch (static_cast<Read>(which))
    {
    case Read::kDefault:
        value = MAPI_getIndParamDefault(a.element, a.param, a.channel, false, &error);
        break;
    case Read::kMinimum:
        value = MAPI_getIndParamMin(a.element, a.param, a.channel, &error);
        break;
    case Read::kMaximum:
        value = MAPI_getIndParamMax(a.element, a.param, a.channel, &error);
        break;
    case Read::kCurrent:
        value = MAPI_getIndParam(a.element, a.param, a.channel, false, &error);
        break;
    }
    // An error of the inner read goes into the local variable and shows up to the caller as 0;
    // status keeps reporting that the id is known.
    return error == kSuccess ? value : 0;
}

int R7QIMemAPI::MAPI_getVSTParamDefault(quint32 id, int* status)
{
    return readVSTParam(id, static_cast<int>(Read::kDefault), status);
}

int R7QIMemAPI::MAPI_getVSTParamMin(quint32 id, int* status)
{
    return readVSTParam(id, static_cast<int>(Read::kMinimum), status);
}

int R7QIMemAPI::MAPI_getVSTParamMax(quint32 id, int* status)
{
    return readVSTParam(id, static_cast<int>(Read::kMaximum), status);
}

int R7QIMemAPI::MAPI_getVSTParam(quint32 id, int* status)
{
    return readVSTParam(id, static_cast<int>(Read::kCurrent), status);
}

// Takes the value on the scale readVSTParam hands out and follows the same lookup order, leaf
// first and inside value second. kFailure means that the id is in neither place.
int R7QIMemAPI::MAPI_setVSTParam(quint32 id, int value)
{
    ApiLock lock(apiMutex());
    const TMemLeaf leaf = leafFromParamID(id);
    ModelServiceAssistant* helper = assistant();
    if (leaf.node && helper)
    {
        long stored = value;
        // The reverse of the conversion in readVSTParam: the host sends an index here, and the
        // leaf stores the value behind it.
        if (m_vstIndexUsed.value(id, false))
            stored = helper->getValueFromIndex(leaf, static_cast<unsigned long>(value));
        // The change is the host's own: the leaf update does not report it back.
        m_vstValueThread = static_cast<quint64>(reinterpret_cast<quintptr>(QThread::currentThread()));
        helper->setCurrent(leaf, static_cast<unsigned long>(stored), m_vstForceUpdate.value(id, false));
        // Back to 0 as soon as the update returns, so that a later change made on this thread is
        // not taken for the host's.
        m_vstValueThread = 0;
        return kSuccess;
    }
    const auto inside = m_vstInsideValues.constFind(id);
    if (inside == m_vstInsideValues.constEnd())
        return kFailure;
    // A copy, not a reference as in the reads, so the address stays usable whatever the write
    // below sets off.
    const IMemAPI::TSingleBaseAddress a = inside.value();
    int error = kSuccess;
    const int current = MAPI_getIndParam(a.element, a.param, a.channel, false, &error);
    // Writing the value already held ends here: with a current value of 64, a host write of 64
    // reaches neither MAPI_setIndParam nor the observers.
    if (error != kSuccess || current == value)
        return kSuccess;
    // The inside value clamps to its range and tells its observers of a real change.
    (void)MAPI_setIndParam(a.element, a.param, a.channel, value, 0xFFFFFFFFu, ePostUpdate);
    return kSuccess;
}

// The value is on the host's scale, so an indexed id is named by index and another leaf by value.
// A leaf value without a name is shown as its decimal number, 5 as "5".
int R7QIMemAPI::MAPI_getVSTDisplayStringForValue(quint32 id, QString* text, int value)
{
    if (!text)
        return kFailure;
    ApiLock lock(apiMutex());
    const TMemLeaf leaf = leafFromParamID(id);
    ModelServiceAssistant* helper = assistant();
    if (leaf.node && helper)
    {
        std::string name;
        const bool named = m_vstIndexUsed.value(id, false)
                               ? helper->getNameFromIndex(leaf, static_cast<unsigned long>(value), name)
                               : helper->getNameFromValue(leaf, static_cast<unsigned long>(value), name);
        *text = named ? QString::fromLatin1(name.c_str()) : QString::number(value);
        return kSuccess;
    }
    const auto inside = m_vstInsideValues.constFind(id);
    if (inside == m_vstInsideValues.constEnd())
        return kFailure;
    const IMemAPI::TSingleBaseAddress& a = inside.value();
    // The inside value's name function answers; without one the text stays as it was.
    QString named;
    // The name goes into a local string first, so that *text is written only on success.
    if (ModelServiceIMemAPI::MAPI_getDisplayStringForValue(a.channel, 0, &named, nullptr, value, 0, a.element,
                                                           a.param) != kSuccess)
        return kFailure;
    *text = named;
    return kSuccess;
}
