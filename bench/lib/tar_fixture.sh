# Shared by the tar benchmarks, sourced after $work is set: builds $work/z/ARCH.TGZ, a gzip'd
# tar of $members empty members in 100 folders D000 ... D099 (long names with shared
# prefixes and 8.3 names, half each), as a backup of a photo collection would be.
build_tar_fixture() {
  local per=$((members / 100))
  mkdir -p "$work/m" "$work/z"
  (cd "$work/m" &&
    for d in $(seq -f 'D%03g' 0 99); do
      mkdir "$d"
      (cd "$d" &&
        seq 1 2 "$per" | awk '{printf "holiday photos from the summer of %d - copy %d.jpeg\n", 1990 + $1 % 30, $1}' |
          xargs -d '\n' touch &&
        seq 2 2 "$per" | awk '{printf "F%07d.TXT\n", $1}' | xargs -d '\n' touch)
    done &&
    tar czf "$work/z/ARCH.TGZ" D*)
  rm -rf "$work/m"
}
