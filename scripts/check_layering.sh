#!/usr/bin/env bash
# Holds the code to its layers, Platform <- menu framework (TwLumo) <- Engine <- game <- program:
#
#   bash scripts/check_layering.sh <build>/layering.txt
#
# The table (made by the build) gives each library's folder, archive and LINKS
# from src/CMakeLists.txt. The check fails on
#  - an include of another folder that the including folder's LINKS don't name,
#  - an include or a link that points up (Engine -> game or program,
#    Platform -> anything above it),
#  - a cycle between folders other than those listed below,
#  - a library that calls into a library its LINKS don't reach (undefined
#    symbols of each built archive), which an include check alone misses.
set -euo pipefail
table=${1:?usage: check_layering.sh <build>/layering.txt}
src=$(cd "$(dirname "$0")/../src" && pwd)

# Edges that close a cycle the design itself has, each with its reason. Be
# sparing: every other cycle fails.
allowed_edges=$(sed 's/#.*//' <<'EOF'
Engine/Core Engine/IoFile     # the profiler writes its reports through the file manager; the console path check also sits here (removed by the path-check move)
Engine/Core Engine/RendMisc   # the profiler draws its timers as line graphs
Engine/Io Engine/IoFile       # console scripts and stream helpers read through the file layer's streams
Engine/Io Engine/IoResource   # the Io module's class table holds the resource and cache managers
EOF
)

failed=0
fail() { echo "layering: $*"; failed=1; }

# One line per include of a header under src/: "<file> <line> <header>",
# and every file under src/. In files: the lists outgrow an argument.
lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT
(cd "$src" && grep -rnE --include='*.h' --include='*.cpp' --include='*.c' --include='*.in' \
   '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' . |
 sed -E 's|^\./||; s|^([^:]+):([0-9]+):[^"]*"([^"]+)".*|\1 \2 \3|') >"$lists/includes"
(cd "$src" && find . -type f | sed 's|^\./||') >"$lists/headers"

problems=$(awk -v allowed="$allowed_edges" -v includes="$lists/includes" -v headers="$lists/headers" '
  function folder(path) { sub(/\/[^\/]*$/, "", path); return path }
  function rank(dir) {
    if (dir == "Platform" || dir ~ /^Platform\//) return 0
    # The menu framework sits between the platform and the engine.
    if (dir == "TwLumo") return 0.5
    if (dir ~ /^Engine\//) return 1
    if (dir == "TWMainNewRend") return 3
    return 2
  }
  BEGIN { FS = "|" }
  { library[$1] = 1; n = split($3, deps, " "); for (i = 1; i <= n; i++) links[$1, deps[i]] = 1; linkText[$1] = $3 }
  END {
    n = split(allowed, lines, "\n")
    for (i = 1; i <= n; i++) if (split(lines[i], e, " ") == 2) skip[e[1], e[2]] = 1
    # Links point down or stay in their layer.
    for (key in links) {
      split(key, e, SUBSEP)
      if (!(e[2] in library)) print "ERROR " e[1] " links " e[2] ", which is no library"
      else if (rank(e[2]) > rank(e[1])) print "ERROR " e[1] " links " e[2] ", a layer above it"
      else if (!((e[1], e[2]) in skip)) print "EDGE " e[1] " " e[2]
    }
    while ((getline file < headers) > 0) exists[file] = 1
    while ((getline row < includes) > 0) {
      if (split(row, r, " ") != 3 || !(r[3] in exists)) continue
      from = folder(r[1]); to = folder(r[3]); where = r[1] ":" r[2]
      if (from == to || !(from in library)) continue
      if (!(to in library)) print "ERROR " where " includes a header of " to ", which is no library"
      else if (rank(to) > rank(from)) print "ERROR " where " includes a header of " to ", a layer above " from
      else if (!((from, to) in links)) print "ERROR " where " includes a header of " to ", which the LINKS of " from " in src/CMakeLists.txt do not name"
      else if (!((from, to) in skip)) print "EDGE " from " " to
    }
    for (key in skip) { split(key, e, SUBSEP); if (!((e[1], e[2]) in links)) print "STALE " e[1] " " e[2] }
  }' "$table")

while read -r kind rest; do
  case $kind in
    ERROR) fail "$rest" ;;
    STALE) echo "layering: note: the allowed edge '$rest' is no longer used; remove it from this script" ;;
  esac
done <<<"$problems"

# tsort names every loop it meets in the folder graph.
loops=$(grep '^EDGE ' <<<"$problems" | cut -d' ' -f2- | sort -u | tsort 2>&1 >/dev/null || true)
if [ -n "$loops" ]; then
  fail "a cycle between folders (allow a cycle the design has in scripts/check_layering.sh):"
  sed 's/^tsort: /  /' <<<"$loops"
fi

# Symbols: every symbol a library leaves undefined must come from its own
# closure of LINKS, or from no library of ours (the system's).
archives=()
while IFS='|' read -r _ archive _; do
  [ -f "$archive" ] && archives+=("$archive")
done <"$table"
symbols=""
[ "${#archives[@]}" -eq 0 ] || symbols=$(nm -A -P "${archives[@]}" 2>/dev/null)
if [ -n "$symbols" ]; then
  calls=$(awk -v table="$table" '
    BEGIN {
      FS = " "
      while ((getline row < table) > 0) {
        split(row, f, "|"); n = split(f[3], deps, " ")
        folderOf[f[2]] = f[1]
        for (i = 1; i <= n; i++) edge[f[1], ++count[f[1]]] = deps[i]
        libs[f[1]] = 1
      }
      # The closure of each library: itself and all it links.
      for (lib in libs) {
        head = 0; tail = 0; queue[tail++] = lib; reach[lib, lib] = 1
        while (head < tail) {
          cur = queue[head++]
          for (i = 1; i <= count[cur]; i++) {
            dep = edge[cur, i]
            if (!((lib, dep) in reach)) { reach[lib, dep] = 1; queue[tail++] = dep }
          }
        }
      }
    }
    # "<archive>[<object>]: <symbol> <type> ..."
    {
      object = $1; sub(/:$/, "", object); archive = object; sub(/\[.*$/, "", archive)
      lib = folderOf[archive]; sub(/^.*\[/, "", object); sub(/\]$/, "", object)
    }
    # Global new and delete: everyone calls them, the pooled build replaces them.
    $2 ~ /^_Z(nw|na|dl|da)/ { next }
    $3 == "U" { undef[lib, $2] = object; next }
    $3 ~ /^[A-TV-Z]$/ || $3 == "u" || $3 == "i" {
      if (!((lib, $2) in defined)) definers[$2] = definers[$2] " " lib
      defined[lib, $2] = 1
    }
    END {
      for (key in undef) {
        split(key, k, SUBSEP); lib = k[1]; sym = k[2]
        if (!(sym in definers) || (lib, sym) in defined) continue
        n = split(definers[sym], d, " "); ok = 0
        for (i = 1; i <= n; i++) if ((lib, d[i]) in reach) ok = 1
        if (!ok) print lib, d[1], undef[key], sym
      }
    }' <<<"$symbols")
  if [ -n "$calls" ]; then
    while read -r lib owner object sym; do
      fail "$lib calls $(c++filt "$sym") of $owner ($object), which its LINKS do not reach"
    done <<<"$(sort <<<"$calls" | head -n 40)"
  fi
fi

[ "$failed" -eq 0 ] && echo "layering: ok"
exit "$failed"
