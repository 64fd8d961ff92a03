#pragma once

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "console/console_export.h"
#include "devicelink/PortData.h"

// Port-name strategies: each knows one style in which the instrument's MIDI ports are named (by a driver, a
// host or a network interface). It recognises the instrument's port names in that style, pairs the ports of
// one instrument into a merged port, and orders ports and merged ports. The port-name manager asks them in
// turn:
//   USB list (merge and sort): s_portNameStrategyMac, s_portNameStrategyMacCubase, s_portNameStrategyWDM,
//                              s_portNameStrategyWinLegacy;
//   zNet list (sort only):     s_portNameStrategyZNET, s_portNameStrategyFW.
// Which strategy acts on a port is decided only by which one's patterns its name matches.
//
// A compare operation answers a positive number when a belongs after b, a negative one when a belongs before
// b, and 0 when the strategy does not decide. The strategies are stateless process-wide objects, never
// deleted; their patterns are compiled before first use and only read, so any thread may call them.

// The name of a merged port that lacks a port its instrument needs.
inline constexpr const char kIncompletePortRE[] = "^! .*";

// The patterns of one naming style, defined with the strategies.
struct PortNamePatterns;

// A strategy works from the patterns of its style: the merging styles pair and order by all of them, the
// sorting-only styles (zNet, FW) have no merged names and merge nothing.
class CONSOLE_EXPORT CPortNameStrategy
{
public:
    // True when a port of the inputs or outputs (or, with host type 0, of the VST outputs) has this style.
    virtual bool canMerge(const IPortNameSource& source, const CPortList& inputs, const CPortList& outputs,
                          const CPortList& vstOutputs) const;
    // One entry per instrument of this style, in the order the instruments were first seen. An instrument
    // without all the ports it needs (by host type) is listed as "! " and its base name.
    virtual CMergedPortList mergePortList(const IPortNameSource& source, const CPortList& inputs,
                                          const CPortList& outputs, const CPortList& vstOutputs) const;
    // Recognised ports first, by device number, and by name within a device (zNet, FW: no order within a
    // device).
    virtual int compareInputPort(const CPortData& a, const CPortData& b) const;
    virtual int compareOutputPort(const CPortData& a, const CPortData& b) const;
    // Recognised merged names first, by device number.
    virtual int compareMergedPort(const CMergedPortData& a, const CMergedPortData& b) const;

    // Maps the key of every port whose name `recognise` matches whole (the name with every match of `strip`
    // removed) to its position; a later port with the same key wins. Each key without its port number
    // (`portNumber` removed) is appended to baseNames unless it is there already.
    static QMap<QString, int> getPortNameMap(const CPortList& ports, const QRegularExpression& recognise,
                                             const QRegularExpression& portNumber, QStringList& baseNames,
                                             const QRegularExpression& strip);

protected:
    CPortNameStrategy() = default;
    ~CPortNameStrategy() = default;

    virtual const PortNamePatterns& patterns() const = 0;
};

// CoreMIDI names: "KORVEL Tarnlow A Port1", "KORVEL Tarnlow B 2 Port4".
class CONSOLE_EXPORT CPortNameStrategyMac final : public CPortNameStrategy
{
public:
    // Inputs and outputs have the same names.
    int compareBothPort(const CPortData& a, const CPortData& b) const { return compareInputPort(a, b); }

protected:
    const PortNamePatterns& patterns() const override;
};

// The device name in front of the port name: "KORVEL Tarnlow A KORVEL Tarnlow A Port1".
class CONSOLE_EXPORT CPortNameStrategyMacCubase final : public CPortNameStrategy
{
public:
    int compareBothPort(const CPortData& a, const CPortData& b) const { return compareInputPort(a, b); }

protected:
    const PortNamePatterns& patterns() const override;
};

// Windows driver model: "Korvel Tarnlow A-1", "2- Korvel Tarnlow A-1" for a second device.
class CONSOLE_EXPORT CPortNameStrategyWDM final : public CPortNameStrategy
{
public:
    int compareBothPort(const CPortData& a, const CPortData& b) const { return compareInputPort(a, b); }

protected:
    const PortNamePatterns& patterns() const override;
};

// The legacy Windows driver: "KORVEL USB IN 1-1", "KORVEL USB OUT 1-1"; inputs and outputs differ.
class CONSOLE_EXPORT CPortNameStrategyWinLegacy final : public CPortNameStrategy
{
protected:
    const PortNamePatterns& patterns() const override;
};

// The zNet network interface: "Tarnlow A", "Tarnlow A 2". Sorts by device number only.
class CONSOLE_EXPORT CPortNameStrategyZNET final : public CPortNameStrategy
{
public:
    int compareBothPort(const CPortData& a, const CPortData& b) const { return compareInputPort(a, b); }

protected:
    const PortNamePatterns& patterns() const override;
};

// The FW form of the same connection: "Tarnlow A Main", "Tarnlow A(2) Main". Sorts by device number only.
class CONSOLE_EXPORT CPortNameStrategyFW final : public CPortNameStrategy
{
public:
    int compareBothPort(const CPortData& a, const CPortData& b) const { return compareInputPort(a, b); }

protected:
    const PortNamePatterns& patterns() const override;
};

CONSOLE_EXPORT extern const CPortNameStrategyMac s_portNameStrategyMac;
CONSOLE_EXPORT extern const CPortNameStrategyMacCubase s_portNameStrategyMacCubase;
CONSOLE_EXPORT extern const CPortNameStrategyWDM s_portNameStrategyWDM;
CONSOLE_EXPORT extern const CPortNameStrategyWinLegacy s_portNameStrategyWinLegacy;
CONSOLE_EXPORT extern const CPortNameStrategyZNET s_portNameStrategyZNET;
CONSOLE_EXPORT extern const CPortNameStrategyFW s_portNameStrategyFW;
