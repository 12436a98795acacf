// The clipboard through the backend, with the check of outside bytes.
#include "Platform/Clipboard.h"

#include "Platform/Platform.h"

namespace platform::clipboard {

namespace {

// The length of the UTF-8 sequence at `i`, 0 when it is not a whole, shortest one.
size_t sequenceAt(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) return 1;
    size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    // The length is checked before any following byte is read, so a sequence cut off by the end of
    // the text counts as invalid. Past this line n is 1 or more bytes that all lie inside s.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    unsigned char c = byte(i + 1);
    // The second byte settles what the first leaves open: E0 80 80 would be a long form of U+0000,
    // and ED A0 80 the surrogate U+D800.
    if ((b == 0xE0 && c < 0xA0) || (b == 0xED && c >= 0xA0) || (b == 0xF0 && c < 0x90) || (b == 0xF4 && c >= 0x90))
        return 0; // overlong, a surrogate, or beyond U+10FFFF
    return n;
}

bool isUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = sequenceAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

} // namespace

std::string textOfBytes(std::string_view bytes) {
    // The choice is made for the whole text, so a single invalid byte turns all of it into
    // Latin-1, including sequences that were valid by themselves.
    if (isUtf8(bytes)) return std::string(bytes);
    std::string text;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += c;
        } else {
            // Latin-1 codes from 80 up equal their Unicode numbers and need two bytes: E9 becomes
            // C3 (C0 with the top two bits) and A9 (80 with the low six).
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

ClipStatus putText(std::string_view text, std::string* why) {
    // Failing here leaves `why` untouched, so a caller can't count on a reason with every Failed.
    if (!platformStarted()) return ClipStatus::Failed;
    return backend().clipboardPut(std::string(text), why);
}

ClipStatus putPicture(PictureId picture, std::string* why) {
    if (!platformStarted() || !isPicture(picture)) return ClipStatus::Failed;
    return backend().clipboardPutPicture(pictureSvg(picture), picturePng(picture, 96), why);
}

bool hasText() { return platformStarted() && backend().clipboardHasText(); }

ClipStatus getText(std::string& text, std::string* why) {
    if (!platformStarted()) return ClipStatus::NoText;
    std::string bytes;
    ClipStatus status = backend().clipboardGet(bytes, why);
    // The caller's text is replaced only on Ok; with any other status it keeps what it held.
    if (status == ClipStatus::Ok) text = textOfBytes(bytes);
    return status;
}

} // namespace platform::clipboard
