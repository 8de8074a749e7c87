#pragma once

// Virtual-key codes, as virtualKeyCode() gives them, for the keys the windows act on.
namespace toolkit::keys {
inline constexpr int Pause = 19;
inline constexpr int Escape = 27;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Delete = 46;
inline constexpr int F1 = 112;
inline constexpr int F2 = 113;
inline constexpr int F4 = 115;
inline constexpr int F7 = 118;
} // namespace toolkit::keys
