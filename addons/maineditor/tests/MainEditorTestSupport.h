#pragma once
// What the main editor's tests share: the product memory API made as the component makes it (offline, no
// instrument), with a plug-in connection fake that answers the host type; client services that record what
// the add-on and the window ask of them; a clock for the slide.

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

#include "PluginConnectionStub.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "vstapi/EditorConnect.h"

class MainEditorIEditorExtensions;

namespace MainEditorTesting
{

// The plug-in connection: answers its host type (and whether the host must connect the audio port).
using HostConnection = GenericEditorTesting::PluginConnectionStub;

// The product memory API of the whole test program, made once through the exported factory as the component
// makes it, and released when the program ends. Its plug-in connection is the one above.
R7QIMemAPI& memoryApi();
HostConnection& hostConnection();
// Sets the host type the memory API answers (until the next call).
void setHostType(VSTHostType::HostType type);
// Reads one parameter of the memory API.
int param(short element, short param, short channel = 0);
// Writes one parameter as the editor does (all dirty flags, post update).
void setParam(short element, short param, short channel, int value);

// Client services that record what they are asked; the main widget and the help result are set by the test.
class RecordingServices : public IClientServices
{
public:
    int CS_mainWidget(QWidget** widget) override;
    int CS_modulePath(IUnknown*, QString&) override { return kFailed; }
    int CS_iUnk(const QUuid&, IUnknown**) override { return kFailed; }
    int CS_isEditorOpened(const QUuid&, int, QWidget**) override { return kFailed; }
    int CS_reparent(QWidget*, QWidget*, const QPoint&, bool) override { return kFailed; }
    int CS_openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return kFailed; }
    int CS_closeEditor(QWidget*) override { return kFailed; }
    int CS_reopenDefaultEditors(bool) override { return kFailed; }
    int CS_menuObject(const QString& title, QMenu** menu) override;
    int CS_menuObjectFromID(int, QMenu**) override { return kFailed; }
    int CS_activeWindow(QWidget**) override { return kFailed; }
    int CS_updatePortInformation() override { return kFailed; }
    int CS_closeParent() override { return kFailed; }
    int CS_showHelp(const QString& name) override;
    int CS_saveViaStream(QDataStream&) override { return kFailed; }
    int CS_loadViaStream(QDataStream&) override { return kFailed; }
    CompIMPInitialise* CS_compInitialize() override { return nullptr; }
    void* CS_queryInterface(const QUuid&) override { return nullptr; }

    static constexpr int kFailed = static_cast<int>(0x80000008u);
    QPointer<QWidget> mainWidget;
    // The menu answered for "&Edit"; null: none.
    QPointer<QMenu> editMenu;
    QStringList helpShown;
    int helpResult = 0;
};

// A clock the slide reads, moved by the test.
struct ManualClock
{
    qint64 now = 1000;
};

// A window made as the add-on makes it, post-initialised with the program's memory API, its slide on the
// given clock. Owned by the caller.
MainEditorIEditorExtensions* makeWindow(IClientServices* services, ManualClock* clock);

} // namespace MainEditorTesting
