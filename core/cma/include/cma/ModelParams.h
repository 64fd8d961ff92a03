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
        return deserializeAs(*this, this->spec, buffer, index, root, force);
    }

    // A write or read of one element in the core's own (server) tree is what every edit, initialisation and
    // record read does, many hundred times for one voice: it goes straight to store() or to the element's
    // bytes, with the same answers as the framework's road through setToServer / getFromServer. Every other
    // case (no root, a client tree, switches off, reflect on, no storage) takes the framework's road.
    unsigned int set(const T& value, unsigned short index, bool force) override
    {
        return setAs(*this, this->spec, value, index, force);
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
    // The framework's own array, whose set and deserialize take over where the direct road does not apply.
    using FrameworkLeaves = ModelSrv::ModelParameters<T>;

    // The roads of set, raw deserialize and store, written once for every array. An arriving element is
    // stored as the model framework stores one (correction, then store and announcement when it differs or is
    // forced), without its scratch image and size look-ups: every edit, initialisation and record read of a
    // parameter passes here, many hundred times for one voice. `leaves` is this array as its own class and
    // `table` its parameter table as the table's own class: an array class and a table class that are final
    // answer the correction and the table's questions without a virtual call (a voice element writes some 140
    // leaves in a row); for any other pair every call stays virtual, as the framework makes it.
    template <class Leaves, class Table>
    static unsigned int setAs(Leaves& leaves, Table& table, const T& value, unsigned short index, bool force)
    {
        if (leaves.updateSwitch && !leaves.reflectSwitch && index < leaves.elementCount &&
            leaves.memory != nullptr)
        {
            ModelSrv::ModelRoot* root = leaves.getRoot();
            if (root != nullptr && root->isServer())
            {
                (void)storeAs(leaves, table, reinterpret_cast<const unsigned char*>(&value), index, root,
                              force);
                return ModelSrv::ModelRes_Success;
            }
        }
        return leaves.FrameworkLeaves::set(value, index, force);
    }

    template <class Leaves, class Table>
    static unsigned int deserializeAs(Leaves& leaves, Table& table, const void* buffer, unsigned short index,
                                      ModelSrv::ModelRoot* root, bool force)
    {
        const unsigned short count = leaves.elementCount;
        const bool all = index == ModelSrv::ModelPartIndex_All;
        if (!all && index >= count)
            return 0;
        const unsigned int size = all ? static_cast<unsigned int>(count) * sizeof(T) : sizeof(T);
        if (!leaves.updateSwitch)
            return size;
        if (!leaves.reflectSwitch)
        {
            if (buffer == nullptr || leaves.memory == nullptr)
                return leaves.FrameworkLeaves::deserialize(buffer, index, root, force);
            const auto* bytes = static_cast<const unsigned char*>(buffer);
            if (!all)
                return storeAs(leaves, table, bytes, index, root, force);
            unsigned int total = 0;
            for (unsigned short i = 0; i < leaves.elementCount; ++i)
                total +=
                    storeAs(leaves, table, bytes + static_cast<std::size_t>(i) * sizeof(T), i, root, force);
            return total;
        }
        ModelSrv::ModelUpdater<T>* first = leaves.firstUpdater();
        if (first != nullptr && buffer != nullptr)
        {
            const auto* bytes = static_cast<const unsigned char*>(buffer);
            if (all)
            {
                for (unsigned short i = 0; i < count; ++i)
                {
                    T value;
                    std::memcpy(&value, bytes + static_cast<unsigned int>(i) * sizeof(T), sizeof(T));
                    first->update(&leaves, value, i);
                }
            }
            else
            {
                T value;
                std::memcpy(&value, bytes, sizeof(T));
                first->update(&leaves, value, index);
            }
        }
        return size;
    }

    // The store of one element, and its announcement as ModelParameters<T>::sendUpdate makes it for one
    // element from the core's own road (no particular subscriber): nothing for a leaf whose table disables
    // updates, the in-process updaters (and the clients, if any subscribed), then the table's type change.
    template <class Leaves, class Table>
    static unsigned int storeAs(Leaves& leaves, Table& table, const unsigned char* bytes,
                                unsigned short index, ModelSrv::ModelRoot* root, bool force)
    {
        if (leaves.memory == nullptr || index >= leaves.elementCount)
            return 0;
        unsigned char* current = leaves.memory + static_cast<std::size_t>(index) * sizeof(T);
        alignas(T) unsigned char image[sizeof(T)];
        std::memcpy(image, bytes, sizeof(T));
        if (!leaves.correctMemoryChild(image, index))
            return sizeof(T);
        if (!force && std::memcmp(current, image, sizeof(T)) == 0)
            return sizeof(T);
        std::memcpy(current, image, sizeof(T));
        if (!table.isEnableUpdate(index))
            return sizeof(T);
        if (leaves.hasClientSubscribers())
            (void)leaves.ModelSrv::ModelPart::sendUpdate(image, index, root, ModelSrv::SubscriberId_Void);
        else
            (void)leaves.update(image, index);
        if (table.isChangeTypeTriggerParameter(index))
        {
            T v;
            std::memcpy(&v, image, sizeof(T));
            if (table.changeType(v, index, &leaves))
            {
                const unsigned short from = table.changeTypeParameterSum();
                const unsigned short sum = table.parameterSum();
                if (sum > 0)
                    (void)leaves.initilalize(root, from, static_cast<unsigned short>(sum - 1));
                (void)leaves.sendInitialize(root);
            }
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
