#include "GImageLoaderJPG.h"

GImageLoaderJPG::GImageLoaderJPG()
{
    m_encodeOptions.SetBool("HoldExif", true);
    m_encodeOptions.SetBool("Progressive", false);
    m_encodeOptions.SetInt("Quality", 95);
}
