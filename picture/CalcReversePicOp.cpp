/*
 * Do and Undo share one Execute and differ only in its direction flag.
 */
#include "CalcReversePicOp.h"

bool CalcReversePicOp::Do()
{
    if (!Execute(false))
        return false;
    MarkChanged();
    return true;
}

bool CalcReversePicOp::Undo()
{
    if (!Execute(true))
        return false;
    MarkChanged();
    return true;
}
