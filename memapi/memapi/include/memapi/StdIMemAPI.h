#pragma once

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>
#include <mutex>

#include "memapi/ApiLock.h"
#include "memapi/IMemAPI.h"
#include "memapi/memapi_export.h"

class QMdiArea;

// An editor association: the associated editor's class id and a value of the caller's.
struct TEditorAssociation
{
    QUuid editor;
    std::int32_t value = 0;
};

// The base of every concrete memory API. It owns what all of them share: the API mutex, the closing flag with
// its own mutex, the observer registry (one TObserverProxy per observer id), the suspend counter, the online
// value, the editor associations, the workspace, the blink timer and the references handed to MAPI_associate.
// Operations that need a model stay pure; the many operations only some memory APIs support answer not
// implemented (or no) here.
//
// Life: construct, initialize (before anything else), work, MAPI_closingDown(true), terminate, destroy.
// initialize creates the API mutex; terminate deletes the companion object (on the companion's thread, the
// GUI thread) and retires the mutex, which the destructor deletes: after terminate the explicit locks
// (MAPI_lock, MAPI_tryLock, lockWithin) answer failure, and a scope lock still locks but is reported as the
// fault it is. The destructor deletes the registered TObserverProxy objects. A derived class sets the
// companion (setQself) after initialize, and stops its task before terminate.
//
// Locks: the API mutex (recursive) guards the observer registry, the suspend count and the associations, and
// whatever model a derived class serves; it is taken by the registry, suspend, signal and association
// operations and may be held by a caller across several operations (MAPI_lock). The closing mutex guards the
// closing flag alone and is only ever taken inside the API mutex, never the other way round. The online
// value, the blink state and the ignore flag are atomics. The references set by MAPI_associate, the workspace
// and the blink timer belong to the GUI thread; the preferences pointer is atomic besides, since the MIDI
// input threads and the device link's threads read it without the API mutex.
class MEMAPI_EXPORT StdIMemAPI : public IMemAPI
{
public:
    StdIMemAPI();
    ~StdIMemAPI() override;

