#pragma once
// The tone-generator records of a voice element written as a whole during a tone-generator bulk.
//
// While a voice goes to the tone generator as one bulk, the element's send updater does nothing for most
// leaves but append one record (four code bytes, the stored value) to its buffer. An element array that
// writes all its leaves in a row asks that updater once for its record sink and appends those records
// itself, at the updater's place among the array's updaters; the leaves the sink cannot serve on its own
// (and every leaf while no bulk runs) still reach the updater's update. The records, their order and their
// bytes are those that the updater would append.

#include <cstdint>

namespace ModelSrv
{
class ModelPart;
template <class T> class ModelUpdater;
} // namespace ModelSrv

namespace CMA
{

class TGInterfaceBuffer;

struct ElementRecordSink
{
    enum Kind : unsigned char
    {
        // No record in a bulk.
        Kind_None = 0,
        // The leaf's record, with the element number and the stored value.
        Kind_Record = 1,
        // The updater composes this leaf itself: its update is called.
        Kind_Updater = 2,
    };
    struct Leaf
    {
        // Kind_Record: the record with element number and value 0, as TGInterfaceBuffer::byteRecord
        // composes it.
        std::uint64_t record;
        unsigned char kind;
    };

    // Read as the updater reads them, when the element starts and again after each call the array makes out
    // of its loop (only such calls change them), so a change counts from the next leaf on: the updater
    // ignores every change while *enabled is 0; the bulk runs while *actionFlags has a bit of bulkMask; a
    // record is appended only while *tgFlag is not 0.
    const unsigned int* actionFlags = nullptr;
    unsigned int bulkMask = 0;
    const unsigned char* enabled = nullptr;
    const unsigned char* tgFlag = nullptr;
    TGInterfaceBuffer* buffer = nullptr;
    // One entry per leaf; a leaf at or past leafCount reaches the updater.
    const Leaf* leaves = nullptr;
    unsigned short leafCount = 0;
    // The element number's byte of every record (byteRecord(0, element, 0, 0, 0)).
    std::uint64_t element = 0;
};

// Implemented by the send updater of element arrays.
class ElementRecordSource
{
public:
    // The updater as the array lists it.
    virtual ModelSrv::ModelUpdater<unsigned char>* recordUpdater() = 0;
    // Fills `sink` for the element array `array`; false: every leaf reaches the updater's update.
    virtual bool recordSink(ModelSrv::ModelPart* array, ElementRecordSink& sink) = 0;

protected:
    ~ElementRecordSource() = default;
};

} // namespace CMA
