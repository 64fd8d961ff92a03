/*
 * Turns operations on a whole array into a loop over its elements, so that a value is coded,
 * stored and announced under its own index. An image passed with an element index is that one
 * element alone; with ModelPartIndex_All it is the start of the whole array, and the loops work
 * out each element's address from there. The base class holds the loops and the index checks,
 * while virtual child methods give the form of a single element: the plain array fills them in for
 * integers, and the limited array adds a range per element in front of the store. Raw forms answer
 * a total with 0 for a refused index, whereas payload and text forms answer result codes.
 */
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelLeaf.h"
#include "modelsrv/ModelUpdater.h"

namespace ModelSrv
{

// ModelLeavesBase<T>: an array leaf of elementCount values of T, element i at i * sizeof(T).
//
// Each element is stored, corrected, compared and announced on its own with its own index, also
// when the whole array (ModelPartIndex_All) is written at once. An element index at or past the
// count addresses nothing: set / get / inc / dec and the readers refuse it with
// ModelRes_OutOfRange and no memory is touched. The element codecs (encodeChild ...) are given by
// the derived arrays; here they do nothing. Where an element lies, its size, its comparison and copy,
// the count and the walk over the elements are final: an element's store and announcement, done many
// hundred times for one voice, then calls them directly.
template <class T> class ModelLeavesBase : public ModelUpdateManager<ModelPart, T>
{
    using Manager = ModelUpdateManager<ModelPart, T>;

public:
    // The names table is kept as a pointer, so it must outlive the part and have at least count
    // entries; single entries may be null.
    ModelLeavesBase(ModelPart* parent, const char* name, unsigned short count = 0,
                    const char* const* names = nullptr)
        : Manager(parent, name), elementNames(names), elementCount(count)
    {
    }

    // With a count of 4 the indexes 0 to 3 pass. ModelPartIndex_All (0xFFFE) and
    // ModelPartIndex_Void fail like any other index past the count, which is why callers test for
    // the whole array before they ask here.
    bool isElement(unsigned short index) const { return index < elementCount; }

    void* getMemory(unsigned short index) final
    {
        // Without this test an element index would yield an offset from a null base, which no
        // longer looks like null to the caller.
        if (!this->memory)
            return nullptr;
        if (index == ModelPartIndex_All)
            return this->memory;
        if (!isElement(index))
            return nullptr;
        // For a 2-byte T, index 3 lies 6 bytes into the block.
        return this->memory + static_cast<std::size_t>(index) * sizeof(T);
    }
    unsigned int getMemorySize(unsigned short index) final
    {
        if (index == ModelPartIndex_All)
            return static_cast<unsigned int>(elementCount * sizeof(T));
        // Size 0 for an index past the count is what keeps isEqualMemory and copyMemory from
        // touching memory for it.
        return isElement(index) ? static_cast<unsigned int>(sizeof(T)) : 0u;
    }
    unsigned short getElementSum() final { return elementCount; }
    bool isEqualMemory(void* a, void* b, unsigned short index) final
    {
        // For an index past the count the size is 0, and a comparison of no bytes answers equal.
        return std::memcmp(a, b, getMemorySize(index)) == 0;
    }
    unsigned int copyMemory(void* destination, void* source, unsigned short index) final
    {
        const unsigned int n = getMemorySize(index);
        // memmove allows source and destination to overlap. The answer is the number of bytes
        // copied, which serializeElement passes on.
        if (n)
            std::memmove(destination, source, n);
        return n;
    }
    unsigned int getElementNames(std::vector<std::string>& names) override
    {
        if (!elementNames)
            return ModelRes_DoNothing;
        // Names are appended to what the vector already holds. A null entry becomes an empty text,
        // so that the names keep the same order and number as the elements.
        for (unsigned short i = 0; i < elementCount; ++i)
            names.emplace_back(elementNames[i] ? elementNames[i] : "");
        return ModelRes_Success;
    }

    bool correctMemory(void* image, unsigned short index) final
    {
        if (index != ModelPartIndex_All)
            return isElement(index) && correctMemoryChild(image, index);
        // The loop doesn't stop at the first false answer: each element must get its correction,
        // and the flag only remembers that one of them answered false.
        bool all = true;
        for (unsigned short i = 0; i < elementCount; ++i)
        {
            if (!correctMemoryChild(element(image, i), i))
                all = false;
        }
        return all;
    }
    unsigned int encode(EvtSrv::MemoryHolder& holder, const void* image, unsigned short index) override
    {
        // A single element is coded from the start of the image, without an offset, because the
        // image holds just that element.
        if (index != ModelPartIndex_All)
            return isElement(index) ? encodeChild(holder, image) : ModelRes_OutOfRange;
        for (unsigned short i = 0; i < elementCount; ++i)
            encodeChild(holder, element(image, i));
        return ModelRes_Success;
    }
    unsigned int decode(EvtSrv::MemoryHolder& holder, void* image, unsigned short index) override
    {
        if (index != ModelPartIndex_All)
            return isElement(index) ? decodeChild(holder, image) : ModelRes_OutOfRange;
        for (unsigned short i = 0; i < elementCount; ++i)
        {
            unsigned int r = decodeChild(holder, element(image, i));
            // Stops at the first element that can't be read. The elements before it are already
            // written to the image, so after a failure at element 2 the elements 0 and 1 hold new
            // values; the image must not be taken as a whole then.
            if (r != ModelRes_Success)
                return r;
        }
        return ModelRes_Success;
    }
    unsigned int toString(std::ostringstream& stream, void* image, unsigned short index) override
    {
        if (index != ModelPartIndex_All)
        {
            return isElement(index) ? toStringChild(stream, image, index) : ModelRes_OutOfRange;
        }
        for (unsigned short i = 0; i < elementCount; ++i)
            toStringChild(stream, element(image, i), i);
        return ModelRes_Success;
    }
    unsigned int fromString(std::istringstream& stream, void* image, unsigned short index) override
    {
        if (index != ModelPartIndex_All)
        {
            return isElement(index) ? fromStringChild(stream, image, index) : ModelRes_OutOfRange;
        }
        // The numbers are read one after another from the same stream, so a failed element ends
        // the loop: the position for the following ones would no longer be known.
        for (unsigned short i = 0; i < elementCount; ++i)
        {
            unsigned int r = fromStringChild(stream, element(image, i), i);
            if (r != ModelRes_Success)
                return r;
        }
        return ModelRes_Success;
    }
    unsigned int invert(void* image, unsigned short index) override
    {
        // The answer is a sum and not a result code, so an index past the count gives 0 here
        // rather than ModelRes_OutOfRange.
        if (index != ModelPartIndex_All)
            return isElement(index) ? ModelPart::invert(image, index) : 0u;
        unsigned int total = 0;
        for (unsigned short i = 0; i < elementCount; ++i)
            total += ModelPart::invert(element(image, i), i);
        return total;
    }

    // Raw form, element by element.
    unsigned int serialize(void* buffer, unsigned short index) final
    {
        if (index != ModelPartIndex_All)
            return isElement(index) ? serializeElement(buffer, index) : 0u;
        // The buffer has the same layout as the array in memory, without padding. Four elements of
        // 2 bytes give 8; an array without memory gives 0, since serializeElement then copies
        // nothing.
        unsigned int total = 0;
        for (unsigned short i = 0; i < elementCount; ++i)
            total += serializeElement(element(buffer, i), i);
        return total;
    }
    unsigned int deserialize(const void* buffer, unsigned short index, ModelRoot* root, bool force) override
    {
        if (index != ModelPartIndex_All)
        {
            return isElement(index) ? ModelPart::deserialize(buffer, index, root, force) : 0u;
        }
        unsigned int total = 0;
        const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
        for (unsigned short i = 0; i < elementCount; ++i)
        {
            // Each element goes through the generic operation with its own source address and
            // index, and the answers are added up.
            total += ModelPart::deserialize(bytes + static_cast<std::size_t>(i) * sizeof(T), i, root, force);
        }
        return total;
    }

    // Payload form, element by element (every changed element announces itself).
    unsigned int serialize(EvtSrv::MemoryHolder& holder, unsigned short index) override
    {
        return serializeEach(holder, index);
    }
    unsigned int deserialize(EvtSrv::MemoryHolder& holder, unsigned short index, ModelRoot* root,
                             bool force) override
    {
        return deserializeEach(holder, index, root, force);
    }

    // Text form, element by element.
    unsigned int serialize(std::ostringstream& stream, unsigned short index) override
    {
        return serializeEach(stream, index);
    }
    unsigned int deserialize(std::istringstream& stream, unsigned short index, ModelRoot* root,
                             bool force) override
    {
        return deserializeEach(stream, index, root, force);
    }

    unsigned int validate(EvtSrv::MemoryHolder& holder, unsigned short index) override
    {
        // The index is refused before anything is taken from the input. ModelPartIndex_Void is
        // refused here too, as it is neither the whole array nor an element.
        if (index != ModelPartIndex_All && !isElement(index))
            return ModelRes_OutOfRange;
        return ModelPart::validate(holder, index);
    }
    unsigned int validate(std::istringstream& stream, unsigned short index) override
    {
        if (index != ModelPartIndex_All && !isElement(index))
            return ModelRes_OutOfRange;
        return ModelPart::validate(stream, index);
    }

    using Manager::update;
    unsigned int update(void* image, unsigned short index) final
    {
        if (index == ModelPartIndex_All)
        {
            unsigned short n = this->getElementSum();
            if (n == 0)
                return ModelRes_DoNothing;
            for (unsigned short i = 0; i < n && i < elementCount; ++i)
            {
                T value;
                // Copied out by bytes because the image is untyped memory that need not be aligned
                // for T.
                std::memcpy(&value, element(image, i), sizeof(T));
                announceElement(value, i);
            }
            return ModelRes_Success;
        }
        // The image is read as one element from its start and must have sizeof(T) bytes; the index
        // is passed on without a check against the count.
        T value;
        std::memcpy(&value, image, sizeof(T));
        announceElement(value, index);
        return ModelRes_Success;
    }
    unsigned int update(ModelUpdater<T>* updater, void* image, unsigned short index) override
    {
        if (index == ModelPartIndex_All)
        {
            unsigned short n = this->getElementSum();
            if (n == 0)
                return ModelRes_DoNothing;
            // A null set means that the updater reacts to every element; otherwise only the
            // elements in the set are passed to it.
            const LeafSet* leaves = updater->reactsTo();
            for (unsigned short i = 0; i < n && i < elementCount; ++i)
            {
                if (leaves != nullptr && !leaves->has(i))
                    continue;
                T value;
                std::memcpy(&value, element(image, i), sizeof(T));
                updater->update(this, value, i);
            }
            return ModelRes_Success;
        }
        const LeafSet* leaves = updater->reactsTo();
        // An element the updater does not react to is no failure, so the answer is still success.
        if (leaves != nullptr && !leaves->has(index))
            return ModelRes_Success;
        T value;
        std::memcpy(&value, image, sizeof(T));
        updater->update(this, value, index);
        return ModelRes_Success;
    }

    virtual unsigned int set(const T& value, unsigned short index, bool force)
    {
        if (!isElement(index))
            return ModelRes_OutOfRange;
        // The address of the value serves as the image of one element, matching the index passed
        // with it.
        return this->setToServer(&value, index, this->getRoot(), force);
    }
    virtual unsigned int get(T& value, unsigned short index, bool force)
    {
        if (!isElement(index))
            return ModelRes_OutOfRange;
        return this->getFromServer(&value, index, this->getRoot(), force);
    }
    virtual unsigned int inc(unsigned short index, bool force)
    {
        (void)index, (void)force;
        return ModelRes_Success;
    }
    virtual unsigned int dec(unsigned short index, bool force)
    {
        (void)index, (void)force;
        return ModelRes_Success;
    }
    // No index is handed over, so the payload form of an element can't depend on its position; the
    // text form and the correction do get the index.
    virtual unsigned int encodeChild(EvtSrv::MemoryHolder& holder, const void* element)
    {
        (void)holder, (void)element;
        return ModelRes_Success;
    }
    virtual unsigned int decodeChild(EvtSrv::MemoryHolder& holder, void* element)
    {
        (void)holder, (void)element;
        return ModelRes_Success;
    }
    virtual unsigned int toStringChild(std::ostringstream& stream, void* element, unsigned short index)
    {
        (void)stream, (void)element, (void)index;
        return ModelRes_Success;
    }
    virtual unsigned int fromStringChild(std::istringstream& stream, void* element, unsigned short index)
    {
        (void)stream, (void)element, (void)index;
        return ModelRes_Success;
    }
    // An override may change the element in place. Its answer goes up through correctMemory, where
    // one false makes the answer for the whole array false; here each value is accepted as it is.
    virtual bool correctMemoryChild(void* element, unsigned short index)
    {
        (void)element, (void)index;
        return true;
    }
    // False means there is no limit to report, and the value is left as it was.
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

    const char* const* elementNames;
    unsigned short elementCount;
    // Selects the element whose limits ModelLeavesLimit reports in maximum and minimum, as those
    // calls take no index.
    unsigned short currentElement = 0;

protected:
    // Tells the subscribed updaters of one stored element, in subscription order, each updater only of
    // the leaves it reacts to; nothing while the part is being unsubscribed.
    //
    // A list of several updaters is walked by the bits of the leaf's hearing word, so the updaters that do
    // not hear the leaf cost nothing. Should an updater change the list while it runs, the walk goes on from
    // the next position of the changed list, as the plain walk does.
    void announceElement(const T& value, unsigned short index)
    {
        if (!this->updaters || (this->status & ModelPartStatus_InProcessUnsubscribe))
            return;
        const std::vector<ModelUpdater<T>*>& list = *this->updaters;
        std::size_t k = 0;
        // The index test guards the read of hearing[index] below. An index past the count takes
        // the plain walk instead.
        if (list.size() >= BitWalkFloor && index < elementCount)
        {
            // A null answer leaves k at 0, so the plain walk below then serves the whole list.
            if (const std::uint64_t* hearing = this->hearingOf(elementCount))
            {
                // Remembered before the first call, so that a change of the list made by an
                // updater can be noticed after each call.
                const unsigned int version = this->updaterListVersion;
                // Works on a copy of the word, in which bit k stands for list position k. Each
                // round drops the lowest set bit: binary 10110 gives the positions 1, 2 and 4, in
                // subscription order, and then ends at 0.
                for (std::uint64_t bits = hearing[index]; bits != 0; bits &= bits - 1)
                {
                    // The loop condition matters here: the result of __builtin_ctzll is undefined
                    // for 0.
                    k = static_cast<std::size_t>(__builtin_ctzll(bits));
                    list[k]->update(this, value, index);
                    // After a change the remaining bits may no longer match the positions in the
                    // list, so they must not be used any more.
                    if (this->updaterListVersion != version)
                        break;
                }
                // With an unchanged list every updater that hears the element has been served;
                // going on into the plain walk would call them a second time.
                if (this->updaterListVersion == version)
                    return;
                // k is the position that was just called. If the updater at position 2 changed the
                // list, the plain walk goes on at position 3.
                ++k;
            }
        }
        // The size is read again in each round because an updater may lengthen or shorten the list
        // while it runs.
        for (; k < list.size(); ++k)
        {
            if (this->hears(k, index))
                list[k]->update(this, value, index);
        }
    }
    // Lists shorter than this are walked plainly: testing each updater costs less than the bit walk.
    static constexpr std::size_t BitWalkFloor = 6;

    // Works on any image laid out like the array, not just on the part's own memory. It checks
    // nothing, so i must be below the count.
    static void* element(void* image, unsigned short i)
    {
        return static_cast<unsigned char*>(image) + static_cast<std::size_t>(i) * sizeof(T);
    }
    static const void* element(const void* image, unsigned short i)
    {
        return static_cast<const unsigned char*>(image) + static_cast<std::size_t>(i) * sizeof(T);
    }

    // Integer element codecs shared by the plain arrays and the parameter blocks.
    static unsigned int encodeInteger(EvtSrv::MemoryHolder& holder, const void* element)
    {
        // Each element takes a slot of its own, so three 8-bit elements need 3 bytes in memory but
        // 12 in the payload.
        return Codec::putValue(holder, element, sizeof(T));
    }
    static unsigned int decodeInteger(EvtSrv::MemoryHolder& holder, void* element)
    {
        return Codec::getValue(holder, element, sizeof(T));
    }

private:
    // The raw form of one element (ModelPart::serialize of an element index).
    unsigned int serializeElement(void* buffer, unsigned short index)
    {
        void* current = getMemory(index);
        // Null stands for an array without memory as well as for an index past the count; either
        // way nothing is written to the buffer.
        if (!current)
            return 0;
        return copyMemory(buffer, current, index);
    }

    // The payload and text forms (a holder or a string stream): one element, or every element in
    // turn for ModelPartIndex_All.
    template <class Output> unsigned int serializeEach(Output& out, unsigned short index)
    {
        if (index != ModelPartIndex_All)
        {
            // The call must name ModelPart: a plain virtual call would land in the override above,
            // which leads straight back here without end.
            return isElement(index) ? ModelPart::serialize(out, index) : ModelRes_OutOfRange;
        }
        if (!this->memory)
            return ModelRes_DoNothing;
        for (unsigned short i = 0; i < elementCount; ++i)
            ModelPart::serialize(out, i);
        return ModelRes_Success;
    }
    template <class Input>
    unsigned int deserializeEach(Input& in, unsigned short index, ModelRoot* root, bool force)
    {
        if (index != ModelPartIndex_All)
        {
            return isElement(index) ? ModelPart::deserialize(in, index, root, force) : ModelRes_OutOfRange;
        }
        if (elementCount == 0)
            return ModelRes_DoNothing;
        for (unsigned short i = 0; i < elementCount; ++i)
            ModelPart::deserialize(in, i, root, force);
        return ModelRes_Success;
    }
};

// ModelLeaves<T, n>: a plain array of n integers (integer codecs, inc / dec with wrap-around).
template <class T, unsigned short n> class ModelLeaves : public ModelLeavesBase<T>
{
public:
    // No names are given, so getElementNames answers ModelRes_DoNothing for these arrays.
    ModelLeaves(ModelPart* parent, const char* name) : ModelLeavesBase<T>(parent, name, n, nullptr) {}

    unsigned int inc(unsigned short index, bool force) override
    {
        T v{};
        // The read isn't forced; the caller's force applies to the store alone. get also refuses
        // an index past the count, so no check of its own is needed here.
        unsigned int r = this->get(v, index, false);
        if (r != ModelRes_Success)
            return r;
        // The sum is computed as a wider integer and cut back to T: for an 8-bit T, 255 becomes
        // 256 and is stored as 0. set is virtual, so a derived array's own set takes part in the
        // step.
        return this->set(static_cast<T>(v + 1), index, force);
    }
    unsigned int dec(unsigned short index, bool force) override
    {
        T v{};
        unsigned int r = this->get(v, index, false);
        if (r != ModelRes_Success)
            return r;
        // For an 8-bit T, 0 steps down to 255.
        return this->set(static_cast<T>(v - 1), index, force);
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
        (void)index;
        detail::writeNumber<T>(stream, element);
        return ModelRes_Success;
    }
    unsigned int fromStringChild(std::istringstream& stream, void* element, unsigned short index) override
    {
        (void)index;
        return detail::readNumber<T>(stream, element);
    }
};

// ModelLeavesLimit<T, n, table>: an array of n integers, element i limited to
// table[i][0]..table[i][1] (the third byte of an entry is not read): clamped under
// ModelLimitPolicy_Limit, refused with ModelRes_OutOfRange under ModelLimitPolicy_Cut.
template <class T, unsigned short n, const T (*table)[3]> class ModelLeavesLimit : public ModelLeaves<T, n>
{
public:
    ModelLeavesLimit(ModelPart* parent, const char* name, unsigned char policy = ModelLimitPolicy_Limit)
        : ModelLeaves<T, n>(parent, name), limitPolicy(policy)
    {
    }

    unsigned int set(const T& value, unsigned short index, bool force) override
    {
        // This check must come first, because the index is used to read the limit table next.
        if (!this->isElement(index))
            return ModelRes_OutOfRange;
        T v = value;
        // With an entry of 0..127, a value of 200 is stored as 127 under ModelLimitPolicy_Limit.
        // Under ModelLimitPolicy_Cut the call ends here and nothing is sent to the root.
        if (!detail::applyLimitPolicy(limitPolicy, v, table[index][0], table[index][1]))
            return ModelRes_OutOfRange;
        return this->setToServer(&v, index, this->getRoot(), force);
    }
    unsigned int inc(unsigned short index, bool force) override
    {
        T v{};
        unsigned int r = this->get(v, index, false);
        if (r != ModelRes_Success)
            return r;
        // At the upper limit nothing is stored and the answer is success, whereas the single
        // limited leaf answers ModelRes_DoNothing. The test is for equality, so a stored value
        // already above the limit goes on to set: with a limit of 100, 120 steps to 121 and is
        // clamped to 100, or refused under ModelLimitPolicy_Cut.
        if (v == table[index][1])
            return ModelRes_Success;
        return set(static_cast<T>(v + 1), index, force);
    }
    unsigned int dec(unsigned short index, bool force) override
    {
        T v{};
        unsigned int r = this->get(v, index, false);
        if (r != ModelRes_Success)
            return r;
        // Needed above all for a lower limit of 0: an 8-bit 0 would otherwise wrap to 255, and
        // clamping would turn that into the upper limit.
        if (v == table[index][0])
            return ModelRes_Success;
        return set(static_cast<T>(v - 1), index, force);
    }
    bool maximum(T& value) override
    {
        // currentElement can be set freely from outside, so it is checked before it selects a
        // table entry; on false the value is left untouched.
        if (!this->isElement(this->currentElement))
            return false;
        value = table[this->currentElement][1];
        return true;
    }
    bool minimum(T& value) override
    {
        if (!this->isElement(this->currentElement))
            return false;
        value = table[this->currentElement][0];
        return true;
    }
    unsigned char getLimitPolicy() const { return limitPolicy; }

protected:
    // Read by set on each store. A policy other than the two known ones lets values pass
    // unchanged.
    unsigned char limitPolicy;
};

} // namespace ModelSrv
