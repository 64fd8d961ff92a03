/*
 * Saves and restores an editor's state over COM streams, and presents a Qt device as such a
 * stream. The persist object reaches the editor through the component that aggregates it, and lets
 * that component's memory API handle the stream directly if it can. Otherwise state travels as a
 * frame: a four-byte big-endian length, then a QDataStream payload. Saving and loading must agree
 * on that layout, the stream version and the kMaxPayload limit. The device wrapper needs
 * Init_ClientIStream, then setIODevice, before it can move data.
 */
#include "genericeditor/CompIPersistStream.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/Marshaller.h"
#include "jstd/JDebug.h"
#include "memapi/IMemAPI.h"
#include "platform/com/InterfaceIds.h"
#include "utilities/Helpers.h"

namespace GenericEditorPersist
{

// The data stream version of the state's payload (the Qt 4.0 format).
constexpr int kStateStreamVersion = CompIPersistStream::kStateStreamVersion;

// The bytes left between the stream's position and its end, or -1 when the stream cannot tell (it cannot
// seek). The position is put back.
std::int64_t bytesLeft(IStream* stream)
{
    ULARGE_INTEGER here{};
    ULARGE_INTEGER end{};
    if (stream->Seek(LARGE_INTEGER{0}, 1, &here) != S_OK)
        return -1;
    const bool atEnd = stream->Seek(LARGE_INTEGER{0}, 2, &end) == S_OK;
    // The way back is tried even when the seek to the end failed, so a partly seekable stream is
    // not left displaced. With the position at 4 and the end at 304, the answer is 300.
    if (stream->Seek(LARGE_INTEGER{static_cast<std::int64_t>(here.QuadPart)}, 0, nullptr) != S_OK || !atEnd ||
        end.QuadPart < here.QuadPart)
        return -1;
    return static_cast<std::int64_t>(end.QuadPart - here.QuadPart);
}

// Writes all the bytes or fails: a write that answers 0 but moves fewer bytes is a failure too.
HRESULT writeAll(IStream* stream, const char* bytes, unsigned int size)
{
    // Starts at zero so that a stream answering S_OK without filling in the count is taken as a
    // short write.
    unsigned int written = 0;
    const HRESULT status = stream->Write(bytes, size, &written);
    if (status != S_OK)
        return status;
    return written == size ? S_OK : E_FAIL;
}

} // namespace GenericEditorPersist

// --- CompIPersistStream ----------------------------------------------------------------------------------

CompIPersistStream::CompIPersistStream(IUnknown* outer, const CFUUIDBytes& factoryId,
                                       bool registerWithFactory)
    : TComObjectCore(outer, &CompIPersistStream::NonDelegatingQueryInterface, factoryId, registerWithFactory)
{
    Init_CompIPersistStream();
}

CompIPersistStream::~CompIPersistStream() = default;

HRESULT CompIPersistStream::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IPersistStream});
}

HRESULT CompIPersistStream::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG CompIPersistStream::AddRef()
{
    return addRef();
}

ULONG CompIPersistStream::Release()
{
    // The lambda deletes through the concrete class, which the shared base does not know.
    return release([this] { delete this; });
}

// Deletes at once, without consulting the reference count.
void CompIPersistStream::Destroy_CompIPersistStream(CompIPersistStream* object)
{
    delete object;
}

CompIMPInitialise* CompIPersistStream::component() const
{
    // Null both when the object stands alone and when its outer object is of another class;
    // callers must test for it.
    return outer ? dynamic_cast<CompIMPInitialise*>(outer) : nullptr;
}

HRESULT CompIPersistStream::GetClassID(GUID* classId)
{
    // The id reported is that of the aggregating component, not of this helper object, so there is
    // no answer without one.
    if (!classId || !component())
        return E_FAIL;
    *classId = PlatformCom::guidFromBytes(CompIMPInitialise::guid);
    return S_OK;
}

