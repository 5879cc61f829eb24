// The answers of a modal form: the class library's own.
#pragma once
#include "Forms.h"
