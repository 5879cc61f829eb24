/* A codec engine written the way an outside codec module is: plain C, its tables declared here as
   arrays of function pointers numbered as the codec numbers them, nothing taken from the bridge's
   headers. Each engine slot notes that it was called and checks that its arguments are the ones
   that slot takes; the bridge's allocator and images are called by their slot numbers too. */
#include "SlotEngineRecord.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Hands out engines whose first field points to a table of thirteen functions, which the caller
   reaches by index. Each function logs its slot through Called and tests its arguments through
   Check, both writing to the one g_record that all engines share. An engine has at most one
   session open at a time: the name must be sent before anything is fetched, and the allocator and
   input must be set before Run, whose output GetOutput hands over. Objects still held are released
   when the session closes or the engine's last reference goes. */
#define EXPORT __attribute__((visibility("default")))

typedef int32_t Status;
#define OK 0
#define FAIL ((Status)0x80004005u)

typedef struct
{
    uint8_t bytes[16];
} Id;

/* The codec's vocabulary. */
static const Id kSessionKind = {{'j', 'p', 'x', '-', 's', 'e', 's', 's', 'i', 'o', 'n', 0, 1, 0, 0, 1}};
static const Id kImageStream = {{'j', 'p', 'x', '-', 's', 't', 'r', 'e', 'a', 'm', 0, 0, 1, 0, 0, 2}};
static const Id kFileNameItem = {{'j', 'p', 'x', '-', 'f', 'i', 'l', 'e', 'n', 'a', 'm', 'e', 1, 0, 0, 3}};
static const Id kJpxInfoItem = {{'j', 'p', 'x', '-', 'i', 'n', 'f', 'o', 0, 0, 0, 0, 1, 0, 0, 4}};
static const Id kJpxSizeItem = {{'j', 'p', 'x', '-', 's', 'i', 'z', 'e', 0, 0, 0, 0, 1, 0, 0, 5}};
static const Id kApplySettingA = {{'j', 'p', 'x', '-', 'a', 'p', 'p', 'l', 'y', '-', 'a', 0, 1, 0, 0, 6}};
static const Id kApplySettingB = {{'j', 'p', 'x', '-', 'a', 'p', 'p', 'l', 'y', '-', 'b', 0, 1, 0, 0, 7}};

/* The 40-byte bitmap header and the 64-byte format record, as the codec lays them out. */
typedef struct
{
    /* The fields fall on their natural boundaries, so there is no padding: 12 + 4 + 24 = 40 bytes,
       the value SetInput expects in size. */
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
} BitmapHeader;

typedef struct
{
    uint8_t bytes[64];
} FormatRecord;

/* Any slot, as the tables hold them; each call casts it to the slot's own type. */
typedef void (*AnySlot)(void);

/* An object of the other side: a pointer to its table of functions. */
typedef struct
{
    /* Must stay the first field, because the other side's objects are read as starting with their
       table pointer. */
    const AnySlot* table;
} Object;

/* The object is passed as an explicit first argument, where a C++ member function receives its
   this pointer. */
typedef uint32_t (*AddRefSlot)(Object*);
typedef uint32_t (*ReleaseSlot)(Object*);
typedef BitmapHeader* (*GetHeaderSlot)(Object*);
typedef void* (*GetBitsSlot)(Object*);
typedef Status (*AllocateSlot)(Object*, const FormatRecord*, int32_t, int32_t, int32_t);
typedef Status (*CreateImageSlot)(Object*, Object**, const FormatRecord*, int32_t, int32_t, int32_t);

/* Used on the allocator too, since slots 1 and 2 mean the same on both kinds of object. */
static uint32_t ImageAddRef(Object* o)
{
    return ((AddRefSlot)o->table[1])(o);
}
static uint32_t ImageRelease(Object* o)
{
    return ((ReleaseSlot)o->table[2])(o);
}
static BitmapHeader* ImageHeader(Object* o)
{
    return ((GetHeaderSlot)o->table[3])(o);
}
static uint8_t* ImageBits(Object* o)
{
    return (uint8_t*)((GetBitsSlot)o->table[4])(o);
}
static Status ImageAllocate(Object* o, const FormatRecord* format)
{
    return ((AllocateSlot)o->table[16])(o, format, 0, 0, 0);
}
static Status CreateImage(Object* allocator, Object** image, const FormatRecord* format)
{
    /* Slot 3 creates an image on an allocator but returns the header on an image, so the kind of
       object passed matters. */
    return ((CreateImageSlot)allocator->table[3])(allocator, image, format, 0, 0, 0);
}

