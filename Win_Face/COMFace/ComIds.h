// The automation server's fixed identifiers, shared by the type library, the class keys,
// the error information and the viewer: the library, the application id, the seven
// classes and the seven interfaces, and the bus name and object paths of the server.
#pragma once

namespace comids_fc {

inline constexpr const char* LIBRARY = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A10001}";
inline constexpr const char* APPID = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A10002}";

inline constexpr const char* CLSID_Application = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A11001}";
inline constexpr const char* CLSID_Streamer = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A11002}";
inline constexpr const char* CLSID_BNet = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A11003}";
inline constexpr const char* CLSID_BNode = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A11004}";
inline constexpr const char* CLSID_BNodes = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A11005}";
inline constexpr const char* CLSID_Condition = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A11006}";
inline constexpr const char* CLSID_Sensitivity = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A11007}";

inline constexpr const char* IID_IApplication = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A12001}";
inline constexpr const char* IID_IStreamer = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A12002}";
inline constexpr const char* IID_IBNet = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A12003}";
inline constexpr const char* IID_IBNode = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A12004}";
inline constexpr const char* IID_IBNodes = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A12005}";
inline constexpr const char* IID_ICondition = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A12006}";
inline constexpr const char* IID_ISensitivity = "{6A0B52C1-3F1E-4C55-9B57-1D40C7A12007}";

inline constexpr const char* BUS_NAME = "org.tarvek.Tarvek";
// The variable that gives a program started for one client a bus name of its own, below
// BUS_NAME (the viewer's Tarvek).
inline constexpr const char* OWN_BUS_NAME_VARIABLE = "TARVEK_OWN_BUS_NAME";

} // namespace comids_fc
