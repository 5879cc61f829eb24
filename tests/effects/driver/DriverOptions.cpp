/*
 * Turns the driver's argument list into a DriverOptions in one pass from left to right, then
 * checks what only the whole list can show: that an effect was named and that exactly two file
 * names remain. Number parsing goes through one helper that checks the range, so a bad value is
 * refused here. On failure the options may be half filled, so callers use them only after a true
 * result.
 */
#include "DriverOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{

// The whole text as a decimal int in [low, high].
bool ParseInt(const std::string& text, long low, long high, int& value)
{
    if (text.empty() || text[0] == ' ' || text[0] == '+')
        return false;
    // strtol reports overflow only through errno and never clears it, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The end check refuses trailing text: "12x" stops at 'x' and fails. A value is stored only
    // after every check passes, so on failure it keeps what it held.
    if (errno != 0 || *end != '\0' || number < low || number > high)
        return false;
    value = int(number);
    return true;
}

bool ParseRect(const std::string& text, DriverOptions& options)
{
    // Starting with one empty part means n commas give n + 1 parts. "1,2,3," therefore has four,
    // and the empty last one is refused by ParseInt.
    std::vector<std::string> parts(1);
    for (char c : text)
    {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts.size() == 4 && ParseInt(parts[0], 0, INT_MAX, options.rectX) &&
           ParseInt(parts[1], 0, INT_MAX, options.rectY) &&
           ParseInt(parts[2], 1, INT_MAX, options.rectWidth) &&
           ParseInt(parts[3], 1, INT_MAX, options.rectHeight);
}

// "file.ini:section": the section follows the last colon unless that colon belongs to the path.
void SplitParams(const std::string& text, DriverOptions& options)
{
    const size_t colon = text.rfind(':');
    // A slash after the last colon makes that colon part of the path: "C:/a.ini" stays whole,
    // while "C:/a.ini:Blur" splits into "C:/a.ini" and "Blur".
    if (colon == std::string::npos || text.find('/', colon) != std::string::npos)
    {
        options.paramsFile = text;
        return;
    }
    options.paramsFile = text.substr(0, colon);
    options.paramsSection = text.substr(colon + 1);
}

} // namespace

const char* DriverUsage()
{
    return "usage: fxdriver --effect N [--params file.ini[:section]] [--mask mask.png] [--rect x,y,w,h] "
           "in.png out.png";
}

bool ParseDriverOptions(const std::vector<std::string>& args, DriverOptions& options, std::string& error)
{
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // Help ends parsing at once, so later arguments are not looked at, but an error in an
        // earlier one has already been returned.
        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            return true;
        }
        if (arg.size() > 1 && arg[0] == '-')
        {
            if (arg != "--effect" && arg != "--params" && arg != "--mask" && arg != "--rect")
            {
                error = "unknown option " + arg;
                return false;
            }
            if (i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return false;
            }
            // The next argument is taken as the value even if it begins with a dash, and the
            // increment keeps the loop from reading it again as an option or file.
            const std::string& value = args[++i];
            if (arg == "--effect")
            {
                if (!ParseInt(value, 0, 255, options.effectId))
                {
                    error = "--effect takes an effect id from 0 to 255, not \"" + value + "\"";
                    return false;
                }
            }
            else if (arg == "--params")
            {
                SplitParams(value, options);
                if (options.paramsFile.empty())
                {
                    error = "--params names no file";
                    return false;
                }
            }
            else if (arg == "--mask")
                options.maskFile = value;
            else
            {
                options.hasRect = true;
                if (!ParseRect(value, options))
                {
                    error = "--rect takes x,y,w,h (x, y >= 0; w, h > 0), not \"" + value + "\"";
                    return false;
                }
            }
            continue;
        }
        files.push_back(arg);
    }
    // Accepted ids start at 0, so the default of -1 can only mean that the option was never given.
    if (options.effectId < 0)
    {
        error = "--effect is missing";
        return false;
    }
    if (files.size() != 2)
    {
        error =
            "expected an input and an output picture, got " + std::to_string(files.size()) + " file names";
        return false;
    }
    options.input = files[0];
    options.output = files[1];
    return true;
}
