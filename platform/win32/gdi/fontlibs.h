// FreeType and fontconfig, loaded when text is first drawn or fonts are first listed rather than
// linked: a program that draws no text (the command line tools) does not pay for loading them and
// the libraries they bring at start. Included after their headers; each function's name then
// calls through the table, so the font code reads as plain FreeType and fontconfig. FcInit and
// FT_Init_FreeType fail (with one message on stderr) when their library is missing, as they do
// when the library cannot start: no fonts, no text. The other functions are called only after one
// of them succeeded.
#pragma once
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

// clang-format off
#define BROVISTA_FREETYPE_FUNCTIONS(F) \
    F(FT_Done_Face) \
    F(FT_Get_Char_Index) \
    F(FT_Get_Sfnt_Table) \
    F(FT_GlyphSlot_Embolden) \
    F(FT_GlyphSlot_Oblique) \
    F(FT_Init_FreeType) \
    F(FT_Load_Glyph) \
    F(FT_New_Face) \
    F(FT_Outline_Transform) \
    F(FT_Render_Glyph) \
    F(FT_Set_Pixel_Sizes)

#define BROVISTA_FONTCONFIG_FUNCTIONS(F) \
    F(FcConfigSubstitute) \
    F(FcDefaultSubstitute) \
    F(FcFontList) \
    F(FcFontMatch) \
    F(FcFontSetDestroy) \
    F(FcInit) \
    F(FcObjectSetBuild) \
    F(FcObjectSetDestroy) \
    F(FcPatternAddBool) \
    F(FcPatternAddInteger) \
    F(FcPatternAddString) \
    F(FcPatternCreate) \
    F(FcPatternDestroy) \
    F(FcPatternGetInteger) \
    F(FcPatternGetString) \
    F(FcWeightFromOpenType) \
    F(FcWeightToOpenType)
// clang-format on

namespace win32
{

struct FreeTypeCalls
{
#define BROVISTA_FONT_MEMBER(name) decltype(&::name) name = nullptr;
    BROVISTA_FREETYPE_FUNCTIONS(BROVISTA_FONT_MEMBER)
};

struct FontconfigCalls
{
    BROVISTA_FONTCONFIG_FUNCTIONS(BROVISTA_FONT_MEMBER)
#undef BROVISTA_FONT_MEMBER
};

// The calls, loaded on the first use; null (reported once on stderr) when the library or one of its
// functions is missing.
const FreeTypeCalls* FreeType();
const FontconfigCalls* Fontconfig();
// The loaded calls: the process ends with the reason when they are missing.
const FreeTypeCalls& FreeTypeLoaded();
const FontconfigCalls& FontconfigLoaded();

// FcInit and FT_Init_FreeType, failing when their library is missing.
FcBool FontconfigInit();
FT_Error FreeTypeInit(FT_Library* library);

} // namespace win32

// The loader itself names the tables' members.
#ifndef BROVISTA_FONT_LIBRARY_LOADER
// clang-format off
#define FcInit ::win32::FontconfigInit
#define FT_Init_FreeType ::win32::FreeTypeInit
#define FT_Done_Face (::win32::FreeTypeLoaded().FT_Done_Face)
#define FT_Get_Char_Index (::win32::FreeTypeLoaded().FT_Get_Char_Index)
#define FT_Get_Sfnt_Table (::win32::FreeTypeLoaded().FT_Get_Sfnt_Table)
#define FT_GlyphSlot_Embolden (::win32::FreeTypeLoaded().FT_GlyphSlot_Embolden)
#define FT_GlyphSlot_Oblique (::win32::FreeTypeLoaded().FT_GlyphSlot_Oblique)
#define FT_Load_Glyph (::win32::FreeTypeLoaded().FT_Load_Glyph)
#define FT_New_Face (::win32::FreeTypeLoaded().FT_New_Face)
#define FT_Outline_Transform (::win32::FreeTypeLoaded().FT_Outline_Transform)
#define FT_Render_Glyph (::win32::FreeTypeLoaded().FT_Render_Glyph)
#define FT_Set_Pixel_Sizes (::win32::FreeTypeLoaded().FT_Set_Pixel_Sizes)
#define FcConfigSubstitute (::win32::FontconfigLoaded().FcConfigSubstitute)
#define FcDefaultSubstitute (::win32::FontconfigLoaded().FcDefaultSubstitute)
#define FcFontList (::win32::FontconfigLoaded().FcFontList)
#define FcFontMatch (::win32::FontconfigLoaded().FcFontMatch)
#define FcFontSetDestroy (::win32::FontconfigLoaded().FcFontSetDestroy)
#define FcObjectSetBuild (::win32::FontconfigLoaded().FcObjectSetBuild)
#define FcObjectSetDestroy (::win32::FontconfigLoaded().FcObjectSetDestroy)
#define FcPatternAddBool (::win32::FontconfigLoaded().FcPatternAddBool)
#define FcPatternAddInteger (::win32::FontconfigLoaded().FcPatternAddInteger)
#define FcPatternAddString (::win32::FontconfigLoaded().FcPatternAddString)
#define FcPatternCreate (::win32::FontconfigLoaded().FcPatternCreate)
#define FcPatternDestroy (::win32::FontconfigLoaded().FcPatternDestroy)
#define FcPatternGetInteger (::win32::FontconfigLoaded().FcPatternGetInteger)
#define FcPatternGetString (::win32::FontconfigLoaded().FcPatternGetString)
#define FcWeightFromOpenType (::win32::FontconfigLoaded().FcWeightFromOpenType)
#define FcWeightToOpenType (::win32::FontconfigLoaded().FcWeightToOpenType)
// clang-format on
#endif
