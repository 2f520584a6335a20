// The bytes of one client connection as the service's HTTP request parser
// reads them: whatever it reports must be the same whether the bytes come
// whole, a byte at a time or in pieces of other sizes.
#include "exercise/httpexercise.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!verbolo::exercise::ExerciseHttpRequest(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        std::abort();
    return 0;
}
