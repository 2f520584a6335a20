// libFuzzer entry for the document reader: RTF, or plain text when the bytes
// are not RTF.
#include "exercise/documentexercise.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!verbolo::ExerciseDocumentReader(bytes))
        std::abort();
    return 0;
}
