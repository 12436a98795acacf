// The creation comment of written net files. The date is the local time in the "%x at %X"
// form of the C locale, so that the line reads the same on every machine's settings.

#include "Face/FileHeader.h"

#include <ctime>

#include "Basic/EnvironRecord.h"
#include "Basic/OutChan.h"
#include "Basic/Product.h"

namespace {

// At most 100 characters of date text.
constexpr size_t DATE_TEXT_LEN = 101;

void formatnow(char* buffer) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    buffer[0] = '\0';
    if (!localtime_r(&now, &local)) return;
    // strftime follows the C locale here: the program never switches LC_TIME.
    if (std::strftime(buffer, DATE_TEXT_LEN, "%x at %X", &local) == 0) buffer[0] = '\0';
}

}  // namespace

void WriteFileHeaderComment_fc(const environ_pz* env, outchanrec_sy* file) {
    char date[DATE_TEXT_LEN];
    formatnow(date);
    outchanrec_sy* const previous = outchan_sy;
    if (file) outchan_sy = file;
    outprintf_sy("// File created by %s using %s %s on %s.\n\n", env ? env->username : "",
                 "Tarvek", TARVEK_VERSION_TEXT_pz, date);
    outchan_sy = previous;
}
