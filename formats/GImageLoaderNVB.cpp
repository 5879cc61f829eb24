#include "GImageLoaderNVB.h"

GImageLoaderNVB::GImageLoaderNVB()
{
    m_encodeOptions.SetBool("HoldExif", true);
    m_encodeOptions.SetBool("Progressive", false);
    m_encodeOptions.SetInt("Quality", 95);
}
