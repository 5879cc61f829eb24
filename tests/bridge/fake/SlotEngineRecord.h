/* What the slot-checking engine saw and what it answers: shared by the engine, a plain C module,
   and the test that loads it. The test reaches it through the module's export
   "SlotEngineRecordBlock" on the module the bridge loaded. */
#ifndef SLOT_ENGINE_RECORD_H
#define SLOT_ENGINE_RECORD_H
#include <stdint.h>

#define SLOT_ENGINE_MAX_CALLS 64

struct SlotEngineRecord
{
    /* Set by the test. */
    int32_t infoAnswer;
    int32_t sizeAnswer[2];
    int32_t outWidth;
    int32_t outHeight;

    /* The engine's slots in the order the bridge called them. */
    int32_t calls[SLOT_ENGINE_MAX_CALLS];
    int32_t callCount;
    /* Calls whose arguments were not those of the slot, and the first such complaint. */
    int32_t badCalls;
    char firstComplaint[160];

    /* From the bridge's objects, called by their slots. */
    int32_t option;
    int32_t inputWidth;
    int32_t inputHeight;
    uint8_t inputBottomLeft[3]; /* the first pixel of the block: the picture's bottom row */
    uint32_t createdAddRef;     /* what AddRef answered on a fresh image of the allocator */
    uint32_t createdRelease;    /* and Release after it */
    int32_t reallocateStatus;   /* Allocate on the output image for the output size */
    int32_t nullFormatStatus;   /* Allocate without a format */
    int32_t enginesLive;
};

typedef struct SlotEngineRecord* (*SlotEngineRecordBlockProc)(void);

#endif
