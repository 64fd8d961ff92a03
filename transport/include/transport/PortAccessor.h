#pragma once

#include <QMap>
#include <QString>
#include <QUuid>

#include "transport/MIDITransport.h"
#include "transport/transport_export.h"

// Port accessors: lasting identities (UUIDs) for the MIDI ports, remembered in the user's settings from one
// run to the next, so that a port chosen by identity is found again. A port keeps its identity while it is
// listed under the same number with the same display name; the two form its port key ("2;Synth Port1").
//
// Settings, for the organisation and application given: two parallel string lists per direction,
// "/preferences/SystemPorts/Input/portNames" with the port keys and "/preferences/SystemPorts/Input/portIds"
// with their identities (braced, lower-case), and the same under "Output". Entries are only ever appended.
//
// An accessor is created, asked and released on one thread; it has no lock.
class TRANSPORT_EXPORT UniIMIDIPortAccessor : public IMIDIPortAccessor
{
public:
    UniIMIDIPortAccessor(const QString& organisation, const QString& application);

    // Stores the identities not yet in the settings, then deletes the accessor.
    void Release() override;
    // The identity of the first port, inputs before outputs, each in identity order, whose display name is
    // name (case included); the direction does not narrow the search. Null when there is none.
    QUuid portIdentity(const QString& name, bool direction) const override;
    // The whole port key of an identity, or "<unknown port name>".
    QString portName(const QUuid& identity) const override;
    int numberOfPlugs(bool direction) const override;
    QMap<QUuid, QString> plugs(bool direction) const override;
    ~UniIMIDIPortAccessor() override;

    // The display name of the endpoint at a 0-based index; empty when there is none.
    virtual QString identifierForIndex(int index, bool direction) const = 0;
    // The number of endpoints of a direction.
    virtual int getNumberOfPlugs(bool direction) const = 0;

    // Fills both tables from the endpoints and the settings, once.
    void init();
    // Appends the identities not yet stored to the settings; false, and reported, when they could not be
    // written.
    bool store() const;

private:
    QMap<QUuid, QString> m_inputs;
    QMap<QUuid, QString> m_outputs;
    QString m_organisation;
    QString m_application;
};

// The identity text of the MIDI layer's endpoint at a 0-based index among the sources (output false) or the
// destinations (true): the device name, " " and the endpoint name without that prefix ("Synth" and "Port1" or
// "Synth Port1" give "Synth Port1"); a nameless device is "Unknown Device", a nameless endpoint "Port #" and
// its 1-based number. Empty when there is no such endpoint. Every accessor of lasting port ids names ports by
// it.
TRANSPORT_EXPORT QString MIDIEndpointIdentity(bool output, int index);

// The accessor over the MIDI layer's endpoints; its display names are MIDIEndpointIdentity.
class TRANSPORT_EXPORT MacIMIDIPortAccessor : public UniIMIDIPortAccessor
{
public:
    using UniIMIDIPortAccessor::UniIMIDIPortAccessor;

    QString identifierForIndex(int index, bool direction) const override;
    int getNumberOfPlugs(bool direction) const override;
};

// Creates an accessor over the MIDI layer's endpoints and fills it; given up with Release.
TRANSPORT_EXPORT IMIDIPortAccessor* MIDIPortAccessor(const QString& organisation, const QString& application);
