"""Stands in for CORECLIENT.RUNTIME on a machine without jBASE.

The "hashed file" NAME is the plain file hashed/NAME, with one line "id content" in hexadecimal for each record.
A SELECT with clauses is not evaluated: it gives every id from last to first, which shows whose order was used.
Each request is appended to runtime.log as the process id, the verb and its first two arguments.
"""

import os
import sys
import time


def records(name):
    with open(b"hashed/" + name, encoding="ascii") as lines:
        return dict(map(bytes.fromhex, line.split(" ")) for line in lines)


def answer(verb, first, rest):
    if verb == "SELECT":
        return sorted(records(first), reverse=True)
    if verb == "READ":
        found = records(first)
        return [found.get(key) for key in rest]
    if verb == "EVALUATE":
        return [b"host:" + item.split(b"\xff")[0] for item in rest[1:]]
    return [rest[0] + b":" + arguments.replace(b"\xfe", b"+") for arguments in rest[1:]]


def misbehave(name):
    if name == b"F.HANGS":
        time.sleep(600)
    if name == b"F.DIES":
        sys.exit(1)
    if name == b"F.COMPLAINS":
        print("Starting\n ** Error [ 201 ] **\nUnable to open file\nTrap from an error message", flush=True)


while head := sys.stdin.readline():
    request, count = head.split()
    given = [bytes.fromhex(sys.stdin.readline()[1:]) for _ in range(int(count))]
    with open("runtime.log", "ab") as log:
        log.write(b" ".join([b"%d" % os.getpid(), request.encode(), *given[:2]]).strip() + b"\n")
    misbehave(given[0])
    results = answer(request, given[0], given[1:])
    for result in results:
        print("-" if result is None else "=" + result.hex().upper())
    print(".END", len(results), flush=True)
