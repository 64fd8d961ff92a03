#pragma once
// The preferences block of the plug-in's saved state: a 32-bit count, then per preference its 32-bit id and
// its value as a QVariant, from the highest id down to the lowest, in the stream's version and byte order.
//
// The block comes from a host project, so its reader trusts no number in it: every declared count and length
// is held against the bytes the stream has left before anything is made for it, and only the value types the
// editor writes are read (none, a boolean, an integer, a text). Anything else refuses the whole block with
// the reason in words and the place where the reader stopped. The writer writes only those types, so that
// every block it writes is one the reader takes.
//
// Both work on the caller's thread and keep no state.
#include <QDataStream>
#include <QMap>
#include <QString>
#include <QVariant>

#include "memapi/memapi_export.h"

namespace MemAPI
{

// Whether the preferences block carries a value of this type.
MEMAPI_EXPORT bool isPreferenceValueType(const QVariant& value);

// Writes the block; values of other types stay out of it. Answers the ids left out.
MEMAPI_EXPORT QList<int> writePreferencesBlock(QDataStream& stream, const QMap<int, QVariant>& values);

// Reads a block into values (emptied first). On refusal answers false, values stays empty, *why (when given)
// says what is wrong and where, and the stream's status is QDataStream::ReadCorruptData.
MEMAPI_EXPORT bool readPreferencesBlock(QDataStream& stream, QMap<int, QVariant>& values,
                                        QString* why = nullptr);

} // namespace MemAPI
