// A Quake folder read from the disk into a tree (flags/slots/tree.h): the
// game folders an engine may search in it, each walked to any depth, the
// archives at the top of each with their directories, the Quake folder's
// own archives; and each model's header. What cannot be read is said, and
// the rest is still read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "flags/slots/read_tree.h"
#include "flags/slots/slots.h"
#include "flags/slots/tree.h"
#include "format/census.h"
#include "format/mdl_header.h"
#include "format/reader.h"

// Reads the Quake folder `root` into `tree`: of its folders, those named
// as one of `games` in any case (a base folder, a mission pack, a mod, an
// engine's own), and of its files, the archives named as one of
// `archives`. False, with why, when `root` itself cannot be read.
bool read_quake_folder(const std::string &root, const std::vector<std::string> &games,
    const std::vector<std::string> &archives, quake_tree *tree, const tree_problem &problem,
    std::string *error);

// Opens the file `file` of the tree read from `root` and gives `use` a
// reader of its bytes and their count (a member's, inflated where it is
// deflated); false where it cannot be read (told to `problem`).
bool read_tree_file(const std::string &root, const quake_tree &tree, int file,
    const file_use_of_tree &use, const tree_problem &problem);

// Opens the model `file` of the tree read from `root`, reads its header
// and gives `use` a reader of its bytes, their count and its header; false
// where it cannot be read (told to `problem`) or is no model of flags.
using model_use =
    std::function<void(const byte_reader &read, long long size, const mdl_header &header)>;
bool read_tree_model(const std::string &root, const quake_tree &tree, int file,
    const model_use &use, const tree_problem &problem);

// Whether the image `file` has an alpha channel (format/image.h).
bool read_image_alpha(const std::string &root, const quake_tree &tree, int file,
    const tree_problem &problem);

// The skins of the model `file`, as skin_reader gives them.
skin_layout read_skin_layout(const std::string &root, const quake_tree &tree, int file,
    const tree_problem &problem);
