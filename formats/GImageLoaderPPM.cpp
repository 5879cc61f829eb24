#include "GImageLoaderPPM.h"

GImageLoaderPPM::GImageLoaderPPM()
{
    m_encodeOptions.SetBool("BinaryEncoding", true);
}
