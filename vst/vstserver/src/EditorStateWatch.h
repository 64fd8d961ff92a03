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
// nothing else, and only on the GUI thread: an operation begun on another thread (the MIDI receive thread
// asking for the instrument's bulk after its report, a sender's thread) has its state taken on the GUI
// thread's next turn, and its thread goes on at once (it writes no document and holds nothing meanwhile).
// Should the operation have brought anything by then (a change noted, or the instrument's data taken, as the
// stamp counts it), the state taken may hold it: the operation is then told as a change.
//
// The host holds the state (it saved or loaded it): settle(mark) with the count of changes noted before the
// state was taken; the changes up to there count no more, and one noted later is still news. A save hands
// over the bytes it gave the host, which an operation under way is then judged by; no state is taken twice.
//
// Made and ended on the GUI thread; noteChange, operationBegins, mark and settle may come from any thread.
// m_mutex guards the counts, the operation's state and the pending marks below it; it is never held while the
// state is taken or the plug-in is told (nor the stamp read). A state taken while a settle ended the
// operation is dropped.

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
    // A count that moves whenever the instrument's data is taken into the state, noted as a change or not
    // (a bulk); any thread.
    using Stamp = std::function<std::uint64_t()>;

    static constexpr int kBusyRetryMs = 100;

    EditorStateWatch(Snapshot snapshot, Tell tell, Busy busy, Stamp stamp = {});
    ~EditorStateWatch();
    EditorStateWatch(const EditorStateWatch&) = delete;
    EditorStateWatch& operator=(const EditorStateWatch&) = delete;

    // A change of the saved state.
    void noteChange();
    // An operation begins that is judged by its result, unless one under way is judged already: its state
    // is taken now on the GUI thread, on the GUI thread's next turn from any other. Called before the
    // operation changes anything.
    void operationBegins();
    // The count of changes noted so far: taken before the state is taken for the host.
    std::uint64_t mark() const;
    // The host holds the state: the changes counted up to mark are in it. saved: the state the host got
    // (without its frame), when it is known; it becomes what an operation under way is judged by.
    void settle(std::uint64_t mark, const QByteArray& saved = {});
    // The host holds the state as it is now (a load, the start).
    void settleNow() { settle(mark()); }

    // For tests and benchmarks: the checks that ran, the times the plug-in was told, the states taken, and
    // of all the states written, those written on a thread other than the GUI thread (none should be).
    int checks() const;
    int told() const;
    int statesTaken() const;
    int statesTakenAway() const;
    // The operations whose state was taken after they had brought something (told as a change).
    int lateOperations() const;

private:
    void post();
    void postTakeBefore();
    void check();
    // Takes the state of the operation begun, unless it was taken or the operation ended.
    void takeBefore();
    QByteArray stateNow();

    const Snapshot m_snapshot;
    const Tell m_tell;
    const Busy m_busy;
    const Stamp m_stamp;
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
    std::uint64_t m_notedAtBegin = 0; // the count, and the stamp, when the operation began
    std::uint64_t m_stampAtBegin = 0;
    std::uint64_t m_notedBefore = 0; // the count the operation's changes are counted from
    bool m_untoldBefore = false;     // a change noted before the operation began was untold
    bool m_late = false;             // its state was taken after it brought something: told as a change
    bool m_checkPosted = false;
    int m_checks = 0;
    int m_told = 0;
    int m_statesTaken = 0;
    int m_statesTakenAway = 0;
    int m_lateOperations = 0;
};
