#include "devicelink/PortNameStrategy.h"

const CPortNameStrategyMac s_portNameStrategyMac;
const CPortNameStrategyMacCubase s_portNameStrategyMacCubase;
const CPortNameStrategyWDM s_portNameStrategyWDM;
const CPortNameStrategyWinLegacy s_portNameStrategyWinLegacy;
const CPortNameStrategyZNET s_portNameStrategyZNET;
const CPortNameStrategyFW s_portNameStrategyFW;

namespace
{

// A pattern matched against a whole name.
QRegularExpression whole(const char* text)
{
    QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromLatin1(text)));
    pattern.optimize();
    return pattern;
}

// A pattern searched for anywhere in a name, or removed from it.
QRegularExpression search(const char* text)
{
    QRegularExpression pattern(QString::fromLatin1(text));
    pattern.optimize();
    return pattern;
}

// One naming style. The merging styles fill every field; the sorting-only ones the recognising and the
// device-number patterns.
struct Patterns
{
    QRegularExpression inputName;          // recognises an input (whole)
    QRegularExpression outputName;         // recognises an output or a VST output (whole)
    QRegularExpression deviceNumber;       // capture 1: the device number of a port
    QRegularExpression portNumber;         // removed from a key to leave the base name
    QRegularExpression shortName;          // removed from a name to form its key
    QRegularExpression mergedName;         // recognises a merged name (whole)
    QRegularExpression mergedDeviceNumber; // capture 1: the device number of a merged name
    QString port1Suffix;
    QString port4Suffix;
    bool nameOrderWithinDevice = true; // ports of one device ordered by name, or left as they are
};

// The patterns are made once, compiled at once, and only read afterwards.
const Patterns& macPatterns()
{
    static const Patterns patterns{whole("^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$"),
                                   whole("^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$"),
                                   search(" ([0-9]+) Port[1-5]$"),
                                   search(" Port[1-5]$"),
                                   search("^KORVEL "),
                                   whole("^Tarnlow [AB]( [0-9]+)?$"),
                                   search(" ([0-9]+)$"),
                                   QStringLiteral(" Port1"),
                                   QStringLiteral(" Port4"),
                                   true};
    return patterns;
}

const Patterns& macCubasePatterns()
{
    static const Patterns patterns{
        whole("^KORVEL Tarnlow [AB]( [0-9]+)? KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$"),
        whole("^KORVEL Tarnlow [AB]( [0-9]+)? KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$"),
        search(" ([0-9]+) Port[1-5]$"),
        search(" Port[1-5]$"),
        search("^KORVEL Tarnlow [AB]( [0-9]+)? KORVEL "),
        whole("^Tarnlow [AB]( [0-9]+)?$"),
        search(" ([0-9]+)$"),
        QStringLiteral(" Port1"),
        QStringLiteral(" Port4"),
        true};
    return patterns;
}

const Patterns& wdmPatterns()
{
    // The device number is the leading number before "- ", of ports and merged names alike.
    static const Patterns patterns{whole("^([0-9]+- )?Korvel Tarnlow [AB]-[1-5]$"),
                                   whole("^([0-9]+- )?Korvel Tarnlow [AB]-[1-5]$"),
                                   search("^([0-9]+)- "),
                                   search("-[1-5]$"),
                                   search("Korvel "),
                                   whole("^([0-9]+- )?Tarnlow [AB]$"),
                                   search("^([0-9]+)- "),
                                   QStringLiteral("-1"),
                                   QStringLiteral("-4"),
                                   true};
    return patterns;
}

const Patterns& winLegacyPatterns()
{
    // The device-number group holds one digit and repeats: capture 1 is the last digit (device 12 reads 2).
    // Removing " IN" and " OUT" gives an input and an output of one port the same key.
    static const Patterns patterns{whole("^KORVEL USB IN [0-9]+-[1-5]$"),
                                   whole("^KORVEL USB OUT [0-9]+-[1-5]$"),
                                   search(" ([0-9])+-[1-5]$"),
                                   search("-[1-5]$"),
                                   search("( IN)?( OUT)?"),
                                   whole("^KORVEL USB [0-9]+$"),
                                   search(" ([0-9]+)$"),
                                   QStringLiteral("-1"),
                                   QStringLiteral("-4"),
                                   true};
    return patterns;
}

