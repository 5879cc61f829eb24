/*
 * Releases the pixel array a merge input owns; null is harmless.
 */
#include "MergeElem.h"

MergeElem::~MergeElem()
{
    delete[] pixels;
}
