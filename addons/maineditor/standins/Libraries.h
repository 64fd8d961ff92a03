#pragma once
// The arpeggio, wave and multi libraries are panels of their own now; the window's sources still reach them
// through this header.

#include "library/LibraryArpeggio.h"
#include "library/LibraryMulti.h"
#include "library/LibraryVoice.h"
#include "library/LibraryWave.h"
#include "maineditor/MainEditorIEditorExtensions.h"
