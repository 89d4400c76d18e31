# tevcd for bash: runs tev with the arguments given and, when it ends with "Exit to
# directory" (Alt-X), changes the shell's directory to the one chosen there.
#
#   source /usr/share/tev/tevcd.bash     # in ~/.bashrc (or where the installation put it)
#   tevcd ~/src ~/backup/src
tevcd() {
  local file dir code
  file=$(mktemp -t tevcd.XXXXXX) || return
  command tev --choose-dir "$file" "$@"
  code=$?
  dir=$(cat -- "$file")
  rm -f -- "$file"
  if [ "$code" -eq 0 ] && [ -n "$dir" ] && [ -d "$dir" ]; then
    cd -- "$dir" || return
  fi
  return "$code"
}
