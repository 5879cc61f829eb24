/*
 * Supplies the run-time class record that the DECLARE_DYNAMIC in CSyncObject calls for.
 */
#include "CSyncObject.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
