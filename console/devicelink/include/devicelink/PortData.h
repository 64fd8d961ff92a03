#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

#include "console/console_export.h"
#include "vstapi/ServerTypes.h"

class TMIDIProxyInOut;

// The ports the port-name manager lists, and what it and its strategies read of the memory API that owns
// them.

// One port: its name (the transport's direction marker removed), the identity the MIDI transport keeps for it
// (null for "Not Assigned" and for host ports) and the host's identifier of a VST output port (empty for the
// others).
struct CPortData
{
    QString name;
    QUuid guid;
    QString identifier;
};

class CPortList : public QList<CPortData>
{
public:
    using QList<CPortData>::QList;

    QStringList getNameList() const
    {
        QStringList names;
        names.reserve(size());
        for (const CPortData& port : *this)
            names.append(port.name);
        return names;
    }
};

// One instrument: its base name ("! " in front when a port it needs is missing) and the positions of its port
// 1 and port 4 inputs and outputs in the lists in found order, -1 for none. Output port 1 is a position in
// the VST output list unless the editor runs as the standalone program (host type 1).
struct CMergedPortData
{
    QString name;
    int inputPort1 = -1;
    int inputPort4 = -1;
    int outputPort1 = -1;
    int outputPort4 = -1;
};

class CMergedPortList : public QList<CMergedPortData>
{
public:
    using QList<CMergedPortData>::QList;

    QStringList getNameList() const
    {
        QStringList names;
        names.reserve(size());
        for (const CMergedPortData& port : *this)
            names.append(port.name);
        return names;
    }
};

// What the port names are read from: the memory API's MIDI proxy of index 0 (whose port object is also the
// port accessor), the host's MIDI output ports and the VST host type. The port-name manager made for the
// product memory API answers them from it; tests answer them from a script. Called on the manager's callers'
// threads, never with the manager's lock held.
class CONSOLE_EXPORT IPortNameSource
{
public:
    virtual ~IPortNameSource() = default;
    // The proxy of index 0, or none.
    virtual TMIDIProxyInOut* portProxy() const = 0;
    // The host's MIDI output ports (display name in UTF-8, identifier in 8-bit text); none without a VST
    // connection. Valid until the next call.
    virtual const std::vector<VSTiMidiPort::MidiOutPortInfo>* midiOutPortList() const = 0;
    // 0, 1 (the standalone program) or 2 (also without a VST connection).
    virtual int vstHostType() const = 0;
};
