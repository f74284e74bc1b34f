#!/bin/sh
# Makes the seed inputs of store_fuzz from the reference stores.  An input is
# the data file's length and the index file's length (32 bits each,
# little-endian), the data file, the index file, then an optional diary.
# Usage: fuzz_seeds.sh FIXTURES_DIR OUTPUT_DIR
set -e
fixtures=$1
out=$2
mkdir -p "$out"

le32() {
  n=$1
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((n & 255)) $((n >> 8 & 255)) $((n >> 16 & 255)) $((n >> 24 & 255)))"
}

store_input() {
  le32 "$(wc -c < "$fixtures/$1.DAT")"
  le32 "$(wc -c < "$fixtures/$1.IX")"
  cat "$fixtures/$1.DAT" "$fixtures/$1.IX"
}

store_input fxa > "$out/fxa"
store_input fxc > "$out/fxc"
# fxc with a diary: filler; a page image of page 1 of index 1 with one item
# (ref 1, child 0, key "AB"); a header image of index 1; the end record.
{
  store_input fxc
  printf '\000'
  printf '\001\000\001\000\000\000'
  printf '\001\000\000\000\000\000\000\000\002AB\000'
  printf '\001\000\000\000\000\000\000\000'
  printf '\350\003\001\000'
  printf '\377\377\377\377\000\000\000\000\001\000\000\000\356\002\000\000\001\000\000\000\000\000\001\000\000\000'
  printf '\376\377\377\377'
  printf '\320\007'
} > "$out/fxc-diary"
