/*
 * Makes one full pass through a panorama library from the program's side: HarnessRun hands
 * initPano a table of callbacks, then uses the entries the library put there to register texts,
 * add images, stitch, fetch the pixels and release. Each callback finds its record through
 * s_record and first lets Check compare the thread and the s_inEntry flag, which is raised around
 * every call into the library. Callbacks must arrive before HarnessRun ends, since s_record is
 * null from then on.
 */
#include "PanoHarness.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* The callbacks carry no context: one run at a time. */
static HarnessRecord* s_record;
static pthread_t s_caller;
static int s_inEntry;
static struct timespec s_cancelledAt;
static int s_cancelAnswered;
static char s_tempPath[260] = "/tmp";
static int s_resultWidth;

static void Check(void)
{
    if (!pthread_equal(pthread_self(), s_caller))
        s_record->wrongThread++;
    if (!s_inEntry)
        s_record->outsideEntry++;
}

/* A drop counts as going back while the maximum stays the same: 30 of 100 after 40 of 100 does, 0
   of 50 after 40 of 100 starts a new scale. */
static void Progress(int position, int maximum)
{
    Check();
    s_record->progressCalls++;
    if (position < s_record->lastPosition && maximum == s_record->lastMaximum)
        s_record->positionBack++;
    if (position > maximum)
        s_record->positionPastMaximum++;
    s_record->lastPosition = position;
    s_record->lastMaximum = maximum;
}

static int IsCancelled(void)
{
    Check();
    s_record->cancelPolls++;
    /* With cancelFromPoll 3, polls 1 and 2 get 0 and those from the third on get 1; the first 1
       fixes the start time. */
    if (s_record->cancelFromPoll > 0 && s_record->cancelPolls >= s_record->cancelFromPoll)
    {
        if (!s_cancelAnswered)
        {
            s_cancelAnswered = 1;
            clock_gettime(CLOCK_MONOTONIC, &s_cancelledAt);
        }
        return 1;
    }
    return 0;
}

static void Reset(void)
{
    Check();
    s_record->resetCalls++;
}

static void StatusText(const char* text)
{
    Check();
    s_record->statusCalls++;
    if (s_record->textCount < HARNESS_MAX_TEXTS)
    {
        strncpy(s_record->texts[s_record->textCount], text ? text : "(null)", HARNESS_TEXT_LENGTH - 1);
        /* strncpy leaves a longer text unterminated, so the last byte is set by hand. */
        s_record->texts[s_record->textCount][HARNESS_TEXT_LENGTH - 1] = 0;
        s_record->textCount++;
    }
}

static void Spare(void)
{
    Check();
    s_record->spareCalls++;
}

static const char* TempPath(void)
{
    Check();
    s_record->tempPathCalls++;
    return s_tempPath;
}

static unsigned char* Row(void* picture, int row)
{
    return (unsigned char*)picture + (size_t)row * (size_t)s_resultWidth * 4;
}

static void Text(PanoFunctions* table, int id, const char* text)
{
    /* The program's copy goes right after the call. */
    char* copy = strdup(text);
    s_inEntry = 1;
    table->SetText(id, copy);
    s_inEntry = 0;
    /* A library that kept the pointer instead of copying the text would find it gone. */
    memset(copy, 'x', strlen(copy));
    free(copy);
}

void HarnessRun(InitPanoFunc initPano, const char* const* files, int fileCount, int registerTexts,
                HarnessRecord* record)
{
    PanoFunctions table;
    int i;
    /* The caller's one input sits in the record that is wiped next; pixels of an earlier run must
       be freed before. */
    int cancelFrom = record->cancelFromPoll;
    memset(record, 0, sizeof *record);
    record->cancelFromPoll = cancelFrom;
    record->lastPosition = -1;
    s_record = record;
    s_caller = pthread_self();
    s_cancelAnswered = 0;
    memset(&table, 0, sizeof table);
    table.PanoProgress = Progress;
    table.PanoIsCancelled = IsCancelled;
    table.PanoReset = Reset;
    table.PanoStatusText = StatusText;
    table.PanoSpare = Spare;
    table.PanoGetTempPath = TempPath;

    s_inEntry = 1;
    initPano(&table);
    s_inEntry = 0;
    if (registerTexts)
    {
        Text(&table, 6000, "Reshape image %d ...");
        Text(&table, 6001, "Search for overlapping image %d and %d...");
        Text(&table, 6004, "Estimate focal length...");
        Text(&table, 6007, "Search for overlapping image %d and %d...");
        Text(&table, 6011, "Fade %d and %d...");
        Text(&table, 6012, "Detail adjustment image %d and %d...");
        Text(&table, 6013, "Prepare panorama");
        Text(&table, 6014, "Crop");
    }
    record->accepted = 0;
    for (i = 0; i < fileCount; ++i)
    {
        int ok;
        s_inEntry = 1;
        ok = table.AddImage(files[i]);
        s_inEntry = 0;
        if (!ok)
            break;
        record->accepted++;
    }
    if (record->accepted == fileCount)
    {
        int width = 0, height = 0;
        s_inEntry = 1;
        record->stitched = table.Stitch(&width, &height);
        s_inEntry = 0;
        if (s_cancelAnswered)
        {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            /* The nanosecond part may be negative: from 5.9 s to 6.1 s gives 1 - 0.8 = 0.2. */
            record->cancelAnswerSeconds =
                (double)(now.tv_sec - s_cancelledAt.tv_sec) + (now.tv_nsec - s_cancelledAt.tv_nsec) / 1e9;
        }
        if (record->stitched && width > 0 && height > 0)
        {
            record->width = width;
            record->height = height;
            /* Zeroed, so a pixel the library leaves out keeps alpha 0 and shows as not opaque. */
            record->pixels = (unsigned char*)calloc((size_t)width * (size_t)height, 4);
            s_resultWidth = width;
            if (record->pixels)
            {
                s_inEntry = 1;
                table.GetResult(record->pixels, Row);
                s_inEntry = 0;
            }
        }
    }
    /* Reached on every path, after a refused image or a failed stitch too. */
    s_inEntry = 1;
    table.Release();
    s_inEntry = 0;
    s_record = 0;
}

void HarnessFree(HarnessRecord* record)
{
    free(record->pixels);
    record->pixels = 0;
}
