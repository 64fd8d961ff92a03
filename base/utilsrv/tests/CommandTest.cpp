// Commands, command containers, the bounded undo history and the event command.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../evtsrv/tests/EvtTestSupport.h"
#include "evtsrv/EventPortManager.h"
#include "evtsrv/MemoryHolder.h"
#include "utilsrv/Command.h"

namespace command_test
{

namespace
{

using namespace UtilSrv;
using Log = std::vector<std::string>;

// Writes down what is done to it, and answers as it is told.
class Step : public Command
{
public:
    // `succeeds` is the answer of all three operations. They write to the log before answering, so
    // a failing step leaves the same trace as a succeeding one.
    Step(Log& log, std::string name, bool succeeds = true)
        : log(log), name(std::move(name)), succeeds(succeeds)
    {
    }
    ~Step() override { log.push_back("destroy " + name); }
    bool execute() override
    {
        log.push_back("do " + name);
        return succeeds;
    }
    bool unexecute() override
    {
        log.push_back("undo " + name);
        return succeeds;
    }
    bool prepareUnexecute() override
    {
        log.push_back("prepare " + name);
        return succeeds;
    }

    // The log must outlive the step, whose destructor still writes to it; the tests therefore
    // declare it before the history or group that owns the steps.
    Log& log;
    const std::string name;
    const bool succeeds;
};

// The names of the commands a history holds, oldest first.
Log held(const CommandContainer& history)
{
    Log names;
    // The cast to Step holds because the tests put nothing else into a history passed to this
    // function.
    for (std::size_t i = 0; i < history.getCommandSum(); ++i)
        names.push_back(static_cast<const Step*>(history.getCommand(i))->name);
    return names;
}

TEST(CommandManager, UndoRedoAndAddingDropsWhatCouldBeRedone)
{
    Log log;
    CommandManager history(5);
    for (const char* name : {"one", "two", "three"})
        EXPECT_TRUE(history.executeToAdd(new Step(log, name)));
    // Each command is prepared for undoing before it is executed, while the state that it will
    // change is still untouched.
    EXPECT_EQ(log, (Log{"prepare one", "do one", "prepare two", "do two", "prepare three", "do three"}));
    log.clear();

    EXPECT_EQ(history.undo(), UtilRes_Success);
    EXPECT_EQ(history.undo(), UtilRes_Success);
    EXPECT_EQ(history.redo(), UtilRes_Success);
    // One step of the two undone was redone, so "one" and "two" are in effect and only "three"
    // could still be redone.
    EXPECT_EQ(log, (Log{"undo three", "undo two", "do two"}));
    EXPECT_TRUE(history.canRedo());
    log.clear();

    history.add(new Step(log, "four"));
    // Adding destroys the redoable "three" at once. The log has no "do four", as add() takes a
    // command without executing it.
    EXPECT_EQ(log, Log{"destroy three"});
    EXPECT_EQ(held(history), (Log{"one", "two", "four"}));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.redo(), UtilRes_NoCommand);
    log.clear();
    EXPECT_EQ(history.undo(), UtilRes_Success);
    EXPECT_EQ(log, Log{"undo four"});
}

TEST(CommandManager, AFullHistoryLosesItsOldestBeforeTheUndoneOnes)
{
    Log log;
    CommandManager history(3);
    for (const char* name : {"one", "two", "three"})
        history.add(new Step(log, name));
    EXPECT_EQ(history.undo(), UtilRes_Success);
    log.clear();

    history.add(new Step(log, "four"));
    // Undone commands count towards the capacity of 3, so the history is still full. Room is made
    // first by dropping "one", then "three" goes because it was undone; two commands are left, not
    // three.
    EXPECT_EQ(log, (Log{"destroy one", "destroy three"}));
    EXPECT_EQ(held(history), (Log{"two", "four"}));
    EXPECT_EQ(history.getUndoneCount(), 0u);
}

TEST(CommandManager, AddingToAFullyUndoneFullHistoryKeepsOnlyTheNewCommand)
{
    Log log;
    CommandManager history(2);
    history.add(new Step(log, "one"));
    history.add(new Step(log, "two"));
    EXPECT_EQ(history.undo(), UtilRes_Success);
    EXPECT_EQ(history.undo(), UtilRes_Success);
    // Undoing removes nothing from the history: both commands are still held and it is still full.
    EXPECT_FALSE(history.canUndo());
    log.clear();

    // The oldest goes first; fewer commands are left than were undone.
    history.add(new Step(log, "three"));
    EXPECT_EQ(log, (Log{"destroy one", "destroy two"}));
    EXPECT_EQ(held(history), Log{"three"});
    // The undone count starts again at zero, or the new command would be taken for an undone one.
    EXPECT_TRUE(history.canUndo());
}

TEST(CommandManager, NothingToUndoOrRedo)
{
    Log log;
    CommandManager history(3);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undo(), UtilRes_NoCommand);
    EXPECT_EQ(history.redo(), UtilRes_NoCommand);

