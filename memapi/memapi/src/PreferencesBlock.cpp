/*
 * Writes and reads a map of preferences as one counted block: a 32-bit count, then an id and a
 * QVariant for each entry. The writer lets QVariant stream itself, while the reader takes that
 * form apart by hand, so that it can check type and length before it reads a value. Both sides
 * hold to the same four kinds of value: empty, boolean, integer and text. A read either fills the
 * map completely or leaves it empty with a reason. The stream's version decides which extra bytes
 * are expected, so it must be the same on both sides.
 */
#include "memapi/PreferencesBlock.h"

#include <QIODevice>
#include <QList>
#include <QtEndian>

namespace MemAPI
{

namespace preferences_block
{

// The value types of the block, by their stream ids (the same in every stream version the editor uses).
constexpr quint32 kNone = 0;
constexpr quint32 kBool = 1;
constexpr quint32 kInt = 2;
constexpr quint32 kText = 10;
constexpr quint32 kNullText = 0xFFFFFFFFu;
// The fewest bytes one preference takes: its id, its type and a boolean.
constexpr qint64 kSmallestPreference = 9;

// Reads the block with every length held against the bytes that are left; the first fault ends it.
class Reader
{
public:
    explicit Reader(QDataStream& stream)
        : m_stream(stream), m_device(stream.device()), m_start(m_device ? m_device->pos() : 0)
    {
    }

    bool read(QMap<int, QVariant>& values)
    {
        // This check must come first, because left() and at() use the device without testing it.
        if (!m_device)
            return fail(QStringLiteral("there is nothing to read it from"));
        quint32 count = 0;
        if (!take(4, QStringLiteral("its count")))
            return false;
        m_stream >> count;
        // Holding the count against the bytes left stops a damaged count before the loop starts.
        // With 100 bytes left, at most 100 / 9 = 11 preferences are accepted. Nine is also what an
        // empty value takes from Qt 5 on: id, type and null flag.
        if (static_cast<qint64>(count) > left() / kSmallestPreference)
            return fail(
                QStringLiteral("it declares %1 preferences, but only %2 bytes follow, room for %3 at most")
                    .arg(count)
                    .arg(left())
                    .arg(left() / kSmallestPreference));
        for (quint32 i = 0; i < count; ++i)
        {
            qint32 id = 0;
            quint32 type = 0;
            if (!take(8, QStringLiteral("preference %1 of %2").arg(i + 1).arg(count)))
                return false;
            m_stream >> id >> type;
            // From this stream version on, a QVariant carries a null flag between its type and its
            // value. The flag is read only to keep the position right; its value is not used.
            if (m_stream.version() >= QDataStream::Qt_4_2)
            {
                qint8 null = 0;
                if (!take(1, QStringLiteral("preference %1 of %2").arg(i + 1).arg(count)))
                    return false;
                m_stream >> null;
            }
            QVariant value;
            if (!readValue(type, id, value))
                return false;
            // A repeated id replaces the earlier value, so the map can end up with fewer entries
            // than the count.
            values.insert(id, value);
        }
        return m_stream.status() == QDataStream::Ok || fail(QStringLiteral("the stream failed"));
    }

    QString why() const { return m_why; }

private:
    qint64 left() const { return m_device->bytesAvailable(); }
    qint64 at() const { return m_device->pos() - m_start; }

    // Returns false in every case, so that a caller can record the reason and leave in one
    // statement. The position it reports is where reading stopped, counted from the start of the
    // block and not of the device.
    bool fail(const QString& what)
    {
        m_why = QStringLiteral("%1 (at byte %2 of the preferences)").arg(what).arg(m_device ? at() : 0);
        m_stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }

    // Whether `bytes` more are there for `what`.
    bool take(qint64 bytes, const QString& what)
    {
        // Only checks and consumes nothing; the caller reads the bytes itself afterwards.
        if (left() >= bytes)
            return true;
        return fail(QStringLiteral("it ends inside %1").arg(what));
    }

