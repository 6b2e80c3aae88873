#!/usr/bin/env bash
# Makes a release of the commit checked out: builds it afresh, signs the program, its
# uninstaller and Setup, verifies every signature, and leaves in build/release/
#   quorvane-setup-<version>.exe   Setup, signed
#   SHA256SUMS                     its SHA-256 (sha256sum -c SHA256SUMS)
#   SHA256SUMS.unsigned            the unsigned program, uninstaller and Setup of the same
#                                  build, as any build of the commit makes them (README:
#                                  "Releasing")
#   signing-certificate.pem        the certificates that signed it
#   winget/manifests/...           the winget manifests for that Setup
#   TEST-SIGNED.txt                only when signed with a throw-away test certificate
#
#   scripts/release.sh [--allow-dirty] [--out DIR] [--work DIR]
#   scripts/release.sh --verify [DIR]      checks a release folder again (default build/release)
#
# The certificate comes from the environment: QV_SIGN_PFX (a PKCS#12 file) and
# QV_SIGN_PASSWORD (its password), optionally QV_TIMESTAMP_URL (an RFC 3161 time stamp
# server), QV_SIGN_CAFILE (the roots to verify the chain against; default the system's
# and the file's own certificates) and QV_TIMESTAMP_CAFILE (those of the time stamp server's,
# default the system's). Without QV_SIGN_PFX a self-signed test certificate is made
# and thrown away: the result is test-signed and says so. QV_RELEASE_URL is where the
# release's files will be downloaded from (the winget manifests name it).
# It refuses a tree with changes or untracked files unless --allow-dirty (the release is then
# built from the files as they are, with the commit's revision and time).
# The build is in --work (default build/release-work): a copy of the tree in another folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/release
work=$root/build/release-work
allow_dirty=0
verify_only=0
while [ $# -gt 0 ]; do
  case $1 in
    --allow-dirty) allow_dirty=1 ;;
    --out) out=$2; shift ;;
    --work) work=$2; shift ;;
    --verify) verify_only=1; [ $# -gt 1 ] && { out=$2; shift; } ;;
    *) echo "usage: release.sh [--allow-dirty] [--out DIR] [--work DIR] | --verify [DIR]" >&2; exit 2 ;;
  esac
  shift
done
out=$(realpath -m "$out")
work=$(realpath -m "$work")
python=/usr/bin/python3  # Debian's, with python3-jsonschema and python3-yaml

say() { echo "release: $*" >&2; }
die() { say "FAILED: $*"; exit 1; }
warn_test_signed() {
  cat >&2 <<'EOF'

  ######################################################################
  #  TEST-SIGNED. This release is signed with a throw-away self-signed  #
  #  certificate made for this run: Windows trusts it no more than an   #
  #  unsigned file. Do not publish it. Set QV_SIGN_PFX and              #
  #  QV_SIGN_PASSWORD to sign with a real code-signing certificate.     #
  ######################################################################

EOF
}

"$root/scripts/setup.sh" >&2

tmp=$(mktemp -d)
chmod 700 "$tmp"
trap 'rm -rf "$tmp"' EXIT

# verify_image FILE CAFILE LEAF-HASH: the file's signature is valid, chains to CAFILE and was
# made with the certificate whose SHA-256 is LEAF-HASH.
verify_image() {
  local options=(-CAfile "$2" -require-leaf-hash "sha256:$3")
  [ -n "${QV_TIMESTAMP_CAFILE:-}" ] && options+=(-TSA-CAfile "$QV_TIMESTAMP_CAFILE")
  if ! osslsigncode verify "${options[@]}" -in "$1" >"$tmp/verify.log" 2>&1; then
    cat "$tmp/verify.log" >&2
    die "the signature of $1 does not verify"
  fi
  if [ -n "${QV_TIMESTAMP_URL:-}" ] && grep -q "Timestamp is not available" "$tmp/verify.log"; then
    die "$1 has no time stamp although QV_TIMESTAMP_URL was given"
  fi
  say "signature verified: $1"
}

# The trust for verifying: the certificates of the signer's file, then the roots.
trust_file() {
  local trust=$tmp/trust.pem
  cat "$1" >"$trust"
  if [ -n "${QV_SIGN_CAFILE:-}" ]; then
    cat "$QV_SIGN_CAFILE" >>"$trust"
  elif [ -f /etc/ssl/certs/ca-certificates.crt ]; then
    cat /etc/ssl/certs/ca-certificates.crt >>"$trust"
  fi
  echo "$trust"
}

