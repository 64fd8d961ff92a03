#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QThread>
#include <QWidget>

#include <functional>
#include <mutex>
#include <vector>

#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "memapi/StdIMemAPI.h"

class CAppServer;

namespace memapi_testing
{

// One MAPI_setIndParam call.
struct Write
{
    int element;
    int param;
    int channel;
    int value;
};

// A memory API over a plain table of values: enough to bind proxies and notifiers, to count what they write
// and to drive the background task. Named addresses are "element/param" or "element/param/channel" in
// decimal. start() initialises it and gives it a companion; stop() closes it down, ends its task and
// terminates it.
class FakeMemAPI : public StdIMemAPI
{
public:
    FakeMemAPI();
    ~FakeMemAPI() override;

    void start();
    void stop();

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    int MAPI_pairCopy(short, int, int, bool) override { return kNotImplemented; }
    int MAPI_pairBreak(short, int, int) override { return kNotImplemented; }
    int MAPI_getNumElements(int* error) const override;
    int MAPI_getNumParams(short element, int* error) const override;
    int MAPI_getNumChannels(short element, int* error) const override;
    int MAPI_getLibData(bool, int, short, short, unsigned char*, int, int*) const override { return 0; }
    int MAPI_setLibData(int, short, short, const unsigned char*, int, bool) override { return 0; }
    int MAPI_getLibInfo(int, short, QObject**, TLibData*, bool, unsigned char) const override
    {
        return kFailure;
    }
    int MAPI_getIndParamDefault(short element, short param, short channel, bool, int* error) const override;
    int MAPI_getIndParamMin(short element, short param, short channel, int* error) const override;
    int MAPI_getIndParamMax(short element, short param, short channel, int* error) const override;
    int MAPI_getIndParam(short element, short param, short channel, bool, int* error) const override;
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override;
    unsigned int MAPI_dirtyAllFlags(int*) const override { return 0xFFFFFFFFu; }
    unsigned int MAPI_lcdFlags(int*) const override { return 1; }
    unsigned int MAPI_smFlags(int*) const override { return 2; }
    int MAPI_parse(TCompleteAddress& address, const QString* text) const override;
    int MAPI_assignServerChannel(TMemProxy* proxy, int channel) const override;
    int MAPI_assignServer(QObject* object, int channel) const override;
    int MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler* handler) const override;
    MemAPITask* MAPI_memApiTaskObject(int* error) const override;
    int MAPI_writeMIDI(const void* data, int length) const override;
    int MAPI_readMIDI(const void*, int length, bool, bool) override
    {
        lastReadLength = length;
        return 7;
    }
    int MAPI_getIndParamDirectMemAPI(int& value, short element, short param, short channel) const override;
    int MAPI_getElementDirty(short element, unsigned int flags) override;
    int MAPI_getIndParamDirty(short, short, short, unsigned int, bool) override { return kFailure; }
    int MAPI_getIndFloatParam(int, float, int) override { return 0; }
    int MAPI_getDisplayStringForValue(short, int, QString*, QPixmap*, int, int, short, short) const override
    {
        return kFailure;
    }
    int MAPI_frequency(int*) const override { return 0; }
    int MAPI_faderConvertLinearToNonLinear(int&, short, short, int) override { return 0; }
    int MAPI_faderConvertNonLinearToLinear(int&, short, short, int) override { return 0; }
    void* MAPI_xtndInterface(int*) override { return nullptr; }
    int MAPI_translateSymbolicNames(TSymbolQuery*) const override { return kNotImplemented; }
    int MAPI_maxAllChannels(int*) const override { return 16; }
    int MAPI_postParamChangeMIDImsg(short, short, short, int) const override { return 0; }
    bool MAPI_identicalElements(short, short, short, int* error) const override;
    int MAPI_getIndParamEditState(short element, short param, short channel, bool& visible,
                                  bool& enabled) override;
    int MAPI_serviceFrequentTasks() override;
    int MAPI_incDecMode() const override { return 0; }

    // What the fake holds and counts; the GUI thread's, unless a test says otherwise.
    void setValue(int element, int param, int channel, int value);
    int value(int element, int param, int channel) const;
    std::vector<Write> writes() const;
    QObject* companion() const { return MAPI_qself(); }
    using StdIMemAPI::apiMutex;
    using StdIMemAPI::task;

    int elements = 0;
    int params = 0;
    int channels = 0;
    int minimum = 0;
    int maximum = 127;
    int defaultValue = 0;
    bool identical = false;
    // The edit state answered when known; unknown answers failure as the base does.
    bool editStateKnown = false;
    bool editVisible = true;
    bool editEnabled = true;
    bool taskAvailable = false;
    int writeResult = 0;
    mutable int midiWrites = 0;
    mutable TResponseHandler* handler = nullptr;
    mutable int handlerChanges = 0;
    int frequentTasks = 0;
    int lastReadLength = -1;

private:
    static quint64 key(int element, int param, int channel);

    CAppServer* m_server = nullptr;
    mutable std::mutex m_mutex; // guards m_values and m_writes
    QHash<quint64, int> m_values;
    std::vector<Write> m_writes;
};

// One call of a proxy's process.
struct ProcessCall
{
    const Q_UINT8* data;
    int operation;
    Q_UINT32 extra;
    bool guiThread;
};

// A widget bound like every parameter widget: it records each process call made on the GUI thread and, from
// any other thread, only re-posts itself.
class RecordingWidget : public QWidget, public TMemProxy
{
    Q_OBJECT

public:
    explicit RecordingWidget(QWidget* parent = nullptr);
    ~RecordingWidget() override;

    int connectMemAPI() override;
    std::vector<ProcessCall> calls() const;
    int callCount() const;
    // Runs inside each GUI-thread process call.
    std::function<void()> onProcess;
    bool autoHideDisabled = false;
    bool disableAutoHide() const override { return autoHideDisabled; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;

private:
    mutable std::mutex m_mutex; // guards m_calls
    std::vector<ProcessCall> m_calls;
};

// Records the notifier signals it receives.
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    std::vector<int> values;
    std::vector<CSimpleNotifier*> senders;
    std::vector<QString> names;

public slots:
    void onValue(int value) { values.push_back(value); }
    void onValueFrom(int value, CSimpleNotifier* notifier)
    {
        values.push_back(value);
        senders.push_back(notifier);
    }
};

// Runs the GUI thread's event loop until the condition holds or the time is up (10 s).
bool processEventsUntil(const std::function<bool()>& condition);
// Runs the posted events of the GUI thread a few times over.
void drainEvents();

} // namespace memapi_testing