const Patterns& znetPatterns()
{
    static const Patterns patterns{whole("^Tarnlow [AB]( [0-9]+)?$"),
                                   whole("^Tarnlow [AB]( [0-9]+)?$"),
                                   search(" ([0-9]+)$"),
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   false};
    return patterns;
}

const Patterns& fwPatterns()
{
    static const Patterns patterns{whole("^Tarnlow [AB](\\([0-9]+\\))? Main$"),
                                   whole("^Tarnlow [AB](\\([0-9]+\\))? Main$"),
                                   search("\\(([0-9]+)\\)? Main$"),
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   false};
    return patterns;
}

bool matches(const QRegularExpression& pattern, const QString& name)
{
    return pattern.match(name).hasMatch();
}

// Capture 1 of the first match, or 1 when the name has none.
int deviceNumber(const QRegularExpression& pattern, const QString& name)
{
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 1;
}

bool anyMatches(const QRegularExpression& pattern, const CPortList& ports)
{
    for (const CPortData& port : ports)
        if (matches(pattern, port.name))
            return true;
    return false;
}

int comparePorts(const Patterns& patterns, const QRegularExpression& recognise, const CPortData& a,
                 const CPortData& b)
{
    const bool aMatches = matches(recognise, a.name);
    const bool bMatches = matches(recognise, b.name);
    if (!aMatches)
        return bMatches ? 1 : 0;
    if (!bMatches)
        return -1;
    const int aDevice = deviceNumber(patterns.deviceNumber, a.name);
    const int bDevice = deviceNumber(patterns.deviceNumber, b.name);
    if (aDevice != bDevice)
        return aDevice - bDevice;
    return patterns.nameOrderWithinDevice ? a.name.compare(b.name, Qt::CaseSensitive) : 0;
}

int compareMerged(const Patterns& patterns, const CMergedPortData& a, const CMergedPortData& b)
{
    const bool aMatches = matches(patterns.mergedName, a.name);
    const bool bMatches = matches(patterns.mergedName, b.name);
    if (!aMatches)
        return bMatches ? 1 : 0;
    if (!bMatches)
        return -1;
    return deviceNumber(patterns.mergedDeviceNumber, a.name) -
           deviceNumber(patterns.mergedDeviceNumber, b.name);
}

bool canMergeWith(const Patterns& patterns, const IPortNameSource& source, const CPortList& inputs,
                  const CPortList& outputs, const CPortList& vstOutputs)
{
    if (anyMatches(patterns.inputName, inputs) || anyMatches(patterns.outputName, outputs))
        return true;
    if (source.vstHostType() != 0)
        return false;
    return anyMatches(patterns.outputName, vstOutputs);
}

CMergedPortList mergeWith(const Patterns& patterns, const IPortNameSource& source, const CPortList& inputs,
                          const CPortList& outputs, const CPortList& vstOutputs)
{
    QStringList baseNames;
    const QMap<QString, int> inputMap = CPortNameStrategy::getPortNameMap(
        inputs, patterns.inputName, patterns.portNumber, baseNames, patterns.shortName);
    const QMap<QString, int> outputMap = CPortNameStrategy::getPortNameMap(
        outputs, patterns.outputName, patterns.portNumber, baseNames, patterns.shortName);
    const QMap<QString, int> vstMap = CPortNameStrategy::getPortNameMap(
        vstOutputs, patterns.outputName, patterns.portNumber, baseNames, patterns.shortName);

    CMergedPortList merged;
    for (const QString& base : baseNames)
    {
        const QString port1 = base + patterns.port1Suffix;
        const QString port4 = base + patterns.port4Suffix;
        const bool standalone = source.vstHostType() == 1;
        const bool complete =
            standalone ? inputMap.contains(port1) && inputMap.contains(port4) && outputMap.contains(port1) &&
                             outputMap.contains(port4)
                       : inputMap.contains(port4) && vstMap.contains(port1) && outputMap.contains(port4);
        CMergedPortData entry;
        entry.name = complete ? base : QStringLiteral("! ") + base;
        entry.inputPort1 = standalone ? inputMap.value(port1, -1) : -1;
        entry.inputPort4 = inputMap.value(port4, -1);
        entry.outputPort1 = standalone ? outputMap.value(port1, -1) : vstMap.value(port1, -1);
        entry.outputPort4 = outputMap.value(port4, -1);
        merged.append(entry);
    }
    return merged;
}

} // namespace

