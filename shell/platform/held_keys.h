#pragma once

namespace platform {

// Asks the window system to report a held key as one press, its automatic repeats as
// further presses, and one release when the key is let go. X11 otherwise sends a
// release before every repeat, and the toolkit can tell those apart from the real
// release only when the repeat's press has already arrived, which a busy program
// cannot rely on. Other window systems mark their repeats themselves: nothing to do.
// Call once, after the application object exists.
void reportHeldKeysOnce();

} // namespace platform
