# Shared by the end-to-end scripts: compares an expected text with what the
# program printed, shows the difference and marks the script as failed.
fail=0

check() { # name, expected, actual
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1"
        diff <(printf '%s\n' "$2") <(printf '%s\n' "$3")
        fail=1
    fi
}
