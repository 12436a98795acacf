// The server's type library as tables: seven dual interfaces with every member (help
// strings as clients read them), six enumerations and seven classes, members numbered so
// that a put shares its get's id, with the fixed ids of `Nodes`, `Item` and `_NewEnum`.
#pragma once

#include "Platform/automation/Dispatch.h"

const platform::TypeLibrary& TarvekTypeLibrary_fc();
// The interface of a class of the library, by class name ("BNode" gives IBNode).
const platform::InterfaceInfo& InterfaceOfClass_fc(const char* classname);
// The version-dependent ProgID of a class ("Tarvek.BNode.1").
std::string ClassProgId_fc(const char* classname);
