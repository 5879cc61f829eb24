/* The filter plug-in interface of Photoshop-compatible filters, as the host and the plug-ins
 * share it: the filter record, the selectors and the callback suites. Plain C, native layout
 * (the fields in their published order, the compiler's own alignment), so a plug-in built for
 * Linux with this header and the program's host agree on every offset. */
#ifndef BROVISTA_PIFILTER_H
#define BROVISTA_PIFILTER_H

#include <stdint.h>

#ifdef __cplusplus
/* Gives the function types below C linkage, so that a plug-in written in plain C and a host
   written in C++ agree on them. */
extern "C"
{
#endif

    /* Sixteen bits hold the codes below, down to -30900. Widening this type would change the
       signature of the callbacks that return it. */
    typedef int16_t OSErr;
    /* One byte, unlike a C int or the Windows BOOL. The fields of this type in FilterRecord take a
       byte each, so another width would move what follows them. */
    typedef uint8_t Boolean;
    /* The value times 65536: a resolution of 300 is stored as 300 * 65536 = 19660800, and 0.5 as
       32768. */
    typedef int32_t Fixed; /* 16.16 */
    typedef uint32_t OSType;
    typedef uint32_t PIType;
    typedef char* Ptr;
    /* An opaque handle of the host; a plug-in reaches its bytes only through the handle procedures. */
    typedef struct PIHandleOpaque* Handle;
    /* An incomplete type of its own, so the compiler refuses to follow it or to mix it up with a
       Handle. The bytes are reached through lockProc. */
    typedef struct PIBufferOpaque* BufferID;
    /* A Pascal string: the first byte is the length, the text of up to 255 characters follows, and
       no closing zero is promised. */
    typedef unsigned char Str255[256];

#define noErr 0
#define userCanceledErr (-128)
#define memFullErr (-108)
#define nilHandleErr (-109)
#define errPlugInHostInsufficient (-30900)
#define filterBadParameters (-30100)
#define filterBadMode (-30101)

/* Selectors, the first argument of the entry point. */
#define filterSelectorAbout 0
/* The numbers from here to filterSelectorFinish rise in the order of a run: parameters, prepare,
   start, continue as often as needed, finish. The about call stands outside that order. */
#define filterSelectorParameters 1
#define filterSelectorPrepare 2
#define filterSelectorStart 3
#define filterSelectorContinue 4
#define filterSelectorFinish 5

/* Filter cases. */
#define filterCaseUnsupported (-1)
/* Cases count from 1 while the case table is an array from 0, so case 4 is described by entry 3.
   The unsupported case, -1, must not be used as an index. */
#define filterCaseFlatImageNoSelection 1
#define filterCaseFlatImageWithSelection 2
#define filterCaseFloatingSelection 3
#define filterCaseEditableTransparencyNoSelection 4
#define filterCaseEditableTransparencyWithSelection 5
#define filterCaseProtectedTransparencyNoSelection 6
#define filterCaseProtectedTransparencyWithSelection 7

/* Input and output handling of a filter case. */
#define filterDataHandlingCantFilter 0
#define filterDataHandlingNone 1
#define filterDataHandlingBlackMat 2
#define filterDataHandlingGrayMat 3
#define filterDataHandlingWhiteMat 4
#define filterDataHandlingDefringe 5
#define filterDataHandlingBlackZap 6
#define filterDataHandlingGrayZap 7
#define filterDataHandlingWhiteZap 8
#define filterDataHandlingFillMask 9
#define filterDataHandlingBackgroundZap 10
#define filterDataHandlingForegroundZap 11

/* Bits of a filter case's first flags byte. */
#define PIFilterDontCopyToDestinationBit 0
/* These are bit numbers, not masks: bit 1 is tested with 1 << 1 = 2, and bit 3 below with 1 << 3 =
   8. */
#define PIFilterWorksWithBlankDataBit 1
#define PIFilterFiltersLayerMaskBit 2
#define PIFilterWritesOutsideSelectionBit 3

/* A mode number, compared with imageMode. The 'mode' property holds a mask instead, counted from
   the top bit of its first byte: 0x80 >> 3 = 0x10, which is PIModeRGBColorBit. */
#define plugInModeRGBColor 3

/* Colour services. */
#define plugIncolorServicesChooseColor 0
#define plugIncolorServicesConvertColor 1
#define plugIncolorServicesChosenSpace (-1)
#define plugIncolorServicesRGBSpace 0

/* Pixel-map mask descriptions (displayPixels). */
#define kSimplePSMask 0
#define kBlackMatPSMask 1
#define kGrayMatPSMask 2
#define kWhiteMatPSMask 3
#define kInversePSMask 4

    /* Named apart from the class library's PSPoint and PSRect functions, which share the program. */
    typedef struct PSPoint
    {
        /* The vertical part comes first, the reverse of a Windows POINT. An initializer {10, 20}
           means row 10, column 20. */
        int16_t v;
        int16_t h;
    } PSPoint;

    typedef struct PSRect
    {
        /* The order is top, left, bottom, right, not the left, top, right, bottom of a Windows
           RECT, so convert field by field. Sixteen bits limit a coordinate to 32767. */
        int16_t top;
        int16_t left;
        int16_t bottom;
        int16_t right;
    } PSRect;

    typedef struct VRect
    {
        /* The same order as PSRect but with 32-bit fields, so a pointer to one cannot be cast to a
           pointer to the other. */
        int32_t top;
        int32_t left;
        int32_t bottom;
        int32_t right;
    } VRect;

    typedef struct RGBColor
    {
        /* Components run from 0 to 65535 here, while FilterColor below has 8-bit ones. */
        uint16_t red;
        uint16_t green;
        uint16_t blue;
    } RGBColor;

    /* An array type: inside FilterRecord it occupies four bytes in place, but as a function
       parameter it becomes a pointer. */
    typedef uint8_t FilterColor[4];

    /* One entry of a plug-in's case table (its 'fici' property holds seven, for cases 1 to 7). */
    typedef struct FilterCaseInfo
    {
        /* Four single bytes without padding, so a table of seven entries is 28 bytes and can be
           laid directly over the property's data. */
        char inputHandling;
        char outputHandling;
        char flags1;
        char flags2;
    } FilterCaseInfo;

    typedef struct PlatformData
    {
        /* Wide enough for a pointer, so a window handle passes through unshortened. FilterRecord
           carries the address of this struct as an untyped pointer. */
        intptr_t hwnd;
    } PlatformData;

    typedef struct MonitorInfo
    {
        /* Ten Fixed values, 40 bytes, stored in the filter record by value and not by pointer. A
           gamma of 2.5 is 163840. */
        Fixed gamma;
        Fixed redX, redY;
        Fixed greenX, greenY;
        Fixed blueX, blueY;
        Fixed whiteX, whiteY;
        Fixed ambient;
    } MonitorInfo;

    typedef struct PSPixelMask
    {
        struct PSPixelMask* next;
        void* maskData;
        /* The mask value for a pixel lies at maskData + row * rowBytes + column * colBytes, so
           masks may be interleaved with other data. */
        int32_t rowBytes;
        int32_t colBytes;
        int32_t maskDescription;
    } PSPixelMask;

    typedef struct PSPixelMap
    {
        /* Tells how much of the struct is valid: the mask fields at the end may be read from
           version 1 on. */
        int32_t version;
        VRect bounds;
        int32_t imageMode;
        /* Three strides describe interleaved and planar pixels alike. With rowBytes 300, colBytes
           3 and planeBytes 1, the sample at row 2, column 5, plane 1 lies 600 + 15 + 1 = 616 bytes
           after baseAddr. */
        int32_t rowBytes;
        int32_t colBytes;
        int32_t planeBytes;
        void* baseAddr;
        /* version 1 */
        PSPixelMask* masks;
        int32_t maskPhaseRow;
        int32_t maskPhaseCol;
    } PSPixelMap;

    typedef struct ColorServicesInfo
    {
        /* The caller stores the size of the struct it was built with, by which the other side can
           tell which layout it got. */
        int32_t infoSize;
        int16_t selector;
        int16_t sourceSpace;
        int16_t resultSpace;
        /* resultInGamut has a meaning when this is set. */
        Boolean resultGamutInfoValid;
        Boolean resultInGamut;
        void* reservedSourceSpaceInfo;
        void* reservedResultSpaceInfo;
        int16_t colorComponents[4];
        void* reserved;
        /* The members share the same storage, and selector and sourceSpace decide which one is
           meant. Reading another gives a meaningless pointer or number. */
        union
        {
            Str255* pickerPrompt;
            PSPoint* globalSamplePoint;
            int32_t specialColorID;
        } selectorParameter;
    } ColorServicesInfo;

    typedef Boolean (*TestAbortProc)(void);
    typedef void (*ProgressProc)(int32_t done, int32_t total);
    typedef void (*HostProc)(int16_t selector, intptr_t* data);
    typedef OSErr (*ProcessEventProc)(void* event);
    typedef OSErr (*DisplayPixelsProc)(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow,
                                       int32_t dstCol, void* platformContext);
    typedef OSErr (*AdvanceStateProc)(void);
    /* Results come back through the two pointers, a number through one and a handle through the
       other. The setter below takes both by value. */
    typedef OSErr (*GetPropertyProc)(PIType signature, PIType key, int32_t index, intptr_t* simpleProperty,
                                     Handle* complexProperty);
    typedef OSErr (*SetPropertyProc)(PIType signature, PIType key, int32_t index, intptr_t simpleProperty,
                                     Handle complexProperty);
    typedef OSErr (*ColorServicesProc)(ColorServicesInfo* info);

    typedef OSErr (*AllocateBufferProc)(int32_t size, BufferID* bufferID);
    typedef Ptr (*LockBufferProc)(BufferID bufferID, Boolean moveHigh);
    typedef void (*UnlockBufferProc)(BufferID bufferID);
    typedef void (*FreeBufferProc)(BufferID bufferID);
    typedef int32_t (*BufferSpaceProc)(void);

    typedef struct BufferProcs
    {
        /* The version and the count come before the pointers, so a plug-in can check that a
           procedure is present before it calls it. Five procedures follow. New ones can be added
           at the end without moving the others. */
        int16_t bufferProcsVersion;
        int16_t numBufferProcs;
        AllocateBufferProc allocateProc;
        LockBufferProc lockProc;
        UnlockBufferProc unlockProc;
        FreeBufferProc freeProc;
        BufferSpaceProc spaceProc;
    } BufferProcs;

    typedef Handle (*NewPIHandleProc)(int32_t size);
    typedef void (*DisposePIHandleProc)(Handle h);
    typedef int32_t (*GetPIHandleSizeProc)(Handle h);
    typedef OSErr (*SetPIHandleSizeProc)(Handle h, int32_t newSize);
    typedef Ptr (*LockPIHandleProc)(Handle h, Boolean moveHigh);
    typedef void (*UnlockPIHandleProc)(Handle h);
    typedef void (*RecoverSpaceProc)(int32_t size);
    typedef void (*DisposeRegularHandlePIHandleProc)(Handle h);

    typedef struct HandleProcs
    {
        /* Laid out like BufferProcs, here with eight procedures after the two numbers. */
        int16_t handleProcsVersion;
        int16_t numHandleProcs;
        NewPIHandleProc newProc;
        DisposePIHandleProc disposeProc;
        GetPIHandleSizeProc getSizeProc;
        SetPIHandleSizeProc setSizeProc;
        LockPIHandleProc lockProc;
        UnlockPIHandleProc unlockProc;
        RecoverSpaceProc recoverSpaceProc;
        DisposeRegularHandlePIHandleProc disposeRegularHandleProc;
    } HandleProcs;

    /* The resource procedures; the host offers none. */
    typedef struct ResourceProcs ResourceProcs;

    /* The four image services share this one untyped signature, so the compiler checks nothing
       about the argument: both sides must agree on what params points to. */
    typedef OSErr (*PIImageServicesProc)(void* params);

    typedef struct ImageServicesProcs
    {
        int16_t imageServicesProcsVersion;
        int16_t numImageServicesProcs;
        PIImageServicesProc interpolate1DProc;
        PIImageServicesProc interpolate2DProc;
        PIImageServicesProc interpolate1DMultiProc;
        PIImageServicesProc interpolate2DMultiProc;
    } ImageServicesProcs;

    typedef struct PropertyProcs
    {
        int16_t propertyProcsVersion;
        int16_t numPropertyProcs;
        GetPropertyProc getPropertyProc;
        SetPropertyProc setPropertyProc;
    } PropertyProcs;

    typedef OSErr (*PIChannelPortProc)(void* port, void* params, void* area);

    typedef struct ChannelPortProcs
    {
        int16_t channelPortProcsVersion;
        int16_t numChannelPortProcs;
        PIChannelPortProc readPixelsProc;
        PIChannelPortProc writeBasePixelsProc;
        PIChannelPortProc readPortForWritePortProc;
    } ChannelPortProcs;

    /* Descriptor parameters, image documents and the basic suite: the host offers none. */
    typedef struct PIDescriptorParameters PIDescriptorParameters;
    /* Left incomplete like its neighbours: the filter record needs pointers to them, whose size is
       known without the contents. */
    typedef struct ReadImageDocumentDesc ReadImageDocumentDesc;
    typedef struct SPBasicSuite SPBasicSuite;

    typedef struct FilterRecord
    {
        /* The record is memory shared by host and plug-in across the calls of a run. Inserting,
           removing or resizing a field shifts the offset of later ones and breaks plug-ins already
           built. */
        int32_t serialNumber;
        TestAbortProc abortProc;
        ProgressProc progressProc;
        Handle parameters;
        PSPoint imageSize;
        int16_t planes;
        PSRect filterRect;
        RGBColor background;
        RGBColor foreground;
        int32_t maxSpace;
        int32_t bufferSpace;
        /* The plug-in writes the area and planes it wants next, and the host answers in inData and
           inRowBytes. The output fields work the same way. */
        PSRect inRect;
        int16_t inLoPlane;
        /* Inclusive: planes 0 to 2 are three planes. */
        int16_t inHiPlane;
        PSRect outRect;
        int16_t outLoPlane;
        int16_t outHiPlane;
        void* inData;
        /* The step from one row to the next. It may exceed the width in bytes, so take it from
           here and do not work it out from inRect. */
        int32_t inRowBytes;
        void* outData;
        int32_t outRowBytes;
        /* Three one-byte fields, then a PSRect that needs an even offset: the compiler inserts one
           padding byte after autoMask. Packing the struct would lose it. */
        Boolean isFloating;
        Boolean haveMask;
        Boolean autoMask;
        PSRect maskRect;
        void* maskData;
        int32_t maskRowBytes;
        FilterColor backColor;
        FilterColor foreColor;
        OSType hostSig;
        HostProc hostProc;
        int16_t imageMode;
        Fixed imageHRes;
        Fixed imageVRes;
        PSPoint floatCoord;
        PSPoint wholeSize;
        MonitorInfo monitor;
        void* platformData;
        BufferProcs* bufferProcs;
        ResourceProcs* resourceProcs;
        ProcessEventProc processEvent;
        DisplayPixelsProc displayPixels;
        HandleProcs* handleProcs;
        Boolean supportsDummyChannels;
        Boolean supportsAlternateLayouts;
        int16_t wantLayout;
        int16_t filterCase;
        int16_t dummyPlaneValue;
        void* premiereHook;
        AdvanceStateProc advanceState;
        Boolean supportsAbsolute;
        Boolean wantsAbsolute;
        /* Superseded by propertyProcs but still occupying its place, since dropping it would move
           the fields after it. */
        GetPropertyProc getPropertyObsolete;
        Boolean cannotUndo;
        Boolean supportsPadding;
        int16_t inputPadding;
        int16_t outputPadding;
        int16_t maskPadding;
        char samplingSupport;
        char reservedByte;
        Fixed inputRate;
        Fixed maskRate;
        ColorServicesProc colorServices;
        int16_t inLayerPlanes;
        int16_t inTransparencyMask;
        int16_t inLayerMasks;
        int16_t inInvertedLayerMasks;
        int16_t inNonLayerPlanes;
        int16_t outLayerPlanes;
        int16_t outTransparencyMask;
        int16_t outLayerMasks;
        int16_t outInvertedLayerMasks;
        int16_t outNonLayerPlanes;
        int16_t absLayerPlanes;
        int16_t absTransparencyMask;
        int16_t absLayerMasks;
        int16_t absInvertedLayerMasks;
        int16_t absNonLayerPlanes;
        int16_t inPreDummyPlanes;
        int16_t inPostDummyPlanes;
        int16_t outPreDummyPlanes;
        int16_t outPostDummyPlanes;
        /* Strides between columns and between planes, to be used with inRowBytes. Interleaved RGB
           of 8 bits has 3 and 1. */
        int32_t inColumnBytes;
        int32_t inPlaneBytes;
        int32_t outColumnBytes;
        int32_t outPlaneBytes;
        ImageServicesProcs* imageServicesProcs;
        PropertyProcs* propertyProcs;
        int16_t inTileHeight;
        int16_t inTileWidth;
        PSPoint inTileOrigin;
        int16_t absTileHeight;
        int16_t absTileWidth;
        PSPoint absTileOrigin;
        int16_t outTileHeight;
        int16_t outTileWidth;
        PSPoint outTileOrigin;
        int16_t maskTileHeight;
        int16_t maskTileWidth;
        PSPoint maskTileOrigin;
        PIDescriptorParameters* descriptorParameters;
        Str255* errorString;
        ChannelPortProcs* channelPortProcs;
        ReadImageDocumentDesc* documentInfo;
        SPBasicSuite* sSPBasic;
        void* plugInRef;
        int32_t depth;
    } FilterRecord;

    typedef FilterRecord* FilterRecordPtr;

    /* The entry point a plug-in exports under the name of its 'wx86' property. The data word is the
     * plug-in's own between calls (it may keep a pointer there). */
    typedef void (*PluginEntryProc)(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);

/* Property keys of a PiPL resource (four characters read as a little-endian 32-bit number). */
#define PIKindProperty 0x6B696E64u           /* 'kind' */
/* The first character is in the highest byte: 'v' is 0x76. On a little-endian machine the bytes
   therefore lie in memory as "srev", so compare these keys as numbers, not as text. */
#define PIVersionProperty 0x76657273u        /* 'vers' */
#define PIModeProperty 0x6D6F6465u           /* 'mode' */
#define PICategoryProperty 0x63617467u       /* 'catg' */
#define PINameProperty 0x6E616D65u           /* 'name' */
#define PIWin32X86CodeProperty 0x77783836u   /* 'wx86' */
#define PIFilterCaseInfoProperty 0x66696369u /* 'fici' */
#define PIFilterKind 0x3842464Du             /* '8BFM' */
/* Bit of the first byte of the 'mode' property: RGB images are supported. */
#define PIModeRGBColorBit 0x10u

#ifdef __cplusplus
}
#endif

#endif
