#!/usr/bin/python3 -IS
"""A stand-in for a T24 login and the jBASE shell behind it, for a terminal server to run.

Its account is the folder "account" beside it. A file of one of these names in "quirks" makes it misbehave:
silent, split-prompts, echo-password, no-compile, hang-up (in the middle of an upload), windows.
"""

import base64
import glob
import os
import shlex
import signal
import subprocess
import sys
import termios
import time

HOME = os.path.dirname(os.path.abspath(__file__))
PASSWORD = "s3cret-pä55"
UNPACKER = "CORECLIENT.INSTALL"


def quirk(name):
    return os.path.exists(f"{HOME}/quirks/{name}")


def say(text):
    os.write(1, (text + "\n").encode())


def ask(prompt):
    if quirk("split-prompts"):
        os.write(1, prompt[:-3].encode())
        time.sleep(0.1)
        prompt = prompt[-3:]
    os.write(1, prompt.encode())
    line = os.read(0, 4096)  # the terminal gives one line at a time, so nothing is taken from a child
    if not line:
        sys.exit()
    return line.decode().rstrip("\r\n")


def ask_password():
    loud = termios.tcgetattr(0)
    quiet = list(loud)
    if not quirk("echo-password"):
        quiet[3] &= ~termios.ECHO
    termios.tcsetattr(0, termios.TCSANOW, quiet)
    password = ask("Password: ")
    termios.tcsetattr(0, termios.TCSANOW, loud)
    say("")
    return password


def log_in():
    if quirk("silent"):
        say("Closed for the end of day")
        time.sleep(60)
    while "SSH_CONNECTION" not in os.environ and (ask("login: "), ask_password()) != ("t24", PASSWORD):
        say("Login incorrect")
    if ask("START GLOBUS Y/N ") != "N":
        sys.exit()


def compile_program(name):
    with open(name) as file:
        source = file.read()
    if quirk("no-compile") or not (source.startswith(f"PROGRAM {name}\n") and source.endswith("\nEND\n")):
        return say(f"syntax error in {name}")
    open("$" + name, "w").close()
    say(f"Source file {name} compiled successfully")


def unpack(*words):
    if not words:
        say("TEST OK")
    elif words[0] == "DELETE":
        if os.path.exists(words[1]):
            os.remove(words[1])
    else:
        with open(words[1], "wb") as target:
            for name in sorted(glob.glob(glob.escape(words[0]) + "*")):
                with open(name) as part:
                    target.writelines(base64.b64decode(line.strip(), validate=True) for line in part)
                os.remove(name)
        say(str(os.path.getsize(words[1])))


def run_shell():
    shell = subprocess.Popen(["sh", "-i"], env={**os.environ, "PS1": "$ "})
    while quirk("hang-up") and shell.poll() is None:
        if any(os.path.getsize(name) > 1000 for name in glob.glob("*.base64.2")):
            shell.kill()
            sys.exit()
        time.sleep(0.001)
    shell.wait()


def run(line):
    words = shlex.split(line) or [""]
    if words == ["jdiag"]:
        say(f"System : t24host\nOS Release : {'Windows 6.1' if quirk('windows') else 'AIX 7.2'}\nUser : t24")
    elif quirk("windows"):
        say(f"ran [{line}]")
    elif words[:2] == ["BASIC", "."]:
        compile_program(words[2])
    elif words[:2] == ["CATALOG", "."] and os.path.exists("$" + words[2]):
        open(f"{HOME}/catalogue/{words[2]}", "w").close()
        say(f"Object {words[2]} cataloged successfully")
    elif words[:2] == ["DELETE", "."]:
        os.remove(words[2])
    elif words[0] == UNPACKER and os.path.exists(f"{HOME}/catalogue/{UNPACKER}"):
        unpack(*words[1:])
    elif words == ["sh"]:
        run_shell()
    else:
        subprocess.run(line, shell=True, check=False)


os.chdir(f"{HOME}/account")
os.environ["PATH"] = "/usr/bin:/bin"
os.environ["CORECLIENT_JAVA_OPTIONS"] = "-XX:TieredStopAtLevel=1 -XX:+UseSerialGC -XX:-UsePerfData -Xmx256m"
signal.signal(signal.SIGINT, lambda *_: None)  # CTRL-C ends the running command, not the shell
log_in()
while True:
    command = ask("jsh t24 ~ -->")
    if command or not quirk("windows"):
        run(command)
