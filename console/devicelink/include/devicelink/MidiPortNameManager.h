#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <mutex>

#include "console/console_export.h"
#include "devicelink/PortData.h"
#include "r7q/IMidiPortNameManager.h"
#include "transport/MIDITransport.h"

class CPortNameStrategy;
class R7QIMemAPI;

// CMidiPortNameManager: the one port-name manager of a memory API. It keeps the inputs, outputs and host
// (VST) outputs in found order, the same lists sorted by the USB strategies and by the zNet strategies, and
// the merged ports (one per instrument, pairing its port 1 and port 4). The lists change only in renew.
//
// On this system the kernel's USB MIDI driver names the instrument's ports "[KORVEL ]Tarnlow A MIDI <n>";
// renew gives them the form the strategies know, "KORVEL Tarnlow A[ <k>] Port<n>", k numbering further
// instruments from 2 (see renew).
//
// Threads: any thread may call. m_mutex guards every list and the transport records; renew reads the ports
// and builds the new lists without it (the memory API and the strategies are called unlocked) and swaps them
// in under it, so a reader never walks a list that is being replaced.
class CONSOLE_EXPORT CMidiPortNameManager : public IMidiPortNameManager
{
public:
    // Reads the ports from the product memory API, which outlives the manager.
    explicit CMidiPortNameManager(R7QIMemAPI& memAPI);
    // Reads the ports from a source that outlives the manager.
    explicit CMidiPortNameManager(const IPortNameSource& source);
    ~CMidiPortNameManager() override;
    CMidiPortNameManager(const CMidiPortNameManager&) = delete;
    CMidiPortNameManager& operator=(const CMidiPortNameManager&) = delete;

    // Without a proxy of index 0 that is a port accessor nothing changes. Otherwise the transport's records
    // are read again: an input name without "<[Inp]>" (an output name without "<[Out]>") that is empty ends
    // its list; the host's outputs follow, then "Not Assigned" goes in front of each list, the lists are
    // sorted and the USB strategies merge them.
    void renew() override;
    QStringList getMergedPortNameList() const override;
    QStringList getPortNameList(bool output) const override;
    QStringList getRealPortNameList(bool output) const override;
    QStringList getUSBSortedPortNameList(bool output) const override;
    QStringList getUSBSortedRealPortNameList(bool output) const override;
    QStringList getZNETSortedPortNameList(bool output) const override;
    QStringList getZNETSortedRealPortNameList(bool output) const override;
    QStringList getVSTOutPortNameList() const override;
    QStringList getVSTOutRealPortNameList() const override;
    QStringList getUSBSortedVSTOutPortNameList() const override;
    QStringList getUSBSortedVSTOutRealPortNameList() const override;
    QStringList getZNETSortedVSTOutPortNameList() const override;
    QStringList getZNETSortedVSTOutRealPortNameList() const override;
    int getInputPort1FromMergedPort(int merged) const override;
    int getInputPort4FromMergedPort(int merged) const override;
    int getOutputPort1FromMergedPort(int merged) const override;
    int getOutputPort4FromMergedPort(int merged) const override;
    QString getPortShortName(const QString& name) const override;
    QUuid getValidPortGUID(const QUuid& guid, const QString& name, bool output) const override;
    QString getValidVSTOutPortIdentifier(const QString& identifier, const QString& name) const override;
    QUuid getPortGUID(int position, bool output) const override;
    QUuid getPortGUIDFromUSBSortedList(int position, bool output) const override;
    QUuid getPortGUIDFromZNETSortedList(int position, bool output) const override;
    QString getVSTOutPortIdentifier(int position) const override;
    QString getVSTOutPortIdentifierFromUSBSortedList(int position) const override;
    QString getVSTOutPortIdentifierFromZNETSortedList(int position) const override;
    int getPortIndex(const QUuid& guid, bool output) const override;
    int getPortIndexFromUSBSortedList(const QUuid& guid, bool output) const override;
    int getPortIndexFromZNETSortedList(const QUuid& guid, bool output) const override;
    int getVSTOutPortIndex(const QString& identifier) const override;
    int getVSTOutPortIndexFromUSBSortedList(const QString& identifier) const override;
    int getVSTOutPortIndexFromZNETSortedList(const QString& identifier) const override;

    // Frees the transport records of the last refresh.
    void portRelease();

    // Sorted copies: adjacent entries from position 1 on are swapped while the first strategy that decides
    // puts them the other way round; position 0 and entries no strategy orders keep their places.
    CPortList createSortInputPortList(const CPortList& list,
                                      const QList<const CPortNameStrategy*>& strategies) const;
    CPortList createSortOutputPortList(const CPortList& list,
                                       const QList<const CPortNameStrategy*>& strategies) const;
    CMergedPortList createSortMergedPortList(const CMergedPortList& list,
                                             const QList<const CPortNameStrategy*>& strategies) const;

private:
    struct Lists;

    // Owns the first source, or borrows the second.
    CMidiPortNameManager(IPortNameSource* own, const IPortNameSource* borrowed);

    enum class Order
    {
        Found,
        USB,
        ZNET,
    };
    enum Slot
    {
        Inputs = 0,
        Outputs = 1,
        VSTOutputs = 2,
    };

    QStringList names(Order order, int slot) const;
    QUuid guidAt(Order order, int position, bool output) const;
    QString identifierAt(Order order, int position) const;
    int indexOf(Order order, const QUuid& guid, bool output) const;
    int vstIndexOf(Order order, const QString& identifier) const;
    int mergedPosition(int merged, int CMergedPortData::*field) const;

    std::unique_ptr<IPortNameSource> m_ownSource; // the product memory API's answers, when made with it
    const IPortNameSource& m_source;
    TMIDIPortList m_inputRecords{0, nullptr};  // guarded by m_mutex
    TMIDIPortList m_outputRecords{0, nullptr}; // guarded by m_mutex
    const QList<const CPortNameStrategy*> m_usbStrategies;
    const QList<const CPortNameStrategy*> m_znetStrategies;
    std::unique_ptr<Lists> m_lists; // guarded by m_mutex
    mutable std::mutex m_mutex;
};
