// User fields of nets and nodes: byte strings stored under case-sensitive names, in the
// order of insertion (removal moves the last field into the gap). Each value is followed
// by two zero bytes that its `length` counts, so the value proper is length - 2 bytes and
// may itself hold zero bytes. Also the `user` block that keeps them in the text net file.
#pragma once

#include <cstddef>
#include <cstdint>

struct userfield {
    char* data = nullptr;  // owned: the value and two zero bytes
    int32_t length = 0;    // bytes of the value plus 2
    int32_t alloclen = 0;  // bytes allocated for data
};

struct userfields {
    userfield* entries = nullptr;  // one per name, in the same order
    int32_t count = 0;
    int32_t capacity = 0;  // room in entries
    char** names = nullptr;

    // An empty list.
    void InitUserFields_bn();
    // This (empty) list becomes a deep copy of `from`.
    void CopyUserFields_bn(const userfields& from);
    // Frees this list's contents, then copies `from`.
    void AssignUserFields_bn(const userfields& from);
    // Frees this list's contents and takes over those of `from`, which is left empty.
    void MoveUserFields_bn(userfields& from);
    // The field of that name, or NULL.
    userfield* UserFieldNamed_bn(const char* name);
    const userfield* UserFieldNamed_bn(const char* name) const;
    // Stores `length` bytes of data under the name (replacing the value of a field of that
    // name, else appending one); NULL data removes the field. A negative length, or one too
    // large to count with its two zero bytes, is an internal error and changes nothing.
    void SetUserField_bn(const char* name, const char* data, int32_t length);
    // Frees the field of that name, moving the last field into its place.
    void RemoveUserField_bn(const char* name);
    // Where the field of that name stands, or -1.
    int32_t UserFieldIndex_bn(const char* name) const;
    // SetUserField_bn, except that a new field goes in at `at` when that is a place of the
    // list, the field standing there moving to the end: the exact inverse of removing the
    // field that stood at `at`.
    void RestoreUserField_bn(const char* name, const char* data, int32_t length, int32_t at);
    // The field of that name and a saved value (a block of `length` bytes, or NULL for no
    // field) change places, as undoing and redoing an edit of the field do: the field takes
    // the saved value by RestoreUserField_bn at `at`, and data, length and at take a copy of
    // its old value (with the two ending zero bytes), its length and its old place. The
    // saved block is freed.
    void ExchangeUserField_bn(const char* name, void*& data, int64_t& length, int32_t& at);
    // Same fields, in the same order, with byte-equal values.
    bool EqualUserFields_bn(const userfields& other) const;
    // Frees names, values and entries, leaving an empty list.
    void FreeUserFields_bn();
    // Exchanges the value of an existing field with the caller's block: the field takes
    // *data (*length bytes; the block is freed), and the caller gets a new block holding
    // the old value and its length. False (nothing exchanged) when no field has the name.
    bool SwapUserFieldData_bn(char** data, int32_t* length, const char* name);
};

// Writes the `user` block to the current output channel at `depth` tabs of indentation:
// "user U1 {", one "name = \"value\";" line per field one tab deeper (values continued
// within `width` columns, continuation lines a further tab deeper), and "};" at the fields'
// indentation. An empty list writes nothing.
void WriteUserFields_bn(const userfields& fields, int32_t depth, int32_t width);

// Reads a `user` block after its keyword from the current input channel into the list:
// the tag, "{", then name = "value"; statements up to "}". `word` (room for maxchars + 1)
// takes the names; `kind` and `name` ("node", "A") say in the reports where the block is.
// A malformed statement is reported (-4036 .. -4039) and the rest of the block skipped;
// the fields read before it stay. Stops at once when the abort state turns negative.
void ReadUserFields_bn(userfields& fields, char* word, int32_t maxchars, const char* kind,
                       const char* name);
