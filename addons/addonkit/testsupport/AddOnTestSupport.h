#pragma once
// What the tests of the editor's own add-ons share: a product memory API with nothing behind it that keeps
// parameters in a table, binds notifiers and logs the calls an add-on's windows make (each add-on's tests
// derive their own from it), a holder that releases it, preferences in a map, client services that answer a
// main widget, an editor window of another add-on, and the product memory API itself as its factory makes it.

#include <QAction>
#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "memapi/AddOnInterface.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"

class TMemProxy;

namespace AddOnTesting
{

// Preferences in a map; a number without value answers an invalid QVariant. Writing them to the settings
// store is counted.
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
    int setDefaultPreferences(QSettings&) override
    {
        ++settingsWritten;
        return 0;
    }
    int setClient(bool) override { return 0; }

    QMap<int, QVariant> values;
    int settingsWritten = 0;
};

// A product memory API with nothing behind it (R7QIMemAPI's bare form). Parameters live in a table by
// (element, param, channel), 0 where none was set; the modal calls of the windows are logged as
// "lockMenuBar 1", "cancelCompare", "cancelLibrary", "hideInformation", "assignServer <channel> <element
// offset> <param offset>", and parameter writes as "set <element>/<param>/<channel>=<value>".
class RecordingMemAPI : public R7QIMemAPI
{
public:
    RecordingMemAPI();
    ~RecordingMemAPI() override;

    void set(short element, short param, short channel, int value);
    int value(short element, short param, short channel) const;
    // Changes a parameter as the instrument would and tells the notifiers bound to it.
    void setFromInstrument(short element, short param, short channel, int value);
    // The logged calls that start with the prefix, in order.
    std::vector<std::string> events(const std::string& prefix = {}) const;
    void clearLog() { m_log.clear(); }
    // Menu-bar locks taken and not given back.
    int menuBarLocks() const { return m_locks; }

    int MAPI_getIndParam(short element, short param, short channel, bool flag, int* error) const override;
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override;
    using R7QIMemAPI::MAPI_assignServer;
    int MAPI_assignServer(QObject* root, int channel, int elementOffset, int paramOffset) override;
    int MAPI_cancelCompare() override;
    int MAPI_cancelLibrary() override;
    int MAPI_lockMenuBar(bool lock) override;
    int MAPI_hideInformation() override;

protected:
    void log(std::string event) const { m_log.push_back(std::move(event)); }
    // Binds a notifier (the object and its proxy face) as the memory API does: to (element, param, channel),
    // connected at assignedChannel, told the value once with its signal silenced; setFromInstrument reaches
    // it from then on.
    void bindNotifier(QObject* object, TMemProxy* proxy, short element, short param, short channel,
                      int assignedChannel) const;

private:
    std::map<std::tuple<short, short, short>, int> m_values;
    mutable std::vector<QPointer<QObject>> m_bound;
    mutable std::vector<std::string> m_log;
    int m_locks = 0;
};

// Owns a memory API of the tests (made with its one reference) and releases it as the memory API is released.
template <class Api> struct MemAPIHolder
{
    MemAPIHolder() : api(new Api) {}
    ~MemAPIHolder() { api->Release(); }
    MemAPIHolder(const MemAPIHolder&) = delete;
    MemAPIHolder& operator=(const MemAPIHolder&) = delete;
    Api* operator->() const { return api; }
    Api& operator*() const { return *api; }

    Api* api;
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

// The widget's action with that shortcut, null when it has none.
QAction* shortcutAction(QWidget* widget, const QString& keys);

// A new product memory API from its factory (one reference, the caller's), null when the factory makes none.
R7QIMemAPI* makeProductMemAPI();

} // namespace AddOnTesting