HRESULT CompIPersistStream::IsDirty()
{
    CompIMPInitialise* owner = component();
    return owner && owner->documentDirty() ? S_OK : E_FAIL;
}

HRESULT CompIPersistStream::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size)
        return E_FAIL;
    size->QuadPart = kMaxPayload;
    return S_OK;
}

HRESULT CompIPersistStream::Save(IStream* stream, bool clearDirty)
{
    CompIMPInitialise* owner = component();
    if (!owner || !stream || !owner->ui())
        return E_FAIL;
    IMemAPI* api = owner->memApi();
    if (!api)
        return E_FAIL;
    // Any answer but kNotImplemented is final, success or failure, and goes back unchanged; only
    // kNotImplemented leads on to the framed format.
    if (const int direct = api->MAPI_saveIStream(stream); direct != IMemAPI::kNotImplemented)
        return direct;

    // The payload is gathered in memory first because its length has to precede it, and so that a
    // failing API leaves nothing written to the host's stream by the framed path.
    QByteArray payload;
    {
        QDataStream data(&payload, QIODevice::WriteOnly);
        data.setVersion(GenericEditorPersist::kStateStreamVersion);
        if (const int saved = api->MAPI_saveViaStream(data); saved != 0)
            return saved;
    }
    // Compared in 64 bits, before the narrowing to 32 bits below could drop high bits and let an
    // oversized state pass.
    if (static_cast<std::uint64_t>(payload.size()) > kMaxPayload)
    {
        // A state that no load would take back is not handed to the host.
        JSTD::JDebug::dumpError(
            "!!! editor state of %lld bytes not saved: more than the %u a state may hold\n",
            static_cast<long long>(payload.size()), kMaxPayload);
        return E_FAIL;
    }
    const auto length = static_cast<std::uint32_t>(payload.size());
    // Most significant byte first, whatever the machine's byte order: a length of 300 is written
    // as 0, 0, 1, 44. readFrame rebuilds it in the same order.
    const char field[4] = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                           static_cast<char>(length >> 8), static_cast<char>(length)};
    if (const HRESULT status = GenericEditorPersist::writeAll(stream, field, 4); status != S_OK)
        return status;
    if (const HRESULT status = GenericEditorPersist::writeAll(stream, payload.constData(), length);
        status != S_OK)
        return status;
    // Only a state that reached the host in full makes the document clean.
    if (clearDirty)
        owner->setDocumentDirty(false);
    return S_OK;
}

HRESULT CompIPersistStream::Load(IStream* stream)
{
    CompIMPInitialise* owner = component();
    if (!owner || !owner->ui())
        return E_FAIL;
    IMemAPI* api = owner->memApi();
    if (!api)
    {
        if (NS_Utilities::mainThreadRunning() || !stream)
            return E_FAIL;
        // The memory API is made on the GUI thread's way; the load runs there once it exists.
        auto* record = new IPersistStream_Load_params(static_cast<IPersistStream*>(this), stream);
        (void)record->post(&IPersistStream_Load_params::marshall);
        // S_OK here means only that the load was handed on; its eventual result does not reach
        // this caller.
        return S_OK;
    }
    if (const int direct = api->MAPI_loadIStream(stream); direct != IMemAPI::kNotImplemented)
        return direct;
    QByteArray payload;
    // The API sees the payload only after the whole frame has arrived, so a cut-off state is never
    // half applied by this path.
    if (const HRESULT status = readFrame(stream, payload); status != S_OK)
        return status;
    QDataStream data(payload);
    data.setVersion(GenericEditorPersist::kStateStreamVersion);
    return api->MAPI_loadViaStream(data);
}

