#include "devicelink/PortNameStrategy.h"

const CPortNameStrategyMac s_portNameStrategyMac;
const CPortNameStrategyMacCubase s_portNameStrategyMacCubase;
const CPortNameStrategyWDM s_portNameStrategyWDM;
const CPortNameStrategyWinLegacy s_portNameStrategyWinLegacy;
const CPortNameStrategyZNET s_portNameStrategyZNET;
const CPortNameStrategyFW s_portNameStrategyFW;

// One naming style. The merging styles fill every field; the sorting-only ones the recognising and the
// device-number patterns.
struct PortNamePatterns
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
    bool merges = true; // pairs ports and orders ports of one device by name
};

namespace port_name_strategy
{

// The texts of one style's patterns (case-sensitive, Perl-like, greedy); null for a pattern the style has
// not.
struct StyleTexts
{
    const char* inputName;
    const char* outputName;
    const char* deviceNumber;
    const char* portNumber;
    const char* shortName;
    const char* mergedName;
    const char* mergedDeviceNumber;
    const char* port1Suffix;
    const char* port4Suffix;
};

enum Style
{
    Mac,
    MacCubase,
    WDM,
    WinLegacy,
    ZNET,
    FW,
};

constexpr StyleTexts kStyles[] = {
    {"^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$", "^KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$",
     " ([0-9]+) Port[1-5]$", " Port[1-5]$", "^KORVEL ", "^Tarnlow [AB]( [0-9]+)?$", " ([0-9]+)$", " Port1",
     " Port4"},
    {"^KORVEL Tarnlow [AB]( [0-9]+)? KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$",
     "^KORVEL Tarnlow [AB]( [0-9]+)? KORVEL Tarnlow [AB]( [0-9]+)? Port[1-5]$", " ([0-9]+) Port[1-5]$",
     " Port[1-5]$", "^KORVEL Tarnlow [AB]( [0-9]+)? KORVEL ", "^Tarnlow [AB]( [0-9]+)?$", " ([0-9]+)$",
     " Port1", " Port4"},
    // The device number is the leading number before "- ", of ports and merged names alike; the maker's name
    // goes wherever it stands.
    {"^([0-9]+- )?Korvel Tarnlow [AB]-[1-5]$", "^([0-9]+- )?Korvel Tarnlow [AB]-[1-5]$", "^([0-9]+)- ",
     "-[1-5]$", "Korvel ", "^([0-9]+- )?Tarnlow [AB]$", "^([0-9]+)- ", "-1", "-4"},
    // The device-number group holds one digit and repeats: capture 1 is the last digit (device 12 reads 2).
    // Removing " IN" and " OUT" gives an input and an output of one port the same key.
    {"^KORVEL USB IN [0-9]+-[1-5]$", "^KORVEL USB OUT [0-9]+-[1-5]$", " ([0-9])+-[1-5]$", "-[1-5]$",
     "( IN)?( OUT)?", "^KORVEL USB [0-9]+$", " ([0-9]+)$", "-1", "-4"},
    {"^Tarnlow [AB]( [0-9]+)?$", "^Tarnlow [AB]( [0-9]+)?$", " ([0-9]+)$", nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {"^Tarnlow [AB](\\([0-9]+\\))? Main$", "^Tarnlow [AB](\\([0-9]+\\))? Main$", "\\(([0-9]+)\\)? Main$",
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// A pattern matched against a whole name, or searched for anywhere in a name (and removed from it); compiled
// at once.
QRegularExpression compiled(const char* text, bool whole)
{
    if (text == nullptr)
        return QRegularExpression();
    const QString pattern = QString::fromLatin1(text);
    QRegularExpression made(whole ? QRegularExpression::anchoredPattern(pattern) : pattern);
    made.optimize();
    return made;
}

PortNamePatterns compiled(const StyleTexts& texts)
{
    return {compiled(texts.inputName, true),           compiled(texts.outputName, true),
            compiled(texts.deviceNumber, false),       compiled(texts.portNumber, false),
            compiled(texts.shortName, false),          compiled(texts.mergedName, true),
            compiled(texts.mergedDeviceNumber, false), QString::fromLatin1(texts.port1Suffix),
            QString::fromLatin1(texts.port4Suffix),    texts.mergedName != nullptr};
}

// The patterns are made once, before first use, and only read afterwards.
const PortNamePatterns& patternsOf(Style style)
{
    static const PortNamePatterns all[] = {compiled(kStyles[Mac]),  compiled(kStyles[MacCubase]),
                                           compiled(kStyles[WDM]),  compiled(kStyles[WinLegacy]),
                                           compiled(kStyles[ZNET]), compiled(kStyles[FW])};
    return all[style];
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

int comparePorts(const PortNamePatterns& patterns, const QRegularExpression& recognise, const CPortData& a,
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
    return patterns.merges ? a.name.compare(b.name, Qt::CaseSensitive) : 0;
}

} // namespace port_name_strategy
using port_name_strategy::anyMatches;
using port_name_strategy::comparePorts;
using port_name_strategy::deviceNumber;
using port_name_strategy::FW;
using port_name_strategy::Mac;
using port_name_strategy::MacCubase;
using port_name_strategy::matches;
using port_name_strategy::patternsOf;
using port_name_strategy::WDM;
using port_name_strategy::WinLegacy;
using port_name_strategy::ZNET;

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

bool CPortNameStrategy::canMerge(const IPortNameSource& source, const CPortList& inputs,
                                 const CPortList& outputs, const CPortList& vstOutputs) const
{
    const PortNamePatterns& style = patterns();
    if (!style.merges)
        return false;
    if (anyMatches(style.inputName, inputs) || anyMatches(style.outputName, outputs))
        return true;
    if (source.vstHostType() != 0)
        return false;
    return anyMatches(style.outputName, vstOutputs);
}

CMergedPortList CPortNameStrategy::mergePortList(const IPortNameSource& source, const CPortList& inputs,
                                                 const CPortList& outputs, const CPortList& vstOutputs) const
{
    const PortNamePatterns& style = patterns();
    if (!style.merges)
        return {};
    QStringList baseNames;
    const QMap<QString, int> inputMap =
        getPortNameMap(inputs, style.inputName, style.portNumber, baseNames, style.shortName);
    const QMap<QString, int> outputMap =
        getPortNameMap(outputs, style.outputName, style.portNumber, baseNames, style.shortName);
    const QMap<QString, int> vstMap =
        getPortNameMap(vstOutputs, style.outputName, style.portNumber, baseNames, style.shortName);

    CMergedPortList merged;
    for (const QString& base : baseNames)
    {
        const QString port1 = base + style.port1Suffix;
        const QString port4 = base + style.port4Suffix;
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

int CPortNameStrategy::compareInputPort(const CPortData& a, const CPortData& b) const
{
    return comparePorts(patterns(), patterns().inputName, a, b);
}

int CPortNameStrategy::compareOutputPort(const CPortData& a, const CPortData& b) const
{
    return comparePorts(patterns(), patterns().outputName, a, b);
}

int CPortNameStrategy::compareMergedPort(const CMergedPortData& a, const CMergedPortData& b) const
{
    const PortNamePatterns& style = patterns();
    if (!style.merges)
        return 0;
    const bool aMatches = matches(style.mergedName, a.name);
    const bool bMatches = matches(style.mergedName, b.name);
    if (!aMatches)
        return bMatches ? 1 : 0;
    if (!bMatches)
        return -1;
    return deviceNumber(style.mergedDeviceNumber, a.name) - deviceNumber(style.mergedDeviceNumber, b.name);
}

const PortNamePatterns& CPortNameStrategyMac::patterns() const
{
    return patternsOf(Mac);
}

const PortNamePatterns& CPortNameStrategyMacCubase::patterns() const
{
    return patternsOf(MacCubase);
}

const PortNamePatterns& CPortNameStrategyWDM::patterns() const
{
    return patternsOf(WDM);
}

const PortNamePatterns& CPortNameStrategyWinLegacy::patterns() const
{
    return patternsOf(WinLegacy);
}

const PortNamePatterns& CPortNameStrategyZNET::patterns() const
{
    return patternsOf(ZNET);
}

const PortNamePatterns& CPortNameStrategyFW::patterns() const
{
    return patternsOf(FW);
}
