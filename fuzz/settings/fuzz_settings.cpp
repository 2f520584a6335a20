// libFuzzer entry for the settings file reader and writer.
#include "exercise/inifile_exercise.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!verbolo::ExerciseIniFile(bytes))
        std::abort();
    return 0;
}
