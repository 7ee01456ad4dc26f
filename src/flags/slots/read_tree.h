// Reading what a tree (tree.h) holds, from files already open, for every
// front end (the command line opens them by their paths, the page is given
// them): an archive's directory and its models' headers, a loose model's
// header; and later a model's skins and an image's alpha, for the answers
// and the notes.
#pragma once

#include <functional>
#include <string>

#include "flags/slots/slots.h"
#include "flags/slots/tree.h"
#include "format/mdl_header.h"
#include "format/reader.h"

// What went wrong with a file or a folder of the Quake folder, as the
// command line names it.
using tree_problem = std::function<void(const std::string &path, const std::string &what)>;

// Reads the directory of the archive `archive` of the tree, open as `fd`
// and shown as `path`, into the tree: its members that is_tree_file_name
// takes, each model's header; what is wrong with it in its `problem`, and
// told.
void read_tree_archive(quake_tree *tree, int archive, int fd, const std::string &path,
    const tree_problem &problem);

// Reads the header of the loose model `file`, open as `fd`.
void read_tree_header(quake_tree *tree, int file, int fd, const std::string &path,
    const tree_problem &problem);

// Gives `use` a reader of the bytes of the file `file` and their count (a
// member's, inflated where it is deflated), from `fd`, the file open (or
// its archive); false where they cannot be read, told as a problem of
// `shown`.
using file_use_of_tree = std::function<void(const byte_reader &read, long long size)>;
bool read_in_tree(const quake_tree &tree, int file, int fd, const std::string &shown,
    const file_use_of_tree &use, const tree_problem &problem);

// The skins of the Quake model of `header`, of `size` bytes that `read`
// reads, as skin_reader gives them.
skin_layout skin_layout_of(const byte_reader &read, long long size, const mdl_header &header);

// Whether the image named `name`, whose bytes `read` reads, has an alpha
// channel (format/image.h).
bool alpha_of(const byte_reader &read, const std::string &name);
