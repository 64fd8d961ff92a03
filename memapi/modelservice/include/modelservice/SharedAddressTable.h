#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "memapi/IMemAPI.h"
#include "modelservice/modelservice_export.h"

namespace ModelSrv
{
class ModelPart;
}

// The node-independent part of a product's named-address table, made once and shared read-only by every
// memory API whose model has the same shape: the named addresses (block and parameter names to element and
// param numbers) and, for every leaf, the node slot that holds it and its index in that node. A node slot
// stands for one model node; each memory API binds the slots to the nodes of its own model
// (ModelServiceIMemAPI::bindAddressTable), in the order the nodes first appear in the registrations.
//
// The table answers as the memory API's own maps answer after the same registrations: a later leaf
// registration of an address replaces the earlier one, while the first registration of a block name, of a
// parameter name within an element and of a leaf's address is kept.
//
// Immutable once made: any thread may read it without a lock.
class MODELSERVICE_EXPORT SharedAddressTable
{
public:
    using Address = IMemAPI::TSingleBaseAddress;

    // A leaf as the table holds it: the slot of its node and its index in the node.
    struct SlotLeaf
    {
        std::int32_t slot = -1;
        std::int32_t index = 0;
    };

    // Collects the registrations of one model in order and makes the table of them.
    class MODELSERVICE_EXPORT Builder
    {
    public:
        Builder();
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        // A leaf of a node, as ModelServiceIMemAPI::addAssistantMap registers it. A null node makes the
        // table unusable (made() answers null): memory APIs then register their leaves themselves.
        void addLeaf(const QString& block, const QString& name, short element, short param, short channel,
                     ModelSrv::ModelPart* node, std::int32_t index);
        // A named address alone, as ModelServiceIMemAPI::addNamedAddressMap registers it.
        void addNamedAddress(const QString& block, const QString& name, short element, short param);
        // The table; null after a null node. The builder is empty afterwards.
        std::shared_ptr<const SharedAddressTable> make();

    private:
        std::unique_ptr<SharedAddressTable> m_table;
        QHash<ModelSrv::ModelPart*, std::int32_t> m_slots;
        bool m_usable = true;
    };

    // The node slots the registrations used.
    std::int32_t slotCount() const { return m_slotCount; }

    // The leaf at an address; false when the table has none.
    bool leaf(short element, short param, short channel, SlotLeaf& out) const;
    // The address a slot's leaf was first registered at; false when it has none.
    bool address(std::int32_t slot, std::int32_t index, Address& out) const;
    // The element a block name stands for, and the param a parameter name stands for within an element.
    bool block(const QString& name, short& element) const;
    bool param(short element, const QString& name, short& param) const;

    // The elements that hold leaves, the params of one that hold leaves (false for an element without
    // leaves), and one past the highest channel of its leaves.
    int elementCount() const { return static_cast<int>(m_elements.size()); }
    bool hasElement(short element) const { return m_elements.contains(element); }
    bool hasParam(short element, short param) const;
    int paramCount(short element) const;
    const QSet<short>* params(short element) const;
    int channelCount(short element) const;
    // Every leaf of an element with its channel, for counts that leave some slots out.
    template <class Visit> void forEachLeaf(short element, Visit visit) const
    {
        for (auto it = m_leaves.constBegin(); it != m_leaves.constEnd(); ++it)
        {
            if (static_cast<short>(static_cast<quint16>(it.key() >> 32)) == element)
                visit(static_cast<short>(static_cast<quint16>(it.key())), it.key(), it.value());
        }
    }

    // The key of an address in the leaf map.
    static quint64 key(short element, short param, short channel)
    {
        return static_cast<quint64>(static_cast<quint16>(element)) << 32 |
               static_cast<quint64>(static_cast<quint16>(param)) << 16 |
               static_cast<quint64>(static_cast<quint16>(channel));
    }

private:
    SharedAddressTable() = default;

    // An address of a slot's leaf, or none.
    struct SlotAddress
    {
        short element = 0;
        short param = 0;
        short channel = 0;
        bool present = false;
    };
    struct ElementInfo
    {
        QSet<short> params;
        short channels = 0;
    };
    // Leaf indices from 0 to this bound are held in a vector per slot; others in m_farAddresses.
    static constexpr std::int32_t kDenseIndices = 4096;

    std::int32_t m_slotCount = 0;
    QHash<quint64, SlotLeaf> m_leaves;
    QHash<QString, short> m_blocks;
    QHash<short, QHash<QString, short>> m_names;
    QHash<short, ElementInfo> m_elements;
    std::vector<std::vector<SlotAddress>> m_addresses;
    QHash<quint64, Address> m_farAddresses;
};
