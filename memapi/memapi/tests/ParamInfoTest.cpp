/*
 * Pins down the bytes that TParamInfoWriter puts into a stream and checks that TParamInfoReader
 * gets the same fields back. The writer's constructor writes one record and write() adds another;
 * the reader's constructor reads one if it is given a stream, and read() fetches the next, so
 * records come back in the order written. Each stream is set to version Qt_4_0, because the
 * encoding of the QVariant in a record depends on it.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include "MemApiTestSupport.h"
#include "memapi/ParamInfo.h"

namespace param_info_test
{

namespace
{

using memapi_testing::RecordingWidget;

// A proxy bound to element 5, channel 2, param 7.
void place(RecordingWidget& proxy)
{
    // The order here is element, param, channel, while a record holds channel, element, param.
    proxy.setMemAPIaddress(5, 7, 2);
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

TEST(ParamInfoWriter, WritesChannelElementParamAndTheIntVariantBigEndian)
{
    RecordingWidget proxy;
    place(proxy);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    // The record takes 14 bytes: three 16-bit numbers, a 32-bit type and a 32-bit value. A later
    // stream version would put a null flag between type and value.
    const TParamInfoWriter writer(proxy, 64, &stream);
    // channel 2, element 5, param 7; then the variant: type 2 (int) and the value 64.
    EXPECT_EQ(bytes, hex("0002"
                         "0005"
                         "0007"
                         "00000002"
                         "00000040"));
    EXPECT_EQ(writer.value, 64);
    EXPECT_EQ(writer.variant, QVariant(64));
}

TEST(ParamInfoWriter, AParamOverrideReplacesTheProxysParam)
{
    RecordingWidget proxy;
    place(proxy);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    TParamInfoWriter(proxy, 1, &stream, 3);
    // -1 stands for "no override", so the second record carries the proxy's own param 7.
    TParamInfoWriter(proxy, 1, &stream, -1);

    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    TParamInfoReader reader(&in);
    EXPECT_EQ(reader.param, 3);
    reader.read(in);
    EXPECT_EQ(reader.param, 7);
}

TEST(ParamInfoWriter, ANullVariantOfARecordBecomesItsIntAndATextStaysText)
{
    TParamInfo info;
    info.element = 1;
    info.channel = 0;
    info.param = 2;
    info.value = 77;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    const TParamInfoWriter fromInt(info, &stream);
    EXPECT_EQ(fromInt.variant, QVariant(77));
    info.variant = QStringLiteral("Piano");
    TParamInfoWriter(info, &stream);

    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    TParamInfoReader reader(&in);
    EXPECT_EQ(reader.value, 77);
    // A text that is no number reads as 0, so the text has to be taken from variant.
    EXPECT_EQ(reader.read(in), 0);
    EXPECT_EQ(reader.variant, QVariant(QStringLiteral("Piano")));
}

TEST(ParamInfoReader, ANegativeValueKeepsItsBitPatternAndRecordsReadBackInOrder)
{
    RecordingWidget proxy;
    place(proxy);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    TParamInfoWriter(proxy, -5, &out);
    proxy.setMemAPIaddress(6, 8, 3);
    TParamInfoWriter(proxy, 1000, &out);

    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    TParamInfoReader reader(&in);
    // -5 is stored as 2^32 - 5, which is 0xFFFFFFFB.
    EXPECT_EQ(static_cast<std::uint32_t>(reader.value), 0xFFFFFFFBu);
    EXPECT_EQ(reader.element, 5);
    EXPECT_EQ(reader.channel, 2);
    EXPECT_EQ(reader.read(in), 1000);
    EXPECT_EQ(reader.element, 6);
    EXPECT_EQ(reader.channel, 3);
    EXPECT_EQ(reader.param, 8);
    // Nothing is left over, so each read consumed exactly one record.
    EXPECT_TRUE(in.atEnd());
}

TEST(ParamInfoReader, ACutShortRecordChangesNothing)
{
    // The last field has two of its four bytes. Element 5 could be read, yet the reader keeps 9:
    // fields are taken over only once the whole record has arrived.
    QByteArray bytes = hex("0002"
                           "0005"
                           "0007"
                           "00000002"
                           "0000");
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    TParamInfoReader reader(nullptr);
    reader.element = 9;
    EXPECT_EQ(reader.read(in), 0);
    EXPECT_EQ(reader.element, 9);
    EXPECT_EQ(reader.param, 0);
    // The answer 0 can also be a real value, so only the stream's status tells a failed read.
    EXPECT_NE(in.status(), QDataStream::Ok);
}

TEST(ParamInfoWriter, WriteAddsTheSameRecordToAnotherStream)
{
    RecordingWidget proxy;
    place(proxy);
    QByteArray first;
    QDataStream a(&first, QIODevice::WriteOnly);
    a.setVersion(QDataStream::Qt_4_0);
    const TParamInfoWriter writer(proxy, QVariant(QStringLiteral("x")), &a);
    EXPECT_EQ(writer.value, 0);
    QByteArray second;
    QDataStream b(&second, QIODevice::WriteOnly);
    b.setVersion(QDataStream::Qt_4_0);
    // The streams match byte for byte only because both use the same version.
    writer.write(b);
    EXPECT_EQ(first, second);
}

} // namespace

} // namespace param_info_test
