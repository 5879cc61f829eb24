// A page of the task assistant that wants the area the user draws with a selection tool instead of
// a selection: while one is registered, the rectangle tool hands it the dragged rectangle and the
// lassos their closed outline, and they make no selection. None is registered until a page asks for
// it.
#pragma once
#include "GPolygon.h"
#include "GRect.h"

class DrawnAreaReceiver
{
  public:
    DrawnAreaReceiver() = default;
    DrawnAreaReceiver(const DrawnAreaReceiver&) = delete;
    DrawnAreaReceiver& operator=(const DrawnAreaReceiver&) = delete;
    virtual ~DrawnAreaReceiver() = default;

    // The drawn rectangle, normalised, in picture pixels.
    virtual void TakeRect(const GRect& rect) = 0;
    // A lasso's closed outline, in picture pixels.
    virtual void TakePolygon(const GPolygon& outline) = 0;

    // The page that takes drawn areas (not owned); null unregisters it.
    static void SetReceiver(DrawnAreaReceiver* receiver);
    static DrawnAreaReceiver* GetReceiver();
};
