/* A panorama library of the tests in plain C, sharing no code with the program: it writes every
   call it gets into the file named by FAKEPANO_LOG, one line each, and behaves as FAKEPANO_MODE
   says: "ok" stitches a 40 x 30 picture (alpha 7, which the program must make 255), "refuse"
   refuses the second picture, "fail" finds no panorama, "huge" reports a size no picture may have,
   "cancel" works until the program reports a cancel. */
#include "PanoFunctions.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static PanoFunctions* s_table;
static int s_images;

static void Log(const char* format, const char* text, int number)
{
    const char* path = getenv("FAKEPANO_LOG");
    FILE* f = path ? fopen(path, "a") : NULL;
    if (!f)
        return;
    fprintf(f, format, text ? text : "", number);
    fputc('\n', f);
    fclose(f);
}

static const char* Mode(void)
{
    const char* mode = getenv("FAKEPANO_MODE");
    return mode ? mode : "ok";
}

static void SetText(int id, const char* text)
{
    Log("SetText %2$d %1$s", text, id);
}

static int AddImage(const char* file)
{
    ++s_images;
    Log("AddImage %s", file, 0);
    if (strcmp(Mode(), "refuse") == 0 && s_images == 2)
        return 0;
    return 1;
}

static int Stitch(int* width, int* height)
{
    int i;
    Log("Stitch%s", "", 0);
    Log("TempPath %s", s_table->PanoGetTempPath(), 0);
    s_table->PanoReset();
    s_table->PanoStatusText("Fake step");
    if (strcmp(Mode(), "cancel") == 0)
    {
        for (i = 0; i < 100000; ++i)
        {
            s_table->PanoProgress(i % 100, 100);
            if (s_table->PanoIsCancelled())
            {
                Log("Cancelled after %s%d polls", "", i + 1);
                return 0;
            }
        }
        Log("NeverCancelled%s", "", 0);
        return 0;
    }
    s_table->PanoProgress(50, 100);
    if (strcmp(Mode(), "fail") == 0)
        return 0;
    if (strcmp(Mode(), "huge") == 0)
    {
        *width = 200000;
        *height = 200000;
        return 1;
    }
    *width = 40;
    *height = 30;
    return 1;
}

static void GetResult(void* picture, PanoRowPointerFunc row)
{
    int y, x;
    Log("GetResult%s", "", 0);
    for (y = 0; y < 30; ++y)
    {
        unsigned char* p = row(picture, y);
        if (!p)
        {
            Log("NoRow %s%d", "", y);
            continue;
        }
        for (x = 0; x < 40; ++x, p += 4)
        {
            p[0] = (unsigned char)(x * 6);
            p[1] = (unsigned char)(y * 8);
            p[2] = 200;
            p[3] = 7;
        }
    }
}

static void Release(void)
{
    Log("Release%s", "", 0);
    s_table = NULL;
}

__attribute__((visibility("default"))) void InitPano(PanoFunctions* table)
{
    Log("InitPano%s", "", 0);
    s_table = table;
    s_images = 0;
    table->SetText = SetText;
    table->AddImage = AddImage;
    table->Stitch = Stitch;
    table->GetResult = GetResult;
    table->Release = Release;
}
