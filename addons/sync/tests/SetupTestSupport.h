#pragma once
// What the tests of the setup dialog and the port setup panel share: a product memory API with nothing built
// behind it (its host kind, preferences, client services and port-name manager set by the test; it logs the
// calls whose order matters), the editor's real preferences object over it, the component's client services
// reduced to the port refresh, and a port-name manager whose ports the test lists.

#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "devicelink/MidiPortNameManager.h"
#include "genericeditor/EditorPrefs.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"

// Texts in the tests' messages read as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace setup_test_support
{

// One port of the fake manager: its full name, its display name and its identity (for a host port: its
// identifier text).
struct Port
{
    QString name;
    QString shortName;
    QString identity;
};

// One merged entry: its text and the positions, in manager order, of the ports it stands for (-1: none);
// output1 is a position of the host port list outside the standalone program.
struct Merged
{
    QString name;
    int input1;
    int input4;
    int output1;
    int output4;
};

// The port-name manager of the tests. Lists are given without their "Not Assigned" entry, which the manager
// puts first as the real one does; usbOrder lists the positions (from 1, in manager order) in USB order, and
// is the manager order when empty. A host port's identity is its identifier.
class FakePortNames final : public IMidiPortNameManager
{
public:
    std::vector<Port> inputs;
    std::vector<Port> outputs;
    std::vector<Port> vstOutputs;
    std::vector<Merged> merged;
    std::vector<int> usbOrder[3];
    int hostType = VSTHostType::kOtherHost;
    int renewals = 0;
    std::vector<std::string>* log = nullptr;

    void renew() override;
    QStringList getMergedPortNameList() const override;
    QStringList getPortNameList(bool output) const override;
    QStringList getRealPortNameList(bool output) const override;
    QStringList getUSBSortedPortNameList(bool output) const override;
    QStringList getUSBSortedRealPortNameList(bool output) const override;
    QStringList getZNETSortedPortNameList(bool) const override { return {}; }
    QStringList getZNETSortedRealPortNameList(bool) const override { return {}; }
    QStringList getVSTOutPortNameList() const override;
    QStringList getVSTOutRealPortNameList() const override;
    QStringList getUSBSortedVSTOutPortNameList() const override;
    QStringList getUSBSortedVSTOutRealPortNameList() const override;
    QStringList getZNETSortedVSTOutPortNameList() const override { return {}; }
    QStringList getZNETSortedVSTOutRealPortNameList() const override { return {}; }
    int getInputPort1FromMergedPort(int merged) const override;
    int getInputPort4FromMergedPort(int merged) const override;
    int getOutputPort1FromMergedPort(int merged) const override;
    int getOutputPort4FromMergedPort(int merged) const override;
    QString getPortShortName(const QString& name) const override;
    QUuid getValidPortGUID(const QUuid& guid, const QString& name, bool output) const override;
    QString getValidVSTOutPortIdentifier(const QString& identifier, const QString& name) const override;
    QUuid getPortGUID(int position, bool output) const override;
    QUuid getPortGUIDFromUSBSortedList(int position, bool output) const override;
    QUuid getPortGUIDFromZNETSortedList(int, bool) const override { return {}; }
    QString getVSTOutPortIdentifier(int position) const override;
    QString getVSTOutPortIdentifierFromUSBSortedList(int position) const override;
    QString getVSTOutPortIdentifierFromZNETSortedList(int) const override { return {}; }
    int getPortIndex(const QUuid& guid, bool output) const override;
    int getPortIndexFromUSBSortedList(const QUuid& guid, bool output) const override;
    int getPortIndexFromZNETSortedList(const QUuid&, bool) const override { return -1; }
    int getVSTOutPortIndex(const QString& identifier) const override;
    int getVSTOutPortIndexFromUSBSortedList(const QString& identifier) const override;
    int getVSTOutPortIndexFromZNETSortedList(const QString&) const override { return -1; }

private:
    // The ports of a list with "Not Assigned" first, in manager or USB order.
    std::vector<Port> list(int which, bool usb) const;
};

// The component's services as the panel uses them: the port refresh is logged; the main widget is none.
class FakeServices final : public IClientServices
{
public:
    std::vector<std::string>* log = nullptr;

    int CS_mainWidget(QWidget** widget) override;
    int CS_modulePath(IUnknown*, QString&) override { return 0; }
    int CS_iUnk(const QUuid&, IUnknown**) override { return 0; }
    int CS_isEditorOpened(const QUuid&, int, QWidget**) override { return 0; }
    int CS_reparent(QWidget*, QWidget*, const QPoint&, bool) override { return 0; }
    int CS_openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return 0; }
    int CS_closeEditor(QWidget*) override { return 0; }
    int CS_reopenDefaultEditors(bool) override { return 0; }
    int CS_menuObject(const QString&, QMenu**) override { return 0; }
    int CS_menuObjectFromID(int, QMenu**) override { return 0; }
    int CS_activeWindow(QWidget**) override { return 0; }
    int CS_updatePortInformation() override;
    int CS_closeParent() override { return 0; }
    int CS_showHelp(const QString&) override { return 0; }
    int CS_saveViaStream(QDataStream&) override { return 0; }
    int CS_loadViaStream(QDataStream&) override { return 0; }
    CompIMPInitialise* CS_compInitialize() override { return nullptr; }
    void* CS_queryInterface(const QUuid&) override { return nullptr; }
};

