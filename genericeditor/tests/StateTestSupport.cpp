/*
 * Test doubles for the memory API and the host's stream: a test sets payloads and statuses
 * beforehand, then reads back what was asked of them. A live RecordingFactoryScope registers the
 * factory source, and each memory API made through it is left in lastMade, where the test reaches
 * its records. ScriptedStream keeps its bytes in memory, reading from readAt but appending writes
 * at the end.
 */
#include "StateTestSupport.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cstring>

#include "genericeditor/CompIMPInitialise.h"
#include "platform/com/InterfaceIds.h"
#include "utilities/ComHelpers.h"

namespace StateTesting
{

RecordingMemAPI::RecordingMemAPI()
{
    setQself(&document);
}

RecordingMemAPI::~RecordingMemAPI()
{
    // The document member is destroyed before the base class part, so the base is given null
    // first.
    setQself(nullptr);
    // An older object going away must not clear the pointer to a newer one.
    if (RecordingFactoryScope::lastMade == this)
        RecordingFactoryScope::lastMade = nullptr;
}

int RecordingMemAPI::MAPI_saveViaStream(QDataStream& stream)
{
    // Counted before the status check, so refused saves count too, though they write nothing.
    ++saves;
    if (saveStatus != 0)
        return saveStatus;
    stream.writeRawData(payload.constData(), static_cast<int>(payload.size()));
    return 0;
}

int RecordingMemAPI::MAPI_loadViaStream(QDataStream& stream)
{
    // Takes everything left on the device; without a device an empty entry still marks the call.
    loads.append(stream.device() ? stream.device()->readAll() : QByteArray());
    return loadStatus;
}

int RecordingMemAPI::MAPI_totalRecall(void*, bool flag, unsigned int number,
                                      IMPClientProgressHandler* progress, int*)
{
    recalls.append(Recall{flag, number, progress});
    return 0;
}

int RecordingMemAPI::MAPI_cancelRecall()
{
    ++cancels;
    return 0;
}

int RecordingMemAPI::MAPI_recallFeatureSet(unsigned int* a, unsigned short** name, unsigned int* b, bool* c,
                                           unsigned int* d)
{
    // A negative status, the default, leaves every output untouched.
    if (featureSetStatus < 0)
        return featureSetStatus;
    if (name)
        *name = CreateOLEString(QStringLiteral("According to Editor Setting"));
    if (a)
        *a = 0xFFFFFFFFu;
    if (b)
        *b = 0;
    if (c)
        *c = false;
    if (d)
        *d = 0;
    return featureSetStatus;
}

int RecordingMemAPI::MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0,
                                           bool channelMessage)
{
    // The bytes are copied, so the record outlives the caller's buffer.
    portReads.append(
        PortRead{port, QByteArray(static_cast<const char*>(data), length), addF0, channelMessage});
    return 0;
}

RecordingMemAPI* RecordingFactoryScope::lastMade = nullptr;

RecordingFactoryScope::RecordingFactoryScope()
{
    CompIMPInitialise::setMemAPIFactorySource(
        []() -> IUnknown*
        {
            return new GenericEditorTesting::MemAPIFactory(
                []() -> IMemAPI*
                {
                    auto* api = new RecordingMemAPI;
                    lastMade = api;
                    return api;
                });
        });
}

RecordingFactoryScope::~RecordingFactoryScope()
{
    CompIMPInitialise::setMemAPIFactorySource(nullptr);
}

HRESULT ScriptedStream::QueryInterface(CFUUIDBytes iid, void** out)
{
    if (iid == IID_IUnknown || iid == IID_IStream)
    {
        AddRef();
        *out = this;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT ScriptedStream::Read(void* buffer, unsigned int size, unsigned int* read)
{
    // With 10 bytes and readAt 8, a read of 4 gives 2. The inner max stops a readAt past the end
    // from turning into a huge unsigned count.
    const auto count =
        static_cast<unsigned int>(std::min<qsizetype>(size, std::max<qsizetype>(0, bytes.size() - readAt)));
    if (count)
        std::memcpy(buffer, bytes.constData() + readAt, count);
    readAt += static_cast<int>(count);
    if (read)
        *read = count;
    return S_OK;
}

HRESULT ScriptedStream::Write(void const* buffer, unsigned int size, unsigned int* written)
{
    // Taken before push_back, so the first write is 0 and a failAt of -1 matches none.
    const int number = static_cast<int>(writes.size());
    writes.push_back(size);
    unsigned int count = size;
    if (number == failAt)
    {
        if (failStatus != 0)
            return failStatus;
        // A short write still answers S_OK: 5 bytes become 2, visible only through written.
        count = size / 2;
    }
    bytes.append(static_cast<const char*>(buffer), count);
    if (written)
        *written = count;
    return S_OK;
}

QByteArray frame(const QByteArray& payload)
{
    // 300 bytes is 0x0000012C, giving 00 00 01 2C; each cast keeps the low eight bits.
    const auto length = static_cast<quint32>(payload.size());
    QByteArray framed;
    framed.append(static_cast<char>(length >> 24));
    framed.append(static_cast<char>(length >> 16));
    framed.append(static_cast<char>(length >> 8));
    framed.append(static_cast<char>(length));
    return framed + payload;
}

} // namespace StateTesting
