#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The disassembly check itself, on disassemblies of its own (an objdump stand-in prints the text
each case gives): what it lets pass and what it refuses, each refusal naming its instruction.

  instruction_set_check_test.py CHECK_SCRIPT"""
import os
import subprocess
import sys
import tempfile

X87 = "10001000 <plain(float)>:\n10001000:\td9 45 08             \tflds   0x8(%ebp)\n"
SSE_CHOSEN = ("10002000 <ns::chosen(float const*)>:\n"
              "10002000:\t0f 10 00             \tmovups (%eax),%xmm0\n"
              "10002003:\t0f 59 c1             \tmulps  %xmm1,%xmm0\n"
              "10002006:\tf3 0f 2d c0          \tcvtss2si %xmm0,%eax\n")
SSE2_IN_CHOSEN = ("10002000 <ns::chosen(float const*)>:\n"
                  "10002000:\t66 0f 5b c1          \tcvtps2dq %xmm1,%xmm0\n")
SSE_OUTSIDE = "10003000 <ns::other()>:\n10003000:\t0f 58 c1             \taddps  %xmm1,%xmm0\n"
MMX_OUTSIDE = "10004000 <ns::other()>:\n10004000:\t0f fc c1             \tpaddb  %mm1,%mm0\n"
FENCE_OUTSIDE = "10005000 <ns::other()>:\n10005000:\t0f ae f8             \tsfence\n"

# Each case: its name, the disassembly, whether ns::chosen is named as the chosen path, the exit
# status expected and the text the report must hold.
CASES = [
    ("x87 code and SSE on the chosen path", X87 + SSE_CHOSEN, True, 0, "no MMX or SSE instruction"),
    ("SSE2 on the chosen path", X87 + SSE2_IN_CHOSEN, True, 1, "beyond SSE: cvtps2dq"),
    ("SSE outside the chosen path", SSE_CHOSEN + SSE_OUTSIDE, True, 1, "in ns::other(): addps"),
    ("SSE where no path is chosen", X87 + SSE_CHOSEN, False, 1, "in ns::chosen(float const*): movups"),
    ("MMX outside the chosen path", SSE_CHOSEN + MMX_OUTSIDE, True, 1, "paddb"),
    ("a fence outside the chosen path", SSE_CHOSEN + FENCE_OUTSIDE, True, 1, "sfence"),
    ("the chosen path missing", X87, True, 1, "ns::chosen holds no vector instruction"),
]

STAND_IN = """import sys
with open(sys.argv[-1] + ".dis") as text:
    sys.stdout.write("\\n" + text.read())
"""


def main():
    if len(sys.argv) != 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.split("\n\n")[1].strip())
        return 0 if len(sys.argv) == 2 else 2
    check = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        objdump = os.path.join(folder, "objdump")
        with open(objdump, "w") as script:
            script.write(f"#!{sys.executable}\n{STAND_IN}")
        os.chmod(objdump, 0o755)
        library = os.path.join(folder, "G.dll")
        open(library, "w").close()
        for name, text, chosen, code, expected in CASES:
            with open(library + ".dis", "w") as disassembly:
                disassembly.write(text)
            arguments = [sys.executable, check, "--objdump", objdump]
            arguments += ["--cpuid-path=G.dll:ns::chosen"] if chosen else []
            result = subprocess.run(arguments + [library], capture_output=True, text=True)
            report = result.stdout + result.stderr
            if result.returncode != code or expected not in report:
                failures.append(f"{name}: exit {result.returncode} (expected {code}), "
                                f"report without {expected!r}:\n{report}")
    for failure in failures:
        print(failure)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
