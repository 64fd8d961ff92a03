/*
 * Moves model nodes into and out of a content block as records, each a length word followed by
 * that many image bytes. Loading is split in two: take and collect only locate the records, and
 * apply puts one into a node, so a caller can check a whole block before it changes a model.
 */
#include "jobs/NodeRecord.h"

#include "modelsrv/ModelDefs.h"

namespace CMA::Record
{

unsigned int write(ContSrv::Data& data, ModelSrv::ModelPart& node, unsigned int& length)
{
    length = 0;
    void* image = node.createMemoryImage(length, nullptr, ModelSrv::ModelPartIndex_All);
    const unsigned int result = data.write(length);
    // A zero length leaves a record of the length word alone, which apply later passes over.
    if (result == 1 && image != nullptr && length > 0)
        (void)data.write(static_cast<const unsigned char*>(image), length);
    ModelSrv::ModelPart::destroyMemoryImage(image);
    return result;
}

unsigned int writeEmpty(ContSrv::Data& data, unsigned int& length)
{
    length = 0;
    return data.write(0u);
}

unsigned int writeCount(ContSrv::Data& data, unsigned int count)
{
    return data.write(count);
}

bool take(ContSrv::Data& data, unsigned int& image, unsigned int& length)
{
    const unsigned int start = data.getOffset();
    unsigned int value = 0;
    if (data.read(&value) != 1)
        return false;
    const unsigned int at = data.asHolder().readOffset(value);
    // A length that reaches past the data puts the position back before the length word.
    if (at == EvtSrv::MemoryHolder::InvalidOffset)
    {
        (void)data.seek(start, 0);
        return false;
    }
    image = at;
    length = value;
    return true;
}

void apply(ContSrv::Data& data, unsigned int image, unsigned int length, ModelSrv::ModelPart& node)
{
    if (length == 0)
        return;
    node.setMemoryImage(data.getBuffer() + image, length, true, ModelSrv::ModelPartIndex_All);
}

bool collect(ContSrv::Data& data, std::span<const Step> layout, std::vector<Item>& items)
{
    const unsigned int start = data.getOffset();
    items.clear();
    const WalkEnd end = walk(data, layout,
                             [&](const Item& item)
                             {
                                 items.push_back(item);
                                 return true;
                             });
    if (end == WalkEnd::Complete)
        return true;
    (void)data.seek(start, 0);
    // Items gathered before the walk broke off are dropped, so the caller gets the whole list or
    // nothing.
    items.clear();
    return false;
}

} // namespace CMA::Record
