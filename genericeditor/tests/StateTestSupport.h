#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <vector>

#include "GenericEditorTestSupport.h"
#include "platform/com/ComTypes.h"
#include "platform/com/StandardInterfaces.h"
#include "utilities/DocuSaveLoad.h"

// Seams of the state and host-service tests: a memory API that records what the component's sub-objects ask
// of it, a factory scope that makes it, and host streams that fail on demand.
namespace StateTesting
{

// The memory API's document: only its dirty flag matters here.
class Document : public QObject, public NS_Utilities::TDocuSaveLoad
{
public:
    QString DSL_moduleName() const override { return QStringLiteral("test"); }
    int DSL_newSession() override { return 0; }
    int DSL_saveViaStream(QDataStream&, int) override { return 0; }
    int DSL_loadViaStream(QDataStream&, int) override { return 0; }
    void DSL_eraseCurrentDocument(int) override {}
    void DSL_updateDocumentStatus(QString&) override {}
    const char* DSL_hostAppName() const override { return "test"; }
};

// One MAPI_totalRecall call.
struct Recall
{
    bool flag;
    unsigned int number;
    IMPClientProgressHandler* progress;
};

// One MAPI_readMIDIFromPort call.
struct PortRead
{
    int port;
    QByteArray data;
    bool addF0;
    bool channelMessage;
};

// The tests' memory API with a document and recorded state, recall and MIDI operations. Its stream save
// writes payload as raw bytes (or answers saveStatus); its stream load keeps the bytes it was given and
// answers loadStatus.
class RecordingMemAPI : public GenericEditorTesting::FakeMemAPI
{
public:
    RecordingMemAPI();
    ~RecordingMemAPI() override;

    int MAPI_saveViaStream(QDataStream& stream) override;
    int MAPI_loadViaStream(QDataStream& stream) override;
    int MAPI_saveIStream(IStream*) override { return directStatus; }
    int MAPI_loadIStream(IStream*) override { return directStatus; }
    int MAPI_totalRecall(void* parent, bool flag, unsigned int number, IMPClientProgressHandler* progress,
                         int* error) override;
    int MAPI_cancelRecall() override;
    int MAPI_recallFeatureSet(unsigned int* a, unsigned short** name, unsigned int* b, bool* c,
                              unsigned int* d) override;
    int MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0,
                              bool channelMessage) override;

    Document document;
    QByteArray payload;
    int saveStatus = 0;
    int loadStatus = 0;
    int directStatus = static_cast<int>(0x80000001u);
    int saves = 0;
    QList<QByteArray> loads;
    QList<Recall> recalls;
    int cancels = 0;
    int featureSetStatus = static_cast<int>(0x80000001u);
    QList<PortRead> portReads;
};

// Makes RecordingMemAPI objects for the components made while it lives; the last one in lastMade.
class RecordingFactoryScope
{
public:
    RecordingFactoryScope();
    ~RecordingFactoryScope();
    static RecordingMemAPI* lastMade;
};

// A host stream over a byte array that records each write's size and can fail: the write numbered failAt
// (from 0) answers failStatus, or, when failStatus is 0, moves only half its bytes.
class ScriptedStream final : public IStream
{
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override;
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override { return --m_count; }
    HRESULT Read(void* buffer, unsigned int size, unsigned int* read) override;
    HRESULT Write(void const* buffer, unsigned int size, unsigned int* written) override;
    HRESULT Seek(LARGE_INTEGER, unsigned int, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(unsigned int) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, unsigned int) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, unsigned int) override { return E_NOTIMPL; }
    HRESULT Stat(tagSTATSTG*, unsigned int) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }
    virtual ~ScriptedStream() = default;

    QByteArray bytes;
    int readAt = 0;
    std::vector<unsigned int> writes;
    int failAt = -1;
    HRESULT failStatus = 0;

private:
    int m_count = 1;
};

// The framed state of a payload: its length, most significant byte first, then the bytes.
QByteArray frame(const QByteArray& payload);

} // namespace StateTesting
