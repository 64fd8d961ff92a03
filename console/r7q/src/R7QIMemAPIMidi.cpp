// MIDI in and out of the product memory API: the two port proxies the component lends it, every message the
// editor sends, and every message that arrives from the instrument's ports on its way to the receive workers.
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cstring>
#include <memory>
#include <vector>

#include "memapi/HostInterfaces.h"
#include "r7q/DeviceLinkFactory.h"
#include "r7q/EditorMidi.h"
#include "r7q/R7QIMemAPI.h"

namespace R7QMidi
{

// The proxy indexes: channel messages and notes, and the instrument's editor port that carries SysEx.
constexpr int kBaseProxy = 0;
constexpr int kDeviceProxy = 1;

// Whether a message of the editor's own asks the instrument to change (or tell) its mode: a parameter change,
// a parameter request or a parameter change request at either mode address, of this model id or its
// alternative.
bool isModeMessage(int length, const unsigned char* bytes)
{
    using namespace R7QEditorMidi;
    CParameterChange change;
    CParameterRequest request;
    CParameterChangeRequest changeRequest;
    MessageSuperClass* forms[] = {&change, &request, &changeRequest};
    for (MessageSuperClass* form : forms)
    {
        form->initialize();
        for (const Address& address : {kModeChangeAdrs, kModeWithoutChangeAdrs})
        {
            form->setAddress(address);
            if (form->compareAddress(length, bytes))
                return true;
        }
    }
    return false;
}

// A bulk dump of the store to flash: the one message that may leave while the memory API closes down.
bool isStoreToFlash(int length, const unsigned char* bytes)
{
    using namespace R7QEditorMidi;
    if (!CBulkDump::isBulkDump(length, bytes))
        return false;
    CBulkDump dump;
    dump.initialize();
    return dump.getAddress(length, bytes) == kStoreToFlashAdrs;
}

} // namespace R7QMidi

int R7QIMemAPI::MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index, IClientServices* cs)
{
    // A memory API that associates ports is built whole (whoever made it).
    startActiveSense();
    MemAPI::ApiLock lock(apiMutex());
    IClientServices* services = cs ? cs : MAPI_cs();
    switch (index)
    {
    case R7QMidi::kBaseProxy:
        (void)ModelServiceIMemAPI::MAPI_associate(proxy, prefs, 0, services);
        if (proxy)
            proxy->setReceiveChannelMessages(true);
        return kSuccess;
    case R7QMidi::kDeviceProxy:
        m_deviceProxy = proxy;
        // The base keeps proxy 0, the preferences and the services together: proxy 0 stays as it is.
        (void)ModelServiceIMemAPI::MAPI_associate(ModelServiceIMemAPI::MAPI_ioProxy(0), prefs, 0, services);
        if (proxy)
            proxy->setReceiveChannelMessages(false);
        return kSuccess;
    default:
        if (cs)
            (void)ModelServiceIMemAPI::MAPI_associate(ModelServiceIMemAPI::MAPI_ioProxy(0), MAPI_prefs(), 0,
                                                      cs);
        return kBadIndex;
    }
}

TMIDIProxyInOut* R7QIMemAPI::MAPI_ioProxy(int index) const
{
    switch (index)
    {
    case R7QMidi::kBaseProxy:
        return ModelServiceIMemAPI::MAPI_ioProxy(0);
    case R7QMidi::kDeviceProxy:
        return m_deviceProxy;
    default:
        return nullptr;
    }
}

int R7QIMemAPI::MAPI_proxiesNeeded() const
{
    return 2;
}

int R7QIMemAPI::MAPI_writeMIDI(const void* data, int length) const
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || length <= 0)
        return kFailure;
    if (MAPI_closingDown(false) == kSuccess && !R7QMidi::isStoreToFlash(length, bytes))
        return kFailure;
    if (m_stopSendMidi.load())
        return 1;

    // The port proxies only queue the message for their transport's writer, which keeps their order and
    // paces long messages on the wire: the write never waits for the wire, so it runs under the API mutex,
    // which orders the writes of every thread (and the edit road holds already).
    {
        MemAPI::ApiLock lock(apiMutex());
        if (bytes[0] == 0xF0)
        {
            if (m_receive && m_deviceLink && R7QMidi::isModeMessage(length, bytes))
                m_deviceLink->modeChangeCountInc(m_receive);
            TMIDIProxyInOut* proxy = m_deviceProxy.load();
            return proxy && proxy->write(length, bytes) ? kSuccess : kFailure;
        }
        if (MAPI_getVSTHostType() != VSTHostType::kDAWHost)
        {
            TMIDIProxyInOut* proxy = ModelServiceIMemAPI::MAPI_ioProxy(0);
            return proxy && proxy->write(length, bytes) ? kSuccess : kFailure;
        }
    }
    // The plug-in's notes go to its own lock-free queue for the host's MIDI output, through a use of the
    // connection that keeps the server until the call returns, without the API mutex.
    VstConnectionLink::Use connection = m_vstConnection.use();
    if (!connection)
        return kFailure;
    connection->writeMidi(bytes, length);
    return kSuccess;
}

int R7QIMemAPI::MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0, bool channelMessage)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (MAPI_closingDown(false) == kSuccess || !bytes || length <= 0)
        return kFailure;
    // The transport's threads come here: no lock of the memory API is taken, the workers copy what they get.
    if (port == R7QMidi::kBaseProxy && channelMessage)
    {
        if (length < 3 || bytes[0] < 0x80 || bytes[0] > 0x9F || !m_receiveThread || !m_deviceLink)
            return kFailure;
        m_deviceLink->enqueue(m_receiveThread, bytes, 3);
        return kSuccess;
    }
    if (port != R7QMidi::kDeviceProxy || channelMessage || !m_receive || !m_receiveThread ||
        !m_preReceiveThread || !m_deviceLink)
        return kFailure;
    std::vector<unsigned char> withF0;
    if (addF0)
    {
        withF0.resize(static_cast<std::size_t>(length) + 1);
        withF0[0] = 0xF0;
        std::memcpy(withF0.data() + 1, bytes, static_cast<std::size_t>(length));
        bytes = withF0.data();
        ++length;
    }
    m_deviceLink->enqueue(m_preReceiveThread, bytes, length);
    m_deviceLink->enqueue(m_receiveThread, bytes, length);
    return kSuccess;
}