static FormatRecord Format(int32_t width, int32_t height)
{
    FormatRecord f;
    memset(&f, 0, sizeof f);
    /* The record is held as plain bytes, so the sizes are copied in at their offsets, 28 and 32;
       everything else stays zero. */
    memcpy(f.bytes + 28, &width, 4);
    memcpy(f.bytes + 32, &height, 4);
    return f;
}

static struct SlotEngineRecord g_record;

static void Called(int slot)
{
    /* The count goes on past the end of the array: after 70 calls callCount is 70 and calls holds
       the first 64, so a reader must cap its loop. */
    if (g_record.callCount < SLOT_ENGINE_MAX_CALLS)
        g_record.calls[g_record.callCount] = slot;
    g_record.callCount++;
}

static int Check(int ok, int slot, const char* what)
{
    if (!ok)
    {
        /* Only the first complaint is kept, since later ones often follow from it. This test must
           come before badCalls is raised. */
        if (g_record.badCalls == 0)
            snprintf(g_record.firstComplaint, sizeof g_record.firstComplaint, "slot %d: %s", slot, what);
        g_record.badCalls++;
    }
    /* Passing the condition through lets callers use Check inside their own tests. */
    return ok;
}

static int Same(Id a, Id b)
{
    return memcmp(a.bytes, b.bytes, 16) == 0;
}

typedef struct
{
    /* Must stay first: the caller treats the Engine pointer as an object that begins with its
       table. */
    const AnySlot* table;
    uint32_t count;
    int open;
    Id session;
    int sentName;
    /* The engine owns one reference to each of these three while the pointer is set. */
    Object* allocator;
    Object* input;
    Object* output;
} Engine;

/* The id is the same for each session, so it is the open flag that makes OurSession refuse it
   after a close. */
static Id SessionOf(Engine* e)
{
    (void)e;
    Id id = {{'s', 'l', 'o', 't', '-', 's', 'e', 's', 's', 'i', 'o', 'n', 0x5a, 0xa5, 0x3c, 0xc3}};
    return id;
}

static int OurSession(Engine* e, Id session, int slot)
{
    return Check(e->open && Same(session, e->session), slot, "not the open session");
}

static void DropObjects(Engine* e)
{
    /* Addresses of the fields, so that each can be cleared after its release. Release can then
       call this again after CloseSession without releasing anything twice. */
    Object** held[] = {&e->output, &e->input, &e->allocator};
    for (size_t i = 0; i < sizeof held / sizeof held[0]; ++i)
        if (*held[i])
        {
            ImageRelease(*held[i]); /* slot 2 is Release on every interface */
            *held[i] = NULL;
        }
}

/* 0 */ static Status QueryInterface(Engine* e, const Id* iid, void** object)
{
    (void)e;
    (void)iid;
    Called(0);
    if (object)
        *object = NULL;
    return (Status)0x80004002u;
}

/* 1 */ static uint32_t AddRef(Engine* e)
{
    Called(1);
    return ++e->count;
}

/* 2 */ static uint32_t Release(Engine* e)
{
    Called(2);
    uint32_t count = --e->count;
    if (count == 0)
    {
        /* Needed when the engine goes away with its session still open. */
        DropObjects(e);
        g_record.enginesLive--;
        free(e);
    }
    return count;
}

/* 3 */ static Status OpenSession(Engine* e, Id kind, Id* session, Id stream, int32_t reserved,
                                  int32_t* extra)
{
    Called(3);
    /* A second open is refused until the first session is closed. */
    if (!Check(Same(kind, kSessionKind) && Same(stream, kImageStream) && reserved == 0 && session && extra &&
                   !e->open,
               3, "OpenSession arguments"))
        return FAIL;
    e->open = 1;
    /* Each session has to send its own name before it may fetch. */
    e->sentName = 0;
    e->session = SessionOf(e);
    *session = e->session;
    *extra = 0;
    return OK;
}

