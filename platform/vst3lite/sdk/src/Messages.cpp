/*
 * Implements the attribute list and the message that carries one, plus the function that creates
 * either by class id. Setters go through put() and getters through find(), so each attribute has a
 * single kind at a time and can only be read back as that kind. Both classes are reference
 * counted, and a message holds one reference to its list for its whole life.
 */
#include "vst3lite/Messages.h"

#include <cstring>

namespace Steinberg::Vst
{

tresult PLUGIN_API AttributeList::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IAttributeList)
    return FObject::queryInterface(iid, obj);
}

// Wipes the entry before tagging it, so nothing of an earlier value survives. Calling setInt on an
// id that held a string drops the text, and getString then returns kResultFalse.
AttributeList::Attribute& AttributeList::put(AttrID id, Kind kind)
{
    Attribute& attribute = m_attributes[id];
    attribute = Attribute{};
    attribute.kind = kind;
    return attribute;
}

// A stored id of another kind counts as absent: after setInt, getFloat on the same id returns
// kResultFalse and leaves the caller's value alone.
const AttributeList::Attribute* AttributeList::find(AttrID id, Kind kind) const
{
    if (!id)
        return nullptr;
    const auto it = m_attributes.find(id);
    return it != m_attributes.end() && it->second.kind == kind ? &it->second : nullptr;
}

tresult PLUGIN_API AttributeList::setInt(AttrID id, int64 value)
{
    if (!id)
        return kInvalidArgument;
    Attribute& attribute = put(id, Kind::Int);
    attribute.intValue = value;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::getInt(AttrID id, int64& value)
{
    const Attribute* attribute = find(id, Kind::Int);
    if (!attribute)
        return kResultFalse;
    value = attribute->intValue;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::setFloat(AttrID id, double value)
{
    if (!id)
        return kInvalidArgument;
    Attribute& attribute = put(id, Kind::Float);
    attribute.floatValue = value;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::getFloat(AttrID id, double& value)
{
    const Attribute* attribute = find(id, Kind::Float);
    if (!attribute)
        return kResultFalse;
    value = attribute->floatValue;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::setString(AttrID id, const TChar* string)
{
    if (!id || !string)
        return kInvalidArgument;
    Attribute& attribute = put(id, Kind::String);
    attribute.text.assign(string, std::size_t(strlen16(string)));
    return kResultOk;
}

tresult PLUGIN_API AttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes)
{
    const Attribute* attribute = find(id, Kind::String);
    if (!attribute)
        return kResultFalse;
    // The size is in bytes, not characters. With a two-byte TChar, 8 bytes make 4 units: up to 3
    // characters and the terminator. Longer text is cut short and still returns kResultOk.
    const uint32 units = sizeInBytes / sizeof(TChar);
    if (!string || units == 0)
        return kInvalidArgument;
    const std::size_t n = std::min<std::size_t>(attribute->text.size(), units - 1);
    std::memcpy(string, attribute->text.data(), n * sizeof(TChar));
    string[n] = 0;
    return kResultOk;
}

tresult PLUGIN_API AttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes)
{
    if (!id || (!data && sizeInBytes > 0))
        return kInvalidArgument;
    Attribute& attribute = put(id, Kind::Binary);
    const auto* bytes = static_cast<const char8*>(data);
    attribute.bytes.assign(bytes, bytes + sizeInBytes);
    return kResultOk;
}

tresult PLUGIN_API AttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes)
{
    const Attribute* attribute = find(id, Kind::Binary);
    if (!attribute)
        return kResultFalse;
    // The caller gets a pointer into the stored bytes, not a copy. It must not be used after this
    // id is set again or the list is destroyed.
    data = attribute->bytes.data();
    sizeInBytes = static_cast<uint32>(attribute->bytes.size());
    return kResultOk;
}

Message::Message() : m_attributes(new AttributeList) {}

Message::~Message()
{
    m_attributes->release();
}

tresult PLUGIN_API Message::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    VST3LITE_QUERY_INTERFACE(iid, obj, IMessage)
    return FObject::queryInterface(iid, obj);
}

void PLUGIN_API Message::setMessageID(FIDString id)
{
    // The flag keeps a null id distinct from an empty one, since both leave m_id empty.
    m_hasId = id != nullptr;
    m_id = id ? id : "";
}

tresult createMessageOrAttributeList(const TUID cid, const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    FObject* created = nullptr;
    if (iidEqual(cid, IMessage::iid))
        created = new Message;
    else if (iidEqual(cid, IAttributeList::iid))
        created = new AttributeList;
    else
        return kResultFalse;
    // The query takes the caller's reference and the release drops the one from creation. If the
    // interface is not supported, that release destroys the object.
    const tresult result = created->queryInterface(iid, obj);
    created->release();
    return result;
}

} // namespace Steinberg::Vst
