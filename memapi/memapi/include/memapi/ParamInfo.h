#pragma once

#include <QVariant>

#include <cstdint>

#include "memapi/memapi_export.h"

class QDataStream;
class TMemProxy;

// One parameter value with its address: the unit of copy, paste and undo. On a stream a record is channel,
// element and param (int16 each) and the variant in Qt's form, in the stream's own version and byte order;
// the int value is not written, a reader takes it from the variant. Records follow each other with no count.
struct TParamInfo
{
    std::int16_t element = 0;
    std::int16_t channel = 0;
    std::int16_t param = 0;
    std::int32_t value = 0;
    QVariant variant;
};

// Builds a record and writes it to the stream when one is given.
struct MEMAPI_EXPORT TParamInfoWriter : TParamInfo
{
    // From the proxy's current address; param from the proxy unless paramOverride is 0 or more. The variant
    // holds the int value.
    TParamInfoWriter(TMemProxy& proxy, int value, QDataStream* stream, short paramOverride = -1);
    // The same with a variant of the caller's; the int value stays 0.
    TParamInfoWriter(TMemProxy& proxy, const QVariant& value, QDataStream* stream, short paramOverride = -1);
    // A copy of the record; a null variant becomes the int value.
    TParamInfoWriter(const TParamInfo& info, QDataStream* stream);

    void write(QDataStream& stream) const;
};

// Reads a record when a stream is given; value is the variant as an unsigned int (0 when it does not
// convert).
struct MEMAPI_EXPORT TParamInfoReader : TParamInfo
{
    explicit TParamInfoReader(QDataStream* stream);

    // Reads the next record into the same fields and answers its value.
    int read(QDataStream& stream);
};
