#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "krvsyssrv_export.h"
#include "modelsrv/ModelDefs.h"

namespace EvtSrv
{
class MemoryHolder;
class MemoryPool;
} // namespace EvtSrv

namespace ModelSrv
{

class ModelNode;
class ModelRoot;

// ModelPart: one element of a model tree: a leaf that holds values, a node that holds children,
// or the root that holds the memory of the whole tree.
//
// A part has an id inside its parent, a name (a literal, not owned), a status word and a list of
// subscriber ids. Its value image lives in the root's memory pool; the part only points into it
// (init / fin). Values travel in three forms: raw bytes, an event payload and a text. Storing a
// value in any form corrects it, compares it with the current image and, when it changed (or
// when forced), stores it and announces it through sendUpdate: to the in-process updaters and
// to the remote subscribers of the root.
//
// Ownership: a part does not own its parent nor, for nodes, its children (children are usually
// members of the derived node class and must be destroyed before the node). Destroying a part
// detaches it from its parent.
//
// Every set and get asks for the part's root; the part keeps the answer until any tree of the process
// changes its shape (a part added, removed or detached), which every node reports by advancing one
// process-wide count.
//
// Threads: no lock. A tree is used by one thread at a time; updaters run on the thread that
// stores the value. The remembered root and the shape count are atomics, so that parts of different
// trees, or a part read from two threads, ask without a race. Failures are result codes (ModelRes_*),
// never exceptions.
class KRVSYSSRV_EXPORT ModelPart
{
    friend class ModelNode;
    friend class ModelRoot;

public:
    ModelPart(ModelPart* parent, const char* name);
    ModelPart(const ModelPart&) = delete;
    ModelPart& operator=(const ModelPart&) = delete;

    virtual ~ModelPart();
    virtual unsigned char getClass() const;
    virtual unsigned int init(void* memory);
    virtual void fin();
    virtual void connect(ModelRoot* root);
    virtual void disconnect(ModelRoot* root);
    // The id inside the parent, the parent and the root: asked on every set, get and update, answered
    // without a virtual call (no part class answers them otherwise).
    unsigned short getId() const { return id; }
    virtual unsigned int getChildIds(std::vector<unsigned short>& ids);
    virtual unsigned int getChildNames(std::vector<std::string>& names);
    virtual void* getMemory(unsigned short index);
    virtual unsigned int getMemorySize(unsigned short index);
    virtual ModelPart* getChildPart(unsigned short id);
    ModelNode* getParentNode() { return parent; }
    // Forced inline: left to the compiler, the larger callers (every array's get and set) call it out of
    // line, through the dynamic linker's table.
    [[gnu::always_inline]] ModelRoot* getRoot()
    {
        const std::uint64_t shape = shapeCount.load(std::memory_order_acquire);
        if (rootShape.load(std::memory_order_acquire) == shape)
            return rootFound.load(std::memory_order_relaxed);
        return findRoot(shape);
    }
    virtual unsigned int getUpdaterSum();
    virtual unsigned short getElementSum();
    virtual unsigned int getElementNames(std::vector<std::string>& names);
    virtual unsigned int add(ModelPart* child);
    virtual unsigned int remove(ModelPart* child);
    virtual unsigned int addSubscriber(unsigned short id);
    virtual unsigned int removeSubscriber(unsigned short id);
    virtual bool isEqualMemory(void* a, void* b, unsigned short index);
    virtual bool correctMemory(void* image, unsigned short index);
    virtual unsigned int copyMemory(void* destination, void* source, unsigned short index);
    virtual unsigned int encode(EvtSrv::MemoryHolder& holder, const void* image, unsigned short index);
    virtual unsigned int decode(EvtSrv::MemoryHolder& holder, void* image, unsigned short index);
    virtual unsigned int toString(std::ostringstream& stream, void* image, unsigned short index);
    virtual unsigned int fromString(std::istringstream& stream, void* image, unsigned short index);
    virtual unsigned int invert(void* image, unsigned short index);
    // Raw form: plain bytes of the value image; results are sizes.
    virtual unsigned int serialize(void* buffer, unsigned short index);
    virtual unsigned int deserialize(const void* buffer, unsigned short index, ModelRoot* root, bool force);
    // Payload form.
    virtual unsigned int serialize(EvtSrv::MemoryHolder& holder, unsigned short index);
    virtual unsigned int deserialize(EvtSrv::MemoryHolder& holder, unsigned short index, ModelRoot* root,
                                     bool force);
    // Text form.
    virtual unsigned int serialize(std::ostringstream& stream, unsigned short index);
    virtual unsigned int deserialize(std::istringstream& stream, unsigned short index, ModelRoot* root,
                                     bool force);
    virtual unsigned int sendUpdate(void* image, unsigned short index, ModelRoot* root,
                                    unsigned short subscriberId);
    virtual unsigned int handleEvent(unsigned int event);
    virtual unsigned int update(void* image, unsigned short index);
    virtual void notifyConnectionFromClient(unsigned short clientId);
    virtual void notifyDisconnectionFromClient(unsigned short clientId);
    virtual unsigned int notifyIncreaseFromServer(unsigned short id, unsigned long offset);
    virtual unsigned int notifyIncreaseFromClient(unsigned short clientId, unsigned short& id,
                                                  unsigned long& offset);
    virtual unsigned int notifyDecreaseFromServer(unsigned short id);
    virtual unsigned int notifyDecreaseFromClient(unsigned short id);

