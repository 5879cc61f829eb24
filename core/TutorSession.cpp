/*
 * Holds the two fixed id sets behind the shared assistant rules; both queries are plain lookups,
 * so the answer depends on the id alone, not on the page.
 */
#include "TutorSession.h"

#include "SessionIdSet.h"

namespace BV
{

namespace
{

const SessionIdSet kDisabled{7,        10,       11,  28,  29,         {33, 35},   37,  48,
                             {52, 58}, {66, 99}, 108, 109, {111, 120}, {122, 124}, 126, 127};
const SessionIdSet kHidden{35, 37, 38, 39};

} // namespace

bool TutorSession::DisablesCommand(CommandID command) const
{
    return kDisabled.Contains(command);
}

bool TutorSession::HidesControl(ControlID control) const
{
    return kHidden.Contains(control);
}

} // namespace BV
