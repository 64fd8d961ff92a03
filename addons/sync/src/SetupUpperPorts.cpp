// The port popups of the MIDI port setup panel: filling them from the port-name manager and the stored
// choices, and storing the chosen ports (identity and full name, the host port's identifier and name, or the
// merged entry's text and the ports it stands for).
#include <QUuid>
#include <QVariant>

#include "devicelink/MidiPortNameManager.h"
#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"
#include "syncaddon/SetupUpper.h"

namespace setup_upper_ports
{

// The mark of an entry for a stored port that is not present.
const QString& missingMark()
{
    static const QString mark = QStringLiteral("! ");
    return mark;
}

// A label may not hold the separator of a popup's label text.
QString labelOf(QString name)
{
    return name.remove(QLatin1Char(';'));
}

// The entry at a position, or an empty text outside the list.
QString at(const QStringList& list, int position)
{
    return position >= 0 && position < list.size() ? list.at(position) : QString();
}

} // namespace setup_upper_ports

void SetupUpper::loadPortPrefsFromMemAPI()
{
    if (IPrefsQuery* prefs = memAPI->MAPI_prefs())
    {
        loadUSBMergedPrefs(prefs);
        loadUSBDetailPrefs(prefs);
    }
}

void SetupUpper::savePortPrefsToMemAPI()
{
    if (IPrefsQuery* prefs = memAPI->MAPI_prefs())
    {
        if (btnUsbDetail->isChecked())
            saveUSBDetailPrefs(prefs);
        else
            saveUSBMergedPrefs(prefs);
    }
}

int SetupUpper::getDefaultUSBPortIndex(const QUuid& identity, const QString& name, bool output)
{
    if (identity.isNull())
        return 0;
    if (!portNameManager)
        return -1;
    const QUuid present = portNameManager->getValidPortGUID(identity, name, output);
    if (present.isNull())
        return -1;
    return portNameManager->getPortIndexFromUSBSortedList(present, output);
}

int SetupUpper::getDefaultUSBVSTOutPortIndex(const QString& identifier, const QString& name)
{
    if (identifier.isEmpty())
        return 0;
    if (!portNameManager)
        return -1;
    const QString present = portNameManager->getValidVSTOutPortIdentifier(identifier, name);
    if (present.isEmpty())
        return -1;
    return portNameManager->getVSTOutPortIndexFromUSBSortedList(present);
}

void SetupUpper::fillPopup(PortPopup which, const QStringList& labels, PortChoices choices, int value)
{
    QStringList cleaned;
    cleaned.reserve(labels.size());
    for (const QString& label : labels)
        cleaned.append(setup_upper_ports::labelOf(label));
    // The choices go first: a changed value re-evaluates the port status, which reads them.
    m_choices[which] = std::move(choices);
    CVPopup* port = popup(which);
    port->setLabels(cleaned.join(QLatin1Char(';')));
    port->setValue(value);
}

void SetupUpper::loadDetailPopup(PortPopup which, const QString& storedIdentity, const QString& storedName,
                                 bool output, bool vstOut)
{
    if (!portNameManager)
        return;
    QStringList labels;
    PortChoices choices;
    if (vstOut)
    {
        labels = portNameManager->getUSBSortedVSTOutPortNameList();
        choices.names = portNameManager->getUSBSortedVSTOutRealPortNameList();
        for (int i = 0; i < labels.size(); ++i)
            choices.identities.append(portNameManager->getVSTOutPortIdentifierFromUSBSortedList(i));
    }
    else
    {
        labels = portNameManager->getUSBSortedPortNameList(output);
        choices.names = portNameManager->getUSBSortedRealPortNameList(output);
        for (int i = 0; i < labels.size(); ++i)
            choices.identities.append(portNameManager->getPortGUIDFromUSBSortedList(i, output).toString());
    }

    int selected = 0;
    const bool nothingStored = vstOut ? storedIdentity.isEmpty() : QUuid(storedIdentity).isNull();
    if (!nothingStored)
    {
        const int present = vstOut ? getDefaultUSBVSTOutPortIndex(storedIdentity, storedName)
                                   : getDefaultUSBPortIndex(QUuid(storedIdentity), storedName, output);
        if (present >= 0 && present < labels.size())
            selected = present;
        else if (!storedName.isEmpty())
        {
            // The stored port is not present: it is shown, selected, after the present ones. A present port
            // whose name happens to read the same is another port and is not chosen in its place.
            labels.append(setup_upper_ports::missingMark() + portNameManager->getPortShortName(storedName));
            selected = static_cast<int>(labels.size()) - 1;
            choices.missing = selected;
        }
    }
    fillPopup(which, labels, std::move(choices), selected);
}

void SetupUpper::loadUSBDetailPrefs(IPrefsQuery* prefs)
{
    const bool host1 = standalone();
    auto text = [prefs](int key) { return prefs->getProperty(key).toString(); };
    if (host1)
        loadDetailPopup(kInput1, text(kPrefStandaloneInput1), text(kPrefStandaloneInput1Name), false, false);
    loadDetailPopup(kInput4, text(host1 ? kPrefStandaloneInput4 : kPrefInput4),
                    text(host1 ? kPrefStandaloneInput4Name : kPrefInput4Name), false, false);
    if (host1)
        loadDetailPopup(kOutput1, text(kPrefStandaloneOutput1), text(kPrefStandaloneOutput1Name), true,
                        false);
    else
        loadDetailPopup(kOutput1, text(kPrefVstOut), text(kPrefVstOutName), true, true);
    loadDetailPopup(kOutput4, text(host1 ? kPrefStandaloneOutput4 : kPrefOutput4),
                    text(host1 ? kPrefStandaloneOutput4Name : kPrefOutput4Name), true, false);
}

