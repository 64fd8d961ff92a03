#pragma once
// EditorStateWatch: tells the plug-in when the editor's state, as the host would save it, has changed beyond
// the plug-in's parameters, so that the host counts its project as modified. Each change noted is checked on
// the GUI thread's next turn, where the state is taken and compared with the one last known: the host is told
// once when it differs, and nothing when it does not (a synchronisation that found the same values, a window
// that opened). Changes the host's own parameters carry are taken in silently, at most every kQuietMs, so
// that a later unrelated change is not mistaken for them. While the editor is busy (a job, a transfer, a
// synchronisation runs) the check waits, looking again every kBusyRetryMs: the whole operation is one change.
//
// Made and ended on the GUI thread; noteChange and settle may come from any thread. m_mutex guards the
// state last known, its generation and the pending marks; it is never held while the state is taken or the
// plug-in is told. A check that ran while settle replaced the state drops what it took.

#include <QByteArray>

#include <functional>
#include <mutex>

class QObject;
class QTimer;

class EditorStateWatch
{
public:
    // The state as the host would save it, or empty when it cannot be taken (then nothing is told).
    using Snapshot = std::function<QByteArray()>;
    using Tell = std::function<void()>;
    using Busy = std::function<bool()>;

    static constexpr int kQuietMs = 250;
    static constexpr int kBusyRetryMs = 100;

    EditorStateWatch(Snapshot snapshot, Tell tell, Busy busy);
    ~EditorStateWatch();
    EditorStateWatch(const EditorStateWatch&) = delete;
    EditorStateWatch& operator=(const EditorStateWatch&) = delete;

    // A value changed: one of the host's parameters (taken in silently) or anything else (checked).
    void noteChange(bool hostParameter);
    // The host holds the state as it is now (it saved or loaded it): it becomes the state last known and the
    // changes noted before count no more.
    void settle();

    // For tests: the checks that ran and the times the plug-in was told.
    int checks() const;
    int told() const;

private:
    void check();
    void takeInQuietly();

    const Snapshot m_snapshot;
    const Tell m_tell;
    const Busy m_busy;
    QObject* m_context = nullptr; // on the GUI thread; posted checks die with it
    QTimer* m_quiet = nullptr;    // the host parameters' silent take-in, the context's child
    QTimer* m_retry = nullptr;    // the check again once the editor is no longer busy, the context's child

    mutable std::mutex m_mutex; // guards everything below
    QByteArray m_known;
    bool m_hasKnown = false;
    unsigned m_generation = 0;
    bool m_checkPosted = false;
    bool m_ownChange = false;
    bool m_hostChange = false;
    int m_checks = 0;
    int m_told = 0;
};
