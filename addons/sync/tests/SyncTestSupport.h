#pragma once
// What the tests of the sync and setup add-on share: a product memory API with nothing behind it that keeps
// a few parameters in a table and logs the calls the dialogs make, preferences in a map, client services
// that answer a main widget, and an editor window of another add-on with actions.

#include <QAction>
#include <QFrame>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "AddOnTestSupport.h"
#include "memapi/AddOnInterface.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"

namespace SyncTestSupport
{

using AddOnTesting::EditorWindow;
using AddOnTesting::FakeClientServices;
using AddOnTesting::flushEvents;
using AddOnTesting::MapPrefs;
using AddOnTesting::shortcutAction;

// One MAPI_mixInit call.
struct MixInit
{
    bool all;
    bool gm;
    bool common;
    std::vector<bool> parts;
    std::vector<bool> audio;
    bool fromTemplate;
    int number;
};

// One MAPI_voiceInitNormal or MAPI_voiceInitDrum call.
struct VoiceInit
{
    bool drum;
    int part;
    bool every;
    bool wave;
    bool common;
    std::vector<bool> flags;
};

// The product memory API of these tests. Parameters live in a table by (element, param, channel); the
// notifier on "FEkVoiceCommon/kType" is bound to element 61 parameter 2 at the channel it is assigned with.
// Calls are logged as the recording memory API logs them, and "stopRecieveNoteOn 1", "setUpdatesEnabled 0",
// "mixInit", "voiceInit".
class DialogMemAPI final : public AddOnTesting::RecordingMemAPI
{
public:
    DialogMemAPI();
    ~DialogMemAPI() override;

    using AddOnTesting::RecordingMemAPI::MAPI_assignServer;
    int MAPI_assignServer(QObject* object, int channel) const override;
    int MAPI_registerObserver(TMemProxyBasic*, unsigned int, TObserverProxy*) override { return 0; }
    int MAPI_unregisterObserver(TMemProxyBasic*, unsigned int) override { return 0; }
    int MAPI_writeMIDI(const void* data, int length) const override;
    IPrefsQuery* MAPI_prefs() const override { return prefs ? prefs : R7QIMemAPI::MAPI_prefs(); }
    int MAPI_getInitializeList(QMap<unsigned int, QString>& list) override;
    int MAPI_mixInit(bool all, bool gm, bool common, bool* parts, bool* audio, bool fromTemplate,
                     int number) override;
    int MAPI_voiceInitNormal(int part, bool every, bool wave, bool common, bool* flags) override;
    int MAPI_voiceInitDrum(int part, bool every, bool wave, bool common, bool* keys) override;
    int MAPI_setUpdatesEnabled(bool on) override;
    int MAPI_stopRecieveNoteOn(bool stop) override;
    VSTHostType::HostType MAPI_getVSTHostType() const override { return hostType; }

    IPrefsQuery* prefs = nullptr;
    VSTHostType::HostType hostType = VSTHostType::kStandaloneHost;
    QMap<unsigned int, QString> templates;
    std::vector<MixInit> mixInits;
    std::vector<VoiceInit> voiceInits;
    mutable std::vector<std::vector<unsigned char>> midi;
};

// Owns a DialogMemAPI and releases it as the memory API is released.
using MemAPIHolder = AddOnTesting::MemAPIHolder<DialogMemAPI>;

} // namespace SyncTestSupport

// Lists of texts in the failure messages.
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '"' << texts.join(QStringLiteral("\", \"")).toStdString() << '"';
}
