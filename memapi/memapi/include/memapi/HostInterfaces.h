#pragma once

#include <QUuid>
#include <QVariant>

#include "memapi/memapi_export.h"

class CompIMPInitialise;
class IMPClientInfo;
class IUnknown;
class QDataStream;
class QMenu;
class QPoint;
class QRect;
class QSettings;
class QString;
class QWidget;

// What the memory API is handed by the editor component that hosts it (MAPI_associate): a MIDI port proxy,
// the preferences and the component's client services. The component implements them; the memory API stores
// the pointers, does not own them, and hands them out again. Every operation keeps its place in the table of
// virtual operations.

// A MIDI port pair of the component (one input, one output), lent to the memory API. read receives what the
// input port delivers (length, data, whether the data begins with its status byte, whether it is one channel
// message); write hands bytes to the output port and must not wait for the wire (the memory API calls it
// under its lock): the component's proxy queues them for its transport's writer. Ports are selected by their
// persistent identities.
class MEMAPI_EXPORT TMIDIProxyInOut
{
public:
    virtual int read(int length, const void* data, bool status, bool channel) = 0;
    virtual ~TMIDIProxyInOut();
    virtual bool write(int length, const void* data) = 0;
    // The identity of the open input (0) or output (1) port; the null identity when it is not open.
    virtual QUuid portIdentity(int direction) const = 0;
    // Opens the output port, then the input port, of the two identities {input, output}; returns 0.
    virtual int selectPorts(const QUuid* identities, int unused) = 0;
    virtual void setReceiveChannelMessages(bool receive) = 0;
    virtual bool receiveChannelMessages() const = 0;
};

// The editor's numbered preferences. A key without value answers an invalid QVariant. Status results are 0
// for success.
class MEMAPI_EXPORT IPrefsQuery
{
public:
    virtual QVariant getProperty(int key) const = 0;
    // The persistent identity of the MIDI input (false) or output (true) port.
    virtual QUuid getGUID(bool output) const = 0;
    virtual int setProperty(int key, const QVariant& value) = 0;
    virtual int getClientInfo(IMPClientInfo** info) = 0;
    virtual int writeToStream(QDataStream& stream) = 0;
    virtual int readFromStream(QDataStream& stream) = 0;
    virtual int getDefaultPreferences(QSettings& settings) = 0;
    virtual int setDefaultPreferences(QSettings& settings) = 0;
    virtual int setClient(bool second) = 0;
    virtual ~IPrefsQuery();
};

// The component's services to the add-ons and the memory API: the main widget, editor windows by class id,
// menus, help and the saved user-interface state. Status results: 0 success, 0x80000008 failure. An interface
// without a base of its own; the component's user-interface server implements it beside its QObject side.
class MEMAPI_EXPORT IClientServices
{
public:
    virtual int CS_mainWidget(QWidget** widget) = 0;
    virtual int CS_modulePath(IUnknown* addOn, QString& path) = 0;
    virtual int CS_iUnk(const QUuid& classId, IUnknown** addOn) = 0;
    virtual int CS_isEditorOpened(const QUuid& classId, int number, QWidget** widget) = 0;
    virtual int CS_reparent(QWidget* window, QWidget* parent, const QPoint& position, bool show) = 0;
    virtual int CS_openEditor(const QUuid& classId, int entry, QWidget** widget, const QRect* geometry,
                              bool embed) = 0;
    virtual int CS_closeEditor(QWidget* window) = 0;
    virtual int CS_reopenDefaultEditors(bool load) = 0;
    virtual int CS_menuObject(const QString& title, QMenu** menu) = 0;
    virtual int CS_menuObjectFromID(int id, QMenu** menu) = 0;
    virtual int CS_activeWindow(QWidget** window) = 0;
    virtual int CS_updatePortInformation() = 0;
    virtual int CS_closeParent() = 0;
    virtual int CS_showHelp(const QString& name) = 0;
    virtual int CS_saveViaStream(QDataStream& stream) = 0;
    virtual int CS_loadViaStream(QDataStream& stream) = 0;
    virtual CompIMPInitialise* CS_compInitialize() = 0;
    virtual void* CS_queryInterface(const QUuid& id) = 0;

protected:
    ~IClientServices() = default;
};
