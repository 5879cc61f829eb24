// A named colour gradient: a list of colour stops with transparency and a blend midpoint between
// neighbouring stops. It owns its stops; a gradient always has at least one.
#pragma once
#include "GradientStop.h"

class Gradient
{
  public:
    // Named "", one opaque black stop at position 0.
    Gradient();
    Gradient(const Gradient&) = delete;
    Gradient& operator=(const Gradient&) = delete;
    ~Gradient();

    // At most 63 characters and a terminating zero; also the file name without extension.
    char name[64];
    GradientStop* firstStop;
    // The stop and the segment the gradient editor works on.
    GradientStop* selectedStop = nullptr;
    GradientStop* selectedSegment = nullptr;
    // Set by every change, cleared by a successful write.
    bool modified = false;
};
