// The program's own texts, byte for byte, for every test that expects them.
// Names are given as the program shows them.
#pragma once

#include <string>

#include "settings.h"

inline const std::string USAGE =
    "\nUsage: tevrin input.mdl <output.mdl> <flagnum>\n"
    "help:  tevrin /? or /\xA8\n";

inline const std::string FLAG_TABLE =
    "\nValid Flag Values:\n\n"
    "   Effect:   0   = Set to NO effects\n"
    "   Effect:   1   = Missile Smoke Trail/with yellow lead\n"
    "   Effect:   2   = Grenade Smoke Trail\n"
    "   Effect:   4   = Thick Red Blood Trail\n"
    "   Effect:   8   = Rotate Model (eg. backpacks)\n"
    "   Effect:   16  = Single Green Spike Trail\n"
    "   Effect:   32  = Thin Red Blood Trail\n"
    "   Effect:   64  = Single Red/Yellow Spike Trail\n"
    "   Effect:   128 = Single Pink Spike Tail\n";

inline const std::string HELP =
    "\nTo Create a Different Model with a New effect\n\n"
    "   tevrin \\path1\\filname1 <\\path2\\filename2> <FlagNum>\n"
    "      Where filename1 is input file and filename2 is the output\n\n"
    "To Check out the Flag value of an existing Model\n"
    "   tevrin \\path1\\filename1\n"
    "\nFor this Help Message\n"
    "   tevrin /? or /\xA8\n" +
    FLAG_TABLE;

// The Windows build writes UTF-8, so its usage lines and help show the
// about switch as "¿" in UTF-8, whether they go to a console or a file.
inline std::string with_about_switch_in_utf8(std::string text)
{
	for (std::size_t at; (at = text.find("/\xA8\n")) != std::string::npos;)
		text.replace(at, 2, "/\xC2\xBF");
	return text;
}
inline const std::string USAGE_WINDOWS = with_about_switch_in_utf8(USAGE);
inline const std::string HELP_WINDOWS = with_about_switch_in_utf8(HELP);

inline const std::string SAME_NAMES = "\nFilename1 and Filename2 CONNOT be the same\n";
inline const std::string INVALID_FLAG = "\nNot a Valid Flag Value\n" + FLAG_TABLE;

inline std::string report(const std::string &name, int flag)
{
	return "\n   FILE: \"" + name + "\" is set with a Flag Value of: " + std::to_string(flag) +
	    "\n";
}

inline std::string too_short(const std::string &name)
{
	return "\n   FILE: \"" + name + "\" is too short to hold a Flag Value\n";
}

inline std::string writing(const std::string &name, int flag)
{
	return "\n  Writing \"" + name + "\" with Flag: " + std::to_string(flag) + "\n";
}

inline std::string could_not(const std::string &what, const std::string &name)
{
	return "\nTevrin could NOT " + what + " \"" + name + "\"\n";
}
inline std::string could_not_open(const std::string &name)
{
	return could_not("open", name);
}
inline std::string could_not_read(const std::string &name)
{
	return could_not("read", name);
}
inline std::string could_not_write(const std::string &name)
{
	return could_not("write", name);
}

inline std::string too_long(const std::string &name)
{
	return "\n   Invalid Filename Format \"" + name +
	    "\"\n"
	    "      Filename Format should be \"88888888.333\"\n";
}

inline std::string bad_extension(const std::string &suffix)
{
	return "\n   Invalid Filename Extension: \"" + suffix +
	    "\"\n"
	    "\n   This Utility is only usefull with Quake Models\n"
	    "      The Filename extension MUST be \".MDL\"\n\n";
}

// The about screen's texts, as this build was configured.
inline const std::string BANNER = "Tevrin(R) Version " TEVRIN_VERSION;
inline const std::string CREDIT = TEVRIN_CREDIT;
inline const std::string THANKS = "Thanx for using Tevrin! : E-mail me at " TEVRIN_EMAIL;

// What the about screen writes on a redirected standard output: the banner,
// each frame of the credit line in turn (the empty one first, then its last
// byte, its last two, up to the whole line), the line break and the thanks
// line.
inline std::string about_output()
{
	std::string out = BANNER;
	for (size_t n = CREDIT.size() + 1; n-- > 0;)
		out += CREDIT.substr(n);
	return out + "\n" + THANKS + "\n";
}
