// The exit statuses of both programs.
#pragma once

enum exit_status {
	// tevrin: the flag was reported, or the copy written; tevrin-flags:
	// every argument was reported or changed.
	STATUS_OK = 0,
	// tevrin: a refusal, the usage lines, the help or the about screen, a
	// file that cannot be opened or read; tevrin-flags: an argument failed.
	STATUS_REFUSED = 1,
	// tevrin-flags: a usage error.
	STATUS_USAGE = 2,
	// tevrin: the output model could not be written or closed.
	STATUS_NOT_WRITTEN = 255,
};
