// How the browser's keyboard events become what the game reads: the same key texts and PC scan
// codes as the desktop half gives for the same keys. Plain C++, so it is tested natively too.
#pragma once

#include <string>
#include <string_view>

namespace platform::web {

// The text a key-down queues, from the event's `key` (what the key types on the player's layout)
// and its Ctrl and Alt: one byte for a typed character, byte 255 and a code character for a key
// that types nothing, empty for a key the game has no text for.
std::string keyText(std::string_view key, bool ctrl, bool alt);

// The PC scan code of the event's `code` (the key's place on the keyboard); 0 for none.
int pcScanCode(std::string_view code);

// Keys whose browser default would scroll the page or leave it: the page keeps them.
bool keptFromBrowser(std::string_view code);

}  // namespace platform::web
