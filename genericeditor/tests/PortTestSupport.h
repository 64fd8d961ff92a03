#pragma once

// What the preference and port tests share: the user's settings in a folder of the test's own, the loopback
// MIDI layer emptied around each test with rescans that do not wait, and a product memory API with nothing
// built behind it that records what the component's objects ask of it.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/InputOutput.h"
#include "platform/midi/MidiLoopback.h"
#include "platform/testsupport/Environment.h"
#include "r7q/R7QIMemAPI.h"

namespace PortTestSupport
{

// The user's settings of the test: XDG_CONFIG_HOME and Qt's user-scope path in a temporary folder, put back
// at the end.
class SettingsHome
{
public:
    SettingsHome()
        : m_former(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)),
          m_environment("XDG_CONFIG_HOME", m_dir.path().toStdString())
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    ~SettingsHome()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_former);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_former);
    }
    SettingsHome(const SettingsHome&) = delete;
    SettingsHome& operator=(const SettingsHome&) = delete;

    // The editor's settings, as the component opens them.
    std::unique_ptr<QSettings> settings() const
    {
        return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Korvel"),
                                           QStringLiteral("TarnlowEditor"));
    }
    QString file() const { return settings()->fileName(); }
    // Writes the settings file as raw text.
    void writeFile(const QByteArray& text) const
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        QFile out(file());
        if (out.open(QIODevice::WriteOnly))
            out.write(text);
    }
    // The copies kept aside next to the settings file.
    QStringList keptCopies() const
    {
        const QFileInfo info(file());
        return QDir(info.absolutePath())
            .entryList({info.fileName() + QStringLiteral(".kept-*")}, QDir::Files);
    }
    QString folder() const { return QFileInfo(file()).absolutePath(); }

private:
    QTemporaryDir m_dir;
    QString m_former;
    TestSupport::ScopedEnvironment m_environment;
};

// The loopback MIDI layer, empty at the start and the end of a test.
class Loopback
{
public:
    Loopback()
    {
        Platform::MidiLoopback::chooseUnlessChosen();
        Platform::MidiLoopback::reset();
    }
    ~Loopback() { Platform::MidiLoopback::reset(); }
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;
};

// One MAPI_readMIDIFromPort call.
struct Received
{
    int port;
    std::vector<unsigned char> bytes;
    bool addF0;
    bool channel;
};

// One parameter call: element, param, channel, value (reads: 0), flags, post action.
using ParamCall = std::tuple<short, short, short, int, unsigned int, int>;

// The product memory API with nothing built behind it: it answers the host type the test sets, keeps model
// values in a map, and records received MIDI and parameter calls. Any thread may deliver MIDI.
class ProductDouble final : public R7QIMemAPI
{
public:
    ProductDouble() : R7QIMemAPI(Bare{}) {}

    VSTHostType::HostType MAPI_getVSTHostType() const override
    {
        return static_cast<VSTHostType::HostType>(hostType.load());
    }
    int MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0, bool channel) override
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::lock_guard lock(m_mutex);
        m_received.push_back({port, std::vector<unsigned char>(bytes, bytes + length), addF0, channel});
        return 0;
    }
    int MAPI_getIndParam(short element, short param, short channel, bool, int* error) const override
    {
        if (error)
            *error = 0;
        std::lock_guard lock(m_mutex);
        reads.emplace_back(element, param, channel, 0, 0u, 0);
        const auto found = values.find({element, param, channel});
        return found == values.end() ? 0 : found->second;
    }
    int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                         EPostAction action) override
    {
        std::lock_guard lock(m_mutex);
        writes.emplace_back(element, param, channel, value, flags, static_cast<int>(action));
        values[{element, param, channel}] = value;
        return setResult;
    }
    unsigned int MAPI_dirtyAllFlags(int* error) const override
    {
        if (error)
            *error = 0;
        return 0xFFFFFFFFu;
    }
    int MAPI_MPNotify(const tagMPMSG&) override
    {
        ++notifications;
        return 7;
    }
    QObject* MAPI_qself() const override { return nullptr; }

    std::vector<Received> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

    std::atomic<int> hostType{VSTHostType::kOtherHost};
    std::atomic<int> notifications{0};
    int setResult = 0;
    mutable std::vector<ParamCall> reads;                  // guarded by m_mutex
    std::vector<ParamCall> writes;                         // guarded by m_mutex
    std::map<std::tuple<short, short, short>, int> values; // guarded by m_mutex

private:
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
};

// Installs a factory whose memory API is a new ProductDouble for the life of the object; lastMade is the last
// one made (owned by the component that asked for it).
class ProductFactoryScope
{
public:
    ProductFactoryScope();
    ~ProductFactoryScope();
    static ProductDouble* lastMade;
    // The host type of the doubles made from now on.
    static std::atomic<int> hostType;
};

} // namespace PortTestSupport