    int MAPI_stringList(int list, QStringList* out) const override;
    int MAPI_translateErrorCode(int code, QString* text) override;
    int MAPI_forceRecursiveUpdate(QWidget* widget) override;
    int MAPI_associateEditor(short a, short b, short c, int d, const QUuid& editor, int value) override;
    int MAPI_getAssociatedEditor(short a, short b, short c, int d, QUuid& editor, int& value) override;
    int MAPI_registerWindowControl(const char* name, const QUuid& editor, int entry) override;
    int MAPI_sendWindowControl(const char* name, unsigned short command) override;
    int MAPI_performUndoRedo(bool undo) override;
    int MAPI_save4undo(TMemProxy* proxy) override;
    int MAPI_pushUndoObject(QBuffer* buffer) override;
    int MAPI_flushUndoBuffers() override;
    int MAPI_totalRecall(void* parent, bool send, unsigned int features, IMPClientProgressHandler* progress,
                         int* error) override;
    int MAPI_recallFeatureSet(unsigned int* a, unsigned short** name, unsigned int* b, bool* c,
                              unsigned int* d) override;
    int MAPI_cancelRecall() override;
    int MAPI_ignoreIntermediateChanges() const override;
    int MAPI_setIgnoreIntermediateChanges(bool ignore) const override;
    int MAPI_closingDown(bool set) const override;
    QObject* MAPI_qself() const override;
    unsigned int MAPI_online() const override;
    int MAPI_setOnline(unsigned int online) override;
    int MAPI_registerObserver(TMemProxyBasic* proxy, unsigned int id, TObserverProxy* given) override;
    int MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int id) override;
    TObserverProxy* MAPI_findObserver(unsigned int id, int* error) const override;
    int MAPI_lock(bool lock) const override;
    int MAPI_tryLock() const override;
    // Waits at most that long for the API mutex: kSuccess with it held, kLockTimedOut without it, kFailure
    // when there is no mutex (before initialize, after terminate). The holder's unlock ends the wait at once.
    int lockWithin(int milliseconds) const;
    static constexpr int kLockTimedOut = 1;
    int MAPI_suspendNotifications(bool suspend) const override;
    int MAPI_blocked() const override;
    int MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index, IClientServices* cs) override;
    int MAPI_setWorkspace(QMdiArea* workspace) override;
    QMdiArea* MAPI_workspace(int* error) const override;
    TMIDIProxyInOut* MAPI_ioProxy(int index) const override;
    int MAPI_proxiesNeeded() const override;
    IClientServices* MAPI_cs() const override;
    IPrefsQuery* MAPI_prefs() const override;
    QTimer* MAPI_blinkingTimer(bool* state, int* error) const override;
    int MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot, bool connect) const override;
    int MAPI_slotSignal(const char* slot, QObject* sender, const char* signal, bool connect) const override;
    int MAPI_serviceFrequentTasks() override;
    int MAPI_MPNotify(const tagMPMSG& message) override;
    int MAPI_saveViaStream(QDataStream& stream) override;
    int MAPI_loadViaStream(QDataStream& stream) override;
    int MAPI_getIndParamEditState(short element, short param, short channel, bool& visible,
                                  bool& enabled) override;
    int MAPI_saveIStream(IStream* stream) override;
    int MAPI_loadIStream(IStream* stream) override;
    int MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0,
                              bool channelMessage) override;
    int MAPI_setPortsFromPreferences() override;
    int MAPI_getQM719FromInpatch(short element, short param, short channel, bool* flag,
                                 TSingleBaseAddress* address, int* error) override;
    int MAPI_setQM719FromInpatch(short element, short param, short channel, int value) override;
    int MAPI_reqMeterData(bool on, TMemProxyBasic* proxy, short element, short param,
                          short channel) const override;
    const void* MAPI_meterTable(int table, int& count, int* error) const override;
    int MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic* proxy) const override;
    QObject* MAPI_fsNotifier(int* error) const override;
    int MAPI_showInformation(TMemProxy* proxy) override;
    int MAPI_hideInformation(TMemProxy* proxy) override;
    int MAPI_guideMode() const override;
    int MAPI_knobMode() const override;
    int MAPI_sliderMode() const override;

    int MAPI_suspended() const override;
    int initialize() override;
    int terminate() override;

    // The preference value MAPI_associate read (property 0 when below 8, else 0).
    quint8 preferenceValue() const { return m_preferenceValue; }

protected:
    // The API mutex, null before initialize; retired by terminate.
    MemAPI::ApiMutex* apiMutex() const { return m_apiMutex.get(); }
    // Whether terminate has run.
    bool isTerminated() const { return m_apiMutex && m_apiMutex->retired(); }
    // The companion object (MAPI_qself); owned from here on and deleted by terminate.
    void setQself(QObject* companion) { m_qself = companion; }
    // The background task, made by the derived class (MAPI_memApiTaskObject); stopped by it before terminate.
    MemAPITask* task() const { return m_task; }
    void setTask(MemAPITask* task) const { m_task = task; }

private:
    std::unique_ptr<MemAPI::ApiMutex> m_apiMutex;
    QObject* m_qself = nullptr;
    mutable QTimer* m_blinkTimer = nullptr;
    mutable MemAPITask* m_task = nullptr;
    TMIDIProxyInOut* m_midiProxy = nullptr;
    std::atomic<IPrefsQuery*> m_prefs{nullptr};
    IClientServices* m_cs = nullptr;
    // Guarded by the API mutex once it exists.
    QHash<quint32, TObserverProxy*> m_observers;
    bool m_ownsObservers = false;
    QPointer<QMdiArea> m_workspace;
    // Guarded by the API mutex.
    QMap<QString, TEditorAssociation> m_associations;
    quint8 m_preferenceValue = 0;
    // Guarded by m_closingMutex.
    mutable bool m_closing = false;
    mutable std::mutex m_closingMutex;
    mutable std::atomic<bool> m_ignoreIntermediateChanges{false};
    std::atomic<unsigned int> m_online{0};
    std::atomic<bool> m_blinkState{false};
    // Guarded by the API mutex once it exists.
    mutable int m_suspendCount = 0;
};
