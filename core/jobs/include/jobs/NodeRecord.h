#pragma once
// Node records inside content data blocks, and the leaf helpers the tool box's operations share.

#include <span>
#include <vector>

#include "contsrv/Data.h"
#include "modelsrv/ModelParameters.h"
#include "modelsrv/ModelPart.h"

namespace CMA::Record
{

// Writes a node as one record: the length of its memory image (big-endian u32), then the image. Answers the
// length word's write result (1 when taken); the image's length goes to `length`.
unsigned int write(ContSrv::Data& data, ModelSrv::ModelPart& node, unsigned int& length);
// Writes a record of length 0 (a place holder for a node that does not exist).
unsigned int writeEmpty(ContSrv::Data& data, unsigned int& length);
// Writes a count word.
unsigned int writeCount(ContSrv::Data& data, unsigned int count);

// Takes the record at the current offset: its image stays in place (`image` is a buffer offset) and the
// offset moves past it. False, with the offset where it was, when the length word or the image is cut short.
bool take(ContSrv::Data& data, unsigned int& image, unsigned int& length);
// Gives an image to a node (forced, the whole node); an image shorter than the node is refused by the node.
void apply(ContSrv::Data& data, unsigned int image, unsigned int length, ModelSrv::ModelPart& node);

// The parts of a block's layout.
enum class Step : unsigned char
{
    Record,   // one record
    Count,    // a count word
    Repeated, // as many records as the last count word said
    Optional, // one record, or the end of the block
};

// One record or count word met on a walk. `start` is the buffer offset of its length or count word;
// `value` the record's length or the count; `image` the buffer offset of the record's image.
struct Item
{
    Step step;
    unsigned short stepIndex;
    unsigned int repetition;
    unsigned int start;
    unsigned int value;
    unsigned int image;
};

enum class WalkEnd
{
    Complete, // every step was met
    Stopped,  // the visitor stopped at an item; the offset stands at its start
    Broken,   // a length or count word, or an image, runs past the block; the offset stands at its start
};

// Walks a block's layout from the current offset, handing each item to `visit` before passing it; visit
// answers false to stop there.
template <class Visit> WalkEnd walk(ContSrv::Data& data, std::span<const Step> layout, Visit&& visit)
{
    unsigned int count = 0;
    auto record = [&](Step step, unsigned short index, unsigned int repetition) -> WalkEnd
    {
        const unsigned int start = data.getOffset();
        unsigned int image = 0;
        unsigned int length = 0;
        if (!take(data, image, length))
            return WalkEnd::Broken;
        if (!visit(Item{step, index, repetition, start, length, image}))
        {
            (void)data.seek(start, 0);
            return WalkEnd::Stopped;
        }
        return WalkEnd::Complete;
    };
    for (unsigned short index = 0; index < layout.size(); ++index)
    {
        const Step step = layout[index];
        WalkEnd end = WalkEnd::Complete;
        switch (step)
        {
        case Step::Record:
            end = record(step, index, 0);
            break;
        case Step::Optional:
            if (data.getRemainingSize() > 0)
                end = record(step, index, 0);
            break;
        case Step::Count:
        {
            const unsigned int start = data.getOffset();
            unsigned int value = 0;
            if (data.read(&value) != 1)
                return WalkEnd::Broken;
            count = value;
            if (!visit(Item{step, index, 0, start, value, 0}))
            {
                (void)data.seek(start, 0);
                return WalkEnd::Stopped;
            }
            break;
        }
        case Step::Repeated:
            for (unsigned int r = 0; r < count && end == WalkEnd::Complete; ++r)
                end = record(step, index, r);
            break;
        }
        if (end != WalkEnd::Complete)
            return end;
    }
    return WalkEnd::Complete;
}

// Walks the whole block and keeps its items; false (offset where it started) when the block is cut short.
bool collect(ContSrv::Data& data, std::span<const Step> layout, std::vector<Item>& items);

// The block layouts.
inline constexpr Step multiLayout[] = {Step::Record, Step::Record, Step::Record, Step::Record,
                                       Step::Record, Step::Record, Step::Count,  Step::Repeated,
                                       Step::Record, Step::Record, Step::Record, Step::Repeated};
inline constexpr Step voiceLayout[] = {Step::Record, Step::Record,   Step::Record, Step::Record,
                                       Step::Count,  Step::Repeated, Step::Record, Step::Record,
                                       Step::Record, Step::Optional};
inline constexpr Step listLayout[] = {Step::Record, Step::Count, Step::Repeated};

// Steps of the multi and voice layouts.
namespace MultiStep
{
inline constexpr unsigned short Common = 0, Reverb = 1, Chorus = 2, Insertion = 3, MasterEq = 4,
                                MasterEffect = 5, PartCount = 6, Parts = 7, AudioInputPart0 = 8,
                                AudioInputPart1 = 9, ArpeggioCommon = 10, ArpeggioParts = 11;
}
namespace VoiceStep
{
inline constexpr unsigned short Common = 0, Insertion = 1, Reverb = 2, Chorus = 3, ElementCount = 4,
                                Elements = 5, PartEq = 6, ArpeggioCommon = 7, ArpeggioPart = 8, Audition = 9;
}

// Announces a value to every updater subscribed to the array (the model does not change).
template <class T> void announceAll(ModelSrv::ModelParameters<T>& leaves, unsigned short index, T value)
{
    leaves.currentElement = index;
    const auto* list = leaves.getUpdaters();
    if (list == nullptr)
        return;
    // An updater may not subscribe or unsubscribe while it is told; a copy keeps the walk safe anyway.
    const std::vector<ModelSrv::ModelUpdater<T>*> updaters(*list);
    for (ModelSrv::ModelUpdater<T>* updater : updaters)
        updater->update(&leaves, value, index);
}

// Announces a value to the first updater subscribed to the array only.
template <class T> void announce(ModelSrv::ModelParameters<T>& leaves, unsigned short index, T value)
{
    leaves.currentElement = index;
    const auto* list = leaves.getUpdaters();
    if (list != nullptr && !list->empty())
        list->front()->update(&leaves, value, index);
}

template <class T> T get(ModelSrv::ModelParameters<T>& leaves, unsigned short index)
{
    T value{};
    leaves.currentElement = index;
    (void)leaves.get(value, index, false);
    return value;
}

template <class T> void set(ModelSrv::ModelParameters<T>& leaves, unsigned short index, T value, bool force)
{
    leaves.currentElement = index;
    (void)leaves.set(value, index, force);
}

template <class T> T initial(ModelSrv::ModelParameters<T>& leaves, unsigned short index)
{
    leaves.currentElement = index;
    return leaves.initial();
}

} // namespace CMA::Record
