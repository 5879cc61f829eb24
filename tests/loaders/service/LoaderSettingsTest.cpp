// The loader service's own options: off until read, each read from its key of the user settings and
// on when the key is missing.
#include "LoaderSettings.h"

#include "GIniFile.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A user ini in a fresh folder holding the given text.
GIniFile UserIni(const std::string& text)
{
    const std::string file = testenv::MakeScratchDir("loaderini") + "Brovista.ini";
    EXPECT_TRUE(testenv::WriteFile(file, text));
    return GIniFile(file.c_str());
}

TEST(LoaderSettings, AllOffUntilRead)
{
    const LoaderSettings settings;
    EXPECT_FALSE(settings.applyJPX);
    EXPECT_FALSE(settings.jpxImportDescription);
    EXPECT_FALSE(settings.readExif);
}

TEST(LoaderSettings, EachIsReadFromItsKeyAndOnWithoutIt)
{
    struct Case
    {
        const char* ini;
        bool applyJPX, jpxImportDescription, readExif;
    };
    const Case cases[] = {
        {"", true, true, true},
        {"[Other]\nJPX=0\n", true, true, true},
        {"[Dialogs]\nJPX=0\n", false, true, true},
        {"[Dialogs]\nJPXImportDescription=0\n", true, false, true},
        {"[Misc]\nReadExif=0\n", true, true, false},
        {"[Dialogs]\nJPX=0\nJPXImportDescription=0\n[Misc]\nReadExif=0\n", false, false, false},
    };
    for (const Case& c : cases)
    {
        LoaderSettings settings;
        settings.Read(UserIni(c.ini));
        EXPECT_EQ(settings.applyJPX, c.applyJPX) << c.ini;
        EXPECT_EQ(settings.jpxImportDescription, c.jpxImportDescription) << c.ini;
        EXPECT_EQ(settings.readExif, c.readExif) << c.ini;
    }
}

} // namespace
