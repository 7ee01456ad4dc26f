# bash bash_complete.sh FOLDER LINE...: for each LINE, the words that
# bash's completion offers at its end (COMPREPLY), with bash-completion and
# the scripts of FOLDER loaded, one a line and an empty line after. The line is cut into words as readline cuts it, at blanks and at
# "=", and the completion function that `complete` names for the command
# is called as readline calls it.
source /usr/share/bash-completion/bash_completion || exit 1
for script in "$1"/*; do
	source "$script" || exit 1
done
shift

for line; do
	words=()
	read -ra blank_words <<<"$line"
	for word in "${blank_words[@]}"; do
		while [[ $word == *=* ]]; do
			[[ -n ${word%%=*} ]] && words+=("${word%%=*}")
			words+=("=")
			word=${word#*=}
		done
		[[ -n $word ]] && words+=("$word")
	done
	[[ $line == *' ' ]] && words+=("")
	COMP_WORDS=("${words[@]}")
	COMP_CWORD=$((${#words[@]} - 1))
	COMP_LINE=$line
	COMP_POINT=${#line}
	COMPREPLY=()
	registered=$(complete -p "${words[0]}") || exit 1
	function=${registered##*-F }
	function=${function%% *}
	"$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
	((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort -u
	echo
done
