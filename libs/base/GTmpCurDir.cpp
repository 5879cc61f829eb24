#include "GTmpCurDir.h"

GTmpCurDir::GTmpCurDir() : m_remembered(GetCurrentDir()) {}

GTmpCurDir::GTmpCurDir(const GFileName& folder) : m_remembered(GetCurrentDir())
{
    folder.SetCurrentDir(); // a failure leaves the current folder as it was
}

GTmpCurDir::~GTmpCurDir()
{
    m_remembered.SetCurrentDir();
}
