#!/usr/bin/env python3
"""Drives Tarvek over the session bus with a real net: reads asia.dne through FileNamed and
ReadBNet, visits its nodes in file order with a for-each over Nodes, compiles, enters the
findings of asia.findings by state name and checks every belief against asia.beliefs; then
writes a case and reads it back, the position and ID returned by reference. Last, what the
bus-started program must never do: keep a client waiting on a question to nobody, whether the
client calls a member or sends a text call on the exchange.

Usage (on a private bus, see tests/support/with-bus.sh): automation_asia.py PROGRAM NETS_DIR
"""
import os
import re
import select
import subprocess
import sys
import tempfile

import dbus

BUS_NAME = "org.tarvek.Tarvek"
ROOT = "/org/tarvek/Automation"
DISPATCH = "org.tarvek.Automation.Dispatch"
ENUMERATOR = "org.tarvek.Automation.Enumerator"
METHOD, GET, PUT = 1, 2, 4
FIRST_CASE, NO_MORE_CASES = -15, -13


class Remote:
    """An object of the server, by its path; every object made is held until the end."""

    held = []

    def __init__(self, bus, path):
        self.bus = bus
        self.path = path
        self.proxy = bus.get_object(BUS_NAME, path, introspect=False)
        Remote.held.append(self)

    def invoke(self, member, kind, *args):
        return self.proxy.Invoke(member, dbus.Byte(kind), dbus.Array(args, signature="v"),
                                 dbus_interface=DISPATCH, timeout=3600)

    def call(self, member, kind, *args):
        return self.invoke(member, kind, *args)[0]

    def made(self, member, kind, *args):
        return Remote(self.bus, self.call(member, kind, *args))

    def release(self):
        return self.proxy.Release(dbus_interface=DISPATCH)


def fail(message):
    sys.exit(message)


# A call that a question would hold up gets no reply within this many seconds.
PROMPT = 60


def asks_nobody(bus, app, nets):
    """Nets without node positions are laid out on reading, which asks whether to start fresh;
    closing a net's windows may ask to save it. None of it may hold up a client's call."""
    alarm = app.made("FileNamed", METHOD, os.path.join(nets, "alarm.dne"))
    shown = alarm.made("ReadBNet", METHOD, dbus.Int16(2))
    if str(shown.call("Name", GET)) != "alarm":
        fail("alarm read for a window came back without its name")

    # Plain proxies, as python-dbus makes them: the calls carry no interface name.
    exchange = bus.get_object("org.tarvek.Exchange.Tarvek", "/org/tarvek/Exchange/Tarvek")
    path = exchange.Connect("API_Text", timeout=PROMPT)
    api = bus.get_object("org.tarvek.Exchange.Tarvek", path)
    hail = os.path.join(nets, "hailfinder.dne")
    finding = 'GetNodeFinding_bn (NodeNamed_bn ("LLIW", NetNamed_bn ("hailfinder")));'
    for call, want in [(f'ReadNet_bn (NewFileStream_ns ("{hail}", env), true);', ""), (finding, "-8"),
                       ('FreeNet_bn (NetNamed_bn ("hailfinder"));', "")]:
        got = str(api.Request(call, timeout=PROMPT))
        if got != want:
            fail(f"{call} answered {got!r}, want {want!r}")
    # The net is gone: the call says so rather than answering nothing.
    try:
        got = str(api.Request(finding, timeout=PROMPT))
        fail(f"{finding} on a freed net answered {got!r}")
    except dbus.exceptions.DBusException as e:
        if e.get_dbus_name() != "org.tarvek.Exchange.NotProcessed" or "error -2569" not in e.get_dbus_message():
            fail(f"{finding} on a freed net answered {e.get_dbus_name()}: {e.get_dbus_message()}")
    try:
        api.Poke("item", "data", timeout=PROMPT)
        fail("a poke on API_Text was taken")
    except dbus.exceptions.DBusException as e:
        if e.get_dbus_name() != "org.tarvek.Exchange.NotProcessed":
            fail(f"a poke on API_Text answered {e.get_dbus_name()}: {e.get_dbus_message()}")
    api.Disconnect(timeout=PROMPT)

    # A character sent as a bus byte is that character, and comes back as a byte.
    app.call("MissingDataChar", PUT, dbus.Byte(ord("?")))
    got = app.call("MissingDataChar", GET)
    if not isinstance(got, dbus.Byte) or int(got) != ord("?"):
        fail(f"MissingDataChar put as a byte came back as {got!r}")
    app.call("MissingDataChar", PUT, dbus.Byte(ord("*")))


