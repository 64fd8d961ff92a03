/*
 * Maps parameter addresses to model leaves and back, and block and parameter names to their
 * numbers. The builder gives each distinct node a slot number and records leaves as slot and
 * index, so the finished table refers to no node by pointer. Leaves are added first, then make()
 * hands the table out as shared and const, and from then on only the lookups are used. The lookups
 * return false, 0 or null for anything unknown and write their output only on a hit.
 */
#include "modelservice/SharedAddressTable.h"

SharedAddressTable::Builder::Builder() : m_table(new SharedAddressTable) {}

SharedAddressTable::Builder::~Builder() = default;

void SharedAddressTable::Builder::addLeaf(const QString& block, const QString& name, short element,
                                          short param, short channel, ModelSrv::ModelPart* node,
                                          std::int32_t index)
{
    // make() has taken the table away, so additions after it have no effect.
    if (!m_table)
        return;
    // A single missing node spoils the whole build: make() then returns null instead of a table
    // with gaps.
    if (!node)
    {
        m_usable = false;
        return;
    }
    SharedAddressTable& table = *m_table;
    auto slot = m_slots.constFind(node);
    if (slot == m_slots.constEnd())
    {
        // The slot count and m_addresses grow together, so a slot number is always a valid
        // position in m_addresses. The first node gets 0, the next new one 1.
        slot = m_slots.insert(node, table.m_slotCount++);
        table.m_addresses.emplace_back();
    }
    // If an address is registered twice, the later leaf replaces the earlier one here, whereas in
    // the other direction the first address stays.
    table.m_leaves.insert(key(element, param, channel), SlotLeaf{*slot, index});
    ElementInfo& info = table.m_elements[element];
    info.params.insert(param);
    // Keeps the highest channel plus one, not the number of channels seen: channels 0 and 3 give
    // 4.
    if (channel >= info.channels)
        info.channels = static_cast<short>(channel + 1);
    addNamedAddress(block, name, element, param);

    // The first registration of a leaf names its address.
    const SlotAddress address{element, param, channel, true};
    // Small indices go into a vector per slot, the others, negative ones included, into a hash.
    // address() has to split at the same limit to find them again.
    if (index >= 0 && index < kDenseIndices)
    {
        auto& addresses = table.m_addresses[static_cast<std::size_t>(*slot)];
        // Grows the vector just far enough: index 3 on an empty one gives 4 entries. Entries 0 to
        // 2 are then gaps, told apart by their present flag.
        if (addresses.size() <= static_cast<std::size_t>(index))
            addresses.resize(static_cast<std::size_t>(index) + 1);
        if (!addresses[static_cast<std::size_t>(index)].present)
            addresses[static_cast<std::size_t>(index)] = address;
    }
    else
    {
        // Slot in the upper half, index in the lower. The cast to quint32 keeps a negative index
        // out of the slot bits: slot 2 with index -1 gives 0x00000002FFFFFFFF.
        const quint64 far =
            static_cast<quint64>(static_cast<quint32>(*slot)) << 32 | static_cast<quint32>(index);
        if (!table.m_farAddresses.contains(far))
        {
            Address a;
            a.element = element;
            a.channel = channel;
            a.param = param;
            table.m_farAddresses.insert(far, a);
        }
    }
}

// The first entry wins: a block keeps its first element, and a name keeps its first param within
// that element.
void SharedAddressTable::Builder::addNamedAddress(const QString& block, const QString& name, short element,
                                                  short param)
{
    if (!m_table)
        return;
    if (!m_table->m_blocks.contains(block))
        m_table->m_blocks.insert(block, element);
    auto& names = m_table->m_names[element];
    if (!names.contains(name))
        names.insert(name, param);
}

// Ends the build and gives up the builder's table, whatever the outcome. A second call therefore
// returns null.
std::shared_ptr<const SharedAddressTable> SharedAddressTable::Builder::make()
{
    std::unique_ptr<SharedAddressTable> table = std::move(m_table);
    m_slots.clear();
    const bool usable = m_usable;
    m_usable = true;
    if (!usable || !table)
        return nullptr;
    // Nothing is added after this point, so the spare capacity is released.
    for (auto& addresses : table->m_addresses)
        addresses.shrink_to_fit();
    table->m_leaves.squeeze();
    return std::shared_ptr<const SharedAddressTable>(table.release());
}

bool SharedAddressTable::leaf(short element, short param, short channel, SlotLeaf& out) const
{
    auto found = m_leaves.constFind(key(element, param, channel));
    if (found == m_leaves.constEnd())
        return false;
    out = *found;
    return true;
}

bool SharedAddressTable::address(std::int32_t slot, std::int32_t index, Address& out) const
{
    if (slot < 0 || slot >= m_slotCount)
        return false;
    if (index >= 0 && index < kDenseIndices)
    {
        const auto& addresses = m_addresses[static_cast<std::size_t>(slot)];
        if (static_cast<std::size_t>(index) >= addresses.size())
            return false;
        // The position exists, but it may be a gap left when a higher index was added.
        const SlotAddress& a = addresses[static_cast<std::size_t>(index)];
        if (!a.present)
            return false;
        out.element = a.element;
        out.channel = a.channel;
        out.param = a.param;
        return true;
    }
    // The key must be formed exactly as in addLeaf(), or entries outside the dense range would not
    // be found.
    auto far = m_farAddresses.constFind(static_cast<quint64>(static_cast<quint32>(slot)) << 32 |
                                        static_cast<quint32>(index));
    if (far == m_farAddresses.constEnd())
        return false;
    out = *far;
    return true;
}

bool SharedAddressTable::block(const QString& name, short& element) const
{
    auto found = m_blocks.constFind(name);
    if (found == m_blocks.constEnd())
        return false;
    element = *found;
    return true;
}

// Names are looked up within one element, so the same name can stand for different params in
// different elements.
bool SharedAddressTable::param(short element, const QString& name, short& param) const
{
    auto names = m_names.constFind(element);
    if (names == m_names.constEnd())
        return false;
    auto found = names->constFind(name);
    if (found == names->constEnd())
        return false;
    param = *found;
    return true;
}

bool SharedAddressTable::hasParam(short element, short param) const
{
    auto found = m_elements.constFind(element);
    return found != m_elements.constEnd() && found->params.contains(param);
}

int SharedAddressTable::paramCount(short element) const
{
    auto found = m_elements.constFind(element);
    return found == m_elements.constEnd() ? 0 : static_cast<int>(found->params.size());
}

// The set belongs to the table, so the pointer is good only while the caller keeps the table
// alive. An unknown element gives null, where paramCount() gives 0.
const QSet<short>* SharedAddressTable::params(short element) const
{
    auto found = m_elements.constFind(element);
    return found == m_elements.constEnd() ? nullptr : &found->params;
}

int SharedAddressTable::channelCount(short element) const
{
    auto found = m_elements.constFind(element);
    return found == m_elements.constEnd() ? 0 : found->channels;
}
