#include "SyncTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>

#include "memapi/MemProxy.h"

namespace SyncTestSupport
{

DialogMemAPI::DialogMemAPI() : R7QIMemAPI(Bare{}) {}

DialogMemAPI::~DialogMemAPI() = default;

void DialogMemAPI::set(short element, short param, short channel, int value)
{
    m_values[{element, param, channel}] = value;
}

void DialogMemAPI::setFromInstrument(short element, short param, short channel, int value)
{
    set(element, param, channel, value);
    for (const QPointer<QObject>& object : m_bound)
        if (auto* proxy = dynamic_cast<TMemProxy*>(object.data()))
            if (proxy->element == element && proxy->param == param && proxy->channel == channel)
                proxy->process(nullptr, kProxyChanged, 0);
}

std::vector<std::string> DialogMemAPI::events(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& event : m_log)
        if (event.rfind(prefix, 0) == 0)
            found.push_back(event);
    return found;
}

int DialogMemAPI::MAPI_getIndParam(short element, short param, short channel, bool, int* error) const
{
    if (error)
        *error = 0;
    const auto found = m_values.find({element, param, channel});
    return found == m_values.end() ? 0 : found->second;
}

int DialogMemAPI::MAPI_setIndParam(short element, short param, short channel, int value, unsigned int,
                                   EPostAction)
{
    m_log.push_back("set " + std::to_string(element) + "/" + std::to_string(param) + "/" +
                    std::to_string(channel) + "=" + std::to_string(value));
    set(element, param, channel, value);
    return 0;
}

int DialogMemAPI::MAPI_assignServer(QObject* object, int channel) const
{
    // Only the voice-type notifier is bound here: element 61, parameter 2 at the part it is assigned with.
    auto* proxy = dynamic_cast<TMemProxy*>(object);
    if (!proxy || proxy->namedAddress() != QStringLiteral("FEkVoiceCommon/kType"))
        return 0;
    proxy->setMemAPI(const_cast<DialogMemAPI*>(this));
    proxy->element = 61;
    proxy->param = 2;
    proxy->channel = static_cast<short>(channel);
    proxy->setConnected(true);
    proxy->applyConnection(channel);
    m_bound.emplace_back(object);
    ++proxy->silenceCounter();
    proxy->process(nullptr, kProxyChanged, 1);
    --proxy->silenceCounter();
    return 0;
}

int DialogMemAPI::MAPI_assignServer(QObject*, int channel, int elementOffset, int paramOffset)
{
    m_log.push_back("assignServer " + std::to_string(channel) + " " + std::to_string(elementOffset) + " " +
                    std::to_string(paramOffset));
    return 0;
}

int DialogMemAPI::MAPI_writeMIDI(const void* data, int length) const
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    midi.emplace_back(bytes, bytes + length);
    return 0;
}

int DialogMemAPI::MAPI_getInitializeList(QMap<unsigned int, QString>& list)
{
    list = templates;
    return 0;
}

int DialogMemAPI::MAPI_mixInit(bool all, bool gm, bool common, bool* parts, bool* audio, bool fromTemplate,
                               int number)
{
    m_log.push_back("mixInit");
    mixInits.push_back(MixInit{
        all, gm, common, std::vector<bool>(parts, parts + 16), {audio[0], audio[1]}, fromTemplate, number});
    return 0;
}

int DialogMemAPI::MAPI_voiceInitNormal(int part, bool every, bool wave, bool common, bool* flags)
{
    m_log.push_back("voiceInit");
    voiceInits.push_back(VoiceInit{false, part, every, wave, common, std::vector<bool>(flags, flags + 8)});
    return 0;
}

int DialogMemAPI::MAPI_voiceInitDrum(int part, bool every, bool wave, bool common, bool* keys)
{
    m_log.push_back("voiceInit");
    voiceInits.push_back(VoiceInit{true, part, every, wave, common, std::vector<bool>(keys, keys + 73)});
    return 0;
}

int DialogMemAPI::MAPI_setUpdatesEnabled(bool on)
{
    m_log.push_back(std::string("setUpdatesEnabled ") + (on ? "1" : "0"));
    return 0;
}

int DialogMemAPI::MAPI_cancelCompare()
{
    m_log.push_back("cancelCompare");
    return 0;
}

int DialogMemAPI::MAPI_cancelLibrary()
{
    m_log.push_back("cancelLibrary");
    return 0;
}

int DialogMemAPI::MAPI_lockMenuBar(bool lock)
{
    m_log.push_back(std::string("lockMenuBar ") + (lock ? "1" : "0"));
    m_locks += lock ? 1 : -1;
    return 0;
}

int DialogMemAPI::MAPI_stopRecieveNoteOn(bool stop)
{
    m_log.push_back(std::string("stopRecieveNoteOn ") + (stop ? "1" : "0"));
    return 0;
}

int DialogMemAPI::MAPI_hideInformation()
{
    m_log.push_back("hideInformation");
    return 0;
}

int FakeClientServices::CS_mainWidget(QWidget** widget)
{
    if (!widget || fail)
        return kFail;
    *widget = main;
    return 0;
}

void flushEvents()
{
    for (int i = 0; i < 3; ++i)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace SyncTestSupport

namespace SyncTestSupport
{
QAction* shortcutAction(QWidget* dialog, const QString& keys)
{
    for (QAction* action : dialog->actions())
        if (action->shortcut() == QKeySequence(keys))
            return action;
    return nullptr;
}
} // namespace SyncTestSupport
