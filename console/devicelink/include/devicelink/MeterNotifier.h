#pragma once

#include <QObject>
#include <QString>

#include "console/console_export.h"
#include "memapi/Notifiers.h"
#include "r7q/EditorMidi.h"

class QTimer;
class R7QIMemAPI;

// One level meter of an effect block: bound to a named meter address like any notifier, it asks the
// instrument for the block's meter reading when it connects and then every interval (8000 ms) while the
// instrument is online, picks its readings out of the meter messages the receive dispatcher passes on, and
// hands each one to its owner as an ordinary value change (0 while offline).
//
// Request addresses by the bound element (the channel is the part for the per-part meters):
//   214 -> 62 40 00, 215 -> 63 40 00, 216 -> 61 00 00, 217 -> 62 cc 00, 218 -> 63 cc 00 (cc = channel);
// any other element, or a negative channel with 217 or 218, requests nothing.
//
// The notifier is a Qt child of its receiver and goes with it.
//
// GUI thread: the timer and both connections are made there; the requests are written with MAPI_writeMIDI,
// which serialises writes itself.
class CONSOLE_EXPORT CMeterNotifier : public CSimpleNotifier
{
    Q_OBJECT

public:
    static constexpr int kRequestInterval = 8000;

    CMeterNotifier(R7QIMemAPI* api, QObject* receiver, const QString& namedAddress, int channel,
                   const char* slot);
    ~CMeterNotifier() override;

    void applyConnection(int channel) override;

    // The address requested, 00 00 00 before the first start.
    R7QEditorMidi::Address requestAddress() const { return m_requestAddress; }
    QTimer* timer() const { return m_timer; }
    // The period of the repeated requests from the next start on (tests shorten it).
    void setRequestInterval(int ms) { m_interval = ms; }

public slots:
    void start();
    void stop();
    void receiveMIDI(int nBytes, unsigned char* pData);

protected slots:
    void updateOnline();
    void postMeterRequest();
    void postMeterStopRequest();

private:
    // Sets the request address from the bound element and channel; false when there is none.
    bool makeRequestAddress();
    bool isOnline() const;

    R7QEditorMidi::Address m_requestAddress;
    R7QIMemAPI* m_api;
    QTimer* m_timer;
    CSimpleNotifier* m_online = nullptr;
    int m_interval = kRequestInterval;
};
