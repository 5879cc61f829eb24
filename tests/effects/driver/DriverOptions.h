// The command line of the effect test driver, parsed without touching any file.
#pragma once
#include <string>
#include <vector>

struct DriverOptions
{
    bool help = false;
    int effectId = -1;
    std::string paramsFile;
    // Empty: the first section of the file.
    std::string paramsSection;
    std::string maskFile;
    bool hasRect = false;
    int rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0;
    std::string input;
    std::string output;
};

// The one line --help prints.
const char* DriverUsage();

// Fills the options from the arguments (without the program name). False with a message naming
// the bad argument; --help alone is enough to succeed.
bool ParseDriverOptions(const std::vector<std::string>& args, DriverOptions& options, std::string& error);
