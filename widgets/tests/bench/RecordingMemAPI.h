#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <vector>

#include "memapi/MemProxy.h"
#include "memapi/ParamInfo.h"
#include "memapi/StdIMemAPI.h"

class CAppServer;

namespace widget_bench
{

// One parameter of the table: where a name resolves to, its range, defaults and display texts.
struct Parameter
{
    int element = 0;
    int param = 0;
    int minimum = 0;
    int maximum = 127;
    int defaultValue = 0;
    std::optional<int> alternativeDefault;
    QStringList texts;
};

// One MAPI_setIndParam call.
struct Write
{
    int element;
    int param;
    int channel;
    int value;
    bool guiThread;
};

// One gesture seen by the input filter: a press on a bound widget, the button-held moves after it, and its
// release.
struct Gesture
{
    QObject* widget = nullptr;
    int moves = 0;
    bool released = false;
};

// The memory API of the widget tests: the landed base (StdIMemAPI: observer registry, mutex, closing flag)
// over a table of named parameters. It binds pages as the editor's memory API does, records every write,
// every undo step, every gesture and every call of the information display, delivers change notifications on
// the GUI thread or from a worker thread, and filters the input of bound widgets as the editor's memory API
// does (the state before on the press, one undo step at the release when the copy record changed,
// Command-click resets).
//
// Named addresses: two hex digits (the channel; FE: the page's channel), a table name, a slash and a
// parameter name, e.g. "00kTest/kSwitch"; several joined by ";". A name missing from the table does not
// resolve.
//
// Made and used on the GUI thread; notifyFromWorker and the records may be used from any thread.
class RecordingMemAPI : public StdIMemAPI
{
public:
    RecordingMemAPI();
    ~RecordingMemAPI() override;

    // The table and the values.
    void addParameter(const QString& name, const Parameter& parameter);
    void setValue(int element, int param, int channel, int value);
    int value(int element, int param, int channel) const;

    // Tells every observer of the parameter that it changed, on the calling (GUI) thread.
    void notify(int element, int param, int channel);
    // Calls process(null, 0, 0) of every proxy registered for the parameter on a worker thread, times times
    // in a row, and waits for the worker.
    void notifyFromWorker(int element, int param, int channel, int times = 1);

    // What happened.
    std::vector<Write> writes() const;
    // The values of the writes, in order.
    std::vector<int> writtenValues() const;
    void clearRecords();
    std::vector<std::vector<TParamInfo>> undoSteps() const;
    std::vector<Gesture> gestures() const;
    int undoTimerRestarts() const { return m_undoTimerRestarts; }
    // The undo timer ran out: the next key or wheel input takes a new state before, even on the same widget.
    void expireUndoTimer();
    // Registrations and unregistrations of observer keys, in order (unregistrations negated minus one).
    std::vector<long long> registrations() const;
    int informationShown() const { return m_informationShown; }
    int informationHidden() const { return m_informationHidden; }

    // The copy records the proxy writes (operation 3), as a byte block.
    static QByteArray copyRecords(TMemProxy& proxy);
    // The records of such a block.
    static std::vector<TParamInfo> readRecords(const QByteArray& block);

