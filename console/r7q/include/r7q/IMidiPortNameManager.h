#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include "console/console_export.h"

// The port lists the editor shows, stores in its preferences and picks the instrument's ports from. Positions
// count from 0; once a refresh has found a port accessor, position 0 of every list is "Not Assigned".
// "output" chooses the outputs (true) or the inputs (false). A lookup that finds nothing answers -1, the null
// GUID or an empty identifier; so does a position outside its list.
class CONSOLE_EXPORT IMidiPortNameManager
{
public:
    virtual ~IMidiPortNameManager();

    // Reads the present ports again and rebuilds every list.
    virtual void renew() = 0;
    virtual QStringList getMergedPortNameList() const = 0;
    virtual QStringList getPortNameList(bool output) const = 0;
    virtual QStringList getRealPortNameList(bool output) const = 0;
    virtual QStringList getUSBSortedPortNameList(bool output) const = 0;
    virtual QStringList getUSBSortedRealPortNameList(bool output) const = 0;
    virtual QStringList getZNETSortedPortNameList(bool output) const = 0;
    virtual QStringList getZNETSortedRealPortNameList(bool output) const = 0;
    virtual QStringList getVSTOutPortNameList() const = 0;
    virtual QStringList getVSTOutRealPortNameList() const = 0;
    virtual QStringList getUSBSortedVSTOutPortNameList() const = 0;
    virtual QStringList getUSBSortedVSTOutRealPortNameList() const = 0;
    virtual QStringList getZNETSortedVSTOutPortNameList() const = 0;
    virtual QStringList getZNETSortedVSTOutRealPortNameList() const = 0;
    // -1 unless the editor runs as the standalone program (host type 1).
    virtual int getInputPort1FromMergedPort(int merged) const = 0;
    virtual int getInputPort4FromMergedPort(int merged) const = 0;
    virtual int getOutputPort1FromMergedPort(int merged) const = 0;
    virtual int getOutputPort4FromMergedPort(int merged) const = 0;
    // The display form of a port name: the maker's name taken off.
    virtual QString getPortShortName(const QString& name) const = 0;
    // The remembered port among the present ones: the GUID when a port has it, else the GUID of the first
    // port with that name, else null.
    virtual QUuid getValidPortGUID(const QUuid& guid, const QString& name, bool output) const = 0;
    virtual QString getValidVSTOutPortIdentifier(const QString& identifier, const QString& name) const = 0;
    virtual QUuid getPortGUID(int position, bool output) const = 0;
    virtual QUuid getPortGUIDFromUSBSortedList(int position, bool output) const = 0;
    virtual QUuid getPortGUIDFromZNETSortedList(int position, bool output) const = 0;
    virtual QString getVSTOutPortIdentifier(int position) const = 0;
    virtual QString getVSTOutPortIdentifierFromUSBSortedList(int position) const = 0;
    virtual QString getVSTOutPortIdentifierFromZNETSortedList(int position) const = 0;
    virtual int getPortIndex(const QUuid& guid, bool output) const = 0;
    virtual int getPortIndexFromUSBSortedList(const QUuid& guid, bool output) const = 0;
    virtual int getPortIndexFromZNETSortedList(const QUuid& guid, bool output) const = 0;
    virtual int getVSTOutPortIndex(const QString& identifier) const = 0;
    virtual int getVSTOutPortIndexFromUSBSortedList(const QString& identifier) const = 0;
    virtual int getVSTOutPortIndexFromZNETSortedList(const QString& identifier) const = 0;
};
