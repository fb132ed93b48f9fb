# Sourced by the set-up scripts: install_missing_packages NAME PACKAGE... asks dpkg which of
# the Debian packages are missing and installs only those (apt-get, with sudo when not root),
# quietly unless it fails, when apt's log is shown. NAME begins its messages. The caller's
# FORCE_APT_UPDATE=1 runs apt-get update even when nothing is missing (a new architecture).
install_missing_packages() {
  local name=$1
  shift
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  ((${#missing[@]})) || [[ ${FORCE_APT_UPDATE:-0} == 1 ]] || return 0
  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "$name: installing ${missing[*]:-nothing new (updating the package lists)}"
  local log
  log=$(mktemp)
  # Another set-up on the machine may hold dpkg's lock: wait for it rather than fail.
  local lock=(-o DPkg::Lock::Timeout=900)
  if ! { "${sudo[@]}" apt-get "${lock[@]}" update -qq &&
         { ((${#missing[@]} == 0)) ||
           DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock[@]}" install -y -qq \
             --no-install-recommends "${missing[@]}"; }; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "$name: installing Debian packages failed (log above)" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}
