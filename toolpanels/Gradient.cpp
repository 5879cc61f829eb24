/*
 * Creates the first stop and frees the whole chain with the gradient.
 */
#include "Gradient.h"

#include <cstring>

Gradient::Gradient() : firstStop(new GradientStop)
{
    std::memset(name, 0, sizeof(name));
}

Gradient::~Gradient()
{
    while (firstStop)
    {
        GradientStop* next = firstStop->next;
        delete firstStop;
        firstStop = next;
    }
}