QMap<QString, int> CPortNameStrategy::getPortNameMap(const CPortList& ports,
                                                     const QRegularExpression& recognise,
                                                     const QRegularExpression& portNumber,
                                                     QStringList& baseNames, const QRegularExpression& strip)
{
    QMap<QString, int> map;
    for (int i = 0; i < ports.size(); ++i)
    {
        if (!matches(recognise, ports.at(i).name))
            continue;
        const QString key = QString(ports.at(i).name).remove(strip);
        map.insert(key, i);
        const QString base = QString(key).remove(portNumber);
        if (!baseNames.contains(base))
            baseNames.append(base);
    }
    return map;
}

// --- the CoreMIDI style ---

bool CPortNameStrategyMac::canMerge(const IPortNameSource& source, const CPortList& inputs,
                                    const CPortList& outputs, const CPortList& vstOutputs) const
{
    return canMergeWith(macPatterns(), source, inputs, outputs, vstOutputs);
}

CMergedPortList CPortNameStrategyMac::mergePortList(const IPortNameSource& source, const CPortList& inputs,
                                                    const CPortList& outputs,
                                                    const CPortList& vstOutputs) const
{
    return mergeWith(macPatterns(), source, inputs, outputs, vstOutputs);
}

int CPortNameStrategyMac::compareInputPort(const CPortData& a, const CPortData& b) const
{
    return compareBothPort(a, b);
}

int CPortNameStrategyMac::compareOutputPort(const CPortData& a, const CPortData& b) const
{
    return compareBothPort(a, b);
}

int CPortNameStrategyMac::compareMergedPort(const CMergedPortData& a, const CMergedPortData& b) const
{
    return compareMerged(macPatterns(), a, b);
}

int CPortNameStrategyMac::compareBothPort(const CPortData& a, const CPortData& b) const
{
    return comparePorts(macPatterns(), macPatterns().inputName, a, b);
}

// --- device name in front ---

bool CPortNameStrategyMacCubase::canMerge(const IPortNameSource& source, const CPortList& inputs,
                                          const CPortList& outputs, const CPortList& vstOutputs) const
{
    return canMergeWith(macCubasePatterns(), source, inputs, outputs, vstOutputs);
}

CMergedPortList CPortNameStrategyMacCubase::mergePortList(const IPortNameSource& source,
                                                          const CPortList& inputs, const CPortList& outputs,
                                                          const CPortList& vstOutputs) const
{
    return mergeWith(macCubasePatterns(), source, inputs, outputs, vstOutputs);
}

int CPortNameStrategyMacCubase::compareInputPort(const CPortData& a, const CPortData& b) const
{
    return compareBothPort(a, b);
}

int CPortNameStrategyMacCubase::compareOutputPort(const CPortData& a, const CPortData& b) const
{
    return compareBothPort(a, b);
}

int CPortNameStrategyMacCubase::compareMergedPort(const CMergedPortData& a, const CMergedPortData& b) const
{
    return compareMerged(macCubasePatterns(), a, b);
}

int CPortNameStrategyMacCubase::compareBothPort(const CPortData& a, const CPortData& b) const
{
    return comparePorts(macCubasePatterns(), macCubasePatterns().inputName, a, b);
}

// --- Windows driver model ---

bool CPortNameStrategyWDM::canMerge(const IPortNameSource& source, const CPortList& inputs,
                                    const CPortList& outputs, const CPortList& vstOutputs) const
{
    return canMergeWith(wdmPatterns(), source, inputs, outputs, vstOutputs);
}

