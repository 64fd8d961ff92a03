#pragma once
// Leaf arrays and text leaves of the parameter models.

#include <cstring>
#include <sstream>

#include "cma/cma_export.h"
#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelParameters.h"
#include "modelsrv/ModelRoot.h"

namespace CMA
{

// ModelParams: one group of parameters of a model node: one value of T per row of its spec table
// (element names "param8", "param16", "param32" after the width). Every arriving value passes the
// spec's correction (clamping for plain tables), is compared with the stored one unless forced,
// stored and reported to the updaters.
//
// Two switches decide what an arriving value does:
//  - update off: the value is dropped (the write still answers success, nothing is stored or
//    reported); payload and text readers still consume it so the read position stays right;
//  - reflect on (update on): a raw write is not stored but handed, with its leaf index, to the
//    first subscribed updater only.
// The owning model sets the switches of all its arrays together (enableUpdate / enableReflect).
//
// Ownership: the array owns its subscribed updaters; the parameter-table interface lives in the same node and
// is not owned. Threads: no lock; the model's users serialise access.
template <typename T> class ModelParams : public ModelSrv::ModelParameters<T>
{
public:
    using Spec = ModelSrv::ParameterSpecInterface<T>;

    ModelParams(Spec& spec, ModelSrv::ModelPart* parent, const char* name)
        : ModelSrv::ModelParameters<T>(spec, parent, name)
    {
    }
    ~ModelParams() override = default;

    unsigned int deserialize(const void* buffer, unsigned short index, ModelSrv::ModelRoot* root,
                             bool force) override
    {
        const unsigned short count = this->getElementSum();
        const bool all = index == ModelSrv::ModelPartIndex_All;
        if (!all && index >= count)
            return 0;
        const unsigned int size = all ? static_cast<unsigned int>(count) * sizeof(T) : sizeof(T);
        if (!updateSwitch)
            return size;
        if (!reflectSwitch)
        {
            if (buffer == nullptr || this->getMemory(ModelSrv::ModelPartIndex_All) == nullptr)
                return ModelSrv::ModelParameters<T>::deserialize(buffer, index, root, force);
            const auto* bytes = static_cast<const unsigned char*>(buffer);
            if (!all)
                return store(bytes, index, root, force);
            unsigned int total = 0;
            for (unsigned short i = 0; i < this->elementCount; ++i)
                total += store(bytes + static_cast<std::size_t>(i) * sizeof(T), i, root, force);
            return total;
        }
        ModelSrv::ModelUpdater<T>* first = firstUpdater();
        if (first != nullptr && buffer != nullptr)
        {
            const auto* bytes = static_cast<const unsigned char*>(buffer);
            if (all)
            {
                for (unsigned short i = 0; i < count; ++i)
                {
                    T value;
                    std::memcpy(&value, bytes + static_cast<unsigned int>(i) * sizeof(T), sizeof(T));
                    first->update(this, value, i);
                }
            }
            else
            {
                T value;
                std::memcpy(&value, bytes, sizeof(T));
                first->update(this, value, index);
            }
        }
        return size;
    }

    // A write or read of one element in the core's own (server) tree is what every edit, initialisation and
    // record read does, many hundred times for one voice: it goes straight to store() or to the element's
    // bytes, with the same answers as the framework's road through setToServer / getFromServer. Every other
    // case (no root, a client tree, switches off, reflect on, no storage) takes the framework's road.
    unsigned int set(const T& value, unsigned short index, bool force) override
    {
        if (updateSwitch && !reflectSwitch && index < this->elementCount && this->memory != nullptr)
        {
            ModelSrv::ModelRoot* root = this->getRoot();
            if (root != nullptr && root->isServer())
            {
                (void)store(reinterpret_cast<const unsigned char*>(&value), index, root, force);
                return ModelSrv::ModelRes_Success;
            }
        }
        return ModelSrv::ModelParameters<T>::set(value, index, force);
    }

    unsigned int get(T& value, unsigned short index, bool force) override
    {
        if (!force && index < this->elementCount && this->memory != nullptr && this->getRoot() != nullptr)
        {
            std::memcpy(&value, this->memory + static_cast<std::size_t>(index) * sizeof(T), sizeof(T));
            return ModelSrv::ModelRes_Success;
        }
        return ModelSrv::ModelParameters<T>::get(value, index, force);
    }

    unsigned int deserialize(EvtSrv::MemoryHolder& holder, unsigned short index, ModelSrv::ModelRoot* root,
                             bool force) override
    {
        if (updateSwitch)
            return ModelSrv::ModelParameters<T>::deserialize(holder, index, root, force);
        return this->validate(holder, index);
    }

    unsigned int deserialize(std::istringstream& stream, unsigned short index, ModelSrv::ModelRoot* root,
                             bool force) override
    {
        if (updateSwitch)
            return ModelSrv::ModelParameters<T>::deserialize(stream, index, root, force);
        return this->validate(stream, index);
    }

    unsigned int deserializeValidated(EvtSrv::MemoryHolder& holder, unsigned short index,
                                      ModelSrv::ModelRoot* root, bool force) override
    {
        if (updateSwitch)
            return ModelSrv::ModelParameters<T>::deserializeValidated(holder, index, root, force);
        return this->validate(holder, index);
    }

    unsigned int deserializeValidated(std::istringstream& stream, unsigned short index,
                                      ModelSrv::ModelRoot* root, bool force) override
    {
        if (updateSwitch)
            return ModelSrv::ModelParameters<T>::deserializeValidated(stream, index, root, force);
        return this->validate(stream, index);
    }

    // The node pattern of initialisation: every leaf in index order becomes the current index, takes
    // the array's initial value and is written with the given force.
    void initializeLeaves(bool force)
    {
        const unsigned short count = this->getElementSum();
        for (unsigned short i = 0; i < count; ++i)
        {
            this->currentElement = i;
            const T value = this->initial();
            (void)this->set(value, i, force);
        }
    }

    // The switches (set together for all arrays of a model).
    void setUpdate(bool on) { updateSwitch = on; }
    void setReflect(bool on) { reflectSwitch = on; }
    bool isUpdate() const { return updateSwitch; }
    bool isReflect() const { return reflectSwitch; }

protected:
    // One arriving element, stored as the model framework stores one (correction, then store and
    // announcement when it differs or is forced), without its scratch image and size look-ups: every edit,
    // initialisation and record read of a parameter passes here, many hundred times for one voice.
    unsigned int store(const unsigned char* bytes, unsigned short index, ModelSrv::ModelRoot* root,
                       bool force)
    {
        auto* current = static_cast<unsigned char*>(this->getMemory(index));
        if (current == nullptr)
            return 0;
        alignas(T) unsigned char image[sizeof(T)];
        std::memcpy(image, bytes, sizeof(T));
        if (!this->correctMemory(image, index))
            return sizeof(T);
        if (force || std::memcmp(current, image, sizeof(T)) != 0)
        {
            std::memcpy(current, image, sizeof(T));
            this->sendUpdate(image, index, root, ModelSrv::SubscriberId_Void);
        }
        return sizeof(T);
    }

    ModelSrv::ModelUpdater<T>* firstUpdater()
    {
        const auto* list = this->getUpdaters();
        if (list == nullptr || list->empty())
            return nullptr;
        return list->front();
    }

private:
    bool reflectSwitch = false;
    bool updateSwitch = true;
};

// ModelLeafStr: a text leaf of N bytes (up to N - 1 characters and the terminating zero) with the
// same update and reflect switches as ModelParams. Only raw writes look at the switches; text
// arriving in a payload or as text always takes the framework's path.
template <unsigned int N> class ModelLeafStr : public ModelSrv::ModelLeafString<N>
{
public:
    ModelLeafStr(ModelSrv::ModelPart* parent, const char* name) : ModelSrv::ModelLeafString<N>(parent, name)
    {
    }
    ~ModelLeafStr() override = default;

    unsigned int deserialize(const void* buffer, unsigned short index, ModelSrv::ModelRoot* root,
                             bool force) override
    {
        if (!updateSwitch)
            return N;
        if (!reflectSwitch)
            return ModelSrv::ModelLeafString<N>::deserialize(buffer, index, root, force);
        const auto* list = this->getUpdaters();
        if (list != nullptr && !list->empty() && buffer != nullptr)
        {
            // The text handed on is always terminated inside the leaf's size.
            char text[N];
            std::memcpy(text, buffer, N);
            text[N - 1] = '\0';
            list->front()->update(this, static_cast<const char*>(text), 0);
        }
        return N;
    }
    using ModelSrv::ModelLeafString<N>::deserialize;

    // Writes a whole text: at most N - 1 characters, padded with zero bytes to N.
    unsigned int setText(const char* text, bool force)
    {
        char buffer[N] = {};
        if (text != nullptr)
            std::memcpy(buffer, text, strnlen(text, N - 1));
        return this->setToServer(buffer, ModelSrv::ModelPartIndex_All, this->getRoot(), force);
    }

    void setUpdate(bool on) { updateSwitch = on; }
    void setReflect(bool on) { reflectSwitch = on; }
    bool isUpdate() const { return updateSwitch; }
    bool isReflect() const { return reflectSwitch; }

private:
    bool reflectSwitch = false;
    bool updateSwitch = true;
};

} // namespace CMA
