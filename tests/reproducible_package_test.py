#!/usr/bin/env python3
"""The Debian package is reproducible: tools/build-deb.sh run in two copies of
the source, in two folders of different names and depths, one after the
other, with different umasks, time zones and locales, must give the same
bytes. The copies are git clones of the source with its uncommitted changes
laid over them (plain copies when the source is not a git work tree), so the
package's time comes from the same place as in a user's clone.

  reproducible_package_test.py SOURCE_DIR

On a difference it names the members and files that differ (and shows
diffoscope's report when diffoscope is installed).
"""

import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.realpath(sys.argv[1])


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def git_work_tree(folder):
    try:
        top = run(["git", "-C", folder, "rev-parse", "--show-toplevel"]).strip()
    except (OSError, subprocess.CalledProcessError):
        return False
    return os.path.realpath(top) == folder


def copy_source(destination):
    """A clone of SOURCE as it stands in its folder, uncommitted changes
    and new files included; build folders and ignored files left out."""
    if not git_work_tree(SOURCE):
        def build_folders(folder, names):
            return [n for n in names if folder == SOURCE and n.startswith("build")
                    and os.path.isdir(os.path.join(folder, n))]

        shutil.copytree(SOURCE, destination, symlinks=True, ignore=build_folders)
        return
    run(["git", "clone", "--quiet", "--no-hardlinks", SOURCE, destination])
    listed = run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others", "--exclude-standard"])
    deleted = set(run(["git", "-C", SOURCE, "ls-files", "-z", "--deleted"]).split("\0"))
    for name in filter(None, listed.split("\0")):
        target = os.path.join(destination, name)
        if name in deleted:
            if os.path.lexists(target):
                os.remove(target)
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if os.path.lexists(target):
            os.remove(target)
        shutil.copy2(os.path.join(SOURCE, name), target, follow_symlinks=False)


def build_package(source, umask, zone, locale):
    """tools/build-deb.sh in `source`; the path of the .deb it made."""
    env = {k: v for k, v in os.environ.items() if k not in ("SOURCE_DATE_EPOCH", "LC_ALL", "LANG", "LANGUAGE")}
    env.update(TZ=zone, LANG=locale)
    done = subprocess.run(["tools/build-deb.sh"], cwd=source, env=env, capture_output=True, text=True,
                          preexec_fn=lambda: os.umask(umask))
    if done.returncode != 0:
        sys.exit("tools/build-deb.sh failed in %s:\n%s%s" % (source, done.stdout[-3000:], done.stderr[-3000:]))
    debs = [f for f in os.listdir(os.path.join(source, "build-deb")) if f.endswith(".deb")]
    assert len(debs) == 1, debs
    return os.path.join(source, "build-deb", debs[0])


def describe_difference(first, second, scratch):
    """What differs between the two packages, for a human to follow."""
    lines = []
    members = [run(["ar", "tv", deb]) for deb in (first, second)]
    if members[0] != members[1]:
        lines.append("ar members:\n%s\n---\n%s" % tuple(members))
    for what, option in (("control fields", "-f"), ("file list", "-c")):
        outputs = [run(["dpkg-deb", option, deb]) for deb in (first, second)]
        if outputs[0] != outputs[1]:
            lines.append("%s:\n%s\n---\n%s" % (what, outputs[0], outputs[1]))
    roots = []
    for n, deb in enumerate((first, second)):
        root = os.path.join(scratch, "unpacked%d" % n)
        run(["dpkg-deb", "-R", deb, root])
        roots.append(root)
    for folder, _, files in os.walk(roots[0]):
        for name in files:
            mine = os.path.join(folder, name)
            theirs = os.path.join(roots[1], os.path.relpath(mine, roots[0]))
            if not os.path.exists(theirs) or not filecmp.cmp(mine, theirs, shallow=False):
                lines.append("differs: /" + os.path.relpath(mine, roots[0]))
    if shutil.which("diffoscope"):
        report = subprocess.run(["diffoscope", "--text", "-", first, second], capture_output=True, text=True)
        lines.append(report.stdout[:20000])
    return "\n".join(lines)


def package_time(deb):
    """The time of every file in the package, one number, from the listing."""
    listing = run(["dpkg-deb", "-c", deb], env=dict(os.environ, TZ="UTC"))
    return set(re.findall(r"\s(\d{4}-\d\d-\d\d \d\d:\d\d)\s", listing))


def main():
    with tempfile.TemporaryDirectory() as scratch:
        first_source = os.path.join(scratch, "a")
        second_source = os.path.join(scratch, "a much longer folder name", "and one more", "b")
        for folder in (first_source, second_source):
            copy_source(folder)
        first = build_package(first_source, 0o022, "UTC", "C.UTF-8")
        second = build_package(second_source, 0o002, "Pacific/Kiritimati", "C")

        with open(first, "rb") as f, open(second, "rb") as g:
            same = f.read() == g.read()
        if not same:
            sys.exit("The two builds differ:\n" + describe_difference(first, second, scratch))

        times = package_time(first)
        if len(times) != 1:
            sys.exit("The package's files bear more than one time: %s" % sorted(times))
        root = os.path.join(scratch, "root")
        run(["dpkg-deb", "-x", first, root])
        notes = run(["readelf", "-n", os.path.join(root, "usr/bin/quilmorant")])
        if "Build ID" not in notes:
            sys.exit("The program has no build ID:\n" + notes)
        for folder, _, files in os.walk(root):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
                if scratch.encode() in data:
                    sys.exit("%s holds a build path (%s...)" % (os.path.join(folder, name), scratch))
        print("Two builds, %s and %s: the same %d bytes; every file dated %s (UTC); %s"
              % (first_source, second_source, os.path.getsize(first), times.pop(),
                 re.search(r"Build ID: \w+", notes).group(0)))


if __name__ == "__main__":
    main()
