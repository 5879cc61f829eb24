/*
 * Derives a file's type from its name alone, without opening the file. Both public functions go
 * through the same table lookup, so the type text and the picture test agree on what an extension
 * means. Extensions missing from the table still get a text, made from their own letters, but
 * never count as pictures.
 */
#include "shell/filetypes.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace win32::shell
{

namespace
{

struct FileType
{
    const char* extension;
    const char* name;
    bool picture;
};

constexpr std::array kTypes = {
    FileType{"jpg", "JPEG image", true},     FileType{"jpeg", "JPEG image", true},
    FileType{"jpe", "JPEG image", true},     FileType{"jfif", "JPEG image", true},
    FileType{"png", "PNG image", true},      FileType{"gif", "GIF image", true},
    FileType{"bmp", "Bitmap image", true},   FileType{"dib", "Bitmap image", true},
    FileType{"tif", "TIFF image", true},     FileType{"tiff", "TIFF image", true},
    FileType{"pcx", "PCX image", true},      FileType{"tga", "Targa image", true},
    FileType{"ico", "Icon", true},           FileType{"webp", "WebP image", true},
    FileType{"txt", "Text Document", false}, FileType{"pdf", "PDF Document", false},
};

// The extension without its dot; empty when the name has none (a leading dot starts no extension).
std::string_view ExtensionOf(std::string_view name)
{
    // Only the last dot counts: "a.tar.gz" gives "gz", while ".profile" and "name." both give an
    // empty extension.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

const FileType* FindType(std::string_view name)
{
    // Copied because strcasecmp needs a terminated text, which a string_view does not promise. The
    // comparison ignores case, so "PHOTO.JPG" finds "jpg".
    const std::string extension(ExtensionOf(name));
    if (extension.empty())
        return nullptr;
    for (const FileType& type : kTypes)
        if (::strcasecmp(type.extension, extension.c_str()) == 0)
            return &type;
    return nullptr;
}

} // namespace

std::string TypeNameOf(std::string_view name, bool folder)
{
    if (folder)
        return "File folder";
    if (const FileType* type = FindType(name))
        return type->name;
    std::string extension(ExtensionOf(name));
    if (extension.empty())
        return "File";
    // "notes.cfg" becomes "CFG File". The lambda takes unsigned char because toupper is undefined
    // for negative values, which bytes of non-ASCII names can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension + " File";
}

bool IsPictureName(std::string_view name)
{
    const FileType* type = FindType(name);
    return type && type->picture;
}

} // namespace win32::shell
