#pragma once

// The name of the control key in the shortcut hints of the main editor's info texts (the edit-mode switch's
// "...+Left", the mixers' hints). The editor's shortcuts use Ctrl on this platform, so the hints say "Ctrl".
inline constexpr const char ctrlCommandkey[] = "Ctrl";
