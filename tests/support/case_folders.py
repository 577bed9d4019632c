"""The write-or-check driver of the scripts that compose case folders
(tests/transcripts/startup_cases.py and game_seat_cases.py,
tests/protocol/conversation_cases.py).

A script owns the folders under one directory whose names it says are its
own; each case is a folder of files, by name, with their bytes. Written, every
owned folder is made afresh and owned folders of no case are removed. Checked
(--check), nothing is written and every difference is reported: a file that
differs or is missing, a file in a case folder that the script does not
write, an owned folder that is no case. CI runs the check.
"""
import os
import shutil
import sys


def differences(root, owns, cases):
    """Every path under root that is not as the cases would write it."""
    found = []
    present = sorted(name for name in os.listdir(root)
                     if owns(name) and os.path.isdir(os.path.join(root, name)))
    for name in present:
        if name not in cases:
            found.append(os.path.join(root, name) + ": no such case here")
    for name, files in cases.items():
        folder = os.path.join(root, name)
        on_disk = set(os.listdir(folder)) if os.path.isdir(folder) else set()
        for file_name in sorted(on_disk - set(files)):
            found.append(os.path.join(folder, file_name) + ": not written here")
        for file_name, content in files.items():
            path = os.path.join(folder, file_name)
            try:
                with open(path, "rb") as f:
                    same = f.read() == content
            except OSError:
                same = False
            if not same:
                found.append(path)
    return found


def write(root, owns, cases):
    for name in sorted(os.listdir(root)):
        if owns(name) and name not in cases and os.path.isdir(os.path.join(root, name)):
            shutil.rmtree(os.path.join(root, name))
    for name, files in cases.items():
        folder = os.path.join(root, name)
        if os.path.isdir(folder):
            shutil.rmtree(folder)
        os.makedirs(folder)
        for file_name, content in files.items():
            with open(os.path.join(folder, file_name), "wb") as f:
                f.write(content)
        print("  " + name)


def run(root, owns, cases, argv=None):
    """The script's main: cases maps each folder name to {file name: bytes};
    owns(name) tells the folders under root that are the script's. Returns
    the exit status."""
    argv = sys.argv[1:] if argv is None else argv
    if "--check" not in argv:
        os.makedirs(root, exist_ok=True)
        write(root, owns, cases)
        return 0
    stale = differences(root, owns, cases) if os.path.isdir(root) else [root + ": missing"]
    if stale:
        print("differs from what this script writes:\n  " + "\n  ".join(stale))
        return 1
    print(f"all {len(cases)} cases under {root} as this script writes them")
    return 0
