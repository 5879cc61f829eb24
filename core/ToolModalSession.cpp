/*
 * Answers the command filter from one fixed id table, built on first use.
 */
#include "ToolModalSession.h"

#include "SessionIdSet.h"

bool ToolModalSession::DisablesCommand(BV::CommandID command) const
{
    static const BV::SessionIdSet kStillUsable{31, 36, 59, {100, 104}, 107, 130};
    return !kStillUsable.Contains(command);
}
