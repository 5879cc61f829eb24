/*
 * Swaps in the wait cursor and keeps the handle SetCursor returns for the destructor.
 */
#include "GTmpWaitCursor.h"

GTmpWaitCursor::GTmpWaitCursor() : m_previous(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}

GTmpWaitCursor::~GTmpWaitCursor()
{
    SetCursor(m_previous);
}
