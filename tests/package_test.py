#!/usr/bin/env python3
"""The Debian package as a distribution would take it: packs the build with
CPack, then puts the .deb through lintian and the AppStream and desktop entry
validators, and reads its control fields and its program.

  package_test.py BUILD_DIR
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

BUILD = sys.argv[1]

# Until whoever packs it for others names themselves (QUILMORANT_MAINTAINER),
# the package says it comes from this placeholder, which lintian rightly calls
# a bogus address; nothing else may be reported.
PLACEHOLDER_MAINTAINER = "Quilmorant developers <quilmorant@localhost>"
PLACEHOLDER_TAGS = {"bogus-mail-host", "bogus-mail-host-in-debian-changelog"}


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, timeout=60)


def cache_value(name):
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    return ""


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        out = cls.scratch.name
        subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", out],
                       check=True, capture_output=True)
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        assert len(debs) == 1, os.listdir(out)
        cls.deb = os.path.join(out, debs[0])
        cls.root = os.path.join(out, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        control = run("dpkg-deb", "-f", cls.deb).stdout
        cls.control = dict(re.findall(r"^(\S+): (.*(?:\n .*)*)", control, re.M))

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def in_package(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def test_lintian_reports_nothing_but_an_unset_maintainer(self):
        # -I: the hardening tags are of the info level.
        report = run("lintian", "-I", "--no-cfg", self.deb)
        tags = re.findall(r"^([EWI]): quilmorant: (\S+)", report.stdout, re.M)
        allowed = PLACEHOLDER_TAGS if self.control["Maintainer"] == PLACEHOLDER_MAINTAINER else set()
        self.assertEqual([t for t in tags if t[1] not in allowed], [], report.stdout)
        self.assertNotEqual(report.returncode, 1, "lintian failed to look: " + report.stderr)

    def test_appstream_metadata_validates_and_launches_the_desktop_entry(self):
        folder = self.in_package("/usr/share/metainfo")
        files = os.listdir(folder)
        self.assertEqual(len(files), 1, files)
        path = os.path.join(folder, files[0])
        check = run("appstreamcli", "validate", "--no-net", "--pedantic", path)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIsNone(re.search(r"^[EWIP]: ", check.stdout, re.M), check.stdout)

        component = ElementTree.parse(path).getroot()
        self.assertEqual(files[0], component.findtext("id") + ".metainfo.xml")
        launchable = component.findtext("launchable")
        self.assertTrue(os.path.isfile(self.in_package("/usr/share/applications/" + launchable)), launchable)
        self.assertEqual(component.find("releases/release").get("version"), self.control["Version"])
        self.assertEqual((component.findtext("metadata_license"), component.findtext("project_license")),
                         ("CC0-1.0", "MIT"))

    def test_desktop_entry_validates_and_names_the_window_class(self):
        path = self.in_package("/usr/share/applications/quilmorant.desktop")
        check = run("desktop-file-validate", path)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        with open(path) as f:
            self.assertIn("StartupWMClass=quilmorant\n", f.read())

    def test_depends_names_the_package_of_every_library_the_program_links(self):
        program = self.in_package("/usr/bin/quilmorant")
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", run("readelf", "-dW", program).stdout)
        self.assertIn("libc.so.6", needed)
        depends = {entry.split()[0] for entry in self.control["Depends"].split(", ")}
        for library in needed:
            owners = run("dpkg", "-S", "*/" + library).stdout
            packages = {line.split(":")[0] for line in owners.splitlines()}
            self.assertTrue(packages & depends, "%s (from %s) is not in Depends: %s"
                            % (library, packages, self.control["Depends"]))
        # A 1-bit picture needs no toolkit, no OpenGL and no sound.
        for library in needed:
            for heavy in ("SDL", "libGL", "libEGL", "libpulse", "libasound"):
                self.assertNotIn(heavy, library)

    # lintian checks PIE, RELRO, bind-now and fortified calls; the stack
    # protector it has no tag for.
    def test_program_is_hardened_and_stripped(self):
        program = self.in_package("/usr/bin/quilmorant")
        symbols = run("readelf", "--dyn-syms", "-W", program).stdout
        headers = run("readelf", "-hlSdW", program).stdout
        for what, found in (("stack protector", "__stack_chk_fail" in symbols),
                            ("fortified calls", re.search(r"__\w+_chk\b", symbols.replace("__stack_chk_fail", ""))),
                            ("PIE", re.search(r"Type:\s+DYN", headers)),
                            ("RELRO", "GNU_RELRO" in headers),
                            ("bind now", re.search(r"\(FLAGS\)\s+BIND_NOW", headers)),
                            ("stripped", ".symtab" not in headers and ".debug_info" not in headers)):
            self.assertTrue(found, what)

    def test_description_has_a_summary_and_paragraphs(self):
        summary, *body = self.control["Description"].split("\n")
        self.assertLessEqual(len(summary), 80)
        self.assertFalse(summary.endswith("."))
        self.assertGreaterEqual(body.count(" ."), 1, "one paragraph only")
        self.assertTrue(all(len(line) <= 80 and line.startswith(" ") for line in body), body)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
