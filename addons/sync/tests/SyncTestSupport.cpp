/*
 * Stands in for the memory API behind the initialise dialogs and records what they ask for.
 * Initialise calls store their arguments and, like the two switches for updates and note-ons, add
 * a log entry, so a test can check both values and order. MIDI goes into its own list, and the
 * template list is whatever the test has set.
 */
#include "SyncTestSupport.h"

#include "memapi/MemProxy.h"

namespace SyncTestSupport
{

DialogMemAPI::DialogMemAPI() = default;

DialogMemAPI::~DialogMemAPI() = default;

int DialogMemAPI::MAPI_assignServer(QObject* object, int channel) const
{
    // Only the voice-type notifier is bound here: element 61, parameter 2 at the part it is assigned with.
    auto* proxy = dynamic_cast<TMemProxy*>(object);
    // Other objects stay unbound yet still get 0, so their pieces keep their own state.
    if (!proxy || proxy->namedAddress() != QStringLiteral("FEkVoiceCommon/kType"))
        return 0;
    bindNotifier(object, proxy, 61, 2, static_cast<short>(channel), channel);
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
    log("mixInit");
    // The arrays are copied, so the record outlives the caller's buffers; parts must hold 16 flags
    // and audio 2.
    mixInits.push_back(MixInit{
        all, gm, common, std::vector<bool>(parts, parts + 16), {audio[0], audio[1]}, fromTemplate, number});
    return 0;
}

int DialogMemAPI::MAPI_voiceInitNormal(int part, bool every, bool wave, bool common, bool* flags)
{
    log("voiceInit");
    voiceInits.push_back(VoiceInit{false, part, every, wave, common, std::vector<bool>(flags, flags + 8)});
    return 0;
}

int DialogMemAPI::MAPI_voiceInitDrum(int part, bool every, bool wave, bool common, bool* keys)
{
    log("voiceInit");
    // Reads 73 key flags, against 8 for a normal voice; a shorter array would be read past its
    // end.
    voiceInits.push_back(VoiceInit{true, part, every, wave, common, std::vector<bool>(keys, keys + 73)});
    return 0;
}

int DialogMemAPI::MAPI_setUpdatesEnabled(bool on)
{
    log(std::string("setUpdatesEnabled ") + (on ? "1" : "0"));
    return 0;
}

int DialogMemAPI::MAPI_stopRecieveNoteOn(bool stop)
{
    log(std::string("stopRecieveNoteOn ") + (stop ? "1" : "0"));
    return 0;
}

} // namespace SyncTestSupport
