#pragma once
// What the tests of the page bases, the mode panel and the info area share: the product memory API made as
// the component makes it, with a few operations watched or answered by the test; stand-ins for the main
// window's two faces; the plug-in connection that says which host the editor runs in; a control over several
// parameters.

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "PluginConnectionStub.h"
#include "maineditor/MainEditorHosts.h"
#include "memapi/HostInterfaces.h"
#include "memapi/MemProxy.h"
#include "r7q/R7QIMemAPI.h"
#include "vstapi/EditorConnect.h"
#include "widgets/LabelDisplay.h"

class CExpress;

class CAppServer;

namespace PagesTestSupport
{

// The product memory API, offline, as the component's factory makes it. The test can watch the binding calls
// and the synchronisation requests, lend preferences, answer the editor port check, and give parameters
// texts of its own (path, name, and display texts by value) so that the expected texts are the test's.
class SpyMemAPI : public R7QIMemAPI
{
public:
    SpyMemAPI();
    ~SpyMemAPI() override;

    struct Binding
    {
        QObject* root;
        int part;
        int element;
    };
    using R7QIMemAPI::MAPI_assignServer;
    int MAPI_assignServer(QObject* root, int channel, int elementOffset, int paramOffset) override;
    int MAPI_assignServerPart(QObject* root, int part) override;
    int MAPI_assignServerPartElement(QObject* root, int part, int element) override;
    int MAPI_openSyncDialog(bool automatic, bool unconditional, bool force) override;
    int MAPI_preventOpenSyncDialog(bool prevent) override;
    int MAPI_changeOffline() override;
    IPrefsQuery* MAPI_prefs() const override;
    bool MAPI_isEditorPortConnection() override;
    int MAPI_getParamPath(short element, short param, short channel, QString& path) const override;
    int MAPI_getParamName(short element, short param, short channel, QString& name,
                          bool* flag) const override;
    int MAPI_getDisplayStringForValue(short channel, int table, QString* text, QPixmap* pixmap, int value,
                                      int unused, short element, short param) const override;

    // Writes a value as a widget does; the notifiers hear of it once the posted deliveries ran.
    void write(short element, short param, short channel, int value);
    int read(short element, short param, short channel) const;

    // Every binding of a whole object tree with no index (MAPI_assignServer with -1, -1, -1), and of a part
    // or a part and element (element -1 for a part).
    std::vector<QObject*> plainBindings;
    std::vector<Binding> bindings;
    std::vector<std::tuple<bool, bool, bool>> syncDialogs;
    std::vector<bool> preventions;
    int offlineCalls = 0;
    // Lent preferences (null: the memory API's own).
    IPrefsQuery* prefs = nullptr;
    // Whether opening the synchronisation starts one (takes the sync-ready flag).
    bool syncStarts = false;
    // The editor port check's answer; unset: the memory API's own.
    std::optional<bool> editorPort;
    // Texts of the test's own, by (element, param): path and name; display texts by (element, param, value).
    QMap<std::pair<int, int>, QString> paths;
    QMap<std::pair<int, int>, QString> names;
    QMap<std::tuple<int, int, int>, QString> displays;
};

// Makes a SpyMemAPI for each test and releases it at the end (the posted calls it left are run).
struct SpyHolder
{
    SpyHolder();
    ~SpyHolder();
    SpyMemAPI* api;
    CAppServer* server;
};

// Runs the posted deliveries of the GUI thread.
void settle();

// The main window as the pages and the mode panel see it: the running compare, and the key filtering asked.
class FakePageHost : public MainEditorPageHost
{
public:
    int currentCompareKind() const override { return compareKind; }
    void disableKeyEvent(QWidget* widget, bool on, const QRect& rect) override
    {
        keyFilters.push_back({widget, on, rect});
    }
    struct KeyFilter
    {
        QWidget* widget;
        bool on;
        QRect rect;
    };
    int compareKind = kNoCompare;
    std::vector<KeyFilter> keyFilters;
};

// The main window as the info area sees it: a window of the main window's size with the "info" label, the
// selection state.
class FakeInfoHost : public MainEditorInfoHost
{
public:
    FakeInfoHost();
    ~FakeInfoHost() override;
    QWidget* infoWindow() override { return window.get(); }
    CLabelDisplay* infoLabel() const override { return withLabel ? label : nullptr; }
    int infoSelectedPart() const override { return selectedPart; }
    bool infoVoiceMode() const override { return voiceMode; }
    IClientServices* infoClientServices() const override { return services; }
    void enablePanelUpdates() override { ++panelUpdates; }

