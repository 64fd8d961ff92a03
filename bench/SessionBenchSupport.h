// What the benchmarks that run the editor's memory API against an instrument (or against its files) share:
// the CPU time of a thread or of the process, the wire time of bytes at the MIDI baud rate, the preferences
// the memory API is associated with, and the product memory API whose editor port counts as connected.
#pragma once

#include <QUuid>
#include <QVariant>

#include <ctime>

#include "memapi/HostInterfaces.h"
#include "r7q/R7QIMemAPI.h"

namespace SessionBench
{

// The clock's time in seconds; by default the calling thread's CPU time.
inline double cpuSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec now{};
    (void)clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds the wire takes for the bytes at 31,250 baud, ten bits a byte.
inline double wireSeconds31250(double bytes)
{
    return bytes * 10.0 / 31250.0;
}

// The device number, preference 0; nothing is stored.
class DevicePrefs final : public IPrefsQuery
{
public:
    QVariant getProperty(int key) const override { return key == 0 ? QVariant(0) : QVariant(); }
    QUuid getGUID(bool) const override { return QUuid(); }
    int setProperty(int, const QVariant&) override { return 0; }
    int getClientInfo(IMPClientInfo**) override { return 0; }
    int writeToStream(QDataStream&) override { return 0; }
    int readFromStream(QDataStream&) override { return 0; }
    int getDefaultPreferences(QSettings&) override { return 0; }
    int setDefaultPreferences(QSettings&) override { return 0; }
    int setClient(bool) override { return 0; }
};

// The product memory API whose editor port counts as connected (the product's own answer to that question is
// not built yet); everything else is the product's.
class EditorPortConnectedMemAPI : public R7QIMemAPI
{
public:
    EditorPortConnectedMemAPI() : R7QIMemAPI(nullptr, J_GUID(0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46), false) {}
    bool MAPI_isEditorPortConnection() override { return true; }
};

} // namespace SessionBench
