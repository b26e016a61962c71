#!/usr/bin/env python3
"""The Windows program, its zip and its installer are the same bytes when
built again from a copy of the source in another folder, at another time.

Copies the source's files (those git knows of, committed or not, less what
it ignores) to a folder of another name and length, cross-builds the
package there with the file time the first build took (SOURCE_DATE_EPOCH,
else the last commit's), and compares each file with the first build's.

  windows_reproducible_test.py --source DIR --toolchain FILE --build-type TYPE --built EXE ZIP INSTALLER
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time


def source_files(source):
    out = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                         capture_output=True, check=True).stdout
    return [f for f in out.decode().split("\0") if f and os.path.isfile(os.path.join(source, f))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--toolchain", required=True)
    parser.add_argument("--build-type", required=True)
    parser.add_argument("--built", nargs=3, required=True)
    args = parser.parse_args()

    with open(os.path.join(os.path.dirname(args.built[1]), "windows-package", "SOURCE_DATE_EPOCH")) as f:
        epoch = f.read().strip()
    with tempfile.TemporaryDirectory(prefix="another-folder-") as scratch:
        copy = os.path.join(scratch, "quilmorant-source-elsewhere")
        for name in source_files(args.source):
            os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
            shutil.copy2(os.path.join(args.source, name), os.path.join(copy, name))
        build = os.path.join(scratch, "build-two")
        env = dict(os.environ, SOURCE_DATE_EPOCH=epoch)
        start = time.monotonic()
        toolchain = os.path.join(copy, os.path.relpath(args.toolchain, args.source))
        subprocess.run(["cmake", "-S", copy, "-B", build, "-DCMAKE_TOOLCHAIN_FILE=" + toolchain,
                        "-DCMAKE_BUILD_TYPE=" + args.build_type, "-DQUILMORANT_TESTS=OFF"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "-j2", "--target", "windows_package"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        print("built again in %s in %.0f s" % (build, time.monotonic() - start))
        differ = []
        for first in args.built:
            second = os.path.join(build, os.path.basename(first))
            with open(first, "rb") as a, open(second, "rb") as b:
                one, two = a.read(), b.read()
            print("%-40s %8d bytes  sha256 %s" % (os.path.basename(first), len(one),
                                                 hashlib.sha256(one).hexdigest()[:16]))
            if one != two:
                differ.append("%s (%d and %d bytes)" % (os.path.basename(first), len(one), len(two)))
        if differ:
            print("FAILED: built twice, these differ: %s" % ", ".join(differ))
            return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