void SetupUpper::loadUSBMergedPrefs(IPrefsQuery* prefs)
{
    if (!portNameManager)
        return;
    QStringList labels = portNameManager->getMergedPortNameList();
    PortChoices choices;
    choices.names = labels;
    const QString stored = prefs->getProperty(standalone() ? kPrefStandaloneMerged : kPrefMerged).toString();
    int selected = 0;
    if (!stored.isEmpty())
    {
        const int present = static_cast<int>(labels.indexOf(stored));
        if (present >= 0)
            selected = present;
        else
        {
            labels.append(setup_upper_ports::missingMark() + stored);
            selected = static_cast<int>(labels.size()) - 1;
            choices.missing = selected;
        }
    }
    fillPopup(kMerged, labels, std::move(choices), selected);
}

void SetupUpper::saveDetailPopup(IPrefsQuery* prefs, PortPopup which, int identityKey, int nameKey)
{
    const PortChoices& choices = m_choices[which];
    const int chosen = popup(which)->value();
    // An entry for a missing port, or one the panel never listed, leaves the stored choice as it was.
    if (chosen == choices.missing || chosen < 0 || chosen >= choices.names.size() ||
        chosen >= choices.identities.size())
        return;
    (void)prefs->setProperty(identityKey, choices.identities.at(chosen));
    (void)prefs->setProperty(nameKey, choices.names.at(chosen));
}

void SetupUpper::saveUSBDetailPrefs(IPrefsQuery* prefs)
{
    if (standalone())
    {
        saveDetailPopup(prefs, kInput1, kPrefStandaloneInput1, kPrefStandaloneInput1Name);
        saveDetailPopup(prefs, kInput4, kPrefStandaloneInput4, kPrefStandaloneInput4Name);
        saveDetailPopup(prefs, kOutput1, kPrefStandaloneOutput1, kPrefStandaloneOutput1Name);
        saveDetailPopup(prefs, kOutput4, kPrefStandaloneOutput4, kPrefStandaloneOutput4Name);
    }
    else
    {
        saveDetailPopup(prefs, kInput4, kPrefInput4, kPrefInput4Name);
        saveDetailPopup(prefs, kOutput1, kPrefVstOut, kPrefVstOutName);
        saveDetailPopup(prefs, kOutput4, kPrefOutput4, kPrefOutput4Name);
    }
}

void SetupUpper::saveUSBMergedPrefs(IPrefsQuery* prefs)
{
    if (!portNameManager)
        return;
    const PortChoices& choices = m_choices[kMerged];
    const int chosen = lstUSBPort->value();
    if (chosen == choices.missing || chosen < 0 || chosen >= choices.names.size())
        return;
    const QString entry = choices.names.at(chosen);
    // The manager's lists may have been renewed since the popup was filled: the entry is looked up again, and
    // one that has gone writes nothing.
    const QStringList merged = portNameManager->getMergedPortNameList();
    const int position =
        setup_upper_ports::at(merged, chosen) == entry ? chosen : static_cast<int>(merged.indexOf(entry));
    if (position < 0)
        return;

    const bool host1 = standalone();
    (void)prefs->setProperty(host1 ? kPrefStandaloneMerged : kPrefMerged, entry);

    const QStringList inputs = portNameManager->getRealPortNameList(false);
    const QStringList outputs = portNameManager->getRealPortNameList(true);
    const QStringList vstOutputs = portNameManager->getVSTOutRealPortNameList();
    auto writePort = [&](int index, bool output, int identityKey, int nameKey)
    {
        const QStringList& names = output ? outputs : inputs;
        if (index < 0 || index >= names.size())
            return;
        (void)prefs->setProperty(identityKey, portNameManager->getPortGUID(index, output).toString());
        (void)prefs->setProperty(nameKey, names.at(index));
    };
    if (host1)
    {
        writePort(portNameManager->getInputPort1FromMergedPort(position), false, kPrefStandaloneInput1,
                  kPrefStandaloneInput1Name);
        writePort(portNameManager->getInputPort4FromMergedPort(position), false, kPrefStandaloneInput4,
                  kPrefStandaloneInput4Name);
        writePort(portNameManager->getOutputPort1FromMergedPort(position), true, kPrefStandaloneOutput1,
                  kPrefStandaloneOutput1Name);
        writePort(portNameManager->getOutputPort4FromMergedPort(position), true, kPrefStandaloneOutput4,
                  kPrefStandaloneOutput4Name);
        return;
    }
    writePort(portNameManager->getInputPort4FromMergedPort(position), false, kPrefInput4, kPrefInput4Name);
    // Outside the standalone program the output of port 1 is the host's port, an index of its list.
    const int vstOut = portNameManager->getOutputPort1FromMergedPort(position);
    if (vstOut >= 0 && vstOut < vstOutputs.size())
    {
        (void)prefs->setProperty(kPrefVstOut, portNameManager->getVSTOutPortIdentifier(vstOut));
        (void)prefs->setProperty(kPrefVstOutName, vstOutputs.at(vstOut));
    }
    writePort(portNameManager->getOutputPort4FromMergedPort(position), true, kPrefOutput4, kPrefOutput4Name);
}
