#!/usr/bin/python3
"""The page's folder is the same, byte for byte, when built from a copy of
the sources in another folder: nothing of where it was built gets in.

  page_reproducible_test.py SOURCE_DIR SITE_DIR BUILD_TYPE
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile


def copy_sources(source, to):
    """The files git tracks where the sources are a checkout, else all but
    the build folders."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z"], capture_output=True)
    if listed.returncode == 0 and listed.stdout:
        for name in listed.stdout.decode().split("\0"):
            if name and os.path.isfile(os.path.join(source, name)):
                os.makedirs(os.path.join(to, os.path.dirname(name)), exist_ok=True)
                shutil.copy2(os.path.join(source, name), os.path.join(to, name))
    else:
        shutil.copytree(source, to, ignore=shutil.ignore_patterns("build*", ".git"))


def main():
    source, site, build_type = sys.argv[1:4]
    scratch = tempfile.mkdtemp(prefix="quilmorant-elsewhere-")
    try:
        copy = os.path.join(scratch, "another-name-for-the-sources")
        copy_sources(source, copy)
        build = os.path.join(copy, "out-of-the-way")
        subprocess.run(["emcmake", "cmake", "-S", copy, "-B", build, "-DQUILMORANT_WEB=ON", "-DQUILMORANT_TESTS=OFF",
                        "-DCMAKE_BUILD_TYPE=" + build_type], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "-j2"], check=True, stdout=subprocess.DEVNULL)
        other = os.path.join(build, "site")
        names, theirs = sorted(os.listdir(site)), sorted(os.listdir(other))
        if names != theirs:
            print("FAILED: the folders hold different files: %s and %s" % (names, theirs))
            return 1
        _, differ, errors = filecmp.cmpfiles(site, other, names, shallow=False)
        if differ or errors:
            print("FAILED: built in %s, these differ: %s" % (build, differ + errors))
            return 1
        print("the same %d files, byte for byte, built in %s" % (len(names), build))
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
