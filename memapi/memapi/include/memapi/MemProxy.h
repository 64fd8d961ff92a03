#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "memapi/IMemAPI.h"
#include "memapi/memapi_export.h"

class QDataStream;
class QMouseEvent;
class QWidget;

// Operation codes of TMemProxyBasic::process.
enum TMemProxyOperation : int
{
    kProxyRefresh = -1,        // a widget-internal refresh
    kProxyChanged = 0,         // the parameter changed: re-read and show it, without writing back
    kProxyReset = 1,           // reset to the default
    kProxyPaste = 2,           // rawData is a QDataStream* positioned at a parameter info record
    kProxyCopy = 3,            // rawData is a QDataStream* to write a parameter info record to
    kProxyResetAlternative = 4 // reset to the alternative default
};

// The observer signal and the proxies' slot it is connected to, in Qt's encoded form.
inline constexpr const char* kObserverTriggerSignal = "2trigger(const Q_UINT8*,int,Q_UINT32)";
inline constexpr const char* kProxyProcessSlot = "1process(const Q_UINT8*,int,Q_UINT32)";

// What the memory API knows of a bound widget or notifier: its memory API, whether it is connected, and the
// count of observer events posted for it and not yet delivered (0 or 1, changed with atomic adds under the
// API mutex). A proxy that is also a QObject receives the observer signal in its slot "process(const
// Q_UINT8*,int,Q_UINT32)", which overrides process.
class MEMAPI_EXPORT TMemProxyBasic
{
public:
    TMemProxyBasic();
    virtual ~TMemProxyBasic();

    // Tells the proxy that its parameter changed (operation 0) or asks it to reset, copy or paste its value.
    // A proxy entered on another thread than the GUI thread only re-posts itself (MAPI_postObserverEvent).
    virtual int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) = 0;
    virtual bool autoUndoDisabled() const;

    IMemAPI* memAPI() const { return m_memAPI; }
    void setMemAPI(IMemAPI* api) { m_memAPI = api; }
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }
    bool filterInstalled() const { return m_filterInstalled; }
    void setFilterInstalled(bool installed) { m_filterInstalled = installed; }

    // The pending observer events; the add answers the count before it.
    int pendingEvents() const;
    int addPendingEvents(int delta);

protected:
    IMemAPI* m_memAPI = nullptr;

private:
    mutable int m_pendingEvents = 0;
    bool m_connected = false;
    bool m_filterInstalled = false;
};

// The memory proxy mixed into every parameter widget and notifier, after its Qt class. It holds the named
// address, its parsed entries, the current address (the entry chosen for the bound channel; the
// TSingleAddress base), the undo and default settings and the silence counter, which is above 0 while the
// widget must not write its value back (while it is bound, registered, or shows a notification).
//
// The memory API binds the proxy (sets the memory API, parses, chooses the entry, applyConnection); the
// widget's QObject side ends its observer connections when it is destroyed. GUI thread only, except process,
// which re-posts itself from other threads.
class MEMAPI_EXPORT TMemProxy : public TMemProxyBasic, public IMemAPI::TSingleAddress
{
public:
    TMemProxy();
    ~TMemProxy() override;

    // The proxy a mouse event on the widget acts on: this one.
    virtual TMemProxy* realMemoryProxy(QMouseEvent* event);
    // Registers the proxy as observer of its current address.
    virtual int connectMemAPI() = 0;
    // Unregisters the observer when connected; clears the connected flag.
    virtual int disconnectMemAPI();
    virtual int copyParameters(QDataStream& stream, Q_UINT32 extra);
    virtual int pasteParameters(const QDataStream& stream, Q_UINT32 extra);
    virtual int reset2defaults(Q_UINT32 extra);
    virtual int reset2AltDefaults(Q_UINT32 extra);
    // Minimum, maximum and value of the current address; false and the outputs untouched when the address
    // is not complete.
    virtual bool getInformation(double& value, double& min, double& max, bool& valid);
    // Writes the value, truncated toward zero; false when the address is not complete.
    virtual bool setInformation(const double& value);
    // Shows and connects the widget when the connected flag is set, else hides it (only when it has a named
    // address). Nothing is shown or hidden when disableAutoHide answers true or the proxy is no widget.
    virtual void applyConnection(int channel);
    virtual bool disableAutoHide() const;
    virtual QString namedAddress() const;
    // Stores the text, disconnects, frees the parsed entries and parses again when a memory API is set.
    virtual void setNamedAddress(const QString& address);
    virtual bool isUndoEnable() const;
    virtual void setUndoEnable(bool enable);
    virtual int numDefaultKind() const;
    virtual void setNumDefaultKind(int kind);
    virtual bool disabledUI() const;
    virtual void setDisabledUI(bool disabled);
    // The current address when the proxy is bound and its address complete; else empty. The pointer lives as
    // long as the proxy.
    virtual QList<IMemAPI::TSingleAddress*> getAddressList();

