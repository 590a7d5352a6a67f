#pragma once

#include <windows.h>

// The read-only box in the settings window that shows the correction angle.
void CreateAngleReadout(HWND parent, HINSTANCE instance);
void SetAngleReadoutText(const char* text);
void DeleteAngleReadoutFont();
