#!/usr/bin/env bash
# mkdeb.sh [BUILD]: builds the Debian package BUILD/tolvex_<version>_<arch>.deb
# (BUILD defaults to build/), as "make deb" does.
#
# The program is built afresh in BUILD/deb with Debian's hardening flags
# (dpkg-buildflags) and the package layout (TOLVEX_DEB_LAYOUT, see
# packaging/CMakeLists.txt), installed into a staging tree with DESTDIR,
# stripped as Debian strips, and packed with dpkg-deb together with the
# control files: control (dependencies from dpkg-shlibdeps), conffiles
# (/etc/tolvex.ini), md5sums and packaging/postinst. File times are set to the date of the latest
# entry of packaging/changelog, so the same sources give the same package.
#
# Needs cmake, g++, binutils and dpkg-dev. Environment: JOBS (parallel build
# jobs, default 2), CMAKE.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/build}")"
build="$out/deb"
stage="$build/debian/tolvex"   # where dpkg-shlibdeps expects it
cmake="${CMAKE:-cmake}"
jobs="${JOBS:-2}"
maintainer="Tolvex developers <maintainers@users.noreply.c-seed-65131ef2.example>"

for tool in dpkg-deb dpkg-buildflags dpkg-shlibdeps dpkg-parsechangelog strip gzip; do
    command -v "$tool" >/dev/null ||
        { echo "mkdeb.sh: $tool not found (Debian packages dpkg-dev, binutils)" >&2; exit 2; }
done

export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
"$cmake" -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTOLVEX_DEB_LAYOUT=ON -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
"$cmake" --build "$build" -j "$jobs" --target tolvex package_docs

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
logged="$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Version)"
if [[ "$version" != "$logged" ]]; then
    echo "mkdeb.sh: the project's version is $version, packaging/changelog's latest $logged:" \
         "add an entry for $version" >&2
    exit 1
fi
arch="$(dpkg --print-architecture)"
deb="$out/tolvex_${version}_${arch}.deb"

rm -rf "$stage"
DESTDIR="$stage" "$cmake" --install "$build" >/dev/null
exe="$stage/usr/lib/games/tolvex/tolvex"
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$exe"

# dpkg-shlibdeps works in a source tree: give it the least of one.
mkdir -p "$stage/DEBIAN"
printf 'Source: tolvex\n\nPackage: tolvex\nArchitecture: any\n' > "$build/debian/control"
depends="$(cd "$build" && dpkg-shlibdeps -O "debian/tolvex/usr/lib/games/tolvex/tolvex" |
           sed -n 's/^shlibs:Depends=//p')"

cat > "$stage/DEBIAN/control" <<EOF
Package: tolvex
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -s --apparent-size --block-size=1024 --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Suggests: xboard
Section: games
Priority: optional
Description: chess engine for xboard
 Tolvex plays chess through xboard or any other interface that speaks the
 xboard protocol (version 2 or 1). It plays games under conventional,
 incremental or fixed-time controls, ponders on the opponent's time,
 analyses positions, accepts suitable draw offers, resigns lost games and
 opens from a book of opening lines.
 .
 Its search is an iterative-deepening alpha-beta search on a 0x88 board
 with a transposition table, a null move, a check extension and a
 quiescence search. The package puts it in xboard's list of engines.
EOF
echo /etc/tolvex.ini > "$stage/DEBIAN/conffiles"
install -m 0755 "$root/packaging/postinst" "$stage/DEBIAN/postinst"
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) > "$stage/DEBIAN/md5sums"

chmod -R u=rwX,go=rX "$stage"
chmod 0755 "$exe"
epoch="$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Timestamp)"
find "$stage" -exec touch -h -d "@$epoch" {} +
rm -f "$out"/tolvex_*.deb
SOURCE_DATE_EPOCH="$epoch" dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
