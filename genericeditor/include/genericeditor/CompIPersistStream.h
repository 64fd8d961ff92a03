#pragma once

#include <cstdint>

#include "genericeditor/genericeditor_export.h"
#include "platform/com/ComObject.h"
#include "platform/com/StandardInterfaces.h"

class CompIMPInitialise;
class QByteArray;
class QDataStream;
class QIODevice;

// The editor's state in the host project. The component's aggregated persist stream writes and reads it
// through a host stream, framed as
//
//     offset 0   4 bytes   payload length L, unsigned, most significant byte first
//     offset 4   L bytes   a QDataStream of version 7 (big-endian): the preferences block, then the editor
//                          document, written and read by the memory API's stream operations
//
// and nothing after it. L is at most kMaxPayload (the size GetSizeMax reports): a save whose payload would be
// larger fails, and a load refuses a larger L, or one beyond the bytes the stream still holds, before the
// memory API is asked.
//
// Results: 0 success; 0x80000008 for a missing component, user-interface server, memory API, pointer, a
// refused length, a short read or a short write; the stream's or the memory API's own status otherwise.
//
// Threads: Save runs on the caller's thread. Load too once the memory API exists; before that, a Load off the
// GUI thread is carried there (the record holds the stream) and answered 0 at once. The object has no state
// of its own beyond the four common members.
class GENERICEDITOR_EXPORT CompIPersistStream : public IPersistStream, public PlatformCom::TComObjectCore
{
public:
    // The largest payload a state may carry, 16 MiB.
    static constexpr std::uint32_t kMaxPayload = 0x01000000u;
    // The QDataStream version of the payload.
    static constexpr int kStateStreamVersion = 7;

    CompIPersistStream(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory);

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // The component's class id; 0x80000008 for a null pointer or without a component.
    HRESULT GetClassID(GUID* classId) override;
    // 0 while the editor document has unsaved changes, else 0x80000008.
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    // With clearDirty the document is marked clean once the whole state was written.
    HRESULT Save(IStream* stream, bool clearDirty) override;
    // Always kMaxPayload; 0x80000008 for a null pointer.
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    virtual ~CompIPersistStream();

    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    int Init_CompIPersistStream() { return 0; }

    // Reads one framed state from the stream into payload: 0, the stream's failing status, or 0x80000008 for
    // a length field cut short, a length above kMaxPayload or beyond the bytes the stream holds, or a payload
    // that ends early (payload then empty). Any thread.
    static HRESULT readFrame(IStream* stream, QByteArray& payload);
    static void Destroy_CompIPersistStream(CompIPersistStream* object);

private:
    CompIMPInitialise* component() const;
};

// An IStream over a Qt I/O device, for the editor server's save and load of the state: made with count 1,
// Init_ClientIStream, setIODevice with an open device (not owned, must outlive the use), used, released.
//
// Read and Write move raw bytes and answer 0 with the count actually moved (fewer at the device's end or on
// its failure); Seek takes the COM origins 0 start, 1 current, 2 end; CopyTo copies in chunks of at most
// 64 KiB. SetSize, Commit, Revert, LockRegion, UnlockRegion, Stat and Clone answer 0x80000001. Without a data
// stream or device every operation answers 0x80000008.
//
// Threads: one user at a time, like the device under it.
class GENERICEDITOR_EXPORT ClientIStream : public IStream, public PlatformCom::TComObjectCore
{
public:
    ClientIStream(IUnknown* outer, const CFUUIDBytes& factoryId, bool registerWithFactory);

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Read(void* buffer, unsigned int size, unsigned int* read) override;
    HRESULT Write(void const* buffer, unsigned int size, unsigned int* written) override;
    HRESULT Seek(LARGE_INTEGER offset, unsigned int origin, ULARGE_INTEGER* newPosition) override;
    HRESULT SetSize(ULARGE_INTEGER size) override;
    HRESULT CopyTo(IStream* destination, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                   ULARGE_INTEGER* written) override;
    HRESULT Commit(unsigned int flags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, unsigned int lockType) override;
    HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER count, unsigned int lockType) override;
    HRESULT Stat(tagSTATSTG* statistics, unsigned int flags) override;
    HRESULT Clone(IStream** clone) override;
    virtual ~ClientIStream();

    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    // Makes the data stream (no device yet); 0.
    int Init_ClientIStream();
    static void Destroy_ClientIStream(ClientIStream* object);
    void setIODevice(QIODevice& device);

    // The largest chunk CopyTo moves at once.
    static constexpr unsigned int kCopyChunk = 65536;

private:
    QIODevice* device() const;

    QDataStream* m_stream = nullptr; // owned
};
