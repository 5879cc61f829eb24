/*
 * Keeps a copy of the file name given at construction.
 */
#include "JPX.h"

JPX::JPX(const GFileName& fileName) : m_fileName(fileName) {}

JPX::~JPX() = default;
