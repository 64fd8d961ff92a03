/*
 * Gives MIDI ports identities, UUIDs that stay the same from one run to the next. init builds a
 * key such as "1;Synth Port1" for each port present, looks it up in two parallel lists in the
 * settings, and makes a new UUID where none is stored. The lookups then answer from the two maps
 * init filled, without asking the system again. Release stores the new identities and deletes the
 * object. The Mac subclass supplies the port counts and names, and the factory at the end
 * constructs it and runs init.
 */
#include "transport/PortAccessor.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <string>

#include "jstd/JDebug.h"
#include "platform/midi/MidiServices.h"

namespace port_accessor
{

// True chooses the outputs, false the inputs, here and throughout. Position n of this list belongs
// to position n of the list under idsKey, so the two must be written together.
QString namesKey(bool direction)
{
    return direction ? QStringLiteral("/preferences/SystemPorts/Output/portNames")
                     : QStringLiteral("/preferences/SystemPorts/Input/portNames");
}

QString idsKey(bool direction)
{
    return direction ? QStringLiteral("/preferences/SystemPorts/Output/portIds")
                     : QStringLiteral("/preferences/SystemPorts/Input/portIds");
}

// The display name part of a port key.
QString keyName(const QString& key)
{
    // "1;Synth Port1" splits into "1" and "Synth Port1", and the second is the name. "1;" leaves a
    // single part and so gives an empty name.
    const QStringList parts = key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts.at(1) : QString();
}

// The identity stored for a key: the first position of the key that has a readable identity beside it. A
// key past the end of the ids list, or beside a text that is no identity, has none there.
QUuid storedIdentity(const QStringList& names, const QStringList& ids, const QString& key)
{
    for (qsizetype at = names.indexOf(key); at >= 0; at = names.indexOf(key, at + 1))
    {
        // Positions only grow from here, so no later match could have an id either.
        if (at >= ids.size())
            break;
        const QUuid identity(ids.at(at));
        if (!identity.isNull())
            return identity;
    }
    return QUuid();
}

} // namespace port_accessor
using port_accessor::idsKey;
using port_accessor::keyName;
using port_accessor::namesKey;
using port_accessor::storedIdentity;

UniIMIDIPortAccessor::UniIMIDIPortAccessor(const QString& organisation, const QString& application)
    : m_organisation(organisation), m_application(application)
{
}

UniIMIDIPortAccessor::~UniIMIDIPortAccessor() = default;

// Calls getNumberOfPlugs and identifierForIndex, which the subclass implements, so it must run
// after construction is complete; a base constructor could not reach them.
void UniIMIDIPortAccessor::init()
{
    // The user's own settings, which the user can always write; reading falls back to the machine's.
    const QSettings settings(QSettings::UserScope, m_organisation, m_application);
    for (const bool direction : {false, true})
    {
        const QStringList names = settings.value(namesKey(direction)).toStringList();
        const QStringList ids = settings.value(idsKey(direction)).toStringList();
        QMap<QUuid, QString>& table = direction ? m_outputs : m_inputs;
        const int count = getNumberOfPlugs(direction);
        for (int i = 0; i < count; ++i)
        {
            // The three texts are filled in at once, so a "%1" inside a device's name is not
            // replaced in its turn. Index 0 gives number 1.
            const QString key = QStringLiteral("%1%2%3").arg(QString::number(i + 1), QStringLiteral(";"),
                                                             identifierForIndex(i, direction));
            QUuid identity = storedIdentity(names, ids, key);
            if (identity.isNull())
                identity = QUuid::createUuid();
            table.insert(identity, key);
        }
    }
}

