// How a container places its children and what size it asks for.
#pragma once
#include "GPoint.h"

class GcContainer;
class TiXmlElement;

class GLayoutManager
{
  public:
    virtual ~GLayoutManager() = default;
    virtual GPoint GetPreferredSize(GcContainer* container) = 0;
    virtual int GetWidthForHeight(GcContainer* container, int height) = 0;
    virtual int GetHeightForWidth(GcContainer* container, int width) = 0;
    virtual void DoLayout(GcContainer* container) = 0;
    virtual bool IsLayoutManager() { return true; }
    // The layout's own attributes of its template element; the base reads none.
    virtual bool LoadFromXml(const TiXmlElement* /*element*/) { return true; }
};
