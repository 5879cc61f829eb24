/*
 * Holds one receiver pointer, not owned, that is null until SetReceiver stores one.
 */
#include "DrawnAreaReceiver.h"

namespace
{
DrawnAreaReceiver* s_receiver = nullptr;
}

void DrawnAreaReceiver::SetReceiver(DrawnAreaReceiver* receiver)
{
    s_receiver = receiver;
}

DrawnAreaReceiver* DrawnAreaReceiver::GetReceiver()
{
    return s_receiver;
}
