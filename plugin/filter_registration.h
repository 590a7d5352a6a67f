#pragma once

#include "plugin/host_filter.h"

// The module's one export: the address of its registration record.
extern "C" FILTER_DLL* __cdecl GetFilterTable(void);
