#!/usr/bin/python3
"""The check of the winget manifests: those made for a Setup pass it, and each fault of the
table below, put into them, is refused with a word on what is wrong."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WINGET = os.path.normpath(os.path.join(HERE, "..", "..", "winget", "winget.py"))
# Not the build's version: nothing in the manifests may come from anywhere but the arguments.
VERSION = "2.3.4.5"
URL = "https://releases.example/quorvane/2.3.4.5/quorvane-setup-2.3.4.5.exe"


def run(*args):
    return subprocess.run(["/usr/bin/python3", WINGET, *args], capture_output=True, text=True)


# (what is wrong, manifest, pattern, replacement, what the check must say). The replacement
# is made once, at the first match; the manifests are version, locale and installer.
FAULTS = [
    ("a hash of another file", "installer", r'InstallerSha256: "[0-9A-F]{64}"',
     'InstallerSha256: "{other_hash}"', "is not"),
    ("a hash one digit short", "installer", r'(InstallerSha256: "[0-9A-F]{63})[0-9A-F]"', r'\1"',
     "does not match"),
    ("no PackageVersion", "version", r'PackageVersion: .*\n', "", "'PackageVersion' is a required property"),
    ("no License", "locale", r'License: .*\n', "", "'License' is a required property"),
    ("an installer without its Architecture", "installer", r'- Architecture: "x64"\n    ', "- ",
     "'Architecture' is a required property"),
    ("an installer without its InstallerUrl", "installer", r'InstallerUrl: .*\n    ', "",
     "'InstallerUrl' is a required property"),
    ("an installer type winget does not know", "installer", r'InstallerType: "nullsoft"', 'InstallerType: "nsis"',
     "is not one of"),
    ("a scope winget does not know", "installer", r'Scope: "user"', 'Scope: "everyone"', "is not one of"),
    ("an upgrade behaviour winget does not know", "installer", r'UpgradeBehavior: "install"',
     'UpgradeBehavior: "upgrade"', "is not one of"),
    ("another manifest version", "version", r'ManifestVersion: "1.10.0"', 'ManifestVersion: "1.9.0"',
     "was expected"),
    ("an unquoted version that YAML reads as a number", "version", r'PackageVersion: "2.3.4.5"',
     "PackageVersion: 2.3", "is not quoted"),
    ("an unquoted hash", "installer", r'InstallerSha256: "([0-9A-F]{64})"', r"InstallerSha256: \1",
     "is not quoted"),
    ("an installer URL that is not http(s)", "installer", r'InstallerUrl: "https://', 'InstallerUrl: "ftp://',
     "does not match"),
    ("a release date that is no date", "installer", r'ReleaseDate: "[0-9-]+"', 'ReleaseDate: "2027-13-45"',
     "is not a 'date'"),
    ("a key winget does not know", "installer", r'UpgradeBehavior:', 'UpgradeBehaviour: "install"\nUpgradeBehavior:',
     "Additional properties"),
    ("another package in one of the files", "locale", r'PackageIdentifier: "Velmarc.Quorvane"',
     'PackageIdentifier: "Velmarc.Quorvane2"', "is not the version manifest's"),
    ("a DisplayVersion that is not Setup's", "installer", r'DisplayVersion: "2.3.4.5"', 'DisplayVersion: "2.3.4"',
     "AppsAndFeaturesEntries"),
    ("a publisher that is not the uninstall entry's", "installer", r'    Publisher: "Velmarc"',
     '    Publisher: "Velmarc Ltd"', "AppsAndFeaturesEntries"),
    ("the per-user installer with the all-users switch", "installer", r'Custom: "/CURRENTUSER"',
     'Custom: "/ALLUSERS"', "does not pass /CURRENTUSER"),
    ("no all-users installer", "installer", r'  - Architecture: "x64"\n    Scope: "machine"(\n    .*)*\n', "",
     "no machine installer"),
]


class WingetManifests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="qv-winget-")
        cls.setup = os.path.join(cls.tmp, "quorvane-setup-2.3.4.5.exe")
        with open(cls.setup, "wb") as f:
            f.write(os.urandom(4096))
        other = os.path.join(cls.tmp, "other.exe")
        with open(other, "wb") as f:
            f.write(os.urandom(4096))
        made = run("make", "--setup", cls.setup, "--version", VERSION, "--url", URL, "--release-date", "2027-01-02",
                   "--out", os.path.join(cls.tmp, "made"))
        assert made.returncode == 0, made.stderr
        cls.made = made.stdout.strip()
        import hashlib
        with open(other, "rb") as f:
            cls.other_hash = hashlib.sha256(f.read()).hexdigest().upper()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def copy(self, label):
        """A copy of the made manifests, laid out as winget-pkgs lays them out."""
        folder = os.path.join(self.tmp, label, "manifests", "v", "Velmarc", "Quorvane", VERSION)
        shutil.copytree(self.made, folder)
        return folder

    def check(self, folder, *options):
        return run("check", "--setup", self.setup, "--version", VERSION, *options, folder)

    def test_the_made_manifests_pass(self):
        result = self.check(self.copy("good"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_manifests_of_another_version_are_refused(self):
        result = run("check", "--setup", self.setup, "--version", "2.3.4.6", self.copy("other-version"))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("is not this build's", result.stderr)

    def test_each_fault_is_refused(self):
        names = {"version": "Velmarc.Quorvane.yaml", "locale": "Velmarc.Quorvane.locale.en-US.yaml",
                 "installer": "Velmarc.Quorvane.installer.yaml"}
        for number, (fault, manifest, pattern, replacement, message) in enumerate(FAULTS):
            with self.subTest(fault=fault):
                folder = self.copy(f"fault-{number}")
                path = os.path.join(folder, names[manifest])
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                changed = re.sub(pattern, replacement.replace("{other_hash}", self.other_hash), text, count=1)
                self.assertNotEqual(changed, text, "the fault was not put in")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(changed)
                result = self.check(folder)
                self.assertNotEqual(result.returncode, 0, "refused nothing")
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
