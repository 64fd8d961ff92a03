#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <mutex>

#include "console/console_export.h"
#include "r7q/BulkTypes.h"
#include "r7q/EditorMidi.h"

class R7QIMemAPI;
class R7QQObject;

// The single-parameter steps of a sync: a queue of parameter addresses, each with a direction, worked one at
// a time. A value from the instrument is fetched with a parameter request and the answering parameter change
// (which reaches the model through the normal receive road); a value of the editor is sent by letting the
// core answer a parameter request as if the instrument had asked. Every awaited answer is guarded by the
// editor object's bulk watchdog. Progress goes out in percent: (total - still queued) * 100 / total.
//
// Threads: setAddressQueue, start and the first sendNext run on the GUI thread (inside the sync manager);
// parameterChangeReceived and the sendNext it makes run on the main receive worker. m_mutex (a leaf) guards
// the queue, the total, the awaited address and the device number; it is never held across a write, a call
// into the memory API or an emission.
class CONSOLE_EXPORT CSyncParamSender : public QObject
{
    Q_OBJECT

public:
    CSyncParamSender(R7QIMemAPI* api, R7QQObject* editor);
    ~CSyncParamSender() override;

    // Replaces the queue by a copy; total := its length.
    void setAddressQueue(const QList<R7QEditorMidi::SSendAdrs>& queue);
    // Connects the receive dispatcher's parameter changes (direct: the slot runs on the receive worker),
    // drops any connection of the editor's bulk errors to parameterChangeError, and works the first entries.
    bool start();
    // Works the next entry: true when a message went out or the chain went on.
    bool sendNext();
    // Emits the current percentage (with its end handling at 100).
    void emitProgress();

    void setDeviceNumber(int number);
    int deviceNumber() const;
    // The entries not yet worked and the number set by the last setAddressQueue (0 while idle).
    int queued() const;
    int total() const;

signals:
    void progress(int percent);
    // The core refused to answer one of the editor's own values: the feature cannot go on.
    void requestRefused();

public slots:
    void parameterChangeReceived(R7QEditorMidi::Address adrs, int value);
    void parameterChangeError(Bulk::Error error);

private:
    // The percentage; at 100 the sender goes idle (total 0), leaves the dispatcher and marks its sync end.
    int takePercentage();
    // Sends the request-form change of the mode or the voice number with the editor's value, watched.
    bool sendEditorValue(const R7QEditorMidi::Address& address, int device);
    bool writeWatched(const unsigned char* bytes, int length);

    R7QIMemAPI* m_api;
    R7QQObject* m_editor;
    mutable std::mutex m_mutex;
    QList<R7QEditorMidi::SSendAdrs> m_queue;
    R7QEditorMidi::Address m_awaited;
    int m_total = 0;
    int m_deviceNumber = 0;
    // The connection from the dispatcher; GUI thread and the worker's end of a queue, under m_mutex.
    QMetaObject::Connection m_dispatcherConnection;
};
