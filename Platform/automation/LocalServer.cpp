// Registration of the local server in the key store and the bus service file, and the
// serving transport a bus backend installs.
#include "Platform/automation/LocalServer.h"

#include "Platform/KeyStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

// Gives the ProgID without a version: product "Tarvek" and class "Application" make
// "Tarvek.Application". Callers append ".1" themselves for the versioned key.
std::string progId(const ServerRegistration& reg, const ClassRegistration& c) { return reg.product + "." + c.name; }
std::string friendly(const ClassRegistration& c) { return c.name + " Class"; }
std::string classKey(const ClassRegistration& c) { return "CLSID\\" + c.classId; }

// Every text value the registration holds, in the order the keys are written.
std::vector<KeyText> registrationValues(const ServerRegistration& reg) {
    std::vector<KeyText> v;
    v.push_back({"AppID\\" + reg.appId, "", reg.product});
    // The program file's name leads back to the same AppID, so this key must go together with the
    // one above when the server is unregistered.
    v.push_back({"AppID\\" + reg.exeName, "AppID", reg.appId});
    for (const ClassRegistration& c : reg.classes) {
        std::string id = progId(reg, c), key = classKey(c);
        v.push_back({id + ".1", "", friendly(c)});
        v.push_back({id + ".1\\CLSID", "", c.classId});
        v.push_back({id, "", friendly(c)});
        v.push_back({id + "\\CLSID", "", c.classId});
        // The versionless ProgID names its current version here, as "Tarvek.Application" to
        // "Tarvek.Application.1".
        v.push_back({id + "\\CurVer", "", id + ".1"});
        v.push_back({key, "", friendly(c)});
        v.push_back({key, "AppID", reg.appId});
        // `busNameOfClass` reads this value back, so the value name must stay the same in both
        // places.
        v.push_back({key, "BusName", reg.busName});
        v.push_back({key + "\\ProgID", "", id + ".1"});
        // `classNameOfClass` takes the class name from this value; it needs the versionless form.
        v.push_back({key + "\\VersionIndependentProgID", "", id});
        v.push_back({key + "\\LocalServer32", "", reg.program});
        v.push_back({key + "\\TypeLib", "", reg.libraryId});
    }
    return v;
}

bool hasKey(const std::string& path) {
    Key key;
    return openKey(KeyRoot::Classes, path, false, false, key) == KeyStatus::Ok;
}

bool registrationDiffers(const std::vector<KeyText>& values) {
    for (const KeyText& v : values) {
        Key key;
        std::string old;
        // A missing key, an unreadable value and a different text all count as a difference, and
        // the first one ends the search. Values in the store that the list doesn't hold go
        // unnoticed.
        if (openKey(KeyRoot::Classes, v.path, false, false, key) != KeyStatus::Ok ||
            getText(key, v.name, old) != KeyStatus::Ok || old != v.text)
            return true;
    }
    return false;
}

bool fail(std::string* why, const std::string& text) {
    // Callers that want no reason pass null. The constant false lets them write `return
    // fail(...)`.
    if (why) *why = text;
    return false;
}

bool readFile(const std::string& path, std::string& text) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    // The bytes are appended, so the caller passes an empty string. An empty file gives true and
    // no text; only a file that can't be opened gives false.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return true;
}

} // namespace

std::string serviceFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset, as the XDG rules ask, and the folder under
    // the home directory is used.
    std::string base = data && *data ? data : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.local/share";
    return base + "/dbus-1/services";
}

std::string serviceFilePath(const std::string& busName) { return serviceFolder() + "/" + busName + ".service"; }

std::string serviceFileText(const std::string& busName, const std::string& program, std::string* why) {
    std::string quoted = "\"";
    for (char c : program) {
        // The cast matters where char is signed: the bytes of a UTF-8 letter such as "é" would be
        // negative, fall below 0x20 and be refused. Real control characters must be refused
        // because a line break in the path would end the Exec line early.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            if (why) *why = "the program's path holds a control character";
            return {};
        }
        // Inside the quotes a backslash and a quote need a backslash before them: a"b is written
        // as a\"b.
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    quoted += "\"";
    // The switch stands outside the quotes, so it reaches the program as an argument of its own.
    // The text always has its header line, which is why an empty result can stand for failure.
    return "[D-BUS Service]\nName=" + busName + "\nExec=" + quoted + " -Embedding\n";
}

