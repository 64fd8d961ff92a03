#pragma once

#include <cstring>
#include <istream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "modelsrv/ModelLeaves.h"

namespace ModelSrv
{

template <class T> class ModelParameters;

// ParameterSpecInterface<T>: what a parameter block knows about its parameters: count, names,
// ranges, initial values, display texts, steps, correction and type changes. The core parameter
// model supplies one implementation per parameter table; the block holds a reference to it and
// does not own it. The index argument is the parameter (element) index; the selector and format
// arguments of the name operations pick a variant and a string format (the block passes 255 and
// StringFormat_Void).
//
// Five operations have a body here: increase / decrease step by one inside minimum..maximum,
// correct clamps, indexFromName / valueFromName search the display texts.
template <class T> class ParameterSpecInterface
{
public:
    virtual ~ParameterSpecInterface() = default;
    virtual void init(ModelParameters<T>* leaves) = 0;
    virtual bool changeType(T& value, unsigned short index, ModelParameters<T>* leaves) = 0;
    virtual unsigned short changeTypeParameterSum() = 0;
    virtual bool isChangeTypeTriggerParameter(unsigned short index) = 0;
    virtual void enableInitAtChangeType(bool enable) = 0;
    virtual unsigned int currentType() = 0;
    virtual unsigned int typeSum() = 0;
    virtual const char* typeName(unsigned short index, unsigned char type) = 0;
    virtual unsigned int currentInitial() = 0;
    virtual unsigned int initialSum() = 0;
    virtual const char* initialName(unsigned short index, unsigned char number) = 0;
    virtual unsigned short parameterSum() = 0;
    virtual const char* parameterName(unsigned short index, unsigned char selector) = 0;
    virtual unsigned int sum(unsigned short index) = 0;
    virtual T initial(unsigned short index) = 0;
    virtual T maximum(unsigned short index) = 0;
    virtual T minimum(unsigned short index) = 0;
    virtual T center(unsigned short index) = 0;
    virtual bool isNeedConvertName(unsigned short index) = 0;
    virtual const char* nameFromIndex(unsigned short index, unsigned char selector, unsigned char format,
                                      unsigned int position) = 0;
    virtual const char* nameFromValue(unsigned short index, unsigned char selector, unsigned char format,
                                      const T& value) = 0;
    virtual bool isEnableUpdate(unsigned short index) = 0;

    virtual bool indexFromName(unsigned short index, unsigned char selector, unsigned char format,
                               const char* name, unsigned int* position)
    {
        unsigned int found = 0;
        if (!findName(index, selector, format, name, found))
            return false;
        if (position)
            *position = found;
        return true;
    }
    virtual unsigned int indexFromValue(unsigned short index, const T& value) = 0;
    virtual bool valueFromName(unsigned short index, unsigned char selector, unsigned char format,
                               const char* name, T* value)
    {
        unsigned int found = 0;
        if (!findName(index, selector, format, name, found))
            return false;
        if (value)
            *value = valueFromIndex(index, found);
        return true;
    }
    virtual T valueFromIndex(unsigned short index, unsigned int position) = 0;

    // Steps the value up by one while below the maximum; answers the maximum.
    virtual T increase(ModelParameters<T>& leaves, unsigned short index, T& value)
    {
        (void)leaves;
        T max = maximum(index);
        if (value < max)
            value = static_cast<T>(value + 1);
        return max;
    }
    // Steps the value down by one while above the minimum; answers the minimum.
    virtual T decrease(ModelParameters<T>& leaves, unsigned short index, T& value)
    {
        (void)leaves;
        T min = minimum(index);
        if (value > min)
            value = static_cast<T>(value - 1);
        return min;
    }
    // Clamps the value into minimum..maximum; always true.
    virtual bool correct(ModelParameters<T>& leaves, unsigned short index, T& value)
    {
        (void)leaves;
        T max = maximum(index);
        T min = minimum(index);
        if (value > max)
            value = max;
        if (value < min)
            value = min;
        return true;
    }

private:
    bool findName(unsigned short index, unsigned char selector, unsigned char format, const char* name,
                  unsigned int& position)
    {
        if (!name || !isNeedConvertName(index))
            return false;
        unsigned int count = sum(index);
        for (unsigned int i = 0; i < count; ++i)
        {
            const char* candidate = nameFromIndex(index, selector, format, i);
            if (candidate && std::strcmp(candidate, name) == 0)
            {
                position = i;
                return true;
            }
        }
        return false;
    }
};

// ModelParameters<T>: a parameter block: one element per parameter of its spec.
//
// The edit road of a parameter: set(value, index) corrects the value through its table, stores it
// when it changed and runs the block's updaters (which turn into instrument messages). A stored
// type-trigger parameter whose spec reports a type change resets the type-dependent parameters
// (from changeTypeParameterSum on) to their initial values and sends one Initialize event. A
// parameter whose spec disables updates is stored but announced to nobody.
//
// The parameter table is not owned and must outlive the block. Threads: as every part, no lock.
template <class T> class ModelParameters : public ModelLeavesBase<T>
{
    using Leaves = ModelLeavesBase<T>;

public:
    static constexpr std::size_t MaxNameLength = 256;

    ModelParameters(ParameterSpecInterface<T>& table, ModelPart* parent, const char* name)
        : Leaves(parent, name, 0, nullptr), spec(table)
    {
        this->elementCount = spec.parameterSum();
        spec.init(this);
    }

    ParameterSpecInterface<T>& getSpec() const { return spec; }

    unsigned int getElementNames(std::vector<std::string>& names) override
    {
        unsigned short count = spec.parameterSum();
        for (unsigned short i = 0; i < count; ++i)
        {
            const char* n = spec.parameterName(i, 255);
            names.emplace_back(n ? n : "");
        }
        return ModelRes_Success;
    }
    unsigned int inc(unsigned short index, bool force) override
    {
        T v{};
        unsigned int r = this->get(v, index, false);
        if (r != ModelRes_Success)
            return r;
        spec.increase(*this, index, v);
        return this->set(v, index, force);
    }
    unsigned int dec(unsigned short index, bool force) override
    {
        T v{};
        unsigned int r = this->get(v, index, false);
        if (r != ModelRes_Success)
            return r;
        spec.decrease(*this, index, v);
        return this->set(v, index, force);
    }
    bool correctMemoryChild(void* element, unsigned short index) override
    {
        T v;
        std::memcpy(&v, element, sizeof(T));
        bool ok = spec.correct(*this, index, v);
        std::memcpy(element, &v, sizeof(T));
        return ok;
    }
    bool maximum(T& value) override
    {
        value = spec.maximum(this->currentElement);
        return true;
    }
    bool minimum(T& value) override
    {
        value = spec.minimum(this->currentElement);
        return true;
    }
    unsigned int encodeChild(EvtSrv::MemoryHolder& holder, const void* element) override
    {
        return this->encodeInteger(holder, element);
    }
    unsigned int decodeChild(EvtSrv::MemoryHolder& holder, void* element) override
    {
        return this->decodeInteger(holder, element);
    }
    unsigned int toStringChild(std::ostringstream& stream, void* element, unsigned short index) override
    {
        if (spec.isNeedConvertName(index))
        {
            T v;
            std::memcpy(&v, element, sizeof(T));
            const char* text = spec.nameFromValue(index, 255, StringFormat_Void, v);
            if (!text)
            {
                stream.setstate(std::ios::badbit);
            }
            else
            {
                stream << text;
            }
            stream << delmtr;
            return ModelRes_Success;
        }
        detail::writeNumber<T>(stream, element);
        return ModelRes_Success;
    }
    // A display name is accepted when the stream holds just that name, or when the next line of the
    // stream is that name (the form toStringChild writes); otherwise a number is read.
    unsigned int fromStringChild(std::istringstream& stream, void* element, unsigned short index) override
    {
        T v{};
        // Only a short stream can be a single name; a whole tree's text is not copied per element.
        const std::string_view all = stream.view();
        if (all.size() <= MaxNameLength)
        {
            const std::string whole(all);
            if (spec.valueFromName(index, 255, StringFormat_Void, whole.c_str(), &v))
            {
                std::memcpy(element, &v, sizeof(T));
                stream.seekg(0, std::ios::end);
                return ModelRes_Success;
            }
        }
        if (spec.isNeedConvertName(index))
        {
            const std::streampos start = stream.tellg();
            while (stream.peek() == delmtr)
                stream.get();
            std::string line;
            if (std::getline(stream, line, delmtr) &&
                spec.valueFromName(index, 255, StringFormat_Void, line.c_str(), &v))
            {
                std::memcpy(element, &v, sizeof(T));
                return ModelRes_Success;
            }
            stream.clear();
            stream.seekg(start);
        }
        return detail::readNumber<T>(stream, element);
    }

    // Announces a stored element; runs the type change of a trigger parameter.
    unsigned int sendUpdate(void* image, unsigned short index, ModelRoot* root,
                            unsigned short subscriberId) override
    {
        if (index == ModelPartIndex_All)
            return ModelPart::sendUpdate(image, index, root, subscriberId);
        if (!this->isElement(index))
            return ModelRes_DoNothing;
        if (!spec.isEnableUpdate(index))
            return ModelRes_DoNothing;
        // Told to the in-process updaters only, the update needs none of the part's road to the clients.
        unsigned int r = subscriberId == SubscriberId_Void && !this->hasClientSubscribers()
                             ? this->update(image, index)
                             : ModelPart::sendUpdate(image, index, root, subscriberId);
        if (spec.isChangeTypeTriggerParameter(index))
        {
            T v;
            std::memcpy(&v, image, sizeof(T));
            if (spec.changeType(v, index, this))
            {
                unsigned short from = spec.changeTypeParameterSum();
                unsigned short count = spec.parameterSum();
                if (count > 0)
                    initilalize(root, from, static_cast<unsigned short>(count - 1));
                sendInitialize(root);
            }
        }
        return r;
    }

    // Sets the parameters from..to (inclusive) to their initial values, each stored and announced.
    virtual unsigned int initilalize(ModelRoot* root, unsigned short from, unsigned short to)
    {
        for (unsigned int i = from; i <= to && i < this->elementCount; ++i)
        {
            const unsigned short idx = static_cast<unsigned short>(i);
            T v = spec.initial(idx);
            (void)this->setToServer(&v, idx, root, false);
        }
        return ModelRes_Success;
    }
    virtual unsigned int sendInitialize(ModelRoot* root)
    {
        return this->sendEvent(root, ModelEvent_Initialize);
    }
    virtual unsigned int currentType() { return spec.currentType(); }
    virtual unsigned int typeSum() { return spec.typeSum(); }
    virtual const char* typeName(unsigned char type) { return spec.typeName(this->currentElement, type); }
    virtual unsigned int currentInitial() { return spec.currentInitial(); }
    virtual unsigned int initialSum() { return spec.initialSum(); }
    virtual const char* initialName(unsigned char number)
    {
        return spec.initialName(this->currentElement, number);
    }
    virtual unsigned int sum() { return spec.sum(this->currentElement); }
    virtual T initial() { return spec.initial(this->currentElement); }
    virtual bool indexFromName(unsigned char selector, unsigned char format, const char* name,
                               unsigned int* position)
    {
        return spec.indexFromName(this->currentElement, selector, format, name, position);
    }
    virtual unsigned int indexFromValue(const T& value)
    {
        return spec.indexFromValue(this->currentElement, value);
    }
    virtual bool valueFromName(unsigned char selector, unsigned char format, const char* name, T* value)
    {
        return spec.valueFromName(this->currentElement, selector, format, name, value);
    }
    virtual T valueFromIndex(unsigned int position)
    {
        return spec.valueFromIndex(this->currentElement, position);
    }

protected:
    ParameterSpecInterface<T>& spec;
};

} // namespace ModelSrv
