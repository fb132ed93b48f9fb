# A private apt configuration for fetching Debian source packages, sourced by the scripts that
# build from them: deb-src entries made from the machine's Debian entries, with lists and cache
# in a folder of the caller's. The machine's own apt sources are not touched.
#
#   source scripts/debian_apt.sh
#   debian_apt_setup <dir>     fills the array aptopts (options for apt-get) and updates the lists
debian_apt_setup() {
  local apt=$1
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
  local list="$apt/sources.list"
  : >"$list"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    awk -v out="$list" '
      function flush() {
        if (deb && keyring ~ /debian-archive-keyring/)
          for (i = 1; i <= ns; i++) print "deb-src [signed-by=" keyring "] " uri " " suites[i] " " comps >> out
        deb = 0; uri = ""; ns = 0; comps = ""; keyring = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^Types:/ { deb = ($0 ~ /[ \t]deb([ \t]|$)/) }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { ns = 0; for (i = 2; i <= NF; i++) suites[++ns] = $i }
      /^Components:/ { comps = ""; for (i = 2; i <= NF; i++) comps = comps (i > 2 ? " " : "") $i }
      /^Signed-By:/ { keyring = $2 }
      END { flush() }' "$f"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    grep -E '^deb[[:space:]]' /etc/apt/sources.list | grep -i debian | sed 's/^deb /deb-src /' >>"$list" || true
  fi
  if [[ ! -s "$list" ]]; then
    echo "debian-apt: no Debian archive found in the machine's apt sources" >&2
    return 1
  fi
  aptopts=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=$apt/parts"
           -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
           -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root" -qq)
  apt-get "${aptopts[@]}" update
}