std::string runningProgramPath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // `readlink` writes no terminating zero, so the string is built from the length it returned. A
    // failed call gives an empty path.
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool registerServer(const ServerRegistration& reg, std::string* why) {
    // The text is made before a key is touched, so a program path that is refused leaves the store
    // as it was.
    std::string text = serviceFileText(reg.busName, reg.program, why);
    if (text.empty()) return false;
    std::vector<KeyText> values = registrationValues(reg);
    bool changed = false;
    // A class key is written whole: a changed registration first removes the old one.
    if (registrationDiffers(values))
        for (const ClassRegistration& c : reg.classes) deleteKey(KeyRoot::Classes, classKey(c));
    if (setTexts(KeyRoot::Classes, values, &changed) != KeyStatus::Ok)
        return fail(why, "the class keys could not be written to " + keyFile(KeyRoot::Classes));
    // Programmable is a key without a text, so `registrationValues` can't carry it and it is made
    // here, after the class keys. Looking for it first avoids a write when nothing changed.
    for (const ClassRegistration& c : reg.classes) {
        std::string path = classKey(c) + "\\Programmable";
        Key key;
        if (!hasKey(path) && openKey(KeyRoot::Classes, path, true, true, key) != KeyStatus::Ok)
            return fail(why, "the class keys could not be written to " + keyFile(KeyRoot::Classes));
    }
    std::string file = serviceFilePath(reg.busName), old;
    // An identical file is left alone, and the bus is told to reload only after a real write.
    if (!readFile(file, old) || old != text) {
        if (replaceFile(file, text) != KeyStatus::Ok) return fail(why, "the service file " + file + " could not be written");
        reloadServiceConfig();
    }
    return true;
}

bool unregisterServer(const ServerRegistration& reg, std::string* why) {
    bool ok = true;
    auto remove = [&](const std::string& path) {
        KeyStatus s = deleteKey(KeyRoot::Classes, path);
        // A key that is already gone counts as removed, so unregistering twice succeeds. Other
        // failures are remembered while the remaining keys are still tried.
        if (s != KeyStatus::Ok && s != KeyStatus::NotFound) ok = false;
    };
    remove("AppID\\" + reg.appId);
    remove("AppID\\" + reg.exeName);
    for (const ClassRegistration& c : reg.classes) {
        // The versioned and the versionless ProgID are separate keys side by side, so each needs
        // its own removal.
        remove(progId(reg, c) + ".1");
        remove(progId(reg, c));
        remove(classKey(c));
    }
    std::string file = serviceFilePath(reg.busName);
    // The bus has something to read again only when a file was really deleted; a file that wasn't
    // there is no failure.
    if (::unlink(file.c_str()) == 0) reloadServiceConfig();
    else if (errno != ENOENT) ok = false;
    if (!ok && why) *why = "the registration could not be removed entirely";
    return ok;
}

std::string busNameOfClass(const std::string& classId) {
    Key key;
    std::string name;
    if (openKey(KeyRoot::Classes, "CLSID\\" + classId, false, false, key) != KeyStatus::Ok) return {};
    if (getText(key, "BusName", name) != KeyStatus::Ok) return {};
    return name;
}

std::string classNameOfClass(const std::string& classId) {
    Key key;
    std::string id;
    if (openKey(KeyRoot::Classes, "CLSID\\" + classId + "\\VersionIndependentProgID", false, false, key) !=
            KeyStatus::Ok ||
        getText(key, "", id) != KeyStatus::Ok)
        return {};
    size_t dot = id.rfind('.');
    // Cuts after the last dot: "Tarvek.Application" gives "Application". With the versioned ProgID
    // the same cut would give "1". An id without a dot is returned whole.
    return dot == std::string::npos ? id : id.substr(dot + 1);
}

// ---- Serving

namespace {
std::unique_ptr<ServerTransport>& transport() {
    // Made at the first call, so a transport can be installed during static initialisation too.
    // Installing another one destroys the one before.
    static std::unique_ptr<ServerTransport> t;
    return t;
}
} // namespace

void useServerTransport(std::unique_ptr<ServerTransport> t) { transport() = std::move(t); }

bool startServing(const std::string& busName, std::string* why) {
    if (!transport()) return true; // nobody to serve: in-process use only
    return transport()->startServing(busName, why);
}

void stopServing(bool drain) {
    if (transport()) transport()->stopServing(drain);
}

void reloadServiceConfig() {
    // Without a transport this does nothing, so registering in such a process writes the service
    // file but asks no bus to reload.
    if (transport()) transport()->reloadConfig();
}

void retireServer(Retirement how) {
    if (transport()) transport()->retire(std::move(how));
    else how.quit();
}

} // namespace platform
