#!/usr/bin/env python3
"""The long-session benchmark over the bus, as a client drives the program: registers the
program, lets the bus start it, reads NET with display 2 (its window), compiles it, then
makes CYCLES finding cycles (BNode.EnterFinding(0) and BNode.RetractFindings on NODE).
Prints, for the cycles around 10, 2000 and the last, the milliseconds a cycle took (the
median of the 51 cycles ending there, from the first at the start) and the program's
resident size, and its size after BNet.Delete. Run it on a private bus (bench/longsession.sh
does):

    tests/support/with-bus.sh python3 bench/longsession_bus.py PROGRAM NET [NODE [CYCLES]]
"""
import os
import subprocess
import sys
import time

import dbus

BUS_NAME = "org.tarvek.Tarvek"
ROOT = "/org/tarvek/Automation"
DISPATCH = "org.tarvek.Automation.Dispatch"
METHOD, GET = 1, 2


class Remote:
    def __init__(self, bus, path):
        self.proxy = bus.get_object(BUS_NAME, path, introspect=False)

    def call(self, member, kind, *args):
        result, _ = self.proxy.Invoke(member, dbus.Byte(kind), dbus.Array(args, signature="v"),
                                      dbus_interface=DISPATCH, timeout=3600)
        return result

    def release(self):
        self.proxy.Release(dbus_interface=DISPATCH)


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def main():
    program, net_file = sys.argv[1], os.path.abspath(sys.argv[2])
    node_name = sys.argv[3] if len(sys.argv) > 3 else "smoking"
    cycles = max(2010, int(sys.argv[4])) if len(sys.argv) > 4 else 10000
    subprocess.run([program, "-RegServer"], check=True)
    bus = dbus.SessionBus()
    factory = bus.get_object(BUS_NAME, ROOT + "/Class/Application", introspect=False)
    app = Remote(bus, factory.CreateInstance("", dbus_interface="org.tarvek.Automation.Class", timeout=120))
    pid = int(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
              .GetConnectionUnixProcessID(BUS_NAME, dbus_interface="org.freedesktop.DBus"))
    stream = Remote(bus, app.call("FileNamed", METHOD, net_file))
    net = Remote(bus, stream.call("ReadBNet", METHOD, dbus.Int16(2)))
    net.call("Compile", METHOD)
    nodes = Remote(bus, net.call("Nodes", GET))
    node = Remote(bus, nodes.call("Item", GET, node_name))
    print(f"net {net_file}, node {node_name}, {cycles} cycles over the bus")
    print(f"start: resident {resident_kb(pid)} KB", flush=True)
    recent = []
    for cycle in range(1, cycles + 1):
        begin = time.perf_counter()
        node.call("EnterFinding", METHOD, dbus.Int32(0))
        node.call("RetractFindings", METHOD)
        recent = (recent + [(time.perf_counter() - begin) * 1000])[-51:]
        if cycle in (10, 2000, cycles):
            median = sorted(recent)[len(recent) // 2]
            print(f"cycle {cycle}: {median:.3f} ms a cycle, resident {resident_kb(pid)} KB", flush=True)
    net.call("Delete", METHOD)
    print(f"net deleted: resident {resident_kb(pid)} KB", flush=True)
    for obj in (node, nodes, net, stream, app):
        try:
            obj.release()
        except dbus.DBusException:
            pass  # the deleted net's object may be gone with it
    # The program quits about 5 seconds after the last object goes.
    for _ in range(60):
        if not os.path.exists(f"/proc/{pid}"):
            return
        time.sleep(0.5)
    print("the program was still running 30 seconds after its last object went", flush=True)


if __name__ == "__main__":
    main()