def main():
    program, nets = sys.argv[1], sys.argv[2]
    subprocess.run([program, "-RegServer"], check=True)
    bus = dbus.SessionBus()
    factory = bus.get_object(BUS_NAME, ROOT + "/Class/Application", introspect=False)
    app = Remote(bus, factory.CreateInstance("", dbus_interface="org.tarvek.Automation.Class", timeout=120))

    stream = app.made("FileNamed", METHOD, os.path.join(nets, "asia.dne"))
    net = stream.made("ReadBNet", METHOD, dbus.Int16(0))

    # A for-each over Nodes visits every node once, in the order of the file.
    with open(os.path.join(nets, "asia.dne")) as f:
        in_file = re.findall(r"^node (\w+)", f.read(), re.M)
    enumerator = net.made("Nodes", GET).made("_NewEnum", GET)
    nodes = {}
    while True:
        step = enumerator.proxy.Next(dbus.UInt32(1), dbus_interface=ENUMERATOR)
        if not step:
            break
        node = Remote(bus, step[0])
        nodes[str(node.call("Name", GET))] = node
    if list(nodes) != in_file or len(in_file) != 8:
        fail(f"visited {list(nodes)}, the file has {in_file}")

    net.call("Compile", METHOD)
    with open(os.path.join(nets, "asia.findings")) as f:
        for line in f:
            if line.split():
                name, state = line.split()
                nodes[name].call("EnterFinding", METHOD, state)
    with open(os.path.join(nets, "asia.beliefs")) as f:
        for line in f:
            words = line.split()
            if not words or words[0] == "P(e)":
                continue
            for state, want in enumerate(words[1:]):
                got = float(nodes[words[0]].call("GetBelief", METHOD, dbus.Int32(state)))
                if abs(got - float(want)) > 1e-6:
                    fail(f"belief of {words[0]} state {state}: got {got}, want {want}")

    # A case written with an ID, read back: position and ID come back by reference.
    folder = tempfile.mkdtemp()
    cases = app.made("FileNamed", METHOD, os.path.join(folder, "asia.cas"))
    listed = net.made("NewNodeList", METHOD, dbus.ObjectPath(net.made("Nodes", GET).path))
    listed.call("WriteCase", METHOD, dbus.ObjectPath(cases.path), dbus.Int32(7), dbus.Double(-1.0))
    net.call("RetractFindings", METHOD)
    freq, (posn, ident) = listed.invoke("ReadCase", METHOD, dbus.Int32(FIRST_CASE), dbus.ObjectPath(cases.path),
                                        dbus.Int32(0))
    if posn < 0 or ident != 7:
        fail(f"the first case came back at {posn} with ID {ident}")
    if str(nodes["dyspnoea"].call("GetFinding", METHOD)) != "1":
        fail("the case read should enter its findings")
    _, (posn, ident) = listed.invoke("ReadCase", METHOD, dbus.Int32(-14), dbus.ObjectPath(cases.path), dbus.Int32(0))
    if posn != NO_MORE_CASES:
        fail(f"reading past the last case gave {posn}")

    asks_nobody(bus, app, nets)

    pid = int(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
              .GetConnectionUnixProcessID(BUS_NAME, dbus_interface="org.freedesktop.DBus"))
    for obj in Remote.held:
        obj.release()
    ended = os.pidfd_open(pid)
    if not select.select([ended], [], [], 60)[0]:
        fail("the server did not quit after its objects were released")
    print("ok")


if __name__ == "__main__":
    main()
