/*
 * Words errno as it stands when called.
 */
#include "base/system_message.h"

#include <cerrno>
#include <cstring>

std::string system_message()
{
	// The returned string copies text that strerror may overwrite later.
	return strerror(errno);
}