HRESULT CompIPersistStream::readFrame(IStream* stream, QByteArray& payload)
{
    // Emptied first and filled only at the end, so every failure leaves the caller with an empty
    // payload.
    payload.clear();
    if (!stream)
        return E_FAIL;
    unsigned char field[4] = {};
    unsigned int got = 0;
    if (const HRESULT status = stream->Read(field, 4, &got); status != S_OK)
        return status;
    if (got != 4)
        return E_FAIL;
    // The casts come before the shifts because a byte would otherwise be promoted to signed int,
    // where a top byte of 128 or more does not fit after moving 24 bits. Bytes 0, 0, 1, 44 give
    // 256 + 44 = 300.
    const std::uint32_t length = static_cast<std::uint32_t>(field[0]) << 24 |
                                 static_cast<std::uint32_t>(field[1]) << 16 |
                                 static_cast<std::uint32_t>(field[2]) << 8 | field[3];
    // Measured after the length field has been read, so it counts payload bytes only.
    const std::int64_t left = GenericEditorPersist::bytesLeft(stream);
    // Checked before allocating, so a damaged length cannot demand a huge buffer. A length of 300
    // with 120 bytes left is refused; when left is -1 only the upper limit applies, and the count
    // check after the read catches a short stream.
    if (length > kMaxPayload || (left >= 0 && length > left))
    {
        JSTD::JDebug::dumpError("!!! saved editor state refused: its length field says %u bytes, the state "
                                "holds %lld and may hold at most %u\n",
                                length, static_cast<long long>(left), kMaxPayload);
        return E_FAIL;
    }
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    if (length > 0)
    {
        // Still holds 4 from the length field, so it is reset before being used again.
        got = 0;
        if (const HRESULT status = stream->Read(bytes.data(), length, &got); status != S_OK)
            return status;
        if (got != length)
        {
            JSTD::JDebug::dumpError("!!! saved editor state refused: it ends after %u of its %u bytes\n", got,
                                    length);
            return E_FAIL;
        }
    }
    payload = std::move(bytes);
    return S_OK;
}

// --- ClientIStream ---------------------------------------------------------------------------------------

ClientIStream::ClientIStream(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory)
    : TComObjectCore(outer, &ClientIStream::NonDelegatingQueryInterface, factoryId, registerWithFactory)
{
}

ClientIStream::~ClientIStream()
{
    // Frees the data stream only. A device given through setIODevice stays its owner's property
    // and must outlive its use here.
    delete m_stream;
}

HRESULT ClientIStream::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    return answerInterface(self, iid, out, {IID_IStream});
}

HRESULT ClientIStream::QueryInterface(CFUUIDBytes iid, void** out)
{
    return queryInterface(this, iid, out);
}

ULONG ClientIStream::AddRef()
{
    return addRef();
}

ULONG ClientIStream::Release()
{
    return release([this] { delete this; });
}

// Calling it again keeps the existing data stream and its device.
int ClientIStream::Init_ClientIStream()
{
    if (!m_stream)
        m_stream = new QDataStream;
    return 0;
}

void ClientIStream::Destroy_ClientIStream(ClientIStream* object)
{
    delete object;
}

// Has no effect before Init_ClientIStream, as there is no data stream to hold the device.
void ClientIStream::setIODevice(QIODevice& device)
{
    if (m_stream)
        m_stream->setDevice(&device);
}

QIODevice* ClientIStream::device() const
{
    // Null for a missing data stream as well as a missing device, so one test in the methods below
    // covers both.
    return m_stream ? m_stream->device() : nullptr;
}

HRESULT ClientIStream::Read(void* buffer, unsigned int size, unsigned int* read)
{
    if (!device())
        return E_FAIL;
    // The raw calls take a signed int, so a request for 3,000,000,000 bytes is cut to
    // 2,147,483,647 and the caller must ask again for the rest.
    const int wanted = static_cast<int>(std::min<unsigned int>(size, std::numeric_limits<int>::max()));
    const int got = buffer || wanted == 0 ? m_stream->readRawData(static_cast<char*>(buffer), wanted) : 0;
    // A device error, reported as a negative count, becomes 0 bytes while the result stays S_OK;
    // callers have to check the count, as readFrame does.
    if (read)
        *read = got > 0 ? static_cast<unsigned int>(got) : 0;
    return S_OK;
}

