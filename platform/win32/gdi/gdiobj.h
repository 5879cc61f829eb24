// The process's GDI object table: regions, brushes and device contexts now; pens, fonts, bitmaps
// and palettes join as further kinds of GdiObject. A handle is a tagged 32-bit value naming a
// slot of the table and the slot's reuse count, so a stale handle does not reach the object that
// took its slot later. The table is shared by all threads, as on Windows.
#pragma once
#include "wintypes.h"

#include <memory>

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Frees a pen, brush, font, bitmap, region or palette. Fails (FALSE) for a handle that is not
// open, for a device context (DeleteDC frees those) and for an object that is selected into a
// device context or into one of its saved states. Stock objects stay: TRUE, nothing happens.
BOOL DeleteObject(HGDIOBJ ho);
// The OBJ_ kind of the object, 0 (ERROR_INVALID_HANDLE) for a handle that is not open.
DWORD GetObjectType(HGDIOBJ h);
// The shared stock object; null (ERROR_INVALID_PARAMETER) for an index that has none yet.
HGDIOBJ GetStockObject(int i);
// The object's record (LOGFONTA for a font, …) copied into pv, at most c bytes: the number of
// bytes copied; with pv null, the size of the record. 0 on failure.
int GetObjectA(HANDLE h, int c, LPVOID pv);
#define GetObject GetObjectA

namespace win32
{

class GdiObject
{
  public:
    virtual ~GdiObject() = default;
    virtual DWORD ObjectType() const = 0; // OBJ_…
    // GetObject's record of the object (LOGFONTA, LOGPEN, BITMAP, …): copies at most `size`
    // bytes of it to `out` and returns the number copied; with `out` null, the record's full
    // size. 0 for kinds that have no record.
    virtual int Describe(int size, void* out) const
    {
        (void)size;
        (void)out;
        return 0;
    }
};

// Enters the object into the table; null (ERROR_NOT_ENOUGH_MEMORY) when the table is full. A
// stock object is never freed.
HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> object, bool stock = false);
// The object behind an open handle, or null (ERROR_INVALID_HANDLE).
GdiObject* LookupGdiObject(HGDIOBJ h);
// The same, only when the object is of the given OBJ_ kind.
template <class T> T* LookupGdiObject(HGDIOBJ h, DWORD type)
{
    GdiObject* object = LookupGdiObject(h);
    return object && object->ObjectType() == type ? static_cast<T*>(object) : nullptr;
}
bool IsStockObject(HGDIOBJ h);
// Removes the handle and frees its object, whatever its kind and use; false when not open.
bool DestroyGdiObject(HGDIOBJ h);

// A use of an object by a device context (selected now, or in a saved state). While any exists,
// DeleteObject refuses the object. Copying makes another use.
class GdiRef
{
  public:
    GdiRef() = default;
    explicit GdiRef(HGDIOBJ h);
    GdiRef(const GdiRef& other) : GdiRef(other.m_handle) {}
    GdiRef& operator=(const GdiRef& other);
    ~GdiRef();
    HGDIOBJ Get() const { return m_handle; }

  private:
    HGDIOBJ m_handle = nullptr;
};

} // namespace win32