    QString text() const { return label->text(); }

    std::unique_ptr<QWidget> window;
    CLabelDisplay* label;
    bool withLabel = true;
    int selectedPart = 0;
    bool voiceMode = false;
    IClientServices* services = nullptr;
    int panelUpdates = 0;
};

// The plug-in connection: the host type, and whether the host must connect the instrument's audio port
// (then, with no audio ports listed, the audio port connection is missing).
using FakeConnection = GenericEditorTesting::PluginConnectionStub;

// Preferences with a few values.
class FakePrefs : public IPrefsQuery
{
public:
    QVariant getProperty(int key) const override { return values.value(key); }
    QUuid getGUID(bool) const override { return QUuid(); }
    int setProperty(int key, const QVariant& value) override
    {
        values.insert(key, value);
        return 0;
    }
    int getClientInfo(IMPClientInfo**) override { return 0; }
    int writeToStream(QDataStream&) override { return 0; }
    int readFromStream(QDataStream&) override { return 0; }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings&) override { return 0; }
    int setClient(bool) override { return 0; }
    QHash<int, QVariant> values;
};

// The component's client services: only the main widget is answered.
class FakeServices : public IClientServices
{
public:
    int CS_mainWidget(QWidget** widget) override
    {
        *widget = mainWidget;
        return mainWidget ? 0 : static_cast<int>(0x80000008u);
    }
    int CS_modulePath(IUnknown*, QString&) override { return failure(); }
    int CS_iUnk(const QUuid&, IUnknown**) override { return failure(); }
    int CS_isEditorOpened(const QUuid&, int, QWidget**) override { return failure(); }
    int CS_reparent(QWidget*, QWidget*, const QPoint&, bool) override { return failure(); }
    int CS_openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return failure(); }
    int CS_closeEditor(QWidget*) override { return failure(); }
    int CS_reopenDefaultEditors(bool) override { return failure(); }
    int CS_menuObject(const QString&, QMenu**) override { return failure(); }
    int CS_menuObjectFromID(int, QMenu**) override { return failure(); }
    int CS_activeWindow(QWidget**) override { return failure(); }
    int CS_updatePortInformation() override { return failure(); }
    int CS_closeParent() override { return failure(); }
    int CS_showHelp(const QString&) override { return failure(); }
    int CS_saveViaStream(QDataStream&) override { return failure(); }
    int CS_loadViaStream(QDataStream&) override { return failure(); }
    CompIMPInitialise* CS_compInitialize() override { return nullptr; }
    void* CS_queryInterface(const QUuid&) override { return nullptr; }

    QWidget* mainWidget = nullptr;

private:
    static int failure() { return static_cast<int>(0x80000008u); }
};

// A control over several parameters, bound by number: it lists every address it was given.
class ParamsControl : public QObject, public TMemProxy
{
    Q_OBJECT

public:
    ParamsControl(IMemAPI* api, std::vector<IMemAPI::TSingleAddress> addresses);
    ~ParamsControl() override;
    int connectMemAPI() override { return 0; }
    QList<IMemAPI::TSingleAddress*> getAddressList() override;

public slots:
    int process(const Q_UINT8*, int, Q_UINT32) override { return 0; }

private:
    std::vector<IMemAPI::TSingleAddress> m_addresses;
};

// How a label shows a name cut for its width: the count of the text's first letters it draws followed by an
// ellipsis (its picture equals that of an untrimmed twin showing them, and they fit its width), the text's
// length when it draws the whole text within its width, -1 for anything else (a letter cut through).
int lettersShownBeforeAnEllipsis(CExpress* label);
int lettersShownBeforeAnEllipsis(CLabelDisplay* label);

// Colours equal but for the rounding of a translucent pixel kept premultiplied.
bool nearColour(const QColor& actual, const QColor& expected);

// One address (element, param, channel).
IMemAPI::TSingleAddress address(short element, short param, short channel);

} // namespace PagesTestSupport