    history.add(new Step(log, "one"));
    EXPECT_EQ(history.redo(), UtilRes_NoCommand) << "nothing is undone";
    // Pins the number behind the name, so that a change of the result code's value shows up here.
    EXPECT_EQ(UtilRes_NoCommand, 0x80140002u);
}

TEST(CommandManager, AFailingCommandIsReportedButTheHistoryMoves)
{
    Log log;
    CommandManager history(3);
    history.add(new Step(log, "bad", false));
    // The position moves back although the command answered false, so the redo below meets the
    // same command again instead of finding nothing to redo.
    EXPECT_EQ(history.undo(), UtilRes_UnexecuteError);
    EXPECT_EQ(history.getUndoneCount(), 1u);
    EXPECT_EQ(history.redo(), UtilRes_ExecuteError);
    EXPECT_EQ(history.getUndoneCount(), 0u);
    EXPECT_EQ(UtilRes_UnexecuteError, 0x80140001u);
    EXPECT_EQ(UtilRes_ExecuteError, 0x80140000u);
}

TEST(CommandManager, ACapacityOfZeroHoldsOneCommand)
{
    Log log;
    CommandManager history(0);
    history.add(new Step(log, "one"));
    history.add(new Step(log, "two"));
    // Zero is treated as a capacity of one: "two" pushes out "one" but is itself kept.
    EXPECT_EQ(held(history), Log{"two"});
}

TEST(CommandContainer, EveryCommandRunsAndTheAnswerIsTheirConjunction)
{
    Log log;
    {
        CommandContainer group;
        group.add(new Step(log, "one"));
        group.add(new Step(log, "two", false));
        group.add(new Step(log, "three"));
        // "two" answers false, yet "three" still runs: the answers are combined without stopping
        // early. Executing and preparing go from first to last, undoing from last to first.
        EXPECT_FALSE(group.execute());
        EXPECT_FALSE(group.unexecute());
        EXPECT_FALSE(group.prepareUnexecute());
        EXPECT_EQ(log, (Log{"do one", "do two", "do three", "undo three", "undo two", "undo one",
                            "prepare one", "prepare two", "prepare three"}));
        log.clear();
        // A failed command is added all the same.
        EXPECT_FALSE(group.executeToAdd(new Step(log, "four", false)));
        EXPECT_EQ(group.getCommandSum(), 4u);
        log.clear();
    }
    // Destruction goes backwards like undoing, so a later command never outlives one it was built
    // upon.
    EXPECT_EQ(log, (Log{"destroy four", "destroy three", "destroy two", "destroy one"}));

    CommandContainer empty;
    // A conjunction over nothing is true, so an empty container counts as success.
    EXPECT_TRUE(empty.execute());
    EXPECT_TRUE(empty.unexecute());
}

