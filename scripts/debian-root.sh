#!/usr/bin/env bash
# Usage: source this file, then `make_debian_root DIR` (as root): a fresh
# Debian 12 root made by debootstrap (minbase) with /proc and /dev mounted,
# removed with everything mounted in it when the shell exits. The host's
# downloaded packages serve debootstrap and, as hard links (no shared lock
# with the host's apt), the root's apt. `in_root CMD...` runs a command in the
# root with no variable set but PATH and HOME.
debian_root=

# The mount points under the root, deepest first (ours, and any that an
# interrupted debootstrap left).
debian_root_mounts() {
  awk -v root="$debian_root/" 'index($2, root) == 1 {print $2}' /proc/mounts | sort -r
}

remove_debian_root() {
  # A debootstrap still running (the shell ended before end_debian_root).
  if [ -n "${debian_root_pid:-}" ] && kill "$debian_root_pid" 2>/dev/null; then
    wait "$debian_root_pid" 2>/dev/null || true
  fi
  [ -n "$debian_root" ] && [ -d "$debian_root" ] || return 0
  local point
  for point in $(debian_root_mounts); do
    umount "$point" 2>/dev/null || umount -l "$point"
  done
  if [ -n "$(debian_root_mounts)" ]; then
    echo "still mounted under $debian_root, so it is left in place:" $(debian_root_mounts) >&2
    return 1
  fi
  rm -rf "$debian_root"
}

make_debian_root() {
  begin_debian_root "$1"
  end_debian_root
}

# The same in two halves, so that other work runs while debootstrap
# downloads and unpacks: begin_debian_root DIR starts it in the background,
# end_debian_root waits for it and mounts. Nothing else may use the host's
# apt in between (debootstrap shares its downloads folder).
debian_root_pid=
begin_debian_root() {
  debian_root=$1
  remove_debian_root
  trap remove_debian_root EXIT
  debootstrap --variant=minbase --cache-dir=/var/cache/apt/archives bookworm "$debian_root" \
    http://deb.debian.org/debian >"$debian_root.debootstrap.log" 2>&1 &
  debian_root_pid=$!
}

end_debian_root() {
  local archives=/var/cache/apt/archives dir
  local status=0
  wait "$debian_root_pid" || status=$?
  debian_root_pid=
  if [ "$status" -ne 0 ]; then
    tail -30 "$debian_root.debootstrap.log" >&2
    return 1
  fi
  find "$archives" -maxdepth 1 -name '*.deb' -exec cp -l -t "$debian_root$archives" {} + 2>/dev/null || true
  for dir in proc dev dev/pts; do
    mount --bind "/$dir" "$debian_root/$dir"
  done
}

in_root() {
  chroot "$debian_root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"
}