    bool readValue(quint32 type, qint32 id, QVariant& value)
    {
        switch (type)
        {
        case kNone:
        {
            // An empty value: the stream form of Qt 4 follows it with a null text.
            if (m_stream.version() < QDataStream::Qt_5_0)
            {
                QString ignored;
                if (!readText(id, ignored))
                    return false;
            }
            value = QVariant();
            return true;
        }
        case kBool:
        {
            if (!take(1, QStringLiteral("the value of preference %1").arg(id)))
                return false;
            qint8 flag = 0;
            m_stream >> flag;
            value = QVariant(flag != 0);
            return true;
        }
        case kInt:
        {
            if (!take(4, QStringLiteral("the value of preference %1").arg(id)))
                return false;
            qint32 number = 0;
            m_stream >> number;
            value = QVariant(static_cast<int>(number));
            return true;
        }
        case kText:
        {
            QString text;
            if (!readText(id, text))
                return false;
            value = QVariant(text);
            return true;
        }
        default:
            return fail(
                QStringLiteral("preference %1 holds a value of type %2, which the editor never writes")
                    .arg(id)
                    .arg(type));
        }
    }

    bool readText(qint32 id, QString& text)
    {
        if (!take(4, QStringLiteral("the text of preference %1").arg(id)))
            return false;
        quint32 bytes = 0;
        m_stream >> bytes;
        // The null marker has to be tested before the length checks: as a number it is odd and
        // would be refused as a bad length.
        if (bytes == kNullText)
        {
            text = QString();
            return true;
        }
        if (bytes % 2 != 0)
            return fail(
                QStringLiteral("the text of preference %1 has an odd length of %2 bytes").arg(id).arg(bytes));
        // Checked before the resize, so that a damaged length cannot ask for a huge allocation.
        if (static_cast<qint64>(bytes) > left())
            return fail(QStringLiteral("the text of preference %1 declares %2 bytes, but only %3 follow")
                            .arg(id)
                            .arg(bytes)
                            .arg(left()));
        // The length is in bytes and a UTF-16 unit takes two: 6 bytes make 3 units.
        text.resize(static_cast<qsizetype>(bytes / 2));
        if (m_stream.readRawData(reinterpret_cast<char*>(text.data()), static_cast<int>(bytes)) !=
            static_cast<int>(bytes))
            return fail(QStringLiteral("it ends inside the text of preference %1").arg(id));
        auto* units = reinterpret_cast<char16_t*>(text.data());
        // The raw bytes are in the stream's byte order; this turns them in place into the order of
        // the machine.
        if (m_stream.byteOrder() == QDataStream::BigEndian)
            qFromBigEndian<char16_t>(units, text.size(), units);
        else
            qFromLittleEndian<char16_t>(units, text.size(), units);
        return true;
    }

    QDataStream& m_stream;
    QIODevice* m_device;
    qint64 m_start;
    QString m_why;
};

} // namespace preferences_block

bool isPreferenceValueType(const QVariant& value)
{
    switch (value.typeId())
    {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

// Returns the ids whose values the block cannot hold. With a boolean at 1, a double at 5 and a
// text at 9, the count is 2, the entries follow as 9 and then 1, and the result holds 5.
QList<int> writePreferencesBlock(QDataStream& stream, const QMap<int, QVariant>& values)
{
    QList<int> left;
    // The count stands before the entries, so a first pass must find it with the same test that
    // the second pass uses to write.
    quint32 count = 0;
    for (auto entry = values.constBegin(); entry != values.constEnd(); ++entry)
    {
        if (isPreferenceValueType(entry.value()))
            ++count;
        else
            left.append(entry.key());
    }
    stream << count;
    for (auto entry = values.constEnd(); entry != values.constBegin();)
    {
        --entry;
        if (isPreferenceValueType(entry.value()))
            stream << static_cast<qint32>(entry.key()) << entry.value();
    }
    return left;
}

bool readPreferencesBlock(QDataStream& stream, QMap<int, QVariant>& values, QString* why)
{
    values.clear();
    preferences_block::Reader reader(stream);
    if (reader.read(values))
        return true;
    // Drops the entries read before the fault, so the caller never sees half a block.
    values.clear();
    if (why)
        *why = reader.why();
    return false;
}

} // namespace MemAPI
