#pragma once
// Messages between connected objects (the controller and its processor), their attribute lists, and the host
// application interface that creates them.
//
// Message and AttributeList are our implementations, for hosts and tests. An attribute list copies what it is
// given and answers reads within what it stores: a text read never writes past the caller's size nor reads
// past the stored text, and a binary read hands out the stored block with its stored size. One thread at a
// time.

#include <map>
#include <string>
#include <vector>

#include "vst3lite/FObject.h"

namespace Steinberg::Vst
{

using AttrID = const char8*;

class IAttributeList : public FUnknown
{
public:
    virtual tresult PLUGIN_API setInt(AttrID id, int64 value) = 0;
    virtual tresult PLUGIN_API getInt(AttrID id, int64& value) = 0;
    virtual tresult PLUGIN_API setFloat(AttrID id, double value) = 0;
    virtual tresult PLUGIN_API getFloat(AttrID id, double& value) = 0;
    virtual tresult PLUGIN_API setString(AttrID id, const TChar* string) = 0;
    // Copies the text into `string`, at most sizeInBytes bytes, always terminated.
    virtual tresult PLUGIN_API getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult PLUGIN_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    // Hands out the stored block; it stays the list's and lives as long as the attribute.
    virtual tresult PLUGIN_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;

    static constexpr FUID iid{0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4};
};

class IMessage : public FUnknown
{
public:
    virtual FIDString PLUGIN_API getMessageID() = 0;
    virtual void PLUGIN_API setMessageID(FIDString id) = 0;
    virtual IAttributeList* PLUGIN_API getAttributes() = 0;

    static constexpr FUID iid{0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613};
};

class IConnectionPoint : public FUnknown
{
public:
    virtual tresult PLUGIN_API connect(IConnectionPoint* other) = 0;
    virtual tresult PLUGIN_API disconnect(IConnectionPoint* other) = 0;
    virtual tresult PLUGIN_API notify(IMessage* message) = 0;

    static constexpr FUID iid{0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1};
};

// The host as the plug-in sees it through its context.
class IHostApplication : public FUnknown
{
public:
    virtual tresult PLUGIN_API getName(String128 name) = 0;
    // Creates a host object: a message or an attribute list, asked for by class and interface id.
    virtual tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) = 0;

    static constexpr FUID iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};
};

class AttributeList : public FObject, public IAttributeList
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    tresult PLUGIN_API setInt(AttrID id, int64 value) override;
    tresult PLUGIN_API getInt(AttrID id, int64& value) override;
    tresult PLUGIN_API setFloat(AttrID id, double value) override;
    tresult PLUGIN_API getFloat(AttrID id, double& value) override;
    tresult PLUGIN_API setString(AttrID id, const TChar* string) override;
    tresult PLUGIN_API getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
    tresult PLUGIN_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
    tresult PLUGIN_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

private:
    enum class Kind
    {
        Int,
        Float,
        String,
        Binary
    };
    struct Attribute
    {
        Kind kind = Kind::Int;
        int64 intValue = 0;
        double floatValue = 0;
        std::u16string text;
        std::vector<char8> bytes;
    };
    Attribute& put(AttrID id, Kind kind);
    const Attribute* find(AttrID id, Kind kind) const;

    std::map<std::string, Attribute> m_attributes;
};

class Message : public FObject, public IMessage
{
public:
    Message();
    ~Message() override;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    VST3LITE_FOBJECT_REFCOUNT

    FIDString PLUGIN_API getMessageID() override { return m_hasId ? m_id.c_str() : nullptr; }
    void PLUGIN_API setMessageID(FIDString id) override;
    IAttributeList* PLUGIN_API getAttributes() override { return m_attributes; }

private:
    std::string m_id;
    bool m_hasId = false;
    AttributeList* m_attributes;
};

// The class ids under which IHostApplication::createInstance is asked for a message or an attribute list: the
// interface ids themselves.
tresult createMessageOrAttributeList(const TUID cid, const TUID iid, void** obj);

} // namespace Steinberg::Vst
