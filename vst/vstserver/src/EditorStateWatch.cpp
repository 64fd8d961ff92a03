#include "EditorStateWatch.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include "platform/appserver/AppServer.h"

namespace editor_state_watch
{

// The watch's place on the GUI thread. A posted check names it and a plain function of this library: the
// queue may outlive the library (a host unloads it), and an event left in it then calls nothing of it, not
// even to be deleted.
class Context : public QObject
{
public:
    explicit Context(EditorStateWatch* watch) : watch(watch) {}
    EditorStateWatch* const watch;
};

} // namespace editor_state_watch
using editor_state_watch::Context;

EditorStateWatch::EditorStateWatch(Snapshot snapshot, Tell tell, Busy busy)
    : m_snapshot(std::move(snapshot)), m_tell(std::move(tell)), m_busy(std::move(busy)),
      m_context(new Context(this))
{
    m_quiet = new QTimer(m_context);
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(kQuietMs);
    QObject::connect(m_quiet, &QTimer::timeout, m_context, [this] { takeInQuietly(); });
    m_retry = new QTimer(m_context);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kBusyRetryMs);
    QObject::connect(m_retry, &QTimer::timeout, m_context, [this] { check(); });
    // Made elsewhere, the context goes to the GUI thread with its timers.
    if (QThread* gui = CAppServer::guiThread(); gui && gui != m_context->thread())
        m_context->moveToThread(gui);
}

EditorStateWatch::~EditorStateWatch()
{
    // The posted checks and the timer go with the context.
    delete m_context;
}

void EditorStateWatch::noteChange(bool hostParameter)
{
    {
        std::lock_guard lock(m_mutex);
        (hostParameter ? m_hostChange : m_ownChange) = true;
        if (m_checkPosted)
            return;
        m_checkPosted = true;
    }
    // Always posted, also from the GUI thread: the changes of one step (the four words of a name, a voice's
    // hundreds of values) come together in one check.
    const TMarshallEvent::Call run = [](QObject* target) { static_cast<Context*>(target)->watch->check(); };
    if (!CAppServer::postMarshallEvent(new TMarshallEvent(m_context, run)))
        QMetaObject::invokeMethod(
            m_context, [this] { check(); }, Qt::QueuedConnection);
}

void EditorStateWatch::settle()
{
    QByteArray now = m_snapshot();
    std::lock_guard lock(m_mutex);
    ++m_generation;
    m_known = std::move(now);
    m_hasKnown = !m_known.isEmpty();
    m_ownChange = false;
    m_hostChange = false;
}

void EditorStateWatch::check()
{
    bool own = false;
    bool host = false;
    unsigned generation = 0;
    const bool busy = m_busy && m_busy();
    if (busy)
    {
        // The operation under way is one change, told when it has ended; its marks wait.
        {
            std::lock_guard lock(m_mutex);
            m_checkPosted = false;
        }
        if (!m_retry->isActive())
            m_retry->start();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_checkPosted = false;
        std::swap(own, m_ownChange);
        std::swap(host, m_hostChange);
        generation = m_generation;
        ++m_checks;
    }
    if (host && !m_quiet->isActive())
        m_quiet->start();
    if (!own)
        return;
    QByteArray now = m_snapshot();
    if (now.isEmpty())
        return;
    bool tell = false;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return;
        tell = m_hasKnown && now != m_known;
        m_known = std::move(now);
        m_hasKnown = true;
        if (tell)
            ++m_told;
    }
    if (tell)
        m_tell();
}

void EditorStateWatch::takeInQuietly()
{
    unsigned generation = 0;
    if (m_busy && m_busy())
        return;
    {
        std::lock_guard lock(m_mutex);
        // A change of the editor's own waits for its check, which compares with what the host last heard.
        if (m_ownChange)
            return;
        generation = m_generation;
    }
    QByteArray now = m_snapshot();
    if (now.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    if (generation != m_generation || m_ownChange)
        return;
    m_known = std::move(now);
    m_hasKnown = true;
}

int EditorStateWatch::checks() const
{
    std::lock_guard lock(m_mutex);
    return m_checks;
}

int EditorStateWatch::told() const
{
    std::lock_guard lock(m_mutex);
    return m_told;
}
