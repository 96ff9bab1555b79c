#!/usr/bin/env python3
"""Makes a fleet of reports from real ones, for timing -SUMMARY.

Usage: make_fleet_reports.py SOURCE_FOLDER TARGET_FOLDER COUNT
Each new report is one of the real reports of SOURCE_FOLDER (round robin;
"-" for a built-in one of about 3 KB),
given its own computer name (STANOWISKO-00001...), an age between a minute
and twelve days (the file's last write set to match), and findings drawn from the real ones and a few more, with
their codes, so that the page has problems to count.
"""
import json
import os
import random
import sys
from datetime import datetime, timedelta, timezone

EXTRA = [
    ("UdfLibraryMissing", "Brak bibioteki UDF o nazwie ib_udf.dll"),
    ("FirebirdStopped", "Serwer Firebird jest zainstalowany ale nie jest uruchomiony."),
    ("BothServersRun", "Aktualnie działają jednocześnie InterBase i Firebird. Może to być przyczyną złego działania programów."),
    ("ClientLibraryVersion", "Wersja biblioteki gds32.dll (6.0.2.0) różni się od wersji serwera (2.5.1.26351). Programy mogą działać nieprawidłowo!"),
    ("PortHeld", "Port TCP 3050 zajmuje inny program: C:\\Program Files\\Inny\\serwer.exe (PID 4120)"),
]


BUILT_IN = {
    "schema": 2, "computer": "X", "time": "", "timeUtc": "", "version": "1.0.0.2",
    "windowsVersion": "Microsoft Windows 10 Pro (10.0.19045)", "user": "DOMENA\\admin", "elevated": True,
    "verdict": "Problem z konfiguracją",
    "findings": ["Serwer Firebird jest zainstalowany ale nie jest uruchomiony."],
    "findingCodes": ["FirebirdInstalledNotRunning"],
    "messages": [],
    "firebird": {"installed": True, "running": False, "runningAs": "", "folder": "C:\\Program Files\\Firebird\\Firebird_2_5",
                 "version": "2.5.1.26351", "executable": "C:\\Program Files\\Firebird\\Firebird_2_5\\bin\\fbserver.exe"},
    "interbase": {"installed": False, "running": False, "runningAs": "", "folder": "", "version": ""},
    "clientLibrary": {"path": "C:\\Windows\\system32\\gds32.dll", "version": "2.5.1.26351", "matchesServer": True,
                      "loads": True, "error": ""},
    "firewall": {"state": "on", "port3050Open": True, "error": "",
                 "profiles": [{"name": "domena", "enabled": True}, {"name": "prywatny", "enabled": True},
                              {"name": "publiczny", "enabled": False}]},
    "port3050": {"listeners": [{"pid": 1840, "executable": "C:\\Program Files\\Firebird\\Firebird_2_5\\bin\\fbserver.exe",
                                "services": ["FirebirdServerDefaultInstance"]},
                               {"pid": 1840, "executable": "C:\\Program Files\\Firebird\\Firebird_2_5\\bin\\fbserver.exe",
                                "services": ["FirebirdServerDefaultInstance"]}],
                 "error": "", "answer": "accepted"},
    "udf": {"folder": "C:\\Program Files\\Firebird\\Firebird_2_5\\UDF", "missing": [],
            "present": ["ib_udf.dll", "ilva_udf.dll", "welna_udf.dll", "zbior.dll", "fbudf.dll"]},
    "run": {"mode": "STATUS", "exitCode": 2, "startedUtc": "", "durationMs": 412},
    "system": {"processors": 4, "wow64": True, "domain": "BIURO", "addresses": ["192.0.2.17", "fe80::1c2d:3e4f:5a6b:7c8d"],
               "systemFolder": "C:\\Windows\\system32", "tempFolder": "C:\\Windows\\Temp",
               "programFolder": "\\\\serwer\\narzedzia", "logFile": "C:\\ProgramData\\Ustawnik\\Ustawnik.log"},
    "services": [{"name": "FirebirdGuardianDefaultInstance", "state": "stopped", "start": "auto"},
                 {"name": "FirebirdServerDefaultInstance", "state": "stopped", "start": "auto"}],
}


def main():
    source, target, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    templates = [BUILT_IN] if source == "-" else []
    for name in sorted(os.listdir(source)) if source != "-" else []:
        if name.endswith(".json"):
            with open(os.path.join(source, name), encoding="utf-8") as f:
                try:
                    templates.append(json.load(f))
                except ValueError:
                    pass
    if not templates:
        sys.exit(f"no report in {source}")
    os.makedirs(target, exist_ok=True)
    rng = random.Random(21)
    now = datetime.now(timezone.utc)
    for i in range(1, count + 1):
        report = json.loads(json.dumps(templates[i % len(templates)]))
        report["computer"] = f"STANOWISKO-{i:05d}"
        when = now - timedelta(minutes=rng.randint(1, 12 * 24 * 60))
        report["time"] = when.astimezone(timezone(timedelta(hours=1))).isoformat(timespec="seconds")
        report["timeUtc"] = when.strftime("%Y-%m-%dT%H:%M:%SZ")
        if report.get("verdict") != "OK":
            findings = list(zip(report.get("findingCodes") or [None] * len(report.get("findings", [])),
                                report.get("findings", [])))
            findings += rng.sample(EXTRA, rng.randint(0, 3))
            report["findings"] = [text for _, text in findings]
            report["findingCodes"] = [code for code, _ in findings]
        path = os.path.join(target, report["computer"] + ".json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(report, f, ensure_ascii=False, indent=2)
        # The share's clock agrees with the workstation's, as on a healthy
        # fleet: a file written now would read as a clock that is wrong.
        os.utime(path, (when.timestamp(), when.timestamp()))


if __name__ == "__main__":
    main()
