// User fields: the name/value list of nets and nodes and its `user` block in the text net
// file. `names` and `entries` stand index by index; every block ends in two zero bytes
// that `length` counts, so values with zero bytes of their own keep their full length.
#include "NetModel/ModelReports.h"
#include "NetModel/UserFields.h"

#include <climits>
#include <cstring>
#include <utility>

#include "Basic/ArrayStrings.h"
#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/OutChan.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"

namespace {

// The two zero bytes after every value.
constexpr int32_t VALUE_TAIL = 2;

// A block holding the value and its two zero bytes; `length` must be checked already.
char* newvalueblock(const char* data, int32_t length) {
    const size_t size = static_cast<size_t>(length) + VALUE_TAIL;
    char* block = static_cast<char*>(newmem_ut(size));
    if (length > 0) std::memcpy(block, data, static_cast<size_t>(length));
    block[length] = '\0';
    block[length + 1] = '\0';
    return block;
}

bool valuelengthfits(int32_t length) { return length >= 0 && length <= INT32_MAX - VALUE_TAIL; }

int32_t indexofname(const userfields& fields, const char* name) {
    for (int32_t i = 0; i < fields.count; ++i)
        if (streql(fields.names[i], name)) return i;
    return -1;
}
}  // namespace

// ---- The list ----

void userfields::InitUserFields_bn() {
    entries = nullptr;
    count = 0;
    capacity = 0;
    names = nullptr;
}

void userfields::CopyUserFields_bn(const userfields& from) {
    InitUserFields_bn();
    if (from.count <= 0) return;
    names = copystrs_ut(from.names, from.count);
    entries = newarray_ut<userfield>(static_cast<size_t>(from.count));
    for (int32_t i = 0; i < from.count; ++i) {
        const userfield& source = from.entries[i];
        userfield& entry = entries[i];
        entry.data = static_cast<char*>(newmem_ut(static_cast<size_t>(source.length)));
        std::memcpy(entry.data, source.data, static_cast<size_t>(source.length));
        entry.length = entry.alloclen = source.length;
    }
    count = capacity = from.count;
}

void userfields::AssignUserFields_bn(const userfields& from) {
    if (this == &from) return;
    FreeUserFields_bn();
    CopyUserFields_bn(from);
}

void userfields::MoveUserFields_bn(userfields& from) {
    if (this == &from) return;
    FreeUserFields_bn();
    *this = from;
    from.InitUserFields_bn();
}

userfield* userfields::UserFieldNamed_bn(const char* name) {
    const int32_t i = indexofname(*this, name);
    return i < 0 ? nullptr : &entries[i];
}

const userfield* userfields::UserFieldNamed_bn(const char* name) const {
    const int32_t i = indexofname(*this, name);
    return i < 0 ? nullptr : &entries[i];
}

void userfields::SetUserField_bn(const char* name, const char* data, int32_t length) {
    if (!data) {
        RemoveUserField_bn(name);
        return;
    }
    // A caller's length is refused before any block is sized by it.
    if (!valuelengthfits(length)) {
        ASSERT_SY(valuelengthfits(length));
        return;
    }
    char* block = newvalueblock(data, length);  // before the old block goes: data may be it
    const int32_t i = indexofname(*this, name);
    if (i >= 0) {
        freemem_ut(entries[i].data);
        entries[i] = {block, length + VALUE_TAIL, length + VALUE_TAIL};
        return;
    }
    if (blocksize_ut(names) < static_cast<size_t>(count + 1) * sizeof(char*))
        names = static_cast<char**>(
            growmem_ut(names, (2 * static_cast<size_t>(count) + 32) * sizeof(char*)));
    if (count >= capacity) {
        const size_t room = 2 * static_cast<size_t>(capacity) + 32;
        entries = static_cast<userfield*>(growmem_ut(entries, room * sizeof(userfield)));
        capacity = static_cast<int32_t>(room);
    }
    names[count] = newstr_ut(name);
    entries[count] = {block, length + VALUE_TAIL, length + VALUE_TAIL};
    ++count;
}

void userfields::RemoveUserField_bn(const char* name) {
    const int32_t i = indexofname(*this, name);
    if (i < 0) return;
    freemem_ut(names[i]);
    freemem_ut(entries[i].data);
    --count;
    names[i] = names[count];
    entries[i] = entries[count];
    names[count] = nullptr;
    entries[count] = {};
}

int32_t userfields::UserFieldIndex_bn(const char* name) const { return indexofname(*this, name); }

void userfields::RestoreUserField_bn(const char* name, const char* data, int32_t length, int32_t at) {
    const bool inserted = data && at >= 0 && at < count && indexofname(*this, name) < 0;
    SetUserField_bn(name, data, length);
    const int32_t last = count - 1;
    if (!inserted || indexofname(*this, name) != last) return;
    std::swap(names[at], names[last]);
    std::swap(entries[at], entries[last]);
}

void userfields::ExchangeUserField_bn(const char* name, void*& data, int64_t& length, int32_t& at) {
    const userfield* field = UserFieldNamed_bn(name);
    // The copy keeps the two zero bytes, so an empty value is a block too.
    void* current = field ? dupblock_ut(field->data, static_cast<size_t>(field->length)) : nullptr;
    const int64_t currentlength = field ? field->length - 2 : 0;
    const int32_t currentat = UserFieldIndex_bn(name);
    RestoreUserField_bn(name, static_cast<const char*>(data), static_cast<int32_t>(length), at);
    freemem_ut(data);
    data = current;
    length = currentlength;
    at = currentat;
}

