# fish -N fish_complete.fish FOLDER LINE...: for each LINE, the words that
# fish's completion offers at its end, in its order, with the scripts of
# FOLDER first in its path, one a line without their descriptions and an
# empty line after. fish loads a program's completions only when the
# program is found on $PATH.
set -g fish_complete_path $argv[1] $fish_complete_path
for line in $argv[2..]
    complete -C $line | string replace -r -- '\t.*' ''
    echo
end
