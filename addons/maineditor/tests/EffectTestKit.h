#pragma once
// What the effect pages' tests share: the component host's client services as the effect panels use them,
// with fixture effect add-ons under the real class ids (each makes a plain widget of the size the test gives
// and records where it was embedded and how it was bound), the offline memory API with parameter names
// the test chooses, and the fixture of an effect panel's tests.

#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "PagesTestSupport.h"
#include "memapi/HostInterfaces.h"
#include "platform/appserver/AppServer.h"

class CAppServer;

namespace EffectTestKit
{

// The editor a fixture add-on makes: a plain widget of its entry's size.
class FixtureEditor : public QWidget
{
public:
    FixtureEditor(const QUuid& classId, int subId, QSize size);
    QUuid classId;
    int subId;
};

// The client services of a component with fixture effect add-ons loaded. An installed add-on answers its
// editor entries (sub-ids) with a new editor of the entry's size; an entry that allows one editor only hands
// back the one already open. The main widget, when the test sets one, must be visible for any editor to
// open, as with the real host.
class FixtureEffectHost : public IClientServices
{
public:
    struct AddOn
    {
        QUuid classId;
        QList<int> subIds;
        QSize size;
        bool singleEditor = true;
    };
    struct Open
    {
        QUuid classId;
        int subId;
    };
    struct Reparent
    {
        QWidget* widget;
        QWidget* parent;
        QPoint position;
        bool show;
    };

    // The process's host, handed to every memory API the tests make (the memory API keeps the last one
    // given, so it outlives them all); reset() clears it for a new test.
    static FixtureEffectHost& instance();
    void reset();
    // Installs an add-on (its entries all of one size).
    void install(const QUuid& classId, QList<int> subIds, QSize size, bool singleEditor = true);
    // Gives the memory API this host as its client services (its MIDI ports and preferences stay).
    void attach(IMemAPI* api);

    int CS_openEditor(const QUuid& classId, int subId, QWidget** widget, const QRect* rect,
                      bool embed) override;
    int CS_reparent(QWidget* widget, QWidget* parent, const QPoint& position, bool show) override;
    int CS_mainWidget(QWidget** widget) override;
    int CS_modulePath(IUnknown*, QString&) override { return kFailed; }
    int CS_iUnk(const QUuid&, IUnknown**) override { return kFailed; }
    int CS_isEditorOpened(const QUuid&, int, QWidget**) override { return kFailed; }
    int CS_closeEditor(QWidget*) override { return kFailed; }
    int CS_reopenDefaultEditors(bool) override { return kFailed; }
    int CS_menuObject(const QString&, QMenu**) override { return kFailed; }
    int CS_menuObjectFromID(int, QMenu**) override { return kFailed; }
    int CS_activeWindow(QWidget**) override { return kFailed; }
    int CS_updatePortInformation() override { return kFailed; }
    int CS_closeParent() override { return kFailed; }
    int CS_showHelp(const QString&) override { return kFailed; }
    int CS_saveViaStream(QDataStream&) override { return kFailed; }
    int CS_loadViaStream(QDataStream&) override { return kFailed; }
    CompIMPInitialise* CS_compInitialize() override { return nullptr; }
    void* CS_queryInterface(const QUuid&) override { return nullptr; }

    static constexpr int kFailed = static_cast<int>(0x80000008u);
    std::vector<AddOn> addOns;
    std::vector<Open> opens;
    std::vector<Reparent> reparents;
    QList<QPointer<QWidget>> made;
    QPointer<QWidget> mainWidget;
    bool useMainWidget = false;

private:
    QMap<std::pair<QString, int>, QPointer<QWidget>> m_single;
};

// The offline memory API with names the test chooses: a parameter listed in lacking is one the current type
// does not use (its flag false); one listed in names gets that name (flag true).
class NamesMemAPI : public PagesTestSupport::SpyMemAPI
{
public:
    int MAPI_getParamName(short element, short param, short channel, QString& name,
                          bool* flag) const override;
    QSet<std::pair<int, int>> lacking;
    QMap<std::pair<int, int>, QString> chosen;
};

// A NamesMemAPI made per test with the fixture host attached, released at the end.
struct Offline
{
    Offline();
    ~Offline();
    CAppServer* server;
    NamesMemAPI* api;
};

// The fixture of an effect panel's tests: a Panel made first, then the application server held and an Api
// (a spy memory API of the test's kind) made and attached to the fixture host. At the end the panel goes
// first, then the host is emptied, the memory API released, the events run and the server let go.
template <class Api, class Panel> class EffectPanelTest : public ::testing::Test
{
protected:
    EffectPanelTest()
    {
        server = CAppServer::Instance();
        api = new Api;
        FixtureEffectHost::instance().reset();
        FixtureEffectHost::instance().attach(api);
    }
    ~EffectPanelTest() override
    {
        panel.reset();
        FixtureEffectHost::instance().reset();
        api->Release();
        PagesTestSupport::settle();
        if (server)
            server->release();
    }
    static FixtureEffectHost& host() { return FixtureEffectHost::instance(); }

    CAppServer* server;
    Api* api;
    std::unique_ptr<Panel> panel = std::make_unique<Panel>();
};

// Writes a value at a named address without index (the "00" tables), events run.
void write(PagesTestSupport::SpyMemAPI* api, const QString& address, int value);

} // namespace EffectTestKit