// A server port that writes down the events it gets and answers synchronous ones.
class Server : public EvtSrv::EventPort
{
public:
    using EvtSrv::EventPort::EventPort;
    unsigned int receiveMain(const char*, unsigned int type, EvtSrv::MemoryHolder* payload,
                             EvtSrv::MemoryHolder* reply) override
    {
        std::uint32_t value = 0;
        // An event is written as "type:value", such as "40:7", or as the type alone when the
        // payload holds no number to read.
        const bool hasValue = payload->readU32(value);
        events.push_back(std::to_string(type) + (hasValue ? ":" + std::to_string(value) : ""));
        // Only some events come with a reply holder. The answer is derived from the type, so that
        // event 40 gives 4000 and the sender can tell which event was answered.
        if (reply)
            reply->writeU32(type * 100);
        return EvtSrv::EvtRes_Success;
    }
    Log events;
};

// Counts its destruction in an integer of the test, which can thus still be read after the holder
// has gone.
class CountedHolder : public EvtSrv::MemoryHolder
{
public:
    explicit CountedHolder(int& destroyed) : EvtSrv::MemoryHolder(16), destroyed(destroyed) {}
    ~CountedHolder() override { ++destroyed; }

private:
    int& destroyed;
};

struct EditorEnvironment
{
    EditorEnvironment() { EvtTest::editorEnvironment(env); }
    EvtTest::ScopedEnv env;
};

class EventServerCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server must be public under its name before the client can connect to it. A failed
        // assertion here keeps the test body from running.
        ASSERT_EQ(server.makePublic("Port_Undo"), EvtSrv::EvtRes_Success);
        ASSERT_EQ(client.connect("Port_Undo", "client", nullptr, nullptr, EvtSrv::ConBehave_Void),
                  EvtSrv::EvtRes_Success);
    }
    EditorEnvironment environment;
    // Built before the two ports and destroyed after them, as both are attached to it.
    EvtSrv::EventPortManager manager{EvtSrv::ConBehave_Default};
    Server server{&manager};
    EvtSrv::EventPort client{&manager};
};

TEST_F(EventServerCommandTest, DoAndUndoAreEventsToTheServersWithPrivatePayloads)
{
    EvtSrv::MemoryHolder doPayload(16);
    doPayload.writeU32(7);
    EvtSrv::MemoryHolder undoPayload(16);
    undoPayload.writeU32(3);
    int destroyed = 0;
    // The test keeps this pointer to read the reply, which is valid only while the command exists;
    // it is not used after the block.
    auto* answer = new CountedHolder(destroyed);
    {
        EventServerCommand command(&client, 40, &doPayload, 41, &undoPayload, answer);
        // The command keeps copies: later changes of the caller's holders do not reach the server.
        doPayload.clear();
        doPayload.writeU32(99);
        EXPECT_TRUE(command.execute());
        // Moves the read position to just behind the header, where the server's answer begins.
        answer->seek(EvtSrv::MemoryHolder::HeaderSize, 0);
        std::uint32_t replied = 0;
        EXPECT_TRUE(answer->readU32(replied));
        EXPECT_EQ(replied, 4000u);
        EXPECT_TRUE(command.unexecute());
        // The second execution must deliver 7 again, which shows that sending does not use up the
        // command's copy of the payload.
        EXPECT_TRUE(command.execute());
        EXPECT_EQ(server.events, (Log{"40:7", "41:3", "40:7"}));
    }
    EXPECT_EQ(destroyed, 1) << "the command owns its return holder";

    server.events.clear();
    EventServerCommand bare(&client, 5, nullptr, 6, nullptr, nullptr);
    EXPECT_TRUE(bare.execute());
    EXPECT_TRUE(bare.unexecute());
    EXPECT_EQ(server.events, (Log{"5", "6"})) << "no payload";
}

TEST_F(EventServerCommandTest, AFailedSendAnswersFalse)
{
    // This port was never connected, so there is no server to take either event.
    EvtSrv::EventPort lonely(&manager);
    EventServerCommand command(&lonely, 1, nullptr, 2, nullptr, nullptr);
    EXPECT_FALSE(command.execute());
    EXPECT_FALSE(command.unexecute());
}

} // namespace

} // namespace command_test
