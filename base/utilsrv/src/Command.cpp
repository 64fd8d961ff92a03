/*
 * Undoable work as objects: a command can run, be reversed and be readied for its reversal. A
 * CommandContainer treats several commands as one, running them forwards and reversing them
 * backwards. A CommandManager keeps a bounded history in which undoneCount splits the commands
 * still in effect from the undone ones at the tail. An EventServerCommand sends one message
 * through a port to execute and another to unexecute.
 */
#include "utilsrv/Command.h"

#include <algorithm>

#include "evtsrv/EventPort.h"
#include "evtsrv/MemoryHolder.h"

namespace UtilSrv
{

// --- Command ---

Command::~Command() = default;

bool Command::execute()
{
    return true;
}

bool Command::unexecute()
{
    return true;
}

bool Command::prepareUnexecute()
{
    return true;
}

// --- CommandContainer ---

CommandContainer::CommandContainer() = default;

CommandContainer::~CommandContainer()
{
    while (!commands.empty())
        commands.pop_back();
}

// A failing command does not stop the run: the call stands left of && all, so the others are still
// executed and only the combined answer turns false. An empty container answers true.
bool CommandContainer::execute()
{
    bool all = true;
    for (auto& command : commands)
        all = command->execute() && all;
    return all;
}

// Later commands may build on earlier ones, so reversal goes from last to first.
bool CommandContainer::unexecute()
{
    bool all = true;
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
        all = (*it)->unexecute() && all;
    return all;
}

bool CommandContainer::prepareUnexecute()
{
    bool all = true;
    for (auto& command : commands)
        all = command->prepareUnexecute() && all;
    return all;
}

void CommandContainer::add(Command* command)
{
    if (command)
        commands.emplace_back(command);
}

// Readying comes before the run, while the state to return to is still untouched. The command
// joins the container even when a step failed, so a later unexecute reaches it too.
bool CommandContainer::executeToAdd(Command* command)
{
    if (!command)
        return false;
    const bool prepared = command->prepareUnexecute();
    const bool done = command->execute();
    add(command);
    return prepared && done;
}

// --- CommandManager ---

CommandManager::CommandManager(unsigned int capacity) : capacity(std::max(capacity, 1u)) {}

CommandManager::~CommandManager() = default;

// The command is not run here. With capacity 3, history A B C and two undone, adding D drops A,
// then B and C, and leaves D alone.
void CommandManager::add(Command* command)
{
    if (!command)
        return;
    // A full history loses its oldest command first, even when dropping the undone ones would make room.
    if (commands.size() >= capacity)
        commands.pop_front();
    // What could have been redone goes; after the step above fewer may be left than were undone.
    for (unsigned int n = std::min<std::size_t>(undoneCount, commands.size()); n > 0; --n)
        commands.pop_back();
    undoneCount = 0;
    commands.emplace_back(command);
}

bool CommandManager::canUndo() const
{
    return undoneCount < commands.size();
}

bool CommandManager::canRedo() const
{
    return undoneCount != 0;
}

unsigned int CommandManager::undo()
{
    if (!canUndo())
        return UtilRes_NoCommand;
    // With three commands and none undone the count becomes 1 and index 3 - 1 = 2, the newest, is
    // reversed. A command whose unexecute fails still counts as undone.
    ++undoneCount;
    Command& command = *commands[commands.size() - undoneCount];
    return command.unexecute() ? UtilRes_Success : UtilRes_UnexecuteError;
}

unsigned int CommandManager::redo()
{
    if (!canRedo())
        return UtilRes_NoCommand;
    // The index is taken before the count drops, so it names the command undone last.
    Command& command = *commands[commands.size() - undoneCount];
    --undoneCount;
    return command.execute() ? UtilRes_Success : UtilRes_ExecuteError;
}

// --- EventServerCommand ---

EventServerCommand::EventServerCommand(EvtSrv::EventPort* port, unsigned int executeType,
                                       const EvtSrv::MemoryHolder* executePayload, unsigned int unexecuteType,
                                       const EvtSrv::MemoryHolder* unexecutePayload,
                                       EvtSrv::MemoryHolder* returnHolder)
    : port(port), executeType(executeType),
      executePayload(executePayload ? executePayload->duplicate() : nullptr), unexecuteType(unexecuteType),
      unexecutePayload(unexecutePayload ? unexecutePayload->duplicate() : nullptr), returnHolder(returnHolder)
{
}

EventServerCommand::~EventServerCommand() = default;

bool EventServerCommand::execute()
{
    return port && port->sendServerPort(executeType, executePayload.get(), returnHolder.get(),
                                        EvtSrv::EvtBehave_Void) == EvtSrv::EvtRes_Success;
}

bool EventServerCommand::unexecute()
{
    return port && port->sendServerPort(unexecuteType, unexecutePayload.get(), returnHolder.get(),
                                        EvtSrv::EvtBehave_Void) == EvtSrv::EvtRes_Success;
}

} // namespace UtilSrv
