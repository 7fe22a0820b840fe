# Shared by the end-to-end scripts: compares an expected text with what the
# program printed, shows the difference and marks the script as failed; finds
# lines in the logs.
fail=0

check() { # name, expected, actual
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1"
        diff <(printf '%s\n' "$2") <(printf '%s\n' "$3")
        fail=1
    fi
}

# The debug log, whatever it was renamed to.
debug_log() { cat "$1"/mods/Halvo/Logs/Debug_*.log 2>/dev/null; }

# Lines that report a fault: an error or assertion from the log handler, or a
# script line that failed ("Error <script> (<line>)", followed by the line
# when it was typed).
faults() { grep -aE '\): (Error|Assert): |Error [^ ]* \([0-9]+\)(: |$)' "$@"; }

has_lines() { # name, file, lines that must appear in it
    local name=$1 file=$2 line
    shift 2
    for line in "$@"; do
        grep -qaF -- "$line" "$file" || check "$name" "$line" "(missing)"
    done
}

holds() { # name, a command that must succeed (a test, a grep ...)
    local name=$1
    shift
    "$@" || check "$name" "holds: $*" "(does not)"
}

# transcript_on_failure <text>...: what the program printed, shown once a check failed.
transcript_on_failure() {
    [ "$fail" -eq 0 ] && return
    local text
    for text in "$@"; do
        printf -- '--- transcript:\n%s\n' "$text"
    done
}
