/*
 * Turns the active picture and an option text into an argument list and launches the sibling
 * program with it. StartMasterApp collects the arguments in order, the picture's path first and
 * the option's words after it, and QuoteArguments joins them into the single line that Execute
 * takes. A picture that cannot be saved is left out and the start goes on without it.
 */
#include "SiblingProgram.h"

#include "SavePicture.h"
#include "TMainForm.h"

#include "Core.h"
#include "GImageLoaderPNG.h"
#include "GTmpFileStream.h"
#include "LoaderSrv.h"
#include "Picture.h"
#include "ProgramFolders.h"

#include <sstream>
#include <string>

GString QuoteArguments(const std::vector<GString>& arguments)
{
    std::string line;
    for (const GString& argument : arguments)
    {
        const std::string text = argument.GetData();
        if (!line.empty())
            line += ' ';
        // An empty argument has to take the quoted path and become "", or it would vanish from the
        // line and shift the ones after it.
        if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos)
        {
            line += text;
            continue;
        }
        line += '"';
        size_t backslashes = 0;
        for (const char c : text)
        {
            // Backslashes are held back until the next character shows whether they must be
            // doubled: one before a quote comes out as three and the quote, one before a letter
            // stays one.
            if (c == '\\')
            {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote itself escaped.
            line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        // Before the closing quote they are doubled too.
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return GString(line.c_str());
}

bool StartMasterApp(TMainForm& form, const GString& option)
{
    std::vector<GString> arguments;
    if (BV::Picture* picture = form.GetActivePicture())
    {
        GString extension = form.GetServices().loader
                                ? form.GetServices().loader->GetFirstExtension(ImageFormatPNG)
                                : GString("png");
        std::string ext = extension.GetData();
        // Both "*.png" and ".png" become "png"; a text of nothing but stars and dots is erased
        // whole and falls back to "png" below.
        ext.erase(0, ext.find_first_not_of("*."));
        if (ext.empty())
            ext = "png";
        const GFileName temp =
            MakeTempFileName(picture->GetFileName().GetFileName(false), ext.c_str(), 0, 10);
        // Saved without remembering: the picture keeps its own name and format.
        if (!temp.IsEmpty() && SavePicture(form, picture, temp, ImageFormatPNG, 0, false) == 0)
        {
            if (Core* core = Core::GetCore())
                core->AddFileToDeleteAtExit(temp);
            arguments.push_back(temp);
        }
    }
    // Our own option texts: words separated by blanks.
    std::istringstream words(option.GetData());
    for (std::string word; words >> word;)
        arguments.push_back(GString(word.c_str()));
    if (!option.IsEmpty())
    {
        arguments.push_back("-showTip");
        arguments.push_back("79");
    }
    // A program that is not found and one that fails to start both end at Restore, so the window
    // does not stay minimised.
    const GFileName program = GetVantorProgramFile();
    form.Minimize();
    if (!program.IsEmpty() && program.Execute(QuoteArguments(arguments), false))
        return true;
    form.Restore();
    return false;
}
