# Sourced by the set-up scripts: which Debian packages are missing, and installing them.
# Output goes to the file named by $packages_log (default: the terminal).

# missing_packages FILE...: the packages listed in FILEs (one a line, # for comments) not installed.
missing_packages() {
  local wanted
  wanted=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$@" | tr -s ' \t' '\n' | sort -u)
  [ -n "$wanted" ] || return 0
  # One query for the lot: a package dpkg does not know prints nothing and counts as missing.
  # shellcheck disable=SC2086
  comm -23 <(echo "$wanted") \
    <(dpkg-query -W -f='${Package} ${Status}\n' $wanted 2> /dev/null | awk '$NF == "installed" { sub(/:.*/, "", $1); print $1 }' | sort -u)
}

# install_packages [--no-install-recommends] PKG...: apt-get install, through sudo when not root.
# Debian starts and enables redis-server's system service on install; the tests and scripts/online
# run Redis of their own, so a service installed here is kept stopped and disabled.
install_packages() {
  local options=() sudo_cmd=() out=${packages_log:-/dev/stdout} policy=""
  [ "${1:-}" != --no-install-recommends ] || { options+=("$1"); shift; }
  [ "$(id -u)" -eq 0 ] || { sudo_cmd=(sudo); sudo -v; }  # a password is asked before the output goes to the log
  local redis=0 pkg
  for pkg in "$@"; do [ "$pkg" != redis-server ] || redis=1; done
  if [ "$redis" -eq 1 ] && [ ! -e /usr/sbin/policy-rc.d ]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\n# No service starts while the Vaults set-up installs packages.\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" > /dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
  fi
  local status=0
  { "${sudo_cmd[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${options[@]}" "$@"; } >> "$out" 2>&1 || status=$?
  [ -z "$policy" ] || "${sudo_cmd[@]}" rm -f "$policy"
  if [ "$redis" -eq 1 ] && [ -d /run/systemd/system ] && command -v systemctl > /dev/null; then
    "${sudo_cmd[@]}" systemctl disable --now redis-server >> "$out" 2>&1 || true
  fi
  return "$status"
}
