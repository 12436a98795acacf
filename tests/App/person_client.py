#!/usr/bin/env python3
"""A bus client of the program a test runs, made to act while the person at the program is
being asked something. It reads one request a line from stdin, words split by tabs, and
answers each with one line: "ok VALUE" or "error MESSAGE".

  read PATH               reads the net for a window; the net the next requests act on
  new NAME                makes a net by Application.NewBNet; the net the next requests act on
  net MEMBER              calls a method of the net without arguments
  netget PROPERTY         gets a property of the net
  netput PROPERTY TEXT    puts a text property of the net
  nodes MEMBER            calls a method of the list of the net's nodes without arguments
  absorb NAME...          absorbs a new list of the named nodes
  node NAME MEMBER [ARG]  calls a method of the node; an ARG of "@NAME" is that node, a
                          whole number is a number, anything else a text
  put NAME PROPERTY TEXT  puts a text property of the node
  keep NAME               keeps the node's object, for calls after the node is gone
  kept PROPERTY           gets a property of the kept node
  app MEMBER              calls a method of the Application
  get PROPERTY            gets a property of the Application
  api TEXT                sends a text call on the exchange's API_Text topic
"""
import sys

import dbus

BUS_NAME = "org.tarvek.Tarvek"
ROOT = "/org/tarvek/Automation"
DISPATCH = "org.tarvek.Automation.Dispatch"
METHOD, GET, PUT = 1, 2, 4
PATIENCE = 120


class Remote:
    def __init__(self, bus, path):
        self.bus = bus
        self.path = path
        self.proxy = bus.get_object(BUS_NAME, path, introspect=False)

    def call(self, member, kind, *args):
        return self.proxy.Invoke(member, dbus.Byte(kind), dbus.Array(args, signature="v"),
                                 dbus_interface=DISPATCH, timeout=PATIENCE)[0]

    def made(self, member, kind, *args):
        return Remote(self.bus, self.call(member, kind, *args))


def main():
    bus = dbus.SessionBus()
    factory = bus.get_object(BUS_NAME, ROOT + "/Class/Application", introspect=False)
    app = Remote(bus, factory.CreateInstance("", dbus_interface="org.tarvek.Automation.Class", timeout=PATIENCE))
    net = None
    kept = None

    def node(name):
        return net.made("Nodes", GET).made("Item", GET, name)

    def argument(word):
        if word.startswith("@"):
            return dbus.ObjectPath(node(word[1:]).path)
        return dbus.Int32(int(word)) if word.lstrip("-").isdigit() else word

    def run(words):
        nonlocal net, kept
        if words[0] == "read":
            net = app.made("FileNamed", METHOD, words[1]).made("ReadBNet", METHOD, dbus.Int16(2))
            return net.call("Name", GET)
        if words[0] == "new":
            net = app.made("NewBNet", METHOD, words[1])
            return net.call("Name", GET)
        if words[0] == "net":
            return net.call(words[1], METHOD)
        if words[0] == "netget":
            return net.call(words[1], GET)
        if words[0] == "netput":
            return net.call(words[1], PUT, words[2])
        if words[0] == "nodes":
            return net.made("Nodes", GET).call(words[1], METHOD)
        if words[0] == "absorb":
            given = dbus.Array([dbus.ObjectPath(node(name).path) for name in words[1:]], signature="v")
            return net.made("NewNodeList", METHOD, given).call("Absorb", METHOD)
        if words[0] == "node":
            return node(words[1]).call(words[2], METHOD, *[argument(w) for w in words[3:]])
        if words[0] == "put":
            return node(words[1]).call(words[2], PUT, words[3])
        if words[0] == "keep":
            kept = node(words[1])
            return kept.call("Name", GET)
        if words[0] == "kept":
            return kept.call(words[1], GET)
        if words[0] == "app":
            return app.call(words[1], METHOD)
        if words[0] == "get":
            return app.call(words[1], GET)
        if words[0] == "api":
            exchange = bus.get_object("org.tarvek.Exchange.Tarvek", "/org/tarvek/Exchange/Tarvek")
            topic = bus.get_object("org.tarvek.Exchange.Tarvek", exchange.Connect("API_Text", timeout=PATIENCE))
            return topic.Request(words[1], timeout=PATIENCE)
        raise ValueError(f"unknown request {words[0]}")

    for line in sys.stdin:
        words = line.rstrip("\n").split("\t")
        try:
            answer = "ok " + str(run(words))
        except dbus.exceptions.DBusException as e:
            answer = "error " + " ".join(e.get_dbus_message().split())
        print(answer, flush=True)


if __name__ == "__main__":
    main()
