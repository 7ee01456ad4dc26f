// What the programs that run on an operating system (tevrin and
// tevrin-flags, not the page) need of it beyond standard C++: their
// command line and standard streams, terminals, files opened by name and
// written in place, locks, interrupts, and file identity. One
// implementation per platform: system_posix.cpp with system_linux.cpp or
// system_macos.cpp, and system_win32.cpp.
//
// Files are the C runtime's file descriptors, -1 for none. A call that
// fails leaves the reason in errno.
#pragma once

#include <cstddef>

#include "base/console.h"
#include "base/platform.h"

// The longest path the programs handle, its end included: the longest any
// system call takes on Linux.
inline constexpr std::size_t PATH_SIZE = 4096;

// Inside, text is UTF-8 on every platform. On POSIX the command line and
// the names of files are bytes, passed on as they are; on Windows the
// command line is read as UTF-16 and every file call is the wide one, so
// that no name goes through the ANSI code page.

// The arguments of the program in UTF-8: `argv` itself on POSIX; on
// Windows the command line read as UTF-16 and converted, with `argc` set
// to their number. They stay until the program ends, and may be changed.
char **arguments_in_utf8(int *argc, char **argv);

// Makes sure standard input, output and error are open before the program
// opens anything, so that a file it opens never takes one of their numbers
// and no message can be written into it. One that is closed is opened on
// the null device for reading alone: what the program writes there fails
// with EBADF, as it would have, and a report that is lost is no success.
// Both programs call it first.
void ensure_standard_streams();

// True when the file `fd` is a terminal.
bool is_terminal(int fd);

// The columns of the window of the terminal or console `fd` is, or 0 when
// it is none or its size is not known.
std::size_t terminal_columns(int fd);

// What the system says of the program's console (base/console.h): on
// Windows, its process list and whether each standard stream is it; on
// POSIX, none.
console_facts read_console_facts();

// Waits until a key is pressed (a modifier alone is none) on the console
// that is standard input, forgetting the keys pressed before: on Windows.
// It returns at once where there is no console to read.
void wait_for_key();

// Gives the console's window the title `title`, in UTF-8: on Windows.
void set_window_title(const char *title);

// The folder of the program's own file, in UTF-8, into `folder` of `size`
// bytes: on Windows, where programs are started by their path; false where
// it is not known (POSIX) or does not fit.
bool program_folder(char *folder, std::size_t size);

// True when what the program writes on standard output is read as UTF-8:
// on POSIX, when it is a terminal whose character set is UTF-8; on Windows
// always, since a console is given the text as characters and a file gets
// UTF-8. Where it is false, the inverted question mark of the about switch
// is shown as the code page 437 byte 0xA8.
bool output_is_utf8();

// What the byte `byte` is in the system's legacy code page (Windows' ANSI
// code page), in UTF-8 into `utf8` of `size` bytes. False where there is
// no such code page (POSIX), or the byte is no character in it.
bool code_page_character(unsigned char byte, char *utf8, std::size_t size);

// True on a system that keeps device names for itself, whatever the
// folder (is_windows_device_name in format/names.h): on Windows.
bool device_names_reserved();

// True where the file systems programs meet find a name in any case of its
// ASCII letters, as Windows' and macOS's do by default; false on Linux,
// where a name matches its own case alone.
bool file_names_ignore_case();

// Opens an existing file for reading, or for reading and writing in place,
// in binary. On Windows only a file on a disk is opened: a device name, or
// a handle to anything else, fails with errno ENODEV.
int open_input(const char *name);
int open_for_update(const char *name);

// Closes `fd`; false when the close failed.
bool close_file(int fd);

// One read or write of the system: at most `size` bytes, where the file
// stands or at `offset`. Each gives the number of bytes moved (0 for a read
// at the end of the file), or -1; an interrupted call is retried. A
// positioned call on a file that cannot seek, such as a pipe, fails with
// errno ESPIPE. The loops that move every byte are in files.h.
long long read_some(int fd, void *buffer, std::size_t size);
long long write_some(int fd, const void *buffer, std::size_t size);
long long write_some_at(int fd, const void *buffer, std::size_t size, long long offset);

// True for a file on a disk, which has positions: no pipe, no device.
bool is_regular_file(int fd);

// Waits until this program alone holds the lock of the whole file `fd`,
// which it keeps until the file is closed: two programs that lock a model
// before changing it change it one after the other. The lock is advisory
// on POSIX (an open file description's, which every process that locks
// the file sees, and another open of it by this process too) and held by
// the system on Windows. Where the file system
// has no locks, it goes on without one.
void lock_exclusively(int fd);

// Writes what was written to `fd` through to the disk itself, so that a
// power cut after it loses none of it (macOS's F_FULLFSYNC, which its
// fsync does not); false when the system says it could not.
bool flush_to_disk(int fd);

// Between defer_interrupts and allow_interrupts, an interrupting signal
// (Ctrl-C, a hang-up, SIGTERM, a closed pipe) waits: what is done there is
// done whole, and the signal then ends the program as it would have.
struct deferred_interrupts {
	unsigned long long saved[16] = {};  // what was deferred before, as the platform keeps it
};
deferred_interrupts defer_interrupts();
void allow_interrupts(const deferred_interrupts &deferred);

// True when an interrupt has come since defer_interrupts, and waits: the
// program ends at allow_interrupts.
bool interrupt_waiting();

// Writes `size` bytes where `fd` stands, waiting at most `milliseconds`
// for it to take them: what a program that is ending tells before it ends.
// False when they were not all written by then (where a write cannot be
// bounded, on Windows, none are written).
bool write_within(int fd, const char *text, std::size_t size, int milliseconds);

// Copies `in` from `offset` to its end into `out` at the same offsets, as
// far as the kernel can by itself (on a file system that shares blocks
// between files, by sharing them), and gives the offset it reached. The
// caller copies whatever remains, which also reports any error. Neither
// file's own position moves.
long long kernel_copy_at(int in, int out, long long offset);

// Copies `length` bytes of `in` from `in_offset` into `out` at
// `out_offset`, as far as the kernel can by itself, and gives how many it
// copied (0 where it cannot: on Windows, between file systems); the caller
// copies the rest. Neither file's own position moves.
long long kernel_copy_range(int in, long long in_offset, int out, long long out_offset,
    long long length);

// Whether `name` leads to the very file open as `fd` (the same device and
// file number), whatever path, link or case leads there. UNKNOWN when the
// identity of either cannot be read; a name that leads to nothing is
// DIFFERENT.
enum class file_identity { DIFFERENT, SAME, UNKNOWN };
file_identity compare_files(int fd, const char *name);
