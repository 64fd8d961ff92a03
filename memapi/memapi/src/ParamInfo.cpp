/*
 * Builds and reads the stream record of one parameter change: channel, element and param as 16-bit
 * numbers, then the value as a QVariant. The writer takes the address from a proxy or an existing
 * info and writes at once if given a stream. The reader takes the fields back in the same order,
 * so both sides must change together.
 */
#include "memapi/ParamInfo.h"

#include <QDataStream>

#include "memapi/MemProxy.h"

TParamInfoWriter::TParamInfoWriter(TMemProxy& proxy, int value, QDataStream* stream, short paramOverride)
{
    element = proxy.element;
    channel = proxy.channel;
    // Any negative override keeps the proxy's own param; 0 is a real override.
    param = paramOverride < 0 ? proxy.param : paramOverride;
    this->value = value;
    variant = QVariant(value);
    if (stream)
        write(*stream);
}

TParamInfoWriter::TParamInfoWriter(TMemProxy& proxy, const QVariant& value, QDataStream* stream,
                                   short paramOverride)
{
    element = proxy.element;
    channel = proxy.channel;
    param = paramOverride < 0 ? proxy.param : paramOverride;
    variant = value;
    if (stream)
        write(*stream);
}

TParamInfoWriter::TParamInfoWriter(const TParamInfo& info, QDataStream* stream) : TParamInfo(info)
{
    // An info that carries only a number gets its variant here, since write() sends the variant
    // and not the number.
    if (variant.isNull())
        variant = QVariant(value);
    if (stream)
        write(*stream);
}

void TParamInfoWriter::write(QDataStream& stream) const
{
    stream << static_cast<qint16>(channel) << static_cast<qint16>(element) << static_cast<qint16>(param)
           << variant;
}

TParamInfoReader::TParamInfoReader(QDataStream* stream)
{
    if (stream)
        read(*stream);
}

int TParamInfoReader::read(QDataStream& stream)
{
    qint16 newChannel = 0;
    qint16 newElement = 0;
    qint16 newParam = 0;
    QVariant newVariant;
    stream >> newChannel >> newElement >> newParam >> newVariant;
    // A cut-short or damaged record changes nothing; the stream's status tells the caller.
    if (stream.status() != QDataStream::Ok)
        return 0;
    channel = newChannel;
    element = newElement;
    param = newParam;
    variant = newVariant;
    bool converted = false;
    const uint number = variant.toUInt(&converted);
    // A value that does not convert, such as the text "abc", leaves 0 as the number, while the
    // variant keeps the text.
    value = converted ? static_cast<std::int32_t>(number) : 0;
    return value;
}