CMergedPortList CPortNameStrategyWDM::mergePortList(const IPortNameSource& source, const CPortList& inputs,
                                                    const CPortList& outputs,
                                                    const CPortList& vstOutputs) const
{
    return mergeWith(wdmPatterns(), source, inputs, outputs, vstOutputs);
}

int CPortNameStrategyWDM::compareInputPort(const CPortData& a, const CPortData& b) const
{
    return compareBothPort(a, b);
}

int CPortNameStrategyWDM::compareOutputPort(const CPortData& a, const CPortData& b) const
{
    return compareBothPort(a, b);
}

int CPortNameStrategyWDM::compareMergedPort(const CMergedPortData& a, const CMergedPortData& b) const
{
    return compareMerged(wdmPatterns(), a, b);
}

int CPortNameStrategyWDM::compareBothPort(const CPortData& a, const CPortData& b) const
{
    return comparePorts(wdmPatterns(), wdmPatterns().inputName, a, b);
}

// --- the legacy Windows driver ---

bool CPortNameStrategyWinLegacy::canMerge(const IPortNameSource& source, const CPortList& inputs,
                                          const CPortList& outputs, const CPortList& vstOutputs) const
{
    return canMergeWith(winLegacyPatterns(), source, inputs, outputs, vstOutputs);
}

CMergedPortList CPortNameStrategyWinLegacy::mergePortList(const IPortNameSource& source,
                                                          const CPortList& inputs, const CPortList& outputs,
                                                          const CPortList& vstOutputs) const
{
    return mergeWith(winLegacyPatterns(), source, inputs, outputs, vstOutputs);
}

int CPortNameStrategyWinLegacy::compareInputPort(const CPortData& a, const CPortData& b) const
{
    return comparePorts(winLegacyPatterns(), winLegacyPatterns().inputName, a, b);
}

int CPortNameStrategyWinLegacy::compareOutputPort(const CPortData& a, const CPortData& b) const
{
    return comparePorts(winLegacyPatterns(), winLegacyPatterns().outputName, a, b);
}

int CPortNameStrategyWinLegacy::compareMergedPort(const CMergedPortData& a, const CMergedPortData& b) const
{
    return compareMerged(winLegacyPatterns(), a, b);
}

// --- zNet and FW: sorting only ---

bool CPortNameStrategyZNET::canMerge(const IPortNameSource&, const CPortList&, const CPortList&,
                                     const CPortList&) const
{
    return false;
}

CMergedPortList CPortNameStrategyZNET::mergePortList(const IPortNameSource&, const CPortList&,
                                                     const CPortList&, const CPortList&) const
{
    return {};
}

int CPortNameStrategyZNET::compareInputPort(const CPortData& a, const CPortData& b) const
{
    return compareBothPort(a, b);
}

int CPortNameStrategyZNET::compareOutputPort(const CPortData& a, const CPortData& b) const
{
    return compareBothPort(a, b);
}

int CPortNameStrategyZNET::compareMergedPort(const CMergedPortData&, const CMergedPortData&) const
{
    return 0;
}

int CPortNameStrategyZNET::compareBothPort(const CPortData& a, const CPortData& b) const
{
    return comparePorts(znetPatterns(), znetPatterns().inputName, a, b);
}

bool CPortNameStrategyFW::canMerge(const IPortNameSource&, const CPortList&, const CPortList&,
                                   const CPortList&) const
{
    return false;
}

CMergedPortList CPortNameStrategyFW::mergePortList(const IPortNameSource&, const CPortList&, const CPortList&,
                                                   const CPortList&) const
{
    return {};
}

int CPortNameStrategyFW::compareInputPort(const CPortData& a, const CPortData& b) const
{
    return compareBothPort(a, b);
}

int CPortNameStrategyFW::compareOutputPort(const CPortData& a, const CPortData& b) const
{
    return compareBothPort(a, b);
}

int CPortNameStrategyFW::compareMergedPort(const CMergedPortData&, const CMergedPortData&) const
{
    return 0;
}

int CPortNameStrategyFW::compareBothPort(const CPortData& a, const CPortData& b) const
{
    return comparePorts(fwPatterns(), fwPatterns().inputName, a, b);
}
