// The two switches, each only ever the single argument.
#pragma once

// "/?" asks for help; "/" and the code page 437 inverted question mark
// (byte 0xA8) for the about screen. The same character in UTF-8, and in
// the Windows ANSI code page and Latin-1, is recognised too.
inline constexpr char HELP_SWITCH[] = "/?";
inline constexpr char ABOUT_SWITCH[] = "/\xA8";
inline constexpr char ABOUT_SWITCH_UTF8[] = "/\xC2\xBF";
inline constexpr char ABOUT_SWITCH_ANSI[] = "/\xBF";
