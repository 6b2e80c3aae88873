#!/usr/bin/python3
"""scripts/release.sh and what it makes, tested against the Windows build it runs beside.

  release_test.py Made          runs the release with a test certificate, two days earlier by
                                the clock (faketime), into BUILD/release-test (a fixture of the
                                others but Refusals)
  release_test.py Signatures    every signature verifies; one altered byte fails it
  release_test.py Reproducible  the release's unsigned files are the Windows build's; another
                                SOURCE_DATE_EPOCH changes only its time stamps
  release_test.py Refusals      what the release refuses, before it builds anything

QV_BUILD_DIR names the Windows build (build/win64).
"""
import datetime
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import images  # noqa: E402

BUILD = os.path.realpath(os.environ.get("QV_BUILD_DIR", os.path.join(ROOT, "build", "win64")))
RELEASE = os.path.join(BUILD, "release-test")
OUT = os.path.join(RELEASE, "out")
WORK = os.path.join(RELEASE, "work")
WORK_BUILD = os.path.join(WORK, "build")
LOG = os.path.join(RELEASE, "release.log")
RELEASE_SH = os.path.join(ROOT, "scripts", "release.sh")


def project_version():
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as f:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", f.read(), re.M).group(1)


VERSION = project_version()
SETUP = f"quorvane-setup-{VERSION}.exe"
UNINSTALLER = f"setup-{VERSION}/uninstall.exe"
# The unsigned files that every build of a commit makes the same, by their place in a build.
UNSIGNED = ["quorvane.exe", UNINSTALLER, SETUP]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def clean_environment(**extra):
    """This environment without a certificate of the user's."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("QV_SIGN_PFX", "QV_SIGN_PASSWORD", "QV_TIMESTAMP_URL", "QV_SIGN_CAFILE", "QV_RELEASE_URL")}
    env.update(extra)
    return env


def unpack(setup, into):
    subprocess.run(["7z", "x", "-y", f"-o{into}", setup], check=True, stdout=subprocess.DEVNULL)
    return into


def stored_times(setup):
    """The modification time that Setup stores for each file it packs (7z's listing)."""
    listing = subprocess.run(["7z", "l", "-slt", setup], check=True, capture_output=True, text=True,
                             env=dict(os.environ, TZ="UTC")).stdout
    times = {}
    for block in listing.split("\n\n"):
        path = re.search(r"^Path = (.+)$", block, re.M)
        modified = re.search(r"^Modified = (.*)$", block, re.M)
        if path and modified and not path.group(1).startswith("/"):
            times[path.group(1)] = modified.group(1).strip()
    return times


def as_epoch(text):
    return int(datetime.datetime.strptime(text[:19], "%Y-%m-%d %H:%M:%S")
               .replace(tzinfo=datetime.timezone.utc).timestamp())


class Made(unittest.TestCase):
    def test_the_release_is_made_test_signed_from_a_copy_of_the_tree_two_days_earlier(self):
        shutil.rmtree(RELEASE, ignore_errors=True)
        os.makedirs(RELEASE)
        # Another clock for the whole release (the files keep their real times: faketime would
        # shift them as well). The Windows build ran at the real time, from the tree itself.
        command = ["faketime", "-f", "-2d", RELEASE_SH, "--allow-dirty", "--out", OUT, "--work", WORK]
        with open(LOG, "w") as log:
            result = subprocess.run(command, env=clean_environment(NO_FAKE_STAT="1"), stdout=log,
                                    stderr=subprocess.STDOUT)
        with open(LOG) as f:
            text = f.read()
        self.assertEqual(result.returncode, 0, text[-4000:])
        self.assertIn("TEST-SIGNED", text)
        self.assertTrue(os.path.isfile(os.path.join(OUT, "TEST-SIGNED.txt")))
        self.assertTrue(os.path.isfile(os.path.join(OUT, SETUP)))
        self.assertEqual(subprocess.run(["sha256sum", "--quiet", "-c", "SHA256SUMS"], cwd=OUT).returncode, 0)


class Signatures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="qv-signatures-")
        cls.certificate = os.path.join(OUT, "signing-certificate.pem")
        der = subprocess.run(["openssl", "x509", "-in", cls.certificate, "-outform", "DER"], check=True,
                             capture_output=True).stdout
        cls.leaf = hashlib.sha256(der).hexdigest()
        cls.packed = unpack(os.path.join(OUT, SETUP), os.path.join(cls.tmp, "packed"))
        cls.signed = {
            "Setup": os.path.join(OUT, SETUP),
            "the program": os.path.join(WORK_BUILD, "signed", "quorvane.exe"),
            "the uninstaller": os.path.join(WORK_BUILD, "signed", UNINSTALLER),
            "the program Setup packs": os.path.join(cls.packed, "quorvane.exe.new"),
            "the uninstaller Setup packs": os.path.join(cls.packed, "uninstall.exe.new"),
        }

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def verify(self, path):
        return subprocess.run(["osslsigncode", "verify", "-CAfile", self.certificate,
                               "-require-leaf-hash", f"sha256:{self.leaf}", "-in", path],
                              capture_output=True, text=True)

    def test_every_signature_verifies_and_signing_changed_nothing_else(self):
        for name, path in self.signed.items():
            with self.subTest(name):
                result = self.verify(path)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(read(self.signed["the program Setup packs"]), read(self.signed["the program"]))
        self.assertEqual(read(self.signed["the uninstaller Setup packs"]), read(self.signed["the uninstaller"]))
        for unsigned, signed in (("quorvane.exe", "the program"), (UNINSTALLER, "the uninstaller")):
            with self.subTest(signed):
                problems = images.signature_problems(images.Image.read(os.path.join(WORK_BUILD, unsigned)),
                                                     images.Image.read(self.signed[signed]))
                self.assertEqual(problems, [])

    def test_one_byte_altered_after_signing_fails_verification(self):
        for name in ("Setup", "the program", "the uninstaller"):
            data = read(self.signed[name])
            image = images.Image(data)
            for where, offset in (("in what the signature covers", len(data) // 3),
                                  ("in the signature", image.signature_offset + image.signature_size // 2)):
                with self.subTest(f"{name}, {where}"):
                    altered = bytearray(data)
                    altered[offset] ^= 0x01
                    path = os.path.join(self.tmp, "altered.exe")
                    with open(path, "wb") as f:
                        f.write(altered)
                    self.assertNotEqual(self.verify(path).returncode, 0)

    def test_the_release_script_verifies_a_release_and_refuses_an_altered_one(self):
        good = subprocess.run([RELEASE_SH, "--verify", OUT], capture_output=True, text=True, env=clean_environment())
        self.assertEqual(good.returncode, 0, good.stderr[-3000:])
        # (how, whether SHA256SUMS is made to match the altered Setup, what the script says)
        for how, rehash, message in (("checksum and signature", False, "is not the file SHA256SUMS describes"),
                                     ("signature", True, "does not verify")):
            with self.subTest(how):
                copy = os.path.join(self.tmp, "release-" + how.replace(" ", "-"))
                shutil.copytree(OUT, copy)
                setup = os.path.join(copy, SETUP)
                altered = bytearray(read(setup))
                altered[len(altered) // 2] ^= 0x01
                with open(setup, "wb") as f:
                    f.write(altered)
                if rehash:
                    with open(os.path.join(copy, "SHA256SUMS"), "w") as f:
                        f.write(f"{sha256(setup)}  {SETUP}\n")
                result = subprocess.run([RELEASE_SH, "--verify", copy], capture_output=True, text=True,
                                        env=clean_environment())
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)


class Reproducible(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="qv-reproducible-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def test_a_build_elsewhere_at_another_time_gives_the_same_unsigned_files(self):
        self.assertNotEqual(os.path.realpath(os.path.join(WORK, "src")), os.path.realpath(ROOT))
        with open(os.path.join(OUT, "SHA256SUMS.unsigned")) as f:
            published = {name: digest for digest, name in (line.split() for line in f)}
        for name in UNSIGNED:
            with self.subTest(name):
                self.assertEqual(sha256(os.path.join(WORK_BUILD, name)), sha256(os.path.join(BUILD, name)))
                self.assertEqual(published.get(name), sha256(os.path.join(BUILD, name)))

    def test_no_folder_of_either_build_is_in_any_file(self):
        # A folder's name with its separator after it; one of a few letters ("/src/") could be
        # in any file by chance, the long ones of the release's build cannot.
        folders = {folder + "/" for folder in (ROOT, BUILD, os.path.join(WORK, "src"), WORK_BUILD)}
        needles = [text.encode(encoding) for folder in folders if len(folder) >= 10
                   for text in (folder, folder.replace("/", "\\")) for encoding in ("utf-8", "utf-16-le")]
        self.assertGreaterEqual(len(needles), 8)
        files = [os.path.join(build, name) for build in (BUILD, WORK_BUILD) for name in UNSIGNED]
        packed = unpack(os.path.join(BUILD, SETUP), os.path.join(self.tmp, "packed"))
        files += [os.path.join(folder, name) for folder, _, names in os.walk(packed) for name in names]
        for path in files:
            data = read(path)
            with self.subTest(os.path.relpath(path, self.tmp if path.startswith(self.tmp) else BUILD)):
                self.assertEqual([needle for needle in needles if needle in data], [])

    def test_another_source_date_epoch_changes_only_the_time_stamps(self):
        epoch_file = os.path.join(WORK_BUILD, "generated", "source_date_epoch.txt")
        with open(epoch_file) as f:
            epoch = int(f.read())
        before = os.path.join(self.tmp, "before")
        for name in UNSIGNED:
            os.makedirs(os.path.dirname(os.path.join(before, name)), exist_ok=True)
            shutil.copyfile(os.path.join(WORK_BUILD, name), os.path.join(before, name))
        # Three days, an hour and eight seconds later: another date, another time of day.
        later = epoch + 3 * 86400 + 3600 + 8

        def rebuild(**env):
            environment = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
            environment.update(env)
            result = subprocess.run(["cmake", "--build", WORK_BUILD, "--target", "quorvane_setup"], env=environment,
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout[-3000:] + result.stderr[-3000:])

        try:
            rebuild(SOURCE_DATE_EPOCH=str(later))
            self.explain_program(read(os.path.join(before, "quorvane.exe")), read(os.path.join(WORK_BUILD, "quorvane.exe")),
                                 epoch, later)
            # The uninstaller carries no time of the build (its header's is NSIS's own).
            self.assertEqual(sha256(os.path.join(WORK_BUILD, UNINSTALLER)), sha256(os.path.join(before, UNINSTALLER)))
            self.explain_setup(os.path.join(before, SETUP), os.path.join(WORK_BUILD, SETUP), epoch, later)
        finally:
            # The build as it was, for the tests that use it after this one.
            rebuild(**({"SOURCE_DATE_EPOCH": os.environ["SOURCE_DATE_EPOCH"]}
                       if "SOURCE_DATE_EPOCH" in os.environ else {}))
        for name in UNSIGNED:
            self.assertEqual(sha256(os.path.join(WORK_BUILD, name)), sha256(os.path.join(before, name)), name)

    def explain_program(self, old, new, epoch, later):
        """The program of the other time stamp differs from the first in the header's time stamp,
        the checksum over it and the build's date, and nowhere else."""
        a, b = images.Image(old, "before"), images.Image(new, "after")
        self.assertEqual(a.time_stamp, epoch)
        self.assertEqual(b.time_stamp, later)
        date = lambda seconds: datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime("%Y-%m-%d")
        old_date, new_date = date(epoch).encode(), date(later).encode()
        self.assertGreater(new.count(new_date), 0, "the unit-version record's date")
        self.assertEqual(new.count(old_date), 0)
        patched = bytearray(new)
        for offset in (a.time_stamp_offset, a.checksum_offset):
            patched[offset:offset + 4] = old[offset:offset + 4]
        patched = bytes(patched).replace(new_date, old_date)
        self.assertEqual(patched, old, "the programs differ beyond their time stamps")
        where = [m.start() for m in re.finditer(re.escape(new_date), new)]
        print(f"\nquorvane.exe differs in the header's time stamp (offset {a.time_stamp_offset:#x}), its checksum "
              f"({a.checksum_offset:#x}) and the build date {new_date.decode()} at {[hex(o) for o in where]}",
              file=sys.stderr)

    def explain_setup(self, old, new, epoch, later):
        """Setup of the other time stamp packs the same files, but that program, with the other
        stored times; its own bytes differ throughout (they are compressed)."""
        old_files = unpack(old, os.path.join(self.tmp, "old-setup"))
        new_files = unpack(new, os.path.join(self.tmp, "new-setup"))
        names = lambda top: sorted(os.path.relpath(os.path.join(d, n), top) for d, _, ns in os.walk(top) for n in ns)
        self.assertEqual(names(old_files), names(new_files))
        for name in names(old_files):
            if name != "quorvane.exe.new":
                self.assertEqual(read(os.path.join(old_files, name)), read(os.path.join(new_files, name)), name)
        self.assertEqual(read(os.path.join(new_files, "quorvane.exe.new")), read(os.path.join(WORK_BUILD, "quorvane.exe")))
        old_times, new_times = stored_times(old), stored_times(new)
        self.assertEqual(sorted(old_times), sorted(new_times))
        ours = [name for name in old_times if name == "quorvane.exe.new" or name.startswith("locale/")]
        self.assertGreater(len(ours), 1)
        for name, text in old_times.items():
            with self.subTest(name):
                if name in ours:
                    # Setup's stored times are read back to two seconds.
                    self.assertLessEqual(abs(as_epoch(text) - epoch), 2, text)
                    self.assertLessEqual(abs(as_epoch(new_times[name]) - later), 2, new_times[name])
                else:
                    self.assertEqual(text, new_times[name], "a file of NSIS's own")
        print(f"{os.path.basename(new)} differs in the stored times of its {len(ours)} files "
              f"({old_times['quorvane.exe.new']} -> {new_times['quorvane.exe.new']}) and in the program it packs",
              file=sys.stderr)


class Refusals(unittest.TestCase):
    """Run in a committed copy of the tree, so that its cleanliness is the test's to make."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="qv-refusals-")
        cls.tree = os.path.join(cls.tmp, "tree")
        git = ["git", "-c", "user.name=Quorvane tests", "-c", "user.email=tests@velmarc.example"]
        subprocess.run(["git", "clone", "-q", "--shared", ROOT, cls.tree], check=True)
        # The tree's files as they are, committed.
        files = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=ROOT,
                               check=True, capture_output=True).stdout.split(b"\0")
        for name in filter(None, files):
            source = os.path.join(ROOT, os.fsdecode(name))
            if os.path.isfile(source):
                os.makedirs(os.path.dirname(os.path.join(cls.tree, os.fsdecode(name))), exist_ok=True)
                shutil.copy2(source, os.path.join(cls.tree, os.fsdecode(name)))
        subprocess.run(git + ["add", "-A"], cwd=cls.tree, check=True)
        subprocess.run(git + ["commit", "-q", "--allow-empty", "-m", "the tree under test"], cwd=cls.tree, check=True)
        # Certificates that cannot sign: one with a key to open with the wrong password, one
        # without a key. Their password goes by the environment, as a real one does.
        cls.password = "right-password"
        key, cert = os.path.join(cls.tmp, "key.pem"), os.path.join(cls.tmp, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-subj", "/CN=t",
                        "-keyout", key, "-out", cert], check=True, capture_output=True)
        env = dict(os.environ, PW=cls.password)
        cls.pfx = os.path.join(cls.tmp, "with-key.pfx")
        subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", cls.pfx,
                        "-passout", "env:PW"], check=True, env=env)
        cls.keyless = os.path.join(cls.tmp, "without-key.pfx")
        subprocess.run(["openssl", "pkcs12", "-export", "-nokeys", "-in", cert, "-out", cls.keyless,
                        "-passout", "env:PW"], check=True, env=env)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def release(self, **env):
        out, work = os.path.join(self.tmp, "out"), os.path.join(self.tmp, "work")
        result = subprocess.run([os.path.join(self.tree, "scripts", "release.sh"), "--out", out, "--work", work],
                                capture_output=True, text=True, env=clean_environment(**env))
        self.assertFalse(os.path.exists(work), "a build was started")
        self.assertFalse(os.path.exists(out), "a release folder was made")
        return result

    def test_a_tree_with_changes_or_untracked_files_is_refused(self):
        readme = os.path.join(self.tree, "README.md")
        untracked = os.path.join(self.tree, "notes.txt")

        def write(path, mode, text):
            with open(path, mode) as f:
                f.write(text)

        for change, make, undo in (
                ("a changed file", lambda: write(readme, "a", "\nmore\n"),
                 lambda: subprocess.run(["git", "checkout", "-q", "README.md"], cwd=self.tree, check=True)),
                ("an untracked file", lambda: write(untracked, "w", "notes\n"), lambda: os.remove(untracked))):
            with self.subTest(change):
                make()
                try:
                    result = self.release()
                finally:
                    undo()
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("has changes or untracked files", result.stderr)

    def test_a_certificate_that_cannot_sign_is_refused(self):
        for what, env, message in (
                ("the wrong password", {"QV_SIGN_PFX": self.pfx, "QV_SIGN_PASSWORD": "wrong"}, "wrong password"),
                ("no such file", {"QV_SIGN_PFX": os.path.join(self.tmp, "none.pfx")}, "names no file"),
                ("no private key", {"QV_SIGN_PFX": self.keyless, "QV_SIGN_PASSWORD": self.password},
                 "no certificate of its key")):
            with self.subTest(what):
                result = self.release(**env)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                self.assertNotIn("has changes", result.stderr)  # the copy of the tree is clean

    def test_the_password_reaches_osslsigncode_through_a_pipe_only(self):
        # A stand-in osslsigncode records its arguments and what it read as the password.
        fake = os.path.join(self.tmp, "fake-bin")
        os.makedirs(fake, exist_ok=True)
        record = os.path.join(self.tmp, "osslsigncode.record")
        with open(os.path.join(fake, "osslsigncode"), "w") as f:
            f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > " + record + "\n"
                    "while [ $# -gt 0 ]; do\n"
                    "  case $1 in -readpass) cat \"$2\" > " + record + ".password ;; -out) cp \"$in\" \"$2\" ;;\n"
                    "    -in) in=$2 ;; esac\n  shift\ndone\n")
        os.chmod(os.path.join(fake, "osslsigncode"), 0o755)
        image = os.path.join(self.tmp, "image.exe")
        for url in ("", "http://timestamp.example/"):
            with self.subTest(time_stamp_server=url or "none"):
                with open(image, "wb") as f:
                    f.write(b"MZ image")
                env = clean_environment(PATH=fake + os.pathsep + os.environ["PATH"], QV_SIGN_PFX=self.pfx,
                                        QV_SIGN_PASSWORD="s3cret password", QV_TIMESTAMP_URL=url)
                result = subprocess.run([os.path.join(self.tree, "scripts", "sign-file.sh"), image], env=env,
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(record) as f:
                    arguments = f.read().split("\n")
                self.assertFalse([a for a in arguments if "s3cret" in a], arguments)
                with open(record + ".password") as f:
                    self.assertEqual(f.read(), "s3cret password")
                self.assertIn("sha256", arguments)
                self.assertEqual("-ts" in arguments, bool(url))

    def test_a_signing_that_fails_fails_the_setup_build(self):
        # MakeSetup.cmake on the Windows build's files, as the build runs it, with a signing
        # program that fails on one file.
        languages = sorted(name[:-3] for name in os.listdir(os.path.join(ROOT, "po")) if name.endswith(".po"))
        arguments = {"MAKENSIS": shutil.which("makensis"), "TOUCH": shutil.which("touch"),
                     "SCRIPT": os.path.join(ROOT, "installer", "quorvane.nsi"), "VERSION": VERSION, "BUILD_DIR": BUILD,
                     "CATALOGUES": os.path.join(BUILD, "generated", "catalogues.nsh"), "LANGUAGES": ",".join(languages),
                     "PROGRAM": os.path.join(BUILD, "quorvane.exe"),
                     "EPOCH_FILE": os.path.join(BUILD, "generated", "source_date_epoch.txt")}
        for fails_on in ("uninstaller", "Setup"):
            with self.subTest(fails_on=fails_on):
                work = os.path.join(self.tmp, "setup-" + fails_on)
                outfile = os.path.join(work, SETUP)
                sign = os.path.join(self.tmp, "sign-" + fails_on)
                # makensis names the uninstaller by a temporary file, Setup by its own name.
                test = f'[ "$1" = "{outfile}" ]' if fails_on == "Setup" else f'[ "$1" != "{outfile}" ]'
                with open(sign, "w") as f:
                    f.write(f"#!/bin/sh\nif {test}; then exit 3; fi\nexit 0\n")
                os.chmod(sign, 0o755)
                options = dict(arguments, WORK=work, OUTFILE=outfile, SIGN=sign)
                result = subprocess.run(["cmake"] + [f"-D{k}={v}" for k, v in options.items()] +
                                        ["-P", os.path.join(ROOT, "installer", "MakeSetup.cmake")],
                                        capture_output=True, text=True)
                self.assertNotEqual(result.returncode, 0, result.stdout[-2000:])
                self.assertFalse(os.path.exists(outfile), "a Setup was left")


if __name__ == "__main__":
    unittest.main(verbosity=2)