// The product memory API of these tests. It logs "ports" (MAPI_setPortsFromPreferences), "set e/p/c=v flags
// action" (MAPI_setIndParam) and "latency" (MAPI_changeLatencyTrigger) into log.
class SetupMemAPI final : public R7QIMemAPI
{
public:
    SetupMemAPI();
    ~SetupMemAPI() override;

    IPrefsQuery* MAPI_prefs() const override { return prefs; }
    IClientServices* MAPI_cs() const override { return services; }
    IMidiPortNameManager* MAPI_getMidiPortNameManager() const override { return portNames; }
    VSTHostType::HostType MAPI_getVSTHostType() const override;
    int MAPI_setPortsFromPreferences() override;
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override;
    int MAPI_getIndParam(short element, short param, short channel, bool flag, int* error) const override;
    unsigned int MAPI_dirtyAllFlags(int* error) const override;
    void MAPI_changeLatencyTrigger() override;
    int MAPI_assignServer(QObject*, int) const override { return 0; }

    IPrefsQuery* prefs = nullptr;
    IClientServices* services = nullptr;
    IMidiPortNameManager* portNames = nullptr;
    int hostType = VSTHostType::kOtherHost;
    int portsResult = 0;
    std::vector<std::string> log;
};

// The editor's preferences over a memory API: the defaults of its host kind, recorded at construction.
class Prefs final : public EditorIPrefsQuery
{
public:
    explicit Prefs(IMemAPI* api) : EditorIPrefsQuery(nullptr), m_api(api) { setDefaults(); }

protected:
    IMemAPI* memApi() const override { return m_api; }

private:
    IMemAPI* m_api;
};

// A memory API, its preferences, services and port names, wired together for one host kind. The memory API
// is released at the end.
struct Editor
{
    explicit Editor(int hostType = VSTHostType::kOtherHost, bool withServices = true);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // The preference's value as text (an unset one reads as an empty text).
    QString text(int key) const { return prefs->getProperty(key).toString(); }
    // Whether a preference holds a value of its own.
    bool isSet(int key) const { return prefs->propertyValueAvailable(key); }

    SetupMemAPI* api;
    FakePortNames portNames;
    FakeServices services;
    std::unique_ptr<Prefs> prefs;
};

// Identities of the tests' ports, "{00000000-0000-0000-0000-0000000000nn}".
QString identity(int n);

} // namespace setup_test_support
