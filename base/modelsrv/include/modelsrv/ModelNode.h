#pragma once

#include <vector>

#include "krvsyssrv_export.h"
#include "modelsrv/ModelPart.h"

namespace ModelSrv
{

// ModelNode: an interior part of a model tree holding an ordered list of children.
//
// A child gets its id from the node when it is added: ids count up from 0, and those above the highest id
// still held are free again once the children holding them are gone (a node emptied and filled again, or cut
// back and grown, numbers its children from where they end, however often that happens). Only when every id
// up to 0xFFFE was given out does an add take the lowest id no child holds; a node holding 0xFFFF children
// adds no more (the child stays outside it, with the id ModelPartId_Void). The node's value image is its
// children's images one after another in child order, each padded to a multiple of 4 bytes; children of a
// node vector have blocks of their own, so the node's comparison, copy and element codec (isEqualMemory,
// copyMemory, encode, decode) work child by child on contiguous images in that layout (see gatherImage). The
// payload form is the id-tagged list of the children's payloads ended by 0xFFFF; the text form tags each
// child by name (or id) and ends with the tag 0x00. Readers accept the children in any order, each exactly
// once; a malformed input is refused as a whole before any child is stored. A child is found by its id
// without walking the list (getChildPart), so a node of thousands of children is filled in time linear in
// their number.
//
// Ownership: the node does not own its children; they must be destroyed before it.
class KRVSYSSRV_EXPORT ModelNode : public ModelPart
{
public:
    ModelNode(ModelPart* parent, const char* name);
    ~ModelNode() override;

    unsigned char getClass() const override;
    unsigned int init(void* memory) override;
    void fin() override;
    void connect(ModelRoot* root) override;
    void disconnect(ModelRoot* root) override;
    unsigned int getChildIds(std::vector<unsigned short>& ids) override;
    unsigned int getChildNames(std::vector<std::string>& names) override;
    unsigned int getMemorySize(unsigned short index) override;
    ModelPart* getChildPart(unsigned short id) override;
    unsigned int add(ModelPart* child) override;
    unsigned int remove(ModelPart* child) override;
    unsigned int invert(void* image, unsigned short index) override;
    bool isEqualMemory(void* a, void* b, unsigned short index) override;
    unsigned int copyMemory(void* destination, void* source, unsigned short index) override;
    unsigned int encode(EvtSrv::MemoryHolder& holder, const void* image, unsigned short index) override;
    unsigned int decode(EvtSrv::MemoryHolder& holder, void* image, unsigned short index) override;
    unsigned int serialize(void* buffer, unsigned short index) override;
    unsigned int deserialize(const void* buffer, unsigned short index, ModelRoot* root, bool force) override;
    unsigned int serialize(EvtSrv::MemoryHolder& holder, unsigned short index) override;
    unsigned int deserialize(EvtSrv::MemoryHolder& holder, unsigned short index, ModelRoot* root,
                             bool force) override;
    unsigned int serialize(std::ostringstream& stream, unsigned short index) override;
    unsigned int deserialize(std::istringstream& stream, unsigned short index, ModelRoot* root,
                             bool force) override;
    void notifyConnectionFromClient(unsigned short clientId) override;
    void notifyDisconnectionFromClient(unsigned short clientId) override;

    unsigned int validate(EvtSrv::MemoryHolder& holder, unsigned short index) override;
    unsigned int validate(std::istringstream& stream, unsigned short index) override;
    unsigned int deserializeValidated(EvtSrv::MemoryHolder& holder, unsigned short index, ModelRoot* root,
                                      bool force) override;
    unsigned int deserializeValidated(std::istringstream& stream, unsigned short index, ModelRoot* root,
                                      bool force) override;

    const std::vector<ModelPart*>& getChildren() const { return children; }
    unsigned short getNextChildId() const { return nextChildId; }

protected:
    // Lets derived containers place a child with a given id (client mirrors of a node vector).
    void attachChild(ModelPart* child, unsigned short childId);
    void setNextChildId(unsigned short next) { nextChildId = next; }

    std::vector<ModelPart*> children;
    // The id the next child takes; ModelPartId_Void once the ids ran to their end (then the lowest free one).
    unsigned short nextChildId = 0;

private:
    // Adds a child at the end and notes whether the children still run in id order.
    void appendChild(ModelPart* child);
    // The id for a child about to be added; ModelPartId_Void when every id is held.
    unsigned short takeChildId();

    // Whether the children's ids never fall from one child to the next: then a lookup by id is a binary
    // search (most often a direct hit), else it walks the children. Ids only fall where a child is placed
    // with an id of its own (a mirror, a load naming ids) or the ids went round; removals can put the order
    // back.
    bool childrenInIdOrder = true;
};

// Reports a text tag a node vector does not understand.
KRVSYSSRV_EXPORT void reportUnknownVectorTag(int type);

} // namespace ModelSrv
