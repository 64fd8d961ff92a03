/*
 * Keeps a run-time list of T children alike on a server and on its client mirrors. Additions end
 * in serverAdd, which settles the id and the pool block, or in clientAdd, which repeats an id and
 * offset the server chose; a child leaves through removeChild. The public calls and the notify
 * handlers wrap these and pass changes on through the ModelRoot. Reading takes two passes:
 * validate walks the input without adding or removing children, then deserializeValidated creates,
 * fills and removes them through increaseChild and decreaseChild, so a load is announced like any
 * other change.
 */
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "evtsrv/MemoryHolder.h"
#include "evtsrv/MemoryPool.h"
#include "krvsyssrv_export.h"
#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelRoot.h"
#include "modelsrv/ModelUpdater.h"

namespace ModelSrv
{

// ModelNodeVector<T>: a node whose children (nameless T objects, owned by the vector) are created
// and removed at run time. Each child's image is a block of its own in the root's pool. On a
// server every change is told to the subscribed clients (increase / decrease events carrying the
// child's id and the offset of its block), so that each client mirror adds or removes the same
// child at the same place; a connecting client learns every existing child. Reading a payload or
// a text makes the children exactly those the input names (missing ones created, others removed);
// the input is checked as a whole first (unknown tags, repeated ids, bad child data refuse it).
//
// The updaters (ModelUpdater<T>) hear postIncrease after a child was added and preDecrease before
// one goes. Threads: as every part, no lock.
template <class T> class ModelNodeVector : public ModelUpdateManager<ModelNode, T>
{
    using Manager = ModelUpdateManager<ModelNode, T>;

public:
    ModelNodeVector(ModelPart* parent, const char* name) : Manager(parent, name) {}
    // Children are removed here because they must be gone before the ModelNode part of this object
    // is destroyed. removeChild takes each out of the list, which ends the loop; updaters hear
    // preDecrease, but no event goes to the clients.
    ~ModelNodeVector() override
    {
        while (!this->children.empty())
            removeChild(this->children.back());
    }

    // Takes a child's id, not its position: with children 0 and 2 left after 1 was removed, index
    // 2 gives the second child and index 1 gives null.
    virtual T* operator[](unsigned short childId) { return static_cast<T*>(this->getChildPart(childId)); }

    // Children keep their own blocks: the vector places none of them in its parent's image.
    unsigned int init(void* image) override
    {
        this->memory = static_cast<unsigned char*>(image);
        return image ? this->getMemorySize(ModelPartIndex_All) : 0u;
    }
    // Leaves the children and their blocks alone; a block goes back to the pool only in
    // removeChild.
    void fin() override {}
    // Answers success without recording anything. Clients are recorded in
    // notifyConnectionFromClient, which names ModelPart::addSubscriber outright to get past this
    // override.
    unsigned int addSubscriber(unsigned short) override { return ModelRes_Success; }
    unsigned int removeSubscriber(unsigned short) override { return ModelRes_Success; }

    // Adds a child: on the server directly (every subscriber is told), on a client through the
    // server. Answers the new child's id, or ModelPartId_Void.
    unsigned short increaseChild()
    {
        ModelRoot* root = this->getRoot();
        if (!root)
            return ModelPartId_Void;
        if (root->isServer())
        {
            unsigned long offset = 0;
            const unsigned short childId = serverAdd(offset);
            if (childId == ModelPartId_Void)
                return ModelPartId_Void;
            root->increaseToClient(this, childId, offset, SubscriberId_Void, SubscriberId_Void);
            return childId;
        }
        // The server chooses id and offset and hands both back through the references; clientAdd
        // then builds the mirror child from them. Nothing is added locally when the server call
        // fails.
        unsigned short childId = ModelPartId_Void;
        unsigned long offset = 0;
        if (root->increaseToServer(this, childId, offset) != ModelRes_Success)
            return ModelPartId_Void;
        return clientAdd(childId, offset) == ModelRes_Success ? childId : ModelPartId_Void;
    }

    unsigned int decreaseChild(unsigned short childId)
    {
        ModelRoot* root = this->getRoot();
        if (!root)
            return ModelRes_StructureFailed;
        ModelPart* child = this->getChildPart(childId);
        if (!child)
            return ModelRes_DoNothing;
        // A client only sends the request here and keeps its child; the child goes when
        // notifyDecreaseFromServer is called.
        if (!root->isServer())
            return root->decreaseToServer(this, childId);
        // The child is deleted by this call, so only the id, held by value, may be used
        // afterwards.
        removeChild(child);
        return root->decreaseToClient(this, childId);
    }

    unsigned int notifyIncreaseFromServer(unsigned short childId, unsigned long offset) override
    {
        return clientAdd(childId, offset);
    }
    // Server side of a client's increaseChild: childId and offset are the answer that client
    // passes to its own clientAdd. The other clients are told through increaseToClient, which gets
    // the asking client's id as its last argument.
    unsigned int notifyIncreaseFromClient(unsigned short clientId, unsigned short& childId,
                                          unsigned long& offset) override
    {
        childId = serverAdd(offset);
        if (childId == ModelPartId_Void)
            return ModelRes_OutOfRange;
        ModelRoot* root = this->getRoot();
        if (!root)
            return ModelRes_StructureFailed;
        return root->increaseToClient(this, childId, offset, SubscriberId_Void, clientId);
    }
    unsigned int notifyDecreaseFromServer(unsigned short childId) override
    {
        ModelPart* child = this->getChildPart(childId);
        if (!child)
            return ModelRes_DoNothing;
        removeChild(child);
        return ModelRes_Success;
    }
    // Answers ModelRes_DoNothing for an id no longer held, so a second request for the same child
    // sends nothing to the clients.
    unsigned int notifyDecreaseFromClient(unsigned short childId) override
    {
        ModelPart* child = this->getChildPart(childId);
        if (!child)
            return ModelRes_DoNothing;
        removeChild(child);
        ModelRoot* root = this->getRoot();
        if (!root)
            return ModelRes_StructureFailed;
        return root->decreaseToClient(this, childId);
    }
    void notifyConnectionFromClient(unsigned short clientId) override
    {
        if (ModelRoot* root = this->getRoot())
        {
            // Walks a copy, so the loop stays valid even if a call made from it changes the
            // children.
            const std::vector<ModelPart*> current = this->children;
            for (ModelPart* child : current)
            {
                root->increaseToClient(this, child->getId(), offsetOf(child), clientId, SubscriberId_Void);
            }
            // Recorded after the existing children were announced; from here on serverAdd includes
            // this client when it connects a new child to the subscribers.
            ModelPart::addSubscriber(clientId);
        }
        ModelNode::notifyConnectionFromClient(clientId);
    }
    void notifyDisconnectionFromClient(unsigned short clientId) override
    {
        // Runs in the reverse order of connecting: the node's own handling first, then the client
        // leaves the subscriber list.
        ModelNode::notifyDisconnectionFromClient(clientId);
        ModelPart::removeSubscriber(clientId);
    }

    // Payload form.
    unsigned int validate(EvtSrv::MemoryHolder& holder, unsigned short) override
    {
        std::vector<unsigned short> seen;
        while (!Codec::atEnd(holder))
        {
            unsigned short childId = 0;
            if (Codec::getU16(holder, childId) != ModelRes_Success)
                return ModelRes_StructureFailed;
            if (childId == ModelPartIndex_Void)
                break;
            // A repeated id must be caught here, since deserializeValidated does not look for one:
            // ids 4, 7, 4 are refused at the third entry.
            if (std::find(seen.begin(), seen.end(), childId) != seen.end())
                return ModelRes_NoId;
            seen.push_back(childId);
            // Besides checking, this moves the holder past the child's data, so the next read
            // finds the following id.
            unsigned int r = validateChild(this->getChildPart(childId), holder);
            if (r != ModelRes_Success)
                return r;
        }
        return ModelRes_Success;
    }
    unsigned int deserialize(EvtSrv::MemoryHolder& holder, unsigned short index, ModelRoot* root,
                             bool force) override
    {
        const unsigned int start = Codec::tell(holder);
        unsigned int r = validate(holder, index);
        // Goes back to the start even after a refusal, so the caller finds the holder where it
        // was.
        Codec::seekTo(holder, start);
        if (r != ModelRes_Success)
            return r;
        return deserializeValidated(holder, index, root, force);
    }
    // Expects input that validate accepted. With children 0, 1, 2 and a payload naming 1 and 5 on
    // a server, 1 is taken from pending and refilled, 5 is created, and 0 and 2, still pending at
    // the end, are removed.
    unsigned int deserializeValidated(EvtSrv::MemoryHolder& holder, unsigned short, ModelRoot* root,
                                      bool force) override
    {
        // A copy is needed, because creating children changes the list while the input is read.
        std::vector<ModelPart*> pending = this->children;
        while (!Codec::atEnd(holder))
        {
            unsigned short childId = 0;
            if (Codec::getU16(holder, childId) != ModelRes_Success)
                return ModelRes_StructureFailed;
            if (childId == ModelPartIndex_Void)
                break;
            ModelPart* child = takeById(pending, childId);
            if (!child)
                child = createWithId(childId);
            if (!child)
                return ModelRes_StructureFailed;
            unsigned int r = child->deserialize(holder, ModelPartIndex_All, root, force);
            if (r != ModelRes_Success)
                return r;
        }
        for (ModelPart* child : pending)
            decreaseChild(child->getId());
        return ModelRes_Success;
    }

    // Text form.
    unsigned int validate(std::istringstream& stream, unsigned short) override
    {
        std::vector<unsigned short> seen;
        while (true)
        {
            char tag = 0;
            // Running out of text counts as a proper end, just like the void tag.
            if (!(stream >> tag))
                return ModelRes_Success;
            const unsigned char type = static_cast<unsigned char>(tag);
            if (type == PartTagTyp_Void)
                return ModelRes_Success;
            ModelPart* child = nullptr;
            if (type == PartTagTyp_Name)
            {
                // The name is read only to step over it. child stays null, so the data is checked
                // against a probe, matching the load, which makes a new child for each name.
                std::string word;
                if (!(stream >> word))
                    return ModelRes_StructureFailed;
            }
            else if (type == PartTagTyp_Id)
            {
                unsigned short childId = 0;
                // Text that is no number fails here, and so does one too large for the type, such
                // as 70000.
                if (!(stream >> childId))
                    return ModelRes_StructureFailed;
                if (std::find(seen.begin(), seen.end(), childId) != seen.end())
                    return ModelRes_NoId;
                seen.push_back(childId);
                child = this->getChildPart(childId);
            }
            else
            {
                reportUnknownVectorTag(type);
                return ModelRes_UnknownError;
            }
            unsigned int r = validateChild(child, stream);
            if (r != ModelRes_Success)
                return r;
        }
    }
    unsigned int deserialize(std::istringstream& stream, unsigned short index, ModelRoot* root,
                             bool force) override
    {
        const std::streampos start = stream.tellg();
        unsigned int r = validate(stream, index);
        // Validation may have read to the end and left the stream failed; seekg does nothing on a
        // failed stream, so the state is cleared first. A start of -1 means no position could be
        // read, and then no seek is tried.
        stream.clear();
        if (start != std::streampos(-1))
            stream.seekg(start);
        if (r != ModelRes_Success)
            return r;
        return deserializeValidated(stream, index, root, force);
    }
    unsigned int deserializeValidated(std::istringstream& stream, unsigned short, ModelRoot* root,
                                      bool force) override
    {
        std::vector<ModelPart*> pending = this->children;
        while (true)
        {
            char tag = 0;
            if (!(stream >> tag))
                break;
            const unsigned char type = static_cast<unsigned char>(tag);
            if (type == PartTagTyp_Void)
                break;
            ModelPart* child = nullptr;
            if (type == PartTagTyp_Name)
            {
                std::string word;
                if (!(stream >> word))
                    return ModelRes_StructureFailed;
                // A name never matches an existing child. On a server holding 0 and 1 with next id
                // 2, two named entries become 2 and 3, and the pending 0 and 1 are removed at the
                // end.
                const unsigned short childId = increaseChild();
                child = childId == ModelPartId_Void ? nullptr : this->getChildPart(childId);
            }
            else if (type == PartTagTyp_Id)
            {
                unsigned short childId = 0;
                if (!(stream >> childId))
                    return ModelRes_StructureFailed;
                child = takeById(pending, childId);
                if (!child)
                    child = createWithId(childId);
            }
            else
            {
                return ModelRes_UnknownError;
            }
            if (!child)
                return ModelRes_StructureFailed;
            unsigned int r = child->deserialize(stream, ModelPartIndex_All, root, force);
            if (r != ModelRes_Success)
                return r;
        }
        // Goes through decreaseChild rather than removeChild, so that a server tells its clients
        // and a client asks its server.
        for (ModelPart* child : pending)
            decreaseChild(child->getId());
        return ModelRes_Success;
    }

    // Offset of a child's block in the root's pool; 0xFFFFFFFF when the pool does not hold it.
    unsigned long offsetOf(ModelPart* child)
    {
        EvtSrv::MemoryPool* pool = this->getMemoryPool();
        void* image = child->getMemory(ModelPartIndex_All);
        if (!pool || !image)
            return 0xFFFFFFFFul;
        const unsigned long offset = pool->getOffset(image);
        // unsigned long may be 64 bits wide, where -1 is not 0xFFFFFFFF; mapping it gives
        // clientAdd a single value to test for.
        return offset == static_cast<unsigned long>(-1) ? 0xFFFFFFFFul : offset;
    }

private:
    // Finds the part and also takes it out of the list, so what remains after a load is exactly
    // what the input did not name.
    static ModelPart* takeById(std::vector<ModelPart*>& parts, unsigned short childId)
    {
        auto it = std::find_if(parts.begin(), parts.end(),
                               [childId](ModelPart* p) { return p->getId() == childId; });
        if (it == parts.end())
            return nullptr;
        ModelPart* part = *it;
        parts.erase(it);
        return part;
    }

    template <class Input> static unsigned int validateChild(ModelPart* child, Input& input)
    {
        if (child)
            return child->validate(input, ModelPartIndex_All);
        // With no child to ask, a temporary T without parent or image checks the data; it never
        // joins the vector and is gone on return.
        T probe(nullptr, nullptr);
        return probe.validate(input, ModelPartIndex_All);
    }

    // Creates a child the input names, with exactly that id on a server.
    ModelPart* createWithId(unsigned short childId)
    {
        // The next id is moved for one add, then never left lower than before: with next id 3 and
        // a wanted id 1, the add leaves 2 and the maximum restores 3; with a wanted id 5, it
        // leaves 6, which stays.
        const unsigned short remembered = this->getNextChildId();
        this->setNextChildId(childId);
        const unsigned short created = increaseChild();
        this->setNextChildId(std::max(remembered, this->getNextChildId()));
        return created == ModelPartId_Void ? nullptr : this->getChildPart(created);
    }

    // Adds a child in a block of the pool; ModelPartId_Void (nothing added) when the pool has no room.
    unsigned short serverAdd(unsigned long& offset)
    {
        // Constructing T with this as parent adds it to the node, which is where it gets its id.
        T* child = new T(this, nullptr);
        const unsigned short childId = child->getId();
        if (childId == ModelPartId_Void)
        {
            // Every id is held: the child was not taken in.
            delete child;
            return ModelPartId_Void;
        }
        EvtSrv::MemoryPool* pool = this->getMemoryPool();
        void* block = pool ? pool->allocMemory(child->getMemorySize(ModelPartIndex_All)) : nullptr;
        if (pool && !block)
        {
            // The node already lists the child, so it must be taken out before the delete or the
            // list would keep a dangling pointer.
            ModelNode::remove(child);
            delete child;
            return ModelPartId_Void;
        }
        // Must come before offsetOf, which reads the child's image, and before the updaters, who
        // then see a child with its memory in place. Without a pool the block is null and the
        // offset becomes 0xFFFFFFFF.
        child->init(block);
        offset = offsetOf(child);
        if (this->updaters && !(this->status & ModelPartStatus_InProcessUnsubscribe))
        {
            for (ModelUpdater<T>* u : *this->updaters)
                u->postIncrease(child, childId);
        }
        // These subscribers connected before the child existed, so it is told of each one now, the
        // server's own entry left out. The list is copied in case a call changes it.
        if (const std::vector<unsigned short>* list = this->getSubscribers())
        {
            const std::vector<unsigned short> targets = *list;
            for (unsigned short target : targets)
            {
                if (target != SubscriberId_Server)
                    child->notifyConnectionFromClient(target);
            }
        }
        return childId;
    }

    // Adds the child the server announced at the server's offset (a block of its own for
    // 0xFFFFFFFF). An id that names no child, or an offset the pool cannot give, adds nothing and
    // answers the error.
    unsigned int clientAdd(unsigned short childId, unsigned long offset)
    {
        if (childId == ModelPartId_Void)
            return ModelRes_StructureFailed;
        // An id already held answers success and changes nothing, so a repeated announcement adds
        // no second child.
        if (this->getChildPart(childId))
            return ModelRes_Success;
        // Built without a parent, so the node gives it no id of its own; until attachChild places
        // it under the server's id, a failed allocation needs only the delete.
        T* child = new T(nullptr, nullptr);
        EvtSrv::MemoryPool* pool = this->getMemoryPool();
        void* block = nullptr;
        const unsigned long size = child->getMemorySize(ModelPartIndex_All);
        if (pool)
        {
            block = offset == 0xFFFFFFFFul ? pool->allocMemory(size) : pool->allocMemory(size, offset);
            if (!block)
            {
                delete child;
                return ModelRes_OutOfRange;
            }
        }
        this->attachChild(child, childId);
        // Cannot wrap to 0, as the void id was refused above: after 0xFFFE the next id is 0xFFFF,
        // the mark for ids that ran to their end.
        this->setNextChildId(static_cast<unsigned short>(childId + 1));
        child->init(block);
        if (this->updaters && !(this->status & ModelPartStatus_InProcessUnsubscribe))
        {
            for (ModelUpdater<T>* u : *this->updaters)
                u->postIncrease(child, childId);
        }
        return ModelRes_Success;
    }

    void removeChild(ModelPart* child)
    {
        const unsigned short childId = child->getId();
        // Updaters are called first, while the child still has its id, its image and its place in
        // the list; they are skipped while the part is being unsubscribed.
        if (this->updaters && !(this->status & ModelPartStatus_InProcessUnsubscribe))
        {
            for (ModelUpdater<T>* u : *this->updaters)
                u->preDecrease(child, childId);
        }
        EvtSrv::MemoryPool* pool = this->getMemoryPool();
        if (pool)
        {
            // The image address is asked for before fin, while the child still has it; a child
            // without an image has no block to give back.
            if (void* image = child->getMemory(ModelPartIndex_All))
                pool->freeMemory(image);
        }
        child->fin();
        ModelNode::remove(child);
        // The cast holds because serverAdd and clientAdd create every child as a T; the child has
        // left the list by now, so no entry points to freed memory.
        delete static_cast<T*>(child);
    }
};

} // namespace ModelSrv
