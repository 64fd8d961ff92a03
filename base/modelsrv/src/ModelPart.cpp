/*
 * Implements the base of a tree of model values: a part reads, writes, compares and announces its
 * value through virtual hooks, whose defaults here fit a part without storage. Incoming values go
 * through a scratch image that is decoded, corrected and, if it differs or is forced, copied over
 * the stored one and announced by sendUpdate. The second half picks the place of the work by the
 * root: under a server root the part uses its own memory, while a client root receives the request
 * and passes it on. Subscriber ids kept in the part decide who hears of a change.
 */
#include "modelsrv/ModelPart.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelCodec.h"
#include "modelsrv/ModelNode.h"
#include "modelsrv/ModelRoot.h"
#include "modelsrv/ModelUpdater.h"

namespace ModelSrv
{

namespace model_part
{

// A local client counts too, because startAsLocalClient sets the same role bit. A null root does
// not count, so a part outside any rooted tree falls through to its own memory in save, load and
// the image methods.
bool isClientRoot(const ModelRoot* root)
{
    return root && !root->isServer() && (root->getRole() & ModelRoot::RootRole_Client);
}

// The store step of every reader of one element: a corrected image is copied over the stored one
// and announced when it differs from it, or always when forced.
void storeImage(ModelPart& part, void* current, void* image, unsigned short index, ModelRoot* root,
                bool force)
{
    // The copy comes before the announcement, so an updater that reads the part while it is being
    // told finds the new value. Without force, storing equal bytes again does neither.
    if (force || !part.isEqualMemory(current, image, index))
    {
        part.copyMemory(current, image, index);
        part.sendUpdate(image, index, root, SubscriberId_Void);
    }
}

// The payload and text readers of one element: `read` decodes the input into a scratch image; a
// value the part refuses to correct, or has no storage for, is consumed but not stored. Answers
// the decoder's result.
template <class Read>
unsigned int readElement(ModelPart& part, unsigned short index, ModelRoot* root, bool force, Read read)
{
    unsigned int n = part.getMemorySize(index);
    // The decoder has not run yet at this point, so the input of a part without size stays unread.
    if (n == 0)
        return ModelRes_DoNothing;
    ScratchImage scratch(n);
    unsigned int r = read(scratch.data());
    // Only the scratch image was written so far, so a decode that fails halfway leaves the stored
    // value as it was.
    if (r != ModelRes_Success)
        return r;
    if (!part.correctMemory(scratch.data(), index))
        return r;
    void* current = part.getMemory(index);
    if (!current)
        return r;
    storeImage(part, current, scratch.data(), index, root, force);
    return r;
}

} // namespace model_part
using model_part::isClientRoot;
using model_part::readElement;
using model_part::storeImage;

bool isRootCompletedUnsubscribe(const ModelRoot* root)
{
    return root && root->isCompletedUnsubscribe();
}

// The parent's add receives a part whose derived constructor has not run: virtual calls it makes
// on the part reach the versions of ModelPart. The same holds for remove in the destructor, when
// the derived part is already gone.
ModelPart::ModelPart(ModelPart* parentPart, const char* partName) : name(partName)
{
    if (parentPart)
        parentPart->add(this);
}

ModelPart::~ModelPart()
{
    if (parent)
        parent->remove(this);
}

unsigned char ModelPart::getClass() const
{
    return ModelPartClass_Part;
}

// Keeps the pointer without taking ownership: the block belongs to the caller, for a whole model
// to the root's pool. The answer is the number of bytes this part occupies there, or 0 when it was
// given no memory.
unsigned int ModelPart::init(void* image)
{
    memory = static_cast<unsigned char*>(image);
    return image ? getMemorySize(ModelPartIndex_All) : 0u;
}

// Only drops the pointer and frees nothing, so it has to run before the owner releases the block.
void ModelPart::fin()
{
    memory = nullptr;
}
void ModelPart::connect(ModelRoot*) {}
void ModelPart::disconnect(ModelRoot*) {}
unsigned int ModelPart::getChildIds(std::vector<unsigned short>&)
{
    return ModelRes_DoNothing;
}
unsigned int ModelPart::getChildNames(std::vector<std::string>&)
{
    return ModelRes_DoNothing;
}
void* ModelPart::getMemory(unsigned short)
{
    return memory;
}
unsigned int ModelPart::getMemorySize(unsigned short)
{
    return 0;
}
ModelPart* ModelPart::getChildPart(unsigned short)
{
    return nullptr;
}

// The counter is static, so a change in one tree also outdates the roots remembered by parts of
// other trees. That costs them one more walk and nothing else.
void ModelPart::noteShapeChange()
{
    shapeCount.fetch_add(1, std::memory_order_acq_rel);
}

std::atomic<std::uint64_t> ModelPart::shapeCount{1};

ModelRoot* ModelPart::findRoot(std::uint64_t shape)
{
    // The root found stands while no tree changed its shape since: the shape count was read before the walk,
    // so a change during it leaves an older count with the answer and the next call walks again.
    ModelPart* top = this;
    while (ModelPart* up = top->getParentNode())
        top = up;
    // The class byte decides whether the downcast is allowed. A tree whose top is not a root gives
    // null, and that answer is remembered like a real root until the next shape change.
    ModelRoot* root = top->getClass() == ModelPartClass_Root
                          ? static_cast<ModelRoot*>(static_cast<ModelNode*>(top))
                          : nullptr;
    // The root is stored before the shape, and the shape with release order: a thread that reads
    // the new shape with acquire order also sees the root that belongs to it. Swapped, it could
    // pair the new shape with an old root.
    rootFound.store(root, std::memory_order_relaxed);
    rootShape.store(shape, std::memory_order_release);
    return root;
}

unsigned int ModelPart::getUpdaterSum()
{
    return 0;
}
unsigned short ModelPart::getElementSum()
{
    return 0;
}
unsigned int ModelPart::getElementNames(std::vector<std::string>&)
{
    return ModelRes_DoNothing;
}
unsigned int ModelPart::add(ModelPart*)
{
    return ModelRes_DoNothing;
}
unsigned int ModelPart::remove(ModelPart*)
{
    return ModelRes_DoNothing;
}

// Duplicates are kept. An id added twice needs two calls of removeSubscriber, which erases one
// entry at a time, before hasSubscriber turns false.
unsigned int ModelPart::addSubscriber(unsigned short subscriberId)
{
    if (!subscribers)
        subscribers = std::make_unique<std::vector<unsigned short>>();
    subscribers->push_back(subscriberId);
    return ModelRes_Success;
}

unsigned int ModelPart::removeSubscriber(unsigned short subscriberId)
{
    if (!subscribers)
        return ModelRes_DoNothing;
    auto it = std::find(subscribers->begin(), subscribers->end(), subscriberId);
    if (it == subscribers->end())
        return ModelRes_DoNothing;
    subscribers->erase(it);
    return ModelRes_Success;
}

bool ModelPart::hasSubscriber(unsigned short subscriberId) const
{
    return subscribers &&
           std::find(subscribers->begin(), subscribers->end(), subscriberId) != subscribers->end();
}

bool ModelPart::isEqualMemory(void* a, void* b, unsigned short index)
{
    return std::memcmp(a, b, getMemorySize(index)) == 0;
}

bool ModelPart::correctMemory(void*, unsigned short)
{
    return true;
}

// Uses memmove, so the two images may overlap. The answer is the byte count, which the raw
// serialize passes on, so 0 means that nothing was copied.
unsigned int ModelPart::copyMemory(void* destination, void* source, unsigned short index)
{
    unsigned int n = getMemorySize(index);
    if (n)
        std::memmove(destination, source, n);
    return n;
}

unsigned int ModelPart::encode(EvtSrv::MemoryHolder&, const void*, unsigned short)
{
    return ModelRes_Success;
}
unsigned int ModelPart::decode(EvtSrv::MemoryHolder&, void*, unsigned short)
{
    return ModelRes_Success;
}
unsigned int ModelPart::toString(std::ostringstream&, void*, unsigned short)
{
    return ModelRes_Success;
}
unsigned int ModelPart::fromString(std::istringstream&, void*, unsigned short)
{
    return ModelRes_Success;
}

// Reverses the whole image in place as one value: the bytes 01 02 03 04 become 04 03 02 01. A part
// made of several fields would also have its fields swapped around, so it needs its own version.
unsigned int ModelPart::invert(void* image, unsigned short index)
{
    unsigned int n = getMemorySize(index);
    unsigned char* bytes = static_cast<unsigned char*>(image);
    std::reverse(bytes, bytes + n);
    return n;
}

unsigned int ModelPart::serialize(void* buffer, unsigned short index)
{
    void* current = getMemory(index);
    if (!current)
        return 0;
    return copyMemory(buffer, current, index);
}

// Answers the bytes taken from the buffer, not whether the value changed: a value that
// correctMemory refuses still gives n. 0 means that the part has no size or no memory. The caller
// must provide at least getMemorySize(index) bytes, since no length is passed.
unsigned int ModelPart::deserialize(const void* buffer, unsigned short index, ModelRoot* root, bool force)
{
    unsigned int n = getMemorySize(index);
    if (n == 0)
        return 0;
    void* current = getMemory(index);
    if (!current)
        return 0;
    ScratchImage scratch(n);
    std::memcpy(scratch.data(), buffer, n);
    if (!correctMemory(scratch.data(), index))
        return n;
    storeImage(*this, current, scratch.data(), index, root, force);
    return n;
}

unsigned int ModelPart::serialize(EvtSrv::MemoryHolder& holder, unsigned short index)
{
    void* current = getMemory(index);
    if (!current)
        return ModelRes_DoNothing;
    return encode(holder, current, index);
}

unsigned int ModelPart::deserialize(EvtSrv::MemoryHolder& holder, unsigned short index, ModelRoot* root,
                                    bool force)
{
    return readElement(*this, index, root, force, [&](void* image) { return decode(holder, image, index); });
}

unsigned int ModelPart::serialize(std::ostringstream& stream, unsigned short index)
{
    void* current = getMemory(index);
    if (!current)
        return ModelRes_DoNothing;
    return toString(stream, current, index);
}

unsigned int ModelPart::deserialize(std::istringstream& stream, unsigned short index, ModelRoot* root,
                                    bool force)
{
    return readElement(*this, index, root, force,
                       [&](void* image) { return fromString(stream, image, index); });
}

// SubscriberId_Void addresses everybody: the part's own update runs first, then the client
// subscribers are told, and with clients present their result replaces that of update.
// SubscriberId_Server runs update alone, and only if the server has subscribed. Any other id is
// taken as one client, whether or not it is in the subscriber list.
unsigned int ModelPart::sendUpdate(void* image, unsigned short index, ModelRoot* root,
                                   unsigned short subscriberId)
{
    if (subscriberId == SubscriberId_Void)
    {
        unsigned int r = update(image, index);
        if (!hasClientSubscribers())
            return r;
        if (!root)
            return ModelRes_StructureFailed;
        return root->sendUpdateToClient(this, image, index, SubscriberId_Void);
    }
    if (subscriberId == SubscriberId_Server)
    {
        return hasSubscriber(SubscriberId_Server) ? update(image, index) : ModelRes_DoNothing;
    }
    if (!root)
        return ModelRes_StructureFailed;
    return root->sendUpdateToClient(this, image, index, subscriberId);
}

unsigned int ModelPart::handleEvent(unsigned int)
{
    return ModelRes_DoNothing;
}
unsigned int ModelPart::update(void*, unsigned short)
{
    return ModelRes_DoNothing;
}
void ModelPart::notifyConnectionFromClient(unsigned short) {}
void ModelPart::notifyDisconnectionFromClient(unsigned short) {}
unsigned int ModelPart::notifyIncreaseFromServer(unsigned short, unsigned long)
{
    return ModelRes_DoNothing;
}
unsigned int ModelPart::notifyIncreaseFromClient(unsigned short, unsigned short&, unsigned long&)
{
    return ModelRes_DoNothing;
}
unsigned int ModelPart::notifyDecreaseFromServer(unsigned short)
{
    return ModelRes_DoNothing;
}
unsigned int ModelPart::notifyDecreaseFromClient(unsigned short)
{
    return ModelRes_DoNothing;
}

// Decodes into a scratch image that is thrown away, so nothing is stored or announced. The input
// is consumed all the same: a caller that wants to read the value afterwards must go back to its
// start, as load and ModelRoot::receiveMain do.
unsigned int ModelPart::validate(EvtSrv::MemoryHolder& holder, unsigned short index)
{
    unsigned int n = getMemorySize(index);
    if (n == 0)
        return ModelRes_DoNothing;
    ScratchImage scratch(n);
    return decode(holder, scratch.data(), index);
}

unsigned int ModelPart::validate(std::istringstream& stream, unsigned short index)
{
    unsigned int n = getMemorySize(index);
    if (n == 0)
        return ModelRes_DoNothing;
    ScratchImage scratch(n);
    return fromString(stream, scratch.data(), index);
}

// In this class an already validated input takes the plain reader, so the value is decoded a
// second time.
unsigned int ModelPart::deserializeValidated(EvtSrv::MemoryHolder& holder, unsigned short index,
                                             ModelRoot* root, bool force)
{
    return deserialize(holder, index, root, force);
}

unsigned int ModelPart::deserializeValidated(std::istringstream& stream, unsigned short index,
                                             ModelRoot* root, bool force)
{
    return deserialize(stream, index, root, force);
}

// Builds one contiguous image of the part and what lies below it. A missing leaf is filled with
// zeros, and the answer tells whether anything in the tree had memory, so false means that the
// zeros are no real value. For a node the index matters only for the size; its children are
// gathered whole.
bool ModelPart::gatherImage(void* image, unsigned short index)
{
    const unsigned int n = getMemorySize(index);
    if (getClass() == ModelPartClass_Part)
    {
        void* current = getMemory(index);
        if (!current)
        {
            std::memset(image, 0, n);
            return false;
        }
        copyMemory(image, current, index);
        return true;
    }
    std::memset(image, 0, n);
    bool held = memory != nullptr;
    unsigned int offset = 0;
    for (ModelPart* child : static_cast<ModelNode*>(this)->getChildren())
    {
        // The call stands before `|| held` on purpose: with the operands swapped, the first child
        // that has memory would stop the later ones from being gathered. With roundUp4(6) being 8,
        // a child of 6 bytes puts the next one at offset 8.
        held = child->gatherImage(static_cast<unsigned char*>(image) + offset, ModelPartIndex_All) || held;
        offset += roundUp4(child->getMemorySize(ModelPartIndex_All));
    }
    return held;
}

// The reverse of gatherImage, using the same offsets, so both must change together. It writes
// straight into memory: values are neither corrected nor announced, and leaves without memory are
// passed over.
void ModelPart::scatterImage(const void* image, unsigned short index)
{
    if (getClass() == ModelPartClass_Part)
    {
        if (void* current = getMemory(index))
            copyMemory(current, const_cast<void*>(image), index);
        return;
    }
    unsigned int offset = 0;
    for (ModelPart* child : static_cast<ModelNode*>(this)->getChildren())
    {
        child->scatterImage(static_cast<const unsigned char*>(image) + offset, ModelPartIndex_All);
        offset += roundUp4(child->getMemorySize(ModelPartIndex_All));
    }
}

// ---------------------------------------------------------------------------------------------
// Operations performed on the server or handed to a client root.

bool ModelPart::isServer()
{
    ModelRoot* root = getRoot();
    return root && root->isServer();
}

EvtSrv::MemoryPool* ModelPart::getMemoryPool()
{
    ModelRoot* root = getRoot();
    return root ? root->getMemoryPool() : nullptr;
}

// True tells the caller that the root is a server, where no status is set. A client root marks the
// part instead, and receiveMain clears the mark when a subscription is confirmed and the part has
// updaters.
bool ModelPart::setInProcessUnsubscribe(const ModelRoot* root)
{
    if (!root)
        return false;
    if (!root->isServer())
        setStatus(ModelPartStatus_InProcessUnsubscribe);
    return root->isServer();
}

unsigned int ModelPart::setToServer(const void* buffer, unsigned short index, ModelRoot* root, bool force)
{
    if (!root)
        return ModelRes_StructureFailed;
    if (!root->isServer())
        return root->setToServer(this, buffer, index, force);
    return deserialize(buffer, index, root, force) ? ModelRes_Success : ModelRes_StructureFailed;
}

unsigned int ModelPart::getFromServer(void* buffer, unsigned short index, ModelRoot* root, bool force)
{
    if (!root)
        return ModelRes_StructureFailed;
    if (root->isServer())
        return serialize(buffer, index) ? ModelRes_Success : ModelRes_StructureFailed;
    // A client first tries its own image, which works when it has memory. With force, or without
    // memory, the value is fetched from the server.
    if (!force && serialize(buffer, index))
        return ModelRes_Success;
    return root->getFromServer(this, buffer, index);
}

unsigned int ModelPart::sendEvent(ModelRoot* root, unsigned int event)
{
    if (!root || !subscribers)
        return ModelRes_DoNothing;
    if (hasSubscriber(SubscriberId_Server))
    {
        handleEvent(event);
        // The server's own subscription is the sole entry, so no client is left to be sent
        // anything.
        if (subscribers->size() == 1)
            return ModelRes_Success;
    }
    return root->sendEventToClient(this, event);
}

unsigned int ModelPart::subscribeToServer(ModelRoot* root, unsigned char behave, void* copy,
                                          unsigned short index)
{
    if (!root)
        return ModelRes_StructureFailed;
    if (root->isServer())
        return addSubscriber(SubscriberId_Server);
    // The confirmation is counted before the request leaves: an in-process server answers it
    // before the send returns.
    const bool awaitConfirmation = (behave & SubscribeBehave_NotifyComplete) != 0;
    if (awaitConfirmation)
        ++pendingCompleteCount;
    unsigned int r = root->subscribeToServer(this, behave, copy, index);
    // The count may already be back at 0, because the confirmation can arrive during the send. The
    // check keeps the decrement from going below zero.
    if (r != ModelRes_Success && awaitConfirmation && pendingCompleteCount > 0)
        --pendingCompleteCount;
    return r;
}

unsigned int ModelPart::unsubscribeToServer(ModelRoot* root)
{
    if (!root)
        return ModelRes_StructureFailed;
    if (root->isServer())
        return removeSubscriber(SubscriberId_Server);
    return root->unsubscribeToServer(this);
}

// On the server, a caller's copy that equals the current value ends the request without an update.
// Otherwise toAll tells everybody, and without it only the server's own subscription is served.
unsigned int ModelPart::requestUpdateToServer(ModelRoot* root, unsigned short index, bool toAll, void* copy)
{
    if (!root)
        return ModelRes_StructureFailed;
    if (!root->isServer())
        return root->requestUpdateToServer(this, index, toAll, copy);
    ScratchImage current(getMemorySize(index));
    if (!gatherImage(current.data(), index))
        return ModelRes_DoNothing;
    if (copy && isEqualMemory(copy, current.data(), index))
        return ModelRes_Success;
    return sendUpdate(current.data(), index, root, toAll ? SubscriberId_Void : SubscriberId_Server);
}

// The buffer is grown with realloc, so it must be null or come from the malloc family, and the
// pointer passed in must not be used after the call. The result is released with
// destroyMemoryImage.
void* ModelPart::createMemoryImage(unsigned int& size, void* buffer, unsigned short index)
{
    ModelRoot* root = getRoot();
    if (isClientRoot(root))
    {
        root->serializeFromServer(this, buffer, size, index);
        return buffer;
    }
    size = getMemorySize(index);
    void* grown = std::realloc(buffer, size ? size : 1);
    if (!grown)
        return buffer;
    // Alignment gaps between a node's members are part of the image but no member writes them: they are
    // cleared so that equal models give equal images and no stale heap bytes reach a file.
    std::memset(grown, 0, size);
    serialize(grown, index);
    return grown;
}

void ModelPart::setMemoryImage(void* buffer, unsigned int size, bool force, unsigned short index)
{
    if (!buffer)
        return;
    ModelRoot* root = getRoot();
    if (isClientRoot(root))
    {
        root->deserializeToServer(this, buffer, size, index, force);
        return;
    }
    // The raw reader takes the part's whole size from the buffer: a shorter image is refused.
    if (size < getMemorySize(index))
        return;
    deserialize(static_cast<const void*>(buffer), index, root, force);
}

void ModelPart::destroyMemoryImage(void* buffer)
{
    std::free(buffer);
}

unsigned int ModelPart::invertMemoryImageEndian(void* buffer, unsigned short index)
{
    return invert(buffer, index);
}

unsigned int ModelPart::save(EvtSrv::MemoryHolder& holder, unsigned short index)
{
    ModelRoot* root = getRoot();
    if (isClientRoot(root))
        return root->serializeFromServer(this, holder, index);
    return serialize(holder, index);
}

unsigned int ModelPart::load(EvtSrv::MemoryHolder& holder, bool force, unsigned short index)
{
    ModelRoot* root = getRoot();
    if (isClientRoot(root))
        return root->deserializeToServer(this, holder, index, force);
    // Moves to the first cell behind the header, wherever the last write or read left the holder.
    // The same step follows validate, which has consumed the cells.
    Codec::seekTo(holder, EvtSrv::MemoryHolder::HeaderSize);
    // Nodes validate their whole input themselves; a leaf array is checked here so that a bad
    // payload stores none of its elements.
    if (getClass() == ModelPartClass_Part)
    {
        unsigned int r = validate(holder, index);
        Codec::seekTo(holder, EvtSrv::MemoryHolder::HeaderSize);
        if (r != ModelRes_Success)
            return r;
    }
    return deserialize(holder, index, root, force);
}

unsigned int ModelPart::save(std::ostringstream& stream, unsigned short index)
{
    ModelRoot* root = getRoot();
    if (isClientRoot(root))
        return root->serializeFromServer(this, stream, index);
    return serialize(stream, index);
}

unsigned int ModelPart::load(std::istringstream& stream, bool force, unsigned short index)
{
    ModelRoot* root = getRoot();
    if (isClientRoot(root))
        return root->deserializeToServer(this, stream, index, force);
    if (getClass() == ModelPartClass_Part)
    {
        const std::streampos start = stream.tellg();
        unsigned int r = validate(stream, index);
        // Reading up to the end of the text can leave error flags set, and seekg fails while
        // failbit is set. They are therefore cleared before the position goes back to where the
        // value started.
        stream.clear();
        if (start != std::streampos(-1))
            stream.seekg(start);
        if (r != ModelRes_Success)
            return r;
    }
    return deserialize(stream, index, root, force);
}

// Encodes the client's own image and sends it to the server as a load. Under any other kind of
// root there is nothing to send to.
unsigned int ModelPart::upload(bool force, unsigned short index)
{
    ModelRoot* root = getRoot();
    if (!isClientRoot(root))
        return ModelRes_DoNothing;
    EvtSrv::MemoryHolder holder(992);
    serialize(holder, index);
    return root->deserializeToServer(this, holder, index, force);
}

// The asynchronous form only places the request; the value comes later as a DeserializeFromHolder
// event handled by receiveMain. The other form waits for the reply and stores it here, through the
// same correcting and announcing reader as a load.
unsigned int ModelPart::download(bool async, bool force, unsigned short index)
{
    ModelRoot* root = getRoot();
    if (!isClientRoot(root))
        return ModelRes_DoNothing;
    if (async)
        return root->requestDeserializeFromServer(this, index, force);
    EvtSrv::MemoryHolder holder(992);
    unsigned int r = root->serializeFromServer(this, holder, index);
    if (r != ModelRes_Success)
        return r;
    Codec::seekTo(holder, EvtSrv::MemoryHolder::HeaderSize);
    // The server answered the form of the requested index; read it back with the same index.
    return deserialize(holder, index, root, force);
}

} // namespace ModelSrv
