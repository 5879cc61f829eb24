#include "ExifTags.h"

ExifTags::ExifTags() = default;

ExifTags::~ExifTags() = default;
