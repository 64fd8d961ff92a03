#pragma once
// What the standalone program's tests share: the fixture bundle, a host made and ended as the program does,
// the settings of the window's position, and waiting on Qt's events.

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "VSTHost.h"
#include "memapi/Notifiers.h"
#include "platform/paths/InstallPaths.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "vst3lite/hosting/QtRunLoop.h"

namespace StandaloneTest
{

inline constexpr const char* kFixtureBundleName = "Tarnlow Standalone Fixture";
inline constexpr const char* kFaultVariable = "TARNLOW_STANDALONE_FIXTURE";
inline constexpr const char* kProgramPath = "/opt/korvel/bin/tarnlow_standalone";

inline std::string fixtureBundle()
{
    return Platform::Paths::bundle(kFixtureBundleName);
}

// A host over a bundle, current while it lives; ended (provider, then module) and released at the end, as the
// program does.
class HostHandle
{
public:
    explicit HostHandle(const std::string& bundle, const std::string& program = kProgramPath)
        : m_runLoop(Steinberg::IPtr<Steinberg::Vst::Hosting::QtRunLoop>::adopt(
              new Steinberg::Vst::Hosting::QtRunLoop()))
    {
        m_host = new Steinberg::Vst::VSTHost({program, bundle}, m_runLoop);
        Steinberg::Vst::VSTHost::setCurrent(m_host);
    }
    ~HostHandle() { end(); }
    HostHandle(const HostHandle&) = delete;
    HostHandle& operator=(const HostHandle&) = delete;

    Steinberg::Vst::VSTHost* operator->() const { return m_host; }
    Steinberg::Vst::VSTHost* get() const { return m_host; }

    void end()
    {
        if (!m_host)
            return;
        m_host->end();
        Steinberg::Vst::VSTHost::setCurrent(nullptr);
        m_host->release();
        m_host = nullptr;
        m_runLoop->clear();
    }

private:
    Steinberg::IPtr<Steinberg::Vst::Hosting::QtRunLoop> m_runLoop;
    Steinberg::Vst::VSTHost* m_host = nullptr;
};

// Ends the host as a test over the real plug-in does: then the work the editor posted while it ended runs,
// and what it deleted later goes.
inline void endHost(std::unique_ptr<HostHandle>& host)
{
    host.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QSettings positionSettings()
{
    return QSettings(QSettings::UserScope, QStringLiteral("Korvel"), QStringLiteral("TarnlowEditor"));
}

inline void clearPosition()
{
    QSettings settings(QSettings::UserScope, QStringLiteral("Korvel"), QStringLiteral("TarnlowEditor"));
    settings.remove(QStringLiteral("Standalone"));
    settings.sync();
}

// Processes Qt's events until the condition holds or the time is up.
template <class Condition> bool waitFor(Condition condition, int milliseconds = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The main editor shown in the host's window, or null.
inline QWidget* shownMainEditor(const QWidget* window)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (qstrcmp(widget->metaObject()->className(), "MainEditorIEditorExtensions") == 0 &&
            widget->isVisible() && window && window->isAncestorOf(widget))
            return widget;
    return nullptr;
}

// The notifier of the editor's online state (kEditorState/kOnline) in the main editor shown, or null.
inline CSimpleNotifier* onlineNotifier(const QWidget* window)
{
    QWidget* main = shownMainEditor(window);
    if (!main)
        return nullptr;
    for (QObject* object : main->findChildren<QObject*>())
        if (auto* notifier = qobject_cast<CSimpleNotifier*>(object))
            if (notifier->namedAddress() == QStringLiteral("00kEditorState/kOnline"))
                return notifier;
    return nullptr;
}

// The editor's product memory API, as the online notifier holds it; null while the main editor is not shown.
inline R7QIMemAPI* productMemoryApi(const QWidget* window)
{
    CSimpleNotifier* notifier = onlineNotifier(window);
    return notifier ? dynamic_cast<R7QIMemAPI*>(notifier->memAPI()) : nullptr;
}

// The start's synchronisation has ended: the editor is online and no dialog of the editor shows.
inline bool startSynchronisationEnded(const QWidget* window)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isVisible() && widget->property(NS_Utilities::kEditorDialogProperty).toBool())
            return false;
    CSimpleNotifier* notifier = onlineNotifier(window);
    return notifier && notifier->getValue() == 2;
}

// The index of the first line that begins with `prefix`, or -1.
inline int lineIndex(const std::vector<std::string>& lines, const std::string& prefix)
{
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

} // namespace StandaloneTest
