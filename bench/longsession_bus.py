#!/usr/bin/env python3
"""The long-session benchmark over the bus, as a client drives the program: registers the
program, lets the bus start it, reads NET with display 2 (its window), compiles it, then
makes CYCLES finding cycles (BNode.EnterFinding(0) and BNode.RetractFindings on NODE).
Prints, for the cycles around 10, 2000 and the last, the milliseconds a cycle took (the
median of the 51 cycles ending there, from the first at the start) and the program's
resident size, and its size after BNet.Delete. Then two more clients, each with the
program's size at its start and its end: one saves a net with a window 1,000 times, and one
comes 20 times on a connection of its own, reads VISIT_NET (without a window), compiles it
and leaves holding it. Run it on a private bus (bench/longsession.sh does):

    tests/support/with-bus.sh python3 bench/longsession_bus.py PROGRAM NET [NODE [CYCLES [VISIT_NET]]]
"""
import os
import subprocess
import sys
import tempfile
import time

import dbus
import dbus.bus

BUS_NAME = "org.tarvek.Tarvek"
ROOT = "/org/tarvek/Automation"
DISPATCH = "org.tarvek.Automation.Dispatch"
METHOD, GET = 1, 2


class Remote:
    def __init__(self, bus, path):
        self.bus = bus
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


def new_application(bus):
    factory = bus.get_object(BUS_NAME, ROOT + "/Class/Application", introspect=False)
    return Remote(bus, factory.CreateInstance("", dbus_interface="org.tarvek.Automation.Class", timeout=120))


def saves(app, pid, count=1000):
    """A net with a window saved again and again, as an editor's client saves its work."""
    net = Remote(app.bus, app.call("NewBNet", METHOD, "LongSave"))
    net.call("NewNode", METHOD, "A", dbus.Int32(2), dbus.Int32(0))
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "LongSave.dne")
        print(f"saves: start resident {resident_kb(pid)} KB", flush=True)
        begin = time.perf_counter()
        for _ in range(count):
            net.call("SaveAs", METHOD, path)
        took = (time.perf_counter() - begin) * 1000 / count
        print(f"saves: {count} saves, {took:.3f} ms a save, end resident {resident_kb(pid)} KB", flush=True)
    net.call("Delete", METHOD)
    net.release()


def visits(app, pid, net_file, count=20):
    """Clients that read and compile a net, then leave holding it: the program frees it."""
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    name = os.path.splitext(os.path.basename(net_file))[0]
    print(f"visits: {net_file}, start resident {resident_kb(pid)} KB", flush=True)
    begin = time.perf_counter()
    for _ in range(count):
        bus = dbus.bus.BusConnection(address)
        visitor = new_application(bus)
        stream = Remote(bus, visitor.call("FileNamed", METHOD, net_file))
        Remote(bus, stream.call("ReadBNet", METHOD, dbus.Int16(0))).call("Compile", METHOD)
        bus.close()
    # The program hears of the last leaving on its own road: its net's name is free then.
    for _ in range(600):
        try:
            Remote(app.bus, app.call("NewBNet", METHOD, name)).call("Delete", METHOD)
            break
        except dbus.DBusException:
            time.sleep(0.1)
    took = (time.perf_counter() - begin) / count
    print(f"visits: {count} visits, {took:.2f} s a visit, end resident {resident_kb(pid)} KB", flush=True)


def main():
    program, net_file = sys.argv[1], os.path.abspath(sys.argv[2])
    node_name = sys.argv[3] if len(sys.argv) > 3 else "smoking"
    cycles = max(2010, int(sys.argv[4])) if len(sys.argv) > 4 else 10000
    visit_net = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 else net_file
    subprocess.run([program, "-RegServer"], check=True)
    bus = dbus.SessionBus()
    app = new_application(bus)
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
    saves(app, pid)
    visits(app, pid, visit_net)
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
