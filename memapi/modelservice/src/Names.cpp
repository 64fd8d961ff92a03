/*
 * Turns parameter addresses into names, paths, string values and display texts. The lookups
 * resolve the address to a model leaf and ask the assistant; names and display texts can also come
 * from tables in this object, which is how inside values get theirs. A fixed name in
 * m_paramNameMap takes precedence over the model's own name. Text crosses between the model's byte
 * strings and QString as Latin-1.
 */
#include <QString>

#include "ServiceLock.h"
#include "modelservice/ModelServiceAssistant.h"
#include "modelservice/ModelServiceIMemAPI.h"

using ModelService::ServiceLock;

namespace modelservice_names
{
// Puts the element in the upper 16 bits and the param in the lower 16: element 2 with param 5
// gives 0x00020005. The step through quint16 stops a negative param from spreading its sign bits
// over the element. The channel is left out, so all channels of a parameter share one entry.
quint32 nameKey(short element, short param)
{
    return static_cast<quint32>(static_cast<quint16>(element)) << 16 | static_cast<quint16>(param);
}
} // namespace modelservice_names
using modelservice_names::nameKey;

// Returns null for an unknown address. The pointer leads into m_insideValues itself, so it may be
// used only under the API lock and until the table changes.
const ModelServiceIMemAPI::InsideValue* ModelServiceIMemAPI::insideValue(short element, short param,
                                                                         short channel) const
{
    auto it = m_insideValues.constFind(key(element, param, channel));
    return it == m_insideValues.constEnd() ? nullptr : &*it;
}

bool ModelServiceIMemAPI::indexUsed(short element, short param, short channel) const
{
    return m_indexUsedMap.contains(key(element, param, channel));
}

int ModelServiceIMemAPI::MAPI_getParamName(short element, short param, short channel, QString& name,
                                           bool* flag) const
{
    ServiceLock lock(apiMutex());
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    auto fixed = m_paramNameMap.constFind(nameKey(element, param));
    if (leaf.node && m_assistant)
    {
        std::string text;
        // The assistant is asked even when a fixed name will replace the text, because it also
        // receives the caller's flag.
        m_assistant->getParamName(leaf, text, flag);
        // An entry may hold a null pointer; it counts as no fixed name, and the model's name is
        // used.
        if (fixed != m_paramNameMap.constEnd() && *fixed)
            name = QString::fromLatin1(*fixed);
        else
            name = QString::fromLatin1(text.c_str());
        return kSuccess;
    }
    if (insideValue(element, param, channel))
    {
        // An inside value has no model name to fall back on. Without a fixed one, name keeps what
        // the caller had in it and the call still succeeds.
        if (fixed != m_paramNameMap.constEnd() && *fixed)
            name = QString::fromLatin1(*fixed);
        if (flag)
            *flag = true;
        return kSuccess;
    }
    if (flag)
        *flag = false;
    return kFailure;
}

// Only the node is passed on, so leaves that differ just in their index share a path. Inside
// values have none and give kFailure.
int ModelServiceIMemAPI::MAPI_getParamPath(short element, short param, short channel, QString& path) const
{
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    if (!leaf.node || !m_assistant)
        return kFailure;
    std::string text;
    m_assistant->getParamPath(leaf.node, text);
    path = QString::fromLatin1(text.c_str());
    return kSuccess;
}

bool ModelServiceIMemAPI::MAPI_isStringParam(short element, short param, short channel) const
{
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    return leaf.node && m_assistant && m_assistant->isString(leaf);
}

int ModelServiceIMemAPI::MAPI_getStringParam(short element, short param, short channel, QString& text) const
{
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    if (!leaf.node || !m_assistant)
        return kFailure;
    std::string value;
    m_assistant->getString(leaf, value);
    // Decoding through c_str() ends the text at the first zero byte.
    text = QString::fromLatin1(value.c_str());
    return kSuccess;
}

int ModelServiceIMemAPI::MAPI_setStringParam(short element, short param, short channel, const QString& text)
{
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    if (!leaf.node || !m_assistant)
        return kFailure;
    // Characters outside Latin-1 do not survive this conversion.
    std::string value = text.toLatin1().toStdString();
    m_assistant->setString(leaf, value);
    return kSuccess;
}

// Fills only the text; the pixmap and the unnamed numbers are not used. Note that the channel
// comes first here and element and param last, unlike in the neighbouring methods.
int ModelServiceIMemAPI::MAPI_getDisplayStringForValue(short channel, int, QString* text, QPixmap*, int value,
                                                       int, short element, short param) const
{
    if (!text)
        return kFailure;
    ServiceLock lock(apiMutex());
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    if (leaf.node && m_assistant)
    {
        std::string name;
        // The value is read as an index or as a stored value, depending on the address. If no name
        // is found, its decimal digits are shown, so 7 becomes "7".
        const bool named = indexUsed(element, param, channel)
                               ? m_assistant->getNameFromIndex(leaf, static_cast<unsigned long>(value), name)
                               : m_assistant->getNameFromValue(leaf, static_cast<unsigned long>(value), name);
        *text = named ? QString::fromLatin1(name.c_str()) : QString::number(value);
        return kSuccess;
    }
    if (insideValue(element, param, channel))
    {
        // Inside values are named by a function registered for element and param. Without one the
        // call fails, although the value itself exists.
        auto function = m_insideValNameMap.constFind(nameKey(element, param));
        if (function != m_insideValNameMap.constEnd() && *function)
        {
            *text = QString::fromLatin1((*function)(value).c_str());
            return kSuccess;
        }
    }
    return kFailure;
}

// Works like the display text for model leaves but hands out the bytes undecoded. Inside values
// are not served, even if they have a naming function.
int ModelServiceIMemAPI::MAPI_getRawStringForValue(short element, short param, short channel, int value,
                                                   std::string* out) const
{
    if (!out)
        return kFailure;
    ServiceLock lock(apiMutex());
    const TMemLeaf leaf = leafFromAddress(element, param, channel);
    if (!leaf.node || !m_assistant)
        return kFailure;
    std::string name;
    const bool named = indexUsed(element, param, channel)
                           ? m_assistant->getNameFromIndex(leaf, static_cast<unsigned long>(value), name)
                           : m_assistant->getNameFromValue(leaf, static_cast<unsigned long>(value), name);
    *out = named ? name : std::to_string(value);
    return kSuccess;
}
