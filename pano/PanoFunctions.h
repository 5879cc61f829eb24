/* The table through which the program and the panorama library NVPANO talk. The program fills
   the first six entries, InitPano the other five. Plain C, so that modules of any language and
   the tests' C harness share the layout. Every call runs on the program's calling thread. */
#ifndef BROVISTA_PANOFUNCTIONS_H
#define BROVISTA_PANOFUNCTIONS_H

#ifdef __cplusplus
extern "C"
{
#endif

    /* The row function GetResult asks for the start of each row of the result picture. */
    typedef unsigned char* (*PanoRowPointerFunc)(void* picture, int row);

    typedef struct PanoFunctions
    {
        /* Filled by the program. */
        void (*PanoProgress)(int position, int maximum);
        int (*PanoIsCancelled)(void);
        void (*PanoReset)(void);
        void (*PanoStatusText)(const char* text);
        void (*PanoSpare)(void);
        const char* (*PanoGetTempPath)(void);
        /* Filled by InitPano. */
        void (*SetText)(int id, const char* text);
        int (*AddImage)(const char* file);
        int (*Stitch)(int* width, int* height);
        void (*GetResult)(void* picture, PanoRowPointerFunc row);
        void (*Release)(void);
    } PanoFunctions;

    /* The library's one export. */
    typedef void (*InitPanoFunc)(PanoFunctions* functions);

    /* The ids of the texts the program registers. */
    enum
    {
        PanoTextReshape = 6000,
        PanoTextMatch = 6001,
        PanoTextFocal = 6004,
        PanoTextRefine = 6007,
        PanoTextBlend = 6011,
        PanoTextDetail = 6012,
        PanoTextPrepare = 6013,
        PanoTextCrop = 6014
    };

#ifdef __cplusplus
}
#endif

#endif
