/*
 * Works through a queue of parameter addresses one entry at a time, either asking the instrument
 * for a value or sending it the editor's. The queue and device number are set first; start then
 * connects the answers and sends the first entry. An entry that needs an answer ends sendNext, and
 * parameterChangeReceived goes on with the queue when that answer comes; the others are worked off
 * in a loop. Progress follows from the queue's remaining length, and reaching 100 closes the run.
 * m_mutex guards this shared state.
 */
#include "devicelink/SyncParamSender.h"

#include <QTime>

#include "devicelink/MidiReceive.h"
#include "memapi/EditorAddresses.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"

using R7QEditorMidi::Address;
using R7QEditorMidi::CParameterChangeRequest;
using R7QEditorMidi::CParameterRequest;
using R7QEditorMidi::kModeChangeAdrs;
using R7QEditorMidi::kModeWithoutChangeAdrs;
using R7QEditorMidi::kSyncToInstrument;
using R7QEditorMidi::kVoiceModeVoiceNumberAdrs;
using R7QEditorMidi::SSendAdrs;

namespace sync_param_sender
{
// The editor's mode (kEditorState/kMode) and the voice number of part 1 (kMultiPartVoice/kProgramNumber).
using EditorAddresses::kEditorState;
using EditorAddresses::kMode;
using EditorAddresses::kProgramNumber;
constexpr short kPartVoice = 48;
// The instrument's modes the editor serves.
constexpr int kVoiceMode = 0;
constexpr int kMultiMode = 5;
} // namespace sync_param_sender

CSyncParamSender::CSyncParamSender(R7QIMemAPI* api, R7QQObject* editor) : m_api(api), m_editor(editor) {}

CSyncParamSender::~CSyncParamSender() = default;

void CSyncParamSender::setAddressQueue(const QList<SSendAdrs>& queue)
{
    // Queue and total change under one lock, so that takePercentage does not measure a new queue
    // against an old total.
    std::lock_guard lock(m_mutex);
    m_queue = queue;
    m_total = static_cast<int>(queue.size());
}

void CSyncParamSender::setDeviceNumber(int number)
{
    std::lock_guard lock(m_mutex);
    m_deviceNumber = number;
}

int CSyncParamSender::deviceNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceNumber;
}

int CSyncParamSender::queued() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

int CSyncParamSender::total() const
{
    std::lock_guard lock(m_mutex);
    return m_total;
}