// Only appends: stored entries are neither changed nor removed, so a port that is unplugged now
// keeps its identity for later. Answers true when there was nothing to write.
bool UniIMIDIPortAccessor::store() const
{
    QSettings settings(QSettings::UserScope, m_organisation, m_application);
    bool changed = false;
    for (const bool direction : {false, true})
    {
        QStringList names = settings.value(namesKey(direction)).toStringList();
        QStringList ids = settings.value(idsKey(direction)).toStringList();
        QList<QUuid> known;
        known.reserve(ids.size());
        for (const QString& id : ids)
            known.append(QUuid(id));

        const QMap<QUuid, QString>& table = direction ? m_outputs : m_inputs;
        QStringList newNames;
        QStringList newIds;
        for (auto entry = table.constBegin(); entry != table.constEnd(); ++entry)
        {
            if (known.contains(entry.key()))
                continue;
            // Suppose the names hold "1;Synth Port1" and the ids are empty. init finds no identity
            // and makes one; here the ids become an empty text and the new UUID, and the key
            // stands in names twice. The next init passes over position 0 and finds the UUID at
            // position 1.
            newNames.append(entry.value());
            newIds.append(entry.key().toString());
        }
        if (newNames.isEmpty())
            continue;
        // Lists of unequal length are evened out first, so that what is appended stays side by side: an empty
        // name matches no key, an empty id is no identity.
        while (names.size() < ids.size())
            names.append(QString());
        while (ids.size() < names.size())
            ids.append(QString());
        settings.setValue(namesKey(direction), names + newNames);
        settings.setValue(idsKey(direction), ids + newIds);
        changed = true;
    }
    if (!changed)
        return true;
    // setValue only changes the values in memory; a failed write shows in status after sync.
    settings.sync();
    if (settings.status() != QSettings::NoError)
    {
        JSTD::JDebug::dumpError("!!! MIDI port identities could not be written to %s\n",
                                qPrintable(settings.fileName()));
        return false;
    }
    return true;
}

// Ends the object's life, so it must have been made with new and must not be used afterwards. The
// identities are written first, while the maps still exist.
void UniIMIDIPortAccessor::Release()
{
    store();
    delete this;
}

// Compares the name without the port's number. The inputs are searched first, and within a map the
// entries come in the order of their UUIDs.
QUuid UniIMIDIPortAccessor::portIdentity(const QString& name, bool) const
{
    for (const QMap<QUuid, QString>* table : {&m_inputs, &m_outputs})
        for (auto entry = table->constBegin(); entry != table->constEnd(); ++entry)
            if (keyName(entry.value()) == name)
                return entry.key();
    return QUuid();
}

QString UniIMIDIPortAccessor::portName(const QUuid& identity) const
{
    for (const QMap<QUuid, QString>* table : {&m_inputs, &m_outputs})
    {
        const auto found = table->constFind(identity);
        if (found != table->constEnd())
            return *found;
    }
    return QStringLiteral("<unknown port name>");
}

int UniIMIDIPortAccessor::numberOfPlugs(bool direction) const
{
    return static_cast<int>((direction ? m_outputs : m_inputs).size());
}

// The map is ordered by UUID, not by port number; the number is found only at the front of each
// key.
QMap<QUuid, QString> UniIMIDIPortAccessor::plugs(bool direction) const
{
    return direction ? m_outputs : m_inputs;
}

QString MIDIEndpointIdentity(bool output, int index)
{
    const MIDIEndpointRef endpoint = output ? MIDIGetDestination(index) : MIDIGetSource(index);
    if (!endpoint)
        return QString();
    std::string text;
    const QString device = MIDIEndpointGetDeviceName(endpoint, &text) == kMIDINoError && !text.empty()
                               ? QString::fromStdString(text)
                               : QStringLiteral("Unknown Device");
    // Empties the device's name out, so that it cannot be taken for the port's.
    text.clear();
    QString name = MIDIEndpointGetName(endpoint, &text) == kMIDINoError && !text.empty()
                       ? QString::fromStdString(text)
                       : QStringLiteral("Port #%1").arg(index + 1);
    const QString prefix = device + QLatin1Char(' ');
    // Keeps the device from being named twice: for device "Synth", both "Port1" and "Synth Port1"
    // give "Synth Port1".
    return prefix + name.remove(prefix);
}

QString MacIMIDIPortAccessor::identifierForIndex(int index, bool direction) const
{
    return MIDIEndpointIdentity(direction, index);
}

int MacIMIDIPortAccessor::getNumberOfPlugs(bool direction) const
{
    return direction ? MIDIGetNumberOfDestinations() : MIDIGetNumberOfSources();
}

IMIDIPortAccessor* MIDIPortAccessor(const QString& organisation, const QString& application)
{
    auto* accessor = new MacIMIDIPortAccessor(organisation, application);
    accessor->init();
    return accessor;
}
