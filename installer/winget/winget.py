#!/usr/bin/python3
"""Quorvane's winget manifests (multi-file, manifest version 1.10.0): written for a Setup and
checked against winget's rules and against the Setup they describe.

  winget.py make --setup SETUP --version VERSION --url URL --release-date YYYY-MM-DD --out DIR
      Writes DIR/manifests/<p>/<Publisher>/<Name>/<VERSION>/ with the version, defaultLocale and
      installer manifests, as winget-pkgs lays them out; prints that folder.
  winget.py check [--setup SETUP] [--version VERSION] FOLDER
      Checks the three manifests of FOLDER against manifest-1.10.0.schema.json and each other;
      with --setup, that every InstallerSha256 is the Setup's; with --version, that they are of
      that version. Says what is wrong and fails, or succeeds silently.

Both read the names of the uninstall entry (PRODUCT, PUBLISHER, UNINSTALL_KEY) from
installer/quorvane.nsi (--nsi names another) and the package's texts from package.yaml.
Every value is written quoted: versions such as 1.10 and hashes of digits would otherwise
be read as numbers.
"""
import argparse
import hashlib
import json
import os
import re
import sys

import jsonschema
import yaml

HERE = os.path.dirname(os.path.abspath(__file__))
MANIFEST_VERSION = "1.10.0"
SCHEMA = os.path.join(HERE, "manifest-1.10.0.schema.json")
# The header line that editors and winget's own tools read to find the schema.
SCHEMA_URL = "https://aka.ms/winget-manifest.{}." + MANIFEST_VERSION + ".schema.json"
# Setup's own scope switches (installer/quorvane.nsi): one installer entry per scope.
SCOPE_SWITCHES = {"user": "/CURRENTUSER", "machine": "/ALLUSERS"}
# Values that look like numbers or dates to YAML when not quoted.
MUST_BE_QUOTED = ("PackageVersion", "ManifestVersion", "DisplayVersion", "InstallerSha256", "ReleaseDate")


class Fault(Exception):
    pass


def nsi_defines(nsi):
    """The !define NAME "value" lines of the setup script."""
    with open(nsi, encoding="utf-8") as f:
        return dict(re.findall(r'^\s*!define\s+(\w+)\s+"([^"]*)"', f.read(), re.M))


def entry_names(nsi):
    """What Setup writes into the uninstall entry, which winget matches installed packages by."""
    defines = nsi_defines(nsi)
    for name in ("PRODUCT", "PUBLISHER", "UNINSTALL_KEY"):
        if name not in defines:
            raise Fault(f"{nsi} defines no {name}")
    return {"DisplayName": defines["PRODUCT"], "Publisher": defines["PUBLISHER"],
            "ProductCode": defines["UNINSTALL_KEY"].split("\\")[-1]}


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest().upper()


# --- writing ------------------------------------------------------------------------------

def scalar(value):
    # A JSON string is a YAML double-quoted scalar.
    return json.dumps(value, ensure_ascii=False)


def emit(value, indent=0):
    """YAML of nested dicts, lists and strings, every string quoted."""
    pad = " " * indent
    lines = []
    if isinstance(value, dict):
        for key, item in value.items():
            if isinstance(item, (dict, list)):
                lines.append(f"{pad}{key}:")
                lines.extend(emit(item, indent + 2))
            else:
                lines.append(f"{pad}{key}: {scalar(item)}")
    else:
        for item in value:
            if isinstance(item, dict):
                inner = emit(item, indent + 2)
                lines.append(f"{pad}- {inner[0].lstrip()}")
                lines.extend(inner[1:])
            else:
                lines.append(f"{pad}- {scalar(item)}")
    return lines


def write_manifest(path, kind, content):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(f"# yaml-language-server: $schema={SCHEMA_URL.format(kind)}\n\n")
        f.write("\n".join(emit(content)) + "\n")


