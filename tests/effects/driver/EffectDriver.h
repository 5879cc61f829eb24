// The effect test driver: applies one effect, made by id from a table of effects, with a stored
// parameter set to a picture file, optionally limited by a mask picture and a rectangle, and
// writes the result. Effect tests compare what it writes against outside programs.
#pragma once
#include "EffectRegistration.h"

#include <ostream>
#include <span>
#include <string>
#include <vector>

// The driver's exit codes.
enum DriverExit : int
{
    kDriverOk = 0,
    // A bad argument, or a file that cannot be read or written.
    kDriverBadArgument = 2,
    // The id makes no effect, or the effect fails or is cancelled.
    kDriverEffectFailed = 3
};

// Runs the driver on the arguments (without the program name); messages go to out (usage) and
// err (one line naming what went wrong).
int RunEffectDriver(const std::vector<std::string>& args, std::span<const EffectRegistration> effects,
                    std::ostream& out, std::ostream& err);
