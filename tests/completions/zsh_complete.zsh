# zsh -f zsh_complete.zsh FOLDER LINE...: for each LINE, the matches that
# zsh's completion offers at its end, with the functions of FOLDER in
# $fpath, one a line and an empty line after. The completion runs
# in an interactive zsh on a pseudo-terminal (zpty), as a user's runs; each
# word its functions add is recorded, after the prefix they kept aside.
zmodload zsh/zpty || exit 1
folder=$1
shift
record=$(mktemp) || exit 1
trap 'zpty -d shell 2>/dev/null; rm -f $record' EXIT

zpty shell zsh -f -i
zpty -w shell "PS1='> '; fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "compadd() {
	local -a head=(\"\${(@)argv[1,\${argv[(i)(-|--)]}]}\") hits
	if (( \${head[(I)-[OAD]*]} )); then builtin compadd \"\$@\"; return; fi
	builtin compadd -O hits \"\$@\"
	(( \$#hits )) && print -rl -- \"\$IPREFIX\"\${^hits} >>${(q)record}
	builtin compadd \"\$@\"
}"
zpty -w shell "query-done() { print -r -- '#done' >>${(q)record} }; zle -N query-done; bindkey '^G' query-done"

# Waits for the line `#done` in the record, reading what the shell prints
# so that its terminal never fills.
await() {
	local chunk tries=0
	while ! grep -qx '#done' $record; do
		while zpty -rt shell chunk; do :; done
		(( ++tries > 1000 )) && { print -u2 "no answer from zsh"; exit 1 }
		sleep 0.01
	done
}

# The first query waits for compinit.
print -n >$record
zpty -w -n shell $'\C-g'
await
for line; do
	print -n >$record
	zpty -w -n shell "$line"$'\t\C-g'
	await
	grep -vx '#done' $record | sort -u
	print
	zpty -w -n shell $'\C-e\C-u'
done
