#pragma once

#include "aviutl2/host_filter2.h"

// The filter's setting items for the plug-in table, null-ended: the one track
// into which the host writes the angle of each call, in degrees. Writable
// static data, complete before any code runs.
extern void* g_filter_items[];

// The table's func_proc_video: corrects the object's image by the setting the
// host wrote into the track item before the call. Always true: false would stop
// the object's later filters and its drawing.
bool ProcessVideo(FILTER_PROC_VIDEO* video);

// Gives back the module's correction, its threads and its frame block.
// Frames until the next AllowCorrection are still corrected, but keep
// nothing: the frame after it makes them again.
void ReleaseCorrection();
void AllowCorrection();