    // Settings of the fake.
    bool identical = false;    // MAPI_identicalElements
    bool notifyOnWrite = true; // a write notifies the parameter's observers at once
    bool blinkState = false;   // MAPI_blinkingTimer's state
    int knobMode = 0;          // MAPI_knobMode: 0 absolute angle, 1 relative angle, 2 linear drag
    int guideMode = 0;         // MAPI_guideMode
    int sliderMode = 1;        // MAPI_sliderMode: 0 jump, 1 touch, 2 ramp, 3 relative

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    int MAPI_pairCopy(short, int, int, bool) override { return kNotImplemented; }
    int MAPI_pairBreak(short, int, int) override { return kNotImplemented; }
    int MAPI_getNumElements(int* error) const override;
    int MAPI_getNumParams(short element, int* error) const override;
    int MAPI_getNumChannels(short element, int* error) const override;
    int MAPI_getLibData(bool, int, short, short, unsigned char*, int, int*) const override
    {
        return kFailure;
    }
    int MAPI_setLibData(int, short, short, const unsigned char*, int, bool) override { return kFailure; }
    int MAPI_getLibInfo(int, short, QObject**, TLibData*, bool, unsigned char) const override
    {
        return kFailure;
    }
    int MAPI_getIndParamDefault(short element, short param, short channel, bool alternative,
                                int* error) const override;
    int MAPI_getIndParamMin(short element, short param, short channel, int* error) const override;
    int MAPI_getIndParamMax(short element, short param, short channel, int* error) const override;
    int MAPI_getIndParam(short element, short param, short channel, bool, int* error) const override;
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override;
    unsigned int MAPI_dirtyAllFlags(int* error) const override;
    unsigned int MAPI_lcdFlags(int*) const override { return 0; }
    unsigned int MAPI_smFlags(int*) const override { return 0; }
    int MAPI_parse(TCompleteAddress& address, const QString* text) const override;
    int MAPI_assignServerChannel(TMemProxy* proxy, int channel) const override;
    int MAPI_assignServer(QObject* object, int channel) const override;
    int MAPI_registerObserver(TMemProxyBasic* proxy, unsigned int id, TObserverProxy* given) override;
    int MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int id) override;
    int MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler*) const override { return kSuccess; }
    MemAPITask* MAPI_memApiTaskObject(int* error) const override;
    int MAPI_writeMIDI(const void*, int) const override { return kFailure; }
    int MAPI_readMIDI(const void*, int, bool, bool) override { return kFailure; }
    int MAPI_getIndParamDirectMemAPI(int& value, short element, short param, short channel) const override;
    int MAPI_getElementDirty(short, unsigned int) override { return kFailure; }
    int MAPI_getIndParamDirty(short, short, short, unsigned int, bool) override { return kFailure; }
    int MAPI_getIndFloatParam(int, float, int) override { return 0; }
    // The text of the value from the parameter's texts (by value - minimum), else the value in decimal.
    int MAPI_getDisplayStringForValue(short channel, int table, QString* text, QPixmap* pixmap, int value,
                                      int zero, short element, short param) const override;
    int MAPI_frequency(int*) const override { return 0; }
    int MAPI_faderConvertLinearToNonLinear(int&, short, short, int) override { return kNotImplemented; }
    int MAPI_faderConvertNonLinearToLinear(int&, short, short, int) override { return kNotImplemented; }
    void* MAPI_xtndInterface(int*) override { return nullptr; }
    int MAPI_translateSymbolicNames(TSymbolQuery*) const override { return kNotImplemented; }
    int MAPI_maxAllChannels(int*) const override { return 16; }
    int MAPI_postParamChangeMIDImsg(short, short, short, int) const override { return 0; }
    bool MAPI_identicalElements(short element, short param, short otherParam, int* error) const override;
    int MAPI_save4undo(TMemProxy* proxy) override;
    int MAPI_pushUndoObject(QBuffer* buffer) override;
    int MAPI_showInformation(TMemProxy* proxy) override;
    int MAPI_hideInformation(TMemProxy* proxy) override;
    QTimer* MAPI_blinkingTimer(bool* state, int* error) const override;
    int MAPI_incDecMode() const override { return 0; }
    int MAPI_knobMode() const override { return knobMode; }
    int MAPI_guideMode() const override { return guideMode; }
    int MAPI_sliderMode() const override { return sliderMode; }
    // The table id of the last display-text request.
    int lastDisplayTable() const { return m_lastDisplayTable; }

private:
    friend class InputFilter;

    static quint64 key(int element, int param, int channel);
    const Parameter* find(int element, int param) const;
    void pushUndo(const QByteArray& before);
    void bindTree(QObject* object, int pass, int channel) const;

    CAppServer* m_server = nullptr;
    QHash<QString, Parameter> m_table;
    mutable std::mutex m_mutex; // guards m_values, the records and m_proxies
    QHash<quint64, int> m_values;
    std::vector<Write> m_writes;
    std::vector<std::vector<TParamInfo>> m_undoSteps;
    std::vector<Gesture> m_gestures;
    std::vector<long long> m_registrations;
    QMultiHash<quint32, TMemProxyBasic*> m_proxies;
    int m_undoTimerRestarts = 0;
    int m_informationShown = 0;
    int m_informationHidden = 0;
    mutable int m_lastDisplayTable = -1;
};

} // namespace widget_bench
