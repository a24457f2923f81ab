#!/usr/bin/env python3
"""Include-order check: every quoted #include of the game folders must follow docs/layers.txt,
and no SDL, FFmpeg or POSIX header may be included outside platform/."""
import os
import re
import sys

SYSTEM_ONLY_IN_PLATFORM = re.compile(
    r'^(SDL2?/|SDL[_.]|libav|libsw|unistd\.h|fcntl\.h|dirent\.h|pthread\.h|dlfcn\.h|poll\.h|'
    r'termios\.h|sys/|arpa/|netinet/)')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def load_table(path):
    allowed = {}
    for line in open(path, encoding='utf-8'):
        line = line.split('#', 1)[0].strip()
        if not line:
            continue
        folder, _, rest = line.partition(':')
        allowed[folder.strip()] = set(rest.split()) | {folder.strip()}
    return allowed


def check(root, table_path):
    allowed = load_table(table_path)
    faults = []
    for folder in sorted(allowed):
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp', '.c')):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, target = m.groups()
                        if kind == '<':
                            if folder != 'platform' and SYSTEM_ONLY_IN_PLATFORM.match(target):
                                faults.append(f'{rel}:{number}: <{target}> is for platform/ only')
                            continue
                        top = target.split('/', 1)[0]
                        if '/' not in target:
                            continue  # a file beside this one
                        if top in allowed and top not in allowed[folder]:
                            faults.append(f'{rel}:{number}: {folder}/ may not include "{target}"')
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    table = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, 'docs', 'layers.txt')
    faults = check(root, table)
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} include(s) against the floors of docs/layers.txt')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
