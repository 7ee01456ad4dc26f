// The walk through a folder that -r asks for.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The files below the folder `root`, at any depth, whose names end in
// ".mdl" or ".pak" in any case, in the byte order of their paths. Links to
// folders are not followed. A folder that cannot be read is given to
// `fail` with the system's message, and the walk goes on.
std::vector<std::string> walk_folder(const std::string &root,
    const std::function<void(const std::string &path, const std::string &what)> &fail);
