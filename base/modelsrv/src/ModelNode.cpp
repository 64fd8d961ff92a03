/*
 * Implements the inner node of a model tree, which does its work by walking its children in list
 * order. In a memory image the children lie one behind the other, each rounded up to 4 bytes, and
 * every walk over an image has to repeat that same layout. The tagged binary and text forms
 * instead mark each child by id or name, so its place in the payload is free. Loading a tagged
 * form takes two passes: validate reads it all without storing, then the position goes back and
 * deserializeValidated stores. The child list, its order flag and the id counter change together
 * in the add, attach and remove methods.
 */
#include "modelsrv/ModelNode.h"

#include <algorithm>
#include <string>

#include "evtsrv/MemoryHolder.h"
#include "modelsrv/ModelCodec.h"
#define MODELSRV_SOURCE_NAME "ModelNode.cpp"
#include "ModelReport.h"

namespace ModelSrv
{

namespace model_node
{

// Takes the part out of the caller's working list, not out of the node. In the load passes this
// means a child can be matched once only: a second entry with the same id finds nothing and ends
// in ModelRes_NoId.
ModelPart* takeById(std::vector<ModelPart*>& parts, unsigned short id)
{
    auto it = std::find_if(parts.begin(), parts.end(), [id](ModelPart* p) { return p->getId() == id; });
    if (it == parts.end())
        return nullptr;
    ModelPart* part = *it;
    parts.erase(it);
    return part;
}

// Unnamed parts never match. Where two children share a name, the first entry gets the first of
// them and the next entry the second, because the match leaves the list.
ModelPart* takeByName(std::vector<ModelPart*>& parts, const std::string& name)
{
    auto it = std::find_if(parts.begin(), parts.end(),
                           [&name](ModelPart* p)
                           {
                               const char* n = p->getName();
                               return n && name == n;
                           });
    if (it == parts.end())
        return nullptr;
    ModelPart* part = *it;
    parts.erase(it);
    return part;
}

// Decides in the second load pass whether a child can skip its own validation: every class other
// than ModelPartClass_Part counts as a node.
bool isNodeClass(ModelPart* part)
{
    return part->getClass() != ModelPartClass_Part;
}

// Saves and restores the read position of a text stream around a dry run.
class StreamMark
{
public:
    explicit StreamMark(std::istringstream& s) : stream(s), start(s.tellg()) {}
    void rewind()
    {
        // The error state has to go first: a dry run that read to the end can leave the fail bit
        // set, and seekg does nothing on a failed stream.
        stream.clear();
        if (start != std::streampos(-1))
            stream.seekg(start);
    }

private:
    std::istringstream& stream;
    std::streampos start;
};

} // namespace model_node
using model_node::isNodeClass;
using model_node::takeById;

ModelNode::ModelNode(ModelPart* parentPart, const char* partName) : ModelPart(parentPart, partName) {}

ModelNode::~ModelNode()
{
    // Children still attached outlive the node: they must not point back at it.
    for (ModelPart* child : children)
    {
        child->parent = nullptr;
        child->id = ModelPartId_Void;
    }
    if (!children.empty())
        noteShapeChange();
}

unsigned char ModelNode::getClass() const
{
    return ModelPartClass_Node;
}

// Gives each child its place in the block and answers the size used. Children of 1, 6 and 4 bytes
// land at offsets 0, 4 and 12, and the node reports 16. A null image still yields the size, with
// every child handed null.
unsigned int ModelNode::init(void* image)
{
    memory = static_cast<unsigned char*>(image);
    unsigned int offset = 0;
    for (ModelPart* child : children)
    {
        unsigned int size = child->init(image ? static_cast<unsigned char*>(image) + offset : nullptr);
        offset += roundUp4(size);
    }
    return offset;
}

// Drops the pointers into the block but does not free it; the block belongs to whoever passed it
// to init.
void ModelNode::fin()
{
    memory = nullptr;
    for (ModelPart* child : children)
        child->fin();
}

// Only hands the root down. A ModelUpdateManager built on a node calls this first and
// re-subscribes itself afterwards, so the children come before their node.
void ModelNode::connect(ModelRoot* root)
{
    for (ModelPart* child : children)
        child->connect(root);
}

void ModelNode::disconnect(ModelRoot* root)
{
    for (ModelPart* child : children)
        child->disconnect(root);
}

// Appends to ids without clearing it, as getChildNames does with its list.
unsigned int ModelNode::getChildIds(std::vector<unsigned short>& ids)
{
    for (ModelPart* child : children)
        ids.push_back(child->getId());
    return ModelRes_Success;
}

unsigned int ModelNode::getChildNames(std::vector<std::string>& names)
{
    // An unnamed child adds an empty string rather than being left out, so that positions here
    // match those from getChildIds.
    for (ModelPart* child : children)
        names.emplace_back(child->getName() ? child->getName() : "");
    return ModelRes_Success;
}

// Has to come to the same total as init, since callers size their buffers by it. The index is
// ignored: a node is measured as a whole.
unsigned int ModelNode::getMemorySize(unsigned short)
{
    unsigned int total = 0;
    for (ModelPart* child : children)
        total += roundUp4(child->getMemorySize(ModelPartIndex_All));
    return total;
}

// Answers the first child in the list with this id, or null. The direct hit also looks at the
// neighbour before it to keep that rule when ids repeat: with ids 0, 2, 2 a lookup of 2 finds a
// match at place 2, sees the same id at place 1 and leaves the answer to the search, which finds
// place 1.
ModelPart* ModelNode::getChildPart(unsigned short childId)
{
    if (!childrenInIdOrder)
    {
        for (ModelPart* child : children)
        {
            if (child->getId() == childId)
                return child;
        }
        return nullptr;
    }
    // Children added one after another have the ids 0, 1, 2, ...: most lookups land on their own place.
    if (childId < children.size() && children[childId]->getId() == childId &&
        (childId == 0 || children[childId - 1u]->getId() != childId))
        return children[childId];
    // In id order the first child of an id is where the ids reach it (a node vector keeps its children in
    // that order however many come and go; the loads of many related files rely on it).
    const auto it =
        std::lower_bound(children.begin(), children.end(), childId,
                         [](const ModelPart* child, unsigned short id) { return child->getId() < id; });
    // The search stops at the first id that is not lower, which may be a different one: looking
    // for 4 among 0, 3, 5 stops at 5 and answers null.
    return it != children.end() && (*it)->getId() == childId ? *it : nullptr;
}

// Keeps childrenInIdOrder true only while ids never fall; equal ids are allowed. Comparing with
// the last child is enough because the list before it was in order already. The child's id must be
// set before the call.
void ModelNode::appendChild(ModelPart* child)
{
    if (!children.empty() && child->getId() < children.back()->getId())
        childrenInIdOrder = false;
    children.push_back(child);
}

unsigned short ModelNode::takeChildId()
{
    // The counter hands out ids until it reaches ModelPartId_Void, which marks a part without a
    // node and so is not given out here.
    if (nextChildId != ModelPartId_Void)
        return nextChildId++;
    // Every id up to the last was given out once: the lowest one no child holds now.
    std::vector<unsigned short> held;
    held.reserve(children.size());
    for (const ModelPart* child : children)
        held.push_back(child->getId());
    std::sort(held.begin(), held.end());
    unsigned short free = 0;
    // Walks the sorted ids and moves `free` past each one that is taken. Held ids 0, 1, 1, 3 bring
    // it to 1, then 2; the second 1 changes nothing, and 3 lies above 2, so 2 is the gap.
    for (unsigned short id : held)
    {
        if (id > free)
            break;
        if (id == free)
            ++free;
    }
    return free;
}

unsigned int ModelNode::add(ModelPart* child)
{
    if (!child)
        return ModelRes_DoNothing;
    const unsigned short childId = takeChildId();
    // Without a free id the node refuses before it touches the child, which can then still be
    // added elsewhere.
    if (childId == ModelPartId_Void)
        return ModelRes_OutOfRange;
    child->id = childId;
    child->parent = this;
    appendChild(child);
    noteShapeChange();
    return ModelRes_Success;
}

// Detaches the child without deleting it; from here on it is the caller's. A null or foreign child
// answers ModelRes_StructureFailed and changes nothing.
unsigned int ModelNode::remove(ModelPart* child)
{
    auto it = children.end();
    // The parent test keeps the id search to children of this node; the id of a part held
    // elsewhere says nothing about places in this list.
    if (childrenInIdOrder && child != nullptr && child->parent == this)
    {
        // In id order the child lies among those of its id: no walk from the first child.
        it = std::lower_bound(children.begin(), children.end(), child->getId(),
                              [](const ModelPart* held, unsigned short id) { return held->getId() < id; });
        // Several children may share an id, so the run of equal ids is searched for this very
        // pointer.
        while (it != children.end() && *it != child && (*it)->getId() == child->getId())
            ++it;
        if (it != children.end() && *it != child)
            it = children.end();
    }
    // Reached when the list is out of order or the id search found nothing; compares pointers
    // only, whatever ids the children have.
    if (it == children.end())
        it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return ModelRes_StructureFailed;
    child->id = ModelPartId_Void;
    child->parent = nullptr;
    children.erase(it);
    // Taking a child out can bring the order back: 0, 1, 5, 3 without the 5 is sorted again, and
    // lookups may use the binary search from then on.
    if (!childrenInIdOrder)
        childrenInIdOrder =
            std::is_sorted(children.begin(), children.end(),
                           [](const ModelPart* a, const ModelPart* b) { return a->getId() < b->getId(); });
    // The ids above the highest one still held are free again: a list that is emptied and filled, or cut back
    // and grown, again and again keeps its ids low and in order, and never runs out of them.
    if (childrenInIdOrder)
    {
        const unsigned short above =
            children.empty() ? 0 : static_cast<unsigned short>(children.back()->getId() + 1u);
        // Moves the counter down, or back from its exhausted state, but never up. With ids 0 to 4
        // and the counter at 5, removing 4 sets it to 4; removing 2 after that leaves it at 4,
        // because 3 is still held.
        if (nextChildId == ModelPartId_Void || above < nextChildId)
            nextChildId = above;
    }
    noteShapeChange();
    return ModelRes_Success;
}

// Adds a child under an id the caller has chosen, without testing whether it is taken. An id below
// that of the last child switches lookups to the plain walk.
void ModelNode::attachChild(ModelPart* child, unsigned short childId)
{
    child->id = childId;
    child->parent = this;
    appendChild(child);
    noteShapeChange();
}

// Steps forward by what each child's invert answers, so a child has to answer the full size it
// covers or the next one works at the wrong place.
unsigned int ModelNode::invert(void* image, unsigned short)
{
    unsigned int offset = 0;
    for (ModelPart* child : children)
    {
        offset += roundUp4(child->invert(static_cast<unsigned char*>(image) + offset, ModelPartIndex_All));
    }
    return offset;
}

// Compares through the children rather than over the whole block, so that the padding between them
// cannot make equal values look different. A node without children is equal to any other image.
bool ModelNode::isEqualMemory(void* a, void* b, unsigned short)
{
    unsigned int offset = 0;
    for (ModelPart* child : children)
    {
        if (!child->isEqualMemory(static_cast<unsigned char*>(a) + offset,
                                  static_cast<unsigned char*>(b) + offset, ModelPartIndex_All))
            return false;
        offset += roundUp4(child->getMemorySize(ModelPartIndex_All));
    }
    return true;
}

unsigned int ModelNode::copyMemory(void* destination, void* source, unsigned short)
{
    unsigned int offset = 0;
    for (ModelPart* child : children)
    {
        child->copyMemory(static_cast<unsigned char*>(destination) + offset,
                          static_cast<unsigned char*>(source) + offset, ModelPartIndex_All);
        offset += roundUp4(child->getMemorySize(ModelPartIndex_All));
    }
    return offset;
}

// Writes the values with no ids and no end mark, so decode needs the same children in the same
// order. A failure leaves the values already written in the holder.
unsigned int ModelNode::encode(EvtSrv::MemoryHolder& holder, const void* image, unsigned short)
{
    unsigned int offset = 0;
    for (ModelPart* child : children)
    {
        const unsigned int r =
            child->encode(holder, static_cast<const unsigned char*>(image) + offset, ModelPartIndex_All);
        if (r != ModelRes_Success)
            return r;
        offset += roundUp4(child->getMemorySize(ModelPartIndex_All));
    }
    return ModelRes_Success;
}

// Counterpart of encode. When a child fails, the children before it have already been written to
// the image, so a failed image is only partly filled.
unsigned int ModelNode::decode(EvtSrv::MemoryHolder& holder, void* image, unsigned short)
{
    unsigned int offset = 0;
    for (ModelPart* child : children)
    {
        const unsigned int r =
            child->decode(holder, static_cast<unsigned char*>(image) + offset, ModelPartIndex_All);
        if (r != ModelRes_Success)
            return r;
        offset += roundUp4(child->getMemorySize(ModelPartIndex_All));
    }
    return ModelRes_Success;
}

unsigned int ModelNode::serialize(void* buffer, unsigned short)
{
    unsigned int offset = 0;
    for (ModelPart* child : children)
    {
        offset +=
            roundUp4(child->serialize(static_cast<unsigned char*>(buffer) + offset, ModelPartIndex_All));
    }
    return offset;
}

// Reads the plain layout written by the buffer form of serialize. That form carries neither ids
// nor a length, so there is no checking pass: the buffer must hold the full size of the node, and
// each child stores at once.
unsigned int ModelNode::deserialize(const void* buffer, unsigned short, ModelRoot* root, bool force)
{
    unsigned int offset = 0;
    for (ModelPart* child : children)
    {
        offset += roundUp4(child->deserialize(static_cast<const unsigned char*>(buffer) + offset,
                                              ModelPartIndex_All, root, force));
    }
    return offset;
}

// Writes id and payload for each child, then ModelPartIndex_Void as end mark: two children 0 and 1
// give 0, payload, 1, payload, mark. Nested nodes do the same, so each level closes with its own
// mark.
unsigned int ModelNode::serialize(EvtSrv::MemoryHolder& holder, unsigned short)
{
    for (ModelPart* child : children)
    {
        unsigned int r = Codec::putU16(holder, child->getId());
        if (r == ModelRes_Success)
            r = child->serialize(holder, ModelPartIndex_All);
        // The end mark is attempted after a failure too, so that a reader finds a closed node; the
        // child's error is what the caller gets, whether or not the mark could be written.
        if (r != ModelRes_Success)
        {
            (void)Codec::putU16(holder, ModelPartIndex_Void);
            return r;
        }
    }
    return Codec::putU16(holder, ModelPartIndex_Void);
}

// Dry run over the payload: moves the read position but stores nothing. Each child must appear
// exactly once, in any order, and the node ends at its mark or at the end of the data.
unsigned int ModelNode::validate(EvtSrv::MemoryHolder& holder, unsigned short)
{
    std::vector<ModelPart*> pending = children;
    while (!Codec::atEnd(holder))
    {
        unsigned short childId = 0;
        if (Codec::getU16(holder, childId) != ModelRes_Success)
            return ModelRes_StructureFailed;
        if (childId == ModelPartIndex_Void)
            break;
        ModelPart* child = takeById(pending, childId);
        if (!child)
        {
            MODELSRV_REPORT("ModelNode::deserialize :: don't have a child part. / id [%d]\n", childId);
            return ModelRes_NoId;
        }
        // The child has to consume exactly its own bytes, since the next id is read from where it
        // stops.
        unsigned int r = child->validate(holder, ModelPartIndex_All);
        if (r != ModelRes_Success)
            return r;
    }
    if (!pending.empty())
    {
        MODELSRV_REPORT("ModelNode::deserialize :: couldn't decode some child parts / remain [%d].\n",
                        static_cast<int>(pending.size()));
        return ModelRes_StructureFailed;
    }
    return ModelRes_Success;
}

unsigned int ModelNode::deserialize(EvtSrv::MemoryHolder& holder, unsigned short index, ModelRoot* root,
                                    bool force)
{
    // The whole payload is checked first: a bad one stores nothing and sends no update.
    const unsigned int start = Codec::tell(holder);
    unsigned int r = validate(holder, index);
    // Goes back before the result is looked at, so that the holder stands at the start of the
    // payload after a failed check as well.
    Codec::seekTo(holder, start);
    if (r != ModelRes_Success)
        return r;
    return deserializeValidated(holder, index, root, force);
}

// Second pass, meant for a payload that validate has accepted. Children are stored as they are
// read, so an error here leaves the earlier ones changed.
unsigned int ModelNode::deserializeValidated(EvtSrv::MemoryHolder& holder, unsigned short, ModelRoot* root,
                                             bool force)
{
    std::vector<ModelPart*> pending = children;
    while (!Codec::atEnd(holder))
    {
        unsigned short childId = 0;
        if (Codec::getU16(holder, childId) != ModelRes_Success)
            return ModelRes_StructureFailed;
        if (childId == ModelPartIndex_Void)
            break;
        ModelPart* child = takeById(pending, childId);
        if (!child)
            return ModelRes_NoId;
        // Child nodes go straight to their own second pass, because the outer validate has covered
        // them already. Calling deserialize at every level would check the innermost of three
        // nested nodes three times.
        unsigned int r = isNodeClass(child)
                             ? child->deserializeValidated(holder, ModelPartIndex_All, root, force)
                             : child->deserialize(holder, ModelPartIndex_All, root, force);
        if (r != ModelRes_Success)
            return r;
    }
    return pending.empty() ? ModelRes_Success : ModelRes_StructureFailed;
}

unsigned int ModelNode::serialize(std::ostringstream& stream, unsigned short)
{
    unsigned int result = ModelRes_Success;
    for (ModelPart* child : children)
    {
        // A name is preferred over the id, so text stays readable by a node whose children have
        // the same names but other ids.
        if (const char* childName = child->getName())
        {
            stream.put(static_cast<char>(PartTagTyp_Name));
            stream.put(delmtr);
            stream << childName;
            stream.put(delmtr);
        }
        else
        {
            stream.put(static_cast<char>(PartTagTyp_Id));
            stream.put(delmtr);
            stream << child->getId();
            stream.put(delmtr);
        }
        unsigned int r = child->serialize(stream, ModelPartIndex_All);
        if (r != ModelRes_Success)
        {
            result = r;
            break;
        }
    }
    // Closes the node after a failed child as well; `result` still carries that child's error.
    stream.put(static_cast<char>(PartTagTyp_Void));
    stream.put(delmtr);
    return result;
}

namespace model_node
{

// Reads the next tag and finds the child it names. Answers Success with child set, Success with
// child null at the end of the node, or the error.
unsigned int readTextTag(std::istringstream& stream, std::vector<ModelPart*>& pending, ModelPart*& child,
                         bool report)
{
    child = nullptr;
    char tag = 0;
    // Running out of text counts as the end of the node, just like the void tag. Whether children
    // are still missing is for the caller to find out from `pending`.
    if (!(stream >> tag))
        return ModelRes_Success;
    // Made unsigned before the comparisons, since plain char may be signed and would turn values
    // from 128 up negative.
    const unsigned char type = static_cast<unsigned char>(tag);
    if (type == PartTagTyp_Void)
        return ModelRes_Success;
    if (type == PartTagTyp_Name)
    {
        std::string word;
        // Extraction stops at white space, so a child's name must not contain any or only its
        // first word would be looked up.
        if (!(stream >> word))
            return ModelRes_StructureFailed;
        child = takeByName(pending, word);
        if (!child)
        {
            if (report)
                MODELSRV_REPORT("ModelNode::deserialize :: don't have a child part. / name [%s]\n",
                                word.c_str());
            return ModelRes_NoId;
        }
        return ModelRes_Success;
    }
    if (type == PartTagTyp_Id)
    {
        unsigned short childId = 0;
        // A number too large for the id type, 70000 for instance, fails the extraction and is not
        // cut down to some other id.
        if (!(stream >> childId))
            return ModelRes_StructureFailed;
        child = takeById(pending, childId);
        if (!child)
        {
            if (report)
                MODELSRV_REPORT("ModelNode::deserialize :: don't have a child part. / id [%d]\n", childId);
            return ModelRes_NoId;
        }
        return ModelRes_Success;
    }
    // An unknown tag ends the load: without knowing its kind there is no telling where its data
    // stops and the next tag begins.
    if (report)
        MODELSRV_REPORT("ModelNode::deserialize :: can't understand a part tag. / type [%d]\n", type);
    return ModelRes_UnknownError;
}

} // namespace model_node
using model_node::isNodeClass;
using model_node::readTextTag;
using model_node::StreamMark;

unsigned int ModelNode::validate(std::istringstream& stream, unsigned short)
{
    std::vector<ModelPart*> pending = children;
    while (true)
    {
        ModelPart* child = nullptr;
        // Reporting is on in this pass and off in the storing pass, so that a bad tag is logged
        // once.
        unsigned int r = readTextTag(stream, pending, child, true);
        if (r != ModelRes_Success)
            return r;
        if (!child)
            break;
        // Runs for leaves and nodes alike; a child node recurses and consumes its own end tag,
        // which leaves the stream at the next tag of this node.
        r = child->validate(stream, ModelPartIndex_All);
        if (r != ModelRes_Success)
            return r;
    }
    if (!pending.empty())
    {
        MODELSRV_REPORT("ModelNode::deserialize :: couldn't decode some child parts. / remain [%d]\n",
                        static_cast<int>(pending.size()));
        return ModelRes_StructureFailed;
    }
    return ModelRes_Success;
}

unsigned int ModelNode::deserialize(std::istringstream& stream, unsigned short index, ModelRoot* root,
                                    bool force)
{
    // Taken before validate reads anything; rewind then also clears the end state the dry run may
    // have left, without which the second pass would read nothing.
    StreamMark mark(stream);
    unsigned int r = validate(stream, index);
    mark.rewind();
    if (r != ModelRes_Success)
        return r;
    return deserializeValidated(stream, index, root, force);
}

unsigned int ModelNode::deserializeValidated(std::istringstream& stream, unsigned short, ModelRoot* root,
                                             bool force)
{
    std::vector<ModelPart*> pending = children;
    while (true)
    {
        ModelPart* child = nullptr;
        unsigned int r = readTextTag(stream, pending, child, false);
        if (r != ModelRes_Success)
            return r;
        if (!child)
            break;
        // As in the binary form, child nodes skip a repeated check, while leaves go through their
        // ordinary deserialize, which gets root and force to store with.
        r = isNodeClass(child) ? child->deserializeValidated(stream, ModelPartIndex_All, root, force)
                               : child->deserialize(stream, ModelPartIndex_All, root, force);
        if (r != ModelRes_Success)
            return r;
    }
    return pending.empty() ? ModelRes_Success : ModelRes_StructureFailed;
}

void ModelNode::notifyConnectionFromClient(unsigned short clientId)
{
    for (ModelPart* child : children)
        child->notifyConnectionFromClient(clientId);
}

void ModelNode::notifyDisconnectionFromClient(unsigned short clientId)
{
    for (ModelPart* child : children)
        child->notifyDisconnectionFromClient(clientId);
}

} // namespace ModelSrv

namespace ModelSrv
{

// Wraps the report macro in a plain function, so that a caller needs only its declaration and not
// ModelReport.h.
void reportUnknownVectorTag(int type)
{
    MODELSRV_REPORT("ModelNodeVector::deserialize :: can't understand a part tag. / type [%d]\n", type);
}

} // namespace ModelSrv

#undef MODELSRV_SOURCE_NAME