bool CSyncParamSender::start()
{
    if (CMidiReceive* dispatcher = m_api ? m_api->receiveDispatcher() : nullptr)
    {
        // The direct connection runs the slot on the thread that emits the answer. With
        // Qt::UniqueConnection a repeated start gets an invalid connection back, which must not
        // replace the kept one, or takePercentage could not disconnect it at the end.
        QMetaObject::Connection connection =
            connect(dispatcher, &CMidiReceive::parameterChangeReceive, this,
                    &CSyncParamSender::parameterChangeReceived,
                    static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
        std::lock_guard lock(m_mutex);
        if (connection)
            m_dispatcherConnection = connection;
    }
    if (m_api)
        (void)m_api->MAPI_signalSlot(SIGNAL(bulkError(Bulk::Error)), this,
                                     SLOT(parameterChangeError(Bulk::Error)), false);
    return sendNext();
}

// An entry counts as done once it has left the queue. Of 3 entries, 2 left give (3 - 2) * 100 / 3
// = 33, 1 left gives 66 and none gives 100. The division rounds down, so entries still queued keep
// the result below 100.
int CSyncParamSender::takePercentage()
{
    int percent = 0;
    QMetaObject::Connection connection;
    {
        std::lock_guard lock(m_mutex);
        if (m_total <= 0)
            return 100;
        percent = (m_total - static_cast<int>(m_queue.size())) * 100 / m_total;
        if (percent < 100)
            return percent;
        // A total of 0 closes the run: later answers are ignored, and a further call returns 100
        // without setting the end time again.
        m_total = 0;
        connection = m_dispatcherConnection;
        m_dispatcherConnection = QMetaObject::Connection();
    }
    if (connection)
        disconnect(connection);
    if (CMidiReceive* dispatcher = m_api ? m_api->receiveDispatcher() : nullptr)
        dispatcher->setSyncEndTime(QTime::currentTime());
    return percent;
}

void CSyncParamSender::emitProgress()
{
    emit progress(takePercentage());
}

bool CSyncParamSender::writeWatched(const unsigned char* bytes, int length)
{
    // Started before the write: an answer that came first would stop a timer not yet running, and
    // the later start would have no stop.
    if (m_editor)
        m_editor->startBulkTimer();
    return m_api && m_api->MAPI_writeMIDI(bytes, length) >= 0;
}

// Needs a non-null m_api, which it does not test. A MIDI data byte carries 7 bits, so 5 stays 5
// but 130 would go out as 2.
bool CSyncParamSender::sendEditorValue(const Address& address, int device)
{
    const int value = address == kModeChangeAdrs
                          ? m_api->MAPI_getIndParam(sync_param_sender::kEditorState, sync_param_sender::kMode,
                                                    0, false, nullptr)
                          : m_api->MAPI_getIndParam(sync_param_sender::kPartVoice,
                                                    sync_param_sender::kProgramNumber, 0, false, nullptr);
    CParameterChangeRequest change;
    change.initialize();
    change.setAddress(address);
    change.setDeviceNumber(device);
    change.insertData(static_cast<unsigned char>(value & 0x7F));
    return writeWatched(change.getMessage(), change.size());
}

bool CSyncParamSender::sendNext()
{
    if (!m_api)
        return false;
    for (;;)
    {
        SSendAdrs entry;
        int device = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.isEmpty())
                return false;
            entry = m_queue.takeFirst();
            device = m_deviceNumber;
            // Set before anything is written, so that an answer arriving at once is recognised.
            // Values that go through the core below wait for no answer and leave m_awaited alone.
            if (entry.direction != kSyncToInstrument || entry.address == kModeChangeAdrs ||
                entry.address == kVoiceModeVoiceNumberAdrs)
                m_awaited = entry.address;
        }
        if (entry.direction == kSyncToInstrument &&
            (entry.address == kModeChangeAdrs || entry.address == kVoiceModeVoiceNumberAdrs))
            return sendEditorValue(entry.address, device);

        CParameterRequest request;
        request.initialize();
        request.setAddress(entry.address);
        request.setDeviceNumber(device);
        if (entry.direction != kSyncToInstrument)
            return writeWatched(request.getMessage(), request.size());

        // The core answers the request with the model's value, which goes to the instrument.
        const int taken = m_api->MAPI_receiveMIDI(request.size(), request.getMessage());
        const int percent = takePercentage();
        emit progress(percent);
        if (taken != 0)
        {
            emit requestRefused();
            return false;
        }
        // At 100 the queue is worked off, and the manager may already have handed in the next feature's.
        if (percent >= 100)
            return true;
    }
}

void CSyncParamSender::parameterChangeReceived(Address adrs, int value)
{
    int device = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_total == 0)
            return;
        // A mode may come back under either of its two addresses. Any other address leaves the
        // timer running and the queue as it is.
        if (!(adrs == m_awaited || (m_awaited == kModeChangeAdrs && adrs == kModeWithoutChangeAdrs)))
            return;
        device = m_deviceNumber;
    }
    if (m_editor)
        m_editor->stopBulkTimer();
    // A reported mode of 3, say, is neither 0 nor 5: the queue does not advance, m_awaited stays,
    // and writeWatched starts the timer anew.
    if ((adrs == kModeChangeAdrs || adrs == kModeWithoutChangeAdrs) &&
        value != sync_param_sender::kVoiceMode && value != sync_param_sender::kMultiMode)
    {
        // A mode the editor does not serve: ask for the editor's and keep waiting for the answer.
        (void)sendEditorValue(kModeChangeAdrs, device);
        return;
    }
    const int percent = takePercentage();
    emit progress(percent);
    if (percent < 100)
        (void)sendNext();
}

void CSyncParamSender::parameterChangeError(Bulk::Error) {}
