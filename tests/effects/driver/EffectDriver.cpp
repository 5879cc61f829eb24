/*
 * Runs one effect on one picture from a command line and reports the outcome as an exit code.
 * After parsing, Run reads the source, mask, rectangle and parameters in that order and stops at
 * the first one that fails, so the effect is created only when its inputs are good. The effect
 * draws into a copy of the source, and the output is written only after it reports success. The
 * outer function turns exceptions from Run into a message and an exit code.
 */
#include "EffectDriver.h"

#include "DriverOptions.h"
#include "DriverPictures.h"
#include "EffectSrv.h"
#include "GEx.h"
#include "GIniFile.h"
#include "GParamSet.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <fstream>
#include <memory>
#include <new>

namespace
{

// The name of the first "[section]" line, or empty.
std::string FirstSection(std::ifstream& file)
{
    std::string line;
    while (std::getline(file, line))
    {
        // Leading blanks are allowed before the bracket, and a line whose bracket is never closed
        // is passed over. "  [Blur] x" gives "Blur".
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] != '[')
            continue;
        const size_t end = line.find(']', start);
        if (end != std::string::npos)
            return line.substr(start + 1, end - start - 1);
    }
    return std::string();
}

// The section's lines as the program reads a stored parameter set. Every line must be taken: a
// line the set would skip is a mistake in the test's file, not a parameter left at its default.
bool ReadParams(const DriverOptions& options, GParamSet& params, std::string& error)
{
    // This stream proves that the file can be opened and serves to find the first section; the
    // keys and values are read separately through GIniFile.
    std::ifstream file(options.paramsFile);
    if (!file)
    {
        error = options.paramsFile + ": cannot be read";
        return false;
    }
    const std::string section = options.paramsSection.empty() ? FirstSection(file) : options.paramsSection;
    GIniFile ini(options.paramsFile.c_str());
    GStringVector keys;
    if (!section.empty())
        ini.GetKeys(section.c_str(), keys);
    // Covers both a file without a section and a section without keys, so a mistyped section name
    // ends in an error instead of a run with default parameters.
    if (keys.empty())
    {
        error = options.paramsFile + ": " +
                (section.empty() ? std::string("no section") : "no parameters in section [" + section + "]");
        return false;
    }
    params.ReadFromIni(ini, section.c_str());
    for (const GString& key : keys)
    {
        // A key that the set holds neither as an int nor as a bool after loading was not taken,
        // and the first such key is named in the message.
        if (!params.HasInt(key) && !params.HasBool(key))
        {
            error = options.paramsFile + ": [" + section + "] " + key.GetData() +
                    ": not a parameter line (Int[n]:value or Bool[n]:value)";
            return false;
        }
    }
    return true;
}

// Returns the code it is given, so a caller can report and leave in one statement.
int Fail(std::ostream& err, int code, const std::string& message)
{
    err << "fxdriver: " << message << "\n";
    return code;
}

int Run(const DriverOptions& options, std::span<const EffectRegistration> effects, std::ostream& err)
{
    std::string error;
    std::unique_ptr<PixMapARGB32> source = ReadDriverPicture(options.input, error);
    if (!source)
        return Fail(err, kDriverBadArgument, error);
    const GPoint size = source->GetSize();

    std::unique_ptr<PixChannel> mask;
    if (!options.maskFile.empty())
    {
        mask = ReadDriverMask(options.maskFile, error);
        if (!mask)
            return Fail(err, kDriverBadArgument, error);
        // The mask must match the whole picture, even when a rectangle limits the effect to a part
        // of it.
        if (mask->GetSize().x != size.x || mask->GetSize().y != size.y)
            return Fail(err, kDriverBadArgument,
                        options.maskFile + ": the mask is " + std::to_string(mask->GetSize().x) + "x" +
                            std::to_string(mask->GetSize().y) + ", the picture " + std::to_string(size.x) +
                            "x" + std::to_string(size.y));
    }

    GRect rect(0, 0, size.x, size.y);
    if (options.hasRect)
    {
        // The width is subtracted from the picture size because adding it to x could overflow an
        // int. In a picture 100 wide, x 60 with width 40 passes (60 > 60 is false) and x 61 fails.
        // A width of 200 gives -100, which any accepted x exceeds.
        if (options.rectX > size.x - options.rectWidth || options.rectY > size.y - options.rectHeight)
            return Fail(err, kDriverBadArgument,
                        "--rect does not lie inside the " + std::to_string(size.x) + "x" +
                            std::to_string(size.y) + " picture");
        // The last two values are edges, not sizes: 10,20,30,40 becomes 10, 20, 40, 60, in line
        // with the full rectangle above, which ends at the picture's size.
        rect = GRect(options.rectX, options.rectY, options.rectX + options.rectWidth,
                     options.rectY + options.rectHeight);
    }

    GParamSet params;
    if (!options.paramsFile.empty() && !ReadParams(options, params, error))
        return Fail(err, kDriverBadArgument, error);

    EffectSrv service(effects);
    std::unique_ptr<Effect> effect(service.CreateEffect(EffectId(options.effectId), true, -1));
    if (!effect)
        return Fail(err, kDriverEffectFailed, "effect " + std::to_string(options.effectId) + " is unknown");
    // Without a parameter file the effect keeps the values it was created with, rather than being
    // handed an empty set.
    if (!options.paramsFile.empty())
        effect->LoadParamsFromSet(params);

    // Pixels outside the rectangle keep the source's.
    PixMapARGB32 destination(*source);
    // The mask pointer is null when no mask was given. The source is passed separately from the
    // destination, so the effect can still read original pixels after it has written others.
    const int applied = effect->Apply(rect, destination, *source, mask.get());
    if (applied != 0)
        return Fail(err, kDriverEffectFailed,
                    "effect " + std::to_string(options.effectId) + " failed (result " +
                        std::to_string(applied) + ")");

    if (!WriteDriverPicture(options.output, destination, error))
        return Fail(err, kDriverBadArgument, error);
    return kDriverOk;
}

} // namespace

int RunEffectDriver(const std::vector<std::string>& args, std::span<const EffectRegistration> effects,
                    std::ostream& out, std::ostream& err)
{
    DriverOptions options;
    std::string error;
    if (!ParseDriverOptions(args, options, error))
    {
        err << "fxdriver: " << error << "\n" << DriverUsage() << "\n";
        return kDriverBadArgument;
    }
    if (options.help)
    {
        out << DriverUsage() << "\n"
            << "Applies effect N (its parameters from the ini section, the first one when none is named) to\n"
               "in.png, within the mask (grey: 0 untouched, 255 full) and the rectangle, and writes "
               "out.png.\n"
               "Exit 0 done, 2 bad argument or unreadable file, 3 unknown or failing effect.\n";
        return kDriverOk;
    }
    // Running out of memory while reading a picture is mostly handled in the reader and ends as a
    // bad argument; what reaches these handlers counts as a failed effect. The memory cases come
    // before the catch-all so that they keep their own message.
    try
    {
        return Run(options, effects, err);
    }
    catch (const GExNoMemory&)
    {
        return Fail(err, kDriverEffectFailed, "out of memory");
    }
    catch (const std::bad_alloc&)
    {
        return Fail(err, kDriverEffectFailed, "out of memory");
    }
    catch (...)
    {
        // An effect that throws is a failing effect, never a crashed test run.
        return Fail(err, kDriverEffectFailed,
                    "effect " + std::to_string(options.effectId) + " raised an error");
    }
}
