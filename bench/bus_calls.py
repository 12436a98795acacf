#!/usr/bin/env python3
"""Calls per second over the session bus, with a client written as the README describes:
a cheap automation get (Application.Version), a data-link request ("BEL") and a text call
("API_Text") on the exchange; then a node list made from many node paths in one call,
and how long another client's call waits behind it.

Usage (on a private bus): tests/support/with-bus.sh /usr/bin/python3 bench/bus_calls.py
    PROGRAM NET.dne [SECONDS] [PATHS]
"""
import multiprocessing
import sys
import time

import dbus

BUS_NAME = "org.tarvek.Tarvek"
ROOT = "/org/tarvek/Automation"
DISPATCH = "org.tarvek.Automation.Dispatch"
EXCHANGE = "org.tarvek.Exchange.Tarvek"
METHOD, GET = 1, 2


def rate(seconds, call):
    call()
    done, start = 0, time.monotonic()
    while time.monotonic() - start < seconds:
        call()
        done += 1
    return done / (time.monotonic() - start)


def invoke(proxy, member, kind, *args):
    return proxy.Invoke(member, dbus.Byte(kind), dbus.Array(args, signature="v"), dbus_interface=DISPATCH,
                        timeout=3600)[0]


def main():
    import subprocess
    program, net_file = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 3
    paths = int(sys.argv[4]) if len(sys.argv) > 4 else 100000
    subprocess.run([program, "-RegServer"], check=True)
    bus = dbus.SessionBus()
    factory = bus.get_object(BUS_NAME, ROOT + "/Class/Application", introspect=False)
    app_path = factory.CreateInstance("", dbus_interface="org.tarvek.Automation.Class", timeout=120)
    app = bus.get_object(BUS_NAME, app_path, introspect=False)

    print(f"automation get Version: {rate(seconds, lambda: invoke(app, 'Version', GET)):.0f} calls/s")

    exchange = bus.get_object(EXCHANGE, "/org/tarvek/Exchange/Tarvek", introspect=False)
    topic = exchange.Connect(net_file, dbus_interface="org.tarvek.Exchange", timeout=120)
    link = dbus.Interface(bus.get_object(EXCHANGE, topic, introspect=False), "org.tarvek.Exchange.Conversation")
    print(f"BEL request: {rate(seconds, lambda: link.Request('BEL(smoking,f1)', timeout=60)):.0f} calls/s")
    api_path = exchange.Connect("API_Text", dbus_interface="org.tarvek.Exchange", timeout=120)
    api = dbus.Interface(bus.get_object(EXCHANGE, api_path, introspect=False), "org.tarvek.Exchange.Conversation")
    text = 'GetNodeFinding_bn (NodeNamed_bn ("smoking", NetNamed_bn ("asia")));'
    print(f"API_Text request: {rate(seconds, lambda: api.Request(text, timeout=60)):.0f} calls/s")

    if paths > 0:
        # The long call comes from a client of its own, with a net and node of its own; this
        # client calls while the server works on it.
        ours, theirs = multiprocessing.Pipe()
        child = multiprocessing.Process(target=long_list, args=(theirs, paths))
        child.start()
        ours.recv()  # its list is built and the call is on its way
        time.sleep(0.3)
        t = time.monotonic()
        invoke(app, "Version", GET)
        waited = time.monotonic() - t
        took = ours.recv()
        child.join()
        print(f"NewNodeList of {paths} paths: {took:.2f} s; another client's call meanwhile: {waited:.2f} s")


def long_list(pipe, paths):
    bus = dbus.SessionBus(private=True)
    factory = bus.get_object(BUS_NAME, ROOT + "/Class/Application", introspect=False)
    app = bus.get_object(BUS_NAME, factory.CreateInstance("", dbus_interface="org.tarvek.Automation.Class"),
                         introspect=False)
    net = bus.get_object(BUS_NAME, invoke(app, "NewBNet", METHOD, "Many"), introspect=False)
    node = invoke(net, "NewNode", METHOD, "A", dbus.Int32(2), dbus.Int32(0))
    many = dbus.Array([node] * paths, signature="o")
    pipe.send("go")
    t = time.monotonic()
    invoke(net, "NewNodeList", METHOD, many)
    pipe.send(time.monotonic() - t)

if __name__ == "__main__":
    main()
