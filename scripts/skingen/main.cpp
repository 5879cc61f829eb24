// skingen: writes the program's skin set.
// Usage: skingen <manifest> <icon theme folder> <skins folder> <cursor resource folder> [<preview.png>]
#include "SkinSetBuilder.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: skingen <manifest> <icon theme folder> <skins folder> <cursor resource "
                             "folder> [<preview.png>]\n");
        return 2;
    }
    try
    {
        std::filesystem::create_directories(argv[3]);
        skingen::SkinSetBuilder builder(argv[1], argv[2]);
        builder.Build(argv[3], argv[4]);
        if (argc > 5)
            builder.WritePreview(argv[5]);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "skingen: %s\n", e.what());
        return 1;
    }
    return 0;
}