def make(args):
    names = entry_names(args.nsi)
    with open(os.path.join(HERE, "package.yaml"), encoding="utf-8") as f:
        package = yaml.safe_load(f)
    identifier = f"{names['Publisher']}.{names['DisplayName']}"
    locale = package["PackageLocale"]
    folder = os.path.join(args.out, "manifests", identifier[0].lower(), *identifier.split("."), args.version)
    os.makedirs(folder, exist_ok=True)
    head = {"PackageIdentifier": identifier, "PackageVersion": args.version}
    tail = {"ManifestVersion": MANIFEST_VERSION}

    write_manifest(os.path.join(folder, f"{identifier}.yaml"), "version",
                   {**head, "DefaultLocale": locale, "ManifestType": "version", **tail})

    texts = {key: value for key, value in package.items() if key != "PackageLocale"}
    write_manifest(os.path.join(folder, f"{identifier}.locale.{locale}.yaml"), "defaultLocale",
                   {**head, "PackageLocale": locale, "Publisher": names["Publisher"],
                    "PackageName": names["DisplayName"], **texts, "ManifestType": "defaultLocale", **tail})

    digest = sha256(args.setup)
    installers = []
    for scope, switch in SCOPE_SWITCHES.items():
        installer = {"Architecture": "x64", "Scope": scope, "InstallerUrl": args.url, "InstallerSha256": digest,
                     "InstallerSwitches": {"Custom": switch}}
        if scope == "machine":
            # Setup asks for no rights itself: for all users it must be started elevated.
            installer["ElevationRequirement"] = "elevationRequired"
        installers.append(installer)
    write_manifest(os.path.join(folder, f"{identifier}.installer.yaml"), "installer", {
        **head,
        "InstallerType": "nullsoft",
        "InstallModes": ["interactive", "silent", "silentWithProgress"],
        # Setup updates an installation in place and keeps its settings.
        "UpgradeBehavior": "install",
        "FileExtensions": ["torrent"],
        "Protocols": ["magnet"],
        "ReleaseDate": args.release_date,
        "AppsAndFeaturesEntries": [{"DisplayName": names["DisplayName"], "Publisher": names["Publisher"],
                                    "DisplayVersion": args.version, "ProductCode": names["ProductCode"],
                                    "InstallerType": "nullsoft"}],
        "Installers": installers,
        "ManifestType": "installer", **tail})
    print(folder)
    return 0


# --- checking -----------------------------------------------------------------------------

def unquoted_values(path):
    """Lines of the file whose value must be quoted and is not."""
    found = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            match = re.match(r"^\s*(?:-\s+)?(\w+):\s*(\S.*)$", line)
            if match and match.group(1) in MUST_BE_QUOTED and match.group(2)[0] not in "\"'":
                found.append(f"{os.path.basename(path)}:{number}: {match.group(1)} is not quoted")
    return found


def schema_problems(name, manifest, validator):
    problems = []
    for error in sorted(validator.iter_errors(manifest), key=lambda e: list(e.absolute_path)):
        where = "/".join(str(part) for part in error.absolute_path) or "(top)"
        problems.append(f"{name}: {where}: {error.message}")
    return problems


