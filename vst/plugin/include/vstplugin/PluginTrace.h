#pragma once
// The plug-in's error output: one line "!!! Tarnlow AB: <text>" on standard error, as the service libraries
// report (the bundle links none of them). "JSTD_ERROR" switches it the same way: on when unset or exactly
// "1". Any thread but the audio thread may call; one write per line, so lines from several threads stay
// whole.

namespace VstR7qModule
{

void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace VstR7qModule
