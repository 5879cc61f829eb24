/*
 * Files each image under its state number. Copying clones the bitmaps, so a copy can be painted on
 * without changing its source, and neither depends on the other's lifetime.
 */
#include "GButtonPhases.h"

GButtonPhases::GButtonPhases(GBitmap* normal, GBitmap* hot, GBitmap* pressed, GBitmap* disabled,
                             GBitmap* down)
{
    m_images[Normal].reset(normal);
    m_images[Hot].reset(hot);
    m_images[Pressed].reset(pressed);
    m_images[Disabled].reset(disabled);
    m_images[Down].reset(down);
}

GButtonPhases::GButtonPhases(const GButtonPhases& other)
{
    for (int i = 0; i < StateCount; ++i)
        if (other.m_images[i])
            m_images[i].reset(GBitmap::Clone(*other.m_images[i]));
}

GButtonPhases::~GButtonPhases() = default;
