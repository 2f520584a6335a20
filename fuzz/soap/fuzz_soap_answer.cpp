// libFuzzer entry for the SOAP answer reader.
#include "exercise/soapexercise.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!verbolo::ExerciseAnswerReader(bytes))
        std::abort();
    return 0;
}