leaf_hash() { openssl x509 -in "$1" -outform DER | sha256sum | cut -d' ' -f1; }

# verify_release DIR: everything a release folder holds is as it must be.
verify_release() {
  local dir=$1 setup
  [ -f "$dir/SHA256SUMS" ] && [ -f "$dir/signing-certificate.pem" ] || die "$dir holds no release"
  setup=$(sed -n 's/^[0-9a-f]\{64\}  \(quorvane-setup-.*\.exe\)$/\1/p' "$dir/SHA256SUMS")
  [ -n "$setup" ] && [ -f "$dir/$setup" ] || die "$dir/SHA256SUMS names no Setup of $dir"
  (cd "$dir" && sha256sum --quiet -c SHA256SUMS) || die "$dir/$setup is not the file SHA256SUMS describes"
  local trust leaf
  trust=$(trust_file "$dir/signing-certificate.pem")
  leaf=$(leaf_hash "$dir/signing-certificate.pem")
  verify_image "$dir/$setup" "$trust" "$leaf"
  # What Setup packs is signed too: the program, and the uninstaller it will write.
  rm -rf "$tmp/packed"
  7z x -o"$tmp/packed" "$dir/$setup" quorvane.exe.new uninstall.exe.new >/dev/null || die "cannot unpack $setup"
  verify_image "$tmp/packed/quorvane.exe.new" "$trust" "$leaf"
  verify_image "$tmp/packed/uninstall.exe.new" "$trust" "$leaf"
  local version manifests
  version=${setup#quorvane-setup-}
  version=${version%.exe}
  manifests=$(find "$dir/winget/manifests" -mindepth 4 -maxdepth 4 -type d -name "$version" | head -n 1)
  [ -n "$manifests" ] || die "$dir has no winget manifests of $version"
  "$python" "$root/installer/winget/winget.py" check --setup "$dir/$setup" --version "$version" "$manifests" ||
    die "the winget manifests of $dir are refused"
  say "winget manifests checked: $manifests"
}

if [ $verify_only = 1 ]; then
  verify_release "$out"
  [ -f "$out/TEST-SIGNED.txt" ] && warn_test_signed
  say "$out verified"
  exit 0
fi

# --- the tree -------------------------------------------------------------------------------
cd "$root"
commit=$(git rev-parse --verify HEAD) || die "not a git checkout"
dirty=$(git status --porcelain --untracked-files=normal)
if [ -n "$dirty" ]; then
  if [ $allow_dirty = 0 ]; then
    echo "$dirty" >&2
    die "the tree has changes or untracked files: commit them (or give --allow-dirty)"
  fi
  say "WARNING: the tree has changes; the release holds them, under the revision of $commit"
fi

# --- the certificate ------------------------------------------------------------------------
test_signed=0
if [ -z "${QV_SIGN_PFX:-}" ]; then
  test_signed=1
  warn_test_signed
  # A random password, in the environment of this script's children only.
  QV_SIGN_PASSWORD=$(openssl rand -hex 24)
  export QV_SIGN_PASSWORD
  openssl req -x509 -newkey rsa:3072 -sha256 -days 30 -nodes \
    -subj "/CN=Quorvane TEST signing, not trusted" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$tmp/test-key.pem" -out "$tmp/test-certificate.pem" 2>/dev/null ||
    die "cannot make a test certificate"
  openssl pkcs12 -export -inkey "$tmp/test-key.pem" -in "$tmp/test-certificate.pem" \
    -out "$tmp/test.pfx" -passout env:QV_SIGN_PASSWORD || die "cannot make a test certificate"
  rm -f "$tmp/test-key.pem"
  export QV_SIGN_PFX=$tmp/test.pfx
fi
[ -f "$QV_SIGN_PFX" ] || die "QV_SIGN_PFX names no file: $QV_SIGN_PFX"
export QV_SIGN_PASSWORD=${QV_SIGN_PASSWORD:-}
# The certificates of the file, signer first; the password goes by the environment only.
# Files written with older tools need OpenSSL's legacy algorithms.
pkcs12() {
  openssl pkcs12 -in "$QV_SIGN_PFX" -passin env:QV_SIGN_PASSWORD "$@" 2>/dev/null ||
    openssl pkcs12 -legacy -in "$QV_SIGN_PFX" -passin env:QV_SIGN_PASSWORD "$@" 2>/dev/null
}
pkcs12 -nokeys -clcerts -out "$tmp/signer.pem" ||
  die "cannot open $QV_SIGN_PFX: a wrong password (QV_SIGN_PASSWORD), or not a PKCS#12 file"
pkcs12 -nokeys -cacerts -out "$tmp/chain.pem" || die "cannot read the certificates of $QV_SIGN_PFX"
grep -q "BEGIN CERTIFICATE" "$tmp/signer.pem" || die "$QV_SIGN_PFX holds no certificate of its key"
[ "$(pkcs12 -nocerts -nodes | grep -c "PRIVATE KEY-----")" -gt 0 ] || die "$QV_SIGN_PFX holds no private key"
cat "$tmp/signer.pem" "$tmp/chain.pem" >"$tmp/certificates.pem"
openssl x509 -in "$tmp/signer.pem" -noout -subject -enddate | sed 's/^/release: signing as /' >&2

# --- the build ------------------------------------------------------------------------------
# A copy of the tree in a folder of its own, with the commit's history for its revision and
# time: no file of an earlier build, and no path of this checkout, reaches the release.
say "building $commit in $work"
rm -rf "$work"
mkdir -p "$work"
git clone -q --shared --no-checkout "$root" "$work/src"
git -C "$work/src" update-ref --no-deref HEAD "$commit"
git -C "$work/src" read-tree HEAD
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
  [ -e "$file" ] && printf '%s\0' "$file"
done | tar --null -T - -cf - | tar -xf - -C "$work/src"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$work/src" -B "$work/build" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/mingw-w64-x86_64.cmake" \
  -DQV_SIGN_COMMAND="$work/src/scripts/sign-file.sh" -DQV_BUILD_BENCH=OFF >"$work/configure.log" ||
  { cat "$work/configure.log" >&2; die "cmake could not configure the build"; }
cmake --build "$work/build" --target quorvane_setup quorvane_setup_signed -j "$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; die "the build failed (or a signing in it): $work/build.log"; }

build=$work/build
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || die "no version in $build/CMakeCache.txt"
setup=quorvane-setup-$version.exe
epoch=$(cat "$build/generated/source_date_epoch.txt")

# --- the signatures -------------------------------------------------------------------------
trust=$(trust_file "$tmp/certificates.pem")
leaf=$(leaf_hash "$tmp/signer.pem")
for file in signed/quorvane.exe "signed/setup-$version/uninstall.exe" "signed/$setup"; do
  verify_image "$build/$file" "$trust" "$leaf"
done
# Signing added the signatures and changed nothing else.
for pair in "quorvane.exe signed/quorvane.exe" "setup-$version/uninstall.exe signed/setup-$version/uninstall.exe"; do
  set -- $pair
  "$python" "$root/scripts/images.py" same-but-signature "$build/$1" "$build/$2" ||
    die "$2 is more than $1 with a signature"
done

# --- the release folder ---------------------------------------------------------------------
rm -rf "$out"
mkdir -p "$out"
cp "$build/signed/$setup" "$out/$setup"
cp "$tmp/certificates.pem" "$out/signing-certificate.pem"
(cd "$out" && sha256sum "$setup" >SHA256SUMS)
(cd "$build" && sha256sum quorvane.exe "setup-$version/uninstall.exe" "$setup") >"$out/SHA256SUMS.unsigned"
release_url=${QV_RELEASE_URL:-https://downloads.velmarc.example/quorvane/$version}
"$python" "$root/installer/winget/winget.py" make --setup "$out/$setup" --version "$version" \
  --url "${release_url%/}/$setup" --release-date "$(date -u -d "@$epoch" +%F)" --out "$out/winget" >/dev/null ||
  die "cannot write the winget manifests"
if [ $test_signed = 1 ]; then
  cat >"$out/TEST-SIGNED.txt" <<EOF
This release of Quorvane $version ($commit) is signed with a throw-away self-signed
certificate (signing-certificate.pem). Windows does not trust it. Not for publishing.
EOF
fi
verify_release "$out"

say "release of Quorvane $version ($commit), time stamp $(date -u -d "@$epoch" '+%F %T') UTC, in $out:"
(cd "$out" && find . -type f | sort | while read -r file; do
  printf '  %-72s %9d  %s\n' "${file#./}" "$(stat -c %s "$file")" "$(sha256sum "$file" | cut -d' ' -f1)"
done) >&2
[ $test_signed = 1 ] && warn_test_signed
exit 0
