#!/usr/bin/env python3
"""Drives Tarvek over the session bus as any client would: registers the program, lets the
bus start it, builds a net of two nodes, reads beliefs before and after a finding, reads a
failing call's error, lets go of everything and waits for the server to quit.

Usage (on a private bus, see tests/support/with-bus.sh): automation_client.py PROGRAM
"""
import os
import select
import subprocess
import sys

import dbus

BUS_NAME = "org.tarvek.Tarvek"
ROOT = "/org/tarvek/Automation"
DISPATCH = "org.tarvek.Automation.Dispatch"
METHOD, GET, PUT = 1, 2, 4


class Remote:
    """An object of the server, by its path."""

    def __init__(self, bus, path):
        self.path = path
        self.proxy = bus.get_object(BUS_NAME, path, introspect=False)

    def call(self, member, kind, *args):
        result, _ = self.proxy.Invoke(member, dbus.Byte(kind), dbus.Array(args, signature="v"),
                                      dbus_interface=DISPATCH, timeout=3600)
        return result

    def release(self):
        return self.proxy.Release(dbus_interface=DISPATCH)


def expect_near(what, got, want):
    if abs(float(got) - want) > 1e-6:
        sys.exit(f"{what}: got {got}, want {want}")


def main():
    program = sys.argv[1]
    subprocess.run([program, "-RegServer"], check=True)
    bus = dbus.SessionBus()
    factory = bus.get_object(BUS_NAME, ROOT + "/Class/Application", introspect=False)
    app = Remote(bus, factory.CreateInstance("", dbus_interface="org.tarvek.Automation.Class", timeout=120))
    held = [app]

    def made(path):
        obj = Remote(bus, path)
        held.append(obj)
        return obj

    net = made(app.call("NewBNet", METHOD, "Weather"))
    a = made(net.call("NewNode", METHOD, "A", dbus.Int32(2), dbus.Int32(0)))
    b = made(net.call("NewNode", METHOD, "B", dbus.Int32(2), dbus.Int32(0)))
    if b.call("AddLink", METHOD, dbus.ObjectPath(a.path)) != 0:
        sys.exit("AddLink should give input 0")
    no_parents = dbus.Array([], signature="i")
    a.call("CPTable", PUT, no_parents, dbus.Array([0.3, 0.7], signature="d"))
    b.call("CPTable", PUT, dbus.Array([0], signature="i"), dbus.Array([0.9, 0.1], signature="d"))
    b.call("CPTable", PUT, dbus.Array([1], signature="i"), dbus.Array([0.2, 0.8], signature="d"))
    net.call("Compile", METHOD)
    # P(B=0) = 0.3 * 0.9 + 0.7 * 0.2; after B=0, P(A=0) = 0.27 / 0.41.
    expect_near("belief of B=0", b.call("GetBelief", METHOD, dbus.Int32(0)), 0.41)
    b.call("EnterFinding", METHOD, dbus.Int32(0))
    expect_near("belief of A=0 given B=0", a.call("GetBelief", METHOD, dbus.Int32(0)), 0.27 / 0.41)

    try:
        b.call("EnterFinding", METHOD, "nosuch")
        sys.exit("a state the node lacks should fail")
    except dbus.DBusException as e:
        if e.get_dbus_name() != "org.tarvek.Automation.Error":
            sys.exit(f"wrong error name {e.get_dbus_name()}")
        want = "0x800414B5 Tarvek.BNode.1: BNode.EnterFinding: "
        if not e.get_dbus_message().startswith(want):
            sys.exit(f"wrong error text {e.get_dbus_message()!r}")

    pid = int(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
              .GetConnectionUnixProcessID(BUS_NAME, dbus_interface="org.freedesktop.DBus"))
    for obj in held:
        obj.release()
    # Waits for the server's process to end (no polling): it quits once nothing is held.
    ended = os.pidfd_open(pid)
    if not select.select([ended], [], [], 60)[0]:
        sys.exit("the server did not quit after its objects were released")
    print("ok")


if __name__ == "__main__":
    main()
