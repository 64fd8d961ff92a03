// The editor's saved state from the host project: the first byte chooses the form, the rest is the input.
// 0: a framed state (length field, then the payload) read by the persist stream's frame reader through the
// editor server's stream over a buffer, its payload then read as the preferences block. 1: a bare
// preferences block. A block that reads is written out again and must read back the same.
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "genericeditor/CompIPersistStream.h"
#include "genericeditor/EditorPrefs.h"
#include "platform/com/InterfaceIds.h"

namespace GenericEditorStateFuzz
{

constexpr int kStreamVersion = 7;

QByteArray preferencesBlock(const QMap<int, QVariant>& values)
{
    EditorIPrefsQuery prefs(nullptr);
    for (auto it = values.begin(); it != values.end(); ++it)
        prefs.setProperty(it.key(), it.value());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    (void)prefs.writeToStream(out);
    return bytes;
}

QByteArray framed(const QByteArray& payload)
{
    const auto length = static_cast<std::uint32_t>(payload.size());
    QByteArray bytes;
    bytes.append(static_cast<char>(length >> 24));
    bytes.append(static_cast<char>(length >> 16));
    bytes.append(static_cast<char>(length >> 8));
    bytes.append(static_cast<char>(length));
    return bytes + payload;
}

TarnlowFuzz::Bytes withForm(unsigned char form, const QByteArray& bytes)
{
    TarnlowFuzz::Bytes input{form};
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

TarnlowFuzz::Seeds seeds()
{
    const QByteArray block =
        preferencesBlock({{0, 3},
                          {10, 0},
                          {522, QStringLiteral("{00000000-0000-0000-0000-000000000000}")},
                          {537, QStringLiteral("/home/user/Tarnlow")}});
    const QByteArray empty = preferencesBlock({});
    return {{"frame", withForm(0, framed(block + QByteArray("editor document")))},
            {"empty_frame", withForm(0, framed(QByteArray()))},
            {"frame_of_empty_block", withForm(0, framed(empty))},
            {"block", withForm(1, block)}};
}

// Reads a preferences block; when it reads, its written form must read back to the same values.
void readPreferences(const QByteArray& payload)
{
    EditorIPrefsQuery prefs(nullptr);
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    if (prefs.readFromStream(in) != 0)
        return;
    QByteArray again;
    {
        QDataStream out(&again, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        (void)prefs.writeToStream(out);
    }
    EditorIPrefsQuery copy(nullptr);
    QDataStream back(again);
    back.setVersion(kStreamVersion);
    if (copy.readFromStream(back) != 0)
        std::abort();
    QByteArray third;
    QDataStream out(&third, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    (void)copy.writeToStream(out);
    if (third != again)
        std::abort();
}

} // namespace GenericEditorStateFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnlowFuzz::quietServices();
    TarnlowFuzz::writeSeedsIfAsked(GenericEditorStateFuzz::seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] % 2 == 1)
    {
        GenericEditorStateFuzz::readPreferences(bytes);
        return 0;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto* stream = new ClientIStream(nullptr, IID_IUnknown, false);
    stream->Init_ClientIStream();
    stream->setIODevice(buffer);
    QByteArray payload;
    if (CompIPersistStream::readFrame(stream, payload) == S_OK)
    {
        // A frame that reads holds exactly its length's bytes, never more than a state may carry.
        if (static_cast<std::uint64_t>(payload.size()) > CompIPersistStream::kMaxPayload ||
            payload != bytes.mid(4, payload.size()))
            std::abort();
        GenericEditorStateFuzz::readPreferences(payload);
    }
    stream->Release();
    return 0;
}