bool userfields::EqualUserFields_bn(const userfields& other) const {
    if (count != other.count) return false;
    for (int32_t i = 0; i < count; ++i) {
        const userfield& a = entries[i];
        const userfield& b = other.entries[i];
        if (a.length != b.length) return false;
        if (a.data != b.data && std::memcmp(a.data, b.data, static_cast<size_t>(a.length)) != 0)
            return false;
    }
    return equalstrs_ut(names, other.names, count, true);
}

void userfields::FreeUserFields_bn() {
    for (int32_t i = 0; i < count; ++i)
        freemem_ut(entries[i].data);
    freestrs_ut(names, count);
    freemem_ut(entries);
    InitUserFields_bn();
}

bool userfields::SwapUserFieldData_bn(char** data, int32_t* length, const char* name) {
    const userfield* field = UserFieldNamed_bn(name);
    ASSERT_OR_RETURN_SY(field, false);
    if (*data && !valuelengthfits(*length)) {
        ASSERT_SY(valuelengthfits(*length));
        return false;
    }
    const int32_t oldlength = field->length - VALUE_TAIL;
    char* old = newvalueblock(field->data, oldlength);
    SetUserField_bn(name, *data, *length);
    freemem_ut(*data);
    *data = old;
    *length = oldlength;
    return true;
}

// ---- The `user` block ----

namespace {

// Indentation of the text net file: a run of tabs, one per level.
constexpr int32_t MAX_DEPTH = 80;
const char* tabs(int32_t depth) {
    static const char RUN[MAX_DEPTH + 1] =
        "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
        "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    if (depth < 0) depth = 0;
    if (depth > MAX_DEPTH) depth = MAX_DEPTH;
    return RUN + MAX_DEPTH - depth;
}

// Puts the continuation indentation of quoted strings back however the writer leaves.
class ContinuationIndent {
  public:
    explicit ContinuationIndent(const char* indent) : saved_(indent_sy) { indent_sy = indent; }
    ~ContinuationIndent() { indent_sy = saved_; }
    ContinuationIndent(const ContinuationIndent&) = delete;
    ContinuationIndent& operator=(const ContinuationIndent&) = delete;

  private:
    const char* saved_;
};

}  // namespace

void WriteUserFields_bn(const userfields& fields, int32_t depth, int32_t width) {
    if (fields.count <= 0) return;
    outprintf_sy("%suser U1 {\n", tabs(depth));
    {
        ContinuationIndent continuation(tabs(depth + 2));
        for (int32_t i = 0; i < fields.count; ++i) {
            const userfield& field = fields.entries[i];
            outprintf_sy("%s%s = ", tabs(depth + 1), fields.names[i]);
            printquotedlen_sy(field.data, static_cast<size_t>(field.length - VALUE_TAIL), width);
            outstr_sy(";\n");
        }
    }
    outprintf_sy("%s};\n", tabs(depth + 1));
}

namespace {

// The rest of a quoted string whose opening quote was read, as a new block, with its
// length through `length` (a value may hold zero bytes). NULL when the reading failed.
char* readquotedwithlength(int32_t* length) {
    const bool grows = parseincr_sy;
    parseincr_sy = true;  // the buffer starts empty and takes the whole text
    char* text = nullptr;
    size_t capacity = 0, textlength = 0;
    parsequoted_sy(&text, &capacity, &textlength);
    parseincr_sy = grows;
    if (abortstate_ut < 0 || textlength > static_cast<size_t>(INT32_MAX - VALUE_TAIL)) {
        freemem_ut(text);
        return nullptr;
    }
    *length = static_cast<int32_t>(textlength);
    return text;
}

// Reports a statement of the block that is not as it should be; true when the reading may
// go on past the block (the user did not abort). Where a word stands instead of the
// punctuation, its first character is the one shown.
bool reportpunct(const ReportDef& report, int found, const char* kind, const char* name) {
    if (found == 0) found = peekchar_sy();
    showerror_sy(report.num, report.text, charstr_sy(found < 0 ? 0 : found), kind, name,
                 static_cast<long>(inlinenum_sy(nullptr)));
    return abortstate_ut >= 0;
}

}  // namespace

void ReadUserFields_bn(userfields& fields, char* word, int32_t maxchars, const char* kind,
                       const char* name) {
    int punct = parseworddelim_sy(word, maxchars);  // the block's tag, which is not kept
    if (abortstate_ut < 0) return;
    if (punct != '{') {
        reportpunct(modelreport::UserFieldsNoOpenBrace, punct, kind, name);
        return;
    }
    for (;;) {
        punct = parseworddelim_sy(word, maxchars);
        if (abortstate_ut < 0 || punct == '}') return;
        if (punct != '=') {
            if (reportpunct(modelreport::UserFieldsNoEquals, punct, kind, name)) skipstructure_sy('{', '}', true);
            return;
        }
        punct = parsepunct_sy();
        if (abortstate_ut < 0) return;
        if (punct != '"') {
            if (reportpunct(modelreport::UserFieldsNoQuote, punct, kind, name)) skipstructure_sy('{', '}', true);
            return;
        }
        int32_t length = 0;
        char* value = readquotedwithlength(&length);
        if (!value) return;
        punct = parsepunct_sy();
        if (abortstate_ut < 0 || punct != ';') {
            freemem_ut(value);
            if (abortstate_ut >= 0 && reportpunct(modelreport::UserFieldsNoSemicolon, punct, kind, name))
                skipstructure_sy('{', '}', true);
            return;
        }
        fields.SetUserField_bn(word, value, length);
        freemem_ut(value);
    }
}
