// The signals that interrupt a program on POSIX: they end it when they
// come, a critical section defers them (system.h), and a file being
// replaced is removed before they end it (replace/replace.h).
#pragma once

#include <csignal>

inline constexpr int INTERRUPTS[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE };
inline constexpr int INTERRUPT_COUNT = sizeof INTERRUPTS / sizeof INTERRUPTS[0];