    // Element, channel and param all 0 or more.
    bool memAPIReady() const;
    // Binds the proxy to a numeric address (the channel stays when it is -1); answers the disconnect's
    // result.
    int setMemAPIaddress(short element, short param, short channel);
    // The memory API's information display for this proxy.
    void showInformation();
    void hideInformation();
    bool informationShown() const { return m_informationShown; }
    // Enables and shows the widget as the memory API's edit state says; nothing when it cannot tell.
    void setWidgetShowState(QWidget* widget);
    // The observer id of the current address.
    unsigned int observerId() const { return MAPI_observerId(element, param, channel); }

    IMemAPI::TCompleteAddress& parsedAddress() { return m_parsed; }
    const IMemAPI::TCompleteAddress& parsedAddress() const { return m_parsed; }
    // Frees the parsed entries; the count becomes 0.
    void freeParsedAddress();
    unsigned char& silenceCounter() { return m_silence; }
    unsigned char silence() const { return m_silence; }

private:
    IMemAPI::TCompleteAddress m_parsed;
    QString m_namedAddress;
    bool m_disabledUI = false;
    bool m_undoEnabled = true;
    unsigned char m_silence = 0;
    int m_defaultKind = 1;
    bool m_informationShown = false;
};

// The observer of one parameter, kept by the memory API's registry (one per observer id). Its trigger signal
// is connected to the process slot of every proxy bound to the parameter, so one emission reaches them all.
// It lives in the thread that made it (the GUI thread); its signal carries a pointer and is emitted directly.
class MEMAPI_EXPORT TObserverProxy : public QObject
{
    Q_OBJECT

public:
    TObserverProxy();
    ~TObserverProxy() override;

    // Emits trigger(data, 0, 0).
    virtual void activate(const Q_UINT8* data);
    // An event of type 1000 (QEvent::User) emits trigger with a pointer to its 16-bit word and answers true;
    // every other event answers false.
    bool event(QEvent* event) override;

signals:
    void trigger(const Q_UINT8* pMsg, int operation, Q_UINT32 extra);

private:
    quint16 m_eventWord = 0;
};

// The event of type 1000 a TObserverProxy takes, carrying a 16-bit word.
class MEMAPI_EXPORT TObserverEvent : public QEvent
{
public:
    explicit TObserverEvent(quint16 word);
    ~TObserverEvent() override;
    quint16 word() const { return m_word; }

private:
    quint16 m_word;
};

// One observer event posted to the GUI thread: a guarded pointer to the proxy's QObject side, the proxy's
// memory API and a guarded pointer to that memory API's companion object, so a delivery to a destroyed
// proxy, or after its memory API ended, does nothing. Made by MAPI_postObserverEvent, deleted by
// process_bridge.
class MEMAPI_EXPORT J_Guard : public QObject
{
    Q_OBJECT

public:
    J_Guard(QObject* target, IMemAPI* api);
    ~J_Guard() override;

    QObject* target() const { return m_target; }
    // The memory API while it can still be used: null when it had a companion and that is gone.
    IMemAPI* memAPI() const;
    // Whether the event was posted with a memory API.
    bool hadMemAPI() const;

private:
    QPointer<QObject> m_target;
    IMemAPI* m_api;
    QPointer<QObject> m_companion;
    bool m_withCompanion;
};

// Raises a proxy's silence counter for the lifetime of the helper when the operation is 0 (a notification is
// being shown); other operations leave it alone.
class MEMAPI_EXPORT TMemSilentHelper
{
public:
    TMemSilentHelper(unsigned char& counter, int operation);
    ~TMemSilentHelper();
    TMemSilentHelper(const TMemSilentHelper&) = delete;
    TMemSilentHelper& operator=(const TMemSilentHelper&) = delete;

private:
    unsigned char& m_counter;
    int m_operation;
};

// Posts one observer event for the proxy to the GUI thread, unless one is pending already or the memory API
// is closing down: any number of changes then reach the proxy as one process(null, 0, 0). Any thread; answers
// 0. A proxy that is not a QObject cannot be guarded and is not posted.
MEMAPI_EXPORT int MAPI_postObserverEvent(IMemAPI* api, TMemProxyBasic* proxy);

// Delivers a posted observer event on the GUI thread (the application server's dispatcher calls it): under
// the API mutex calls the proxy's process(null, 0, 0) when the proxy still exists, lowers its pending count,
// then services the memory API's frequent tasks, and deletes the guard.
MEMAPI_EXPORT void process_bridge(QObject* guard);
