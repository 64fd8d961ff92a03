#pragma once

#include <deque>
#include <memory>

#include "krvsyssrv_export.h"
#include "utilsrv/UtilResult.h"

namespace EvtSrv
{
class EventPort;
class MemoryHolder;
} // namespace EvtSrv

namespace UtilSrv
{

// The customary capacity of an undo history.
inline constexpr unsigned int DefaultMaxUndoNum = 100;

// Command: an action that can be done and undone. Every operation answers true in the base.
class KRVSYSSRV_EXPORT Command
{
public:
    Command() = default;
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual bool execute();
    virtual bool unexecute();
    // Prepares the undo of the action before it is done (for instance, remembers the old value).
    virtual bool prepareUnexecute();
};

// CommandContainer: commands done and undone as one. Owns its commands, oldest first.
class KRVSYSSRV_EXPORT CommandContainer : public Command
{
public:
    CommandContainer();
    ~CommandContainer() override;

    // Every command runs, also after one answered false; true only when all answered true.
    bool execute() override;          // oldest first
    bool unexecute() override;        // newest first
    bool prepareUnexecute() override; // oldest first
    virtual void add(Command* command);

    // Prepares the command's undo, does it and adds it (also when either answered false); answers whether
    // both answered true.
    bool executeToAdd(Command* command);

    std::size_t getCommandSum() const { return commands.size(); }
    Command* getCommand(std::size_t position) const
    {
        return position < commands.size() ? commands[position].get() : nullptr;
    }

protected:
    std::deque<std::unique_ptr<Command>> commands;
};

// CommandManager: a bounded undo history with redo.
//
// Holds at most `capacity` commands, the oldest first; the undone count says how many of the newest are
// undone. undo moves that boundary one step towards the oldest, redo one step towards the newest, and add
// drops every undone command and appends. A full history drops its oldest command before anything else. A
// command that fails to execute or unexecute is reported by the result code only; the history moves all
// the same. Owns every command it holds.
class KRVSYSSRV_EXPORT CommandManager : public CommandContainer
{
public:
    // A capacity of 0 is taken as 1.
    explicit CommandManager(unsigned int capacity = DefaultMaxUndoNum);
    ~CommandManager() override;

    void add(Command* command) override;
    bool canUndo() const;
    bool canRedo() const;
    // UtilRes_Success, UtilRes_UnexecuteError / UtilRes_ExecuteError, or UtilRes_NoCommand.
    unsigned int undo();
    unsigned int redo();

    unsigned int getCapacity() const { return capacity; }
    unsigned int getUndoneCount() const { return undoneCount; }

private:
    unsigned int capacity;
    unsigned int undoneCount = 0;
};

// EventServerCommand: a command that does and undoes an action by sending events to the servers its port is
// connected to. Keeps private copies of the two payloads and owns the return holder; with a return holder
// the sends are synchronous and the holder receives the answer. The port is not owned.
class KRVSYSSRV_EXPORT EventServerCommand : public Command
{
public:
    EventServerCommand(EvtSrv::EventPort* port, unsigned int executeType,
                       const EvtSrv::MemoryHolder* executePayload, unsigned int unexecuteType,
                       const EvtSrv::MemoryHolder* unexecutePayload, EvtSrv::MemoryHolder* returnHolder);
    ~EventServerCommand() override;

    // True when the send answers EvtRes_Success.
    bool execute() override;
    bool unexecute() override;

    EvtSrv::MemoryHolder* getReturnHolder() const { return returnHolder.get(); }

private:
    EvtSrv::EventPort* port;
    unsigned int executeType;
    std::unique_ptr<EvtSrv::MemoryHolder> executePayload;
    unsigned int unexecuteType;
    std::unique_ptr<EvtSrv::MemoryHolder> unexecutePayload;
    std::unique_ptr<EvtSrv::MemoryHolder> returnHolder;
};

} // namespace UtilSrv
