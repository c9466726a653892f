#!/usr/bin/env bash
# Fails when a folder includes or links a folder above it in the stack of layers.
# The stack is written once, here, bottom first: a folder may use its own files
# and those of the folders before it. The toolkit is sealed: it uses nothing of
# the program, and only the folders after it may use the toolkit (<lumoui/...>).
# tests/ and bench/ sit on top of everything and are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(base model platform store formats device sim toolkit host lighting app ui)
sealed=(toolkit)

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

fail=0
report() {
  echo "check-layers: $1" >&2
  fail=1
}

# Sets `used` to the folder a used name belongs to: "lumoui/..." is the toolkit's public header
# folder; any other first path part names a folder of the stack.
folder_of() {
  local first=${1%%/*}
  if [ "$first" = lumoui ]; then used=toolkit; else used=$first; fi
}

allowed() {  # allowed <own folder> <used folder>
  local own=$1 used=$2 s
  [ "$own" = "$used" ] && return 0
  for s in "${sealed[@]}"; do [ "$own" = "$s" ] && return 1; done
  [ "${rank[$used]}" -le "${rank[$own]}" ]
}

# Includes: every "folder/..." or <folder/...> that names a folder of the stack.
for own in "${layers[@]}"; do
  [ -d "$own" ] || continue
  while IFS=: read -r file line text; do
    name=${text#*include}
    name=${name#"${name%%[<\"]*}"}
    name=${name:1}
    [[ "$name" == */* ]] || continue
    folder_of "$name"
    [ -n "${rank[$used]+x}" ] || continue
    allowed "$own" "$used" || report "$file:$line includes $name ($own must not use $used)"
  done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+' "$own" \
             --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' || true)
done

# Link graph: the folder of each library comes from its add_library line; every
# library a folder's CMake files link must come from that folder or one below.
declare -A home
for own in "${layers[@]}"; do
  [ -d "$own" ] || continue
  while read -r lib; do home[$lib]=$own; done < <(
    grep -rhoE 'add_library\([[:space:]]*[A-Za-z0-9_]+' "$own" --include=CMakeLists.txt --include='*.cmake' |
      sed -E 's/add_library\([[:space:]]*//')
done
for own in "${layers[@]}"; do
  [ -d "$own" ] || continue
  while IFS= read -r -d '' file; do
    # The whole file on one line, so a call spread over several lines counts too.
    calls=$(tr '\n' ' ' <"$file" | grep -oE 'target_link_libraries\([^)]*\)' || true)
    for word in $calls; do
      word=${word#target_link_libraries(}
      word=${word%)}
      [ -n "${home[$word]+x}" ] || continue
      allowed "$own" "${home[$word]}" || report "$file links $word ($own must not use ${home[$word]})"
    done
  done < <(find "$own" \( -name CMakeLists.txt -o -name '*.cmake' \) -print0)
done

if [ "$fail" -ne 0 ]; then
  echo "check-layers: the stack, bottom first: ${layers[*]} (sealed: ${sealed[*]})" >&2
  exit 1
fi
echo "check-layers: every include and link looks down the stack"
