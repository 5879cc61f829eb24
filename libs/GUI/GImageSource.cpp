#include "GImageSource.h"

namespace
{
GImageSource* s_instance = nullptr;
}

GImageSource* GImageSource::GetInstance()
{
    return s_instance;
}

void GImageSource::SetInstance(GImageSource* source)
{
    s_instance = source;
}
