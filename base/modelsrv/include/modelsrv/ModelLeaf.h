#pragma once

#include <cstring>
#include <istream>
#include <limits>
#include <sstream>
#include <type_traits>

#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelUpdater.h"

namespace ModelSrv
{

namespace detail
{

// Text form of one integer: decimal (8-bit values as numbers) and the delimiter.
template <class T> void writeNumber(std::ostringstream& stream, const void* image)
{
    T value;
    std::memcpy(&value, image, sizeof(T));
    if constexpr (sizeof(T) == 1)
    {
        stream << static_cast<unsigned int>(value) << delmtr;
    }
    else
    {
        stream << value << delmtr;
    }
}

// Reads one decimal number into an integer image; 8-bit values are read as 16-bit numbers and cut.
template <class T> unsigned int readNumber(std::istream& stream, void* image)
{
    if constexpr (sizeof(T) == 1)
    {
        unsigned short wide = 0;
        if (!(stream >> wide))
            return ModelRes_StructureFailed;
        T value = static_cast<T>(wide);
        std::memcpy(image, &value, sizeof(T));
    }
    else
    {
        T value{};
        if (!(stream >> value))
            return ModelRes_StructureFailed;
        std::memcpy(image, &value, sizeof(T));
    }
    return ModelRes_Success;
}

// The value a limited leaf stores under its limit policy: clamped into lo..hi under
// ModelLimitPolicy_Limit; under ModelLimitPolicy_Cut a value outside is refused (false answer).
// Any other policy keeps the value as it is.
template <class T> constexpr bool applyLimitPolicy(unsigned char policy, T& value, T lo, T hi)
{
    if (policy == ModelLimitPolicy_Limit)
    {
        if (value < lo)
            value = lo;
        if (value > hi)
            value = hi;
    }
    else if (policy == ModelLimitPolicy_Cut)
    {
        if (value < lo || value > hi)
            return false;
    }
    return true;
}

} // namespace detail

// ModelLeafBase<T>: a leaf holding one unsigned integer of type T in the root's memory.
//
// set / get go through the part's root (a set on a client reaches the server, a set on the
// server reaches the subscribers); inc / dec step by one with wrap-around. No limits: the value is
// stored as given. Payload form: one slot; text form: decimal and '\n'.
template <class T> class ModelLeafBase : public ModelUpdateManager<ModelPart, T>
{
    using Manager = ModelUpdateManager<ModelPart, T>;

public:
    ModelLeafBase(ModelPart* parent, const char* name) : Manager(parent, name) {}

    // The one value, whatever the index (final: readers of a leaf's stored value can reach it directly).
    void* getMemory(unsigned short index) final
    {
        (void)index;
        return this->memory;
    }
    unsigned int getMemorySize(unsigned short index) override
    {
        (void)index;
        return sizeof(T);
    }
    unsigned int encode(EvtSrv::MemoryHolder& holder, const void* image, unsigned short index) override
    {
        (void)index;
        return Codec::putValue(holder, image, sizeof(T));
    }
    unsigned int decode(EvtSrv::MemoryHolder& holder, void* image, unsigned short index) override
    {
        (void)index;
        return Codec::getValue(holder, image, sizeof(T));
    }
    unsigned int toString(std::ostringstream& stream, void* image, unsigned short index) override
    {
        (void)index;
        detail::writeNumber<T>(stream, image);
        return ModelRes_Success;
    }
    unsigned int fromString(std::istringstream& stream, void* image, unsigned short index) override
    {
        (void)index;
        return detail::readNumber<T>(stream, image);
    }

    using Manager::update;
    unsigned int update(void* image, unsigned short index) override
    {
        (void)index;
        if (this->updaters && !(this->status & ModelPartStatus_InProcessUnsubscribe))
        {
            T value;
            std::memcpy(&value, image, sizeof(T));
            for (ModelUpdater<T>* u : *this->updaters)
                u->update(this, value, ModelPartIndex_All);
        }
        return ModelRes_Success;
    }
    unsigned int update(ModelUpdater<T>* updater, void* image, unsigned short index) override
    {
        (void)index;
        T value;
        std::memcpy(&value, image, sizeof(T));
        updater->update(this, value, ModelPartIndex_All);
        return ModelRes_Success;
    }

    virtual unsigned int set(const T& value, bool force)
    {
        return this->setToServer(&value, ModelPartIndex_All, this->getRoot(), force);
    }
    virtual unsigned int get(T& value, bool force)
    {
        return this->getFromServer(&value, ModelPartIndex_All, this->getRoot(), force);
    }
    virtual unsigned int operator++() { return inc(false); }
    virtual unsigned int inc(bool force)
    {
        T value{};
        unsigned int r = get(value, false);
        if (r != ModelRes_Success)
            return r;
        value = static_cast<T>(value + 1);
        return set(value, force);
    }
    virtual unsigned int operator--() { return dec(false); }
    virtual unsigned int dec(bool force)
    {
        T value{};
        unsigned int r = get(value, false);
        if (r != ModelRes_Success)
            return r;
        value = static_cast<T>(value - 1);
        return set(value, force);
    }
    virtual bool maximum(T& value)
    {
        (void)value;
        return false;
    }
    virtual bool minimum(T& value)
    {
        (void)value;
        return false;
    }
};

// ModelLeaf<T>: the plain integer leaf.
template <class T> class ModelLeaf : public ModelLeafBase<T>
{
public:
    ModelLeaf(ModelPart* parent, const char* name) : ModelLeafBase<T>(parent, name) {}
};

// ModelLeafLimit<T, min, max>: an integer leaf whose set keeps the value inside min..max:
// clamped under ModelLimitPolicy_Limit, refused with ModelRes_OutOfRange under ModelLimitPolicy_Cut.
// inc / dec stop at the limits (ModelRes_DoNothing there). Values stored through the generic
// part operations are not checked.
template <class T, T min, T max> class ModelLeafLimit : public ModelLeaf<T>
{
public:
    ModelLeafLimit(ModelPart* parent, const char* name, unsigned char policy = ModelLimitPolicy_Limit)
        : ModelLeaf<T>(parent, name), limitPolicy(policy)
    {
    }

    unsigned int set(const T& value, bool force) override
    {
        T v = value;
        if (!detail::applyLimitPolicy(limitPolicy, v, min, max))
            return ModelRes_OutOfRange;
        return ModelLeafBase<T>::set(v, force);
    }
    unsigned int inc(bool force) override
    {
        T v{};
        unsigned int r = this->get(v, false);
        if (r != ModelRes_Success)
            return r;
        if (v >= max)
            return ModelRes_DoNothing;
        return set(static_cast<T>(v + 1), force);
    }
    unsigned int dec(bool force) override
    {
        T v{};
        unsigned int r = this->get(v, false);
        if (r != ModelRes_Success)
            return r;
        if (v <= min)
            return ModelRes_DoNothing;
        return set(static_cast<T>(v - 1), force);
    }
    bool maximum(T& value) override
    {
        value = max;
        return true;
    }
    bool minimum(T& value) override
    {
        value = min;
        return true;
    }
    unsigned char getLimitPolicy() const { return limitPolicy; }

protected:
    unsigned char limitPolicy;
};

// ModelLeafString<N>: a text of at most N - 1 characters, NUL-terminated in an N-byte image.
//
// It is set and read with the part operations (setToServer / getFromServer) on a buffer of N
// bytes, or with setText / getText. Payload form: u32 length + 1, then the text and its NUL padded
// to 4; text form: the length, '\n', the text, '\n'. A text that does not fit is refused with
// ModelRes_OutOfRange: the image is never written past N bytes. Updaters hear the text.
template <unsigned int N> class ModelLeafString : public ModelUpdateManager<ModelPart, char*>
{
    static_assert(N > 0, "a text leaf needs room for its terminator");
    using Manager = ModelUpdateManager<ModelPart, char*>;

public:
    ModelLeafString(ModelPart* parent, const char* name) : Manager(parent, name) {}

    unsigned int getMemorySize(unsigned short index) override
    {
        (void)index;
        return N;
    }
    unsigned int encode(EvtSrv::MemoryHolder& holder, const void* image, unsigned short index) override
    {
        (void)index;
        const char* text = static_cast<const char*>(image);
        unsigned int length = static_cast<unsigned int>(strnlen(text, N - 1));
        ScratchImage bytes(length + 1);
        std::memcpy(bytes.data(), text, length);
        return Codec::allWritten(
            {Codec::putU32(holder, length + 1), Codec::putBytes(holder, bytes.data(), length + 1)});
    }
    unsigned int decode(EvtSrv::MemoryHolder& holder, void* image, unsigned short index) override
    {
        (void)index;
        unsigned int length = 0;
        unsigned int start = Codec::tell(holder);
        unsigned int r = Codec::getU32(holder, length);
        if (r != ModelRes_Success)
            return r;
        if (length > N)
        {
            Codec::seekTo(holder, start);
            return ModelRes_OutOfRange;
        }
        ScratchImage bytes(N);
        r = Codec::getBytes(holder, bytes.data(), length);
        if (r != ModelRes_Success)
        {
            Codec::seekTo(holder, start);
            return r;
        }
        bytes.data()[N - 1] = 0;
        std::memcpy(image, bytes.data(), N);
        return ModelRes_Success;
    }
    unsigned int toString(std::ostringstream& stream, void* image, unsigned short index) override
    {
        (void)index;
        const char* text = static_cast<const char*>(image);
        std::size_t length = strnlen(text, N - 1);
        stream << length << delmtr;
        stream.write(text, static_cast<std::streamsize>(length));
        stream << delmtr;
        return ModelRes_Success;
    }
    unsigned int fromString(std::istringstream& stream, void* image, unsigned short index) override
    {
        (void)index;
        unsigned long length = 0;
        if (!(stream >> length))
            return ModelRes_StructureFailed;
        if (length >= N)
            return ModelRes_OutOfRange;
        char* text = static_cast<char*>(image);
        std::memset(text, 0, N);
        if (length > 0)
        {
            stream >> std::ws;
            for (unsigned long i = 0; i < length; ++i)
            {
                int c = stream.peek();
                if (c == std::char_traits<char>::eof() || c == delmtr)
                    break;
                text[i] = static_cast<char>(stream.get());
            }
        }
        text[length] = 0;
        return ModelRes_Success;
    }
    unsigned int invert(void* image, unsigned short index) override
    {
        (void)image, (void)index;
        return N;
    }

    using Manager::update;
    unsigned int update(void* image, unsigned short index) override
    {
        if (this->updaters)
        {
            for (ModelUpdater<char*>* u : *this->updaters)
                u->update(this, static_cast<const char*>(image), index);
        }
        return ModelRes_Success;
    }
    unsigned int update(ModelUpdater<char*>* updater, void* image, unsigned short index) override
    {
        (void)index;
        updater->update(this, static_cast<const char*>(image), ModelPartIndex_All);
        return ModelRes_Success;
    }

    // Stores a text (cut to N - 1 characters) through the root, like a set of the integer leaves.
    unsigned int setText(const char* text, bool force)
    {
        char buffer[N] = {};
        if (text)
            std::memcpy(buffer, text, strnlen(text, N - 1));
        return this->setToServer(buffer, ModelPartIndex_All, this->getRoot(), force);
    }
    // Reads the text into a buffer of N bytes.
    unsigned int getText(char (&buffer)[N], bool force)
    {
        unsigned int r = this->getFromServer(buffer, ModelPartIndex_All, this->getRoot(), force);
        buffer[N - 1] = 0;
        return r;
    }
};

} // namespace ModelSrv
