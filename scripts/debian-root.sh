#!/usr/bin/env bash
# Usage: source this file, then `make_debian_root DIR` (as root): a fresh
# Debian 12 root made by debootstrap (minbase), with /proc, /dev and the
# host's package cache mounted in it (the downloads debootstrap and the
# root's apt would repeat), taken down with the root when the shell exits.
# `in_root CMD...` runs a command in it with no variable set but PATH and HOME.
debian_root=
debian_root_mounts=()

remove_debian_root() {
  local i
  for ((i = ${#debian_root_mounts[@]} - 1; i >= 0; i--)); do
    umount "${debian_root_mounts[i]}" 2>/dev/null || umount -l "${debian_root_mounts[i]}"
  done
  debian_root_mounts=()
  [ -z "$debian_root" ] || rm -rf "$debian_root"
}

make_debian_root() {
  debian_root=$1
  local archives=/var/cache/apt/archives log=$1.debootstrap.log dir
  trap remove_debian_root EXIT
  rm -rf "$debian_root"
  if ! debootstrap --variant=minbase --cache-dir="$archives" bookworm "$debian_root" \
       http://deb.debian.org/debian >"$log" 2>&1; then
    tail -30 "$log" >&2
    return 1
  fi
  for dir in proc dev dev/pts "${archives#/}"; do
    mount --bind "/$dir" "$debian_root/$dir"
    debian_root_mounts+=("$debian_root/$dir")
  done
}

in_root() {
  chroot "$debian_root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"
}
