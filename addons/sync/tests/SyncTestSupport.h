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

#include "memapi/AddOnInterface.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"

namespace SyncTestSupport
{

// Preferences in a map; a number without value answers an invalid QVariant.
class MapPrefs final : public IPrefsQuery
{
public:
    QVariant getProperty(int key) const override { return values.value(key); }
    QUuid getGUID(bool) const override { return {}; }
    int setProperty(int key, const QVariant& value) override
    {
        values[key] = value;
        return 0;
    }
    int getClientInfo(IMPClientInfo**) override { return 0; }
    int writeToStream(QDataStream&) override { return 0; }
    int readFromStream(QDataStream&) override { return 0; }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings&) override { return 0; }
    int setClient(bool) override { return 0; }

    QMap<int, QVariant> values;
};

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
// Calls are logged as "lockMenuBar 1", "cancelCompare", "cancelLibrary", "stopRecieveNoteOn 1",
// "hideInformation", "assignServer", "setUpdatesEnabled 0", "mixInit", "voiceInit".
class DialogMemAPI final : public R7QIMemAPI
{
public:
    DialogMemAPI();
    ~DialogMemAPI() override;

    void set(short element, short param, short channel, int value);
    // Changes a parameter as the instrument would and tells the notifiers bound to it.
    void setFromInstrument(short element, short param, short channel, int value);
    std::vector<std::string> events(const std::string& prefix = {}) const;
    void clearLog() { m_log.clear(); }
    int menuBarLocks() const { return m_locks; }

    int MAPI_getIndParam(short element, short param, short channel, bool flag, int* error) const override;
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override;
    int MAPI_assignServer(QObject* object, int channel) const override;
    int MAPI_assignServer(QObject* root, int channel, int elementOffset, int paramOffset) override;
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
    int MAPI_cancelCompare() override;
    int MAPI_cancelLibrary() override;
    int MAPI_lockMenuBar(bool lock) override;
    int MAPI_stopRecieveNoteOn(bool stop) override;
    int MAPI_hideInformation() override;
    VSTHostType::HostType MAPI_getVSTHostType() const override { return hostType; }

    IPrefsQuery* prefs = nullptr;
    VSTHostType::HostType hostType = VSTHostType::kStandaloneHost;
    QMap<unsigned int, QString> templates;
    std::vector<MixInit> mixInits;
    std::vector<VoiceInit> voiceInits;
    mutable std::vector<std::vector<unsigned char>> midi;

private:
    std::map<std::tuple<short, short, short>, int> m_values;
    mutable std::vector<QPointer<QObject>> m_bound;
    mutable std::vector<std::string> m_log;
    int m_locks = 0;
};

// Owns a DialogMemAPI and releases it as the memory API is released.
struct MemAPIHolder
{
    MemAPIHolder() : api(new DialogMemAPI) {}
    ~MemAPIHolder() { api->Release(); }
    MemAPIHolder(const MemAPIHolder&) = delete;
    MemAPIHolder& operator=(const MemAPIHolder&) = delete;
    DialogMemAPI* operator->() const { return api; }
    DialogMemAPI& operator*() const { return *api; }

    DialogMemAPI* api;
};

// Client services with a main widget (or none, or a failing CS_mainWidget); the rest answers failure.
class FakeClientServices final : public IClientServices
{
public:
    int CS_mainWidget(QWidget** widget) override;
    int CS_modulePath(IUnknown*, QString&) override { return kFail; }
    int CS_iUnk(const QUuid&, IUnknown**) override { return kFail; }
    int CS_isEditorOpened(const QUuid&, int, QWidget**) override { return kFail; }
    int CS_reparent(QWidget*, QWidget*, const QPoint&, bool) override { return kFail; }
    int CS_openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return kFail; }
    int CS_closeEditor(QWidget*) override { return kFail; }
    int CS_reopenDefaultEditors(bool) override { return kFail; }
    int CS_menuObject(const QString&, QMenu**) override { return kFail; }
    int CS_menuObjectFromID(int, QMenu**) override { return kFail; }
    int CS_activeWindow(QWidget**) override { return kFail; }
    int CS_updatePortInformation() override { return kFail; }
    int CS_closeParent() override { return kFail; }
    int CS_showHelp(const QString&) override { return kFail; }
    int CS_saveViaStream(QDataStream&) override { return kFail; }
    int CS_loadViaStream(QDataStream&) override { return kFail; }
    CompIMPInitialise* CS_compInitialize() override { return nullptr; }
    void* CS_queryInterface(const QUuid&) override { return nullptr; }

    static constexpr int kFail = static_cast<int>(0x80000008u);
    QWidget* main = nullptr;
    bool fail = false;
};

// An editor window of another add-on: a widget with the IEditorExtensions face, counting the key presses and
// mouse presses it receives.
class EditorWindow final : public QFrame, public IEditorExtensions
{
public:
    explicit EditorWindow(QWidget* parent) : QFrame(parent) {}
    int ppd_save(QVariant*) override { return 0; }
    int ppd_load(const QVariant*) override { return 0; }
    int EX_postInitialize(IMemAPI*) override { return 0; }
    int EX_execute() override { return 0; }
    int EX_module(IGenericEditorPluginInterface**) override { return 0; }

    int keyPresses = 0;
    int mousePresses = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keyPresses; }
    void mousePressEvent(QMouseEvent*) override { ++mousePresses; }
};

// Runs the posted events, deferred deletes included.
void flushEvents();

} // namespace SyncTestSupport

// Lists of texts in the failure messages.
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '"' << texts.join(QStringLiteral("\", \"")).toStdString() << '"';
}

namespace SyncTestSupport
{
// The dialog's action with that shortcut, null when it has none.
QAction* shortcutAction(QWidget* dialog, const QString& keys);
} // namespace SyncTestSupport
