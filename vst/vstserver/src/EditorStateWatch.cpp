#include "EditorStateWatch.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>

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

EditorStateWatch::EditorStateWatch(Snapshot snapshot, Tell tell, Busy busy, Stamp stamp)
    : m_snapshot(std::move(snapshot)), m_tell(std::move(tell)), m_busy(std::move(busy)),
      m_stamp(std::move(stamp)), m_context(new Context(this))
{
    m_retry = new QTimer(m_context);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kBusyRetryMs);
    QObject::connect(m_retry, &QTimer::timeout, m_context, [this] { check(); });
    // Made elsewhere, the context goes to the GUI thread with its timer.
    if (QThread* gui = CAppServer::guiThread(); gui && gui != m_context->thread())
        m_context->moveToThread(gui);
}

EditorStateWatch::~EditorStateWatch()
{
    // The posted checks and the timer go with the context.
    delete m_context;
}

void EditorStateWatch::noteChange()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_noted;
        if (m_checkPosted)
            return;
        m_checkPosted = true;
    }
    post();
}

void EditorStateWatch::post()
{
    // Always posted, also from the GUI thread: the changes of one step (the four words of a name, a voice's
    // hundreds of values) come together in one check.
    const TMarshallEvent::Call run = [](QObject* target) { static_cast<Context*>(target)->watch->check(); };
    if (!CAppServer::postMarshallEvent(new TMarshallEvent(m_context, run)))
        QMetaObject::invokeMethod(
            m_context, [this] { check(); }, Qt::QueuedConnection);
}

void EditorStateWatch::operationBegins()
{
    // Read before the operation can bring anything, outside the watch's lock.
    const std::uint64_t stamp = m_stamp ? m_stamp() : 0;
    {
        std::lock_guard lock(m_mutex);
        // One under way takes this one in: both are judged together once the editor is no longer busy.
        if (m_operation)
            return;
        m_operation = true;
        m_operationReady = false;
        ++m_operationId;
        m_notedAtBegin = m_noted;
        m_stampAtBegin = stamp;
    }
    if (QThread::currentThread() == m_context->thread())
        takeBefore();
    else
        postTakeBefore();
}

void EditorStateWatch::postTakeBefore()
{
    const TMarshallEvent::Call run = [](QObject* target)
    { static_cast<Context*>(target)->watch->takeBefore(); };
    if (!CAppServer::postMarshallEvent(new TMarshallEvent(m_context, run)))
        QMetaObject::invokeMethod(
            m_context, [this] { takeBefore(); }, Qt::QueuedConnection);
}

void EditorStateWatch::takeBefore()
{
    unsigned id = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_operation || m_operationReady)
            return;
        id = m_operationId;
    }
    QByteArray before = stateNow();
    // Read once the state is written: data taken while it was written may be in it.
    const std::uint64_t stamp = m_stamp ? m_stamp() : 0;
    bool postCheck = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_operation || m_operationReady || m_operationId != id)
            return;
        ++m_statesTaken;
        // What the operation brought before its state was written would be in it on both sides.
        m_late = m_noted != m_notedAtBegin || stamp != m_stampAtBegin;
        m_lateOperations += m_late ? 1 : 0;
        m_before = m_late ? QByteArray() : std::move(before);
        m_operationReady = true;
        m_notedBefore = m_notedAtBegin;
        m_untoldBefore = m_notedAtBegin > m_heard;
        m_heard = std::max(m_heard, m_notedAtBegin);
        // The operation is judged when it has ended, changes noted or not (a transfer may bring only the
        // contents of a user bank).
        postCheck = !m_checkPosted;
        m_checkPosted = true;
    }
    if (postCheck)
        post();
}

QByteArray EditorStateWatch::stateNow()
{
    if (QThread::currentThread() != m_context->thread())
    {
        std::lock_guard lock(m_mutex);
        ++m_statesTakenAway;
    }
    return m_snapshot();
}

std::uint64_t EditorStateWatch::mark() const
{
    std::lock_guard lock(m_mutex);
    return m_noted;
}

void EditorStateWatch::settle(std::uint64_t mark, const QByteArray& saved)
{
    std::lock_guard lock(m_mutex);
    m_heard = std::max(m_heard, std::min(mark, m_noted));
    if (!m_operation)
        return;
    if (m_operationReady && !saved.isEmpty())
    {
        // The host holds what the operation had brought by then: the rest of it is judged against that.
        m_before = saved;
        m_late = false;
        m_untoldBefore = false;
        m_notedBefore = std::max(m_notedBefore, mark);
        return;
    }
    // A load or a start: the operation's state describes nothing the host holds. What follows is counted.
    m_operation = false;
    m_operationReady = false;
    m_before.clear();
}

void EditorStateWatch::check()
{
    if (m_busy && m_busy())
    {
        // What the busy time brings is one step, told (or judged) when it has ended; its marks wait.
        {
            std::lock_guard lock(m_mutex);
            m_checkPosted = false;
        }
        if (!m_retry->isActive())
            m_retry->start();
        return;
    }
    bool judge = false;
    unsigned id = 0;
    std::uint64_t judged = 0;
    bool tell = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_operation && !m_operationReady)
        {
            // Its state is still being taken on another thread: looked at again shortly.
            m_checkPosted = false;
            if (!m_retry->isActive())
                m_retry->start();
            return;
        }
        m_checkPosted = false;
        ++m_checks;
        judge = m_operation;
        if (!judge)
        {
            tell = m_noted > m_heard;
            m_heard = m_noted;
        }
        else
        {
            id = m_operationId;
            judged = m_noted;
        }
    }
    if (judge)
    {
        const QByteArray after = stateNow();
        bool again = false;
        {
            std::lock_guard lock(m_mutex);
            if (!m_operation || m_operationId != id)
                return;
            ++m_statesTaken;
            // No state on either side: the changes noted during the operation decide.
            const bool differs = m_late || (m_before.isEmpty() || after.isEmpty() ? judged > m_notedBefore
                                                                                  : after != m_before);
            tell = m_untoldBefore || differs;
            m_operation = false;
            m_operationReady = false;
            m_before.clear();
            m_heard = std::max(m_heard, judged);
            // A change noted while the state was taken is counted as any other.
            again = m_noted > m_heard && !m_checkPosted;
            m_checkPosted = m_checkPosted || again;
        }
        if (again)
            post();
    }
    if (!tell)
        return;
    {
        std::lock_guard lock(m_mutex);
        ++m_told;
    }
    m_tell();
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

int EditorStateWatch::statesTaken() const
{
    std::lock_guard lock(m_mutex);
    return m_statesTaken;
}

int EditorStateWatch::statesTakenAway() const
{
    std::lock_guard lock(m_mutex);
    return m_statesTakenAway;
}

int EditorStateWatch::lateOperations() const
{
    std::lock_guard lock(m_mutex);
    return m_lateOperations;
}
