#!/usr/bin/env python3
"""Self-test of the include-order check: a small tree with a back edge, a sideways edge, a system
header outside platform/ and a clean tree."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_layers.py')
TABLE = 'platform:\ncore: platform\nworld: core platform\n'

CASES = [
    # (name, files {path: text}, wanted exit code, a word the output must hold)
    ('clean', {'core/a.cpp': '#include "core/b.h"\n#include "platform/p.h"\n#include <cstdio>\n',
               'world/w.cpp': '#include "core/a.h"\n'}, 0, ''),
    ('back edge', {'core/a.cpp': '#include "world/w.h"\n'}, 1, 'core/ may not include "world/w.h"'),
    ('ground floor', {'platform/p.cpp': '#include "core/log.h"\n'}, 1, 'platform/ may not include'),
    ('system header', {'world/w.cpp': '#include <SDL2/SDL.h>\n'}, 1, 'is for platform/ only'),
    ('posix header', {'core/a.cpp': '  #  include <unistd.h>\n'}, 1, 'is for platform/ only'),
    ('platform may', {'platform/p.cpp': '#include <SDL2/SDL.h>\n#include <sys/stat.h>\n'}, 0, ''),
]


def run_case(name, files, want_code, want_text):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'docs'))
        with open(os.path.join(root, 'docs', 'layers.txt'), 'w') as f:
            f.write(TABLE)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        ok = r.returncode == want_code and want_text in r.stdout
        print(f'{"ok  " if ok else "FAIL"} {name}: exit {r.returncode}' + ('' if ok else f'\n{r.stdout}'))
        return ok


def main():
    results = [run_case(*c) for c in CASES]
    passed = sum(results)
    print(f'{passed} passed, {len(results) - passed} failed')
    return 0 if all(results) else 1


if __name__ == '__main__':
    sys.exit(main())