/* 4 */ static Status CloseSession(Engine* e, Id session, int32_t reserved)
{
    Called(4);
    /* A refused close leaves the session open and its objects held. */
    if (!OurSession(e, session, 4) || !Check(reserved == 0, 4, "CloseSession word"))
        return FAIL;
    DropObjects(e);
    e->open = 0;
    return OK;
}

/* 5 and 7: operations of the codec that the bridge has no business calling. */
static Status Slot5(Engine* e)
{
    (void)e;
    Called(5);
    /* The condition is a constant 0, so a call here is logged and also counted as bad. */
    Check(0, 5, "called");
    return FAIL;
}

static Status Slot7(Engine* e)
{
    (void)e;
    Called(7);
    Check(0, 7, "called");
    return FAIL;
}

/* 6 */ static Status Configure(Engine* e, Id session, Id a, Id b, int32_t r1, int32_t r2, int32_t option)
{
    Called(6);
    /* The || stops at the first failed check, so a wrong session adds one complaint and the other
       arguments are not looked at. */
    if (!OurSession(e, session, 6) ||
        !Check(Same(a, kApplySettingA) && Same(b, kApplySettingB) && r1 == 0 && r2 == 0, 6,
               "Configure arguments"))
        return FAIL;
    g_record.option = option;
    return OK;
}

/* 8 */ static Status SetInput(Engine* e, Id session, int32_t reserved, Id stream, Object* image)
{
    Called(8);
    if (!OurSession(e, session, 8) ||
        !Check(reserved == 0 && Same(stream, kImageStream) && image, 8, "SetInput arguments"))
        return FAIL;
    BitmapHeader* header = ImageHeader(image);
    uint8_t* bits = ImageBits(image);
    if (!Check(header && bits && header->size == 40 && header->bitCount == 24, 8, "input image"))
        return FAIL;
    g_record.inputWidth = header->width;
    g_record.inputHeight = header->height;
    memcpy(g_record.inputBottomLeft, bits, 3);
    /* Taken after the last check, so a refused image is not held. */
    ImageAddRef(image);
    e->input = image;
    return OK;
}

/* 9 */ static Status Transfer(Engine* e, Id session, Id item, int32_t kind, void** data, int32_t* length)
{
    Called(9);
    if (!OurSession(e, session, 9) || !Check(data && *data && length, 9, "Transfer pointers"))
        return FAIL;
    if (Same(item, kFileNameItem))
    {
        const char* name = (const char*)*data;
        /* The length includes the closing zero: "a.jpg" must come with 6. The last byte is tested
           before strlen runs, which keeps strlen inside the buffer, and a zero in the middle makes
           the two lengths differ. */
        if (!Check(kind == 1 && *length > 0 && name[*length - 1] == 0 && (int32_t)strlen(name) + 1 == *length,
                   9, "file name"))
            return FAIL;
        e->sentName = 1;
        return OK;
    }
    if (!Check(kind == 2 && e->sentName, 9, "fetch before the name"))
        return FAIL;
    /* A wrong length falls through to the end and is complained about twice, so badCalls rises by
       2 and firstComplaint can keep "info length". */
    if (Same(item, kJpxInfoItem) && Check(*length == 4, 9, "info length"))
    {
        memcpy(*data, &g_record.infoAnswer, 4);
        return OK;
    }
    if (Same(item, kJpxSizeItem) && Check(*length == 8, 9, "size length"))
    {
        memcpy(*data, g_record.sizeAnswer, 8);
        return OK;
    }
    Check(0, 9, "unknown item");
    return FAIL;
}

/* 10 */ static Status SetAllocator(Engine* e, Id session, Object* allocator, int32_t reserved)
{
    Called(10);
    if (!OurSession(e, session, 10) || !Check(allocator && reserved == 0, 10, "SetAllocator arguments"))
        return FAIL;
    ImageAddRef(allocator);
    e->allocator = allocator;
    return OK;
}