HRESULT ClientIStream::Write(void const* buffer, unsigned int size, unsigned int* written)
{
    if (!device())
        return E_FAIL;
    const int wanted = static_cast<int>(std::min<unsigned int>(size, std::numeric_limits<int>::max()));
    const int put =
        buffer || wanted == 0 ? m_stream->writeRawData(static_cast<const char*>(buffer), wanted) : 0;
    // As in Read, failure shows in the count and not in the result, which is why writeAll compares
    // the two sizes.
    if (written)
        *written = put > 0 ? static_cast<unsigned int>(put) : 0;
    return S_OK;
}

HRESULT ClientIStream::Seek(LARGE_INTEGER offset, unsigned int origin, ULARGE_INTEGER* newPosition)
{
    QIODevice* io = device();
    if (!io)
        return E_FAIL;
    HRESULT result = E_FAIL;
    if (origin <= 2)
    {
        // Origins 0, 1 and 2 count from the start, the current position and the end. On a 100-byte
        // device, origin 2 with offset -30 gives 70, while -120 gives -20 and is refused.
        const std::int64_t base = origin == 0 ? 0 : origin == 1 ? io->pos() : io->size();
        const std::int64_t target = base + offset.QuadPart;
        // A position before the start is refused here rather than handed to the device.
        if (target >= 0 && io->seek(target))
            result = S_OK;
    }
    // Filled in after a refused seek too, with the position the device really has.
    if (newPosition)
        newPosition->QuadPart = static_cast<std::uint64_t>(io->pos());
    return result;
}

HRESULT ClientIStream::CopyTo(IStream* destination, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                              ULARGE_INTEGER* written)
{
    if (!destination)
        return STG_E_INVALIDPOINTER;
    if (!device())
        return E_FAIL;
    // Cleared up front because the loop adds to these totals, and so that an early return still
    // leaves valid counts.
    if (read)
        read->QuadPart = 0;
    if (written)
        written->QuadPart = 0;
    if (count.QuadPart == 0)
        return S_OK;
    // A small copy gets a small buffer; the zero count was answered above, so the buffer is not
    // empty.
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count.QuadPart, kCopyChunk)));
    std::uint64_t remaining = count.QuadPart;
    while (remaining > 0)
    {
        const auto chunk = static_cast<int>(std::min<std::uint64_t>(remaining, buffer.size()));
        const int got = m_stream->readRawData(buffer.data(), chunk);
        // The end of the data and a read error both stop the copy with S_OK, so the caller learns
        // of a short copy by comparing the read total with the count asked for.
        if (got <= 0)
            break;
        unsigned int put = 0;
        const HRESULT status = destination->Write(buffer.data(), static_cast<unsigned int>(got), &put);
        // Totals are updated before the status is tested, so they include the chunk whose write
        // failed.
        if (read)
            read->QuadPart += static_cast<std::uint64_t>(got);
        if (written)
            written->QuadPart += put;
        if (status != S_OK)
            return status;
        remaining -= static_cast<std::uint64_t>(got);
    }
    return S_OK;
}

// From here on, the operations are refused without touching the device or the arguments.
HRESULT ClientIStream::SetSize(ULARGE_INTEGER)
{
    return E_NOTIMPL;
}

HRESULT ClientIStream::Commit(unsigned int)
{
    return E_NOTIMPL;
}

HRESULT ClientIStream::Revert()
{
    return E_NOTIMPL;
}

HRESULT ClientIStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, unsigned int)
{
    return E_NOTIMPL;
}

HRESULT ClientIStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, unsigned int)
{
    return E_NOTIMPL;
}

HRESULT ClientIStream::Stat(tagSTATSTG*, unsigned int)
{
    return E_NOTIMPL;
}

HRESULT ClientIStream::Clone(IStream**)
{
    return E_NOTIMPL;
}
