#!/bin/sh
# associateFileTypes.sh set|unset ENTRY EXTENSION...
# Makes the desktop open files with the given extensions (".java") with the
# program of the desktop entry ENTRY ("set"), or takes that program away as
# their default again ("unset"). The file type of an extension is looked up
# in the desktop's shared type database; an extension it does not know is
# reported and skipped.
action=$1
entry=$2
shift 2
config=${XDG_CONFIG_HOME:-$HOME/.config}

typeOf() {
    for dir in "${XDG_DATA_HOME:-$HOME/.local/share}" $(echo "${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" | tr ':' ' '); do
        [ -r "$dir/mime/globs2" ] || continue
        found=$(awk -F: -v glob="*$1" 'tolower($3) == tolower(glob) { print $2; exit }' "$dir/mime/globs2")
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
    done
    return 1
}

status=0
for extension in "$@"; do
    type=$(typeOf "$extension") || { echo "No desktop file type is known for $extension" >&2; status=1; continue; }
    case $action in
    set) xdg-mime default "$entry" "$type" || status=1 ;;
    unset)
        [ -f "$config/mimeapps.list" ] && sed -i "\|^$type=$entry;*\$|d" "$config/mimeapps.list" ;;
    esac
done
exit $status