/* 11 */ static Status Run(Engine* e, Id session, int32_t reserved, Id stream)
{
    Called(11);
    if (!OurSession(e, session, 11) ||
        !Check(reserved == 0 && Same(stream, kImageStream) && e->allocator && e->input, 11, "Run state"))
        return FAIL;
    /* A scratch image: the caller's reference is the only one. */
    FormatRecord small = Format(1, 1);
    Object* scratch = NULL;
    if (!Check(CreateImage(e->allocator, &scratch, &small) == OK && scratch, 11, "scratch image"))
        return FAIL;
    /* If a fresh image has one reference, AddRef answers 2 and Release answers 1. The plain
       release after them gives the image up. */
    g_record.createdAddRef = ImageAddRef(scratch);
    g_record.createdRelease = ImageRelease(scratch);
    ImageRelease(scratch);

    /* The output: made small, then given the output size through the image's own Allocate. */
    Object* output = NULL;
    if (!Check(CreateImage(e->allocator, &output, &small) == OK && output, 11, "output image"))
        return FAIL;
    /* The status is only recorded, for the test to judge. The image must still accept the real
       format afterwards. */
    g_record.nullFormatStatus = ((AllocateSlot)output->table[16])(output, NULL, 0, 0, 0);
    const int32_t w = g_record.outWidth, h = g_record.outHeight;
    FormatRecord full = Format(w, h);
    g_record.reallocateStatus = ImageAllocate(output, &full);
    /* Header and bits are fetched after Allocate, because the block made for 1 x 1 is not the one
       to draw into. */
    BitmapHeader* header = ImageHeader(output);
    uint8_t* bits = ImageBits(output);
    if (!Check(g_record.reallocateStatus == OK && header && bits && header->width == w && header->height == h,
               11, "output after Allocate"))
    {
        /* The output is not yet stored in the engine, so DropObjects would not find it. */
        ImageRelease(output);
        return FAIL;
    }
    /* Blue = column, green = row from the top, red = 0x40. */
    const size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
    /* Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 + 3 = 18, rounded down to
       16. */
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            /* The picture's top row goes last in the block: with width 5 and height 2, y = 0
               starts at byte 16 and y = 1 at byte 0. */
            uint8_t* p = bits + (size_t)(h - 1 - y) * stride + (size_t)x * 3;
            p[0] = (uint8_t)x;
            p[1] = (uint8_t)y;
            p[2] = 0x40;
        }
    e->output = output;
    return OK;
}

/* 12 */ static Status GetOutput(Engine* e, Id session, int32_t reserved, Object** image)
{
    Called(12);
    if (!OurSession(e, session, 12) || !Check(reserved == 0 && image && e->output, 12, "GetOutput arguments"))
        return FAIL;
    *image = e->output;
    /* The caller now owns the reference, and another GetOutput without a new Run is a bad call. */
    e->output = NULL;
    return OK;
}

/* The position in this array is the slot number, so entries must not be reordered or left out;
   slots 5 and 7 keep their places for that reason. */
static const AnySlot kEngineTable[13] = {
    (AnySlot)QueryInterface, (AnySlot)AddRef,   (AnySlot)Release,      (AnySlot)OpenSession,
    (AnySlot)CloseSession,   (AnySlot)Slot5,    (AnySlot)Configure,    (AnySlot)Slot7,
    (AnySlot)SetInput,       (AnySlot)Transfer, (AnySlot)SetAllocator, (AnySlot)Run,
    (AnySlot)GetOutput,
};

EXPORT struct SlotEngineRecord* SlotEngineRecordBlock(void)
{
    return &g_record;
}

EXPORT Status CreateCodecEngine(int32_t reserved, Engine** engine)
{
    /* Refused calls leave no trace in the record. */
    if (reserved != 0 || !engine)
        return FAIL;
    /* Zeroed memory means no open session, no name sent and no objects held. */
    Engine* e = (Engine*)calloc(1, sizeof *e);
    if (!e)
        return FAIL;
    e->table = kEngineTable;
    /* This reference belongs to the caller, whose last Release frees the engine and takes it off
       enginesLive again. */
    e->count = 1;
    g_record.enginesLive++;
    *engine = e;
    return OK;
}
