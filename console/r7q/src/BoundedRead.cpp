#include "r7q/BoundedRead.h"

#include <utility>

namespace R7QRead
{

QString sizeInWords(qint64 bytes)
{
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // The unit at which the number, as it is written, stays below 1024.
    while (unit < 3 && (value >= 10 ? qRound64(value) : qRound64(value * 10) / 10.0) >= 1024)
    {
        value /= 1024.0;
        ++unit;
    }
    const QString number = value < 9.95 ? QString::number(value, 'f', 1) : QString::number(qRound64(value));
    return QStringLiteral("%1 %2").arg(number, QLatin1String(kUnits[unit]));
}

namespace bounded_read
{
// Two sizes in words that tell them apart: in bytes when the words would be the same.
std::pair<QString, QString> distinct(qint64 size, qint64 limit)
{
    const QString a = sizeInWords(size);
    const QString b = sizeInWords(limit);
    if (a != b)
        return {a, b};
    return {QStringLiteral("%1 bytes").arg(size), QStringLiteral("%1 bytes").arg(limit)};
}
} // namespace bounded_read

QString tooLarge(qint64 size, qint64 limit, const QString& what)
{
    const auto [inWords, most] = bounded_read::distinct(size, limit);
    return QStringLiteral("the file is %1 long, more than any %2 (at most %3)").arg(inWords, what, most);
}

QString goesOnPast(qint64 limit, const QString& what)
{
    return QStringLiteral("it goes on past %1, more than any %2").arg(sizeInWords(limit), what);
}

bool readBounded(QIODevice& device, qint64 limit, const QString& what, QByteArray& bytes, QString& why)
{
    bytes.clear();
    if (!device.isSequential())
    {
        const qint64 left = device.size() - device.pos();
        if (left > limit)
        {
            why = tooLarge(left, limit, what);
            return false;
        }
        // One buffer of the file's size, filled by as few reads as the device needs.
        bytes.resize(left);
        qint64 at = 0;
        while (at < left)
        {
            const qint64 read = device.read(bytes.data() + at, left - at);
            if (read < 0)
            {
                bytes.clear();
                why = QStringLiteral("it could not be read (%1)").arg(device.errorString());
                return false;
            }
            if (read == 0)
                break;
            at += read;
        }
        bytes.truncate(at);
        // A file cut short while it was read ends here; one that grew goes on below.
        if (at < left)
            return true;
    }
    constexpr qint64 kPiece = qint64(1) << 16;
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;)
    {
        const qint64 read = device.read(piece.data(), kPiece);
        if (read < 0)
        {
            bytes.clear();
            why = QStringLiteral("it could not be read (%1)").arg(device.errorString());
            return false;
        }
        if (read == 0)
            return true;
        bytes.append(piece.constData(), read);
        if (bytes.size() > limit)
        {
            bytes.clear();
            bytes.squeeze();
            why = goesOnPast(limit, what);
            return false;
        }
    }
}

} // namespace R7QRead
