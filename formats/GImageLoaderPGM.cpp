#include "GImageLoaderPGM.h"

GImageLoaderPGM::GImageLoaderPGM()
{
    m_encodeOptions.SetBool("BinaryEncoding", true);
}
