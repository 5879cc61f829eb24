// As MFC programs include it: the whole class library.
#pragma once
#include "afxwin.h"
