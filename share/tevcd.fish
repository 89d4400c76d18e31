# tevcd for fish: runs tev with the arguments given and, when it ends with "Exit to
# directory" (Alt-X), changes the shell's directory to the one chosen there.
#
#   source /usr/share/tev/tevcd.fish     # in ~/.config/fish/config.fish, or copy this file
#                                        # to ~/.config/fish/functions/tevcd.fish
#   tevcd ~/src ~/backup/src
function tevcd --description 'Run tev; after Exit to directory (Alt-X), change to that directory'
    set -l file (mktemp -t tevcd.XXXXXX); or return
    command tev --choose-dir $file $argv
    set -l code $status
    set -l dir (string collect < $file)
    rm -f -- $file
    if test $code -eq 0; and test -n "$dir"; and test -d "$dir"
        cd -- $dir; or return
    end
    return $code
end