    // Dry runs of the payload and text readers: consume exactly what deserialize would consume and
    // answer what it would answer for a malformed input, storing and announcing nothing. Readers of
    // a node run them over the whole input first, so that a bad input leaves the tree untouched.
    virtual unsigned int validate(EvtSrv::MemoryHolder& holder, unsigned short index);
    virtual unsigned int validate(std::istringstream& stream, unsigned short index);
    // The store pass of a reader whose input was validated; nodes skip their own validation here.
    virtual unsigned int deserializeValidated(EvtSrv::MemoryHolder& holder, unsigned short index,
                                              ModelRoot* root, bool force);
    virtual unsigned int deserializeValidated(std::istringstream& stream, unsigned short index,
                                              ModelRoot* root, bool force);

    // The current value as one contiguous image in the raw layout (a node's children one after another,
    // each rounded up to 4; a node vector's children inline), gathered piece by piece from wherever
    // each piece lives: the children a node vector adds have blocks of their own in the pool, so a
    // node's image is never one span of memory. `image` holds getMemorySize(index) bytes; parts
    // without an image leave zeros. False when the part holds no image at all.
    bool gatherImage(void* image, unsigned short index);
    // Copies such an image over the current value piece by piece, announcing nothing.
    void scatterImage(const void* image, unsigned short index);

    // Operations the part performs itself on a server root and hands to its root on a client.
    bool isServer();
    EvtSrv::MemoryPool* getMemoryPool();
    bool setInProcessUnsubscribe(const ModelRoot* root);
    unsigned int setToServer(const void* buffer, unsigned short index, ModelRoot* root, bool force);
    unsigned int getFromServer(void* buffer, unsigned short index, ModelRoot* root, bool force);
    unsigned int sendEvent(ModelRoot* root, unsigned int event);
    unsigned int subscribeToServer(ModelRoot* root, unsigned char behave, void* copy, unsigned short index);
    unsigned int unsubscribeToServer(ModelRoot* root);
    unsigned int requestUpdateToServer(ModelRoot* root, unsigned short index, bool toAll, void* copy);
    void* createMemoryImage(unsigned int& size, void* buffer, unsigned short index);
    void setMemoryImage(void* buffer, unsigned int size, bool force, unsigned short index);
    static void destroyMemoryImage(void* buffer);
    unsigned int invertMemoryImageEndian(void* buffer, unsigned short index);
    unsigned int save(EvtSrv::MemoryHolder& holder, unsigned short index = ModelPartIndex_All);
    unsigned int load(EvtSrv::MemoryHolder& holder, bool force, unsigned short index = ModelPartIndex_All);
    unsigned int save(std::ostringstream& stream, unsigned short index = ModelPartIndex_All);
    unsigned int load(std::istringstream& stream, bool force, unsigned short index = ModelPartIndex_All);
    unsigned int upload(bool force, unsigned short index = ModelPartIndex_All);
    unsigned int download(bool async, bool force, unsigned short index = ModelPartIndex_All);

    // Accessors.
    const char* getName() const { return name; }
    unsigned char getStatus() const { return status; }
    void setStatus(unsigned char bits) { status = static_cast<unsigned char>(status | bits); }
    void clearStatus(unsigned char bits) { status = static_cast<unsigned char>(status & ~bits); }
    unsigned char getPendingCompleteCount() const { return pendingCompleteCount; }
    // The subscriber ids in insertion order, or null before the first addSubscriber.
    const std::vector<unsigned short>* getSubscribers() const { return subscribers.get(); }
    bool hasSubscriber(unsigned short id) const;
    // True when an update to every subscriber reaches clients of the root too, not only the in-process
    // updaters (any subscriber but the in-process one).
    bool hasClientSubscribers() const
    {
        return subscribers && !subscribers->empty() &&
               !(subscribers->size() == 1 && subscribers->front() == SubscriberId_Server);
    }

protected:
    unsigned short id = ModelPartId_Void;
    unsigned char status = ModelPartStatus_Void;
    unsigned char pendingCompleteCount = 0;
    ModelNode* parent = nullptr;
    unsigned char* memory = nullptr;
    const char* name = nullptr;
    std::unique_ptr<std::vector<unsigned short>> subscribers;

private:
    // Advances the shape count; nodes call it whenever they attach or detach a child.
    static void noteShapeChange();
    // Walks up to the root and remembers it with the shape count read before the walk.
    ModelRoot* findRoot(std::uint64_t shape);

    // The shape count of every tree in the process (starts at 1).
    static std::atomic<std::uint64_t> shapeCount;

    // The root found at shape count `rootShape` (0: never looked up; the count starts at 1).
    std::atomic<ModelRoot*> rootFound{nullptr};
    std::atomic<std::uint64_t> rootShape{0};
};

// Rounds a size up to the next multiple of 4 (the alignment of every child image and payload slot).
constexpr unsigned int roundUp4(unsigned int n)
{
    return (n + 3u) & ~3u;
}

} // namespace ModelSrv
