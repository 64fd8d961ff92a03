// Editor, MIDI, simulated instrument and back.
#include <gtest/gtest.h>
