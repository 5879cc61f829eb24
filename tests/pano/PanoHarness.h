/* A program's side of the panorama table in plain C: callbacks that record how and when the
   library calls them, and one run of the library through them. */
#ifndef BROVISTA_PANOHARNESS_H
#define BROVISTA_PANOHARNESS_H

#include "PanoFunctions.h"

#ifdef __cplusplus
extern "C"
{
#endif

#define HARNESS_MAX_TEXTS 512
#define HARNESS_TEXT_LENGTH 160

    typedef struct HarnessRecord
    {
        /* Calls of each callback. */
        int progressCalls;
        int cancelPolls;
        int resetCalls;
        int statusCalls;
        int spareCalls;
        int tempPathCalls;
        /* Callbacks made from another thread than the caller's, or while no entry was running. */
        int wrongThread;
        int outsideEntry;
        /* Progress as reported: the last values, and whether a position ever went back or passed
           its maximum. */
        int lastPosition;
        int lastMaximum;
        int positionBack;
        int positionPastMaximum;
        /* The status texts in order. */
        int textCount;
        char texts[HARNESS_MAX_TEXTS][HARNESS_TEXT_LENGTH];
        /* Cancel: the poll from which on the harness answers 1 (0 never), and the seconds from that
           answer to the return of Stitch. */
        int cancelFromPoll;
        double cancelAnswerSeconds;
        /* What the run gave. */
        int accepted;
        int stitched;
        int width;
        int height;
        /* The result's pixels (bytes blue, green, red, alpha), malloc'ed; freed by HarnessFree. */
        unsigned char* pixels;
    } HarnessRecord;

    /* Loads nothing: runs the library whose InitPano is given over the files, with the program's
       eight texts when registerTexts is set. */
    void HarnessRun(InitPanoFunc initPano, const char* const* files, int fileCount, int registerTexts,
                    HarnessRecord* record);
    void HarnessFree(HarnessRecord* record);

#ifdef __cplusplus
}
#endif

#endif