def check(args):
    folder = args.folder.rstrip("/")
    with open(SCHEMA, encoding="utf-8") as f:
        validator = jsonschema.Draft202012Validator(json.load(f), format_checker=jsonschema.FormatChecker())
    problems = []
    manifests = {}
    files = sorted(name for name in os.listdir(folder) if name.endswith(".yaml"))
    for name in files:
        path = os.path.join(folder, name)
        problems += unquoted_values(path)
        try:
            with open(path, encoding="utf-8") as f:
                manifest = yaml.safe_load(f)
        except yaml.YAMLError as error:
            problems.append(f"{name}: not YAML: {error}")
            continue
        if not isinstance(manifest, dict):
            problems.append(f"{name}: not a manifest")
            continue
        problems += schema_problems(name, manifest, validator)
        kind = manifest.get("ManifestType")
        if kind in manifests:
            problems.append(f"{name}: a second {kind} manifest")
        manifests[kind] = (name, manifest)
    for kind in ("version", "defaultLocale", "installer"):
        if kind not in manifests:
            problems.append(f"{folder}: no {kind} manifest")
    if problems:
        return report(problems)

    version_name, version = manifests["version"]
    identifier, package_version = version["PackageIdentifier"], version["PackageVersion"]
    for kind, (name, manifest) in manifests.items():
        for field, expected in (("PackageIdentifier", identifier), ("PackageVersion", package_version)):
            if manifest.get(field) != expected:
                problems.append(f"{name}: {field} {manifest.get(field)!r} is not the version manifest's {expected!r}")
    locale_name, locale = manifests["defaultLocale"]
    if locale["PackageLocale"] != version["DefaultLocale"]:
        problems.append(f"{locale_name}: PackageLocale {locale['PackageLocale']!r} is not the DefaultLocale "
                        f"{version['DefaultLocale']!r}")
    # File names and folders as winget-pkgs has them.
    expected_names = {"version": f"{identifier}.yaml", "installer": f"{identifier}.installer.yaml",
                      "defaultLocale": f"{identifier}.locale.{version['DefaultLocale']}.yaml"}
    for kind, expected in expected_names.items():
        if manifests[kind][0] != expected:
            problems.append(f"the {kind} manifest is {manifests[kind][0]}, not {expected}")
    expected_path = [identifier[0].lower(), *identifier.split("."), package_version]
    if folder.split(os.sep)[-len(expected_path):] != expected_path:
        problems.append(f"{folder} is not .../{'/'.join(expected_path)}")

    names = entry_names(args.nsi)
    installer_name, installer = manifests["installer"]
    if args.version is not None and package_version != args.version:
        problems.append(f"{version_name}: PackageVersion {package_version!r} is not this build's {args.version!r}")
    if identifier != f"{names['Publisher']}.{names['DisplayName']}":
        problems.append(f"{version_name}: PackageIdentifier {identifier!r} does not name {args.nsi}'s product")
    if locale["Publisher"] != names["Publisher"] or locale["PackageName"] != names["DisplayName"]:
        problems.append(f"{locale_name}: Publisher and PackageName are not those of {args.nsi}")
    # winget tells an installed Quorvane by its uninstall entry: it must be Setup's.
    wanted_entry = dict(names, DisplayVersion=package_version)
    entries = installer.get("AppsAndFeaturesEntries", [])
    if not any(all(entry.get(key) == value for key, value in wanted_entry.items()) for entry in entries):
        problems.append(f"{installer_name}: no AppsAndFeaturesEntries entry {wanted_entry} (what Setup writes)")
    for field, value in (("FileExtensions", "torrent"), ("Protocols", "magnet")):
        if value not in installer.get(field, []):
            problems.append(f"{installer_name}: {field} lacks {value!r}")
    digest = sha256(args.setup) if args.setup else None
    scopes = {}
    for index, entry in enumerate(installer["Installers"]):
        where = f"{installer_name}: Installers/{index}"
        if entry.get("InstallerType", installer.get("InstallerType")) != "nullsoft":
            problems.append(f"{where}: not a nullsoft installer")
        scope = entry.get("Scope", installer.get("Scope"))
        switches = {**installer.get("InstallerSwitches", {}), **entry.get("InstallerSwitches", {})}
        if scope not in SCOPE_SWITCHES:
            problems.append(f"{where}: no scope")
        elif scope in scopes:
            problems.append(f"{where}: a second {scope} installer")
        elif SCOPE_SWITCHES[scope] not in switches.get("Custom", "").split():
            problems.append(f"{where}: the {scope} installer does not pass {SCOPE_SWITCHES[scope]}")
        scopes[scope] = entry
        if digest and entry["InstallerSha256"].upper() != digest:
            problems.append(f"{where}: InstallerSha256 {entry['InstallerSha256']} is not {args.setup}'s {digest}")
    for scope in SCOPE_SWITCHES:
        if scope not in scopes:
            problems.append(f"{installer_name}: no {scope} installer")
    return report(problems)


def report(problems):
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


def main(argv):
    parser = argparse.ArgumentParser(description="Quorvane's winget manifests")
    parser.add_argument("--nsi", default=os.path.join(HERE, "..", "quorvane.nsi"))
    commands = parser.add_subparsers(dest="command", required=True)
    making = commands.add_parser("make")
    making.add_argument("--setup", required=True)
    making.add_argument("--version", required=True)
    making.add_argument("--url", required=True)
    making.add_argument("--release-date", required=True)
    making.add_argument("--out", required=True)
    checking = commands.add_parser("check")
    checking.add_argument("--setup")
    checking.add_argument("--version")
    checking.add_argument("folder")
    args = parser.parse_args(argv[1:])
    try:
        return make(args) if args.command == "make" else check(args)
    except Fault as fault:
        return report([str(fault)])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
