/*
 * Polls the instrument for a level reading at a timer's pace while the editor is online and passes
 * the matching replies to setValue. The element of the connection picks the address to poll, and
 * the same address later filters the incoming messages. A second notifier on the online state
 * starts and stops the polling. The timer and the incoming meter signal are connected only if the
 * main thread runs at construction.
 */
#include "devicelink/MeterNotifier.h"

#include <QTimer>
#include <QVariant>

#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/Helpers.h"

using R7QEditorMidi::Address;
using R7QEditorMidi::CParameterChange;
using R7QEditorMidi::CParameterRequest;

namespace meter_notifier
{
using EditorAddresses::kEditorState;
using EditorAddresses::kOnline;
using EditorAddresses::kOnlineValue;
// The reading is bytes 8 and 9 of a message of at least this many bytes.
constexpr int kMeterMessageBytes = 11;
} // namespace meter_notifier

CMeterNotifier::CMeterNotifier(R7QIMemAPI* api, QObject* receiver, const QString& namedAddress, int channel,
                               const char* slot)
    : CSimpleNotifier(receiver, nullptr), m_api(api), m_timer(new QTimer(this))
{
    // Without an API nothing is connected, but the timer already exists, so stop() and the
    // destructor can use it unchecked, and isOnline() answers false.
    if (!api)
        return;
    (void)CSimpleNotifier::Create(*api, receiver, namedAddress, channel, slot, this);
    m_online = CSimpleNotifier::Create(*api, this, QStringLiteral("00kEditorState/kOnline"), 0,
                                       SLOT(updateOnline()));
    if (NS_Utilities::mainThreadRunning())
    {
        // Without these two connections start() still sends its one request, but no repeat and no
        // reading follows.
        connect(m_timer, SIGNAL(timeout()), this, SLOT(postMeterRequest()));
        (void)api->MAPI_signalSlot(SIGNAL(meterLevelReceived(int, unsigned char*)), this,
                                   SLOT(receiveMIDI(int, unsigned char*)), true);
    }
}

CMeterNotifier::~CMeterNotifier()
{
    // The timer is a child object, which QObject deletes after this body.
    if (m_timer->isActive() && NS_Utilities::mainThreadRunning())
        m_timer->stop();
}

void CMeterNotifier::applyConnection(int channel)
{
    // The base step goes first, so start() builds the address from the element and channel as that
    // step leaves them.
    CSimpleNotifier::applyConnection(channel);
    start();
}

bool CMeterNotifier::makeRequestAddress()
{
    // Turns the element into the address to poll. Elements 214 to 216 have fixed addresses, while
    // 217 and 218 put the part in the middle byte: element 217 with channel 3 gives 62 03 00. On
    // false the old address stays in place.
    const int part = channel;
    switch (element)
    {
    case 214:
        m_requestAddress = Address(0x62, 0x40, 0x00);
        return true;
    case 215:
        m_requestAddress = Address(0x63, 0x40, 0x00);
        return true;
    case 216:
        m_requestAddress = Address(0x61, 0x00, 0x00);
        return true;
    case 217:
    case 218:
        if (part < 0)
            return false;
        m_requestAddress =
            Address(element == 217 ? 0x62 : 0x63, static_cast<unsigned char>(part & 0x7F), 0x00);
        return true;
    default:
        return false;
    }
}

void CMeterNotifier::start()
{
    // Also serves as a restart: the old timer stops before the address changes, and an element
    // without a meter leaves it stopped.
    const bool guiThread = NS_Utilities::mainThreadRunning();
    if (guiThread && m_timer->isActive())
        m_timer->stop();
    if (!makeRequestAddress())
        return;
    // One request goes out at once, so the first reading does not wait for a whole interval.
    postMeterRequest();
    if (guiThread)
        m_timer->start(m_interval);
}

void CMeterNotifier::stop()
{
    if (m_timer->isActive() && NS_Utilities::mainThreadRunning())
        m_timer->stop();
}

bool CMeterNotifier::isOnline() const
{
    return m_api && m_api->MAPI_getIndParam(meter_notifier::kEditorState, meter_notifier::kOnline, 0, false,
                                            nullptr) == meter_notifier::kOnlineValue;
}

void CMeterNotifier::postMeterRequest()
{
    // A tick while offline writes nothing.
    if (!isOnline())
        return;
    int device = 0;
    if (IPrefsQuery* prefs = m_api->MAPI_prefs())
        device = prefs->getProperty(0).toInt();
    CParameterRequest request;
    request.initialize();
    request.setAddress(m_requestAddress);
    request.setDeviceNumber(device);
    (void)m_api->MAPI_writeMIDI(request.getMessage(), request.size());
}

void CMeterNotifier::postMeterStopRequest() {}

void CMeterNotifier::receiveMIDI(int nBytes, unsigned char* pData)
{
    if (!pData || nBytes < meter_notifier::kMeterMessageBytes)
        return;
    // The signal carries readings for several meters, so a message counts only if its address is
    // the one polled here.
    CParameterChange change;
    change.initialize();
    change.setAddress(m_requestAddress);
    if (!change.compareAddress(nBytes, pData))
        return;
    // The low byte comes first: bytes 34 and 01 give 0x134, which is 308.
    setValue(pData[8] | (pData[9] << 8));
}

void CMeterNotifier::updateOnline()
{
    if (isOnline())
    {
        start();
        return;
    }
    stop();
    // The zero comes after the stop, so a meter does not stay at its last level when the
    // instrument goes offline.
    setValue(0);
}
