#pragma once
// Whole files read with a bound of their kind, and sizes said in words.
//
// Free functions on the caller's thread; no state.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "console/console_export.h"

namespace R7QRead
{

// A size as a musician reads it: bytes below 1 KB, else KB, MB or GB (of 1024 each), with one decimal below
// 10 and none from 10 on: 524288 is "512 KB", 33554432 "32 MB", 3221225472 "3.0 GB".
CONSOLE_EXPORT QString sizeInWords(qint64 bytes);

// The reasons a file too large is refused for: "the file is 3.0 GB long, more than any editor file (at most
// 32 MB)" (in bytes where the two sizes would read the same in words), and for a device without a size "it
// goes on past 32 MB, more than any editor file".
CONSOLE_EXPORT QString tooLarge(qint64 size, qint64 limit, const QString& what);
CONSOLE_EXPORT QString goesOnPast(qint64 limit, const QString& what);

// Reads what is left of the device when it holds at most `limit` bytes, into a buffer of the device's size
// when it says one. A device that knows its size (a file) and holds more is refused without a byte read; one
// that does not (a pipe, a character device) is read no further than one byte past the limit. False, with
// the reason in words ("the file is 3.0 GB long, more than any editor file (at most 32 MB)"), when it is
// larger or a read fails. Sizes that would read the same in words are given in bytes.
CONSOLE_EXPORT bool readBounded(QIODevice& device, qint64 limit, const QString& what, QByteArray& bytes,
                                QString& why);

} // namespace R7QRead
