#!/usr/bin/env bash
# Checks every #include under SRC_DIR against the layer table of docs/architecture.md (the rows
# between its "layer table" markers): a file may include only the folders and the libraries its
# layer's row names. Prints each forbidden include as file:line and fails; prints "layering ok"
# otherwise. TABLE defaults to the architecture document next to SRC_DIR.
set -euo pipefail
src=${1:?usage: check-layering.sh SRC_DIR [TABLE.md]}
table=${2:-$src/../docs/architecture.md}
[ -d "$src" ] || { echo "no source folder $src"; exit 2; }
[ -f "$table" ] || { echo "no layer table $table"; exit 2; }
table=$(cd "$(dirname "$table")" && pwd)/$(basename "$table")
cd "$src"
mapfile -t files < <(find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) | sed 's|^\./||' | sort)
[ ${#files[@]} -gt 0 ] || { echo "no sources under $src"; exit 2; }

awk -v table="$table" '
function trim(s) { gsub(/^[ \t`]+|[ \t`]+$/, "", s); return s }
# The longest layer folder that `path` lies in ("" when none).
function layerOf(path,    l, best) {
    best = ""
    for (l in deps)
        if (index(path, l "/") == 1 && length(l) > length(best)) best = l
    return best
}
function allowsFolder(layer, target, path,    n, i, e, list) {
    n = split(deps[layer], list, ",")
    for (i = 1; i <= n; ++i) {
        e = trim(list[i])
        if (e == "*" || e == target || e == path || index(target, e "/") == 1) return 1
    }
    return 0
}
function libraryOf(h) {
    if (h == "nlohmann/json_fwd.hpp") return "json-fwd"
    if (h ~ /^nlohmann\//) return "json"
    if (h ~ /^SDL/) return "sdl"
    if (h ~ /^(epoxy|GL|GLES[0-9]*|EGL)\//) return "gl"
    if (h ~ /^(btBullet|bullet\/|Bullet|LinearMath\/)/) return "bullet"
    if (h ~ /^sqlite3/) return "sqlite"
    if (h ~ /^curl\//) return "curl"
    if (h ~ /^stb[\/_]/) return "stb"
    if (h == "jni.h") return "jni"
    if (h ~ /^(gtest|gmock|benchmark)\//) return "test"
    return "std"
}
function allowsLibrary(layer, lib,    n, i, e, list) {
    n = split(libs[layer], list, ",")
    for (i = 1; i <= n; ++i) {
        e = trim(list[i])
        if (e == "*" || e == lib || (lib == "json-fwd" && e == "json")) return 1
    }
    return 0
}
BEGIN {
    inTable = 0
    while ((getline line < table) > 0) {
        if (line ~ /<!-- layer table/) { inTable = 1; continue }
        if (line ~ /<!-- end of layer table/) break
        if (!inTable || line !~ /^\| *`/) continue
        split(line, cell, "|")
        name = trim(cell[2])
        deps[name] = cell[3]
        libs[name] = cell[4]
        ++rows
    }
    if (rows == 0) { print "no layer table in " table; exit 2 }
}
FNR == 1 {
    layer = layerOf(FILENAME)
    if (layer == "") { print FILENAME ": in no layer of the table"; bad = 1 }
}
layer != "" && /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    line = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
    quoted = substr(line, 1, 1) == "\""
    header = substr(line, 2)
    sub(/[">].*$/, "", header)
    if (quoted) {
        target = layerOf(header)
        if (target == "" || !allowsFolder(layer, target, header)) {
            print FILENAME ":" FNR ": " layer " may not include \"" header "\""
            bad = 1
        }
    } else {
        lib = libraryOf(header)
        if (!allowsLibrary(layer, lib)) {
            print FILENAME ":" FNR ": " layer " may not include <" header "> (" lib ")"
            bad = 1
        }
    }
}
END {
    if (rows == 0) exit 2
    if (bad) exit 1
    print "layering ok"
}
' "${files[@]}"
