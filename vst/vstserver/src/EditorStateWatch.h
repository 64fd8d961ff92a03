#pragma once
// EditorStateWatch: tells the plug-in, once per step, that the editor's state as the host would save it has
// changed beyond the plug-in's parameters, so that the host counts its project as modified.
//
// Changes are counted where they are made: the server notes each one (noteChange: a value of the model, a
// user bank's voice, a favourite, a preference) and the watch tells the plug-in on the GUI thread's next
// turn, once for all the changes noted until then; knowing costs what noting costs. While the editor is busy
// (an operation or a compare runs) the telling waits, looking again every kBusyRetryMs: what the busy time
// brought is one step. An operation whose result alone tells whether it changed anything (a transfer that may
// find the data the editor holds, the instrument's own compare, audition or job: the instrument's values are
// announced whether they changed or not) is judged by the state: the one taken when it began
// (operationBegins), or the one the host saved while it ran, is compared with the one after it, and the host
// is told only when they differ or a change noted before it began was still untold. The state is taken for
// nothing else.
//
// The host holds the state (it saved or loaded it): settle(mark) with the count of changes noted before the
// state was taken; the changes up to there count no more, and one noted later is still news. A save hands
// over the bytes it gave the host, which an operation under way is then judged by; no state is taken twice.
//
// Made and ended on the GUI thread; noteChange, operationBegins, mark and settle may come from any thread.
// m_mutex guards the counts, the operation's state and the pending marks below it; it is never held while the
// state is taken or the plug-in is told. A state taken while a settle ended the operation is dropped.

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <mutex>

class QObject;
class QTimer;

class EditorStateWatch
{
public:
    // The state as the host would save it, or empty when it cannot be taken.
    using Snapshot = std::function<QByteArray()>;
    using Tell = std::function<void()>;
    using Busy = std::function<bool()>;

    static constexpr int kBusyRetryMs = 100;

    EditorStateWatch(Snapshot snapshot, Tell tell, Busy busy);
    ~EditorStateWatch();
    EditorStateWatch(const EditorStateWatch&) = delete;
    EditorStateWatch& operator=(const EditorStateWatch&) = delete;

    // A change of the saved state.
    void noteChange();
    // An operation begins that is judged by its result; the state is taken now, on the caller's thread,
    // unless one under way is judged already. Called before the operation changes anything.
    void operationBegins();
    // The count of changes noted so far: taken before the state is taken for the host.
    std::uint64_t mark() const;
    // The host holds the state: the changes counted up to mark are in it. saved: the state the host got
    // (without its frame), when it is known; it becomes what an operation under way is judged by.
    void settle(std::uint64_t mark, const QByteArray& saved = {});
    // The host holds the state as it is now (a load, the start).
    void settleNow() { settle(mark()); }

    // For tests and benchmarks: the checks that ran, the times the plug-in was told, the states taken.
    int checks() const;
    int told() const;
    int statesTaken() const;

private:
    void post();
    void check();

    const Snapshot m_snapshot;
    const Tell m_tell;
    const Busy m_busy;
    QObject* m_context = nullptr; // on the GUI thread; posted checks die with it
    QTimer* m_retry = nullptr;    // the check again once the editor is no longer busy, the context's child

    mutable std::mutex m_mutex; // guards everything below
    std::uint64_t m_noted = 0;  // changes noted since the watch was made
    std::uint64_t m_heard = 0;  // of them, the ones the host holds or was told of
    // The operation to judge: begun (its state may still be being taken), its state taken, and that state
    // (empty when none could be taken: then the changes noted during it decide).
    bool m_operation = false;
    bool m_operationReady = false;
    unsigned m_operationId = 0;
    QByteArray m_before;
    std::uint64_t m_notedBefore = 0; // the count when the operation's state was taken
    bool m_untoldBefore = false;     // a change noted before the operation began was untold
    bool m_checkPosted = false;
    int m_checks = 0;
    int m_told = 0;
    int m_statesTaken = 0;
};
