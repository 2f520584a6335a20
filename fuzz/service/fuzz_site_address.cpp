// A site address as the service receives it: the path up to the first "?",
// the raw query after it.
#include "service/sites/siteaddress.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype q = input.indexOf('?');
    const QString path = QString::fromUtf8(q < 0 ? input : input.left(q));
    const QByteArray query = q < 0 ? QByteArray() : input.mid(q + 1);
    if (const auto req = verbolo::service::RecognizeSiteAddress(path, query); req && req->ok())
        (void)req->addressFor("127.0.0.1:8711", req->page);
    return 0;
}
